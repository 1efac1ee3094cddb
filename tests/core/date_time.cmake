zid_test(tst_date_time SOURCES tst_date_time.cpp)
