#pragma once

// The documents section of a canvas group card: search over titles, list or cards, the tag filter,
// the tags' status lines, a count and one tile per document.

#include "app/models/task_document.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace zidurez {

class GroupHost;
class MvTextController;

// A stored rich text as one line of plain text: scripts, styles, frames and objects left out, runs of
// white space made one space, trimmed. Nothing for a text the system's parser cannot read safely.
std::optional<QString> readablePreview(const QString &html);
// The previews of many, the program's own dialect read here and the rest in one exchange with the
// parser's worker.
std::vector<std::optional<QString>> readablePreviews(const QStringList &htmls);
// The preview, empty for a text that cannot be read safely.
QString documentPreview(const QString &html);
// Columns of the cards layout for an available width: floor((width + 8) / 228), kept in 1..3.
int documentGridColumns(double width);
// The width of one card for that many columns.
double documentTileWidth(double width, int columns);

// What the workspace screen keeps per group while it lives: the search text and its field's text,
// and which groups show their documents as cards.
class GroupDocumentsMemory : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QString search(const QString &groupId) const { return m_search.value(groupId); }
    void setSearch(const QString &groupId, const QString &text);
    MvTextController *searchController(const QString &groupId);
    bool cards(const QString &groupId) const { return m_cards.contains(groupId); }
    void setCards(const QString &groupId, bool cards);
    // The document's preview, worked out again only when its id or last update changes; nothing
    // when its text cannot be read safely.
    std::optional<QString> previewOf(const TaskDocument &document);
    QString preview(const TaskDocument &document) { return previewOf(document).value_or(QString()); }
    // Works out the previews of these documents not yet known, together.
    void preparePreviews(const std::vector<TaskDocument> &documents);

signals:
    void changed();

private:
    QHash<QString, QString> m_search;
    QHash<QString, QPointer<MvTextController>> m_controllers;
    QSet<QString> m_cards;
    struct CachedPreview {
        std::optional<QString> updatedAt;
        std::optional<QString> text;
    };
    QHash<QString, CachedPreview> m_previews;
};

// The section of one group; `setDocuments` gives it the documents linked to the group in workspace order.
class GroupDocumentsStrip : public QWidget {
    Q_OBJECT
public:
    GroupDocumentsStrip(std::shared_ptr<GroupHost> host, QString groupId, QWidget *parent = nullptr);

    const QString &groupId() const { return m_groupId; }
    void setDocuments(std::vector<TaskDocument> documents);
    // The documents shown after the search and the tag filter.
    std::vector<TaskDocument> shownDocuments() const;
    // Switches between list (false) and cards (true).
    void selectView(bool cards);
    // Builds the status lines, the count and the tiles again from the documents and the tags.
    void rebuild();
    // Columns of the cards layout last built (0 in the list layout).
    int columns() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildHeader();
    void refreshSwitch();
    bool narrow() const;
    QWidget *tile(const TaskDocument &document);

    std::shared_ptr<GroupHost> m_host;
    QString m_groupId;
    std::vector<TaskDocument> m_documents;
    class QVBoxLayout *m_layout = nullptr;
    class QLabel *m_loadError = nullptr;
    QWidget *m_loadErrorRow = nullptr;
    class MvTextField *m_search = nullptr;
    class MvPressable *m_listOption = nullptr;
    class MvPressable *m_cardsOption = nullptr;
    class QLabel *m_caption = nullptr;
    class GroupDocumentTagsPicker *m_picker = nullptr;
    QWidget *m_dynamic = nullptr;
    int m_columns = 0;
    bool m_rebuildQueued = false;
};

} // namespace zidurez
