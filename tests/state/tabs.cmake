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
