zid_test(tst_task_drag SOURCES tst_task_drag.cpp ../ui/ui_test_env.h ../state/structure_rig.h ../state/struct_rig.h
  SUPPORT)
