zid_test(tst_records SOURCES tst_records.cpp AREAS models)
zid_test(tst_task_records SOURCES tst_task_records.cpp AREAS models)
