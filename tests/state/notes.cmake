zid_test(tst_notes_model SOURCES notes/tst_notes_model.cpp)
zid_test(tst_notes_sync SOURCES notes/tst_notes_sync.cpp struct_rig.h demo_controller_rig.h notes_rig.h SUPPORT)
zid_test(tst_notes_panel SOURCES notes/tst_notes_panel.cpp struct_rig.h demo_controller_rig.h notes_rig.h SUPPORT)
