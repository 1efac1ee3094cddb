# Built from its own sources rather than the whole state area, so that it does not wait for the
# controller's files to link.
set(_shell2 "${PROJECT_SOURCE_DIR}/src/app/state")
zid_test(tst_shell_services SOURCES tst_shell_services.cpp
  "${_shell2}/resource_presence.cpp" "${_shell2}/resource_presence.h"
  "${_shell2}/external_actions.cpp" "${_shell2}/external_actions.h"
  "${_shell2}/platform_sign_in.cpp" "${_shell2}/platform_sign_in.h"
  "${_shell2}/local_account_data_cleaner.cpp" "${_shell2}/local_account_data_cleaner.h"
  "${_shell2}/timer_platform_bridges.cpp" "${_shell2}/timer_platform_bridges.h"
  "${_shell2}/recent_items.cpp" "${_shell2}/recent_items.h"
  AREAS features SUPPORT)
zid_test(tst_app_updates SOURCES tst_app_updates.cpp
  "${_shell2}/app_update_controller.cpp" "${_shell2}/app_update_controller.h"
  AREAS data SUPPORT)
