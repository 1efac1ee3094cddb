zid_test(tst_clock SOURCES tst_clock.cpp)
