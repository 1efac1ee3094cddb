zid_test(tst_editor_hosting SOURCES tst_editor_hosting.cpp ../ui/ui_test_env.h ../support/held_prefs_folder.h)
