zid_test(tst_controller_documents SOURCES tst_controller_documents.cpp content_rig.h struct_rig.h SUPPORT)
zid_test(tst_controller_notes SOURCES tst_controller_notes.cpp content_rig.h struct_rig.h SUPPORT)
zid_test(tst_controller_drafts SOURCES tst_controller_drafts.cpp content_rig.h struct_rig.h SUPPORT)
zid_test(tst_controller_permissions SOURCES tst_controller_permissions.cpp content_rig.h struct_rig.h SUPPORT)
