zid_bench(bench_drag_move SOURCES bench_drag_move.cpp)
