#pragma once

// Small reading rules the controller's areas share: copying a record found by id in one of its
// lists, the next free place at the end of a canvas column, a capability flag, and answering waiters.
// Private to the controller's implementation files.

#include "app/core/json.h"
#include "app/core/shared_completion.h"
#include "app/models/structure.h"
#include "app/state/shared_list.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace zidurez {

// A copy of the first record of `list` with that id, or none.
template <typename T>
std::optional<T> copyById(const SharedList<T> &list, const QString &id)
{
    if (const T *found = list.findById(id)) return *found;
    return std::nullopt;
}

// One more than the largest position in the canvas column, or 0 when the column holds no group.
inline qint64 nextPositionInColumn(const SharedList<TaskGroup> &groups, qint64 column)
{
    std::optional<qint64> largest;
    for (const TaskGroup &group : groups) {
        if (group.columnIndex().value_or(0) != column) continue;
        const qint64 at = group.positionInColumn().value_or(0);
        if (!largest || at > *largest) largest = at;
    }
    return largest ? *largest + 1 : 0;
}

// Whether a capability object holds `key` as exactly true.
inline bool capabilityTrue(const Json &capability, const char *key)
{
    if (!capability.is_object()) return false;
    const auto value = capability.find(key);
    return value != capability.end() && *value == Json(true);
}

inline bool capabilityTrue(const std::optional<Json> &capability, const char *key)
{
    return capability && capabilityTrue(*capability, key);
}

// Whether the capabilities of `id` in `map` hold `key` as exactly true.
inline bool capabilityTrue(const QHash<QString, Json> &map, const QString &id, const char *key)
{
    const auto it = map.constFind(id);
    return it != map.constEnd() && capabilityTrue(*it, key);
}

// Answers every waiter not answered yet with `outcome`.
inline void answerAll(std::vector<SharedCompletion<bool>> &waiters, bool outcome)
{
    for (SharedCompletion<bool> &waiter : waiters) {
        if (!waiter.isCompleted()) waiter.complete(outcome);
    }
}

} // namespace zidurez
