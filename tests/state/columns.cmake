zid_test(tst_column_ops SOURCES tst_column_ops.cpp)
