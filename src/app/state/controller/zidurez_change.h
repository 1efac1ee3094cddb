#pragma once

// What one notification of the controller changed, when the controller knows it to be narrow. A
// screen that keeps what it built reads it while changed() is delivered and redoes only that part;
// one that does not look redoes everything, which is always right.

#include "app/models/task_item.h"
#include "app/state/shared_list.h"

#include <QSet>
#include <QString>

#include <vector>

namespace zidurez {

// One task replaced by a newer copy of itself.
struct TaskReplacement {
    TaskItem before;
    TaskItem after;
};

class ZidurezChange {
public:
    // Anything may have changed.
    ZidurezChange() = default;
    // Only these tasks changed, each replaced in its place in the task list `from` (same id, same
    // position; its group may differ; the same copy when only its write state moved: under way,
    // queued, sent); the calendar and Flow copies of them may have followed (their lists are then
    // new objects), and so may the sync state and the error the frame's bars show. No other
    // record, list, right or state a screen reads changed.
    static ZidurezChange tasksReplaced(std::vector<TaskReplacement> tasks, SharedList<TaskItem>::Identity from)
    {
        ZidurezChange change;
        change.m_whole = false;
        for (const TaskReplacement &r : tasks) change.m_ids.insert(r.after.id());
        change.m_tasks = std::move(tasks);
        change.m_from = std::move(from);
        return change;
    }
    // The task list the replacements were made in: a screen that kept another one missed a change.
    const SharedList<TaskItem>::Identity &replacedFrom() const { return m_from; }

    bool whole() const { return m_whole; }
    // The replaced tasks, oldest copy first and newest last per id; empty when whole().
    const std::vector<TaskReplacement> &tasks() const { return m_tasks; }
    // Whether the change may concern the task of that id (always, when whole()).
    bool touchesTask(const QString &id) const
    {
        if (m_whole) return true;
        // Every row of a screen asks: a change of a few tasks compares ids rather than hashing one.
        if (m_tasks.size() <= 8) {
            for (const TaskReplacement &r : m_tasks)
                if (r.after.id() == id) return true;
            return false;
        }
        return m_ids.contains(id);
    }
    // The change of this notification and `later` together, as seen by a screen that acts on both
    // at once: whole when either is; else every task of both, each from its first copy before to its
    // last copy after.
    void add(const ZidurezChange &later)
    {
        if (m_whole) return;
        if (later.m_whole) {
            *this = ZidurezChange();
            return;
        }
        if (m_tasks.empty()) m_from = later.m_from;
        for (const TaskReplacement &r : later.m_tasks) {
            if (m_ids.contains(r.after.id())) {
                for (TaskReplacement &mine : m_tasks)
                    if (mine.after.id() == r.after.id()) mine.after = r.after;
            } else {
                m_ids.insert(r.after.id());
                m_tasks.push_back(r);
            }
        }
    }
    // Nothing left to act on: the next add() decides.
    static ZidurezChange none()
    {
        ZidurezChange change;
        change.m_whole = false;
        return change;
    }
    bool isNone() const { return !m_whole && m_tasks.empty(); }

private:
    bool m_whole = true;
    std::vector<TaskReplacement> m_tasks;
    QSet<QString> m_ids;
    SharedList<TaskItem>::Identity m_from;
};

} // namespace zidurez
