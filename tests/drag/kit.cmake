zid_test(tst_drag_kit SOURCES tst_drag_kit.cpp ../ui/ui_test_env.h)
