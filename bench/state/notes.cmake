zid_bench(bench_notes SOURCES notes/bench_notes.cpp)
