zid_test(tst_task_recurrence SOURCES tst_task_recurrence.cpp schedule_rig.h task_tools_rig.h ../ui/ui_test_env.h SUPPORT)
