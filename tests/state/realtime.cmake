zid_test(tst_controller_realtime SOURCES tst_controller_realtime.cpp realtime_rig.h SUPPORT)
zid_test(tst_remote_merge SOURCES tst_remote_merge.cpp realtime_rig.h SUPPORT)
zid_test(tst_controller_roles SOURCES tst_controller_roles.cpp realtime_rig.h SUPPORT)
