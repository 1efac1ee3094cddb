# Application-wide event filters meet objects they do not own: one built without type information.
zid_test(tst_event_filter_targets SOURCES tst_event_filter_targets.cpp typeless_object.cpp typeless_object.h
  ui_test_env.h)
set_source_files_properties(typeless_object.cpp PROPERTIES COMPILE_OPTIONS "-fno-rtti"
  SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
