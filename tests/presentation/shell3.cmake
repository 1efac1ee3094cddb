# The application shell's start-up, root, sign-in screen and workspace frame.
zid_test(tst_startup SOURCES zidurez_app/tst_startup.cpp shell_rig.h SUPPORT)
zid_test(tst_app_root SOURCES zidurez_app/tst_app_root.cpp shell_rig.h SUPPORT)
zid_test(tst_sign_in_screen SOURCES account/tst_sign_in_screen.cpp shell_rig.h SUPPORT)
zid_test(tst_workspace_frame SOURCES zidurez_app/tst_workspace_frame.cpp shell_rig.h SUPPORT)
zid_test(tst_shell_screens SOURCES zidurez_app/tst_shell_screens.cpp shell_rig.h SUPPORT)
zid_test(tst_stock_style SOURCES zidurez_app/tst_stock_style.cpp shell_rig.h SUPPORT)
# The settings screen and its sections.
zid_test(tst_settings SOURCES settings/tst_settings.cpp shell_rig.h SUPPORT)
# The Sync review section; Reminders, the AI alert card and the Connections section over a server.
zid_test(tst_settings_review SOURCES settings/tst_settings_review.cpp shell_rig.h SUPPORT)
zid_test(tst_settings_connections SOURCES settings/tst_settings_connections.cpp shell_rig.h SUPPORT)
# The account menu, the Profile section, account deletion and the slide control.
zid_test(tst_account_screens SOURCES account/tst_account_screens.cpp shell_rig.h account_rig.h SUPPORT)
# Registration, password reset, social sign-in, the legal links and the update notices.
zid_test(tst_account_forms SOURCES account/tst_account_forms.cpp shell_rig.h account_rig.h SUPPORT)
# The demo's screens at 1280 px in both languages and at 150 %: texts that fit or show whole,
# controls in their places, the interface scale over the bars and dialogs.
zid_test(tst_screen_fit SOURCES zidurez_app/tst_screen_fit.cpp shell_rig.h demo_entry.h SUPPORT TIMEOUT 600)
# A dialog open during a change of language takes its opener's texts again, in the new language.
zid_test(tst_dialog_language SOURCES zidurez_app/tst_dialog_language.cpp shell_rig.h demo_entry.h SUPPORT)
