zid_bench(bench_canvas SOURCES bench_canvas.cpp)
