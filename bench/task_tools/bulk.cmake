# Needs the test support's HTTP server for the sign-in that opens the account's queue.
if(TARGET zid_testsupport)
  zid_bench(bench_task_bulk SOURCES bench_task_bulk.cpp)
  target_link_libraries(bench_task_bulk PRIVATE zid_testsupport)
endif()
