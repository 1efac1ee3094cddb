zid_bench(bench_notes_panel SOURCES notes/bench_notes_panel.cpp)
