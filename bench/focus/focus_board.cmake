zid_bench(bench_focus_board SOURCES bench_focus_board.cpp AREAS presentation)
