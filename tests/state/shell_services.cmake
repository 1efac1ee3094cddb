zid_test(tst_shell_services SOURCES tst_shell_services.cpp SUPPORT)
zid_test(tst_app_updates SOURCES tst_app_updates.cpp SUPPORT)
zid_test(tst_presence SOURCES tst_presence.cpp SUPPORT)
zid_test(tst_ai_signals SOURCES tst_ai_signals.cpp SUPPORT)
