zid_test(tst_controller_guarded SOURCES tst_controller_guarded.cpp review_rig.h struct_rig.h SUPPORT)
zid_test(tst_controller_creates SOURCES tst_controller_creates.cpp review_rig.h struct_rig.h SUPPORT)
zid_test(tst_controller_review SOURCES tst_controller_review.cpp review_rig.h struct_rig.h SUPPORT)
