zid_test(tst_async SOURCES tst_async.cpp SUPPORT)
