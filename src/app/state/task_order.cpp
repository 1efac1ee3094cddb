/*
 * Orders tasks and sprints for display and computes the order that results from a drop. The value
 * overload of orderTasksByIds sorts pointers through the other one and copies each task once at
 * the end. dropIndex and placeInOrder share one convention: positions are counted in the list
 * without the moved task, so the result of the first can be passed to the second.
 */
#include "app/state/task_order.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace zidurez {

std::vector<const TaskItem *> orderTasksByIds(std::vector<const TaskItem *> tasks, const std::optional<QStringList> &ids) {
    if (!ids || ids->isEmpty() || tasks.size() < 2)
        return tasks;
    QHash<QString, qsizetype> position;
    position.reserve(ids->size());
    for (qsizetype i = 0; i < ids->size(); ++i)
        position.insert(ids->at(i), i); // a repeated id keeps its last place
    std::vector<std::pair<qsizetype, const TaskItem *>> keyed;
    keyed.reserve(tasks.size());
    for (const TaskItem *task : tasks)
        keyed.emplace_back(position.value(task->id(), -1), task);
    // Unlisted tasks have position -1 and go last; two of them compare equal, so the stable sort
    // keeps their given order. With ids [b, a], tasks [x, a, b] get -1, 1, 0 and come out as b, a,
    // x.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) {
        if ((a.first < 0) != (b.first < 0))
            return a.first >= 0;
        return a.first >= 0 && a.first < b.first;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        tasks[i] = keyed[i].second;
    return tasks;
}

std::vector<TaskItem> orderTasksByIds(const std::vector<TaskItem> &tasks, const std::optional<QStringList> &ids) {
    if (!ids || ids->isEmpty() || tasks.size() < 2)
        return tasks;
    std::vector<const TaskItem *> pointers;
    pointers.reserve(tasks.size());
    for (const TaskItem &task : tasks)
        pointers.push_back(&task);
    std::vector<TaskItem> out;
    out.reserve(tasks.size());
    for (const TaskItem *task : orderTasksByIds(std::move(pointers), ids))
        out.push_back(*task);
    return out;
}

QStringList placeInOrder(const QStringList &order, const QString &id, int index, const QStringList &known) {
    QStringList out;
    out.reserve(order.size() + known.size() + 1);
    for (const QString &entry : order) {
        if (entry != id)
            out.append(entry);
    }
    // The index applies after `id` has been taken out: moving a to 2 in [a, b, c] gives [b, c, a].
    out.insert(std::clamp<qsizetype>(index, 0, out.size()), id);
    // Usually the saved order is the order itself (every task of the group is in it): then every
    // known id is there already.
    if (known == order)
        return out;
    QSet<QString> present(out.begin(), out.end());
    for (const QString &entry : known) {
        if (entry.startsWith(QLatin1String("tmp_")) || present.contains(entry))
            continue;
        // Recording the id here keeps a repeat within `known` from being appended twice.
        present.insert(entry);
        out.append(entry);
    }
    return out;
}

// Dragging a to just after b in [a, b, c] skips a, finds b at 0 and returns 1; placeInOrder then
// gives [b, a, c]. A task dropped on itself is skipped before the target test, so the result is
// the end.
int dropIndex(const std::vector<TaskItem> &tasks, const QString &draggedId, const QString &targetId, bool after) {
    int index = 0;
    for (const TaskItem &task : tasks) {
        if (task.id() == draggedId)
            continue;
        if (task.id() == targetId)
            return after ? index + 1 : index;
        ++index;
    }
    return index;
}

std::vector<Sprint> orderedSprints(const std::vector<Sprint> &sprints, const QString &groupId) {
    // Unordered sprints sit at 2^30 rather than last, so one given an order beyond that still sorts
    // after them; ties fall back to the source position whatever the sort routine does.
    constexpr qint64 kUnorderedSprint = qint64(1) << 30;
    std::vector<std::pair<qint64, std::size_t>> keyed;
    for (std::size_t i = 0; i < sprints.size(); ++i) {
        if (sprints[i].groupId() == groupId)
            keyed.emplace_back(sprints[i].order().value_or(kUnorderedSprint), i);
    }
    // The pairs compare by order first and by source index second, so no two are equal and the
    // result is fully determined.
    std::sort(keyed.begin(), keyed.end());
    std::vector<Sprint> out;
    out.reserve(keyed.size());
    for (const auto &entry : keyed)
        out.push_back(sprints[entry.second]);
    return out;
}

} // namespace zidurez
