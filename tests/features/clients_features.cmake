zid_test(tst_crm_repository SOURCES tst_crm_repository.cpp SUPPORT)
zid_test(tst_feature_clients SOURCES tst_feature_clients.cpp SUPPORT)
