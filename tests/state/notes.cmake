zid_test(tst_notes_model SOURCES tst_notes_model.cpp)
zid_test(tst_notes_sync SOURCES tst_notes_sync.cpp struct_rig.h demo_controller_rig.h notes_rig.h SUPPORT)
zid_test(tst_notes_panel SOURCES tst_notes_panel.cpp struct_rig.h demo_controller_rig.h notes_rig.h SUPPORT)
