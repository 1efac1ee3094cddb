zid_test(tst_notes_model SOURCES tst_notes_model.cpp)
zid_test(tst_notes_sync SOURCES tst_notes_sync.cpp struct_rig.h demo_controller_rig.h SUPPORT)
