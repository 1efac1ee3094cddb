zid_bench(bench_urgency SOURCES bench_urgency.cpp)
