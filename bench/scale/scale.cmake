# The whole program (the host with its main window and engine) over the benchmarks' own workspace:
# the host's sources are compiled in; the application library is linked.
file(GLOB _zid_scale_host CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/host/*.cpp" "${PROJECT_SOURCE_DIR}/src/host/*.h")
list(FILTER _zid_scale_host EXCLUDE REGEX "/main\\.cpp$")
zid_bench(bench_scale SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_scale.cpp ${_zid_scale_host})
