zid_test(tst_editor_hosting SOURCES tst_editor_hosting.cpp editor_projection_fixture.h ../ui/ui_test_env.h ../support/held_prefs_folder.h)
