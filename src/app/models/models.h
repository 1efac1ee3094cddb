#pragma once

// The domain records of the workspace, for code that uses many of them.
#include "app/models/calendar_item.h"
#include "app/models/flashcard.h"
#include "app/models/focus_records.h"
#include "app/models/recurrence_rule.h"
#include "app/models/share.h"
#include "app/models/structure.h"
#include "app/models/task_document.h"
#include "app/models/task_item.h"
#include "app/models/workflow_item.h"
