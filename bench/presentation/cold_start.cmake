zid_bench(bench_cold_start SOURCES bench_cold_start.cpp)
