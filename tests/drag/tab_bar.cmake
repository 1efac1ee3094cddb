set(_tab_bar "${PROJECT_SOURCE_DIR}/src/app/presentation/task_tools")
zid_test(tst_workspace_tab_bar SOURCES tst_workspace_tab_bar.cpp ../ui/ui_test_env.h
  "${_tab_bar}/workspace_tab_bar.cpp" "${_tab_bar}/workspace_tab_bar.h"
  "${PROJECT_SOURCE_DIR}/src/app/state/entity_open.cpp" "${PROJECT_SOURCE_DIR}/src/app/state/entity_open.h"
  AREAS ui)
