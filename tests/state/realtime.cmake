zid_test(tst_controller_realtime SOURCES controller/tst_controller_realtime.cpp realtime_rig.h SUPPORT)
zid_test(tst_remote_merge SOURCES controller/tst_remote_merge.cpp realtime_rig.h SUPPORT)
zid_test(tst_controller_roles SOURCES controller/tst_controller_roles.cpp realtime_rig.h SUPPORT)
