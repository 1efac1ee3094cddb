# The cross-group pages and the urgent-tasks button: colour texts, blocker cards, the Blockers and
# Archive pages over the demo workspace, and their pictures.
zid_test(tst_cross_group_views SOURCES signals/tst_cross_group_views.cpp ../task_tools/task_tools_rig.h ../ui/ui_test_env.h shell_rig.h SUPPORT)
