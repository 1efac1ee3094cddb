zid_test(tst_ai_effect_widgets SOURCES tst_ai_effect_widgets.cpp ui_test_env.h SUPPORT)
