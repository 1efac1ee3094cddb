#pragma once

#include "app/editor/native/model/doc_model.h"

#include <QHash>
#include <QString>

#include <optional>

namespace zidurez {

class WorkflowNote;

// A note's text twice: plain text every client can show, and the rich HTML when the note is rich.
struct NoteBody {
    QString text;
    std::optional<QString> html;

    // The text alone decides: a note with only markup and no words is empty.
    bool isEmpty() const;
    bool operator==(const NoteBody &) const = default;
};

// HTML made from the markdown of agents' notes, keyed by the note's content as stored. One lives
// per engine; it is emptied whole once it grows past its bound.
class NoteMarkdownCache {
public:
    static constexpr qsizetype kBound = 200;

    std::optional<QString> find(const QString &content) const;
    void insert(const QString &content, const QString &html);
    qsizetype size() const { return m_entries.size(); }

private:
    QHash<QString, QString> m_entries;
};

NoteBody noteBodyFromDraft(const QString &draft);
NoteBody noteBodyFromEditorHtml(const QString &html);
QString noteTextFromHtml(const QString &html);
// The HTML to show for a note, or nothing when it is shown as plain text.
std::optional<QString> noteDisplayHtml(const WorkflowNote &note, NoteMarkdownCache &cache, BlockIdCounter &ids);
QString noteHtmlForEditing(const WorkflowNote &note, NoteMarkdownCache &cache, BlockIdCounter &ids);
QString noteDraftToHtml(const QString &draft);
QString plainTextToNoteHtml(const QString &text);

} // namespace zidurez
