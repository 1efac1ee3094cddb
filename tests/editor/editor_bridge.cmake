zid_test(tst_editor_bridge SOURCES tst_editor_bridge.cpp)
zid_test(tst_web_editor_host SOURCES tst_web_editor_host.cpp web_page_messages.h ../ui/ui_test_env.h)
