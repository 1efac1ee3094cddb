# The focus timer's bar, dialog and private review as a user meets them, with their pictures.
zid_test(tst_focus_timer_views SOURCES timers/tst_focus_timer_views.cpp shell_rig.h ../state/controller_rig.h ../ui/ui_test_env.h
  SUPPORT TIMEOUT 600 SPLIT 3)
