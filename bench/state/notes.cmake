zid_bench(bench_notes SOURCES bench_notes.cpp)
