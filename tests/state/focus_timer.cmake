# The focus timer of a group, its registrations and the private review.
zid_test(tst_focus_timer SOURCES timers/tst_focus_timer.cpp controller_rig.h demo_controller_rig.h struct_rig.h SUPPORT)
