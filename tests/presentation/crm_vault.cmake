# The people vault: gate, recovery code dialog, settings, status line, banner and building blocks.
zid_test(tst_crm_vault_widgets SOURCES people/tst_crm_vault_widgets.cpp shell_rig.h ../features/crm_vault_rig.h SUPPORT TIMEOUT 600)
# The People screens: page, list and stack, contact form, circles, profile, meeting, brief, who knows, search.
zid_test(tst_crm_people SOURCES people/tst_crm_people.cpp shell_rig.h ../features/crm_vault_rig.h SUPPORT TIMEOUT 600)
