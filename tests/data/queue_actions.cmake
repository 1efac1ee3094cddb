zid_test(tst_queue_actions SOURCES tst_queue_actions.cpp AREAS data SUPPORT)
zid_test(tst_queue_focus SOURCES tst_queue_focus.cpp AREAS data SUPPORT)
