zid_test(tst_mv_autosave SOURCES tst_mv_autosave.cpp ui_test_env.h)
