zid_test(tst_editor_bridge SOURCES tst_editor_bridge.cpp)
zid_test(tst_web_editor_host SOURCES tst_web_editor_host.cpp ../ui/ui_test_env.h)
