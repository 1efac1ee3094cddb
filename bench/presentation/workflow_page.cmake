zid_bench(bench_workflow_page SOURCES flow/bench_workflow_page.cpp)
