zid_bench(bench_controller SOURCES controller/bench_controller.cpp)
