zid_test(tst_task_order SOURCES tst_task_order.cpp AREAS state)
zid_test(tst_controller_task_create SOURCES tst_controller_task_create.cpp task_write_rig.h task_peek.h struct_rig.h AREAS state SUPPORT)
zid_test(tst_controller_task_update SOURCES tst_controller_task_update.cpp task_write_rig.h task_peek.h struct_rig.h AREAS state SUPPORT)
zid_test(tst_controller_trash SOURCES tst_controller_trash.cpp task_write_rig.h task_peek.h struct_rig.h AREAS state SUPPORT)
