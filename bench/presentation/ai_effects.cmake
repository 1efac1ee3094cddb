zid_bench(bench_ai_effects SOURCES signals/bench_ai_effects.cpp)
