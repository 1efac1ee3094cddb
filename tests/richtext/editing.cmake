zid_test(tst_inline_ops SOURCES tst_inline_ops.cpp edit_fixture.h AREAS richtext)
zid_test(tst_table_edit SOURCES tst_table_edit.cpp edit_fixture.h AREAS richtext)
zid_test(tst_structure_ops SOURCES tst_structure_ops.cpp edit_fixture.h AREAS richtext)
zid_test(tst_doc_index SOURCES tst_doc_index.cpp edit_fixture.h AREAS richtext)
