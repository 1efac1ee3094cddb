# The host test runs the host's own classes in process and loads the built App library through
# them, as the program does. It links no application area: App brings its own copy, loaded at run
# time, and a second copy linked into the test would clash with it.
file(GLOB _zid_host_sources CONFIGURE_DEPENDS
  "${PROJECT_SOURCE_DIR}/src/host/*.cpp" "${PROJECT_SOURCE_DIR}/src/host/*.h")
list(FILTER _zid_host_sources EXCLUDE REGEX "/main\\.cpp$")
add_executable(tst_host tst_host.cpp ${_zid_host_sources})
target_link_libraries(tst_host PRIVATE zid_common zengine Qt6::Test)
target_precompile_headers(tst_host REUSE_FROM zid_pch)
add_dependencies(tst_host Zidurez App)
add_test(NAME tst_host COMMAND tst_host)
set_tests_properties(tst_host PROPERTIES TIMEOUT 180 ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;ZIDUREZ_APP_DIR=$<TARGET_FILE_DIR:Zidurez>")
