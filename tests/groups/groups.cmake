zid_test(tst_groups SOURCES tst_groups.cpp ../task_tools/task_tools_rig.h ../ui/ui_test_env.h SUPPORT)
