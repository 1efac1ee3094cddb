zid_test(tst_workspace_tab_bar SOURCES tst_workspace_tab_bar.cpp ../ui/ui_test_env.h)
