zid_test(tst_task_status SOURCES tst_task_status.cpp task_tools_rig.h ../ui/ui_test_env.h SUPPORT)
