zid_test(tst_shell_services SOURCES tst_shell_services.cpp SUPPORT)
zid_test(tst_app_updates SOURCES account/tst_app_updates.cpp SUPPORT)
zid_test(tst_presence SOURCES documents/tst_presence.cpp SUPPORT)
zid_test(tst_ai_signals SOURCES signals/tst_ai_signals.cpp SUPPORT)
