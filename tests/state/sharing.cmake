zid_test(tst_controller_shares SOURCES controller/tst_controller_shares.cpp sharing_rig.h struct_rig.h SUPPORT)
zid_test(tst_controller_revocation SOURCES controller/tst_controller_revocation.cpp sharing_rig.h struct_rig.h SUPPORT)
zid_test(tst_controller_config SOURCES controller/tst_controller_config.cpp sharing_rig.h struct_rig.h SUPPORT)
