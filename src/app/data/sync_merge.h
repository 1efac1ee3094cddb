#pragma once

#include "app/core/json.h"

#include <QString>
#include <string_view>
#include <utility>

// Comparison and three-way merge of task changes, used to settle queued task edits against the
// server's copy. Pure functions over JSON values: inputs are never changed, results are new values.
namespace zidurez {

// The canonical form of a field value for comparison (empty texts, 3.0 vs 3, date-only due dates,
// unordered id lists, objects without bookkeeping keys or null entries).
Json normalizeField(const Json &value, std::string_view key);
// Whether two values of `key` are the same once normalised.
bool fieldEquals(std::string_view key, const Json &a, const Json &b);
// Whether the server's value of `key` confirms `value` ("subtasks" by subtasksEquivalent).
bool taskFieldConfirmed(std::string_view key, const Json &serverValue, const Json &value);
// Whether the server's subtasks carry every expected subtask with its values.
bool subtasksEquivalent(const Json &server, const Json &expected);
// Three-way merge of a task's subtask lists: removals on either side win, additions on both sides
// survive, fields changed locally win over the server's.
Json mergeSubtasks(const Json &base, const Json &local, const Json &server, const QString &taskId);

struct RebasedPatch {
    Json base;  // what the next write expects the server to hold
    Json patch; // what is still to be written; empty when the server already holds the edit
};
// Lays a queued patch over the server's current task map.
RebasedPatch rebaseTaskPatch(const Json &base, const Json &patch, const Json &server, const QString &taskId);

} // namespace zidurez
