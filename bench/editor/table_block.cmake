zid_bench(bench_table_block SOURCES bench_table_block.cpp AREAS editor)
