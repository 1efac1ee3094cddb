zid_test(tst_shell_ui SOURCES tst_shell_ui.cpp ui_test_env.h)
