# Task windows: the protocol, the hub, the mirror and the task-window application, with a main
# engine and task-window engines side by side in one process.
zid_test(tst_task_windows SOURCES tst_task_windows.cpp AREAS taskwindow presentation SUPPORT)
