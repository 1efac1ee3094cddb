zid_bench(bench_flashcards SOURCES flashcards/bench_flashcards.cpp)
