#pragma once

#include "app/core/json.h"
#include "app/models/structure.h"

#include <QString>
#include <optional>
#include <vector>

namespace zidurez {

class PendingOperation;

// The canvas as a pair of lists: the groups with their placements and task orders, and the columns.
// A value: applying an operation gives a new state and leaves the given one as it was.
struct ColumnState {
    std::vector<TaskGroup> groups;
    std::vector<CanvasColumn> columns;
};

// Applies one canvas operation (a queued "groups:reorder", "column:", "group-order:" or
// "sprint-order:" action) to a state, as the server would once it accepts it. `ownerId` is the
// signed-in user: deleting a column moves only that user's groups. `result` is the server's reply
// when the operation was acknowledged; it gives a new column its server id. Every operation sets
// absolute placements, names and orders, so applying one again to a state that already holds its
// effect changes nothing. An operation of any other path gives the state back unchanged.
ColumnState applyColumnOperation(const ColumnState &state, const PendingOperation &op, const QString &ownerId,
                                 const std::optional<Json> &result = std::nullopt);
// The same for a write given by its method (empty for POST), path (with its query) and body, as
// the demo applies one before anything is queued.
ColumnState applyColumnWrite(const ColumnState &state, const QString &method, const QString &fullPath, const Json &body,
                             const QString &ownerId, const std::optional<Json> &result = std::nullopt);

} // namespace zidurez
