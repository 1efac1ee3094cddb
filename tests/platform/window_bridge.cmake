zid_test(tst_window_bridge SOURCES tst_window_bridge.cpp SUPPORT)
