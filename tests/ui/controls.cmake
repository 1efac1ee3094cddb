zid_test(tst_mv_controls SOURCES tst_mv_controls.cpp ui_test_env.h)
