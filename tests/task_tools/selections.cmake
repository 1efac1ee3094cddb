zid_test(tst_task_selections SOURCES tst_task_selections.cpp task_tools_rig.h SUPPORT)
