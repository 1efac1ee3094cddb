/*
 * Turns a flat list of blocked tasks into the ordered cards of a page. The tasks are first sorted
 * by the saved order and then split by group, so each card inherits that order without a sort of
 * its own. Groups that received a task are then sorted by canvas place, and tasks left without a
 * known group close the list. Nothing is kept between calls, and groupBlockers does not apply
 * isBlockerTask, so its input has to be filtered beforehand.
 */
#include "app/presentation/signals/blockers_sections.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

namespace zidurez {

bool isBlockerTask(const TaskItem &task) { return task.isBlocked() && task.status() != QLatin1String("trash"); }

QStringList blockerTaskOrderFrom(const Json &config) {
    QStringList out;
    if (!config.is_object()) return out;
    const auto it = config.find("focusBlockerTaskOrder");
    if (it == config.end() || !it->is_array()) return out;
    // Entries that are not strings are skipped one by one, so ["a", 5, "b"] gives a and b.
    for (const Json &value : *it)
        if (value.is_string()) out << toQString(value.get<std::string>());
    return out;
}

int compareBlockerCanvas(const TaskGroup &a, const TaskGroup &b) {
    if (a.sharedWithMe() != b.sharedWithMe()) return a.sharedWithMe() ? 1 : -1;
    // A missing column or position counts as 0 and so ties with a stored 0; a full tie returns 0,
    // which leaves the stable sort to keep the incoming order.
    const qint64 ca = a.columnIndex().value_or(0);
    const qint64 cb = b.columnIndex().value_or(0);
    if (ca != cb) return ca < cb ? -1 : 1;
    const qint64 pa = a.positionInColumn().value_or(0);
    const qint64 pb = b.positionInColumn().value_or(0);
    if (pa != pb) return pa < pb ? -1 : 1;
    return 0;
}

std::vector<BlockerSection> groupBlockers(const std::vector<TaskItem> &tasks, const std::vector<TaskGroup> &groups,
                                          const QStringList &order) {
    std::vector<BlockerSection> out;
    if (tasks.empty()) return out;
    // An id listed twice keeps its last place.
    QHash<QString, qsizetype> rank;
    for (qsizetype i = 0; i < order.size(); ++i) rank.insert(order.at(i), i);
    // Tasks the order does not name share the rank one past its end: with order [c, a], tasks a,
    // b, c, d get ranks 1, 2, 0, 2 and come out as c, a, b, d.
    const qsizetype unranked = order.size();
    const std::vector<TaskItem> sorted = blockerStableSorted<TaskItem>(tasks, [&](const TaskItem &a, const TaskItem &b) {
        const qsizetype ra = rank.value(a.id(), unranked);
        const qsizetype rb = rank.value(b.id(), unranked);
        return ra < rb ? -1 : (ra > rb ? 1 : 0);
    });
    QSet<QString> known;
    for (const TaskGroup &group : groups) known.insert(group.id());
    QHash<QString, std::vector<TaskItem>> byGroup;
    std::vector<TaskItem> none;
    for (const TaskItem &task : sorted) {
        const std::optional<QString> &groupId = task.groupId();
        if (!groupId || !known.contains(*groupId)) none.push_back(task);
        else byGroup[*groupId].push_back(task);
    }
    std::vector<TaskGroup> used;
    for (const TaskGroup &group : groups)
        if (byGroup.contains(group.id())) used.push_back(group);
    // A group listed twice in the controller's list gets one card.
    QSet<QString> emitted;
    for (const TaskGroup &group : blockerStableSorted<TaskGroup>(used, compareBlockerCanvas)) {
        if (emitted.contains(group.id())) continue;
        emitted.insert(group.id());
        BlockerSection section;
        section.id = group.id();
        // Only a title that is blank after trimming is replaced; others keep their outer spaces.
        section.title = group.title().trimmed().isEmpty() ? QCoreApplication::translate("BlockersSections", "Untitled")
                                                           : group.title();
        section.tasks = byGroup.value(group.id());
        section.group = group;
        out.push_back(std::move(section));
    }
    if (!none.empty()) {
        BlockerSection section;
        section.id = kBlockerNoGroupSection;
        section.title = QCoreApplication::translate("BlockersSections", "No group");
        section.tasks = std::move(none);
        out.push_back(std::move(section));
    }
    return out;
}

} // namespace zidurez
