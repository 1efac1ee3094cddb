zid_test(tst_crm_repository SOURCES tst_crm_repository.cpp SUPPORT)
zid_test(tst_feature_clients SOURCES tst_feature_clients.cpp SUPPORT)
zid_test(tst_flashcards_feature SOURCES tst_flashcards_feature.cpp flashcards_rig.h SUPPORT)
zid_test(tst_flashcards_screen SOURCES tst_flashcards_screen.cpp flashcards_rig.h ../task_tools/task_tools_rig.h ../ui/ui_test_env.h ../presentation/shell_rig.h SUPPORT)
