# Build conventions shared by every target.
#
# The application library is made of one OBJECT library per area (core, models, data, ...); `App`,
# the shared library the host loads, is the union of all areas. Tests and benchmarks link `App`
# rather than the areas' objects: a sanitizer build of ~150 executables that each carried a copy of
# the application filled tens of gigabytes.

# The sanitizers of ZIDUREZ_SANITIZE, the same checks with either compiler. Clang's UBSan also
# checks the type behind each call through a function pointer (-fsanitize=function), which GCC's
# has not.
set(ZID_SANITIZE_FLAGS -fsanitize=address,undefined)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  list(APPEND ZID_SANITIZE_FLAGS -fno-sanitize=function)
endif()

add_library(zid_common INTERFACE)
target_include_directories(zid_common INTERFACE
  "${PROJECT_SOURCE_DIR}/src" "${PROJECT_BINARY_DIR}/generated")
target_compile_options(zid_common INTERFACE -Wall -Wextra -Wno-missing-field-initializers)
if(ZIDUREZ_SANITIZE)
  target_compile_options(zid_common INTERFACE ${ZID_SANITIZE_FLAGS} -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(zid_common INTERFACE ${ZID_SANITIZE_FLAGS})
endif()
target_link_libraries(zid_common INTERFACE
  Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Svg Qt6::SvgWidgets Qt6::Network Qt6::WebSockets
  Qt6::Concurrent Qt6::DBus
  QCoro6::Core QCoro6::Network QCoro6::WebSockets
  nlohmann_json::nlohmann_json simdjson::simdjson OpenSSL::Crypto qt6keychain PkgConfig::ARGON2 PkgConfig::GUMBO)

# One precompiled header, reused by every area and test.
file(WRITE "${PROJECT_BINARY_DIR}/generated/zid_pch.cpp" "// precompiled header carrier\n")
add_library(zid_pch OBJECT "${PROJECT_BINARY_DIR}/generated/zid_pch.cpp")
target_link_libraries(zid_pch PUBLIC zid_common)
target_precompile_headers(zid_pch PRIVATE
  <QtCore/QtCore> <QtGui/QtGui> <QtWidgets/QtWidgets> <QtNetwork/QtNetwork>
  <nlohmann/json.hpp> <qcoro/qcorotask.h> <memory> <optional> <vector> <functional> <string>)
# Clang writes the header's time into the precompiled header unless told not to, and ccache then
# never hits a compile that uses it.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  target_compile_options(zid_pch PRIVATE -Xclang -fno-pch-timestamp)
endif()

set_property(GLOBAL PROPERTY ZID_AREAS "")

# Unity builds: the sources of an area (and of a test folder) compile in batches, so the headers and
# templates they share are parsed, instantiated and sanitized once per batch rather than once per
# file. Names at file scope (anonymous namespaces, statics) must therefore be unique in their area.
option(ZIDUREZ_UNITY_BUILD "Compile each area's sources in batches" ON)
set(ZIDUREZ_UNITY_BATCH 8 CACHE STRING "Sources per unity batch")

# The controller's header is included, directly or through other headers, by a large share of the
# application and its tests, and it changes often. The sources that include it are batched after
# the others, so a change to it rebuilds only batches that need it.
set(ZID_CONTROLLER_HEADER "app/state/controller/zidurez_controller.h")

# zid_reaches_controller(<out> <file>): whether <file> includes the controller's header, itself or
# through the project's headers (quoted includes, looked up beside the file, in src/ and in tests/).
function(zid_reaches_controller out file)
  get_property(known GLOBAL PROPERTY "ZID_REACHES_${file}" SET)
  if(known)
    get_property(result GLOBAL PROPERTY "ZID_REACHES_${file}")
    set(${out} ${result} PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY "ZID_REACHES_${file}" FALSE) # a header met again on its own path
  set(result FALSE)
  get_filename_component(dir "${file}" DIRECTORY)
  file(STRINGS "${file}" lines REGEX "^#include \"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" name "${line}")
    if(name STREQUAL ZID_CONTROLLER_HEADER)
      set(result TRUE)
      break()
    endif()
    foreach(base "${dir}" "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/tests")
      if(EXISTS "${base}/${name}")
        get_filename_component(header "${base}/${name}" ABSOLUTE)
        zid_reaches_controller(reaches "${header}")
        if(reaches)
          set(result TRUE)
        endif()
        break()
      endif()
    endforeach()
    if(result)
      break()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY "ZID_REACHES_${file}" ${result})
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# zid_controller_last(<out> <file>...): the files, those that reach the controller's header last.
function(zid_controller_last out)
  set(first)
  set(last)
  foreach(file IN LISTS ARGN)
    set(reaches FALSE)
    if(file MATCHES "\\.cpp$" AND EXISTS "${file}")
      zid_reaches_controller(reaches "${file}")
    endif()
    if(reaches)
      list(APPEND last "${file}")
    else()
      list(APPEND first "${file}")
    endif()
  endforeach()
  set(${out} ${first} ${last} PARENT_SCOPE)
