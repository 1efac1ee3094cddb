zid_test(tst_controller_lifecycle SOURCES controller/tst_controller_lifecycle.cpp task_peek.h struct_rig.h SUPPORT)
zid_test(tst_controller_tasks SOURCES controller/tst_controller_tasks.cpp task_peek.h struct_rig.h SUPPORT)
zid_test(tst_controller_schedule SOURCES controller/tst_controller_schedule.cpp task_peek.h struct_rig.h SUPPORT)
