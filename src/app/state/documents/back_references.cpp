#include "app/state/documents/back_references.h"

#include <QCoreApplication>
#include <QStringMatcher>

namespace zidurez {

namespace {

QString backReferenceTitle(const QString &title) {
    if (title.trimmed().isEmpty()) return QCoreApplication::translate("zidurez::BackReferencesSection", "Untitled");
    return title;
}

} // namespace

QList<BackReference> backReferencesTo(const QString &targetId, const QString &targetType,
                                      const SharedList<TaskDocument> &documents, const SharedList<TaskItem> &tasks) {
    QList<BackReference> refs;
    if (targetId.isEmpty()) return refs;
    // One matcher for the whole scan: its skip table is built once, not per text.
    const QStringMatcher needle(QStringLiteral("data-mention-id=\"") + targetId + u'"');
    const bool selfDocument = targetType == QLatin1String("document");
    const bool selfTask = targetType == QLatin1String("task");
    for (const TaskDocument &document : documents) {
        if (selfDocument && document.id() == targetId) continue;
        if (needle.indexIn(document.content()) >= 0)
            refs.append({QStringLiteral("document"), document.id(), backReferenceTitle(document.title())});
    }
    for (const TaskItem &task : tasks) {
        if (selfTask && task.id() == targetId) continue;
        const bool inContent = task.content() && needle.indexIn(*task.content()) >= 0;
        if (inContent || (task.description() && needle.indexIn(*task.description()) >= 0))
            refs.append({QStringLiteral("task"), task.id(), backReferenceTitle(task.title())});
    }
    return refs;
}

} // namespace zidurez
