zid_bench(bench_controller SOURCES bench_controller.cpp)
