zid_bench(bench_workspace_codec SOURCES bench_workspace_codec.cpp AREAS models data)
