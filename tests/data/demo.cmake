zid_test(tst_demo_workspace SOURCES tst_demo_workspace.cpp AREAS data SUPPORT)
zid_test(tst_demo_tasks SOURCES tst_demo_tasks.cpp AREAS data SUPPORT)
zid_test(tst_demo_structure SOURCES tst_demo_structure.cpp AREAS data SUPPORT)
zid_test(tst_demo_sharing_notes SOURCES tst_demo_sharing_notes.cpp AREAS data SUPPORT)
