# Built from its own sources rather than the whole state area, so that it does not wait for the
# controller's files to link.
set(_shell_state "${PROJECT_SOURCE_DIR}/src/app/state")
zid_test(tst_shell_state SOURCES tst_shell_state.cpp
  "${_shell_state}/recent_items.cpp" "${_shell_state}/recent_items.h"
  "${_shell_state}/device_onboarding.cpp" "${_shell_state}/device_onboarding.h"
  "${_shell_state}/account_language_sync.cpp" "${_shell_state}/account_language_sync.h"
  AREAS data)
