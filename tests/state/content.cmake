zid_test(tst_controller_notes SOURCES tst_controller_notes.cpp content_rig.h struct_rig.h AREAS state SUPPORT)
