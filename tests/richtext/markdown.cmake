zid_test(tst_markdown_paste SOURCES tst_markdown_paste.cpp AREAS richtext)
