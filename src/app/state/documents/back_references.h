#pragma once

#include "app/models/task_document.h"
#include "app/models/task_item.h"
#include "app/state/shared_list.h"

#include <QList>
#include <QString>
#include <QStringMatcher>

#include <vector>

namespace zidurez {

class ZidurezChange;

// A task or document whose stored rich text mentions another item.
struct BackReference {
    QString kind; // "document" or "task"
    QString id;
    QString title;
    friend bool operator==(const BackReference &, const BackReference &) = default;
};

// Every document (first) and task whose stored text holds a mention chip of the target, in the
// order of the lists. A plain substring test on the exact attribute, closing quote included, so an
// id that merely starts with the target's id does not count; the target itself is skipped. A task
// counts through its content or, failing that, its description. Blank titles read "Untitled" in
// the language of the moment.
QList<BackReference> backReferencesTo(const QString &targetId, const QString &targetType,
                                      const SharedList<TaskDocument> &documents, const SharedList<TaskItem> &tasks);

// The references to one target kept from one scan to the next, as backReferencesTo finds them. The
// workspace's lists are replaced, never changed, and a changed record is a new one: a later scan
// searches again only the records that are not those it searched before at their place, and none
// at all of a list that is the one it searched.
class BackReferenceScan {
public:
    // The references in these lists. `since` is what changed since the previous scan: when it names
    // the tasks it replaced in the task list of that scan, only those are searched.
    QList<BackReference> scan(const QString &targetId, const QString &targetType, const SharedList<TaskDocument> &documents,
                              const SharedList<TaskItem> &tasks, const ZidurezChange &since);
    // How many records' texts the scans have searched.
    qint64 recordsSearched() const { return m_searched; }

private:
    bool mentions(const TaskDocument &document);
    bool mentions(const TaskItem &task);

    bool m_valid = false;
    QString m_targetId;
    bool m_selfDocument = false;
    bool m_selfTask = false;
    QStringMatcher m_needle;
    SharedList<TaskDocument> m_documents;
    SharedList<TaskItem> m_tasks;
    // Whether the record at that place of the list above mentions the target.
    std::vector<char> m_documentHits;
    std::vector<char> m_taskHits;
    qint64 m_searched = 0;
};

} // namespace zidurez
