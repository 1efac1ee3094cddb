# Built from their own sources rather than the whole state area, so that they do not wait for the
# controller's files to link.
set(_shell2 "${PROJECT_SOURCE_DIR}/src/app")
zid_test(tst_shell_services SOURCES tst_shell_services.cpp
  "${_shell2}/state/external_actions.cpp" "${_shell2}/state/external_actions.h"
  "${_shell2}/state/platform_sign_in.cpp" "${_shell2}/state/platform_sign_in.h"
  "${_shell2}/state/local_account_data_cleaner.cpp" "${_shell2}/state/local_account_data_cleaner.h"
  "${_shell2}/state/timer_platform_bridges.cpp" "${_shell2}/state/timer_platform_bridges.h"
  "${_shell2}/state/recent_items.cpp" "${_shell2}/state/recent_items.h"
  "${_shell2}/data/workspace_store.cpp" "${_shell2}/data/workspace_store.h"
  AREAS platform SUPPORT)
zid_test(tst_app_updates SOURCES tst_app_updates.cpp
  "${_shell2}/data/app_update_sources.cpp" "${_shell2}/data/app_update_sources.h"
  "${_shell2}/state/app_update_controller.cpp" "${_shell2}/state/app_update_controller.h"
  AREAS platform SUPPORT)
zid_test(tst_presence SOURCES tst_presence.cpp
  "${_shell2}/state/resource_presence.cpp" "${_shell2}/state/resource_presence.h"
  AREAS features SUPPORT)
