# The workflow suggestions button, its notices list and the suggestion dialog over the scriptable
# server; the zen row and the zen subtasks of the Flow.
zid_test(tst_workflow_suggestions SOURCES flow/tst_workflow_suggestions.cpp SUPPORT)
zid_test(tst_workflow_zen SOURCES flow/tst_workflow_zen.cpp SUPPORT)
