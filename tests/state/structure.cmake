zid_test(tst_group_texts SOURCES tst_group_texts.cpp)
zid_test(tst_controller_structure SOURCES controller/tst_controller_structure.cpp structure_rig.h struct_rig.h SUPPORT)
zid_test(tst_controller_column_writes SOURCES controller/tst_controller_column_writes.cpp structure_rig.h struct_rig.h SUPPORT)
zid_test(tst_controller_groups SOURCES controller/tst_controller_groups.cpp structure_rig.h struct_rig.h SUPPORT)
