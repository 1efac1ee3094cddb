zid_test(tst_zidurez_icon SOURCES tst_zidurez_icon.cpp ui_test_env.h)
