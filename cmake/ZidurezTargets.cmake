# Build conventions shared by every target.
#
# The application library is made of one OBJECT library per area (core, models, data, ...); `App`,
# the shared library the host loads, is the union of all areas. Tests and benchmarks link `App`
# rather than the areas' objects: a sanitizer build of ~150 executables that each carried a copy of
# the application filled tens of gigabytes.

add_library(zid_common INTERFACE)
target_include_directories(zid_common INTERFACE
  "${PROJECT_SOURCE_DIR}/src" "${PROJECT_BINARY_DIR}/generated")
target_compile_options(zid_common INTERFACE -Wall -Wextra -Wno-missing-field-initializers)
if(ZIDUREZ_SANITIZE)
  target_compile_options(zid_common INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(zid_common INTERFACE -fsanitize=address,undefined)
endif()
target_link_libraries(zid_common INTERFACE
  Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Svg Qt6::SvgWidgets Qt6::Network Qt6::WebSockets
  Qt6::Concurrent Qt6::DBus Qt6::Multimedia
  QCoro6::Core QCoro6::Network QCoro6::WebSockets
  nlohmann_json::nlohmann_json OpenSSL::Crypto qt6keychain PkgConfig::ARGON2 PkgConfig::GUMBO)

# One precompiled header, reused by every area and test.
file(WRITE "${PROJECT_BINARY_DIR}/generated/zid_pch.cpp" "// precompiled header carrier\n")
add_library(zid_pch OBJECT "${PROJECT_BINARY_DIR}/generated/zid_pch.cpp")
target_link_libraries(zid_pch PUBLIC zid_common)
target_precompile_headers(zid_pch PRIVATE
  <QtCore/QtCore> <QtGui/QtGui> <QtWidgets/QtWidgets> <QtNetwork/QtNetwork>
  <nlohmann/json.hpp> <qcoro/qcorotask.h> <memory> <optional> <vector> <functional> <string>)

set_property(GLOBAL PROPERTY ZID_AREAS "")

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
    set_source_files_properties(${qrc_sources} PROPERTIES SKIP_AUTOMOC ON SKIP_PRECOMPILE_HEADERS ON)
    list(APPEND files ${qrc_sources})
  endif()
  list(APPEND files ${A_EXTRA_SOURCES})
  set(cpps ${files})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(NOT cpps)
    return()
  endif()
  add_library(zid_${name} OBJECT ${files})
  target_link_libraries(zid_${name} PUBLIC zid_common zengine)
  target_precompile_headers(zid_${name} REUSE_FROM zid_pch)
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

# zid_test(<name> SOURCES <file>... [SUPPORT] [TIMEOUT <seconds>])
# A Qt Test executable registered with CTest, run offscreen.
function(zid_test name)
  cmake_parse_arguments(T "SUPPORT" "TIMEOUT" "SOURCES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  zid_link_app(${name})
  target_link_libraries(${name} PRIVATE Qt6::Test)
  if(T_SUPPORT)
    target_link_libraries(${name} PRIVATE zid_testsupport)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;ZIDUREZ_APP_DIR=$<TARGET_FILE_DIR:Zidurez>")
endfunction()
