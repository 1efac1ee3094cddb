zid_test(tst_task_tool_widgets SOURCES tst_task_tool_widgets.cpp task_tools_rig.h ../ui/ui_test_env.h SUPPORT)
