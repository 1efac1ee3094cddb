# The focus board's columns, drops, widths, cards, moves and scrolling, and its screens.
zid_test(tst_focus_model SOURCES tst_focus_model.cpp ../state/structure_rig.h ../state/struct_rig.h
  SUPPORT)
zid_test(tst_focus_board SOURCES tst_focus_board.cpp ../state/structure_rig.h ../state/struct_rig.h ../ui/ui_test_env.h
  SUPPORT SPLIT 2)
# The board in the demo with the pointer and keys on the window: drags, long presses, Ctrl+clicks and Ctrl+W.
zid_test(tst_focus_pointer SOURCES tst_focus_pointer.cpp ../presentation/window_pointer.h ../presentation/demo_window.h SUPPORT TIMEOUT 600)
