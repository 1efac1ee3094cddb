# The focus board's columns, drops, widths, cards, moves and scrolling, and its screens.
zid_test(tst_focus_model SOURCES tst_focus_model.cpp ../state/structure_rig.h ../state/struct_rig.h
  SUPPORT)
zid_test(tst_focus_board SOURCES tst_focus_board.cpp ../state/structure_rig.h ../state/struct_rig.h ../ui/ui_test_env.h
  SUPPORT SPLIT 2)
