zid_test(tst_shared_timer SOURCES timers/tst_shared_timer.cpp SUPPORT)
