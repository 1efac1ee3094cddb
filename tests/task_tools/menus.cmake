zid_test(tst_task_menus SOURCES tst_task_menus.cpp task_tools_rig.h ../ui/ui_test_env.h SUPPORT)
