# The demo build and, for the editor's rows, the whole program signed in to the fake server: the
# host's sources are compiled in, as for the scale benchmarks.
file(GLOB _zid_first_opens_host CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/host/*.cpp" "${PROJECT_SOURCE_DIR}/src/host/*.h")
list(FILTER _zid_first_opens_host EXCLUDE REGEX "/main\\.cpp$")
zid_bench(bench_first_opens SOURCES zidurez_app/bench_first_opens.cpp ${_zid_first_opens_host})
