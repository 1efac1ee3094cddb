zid_test(tst_clients_crm_crypto SOURCES tst_crm_crypto.cpp SUPPORT TIMEOUT 600)
