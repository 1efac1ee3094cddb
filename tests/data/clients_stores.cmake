zid_test(tst_clients_stores SOURCES tst_clients_stores.cpp SUPPORT)
