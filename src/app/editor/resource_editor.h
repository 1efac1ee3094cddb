#pragma once

#include "app/core/json.h"
#include "app/models/structure.h"
#include "app/models/task_document.h"
#include "app/models/task_item.h"
#include "app/models/workflow_item.h"
#include "app/state/shared_list.h"

#include <memory>
#include <optional>
#include <vector>

namespace zidurez {

// The map every editor receives for mentions: tasks (not in the trash), documents, groups,
// sprints, custom statuses and the Flow, built from the controller's lists. Shared and never
// changed, so an unchanged projection is the very same object.
using EditorProjection = std::shared_ptr<const Json>;

// The controller's lists a projection is built from (the list objects themselves).
struct EditorProjectionInputs {
    SharedList<TaskItem> tasks;
    SharedList<TaskDocument> documents;
    SharedList<TaskGroup> groups;
    SharedList<Sprint> sprints;
    SharedList<CustomStatus> customStatuses;
    SharedList<WorkflowItem> workflowItems;
};

// Builds a new projection.
EditorProjection editorProjection(const EditorProjectionInputs &inputs);

// A record's "editedAt": its time in whole milliseconds since the epoch, 0 when absent or unreadable.
qint64 editedAtOf(const std::optional<QString> &time);

// One projection per editor: the same object while none of the five lists was replaced and no
// document was added, removed, renamed or re-dated (saving a document's content keeps it).
class EditorProjectionMemo {
public:
    EditorProjection of(const EditorProjectionInputs &inputs);

private:
    struct DocumentKey {
        QString id;
        QString title;
        std::optional<QString> updatedAt;
        std::optional<QString> createdAt;
        bool operator==(const DocumentKey &) const = default;
    };
    struct Key {
        SharedList<TaskItem> tasks;
        SharedList<TaskGroup> groups;
        SharedList<Sprint> sprints;
        SharedList<CustomStatus> customStatuses;
        SharedList<WorkflowItem> workflowItems;
        std::vector<DocumentKey> documents;
    };
    std::optional<Key> m_key;
    EditorProjection m_value;
};

} // namespace zidurez
