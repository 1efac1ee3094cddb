zid_test(tst_store_encrypted SOURCES tst_store_encrypted.cpp AREAS data)
