zid_test(tst_workflow_prefs SOURCES tst_workflow_prefs.cpp SUPPORT)
