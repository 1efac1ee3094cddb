zid_test(tst_native_editor_look SOURCES tst_native_editor_look.cpp)
zid_test(tst_native_editor_widgets SOURCES tst_native_editor_widgets.cpp native_editor_rig.h ../ui/ui_test_env.h)
