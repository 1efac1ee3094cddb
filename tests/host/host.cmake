# The host tests run the host's own classes in process. They link no application area: the process
# tests load the built App library through the program, and a second copy linked into a test would
# clash with it.
file(GLOB _zid_host_sources CONFIGURE_DEPENDS
  "${PROJECT_SOURCE_DIR}/src/host/*.cpp" "${PROJECT_SOURCE_DIR}/src/host/*.h")
list(FILTER _zid_host_sources EXCLUDE REGEX "/main\\.cpp$")
add_library(zid_host_objects OBJECT ${_zid_host_sources})
target_link_libraries(zid_host_objects PUBLIC zid_common zengine)
target_precompile_headers(zid_host_objects REUSE_FROM zid_pch)

function(zid_host_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE zid_common zengine zid_host_objects Qt6::Test)
  target_precompile_headers(${name} REUSE_FROM zid_pch)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 240 ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;ZIDUREZ_APP_DIR=$<TARGET_FILE_DIR:Zidurez>")
endfunction()

zid_host_test(tst_host tst_host.cpp)
add_dependencies(tst_host Zidurez App)
zid_host_test(tst_host_channels tst_host_channels.cpp)
zid_host_test(tst_window_placement tst_window_placement.cpp)
