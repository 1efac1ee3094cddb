zid_test(tst_google_calendar_events SOURCES calendar/tst_google_calendar_events.cpp shell_rig.h SUPPORT)
zid_test(tst_google_calendar_settings SOURCES calendar/tst_google_calendar_settings.cpp shell_rig.h ../state/google_calendar_rig.h SUPPORT)
zid_test(tst_calendar_google SOURCES calendar/tst_calendar_google.cpp ../ui/ui_test_env.h ../state/struct_rig.h SUPPORT)
