zid_test(tst_mv_reorder SOURCES tst_mv_reorder.cpp ui_test_env.h)
