zid_test(tst_mv_zoom_dock SOURCES tst_mv_zoom_dock.cpp ui_test_env.h)
