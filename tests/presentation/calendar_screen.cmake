# The calendar screen: month grid, week strip, day panel, filters and popover, grouping, scheduling
# by drop, agenda and period row, with their pictures.
zid_test(tst_calendar_screen SOURCES calendar/tst_calendar_screen.cpp ../task_tools/task_tools_rig.h ../ui/ui_test_env.h shell_rig.h SUPPORT)
