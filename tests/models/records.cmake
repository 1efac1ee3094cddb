zid_test(tst_records SOURCES tst_records.cpp)
zid_test(tst_task_records SOURCES tst_task_records.cpp)
