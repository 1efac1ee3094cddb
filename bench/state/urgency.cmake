zid_bench(bench_urgency SOURCES signals/bench_urgency.cpp)
