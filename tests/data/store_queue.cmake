zid_test(tst_store_encrypted SOURCES tst_store_encrypted.cpp AREAS data SUPPORT)
zid_test(tst_store_queue SOURCES tst_store_queue.cpp AREAS data SUPPORT)
zid_test(tst_store_durability SOURCES tst_store_durability.cpp AREAS data SUPPORT)
zid_test(tst_store_memory SOURCES tst_store_memory.cpp AREAS data SUPPORT)
