# View windows: layout records and file, the manager over a scripted host, the windows root.
zid_test(tst_view_windows SOURCES tst_view_windows.cpp SUPPORT)
