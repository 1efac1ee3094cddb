zid_test(tst_ai_effects SOURCES tst_ai_effects.cpp)
