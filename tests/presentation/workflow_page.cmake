# The Flow page over the demo workspace: filters, sections, widths, reordering, zen and pictures.
zid_test(tst_workflow_page SOURCES flow/tst_workflow_page.cpp shell_rig.h SUPPORT SPLIT 2)
