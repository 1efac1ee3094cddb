zid_test(tst_document_list SOURCES tst_document_list.cpp)
zid_test(tst_documents_screen SOURCES tst_documents_screen.cpp ../task_tools/task_tools_rig.h ../ui/ui_test_env.h ../presentation/shell_rig.h SUPPORT)
zid_test(tst_group_document_tags SOURCES tst_group_document_tags.cpp SUPPORT)
zid_test(tst_rich_content SOURCES tst_rich_content.cpp ../task_tools/task_tools_rig.h ../ui/ui_test_env.h SUPPORT)
