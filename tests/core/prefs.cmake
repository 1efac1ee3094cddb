zid_test(tst_prefs SOURCES tst_prefs.cpp)
zid_test(tst_formatting SOURCES tst_formatting.cpp)
