zid_test(tst_shared_timer SOURCES tst_shared_timer.cpp SUPPORT)
