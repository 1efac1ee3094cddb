zid_test(tst_ai_signal_widgets SOURCES tst_ai_signal_widgets.cpp ui_test_env.h SUPPORT)
