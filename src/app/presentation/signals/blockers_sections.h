#pragma once

// Which tasks count as blocked, the user's saved order of them, and the cards of the Blockers page:
// one per group that holds a shown blocked task, in the groups' order on the canvas, and a last one
// for the tasks without a known group. Pure functions.

#include "app/core/json.h"
#include "app/models/structure.h"
#include "app/models/task_item.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace zidurez {

// The id of the card of tasks without a known group; it is also a key of the stored collapsed set.
inline const QString kBlockerNoGroupSection = QStringLiteral("__sin_grupo__");

struct BlockerSection {
    QString id;
    QString title;
    std::vector<TaskItem> tasks;
    std::optional<TaskGroup> group;
};

// Flagged blocked and not in the trash (a completed task still counts).
bool isBlockerTask(const TaskItem &task);

// The texts under "focusBlockerTaskOrder" of the account configuration, in their order; nothing when
// the key is missing or not a list.
QStringList blockerTaskOrderFrom(const Json &config);

// The cards of `tasks` (the shown blocked tasks in the controller's order): named tasks first in the
// saved order, the rest as they come; groups by their place on the canvas, own before shared.
std::vector<BlockerSection> groupBlockers(const std::vector<TaskItem> &tasks, const std::vector<TaskGroup> &groups,
                                          const QStringList &order);

// A new list sorted by `compare` (negative: the first comes first); equal items keep their order.
template <typename T>
std::vector<T> blockerStableSorted(const std::vector<T> &items, const std::function<int(const T &, const T &)> &compare) {
    std::vector<std::size_t> positions(items.size());
    for (std::size_t i = 0; i < positions.size(); ++i) positions[i] = i;
    std::stable_sort(positions.begin(), positions.end(),
                     [&](std::size_t a, std::size_t b) { return compare(items[a], items[b]) < 0; });
    std::vector<T> out;
    out.reserve(items.size());
    for (std::size_t i : positions) out.push_back(items[i]);
    return out;
}

// Two groups by their place on the canvas: own before shared, then column, then position.
int compareBlockerCanvas(const TaskGroup &a, const TaskGroup &b);

} // namespace zidurez
