# Status visuals and the entity state control, with the AI signal's way to its task.
zid_test(tst_entity_state SOURCES zidurez_app/tst_entity_state.cpp shell_rig.h SUPPORT)
