zid_test(tst_demo_workspace SOURCES tst_demo_workspace.cpp SUPPORT)
zid_test(tst_demo_tasks SOURCES tst_demo_tasks.cpp SUPPORT)
zid_test(tst_demo_structure SOURCES tst_demo_structure.cpp SUPPORT)
zid_test(tst_demo_sharing_notes SOURCES tst_demo_sharing_notes.cpp SUPPORT)
