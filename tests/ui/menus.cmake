zid_test(tst_mv_menus SOURCES tst_mv_menus.cpp ui_test_env.h)