endfunction()

# zid_unity(<target> [<batch size>]): compiles the target's sources in unity batches. GCC takes
# every source of a batch for a header and warns of each coroutine frame that holds a file-local
# type (-Wsubobject-linkage); in a batch that warning says nothing. Clang has no such warning.
function(zid_unity target)
  set(batch ${ZIDUREZ_UNITY_BATCH})
  if(ARGC GREATER 1)
    set(batch ${ARGV1})
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# zid_area(<name> DIRS <dir>... [EXCLUDE <regex>...])
# Collects every .cpp/.h below the given source folders into the object library zid_<name>.
function(zid_area name)
  cmake_parse_arguments(A "" "" "DIRS;EXCLUDE;EXTRA_SOURCES;DEPS" ${ARGN})
  set_property(GLOBAL PROPERTY ZID_AREA_DEPS_${name} ${A_DEPS})
  set(files)
  foreach(dir IN LISTS A_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      "${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp" "${PROJECT_SOURCE_DIR}/src/${dir}/*.h")
    list(APPEND files ${found})
  endforeach()
  foreach(rx IN LISTS A_EXCLUDE)
    list(FILTER files EXCLUDE REGEX "${rx}")
  endforeach()
  # Resources (.qrc) in an area's folders are compiled in with it.
  set(qrcs)
  foreach(dir IN LISTS A_DIRS)
    file(GLOB_RECURSE found_qrc CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/${dir}/*.qrc")
    list(APPEND qrcs ${found_qrc})
  endforeach()
  foreach(rx IN LISTS A_EXCLUDE)
    list(FILTER qrcs EXCLUDE REGEX "${rx}")
  endforeach()
  if(qrcs)
    qt_add_resources(qrc_sources ${qrcs})
    set_source_files_properties(${qrc_sources} PROPERTIES
      SKIP_AUTOMOC ON SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
    list(APPEND files ${qrc_sources})
  endif()
  list(APPEND files ${A_EXTRA_SOURCES})
  set(cpps ${files})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(NOT cpps)
    return()
  endif()
  zid_controller_last(files ${files})
  add_library(zid_${name} OBJECT ${files})
  target_link_libraries(zid_${name} PUBLIC zid_common zengine)
  target_precompile_headers(zid_${name} REUSE_FROM zid_pch)
  if(ZIDUREZ_UNITY_BUILD)
    zid_unity(zid_${name})
  endif()
  set_property(GLOBAL APPEND PROPERTY ZID_AREAS ${name})
endfunction()

# zid_area_closure(<out> <area>...): the areas named and every area they depend on.
function(zid_area_closure out)
  set(todo ${ARGN})
  set(seen)
  while(todo)
    list(POP_FRONT todo area)
    if(area IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${area})
    get_property(deps GLOBAL PROPERTY ZID_AREA_DEPS_${area})
    list(APPEND todo ${deps})
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# zid_link_areas(<target> <area>...): links the objects of the named areas (and of the areas they
# depend on) that exist. Object libraries may depend on each other in a cycle.
function(zid_link_areas target)
  zid_area_closure(all ${ARGN})
  foreach(area IN LISTS all)
    if(TARGET zid_${area})
      target_link_libraries(${target} PRIVATE zid_${area})
    endif()
  endforeach()
endfunction()

# zid_link_app(<target>): a test or benchmark executable over the application library. Changes inside
# the library do not relink the executables that only call into it.
function(zid_link_app target)
  target_link_libraries(${target} PRIVATE zid_common zengine App)
  target_precompile_headers(${target} REUSE_FROM zid_pch)
  set_target_properties(${target} PROPERTIES LINK_DEPENDS_NO_SHARED ON)
endfunction()

# zid_test(<name> SOURCES <file>... [SUPPORT] [WEB_ENGINE] [TIMEOUT <seconds>] [SPLIT <parts>])
# A Qt Test registered with CTest, run offscreen, alone in its process. WEB_ENGINE marks a test that
# starts Qt's web engine (see below). SPLIT runs a long test as
# <parts> CTest tests, <name>_part1 and so on, that share its test functions (cmake/zid_test_part.sh)
# and run side by side; the TIMEOUT holds for each part. The tests of one folder are
# compiled into one executable, zid_tests_<folder>, in unity batches: tests/support/test_entry.h
# comes before each source and turns its QTEST_MAIN into a registration, and the executable runs
# the test it is named (`zid_tests_state tst_column_ops`). A test of several sources or with its own
# main() keeps an executable of its own.
function(zid_test name)
  cmake_parse_arguments(T "SUPPORT;WEB_ENGINE" "TIMEOUT;SPLIT" "SOURCES" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(cpps ${T_SOURCES})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  set(own_main FALSE)
  foreach(cpp IN LISTS cpps)
    file(STRINGS "${CMAKE_CURRENT_SOURCE_DIR}/${cpp}" mains REGEX "^int main\\(")
    if(mains)
      set(own_main TRUE)
    endif()
  endforeach()
  list(LENGTH cpps count)
  if(own_main OR NOT count EQUAL 1)
    add_executable(${name} ${T_SOURCES})
    zid_link_app(${name})
    target_link_libraries(${name} PRIVATE Qt6::Test)
    set(program ${name})
    set(command ${name})
  else()
    get_filename_component(folder "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
    set(program zid_tests_${folder})
    if(NOT TARGET ${program})
      add_executable(${program} "${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp")
      target_include_directories(${program} PRIVATE "${PROJECT_SOURCE_DIR}/tests/support")
      # Without unity builds each test still goes through a batch (of one) for test_entry.h.
      if(ZIDUREZ_UNITY_BUILD)
        zid_unity(${program})
      else()
        zid_unity(${program} 1)
      endif()
      set_target_properties(${program} PROPERTIES
        UNITY_BUILD_CODE_BEFORE_INCLUDE "#include \"test_entry.h\"")
      zid_link_app(${program})
      target_link_libraries(${program} PRIVATE Qt6::Test)
      # A deferred call reads its arguments when it runs: the program's name is written in now.
      cmake_language(EVAL CODE "cmake_language(DEFER CALL zid_test_folder_sources [[${program}]])")
    endif()
    foreach(source IN LISTS T_SOURCES)
      get_filename_component(source "${source}" ABSOLUTE)
      set_property(GLOBAL APPEND PROPERTY ZID_TEST_SOURCES_${program} "${source}")
    endforeach()
    get_filename_component(entry "${cpps}" NAME_WE)
    set(command ${program} ${entry})
  endif()
  if(T_SUPPORT)
    target_link_libraries(${program} PRIVATE zid_testsupport)
  endif()
  set(tests ${name})
  if(T_SPLIT)
    set(tests)
    list(POP_FRONT command first)
    foreach(part RANGE 1 ${T_SPLIT})
      add_test(NAME ${name}_part${part} COMMAND sh "${PROJECT_SOURCE_DIR}/cmake/zid_test_part.sh"
        ${part} ${T_SPLIT} "$<TARGET_FILE:${first}>" ${command})
      list(APPEND tests ${name}_part${part})
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${command})
  endif()
  # Without the timings of an earlier run CTest starts tests in the order they were added: the long
  # ones go first, so that none of them is left to run alone at the end.
  if(T_SPLIT OR T_TIMEOUT GREATER 300)
    set_tests_properties(${tests} PROPERTIES COST 100)
  endif()
  # One slow function may take what the whole program may: QtTest's own five-minute cut per function
  # otherwise aborts a demo walk that runs long on a loaded machine.
  set(asan detect_leaks=0:abort_on_error=1)
  # The distribution's Qt WebEngine (6.4) frees one of its own objects with the size of another
  # type when a page goes away: Clang's AddressSanitizer stops the process there
  # (new-delete-type-mismatch, allocation and release both inside libQt6WebEngineCore). A test that
  # starts the web engine goes without that one check.
  if(T_WEB_ENGINE)
    string(APPEND asan :new_delete_type_mismatch=0)
  endif()
  set_tests_properties(${tests} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;QTEST_FUNCTION_TIMEOUT=${T_TIMEOUT}000;ASAN_OPTIONS=${asan};UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;ZIDUREZ_APP_DIR=$<TARGET_FILE_DIR:Zidurez>")
endfunction()

# The sources of a folder's test program, once the folder has named them all.
function(zid_test_folder_sources program)
  get_property(sources GLOBAL PROPERTY ZID_TEST_SOURCES_${program})
  list(REMOVE_DUPLICATES sources)
  zid_controller_last(sources ${sources})
  target_sources(${program} PRIVATE ${sources})
endfunction()
