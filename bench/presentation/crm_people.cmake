# The vault and its fake server come from the test support.
if(TARGET zid_testsupport)
  zid_bench(bench_crm_people SOURCES people/bench_crm_people.cpp ${PROJECT_SOURCE_DIR}/tests/features/crm_vault_rig.h)
  target_link_libraries(bench_crm_people PRIVATE zid_testsupport)
endif()
