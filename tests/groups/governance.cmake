zid_test(tst_group_governance SOURCES tst_group_governance.cpp ../state/sharing_rig.h ../ui/ui_test_env.h SUPPORT SPLIT 2)
