zid_test(tst_multi_window SOURCES tst_multi_window.cpp)
