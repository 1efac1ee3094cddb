zid_test(tst_google_calendar_events SOURCES tst_google_calendar_events.cpp shell_rig.h SUPPORT)
zid_test(tst_google_calendar_settings SOURCES tst_google_calendar_settings.cpp shell_rig.h ../state/google_calendar_rig.h SUPPORT)
zid_test(tst_calendar_google SOURCES tst_calendar_google.cpp ../ui/ui_test_env.h ../state/struct_rig.h SUPPORT)
