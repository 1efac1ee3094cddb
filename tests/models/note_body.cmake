zid_test(tst_note_body SOURCES tst_note_body.cpp)
