zid_test(tst_shell_state SOURCES tst_shell_state.cpp)
