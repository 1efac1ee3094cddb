zid_test(tst_editor_quarantine_panel SOURCES tst_editor_quarantine_panel.cpp ../ui/ui_test_env.h)
