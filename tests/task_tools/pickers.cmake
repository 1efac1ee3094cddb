zid_test(tst_task_pickers SOURCES tst_task_pickers.cpp task_tools_rig.h ../ui/ui_test_env.h SUPPORT)
