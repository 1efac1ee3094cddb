zid_test(tst_store_durability SOURCES tst_store_durability.cpp AREAS data)
