# Built from their own sources rather than the whole state area, so that they do not wait for the
# controller's files to link.
set(_tabs "${PROJECT_SOURCE_DIR}/src/app/state")
zid_test(tst_workspace_tabs SOURCES tst_workspace_tabs.cpp
  "${_tabs}/workspace_tabs.cpp" "${_tabs}/workspace_tabs.h"
  "${_tabs}/workspace_tab_store.cpp" "${_tabs}/workspace_tab_store.h"
  "${_tabs}/local_account_data_cleaner.cpp" "${_tabs}/local_account_data_cleaner.h"
  "${_tabs}/recent_items.cpp" "${_tabs}/recent_items.h"
  "${PROJECT_SOURCE_DIR}/src/app/data/workspace_store.cpp" "${PROJECT_SOURCE_DIR}/src/app/data/workspace_store.h"
  AREAS platform SUPPORT)
zid_test(tst_tab_shortcuts SOURCES tst_tab_shortcuts.cpp
  "${_tabs}/tab_shortcuts.cpp" "${_tabs}/tab_shortcuts.h"
  "${_tabs}/entity_open.cpp" "${_tabs}/entity_open.h")
set(_tab_ui "${PROJECT_SOURCE_DIR}/src/app/presentation/zidurez_app")
zid_test(tst_entity_open SOURCES tst_entity_open.cpp
  "${_tab_ui}/tab_navigator.cpp" "${_tab_ui}/tab_navigator.h"
  "${_tab_ui}/tab_layer.cpp" "${_tab_ui}/tab_layer.h"
  "${PROJECT_SOURCE_DIR}/src/app/presentation/task_tools/workspace_tab_bar.cpp"
  "${PROJECT_SOURCE_DIR}/src/app/presentation/task_tools/workspace_tab_bar.h"
  "${_tab_ui}/tab_workspace.h"
  "${_tabs}/workspace_tabs.cpp" "${_tabs}/workspace_tabs.h"
  "${_tabs}/entity_open.cpp" "${_tabs}/entity_open.h"
  "${_tabs}/tab_shortcuts.cpp" "${_tabs}/tab_shortcuts.h"
  "${_tabs}/recent_items.cpp" "${_tabs}/recent_items.h"
  AREAS ui models)
