zid_test(tst_controller_guarded SOURCES controller/tst_controller_guarded.cpp review_rig.h struct_rig.h SUPPORT)
zid_test(tst_controller_creates SOURCES controller/tst_controller_creates.cpp review_rig.h struct_rig.h SUPPORT)
zid_test(tst_controller_review SOURCES controller/tst_controller_review.cpp review_rig.h struct_rig.h SUPPORT)
