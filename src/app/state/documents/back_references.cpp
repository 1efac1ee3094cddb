/*
 * Finds the documents and tasks whose stored text mentions a target, and keeps each record's
 * answer so that the next scan searches little. BackReferenceScan compares the new lists with
 * those it kept, carries over or renews the answers, and builds the result from them. The hit
 * vectors run parallel to the kept lists, so the two must change together. backReferencesTo does
 * the same once, with nothing kept.
 */
#include "app/state/documents/back_references.h"

#include "app/state/controller/zidurez_change.h"

#include <QCoreApplication>

namespace zidurez {

namespace {

QString backReferenceTitle(const QString &title) {
    if (title.trimmed().isEmpty()) return QCoreApplication::translate("zidurez::BackReferencesSection", "Untitled");
    return title;
}

// The same record: a task's fields are shared by its copies; a document is a value whose text
// copies share one buffer, so a document read anew counts as another one.
bool sameRecord(const TaskItem &a, const TaskItem &b) { return &a.fields() == &b.fields(); }
// Comparing addresses holds because the kept list keeps the old text alive, so its buffer cannot
// be reused for another text. The title is left out: it does not affect a hit.
bool sameRecord(const TaskDocument &a, const TaskDocument &b) {
    return a.id() == b.id() && a.content().size() == b.content().size() && a.content().constData() == b.content().constData();
}

// `hits` for `next` from those of `before`: a record at its place in `before` keeps its answer,
// any other is searched.
template <typename T, typename Search>
void carryHits(const SharedList<T> &before, std::vector<char> &hits, const SharedList<T> &next, Search search) {
    // `hits` must be as long as `before`. From [A, B, C] to [A, C], A keeps its answer, while C is
    // searched again because B stood at its place.
    std::vector<char> out(next.size(), 0);
    for (std::size_t i = 0; i < next.size(); ++i)
        out[i] = i < before.size() && sameRecord(before[i], next[i]) ? hits[i] : char(search(next[i]));
    hits = std::move(out);
}

} // namespace

bool BackReferenceScan::mentions(const TaskDocument &document) {
    if (m_selfDocument && document.id() == m_targetId) return false;
    ++m_searched;
    return m_needle.indexIn(document.content()) >= 0;
}

bool BackReferenceScan::mentions(const TaskItem &task) {
    if (m_selfTask && task.id() == m_targetId) return false;
    ++m_searched;
    return (task.content() && m_needle.indexIn(*task.content()) >= 0) ||
           (task.description() && m_needle.indexIn(*task.description()) >= 0);
}

QList<BackReference> BackReferenceScan::scan(const QString &targetId, const QString &targetType,
                                             const SharedList<TaskDocument> &documents, const SharedList<TaskItem> &tasks,
                                             const ZidurezChange &since) {
    const auto searchDocument = [this](const TaskDocument &d) { return mentions(d); };
    const auto searchTask = [this](const TaskItem &t) { return mentions(t); };
    // m_valid covers the first scan, where an empty target would otherwise equal the initial
    // m_targetId.
    if (!m_valid || targetId != m_targetId || m_selfDocument != (targetType == QLatin1String("document")) ||
        m_selfTask != (targetType == QLatin1String("task"))) {
        m_valid = true;
        m_targetId = targetId;
        m_selfDocument = targetType == QLatin1String("document");
        m_selfTask = targetType == QLatin1String("task");
        // One matcher for every scan: its skip table is built once, not per text.
        m_needle = QStringMatcher(QStringLiteral("data-mention-id=\"") + targetId + u'"');
        // Answers for another target are worthless. With lists and hits emptied together,
        // carryHits finds no earlier record and searches each one.
        m_documents = {};
        m_tasks = {};
        m_documentHits.clear();
        m_taskHits.clear();
    }
    // An empty id would match chips whose id is empty, so nothing is searched. The lists are still
    // kept with zero hits of matching length.
    if (targetId.isEmpty()) {
        m_documents = documents;
        m_tasks = tasks;
        m_documentHits.assign(documents.size(), 0);
        m_taskHits.assign(tasks.size(), 0);
        return {};
    }
    if (!documents.sameAs(m_documents)) carryHits(m_documents, m_documentHits, documents, searchDocument);
    if (!tasks.sameAs(m_tasks)) {
        // The shortcut holds only if the change started from the very list the hits belong to.
        // Otherwise places could have shifted, and the records are compared one by one.
        if (!since.whole() && !since.isNone() && tasks.size() == m_tasks.size() && m_tasks.is(since.replacedFrom())) {
            // Each replaced task sits where it was: its place alone is searched.
            for (const TaskReplacement &replaced : since.tasks()) {
                const std::ptrdiff_t at = tasks.indexOf(replaced.after.id());
                // A replaced task that is no longer found in the list is skipped.
                if (at >= 0) m_taskHits[std::size_t(at)] = char(mentions(tasks[std::size_t(at)]));
            }
        } else {
            carryHits(m_tasks, m_taskHits, tasks, searchTask);
        }
    }
    // Kept only after the comparisons above, which need the previous lists.
    m_documents = documents;
    m_tasks = tasks;
    QList<BackReference> refs;
    // Titles come from the current lists, so a renamed document whose text was not searched again
    // still shows its new title.
    for (std::size_t i = 0; i < m_documentHits.size(); ++i)
        if (m_documentHits[i])
            refs.append({QStringLiteral("document"), documents[i].id(), backReferenceTitle(documents[i].title())});
    for (std::size_t i = 0; i < m_taskHits.size(); ++i)
        if (m_taskHits[i]) refs.append({QStringLiteral("task"), tasks[i].id(), backReferenceTitle(tasks[i].title())});
    return refs;
}

QList<BackReference> backReferencesTo(const QString &targetId, const QString &targetType,
                                      const SharedList<TaskDocument> &documents, const SharedList<TaskItem> &tasks) {
    // A fresh scan has no kept answers, so the empty change passed here saves no searching.
    BackReferenceScan scan;
    return scan.scan(targetId, targetType, documents, tasks, ZidurezChange());
}

} // namespace zidurez
