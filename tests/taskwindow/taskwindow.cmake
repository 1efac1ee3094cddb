# Task windows: the protocol, the hub, the mirror and the task-window application, with a main
# engine and task-window engines side by side in one process.
zid_test(tst_task_windows SOURCES tst_task_windows.cpp window_engines.h SUPPORT)
# The task tools in a real task window over a main controller with a queue and the fake server.
zid_test(tst_task_window_tools SOURCES tst_task_window_tools.cpp window_engines.h SUPPORT)
# The Flow link toggle of a task window, relayed to the main window's Flow.
zid_test(tst_workflow_link SOURCES tst_workflow_link.cpp window_engines.h SUPPORT)
