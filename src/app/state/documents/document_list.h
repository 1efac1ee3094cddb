#pragma once

// The rules of the documents library: which documents pass its filters and search, their order,
// when a document counts as not in Flow, which tasks it refers to, and the preview and date a tile
// shows. Pure functions, run on every build of the library over every document.
//
// Stored HTML is written by other users, so every scan here is linear in its length: a hostile
// document must not stall the screen that filters on each keystroke.
//
// The canvas's documents strip has its own preview with other rules (group_documents_strip.h);
// these live in their own namespace so the two never mix.

#include "app/l10n/localization.h"
#include "app/models/task_document.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zidurez::document_list {

// What the library filters by; built anew on every build.
struct DocumentFilters {
    QString query;                 // as typed
    std::optional<QString> groupId; // already resolved to the server id
    bool favoritesOnly = false;
    bool notInFlowOnly = false;
    QSet<QString> tagIds;          // all must be carried; empty: no tag filter
};

// Every whitespace-separated token of the lower-cased query occurs in at least one lower-cased
// field. A blank query matches everything.
bool matchesDocumentSearch(const QString &query, const QStringList &fields);

// The documents that pass `filters`, in sortDocuments order. `groupNames` and `tagNames` map ids to
// titles and names for the search; `flowTaskIds` are the task ids of the user's Flow.
std::vector<TaskDocument> filterDocuments(const std::vector<TaskDocument> &documents, const DocumentFilters &filters,
                                          const QHash<QString, QString> &groupNames,
                                          const QHash<QString, QString> &tagNames, const QSet<QString> &flowTaskIds);

// What the search looks in, lower-cased: the title, the names of the document's tags, the titles of
// its groups.
QStringList documentSearchFields(const TaskDocument &document, const QHash<QString, QString> &groupNames,
                                 const QHash<QString, QString> &tagNames);
// The tokens of a query as the search matches them.
QStringList documentSearchTokens(const QString &query);
// Whether one document passes `filters`, its search fields already made (documentSearchFields) and
// the query already cut into `tokens`: filterDocuments applies it to each document.
bool documentPasses(const TaskDocument &document, const DocumentFilters &filters, const QStringList &tokens,
                    const QStringList &searchFields, const QSet<QString> &flowTaskIds);

// Favourites first, then newest first, then input order.
std::vector<TaskDocument> sortDocuments(const std::vector<TaskDocument> &documents);

// Milliseconds since the epoch of `updatedAt` (of `createdAt` only when `updatedAt` is absent);
// 0 when the text does not parse.
qint64 documentTime(const TaskDocument &document);

// The document refers to tasks and none of them is in the Flow, and its alert is not muted.
bool documentMissingWorkflow(const TaskDocument &document, const QSet<QString> &flowTaskIds);

// The linked task ids, then the ids of task mentions in the content, each once, in first order.
QStringList documentTaskIds(const TaskDocument &document);
// The ids of task mentions in stored HTML, in order, repeats kept.
QStringList mentionedTaskIds(const QString &html);

// Plain text of stored HTML, at most 120 code units: scripts and styles dropped, tags made spaces,
// six entities decoded, whitespace collapsed and trimmed.
QString documentPreview(const QString &html);

// The short date with year of `updatedAt` (or `createdAt`), in local time; empty when unparsable.
QString documentDateLabel(const TaskDocument &document, Language language);

// Whitespace as ECMAScript's `\s` defines it (the no-break space counts).
bool isScriptSpace(QChar c);

} // namespace zidurez::document_list
