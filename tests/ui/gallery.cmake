zid_test(tst_mv_gallery SOURCES tst_mv_gallery.cpp ui_test_env.h)
