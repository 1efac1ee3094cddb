zid_test(tst_workspace_tabs SOURCES tst_workspace_tabs.cpp SUPPORT)
zid_test(tst_tab_shortcuts SOURCES tst_tab_shortcuts.cpp)
zid_test(tst_entity_open SOURCES tst_entity_open.cpp)
