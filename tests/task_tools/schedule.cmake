zid_test(tst_task_schedule SOURCES tst_task_schedule.cpp schedule_rig.h task_tools_rig.h SUPPORT)
