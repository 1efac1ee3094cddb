zid_test(tst_secret_bytes SOURCES tst_secret_bytes.cpp)
zid_test(tst_atomic_file SOURCES tst_atomic_file.cpp)
