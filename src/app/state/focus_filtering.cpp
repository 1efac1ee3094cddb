#include "app/state/focus_filtering.h"

#include "app/core/date_time.h"
#include "app/state/signals/blocker_filters.h"

#include <QHash>
#include <QSet>
#include <QStringMatcher>
#include <algorithm>

namespace zidurez {

namespace {

// Whether a task's group is `groupId`. Every filter here starts with a pass over all the tasks for
// the few of one group, so this test is most of what a filter costs: an equality test of two views
// made in place, where comparing the optional id with a text calls the texts' ordering comparison,
// out of line, for every task.
bool ofGroup(const TaskItem &task, QStringView groupId) {
    const std::optional<QString> &id = task.groupId();
    return id && QStringView(*id) == groupId;
}

bool inGroup(const TaskItem &task, const QString &groupId) {
    return ofGroup(task, groupId) && task.status() != u"trash";
}

// A plain "YYYY-MM-DD" of an existing day always reads as a date; it is told apart by its digits,
// since a full read places the day in the local zone, and that costs a zone lookup per task.
bool plainDay(const QString &text) {
    if (text.size() != 10)
        return false;
    const std::optional<std::array<int, 3>> day = leadingDayFields(text);
    return day && (*day)[0] > 0 && QDate::isValid((*day)[0], (*day)[1], (*day)[2]);
}

bool dated(const TaskItem &task) {
    return task.dueDate() && (plainDay(*task.dueDate()) || DateTime::tryParse(*task.dueDate()).has_value());
}

// Whether titles hold a query (lower-cased) once lower-cased themselves. Where both are plain
// ASCII, lower-casing is per character and a case-blind search gives the same answer without
// building a lower-cased copy of every title the filter meets; the search's skip table is made once
// for all of them. Other titles take the long way, as lower-casing some letters changes their length
// or lands on an ASCII letter.
class TitleQuery {
public:
    explicit TitleQuery(const QString &lowerQuery)
        : m_query(lowerQuery), m_ascii(QtPrivate::isAscii(QStringView(lowerQuery))),
          m_matcher(lowerQuery, Qt::CaseInsensitive) {}
    bool isEmpty() const { return m_query.isEmpty(); }
    bool heldBy(const QString &title) const {
        if (m_ascii && QtPrivate::isAscii(QStringView(title))) return m_matcher.indexIn(QStringView(title)) >= 0;
        return title.toLower().contains(m_query);
    }

private:
    QString m_query;
    bool m_ascii;
    QStringMatcher m_matcher;
};

// The ids a filter asks for: a few are compared in turn, more are hashed once.
class WantedIds {
public:
    explicit WantedIds(const QStringList &ids) : m_list(ids) {
        if (ids.size() > kListed)
            m_set = QSet<QString>(ids.begin(), ids.end());
    }
    bool isEmpty() const { return m_list.isEmpty(); }
    bool contains(const QString &id) const { return m_list.size() > kListed ? m_set.contains(id) : m_list.contains(id); }

private:
    static constexpr qsizetype kListed = 8;
    QStringList m_list;
    QSet<QString> m_set;
};

bool anyOf(const QStringList &values, const WantedIds &wanted) {
    return std::any_of(values.begin(), values.end(), [&](const QString &v) { return wanted.contains(v); });
}

} // namespace

std::vector<TaskItem> filterFocusTasks(const FocusFilters &filters, const QString &groupId,
                                       const std::vector<TaskItem> &tasks, const QString &userId,
                                       bool workflowAvailable, const std::vector<WorkflowItem> &workflowItems) {
    if (!workflowAvailable && filters.workflowScope != FocusWorkflowScope::all) return {};
    // The group's tasks first, in a pass that reads nothing else of the others; the Flow's task ids
    // are gathered only once a task of the group gets as far as asking for them.
    std::vector<const TaskItem *> inThisGroup;
    for (const TaskItem &task : tasks) {
        if (ofGroup(task, groupId)) inThisGroup.push_back(&task);
    }
    const WantedIds assignees(filters.assigneeIds);
    const WantedIds tags(filters.tagIds);
    const TitleQuery query(filters.query.trimmed().toLower());

    // The tasks every other filter keeps; the Flow's say comes last, as one pass over the Flow for
    // just these.
    std::vector<const TaskItem *> kept;
    for (const TaskItem *member : inThisGroup) {
        const TaskItem &task = *member;
        if (task.status() == u"trash") continue; // of the group, as the pass above found
        if (filters.sprintId && task.sprintId() != filters.sprintId) continue;
        const QStringList &people = task.assigneeUserIds();
        switch (filters.taskScope) {
        case FocusTaskScope::all: break;
        case FocusTaskScope::mine:
            if (userId.isEmpty() || !people.contains(userId)) continue;
            break;
        case FocusTaskScope::unassigned:
            if (!people.isEmpty()) continue;
            break;
        case FocusTaskScope::assigned:
            if (people.isEmpty()) continue;
            break;
        }
        if (!assignees.isEmpty() && !anyOf(people, assignees)) continue;
        if (!tags.isEmpty() && !anyOf(task.tagIds(), tags)) continue;
        if (filters.dateScope == FocusDateScope::dated && !dated(task)) continue;
        if (filters.dateScope == FocusDateScope::undated && dated(task)) continue;
        if (!query.isEmpty() && !query.heldBy(task.title())) continue;
        kept.push_back(&task);
    }
    std::vector<TaskItem> out;
    if (filters.workflowScope == FocusWorkflowScope::all || kept.empty()) {
        out.reserve(kept.size());
        for (const TaskItem *task : kept) out.push_back(*task);
        return out;
    }
    QHash<QString, bool> inFlow;
    inFlow.reserve(qsizetype(kept.size()));
    for (const TaskItem *task : kept) inFlow.insert(task->id(), false);
    for (const WorkflowItem &item : workflowItems) {
        if (item.workflowType() != u"task") continue;
        if (const auto hit = inFlow.find(item.id()); hit != inFlow.end()) hit.value() = true;
    }
    const bool wanted = filters.workflowScope == FocusWorkflowScope::included;
    for (const TaskItem *task : kept)
        if (inFlow.value(task->id()) == wanted) out.push_back(*task);
    return out;
}

std::vector<FocusTag> focusTagOptions(const QString &groupId, const std::vector<FocusTag> &tags,
                                      const std::vector<TaskItem> &tasks) {
    QSet<QString> used;
    for (const TaskItem &task : tasks) {
        if (!inGroup(task, groupId)) continue;
        for (const QString &id : task.tagIds()) used.insert(id);
    }
    std::vector<FocusTag> out;
    for (const FocusTag &tag : tags) {
        if (used.contains(tag.id())) out.push_back(tag);
    }
    return out;
}

std::vector<FocusAssignee> focusAssigneeOptions(const std::optional<ZidurezUser> &user, const QString &groupId,
                                                const std::vector<TaskItem> &tasks) {
    QStringList order;
    QSet<QString> seen;
    QHash<QString, FocusAssignee> records;
    for (const TaskItem &task : tasks) {
        if (!inGroup(task, groupId)) continue;
        const QStringList &ids = task.assigneeUserIds();
        for (const QString &id : ids) {
            if (!seen.contains(id)) {
                seen.insert(id);
                order << id;
            }
        }
        for (const FocusAssignee &record : task.assignees()) {
            if (ids.contains(record.id())) records.insert(record.id(), record);
        }
    }
    if (user && seen.contains(user->id())) records.insert(user->id(), FocusAssignee(user->id(), user->name(), user->email()));

    std::vector<FocusAssignee> out;
    for (const QString &id : order) {
        const auto it = records.constFind(id);
        if (it != records.cend()) out.push_back(*it);
    }
    const QString me = user ? user->id() : QString();
    auto label = [](const FocusAssignee &a) { return (a.name().isEmpty() ? a.email() : a.name()).toLower(); };
    std::sort(out.begin(), out.end(), [&](const FocusAssignee &a, const FocusAssignee &b) {
        const bool aMe = !me.isEmpty() && a.id() == me;
        const bool bMe = !me.isEmpty() && b.id() == me;
        if (aMe != bMe) return aMe;
        const int byName = QString::compare(label(a), label(b));
        if (byName != 0) return byName < 0;
        return a.id() < b.id();
    });
    return out;
}

} // namespace zidurez
