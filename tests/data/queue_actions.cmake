zid_test(tst_queue_actions SOURCES tst_queue_actions.cpp SUPPORT)
zid_test(tst_queue_focus SOURCES tst_queue_focus.cpp SUPPORT)
