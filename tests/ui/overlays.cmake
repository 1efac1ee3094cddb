zid_test(tst_mv_overlays SOURCES tst_mv_overlays.cpp ui_test_env.h)
