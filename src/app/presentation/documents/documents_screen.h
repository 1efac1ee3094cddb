#pragma once

// The documents view of the workspace: the library of the user's documents with its header, the
// document actions awaiting review, failed creations, search, filters, and the documents as tiles in
// a list or a grid of cards; each tile's actions and the rules that enable them.

#include "app/models/task_document.h"
#include "app/state/shared_list.h"
#include "app/ui/mv_pressable.h"
#include "app/ui/mv_tokens.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QVBoxLayout;

namespace zidurez {

class MvRecycledGrid;
class MvTextController;
class MvTextField;
class WorkspaceFrame;
class ZidurezController;

// One entry of a document's options and context menus.
struct DocumentAction {
    QString label;
    MvGlyph icon;
    std::function<void()> onSelected;
    std::optional<QString> shortcut;
    bool danger = false;
    bool dividerBefore = false;
};

// The card (or list row) of one document ("document-tile-" and its id).
class DocumentTile : public MvPressable {
    Q_OBJECT
public:
    struct Inputs {
        TaskDocument document;
        bool missingWorkflow = false;
        bool inFlow = false;
        bool notesEnabled = false;
        std::vector<DocumentAction> actions;
        std::function<void()> onOpen;
        std::function<void()> onToggleFavorite;   // empty: not allowed
        std::function<void()> onToggleWorkflow;   // empty: not allowed
        std::function<void(QString)> onGroupTap;
        std::function<void(QString)> onTagTap;
        // A secondary click or a long press at a global position.
        std::function<void(QPoint)> onShowActions;
    };
    DocumentTile(ZidurezController *controller, Inputs inputs, QWidget *parent = nullptr);

    const TaskDocument &document() const { return m_inputs.document; }
    const std::vector<DocumentAction> &actions() const { return m_inputs.actions; }
    void setShowActions(std::function<void(QPoint)> show) { m_inputs.onShowActions = std::move(show); }

protected:
    void paintSurface(QPainter &painter, const QRectF &rect, const MvPressState &state) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void build(ZidurezController *controller);

    Inputs m_inputs;
};

class DocumentsScreen : public QWidget {
    Q_OBJECT
public:
    using Open = std::function<void(const TaskDocument &)>;

    DocumentsScreen(ZidurezController *controller, Open onOpen, Open onOpenInTab, Open onOpenInWindow,
                    QWidget *parent = nullptr);
    ~DocumentsScreen() override;

    // Whether opening in a tab is offered now (the frame's window at least 640 wide); without it the
    // screen offers the tab whenever it was given the callback.
    void setTabsAvailable(std::function<bool()> available);

    // ---- state (kept only while the screen lives)
    const QString &query() const { return m_query; }
    void setQuery(const QString &query);
    const std::optional<QString> &groupId() const { return m_groupId; }
    void setGroupId(std::optional<QString> groupId);
    bool listLayout() const { return m_listLayout; }
    void setListLayout(bool list);
    bool favoritesOnly() const { return m_favoritesOnly; }
    bool notInFlowOnly() const { return m_notInFlowOnly; }
    QSet<QString> &tagIds() { return m_tagIds; }
    bool filtersActive() const;
    void clearFilters();

    // ---- derived
    std::vector<TaskDocument> shownDocuments() const;
    int columns() const;
    QString countText() const;
    bool mayCreate() const;

    // ---- the rules of a document's actions
    bool hasRevision(const TaskDocument &document) const;
    bool canEdit(const TaskDocument &document) const;
    bool canDelete(const TaskDocument &document) const;
    bool canToggleWorkflow(const TaskDocument &document) const;
    std::vector<DocumentAction> actions(const TaskDocument &document);

    // ---- handlers
    QCoro::Task<> createBlank();
    QCoro::Task<> toggleFavorite(TaskDocument document);
    QCoro::Task<> toggleWorkflow(TaskDocument document);
    QCoro::Task<> toggleSkipWorkflow(TaskDocument document);
    QCoro::Task<> share(TaskDocument document);
    QCoro::Task<> openForm(TaskDocument document);
    QCoro::Task<> deleteDocument(TaskDocument document);
    QCoro::Task<> showActionsAt(QPointer<QWidget> context, TaskDocument document, QPoint globalPosition);
    QCoro::Task<> showTagFilter();
    QCoro::Task<> showTagManager();

    // Rebuilds what depends on the controller (also on every notification).
    void refresh();
    // The grid of tiles: only the tiles in view exist.
    MvRecycledGrid *tileGrid() const { return m_tileGrid; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    double windowWidth() const;
    bool tabsOffered() const;
    void rebuildHeader();
    void rebuildNotices();
    void rebuildFilterBar();
    void rebuildTiles();
    // A change of the search text: the list follows, and the filter bar when filters turned on or off.
    void followQuery();
    QString tileSignature(const TaskDocument &document) const;
    // The shown documents as places in the library's sorted list (which holds them).
    std::vector<int> shownIndexes() const;
    const TaskDocument &shownAt(int index) const { return (*m_shownList)[size_t(m_shown[size_t(index)])]; }
    DocumentTile *makeTile(const TaskDocument &document, QWidget *parent);
    QSet<QString> flowTaskIds() const;

    QPointer<ZidurezController> m_controller;
    Open m_onOpen;
    Open m_onOpenInTab;
    Open m_onOpenInWindow;
    std::function<bool()> m_tabsAvailable;

    QString m_query;
    std::optional<QString> m_groupId;
    bool m_listLayout = false;
    bool m_favoritesOnly = false;
    bool m_notInFlowOnly = false;
    QSet<QString> m_tagIds;
    MvTextController *m_search = nullptr;
    bool m_creating = false;

    QWidget *m_content = nullptr;
    QVBoxLayout *m_headerLayout = nullptr;
    QVBoxLayout *m_noticesLayout = nullptr;
    MvTextField *m_searchField = nullptr;
    QVBoxLayout *m_filterLayout = nullptr;
    QVBoxLayout *m_emptyLayout = nullptr;
    MvRecycledGrid *m_tileGrid = nullptr;
    // The documents the grid shows, in order (places in the list of the library they were chosen
    // from, kept alive with them), and the signatures of their tiles in this build.
    std::shared_ptr<const std::vector<TaskDocument>> m_shownList;
    std::vector<int> m_shown;
    mutable QHash<QString, QString> m_signatures;
    QSet<QString> m_flowTaskIds;
    // The controller's documents in the library's order with what the search looks in, made again
    // when the list or the names of groups and tags change: a keystroke only matches.
    struct Library {
        SharedList<TaskDocument> documents;
        QString names;
        std::shared_ptr<const std::vector<TaskDocument>> sorted = std::make_shared<const std::vector<TaskDocument>>();
        std::vector<QStringList> fields;
    };
    mutable Library m_library;
    bool m_shownFiltersActive = false;
    QString m_decor;
    int m_shownColumns = 0;
    bool m_shownNarrow = false;
    bool m_shownTabs = false;
};

// The documents page of a workspace frame: opens documents through the frame's tabs.
QWidget *makeDocumentsPage(WorkspaceFrame *frame, QWidget *parent);

} // namespace zidurez
