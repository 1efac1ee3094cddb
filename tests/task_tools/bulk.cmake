zid_test(tst_task_bulk SOURCES tst_task_bulk.cpp task_tools_rig.h SUPPORT)
