zid_test(tst_localization SOURCES tst_localization.cpp)
