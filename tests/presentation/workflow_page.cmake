# The Flow page over the demo workspace: filters, sections, widths, reordering, zen and pictures.
zid_test(tst_workflow_page SOURCES flow/tst_workflow_page.cpp shell_rig.h SUPPORT SPLIT 2)
# Flow's layout switch and the calendar's month-grid drag in the demo, with the pointer on the window.
zid_test(tst_pointer_views SOURCES tst_pointer_views.cpp shell_rig.h window_pointer.h demo_entry.h demo_window.h SUPPORT TIMEOUT 600)
