zid_bench(bench_native_editor SOURCES bench_native_editor.cpp AREAS editor)
