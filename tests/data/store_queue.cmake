zid_test(tst_store_encrypted SOURCES tst_store_encrypted.cpp SUPPORT)
zid_test(tst_store_queue SOURCES tst_store_queue.cpp SUPPORT)
zid_test(tst_store_durability SOURCES tst_store_durability.cpp SUPPORT)
zid_test(tst_store_memory SOURCES tst_store_memory.cpp SUPPORT)
