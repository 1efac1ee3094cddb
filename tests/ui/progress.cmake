zid_test(tst_mv_progress SOURCES tst_mv_progress.cpp ui_test_env.h)
