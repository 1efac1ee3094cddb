zid_test(tst_editor_bridge SOURCES tst_editor_bridge.cpp)
