zid_test(tst_controller_capabilities_queue SOURCES tst_controller_capabilities_queue.cpp struct_rig.h AREAS state SUPPORT)
zid_test(tst_controller_statuses_tags SOURCES tst_controller_statuses_tags.cpp struct_rig.h AREAS state SUPPORT)
zid_test(tst_controller_durability SOURCES tst_controller_durability.cpp struct_rig.h AREAS state SUPPORT TIMEOUT 600)
zid_test(tst_controller_columns SOURCES tst_controller_columns.cpp struct_rig.h AREAS state SUPPORT)
