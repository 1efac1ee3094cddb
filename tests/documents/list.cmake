zid_test(tst_document_list SOURCES tst_document_list.cpp)
