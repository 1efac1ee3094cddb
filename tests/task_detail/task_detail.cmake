zid_test(tst_task_detail SOURCES tst_task_detail.cpp ../task_tools/task_tools_rig.h ../ui/ui_test_env.h SUPPORT)
