zid_test(tst_store_queue SOURCES tst_store_queue.cpp store_queue_support.h AREAS data)
