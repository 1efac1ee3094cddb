zid_test(tst_ai_effects SOURCES signals/tst_ai_effects.cpp)
