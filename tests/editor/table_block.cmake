zid_test(tst_native_table_block SOURCES tst_native_table_block.cpp native_editor_rig.h ../ui/ui_test_env.h)
