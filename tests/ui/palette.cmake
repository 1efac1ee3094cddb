zid_test(tst_mv_palette SOURCES tst_mv_palette.cpp)
