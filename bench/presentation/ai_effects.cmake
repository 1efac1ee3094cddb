zid_bench(bench_ai_effects SOURCES bench_ai_effects.cpp)
