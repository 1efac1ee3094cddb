zid_test(tst_contact_autocomplete SOURCES tst_contact_autocomplete.cpp ../ui/ui_test_env.h SUPPORT)
