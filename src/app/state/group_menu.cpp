/*
 * Turns groups and tasks into checklist text and builds the JSON bodies and UTC date texts for
 * archiving and due dates. The three copy functions collect lines through the same heading and
 * task helpers, so a task reads the same whether copied alone, with its group or in a mixed
 * selection. Both date functions end in one formatter, which fixes the precision of what is sent.
 */
#include "app/state/group_menu.h"

#include <QCoreApplication>
#include <QHash>
#include <algorithm>

namespace zidurez {

namespace {

// Any status other than exactly "completed" gives an open box.
QString box(const QString &status) {
    return status == u"completed" ? QStringLiteral("- [x] ") : QStringLiteral("- [ ] ");
}

// Fractions are cut toward zero, so 1.2 and 1.9 both sort as 1; a missing or non-numeric order
// sorts as 0. The stable sort in addTaskLines keeps such ties in their stored order.
qint64 subtaskOrder(const Subtask &subtask) {
    const Json &order = subtask.order();
    if (order.is_number_integer())
        return order.get<qint64>();
    if (order.is_number_float())
        return qint64(order.get<double>());
    return 0;
}

void addGroupHeading(QStringList &lines, const TaskGroup &group) {
    lines << QStringLiteral("# ") + group.title();
    if (group.description() && !group.description()->isEmpty())
        lines << *group.description();
}

void addTaskLines(QStringList &lines, const TaskItem &task) {
    const QString indent = QStringLiteral("    - ");
    lines << box(task.status()) + task.title();
    if (task.description() && !task.description()->isEmpty())
        lines << indent + *task.description();
    if (task.content()) {
        // Each non-blank line of the content becomes its own bullet, with its original indentation
        // trimmed away.
        for (const QString &line : task.content()->split(QLatin1Char('\n'))) {
            const QString trimmed = line.trimmed();
            if (!trimmed.isEmpty())
                lines << indent + trimmed;
        }
    }
    if (task.subtasks()) {
        std::vector<Subtask> subtasks = *task.subtasks();
        std::stable_sort(subtasks.begin(), subtasks.end(),
                         [](const Subtask &a, const Subtask &b) { return subtaskOrder(a) < subtaskOrder(b); });
        for (const Subtask &subtask : subtasks)
            lines << QStringLiteral("    ") + box(subtask.status()) + subtask.title();
    }
}

// The trip through epoch milliseconds drops any finer part of the instant, so the text carries
// three decimals at most.
QString isoMillis(const DateTime &utc) {
    return DateTime::fromMillisecondsSinceEpoch(utc.millisecondsSinceEpoch(), true).toIso8601String();
}

} // namespace

QString groupAiCopyText(const TaskGroup &group, const std::vector<TaskItem> &tasks) {
    QStringList lines;
    addGroupHeading(lines, group);
    if (tasks.empty())
        lines << QCoreApplication::translate("GroupMenu", "- [ ] No tasks recorded");
    for (const TaskItem &task : tasks)
        addTaskLines(lines, task);
    return lines.join(QLatin1Char('\n'));
}

QString taskAiCopyText(const TaskItem &task, const std::optional<TaskGroup> &group) {
    QStringList lines;
    if (group)
        addGroupHeading(lines, *group);
    addTaskLines(lines, task);
    return lines.join(QLatin1Char('\n'));
}

QString tasksAiCopyText(const std::vector<TaskItem> &tasks, const std::vector<TaskGroup> &groups) {
    // Points into `groups`, which must stay unchanged while the text is built. The first group
    // with a given id wins.
    QHash<QString, const TaskGroup *> byId;
    for (const TaskGroup &group : groups) {
        if (!byId.contains(group.id()))
            byId.insert(group.id(), &group);
    }
    // Blocks in order of their first task; the empty key is the block of tasks without a known group.
    std::vector<QString> order;
    QHash<QString, std::vector<const TaskItem *>> blocks;
    for (const TaskItem &task : tasks) {
        // A task without a group and a task whose group is unknown both get the empty key, so they
        // land in one block, which is written without a heading below.
        const QString key = task.groupId() && byId.contains(*task.groupId()) ? *task.groupId() : QString();
        auto it = blocks.find(key);
        if (it == blocks.end()) {
            order.push_back(key);
            it = blocks.insert(key, {});
        }
        it->push_back(&task);
    }
    QStringList out;
    for (const QString &key : order) {
        QStringList lines;
        if (!key.isEmpty())
            addGroupHeading(lines, *byId.value(key));
        for (const TaskItem *task : blocks.value(key))
            addTaskLines(lines, *task);
        out << lines.join(QLatin1Char('\n'));
    }
    return out.join(QStringLiteral("\n\n"));
}

Json archiveGroupBody(const QString &archiveStatus, const DateTime &now) {
    // Formatted once so that "archivedAt" and "completedAt" carry the identical instant.
    const QString at = apiTimestamp(now);
    Json body = {{"archived", true}, {"archiveStatus", archiveStatus}, {"archivedAt", at}};
    if (archiveStatus == u"completed") {
        body["status"] = "completed";
        body["completed"] = true;
        body["completedAt"] = at;
    }
    return body;
}

Json unarchiveGroupBody() { return Json{{"archived", false}, {"completed", false}, {"status", "pending"}}; }

// Reads the day straight from the date's fields instead of converting the instant: 23:30 on 5
// March stays 5 March in every time zone.
QString apiDueDate(const DateTime &date) {
    return isoMillis(DateTime::utc(date.year(), date.month(), date.day()));
}

QString apiTimestamp(const DateTime &instant) { return isoMillis(instant.toUtc()); }

} // namespace zidurez
