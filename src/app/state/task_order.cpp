#include "app/state/task_order.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace zidurez {

std::vector<TaskItem> orderTasksByIds(const std::vector<TaskItem> &tasks, const std::optional<QStringList> &ids) {
    if (!ids || ids->isEmpty() || tasks.size() < 2)
        return tasks;
    QHash<QString, qsizetype> position;
    position.reserve(ids->size());
    for (qsizetype i = 0; i < ids->size(); ++i)
        position.insert(ids->at(i), i); // a repeated id keeps its last place
    std::vector<std::pair<qsizetype, const TaskItem *>> keyed;
    keyed.reserve(tasks.size());
    for (const TaskItem &task : tasks)
        keyed.emplace_back(position.value(task.id(), -1), &task);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) {
        if ((a.first < 0) != (b.first < 0))
            return a.first >= 0;
        return a.first >= 0 && a.first < b.first;
    });
    std::vector<TaskItem> out;
    out.reserve(tasks.size());
    for (const auto &entry : keyed)
        out.push_back(*entry.second);
    return out;
}

QStringList placeInOrder(const QStringList &order, const QString &id, int index, const QStringList &known) {
    QStringList out;
    out.reserve(order.size() + known.size() + 1);
    for (const QString &entry : order) {
        if (entry != id)
            out.append(entry);
    }
    out.insert(std::clamp<qsizetype>(index, 0, out.size()), id);
    QSet<QString> present(out.begin(), out.end());
    for (const QString &entry : known) {
        if (entry.startsWith(QLatin1String("tmp_")) || present.contains(entry))
            continue;
        present.insert(entry);
        out.append(entry);
    }
    return out;
}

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

} // namespace zidurez
