# One Flow item's status, completion and undo, its menus, removal and opening, and the Flow link.
zid_test(tst_workflow_entry SOURCES flow/tst_workflow_entry.cpp shell_rig.h SUPPORT)
