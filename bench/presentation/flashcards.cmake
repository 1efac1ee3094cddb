zid_bench(bench_flashcards SOURCES bench_flashcards.cpp)
