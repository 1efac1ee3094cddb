zid_bench(bench_settings SOURCES bench_settings.cpp)
