zid_bench(bench_task_placement SOURCES bench_task_placement.cpp AREAS state)
