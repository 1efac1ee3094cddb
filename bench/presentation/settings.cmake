zid_bench(bench_settings SOURCES settings/bench_settings.cpp)
