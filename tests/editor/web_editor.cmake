zid_test(tst_web_editor SOURCES tst_web_editor.cpp ../richtext/doc_generator.h TIMEOUT 600)
