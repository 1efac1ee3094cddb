zid_test(tst_mv_combobox SOURCES tst_mv_combobox.cpp ui_test_env.h)
