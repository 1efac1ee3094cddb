#pragma once

#include "app/models/task_document.h"
#include "app/models/task_item.h"
#include "app/state/shared_list.h"

#include <QList>
#include <QString>

namespace zidurez {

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

} // namespace zidurez
