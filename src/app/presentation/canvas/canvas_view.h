#pragma once

// The home canvas, view 0 of the workspace frame: the user's groups as cards in numbered columns,
// a read-only column of the groups shared with the user, and the control that creates a group. Wide
// windows (768 and more) show a horizontal strip of columns with the new-column slot; narrow ones a
// pager of one column per page with navigation dots. The page follows the controller: on a change
// it builds the lookup tables and one view model per card, and builds again only the cards whose
// model changed; a change the controller tells to be a few tasks replaced in their places patches
// the tables it kept and builds the models of those tasks' cards alone.

#include "app/presentation/canvas/canvas_card_host.h"
#include "app/presentation/canvas/canvas_model.h"
#include "app/presentation/canvas/group_card.h"
#include "app/state/controller/zidurez_change.h"
#include "app/state/shared_list.h"

#include <QHash>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <optional>

class QScrollArea;
class QVariantAnimation;

namespace zidurez {

class MvReorderScope;

class CanvasColumnGroups;
class CanvasNewColumnSlot;
class CanvasState;
struct EntityFormOptions;
class MvIconButton;
class MvTextLabel;
class WorkspaceFrame;
class ZidurezController;

// The large create button: an icon, a label and a line, centred, at least 96 high.
class CanvasBigButton : public QWidget {
    Q_OBJECT
public:
    CanvasBigButton(QString label, QString line, QWidget *parent = nullptr);
    void setOnPressed(std::function<void()> onPressed);
    // Its label and line, as the language changes.
    void setTexts(QString label, QString line);
    bool isButtonEnabled() const;
    void press();
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class MvPressable *m_pressable;
    QString m_label;
    QString m_line;
};

// The navigation dots of the narrow pager.
class CanvasDotsBar : public QWidget {
    Q_OBJECT
public:
    CanvasDotsBar(std::function<void(int)> goTo, QWidget *parent = nullptr);
    void setPages(int count, int page);
    int count() const { return m_count; }
    int page() const { return m_page; }
    // The pages of the dots shown, in order.
    QList<int> shownPages() const;
    // Taps dot i of the window (0-based).
    void tapDot(int dot);
    bool previousEnabled() const;
    bool nextEnabled() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRectF dotBox(int dot) const;
    std::function<void(int)> m_goTo;
    MvIconButton *m_previous = nullptr;
    MvIconButton *m_next = nullptr;
    int m_count = 0;
    int m_page = 0;
};

class CanvasView : public QWidget, public CanvasCardHost {
    Q_OBJECT
public:
    CanvasView(WorkspaceFrame *frame, QWidget *parent = nullptr);
    ~CanvasView() override;

    // Builds from the controller now.
    void refresh();
    // Builds once at the next turn of the event loop, however often it is asked before then.
    void scheduleRefresh();
    // Card models built since the page was made: every card's on a build, those of the changed
    // tasks' cards on a patch (tests and the benchmark read it).
    int modelBuilds() const { return m_modelBuilds; }

    // ---- what the page shows (tests, the benchmark)
    enum class Mode { none, error, empty, wide, narrow };
    Mode mode() const { return m_mode; }
    QList<qint64> shownColumns() const { return m_columnList; }
    QStringList sharedCardIds() const;
    GroupCard *card(const QString &groupId) const { return m_cards.value(groupId); }
    CanvasColumnGroups *column(qint64 index) const;
    CanvasNewColumnSlot *newColumnSlot() const { return m_newColumn; }
    CanvasDotsBar *dots() const { return m_dots; }
    QWidget *toolbar() const { return m_toolbar; }
    QWidget *staleNotice() const { return m_stale; }
    QWidget *createControl() const { return m_create; }
    int pageCount() const { return m_pageCount; }
    int page() const;
    void goToPage(int page);
    // Cards built in the last refresh, and in all.
    int lastBuiltCards() const { return m_lastBuilt; }
    int cardBuilds() const { return m_cardBuilds; }
    // The live inline form of a draft key, or null.
    QWidget *form(const QString &draftKey) const { return m_forms.value(draftKey); }
    CanvasState *state() const { return m_state; }

    // ---- actions
    void openCreateForm(qint64 column);
    QCoro::Task<> createRelativeGroup(TaskGroup group, QString where);

    // ---- CanvasCardHost
    ZidurezController *cardController() const override;
    WorkspaceFrame *cardFrame() const override;
    void editGroup(const TaskGroup &group, bool description) override;
    void createRelative(const TaskGroup &group, const QString &where) override;
    void toggleExpanded(const QString &groupId) override;
    void toggleDocuments(const QString &groupId) override;
    void toggleFlow(const TaskGroup &group, bool inFlow) override;
    void openFocus(const QString &groupId) override;
    void addTask(const QString &groupId) override;
    void shareGroup(const TaskGroup &group) override;
    void groupMenuChoice(const TaskGroup &group, const QString &value);
    QWidget *groupMenu(const TaskGroup &group, QWidget *parent) override;
    QWidget *documentsStrip(const TaskGroup &group, const std::vector<TaskDocument> &documents, QWidget *parent) override;
    QWidget *inlineForm(const TaskGroup &group, bool description) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setMode(Mode mode);
    // The page's texts in the language now in force, keeping its cards, columns, scroll and what is
    // being typed in its forms; the cards are built again as they are seen.
    void retranslate();
    void clearBody();
    QWidget *createGroupControl(qint64 column, qint64 position);
    QWidget *sharedColumn(const std::vector<TaskGroup> &shared);
    void reconcileCards(const CanvasTables &tables);
    CanvasCardContext cardContext() const;
    // A notification of the controller: joined to what is waiting, built at the next turn.
    void controllerChanged();
    void queueRefresh();
    // The columns placed again at the next turn for a change of the room around them alone.
    void scheduleRelayout();
    // The tasks of `change` put into the tables of the last build, and their cards' models built
    // again; false (nothing shown changed yet) when only a whole build can show the change.
    bool patchTasks(const ZidurezChange &change);
    // The card of the group shown again after its own choices changed (all tasks shown, its
    // documents); false when the rest of the canvas may have changed too since the last build.
    bool patchCardState(const QString &groupId);
    // The models of these groups' cards built from the kept tables, and the cards that changed.
    void rebuildCardsOf(const QSet<QString> &groups, const CanvasCardContext &context);
    // The column lists of the column list in order, made or reused in `host`; columns gone are deleted.
    QList<QWidget *> fillColumns(const CanvasTables &tables, QWidget *host, int bottom);
    // The shared-with-me column in `host`, or null (deleted) when nothing is shared.
    QWidget *placeShared(const CanvasTables &tables, QWidget *host);
    void layoutWide(const CanvasTables &tables);
    void layoutNarrow(const CanvasTables &tables);
    void placeOverlays();
    // Makes the form and registers it under its draft key.
    QWidget *addForm(EntityFormOptions options, QWidget *parent, const QString &name);
    void dropForm(const QString &draftKey);
    void setBusy(bool busy);
    void dropOrphanForms(bool createShown);
    void animateTo(int page);
    void placePages();
    double topInset() const;
    double bottomInset() const;
    // Where the columns go: the body without the sides the floating buttons and the toolbar keep.
    QRect columnsRect() const;
    static QCoro::Task<> runRelative(QPointer<CanvasView> self, TaskGroup group, QString where);
    static QCoro::Task<> runFlow(QPointer<CanvasView> self, TaskGroup group, bool inFlow);
    static QCoro::Task<> runDelete(QPointer<CanvasView> self, TaskGroup group);

    QPointer<WorkspaceFrame> m_frame;
    QPointer<ZidurezController> m_controller;
    CanvasState *m_state = nullptr;
    Mode m_mode = Mode::none;
    bool m_refreshing = false;
    bool m_refreshQueued = false;
    bool m_relayoutQueued = false;
    // Not shown yet: the first build waits for the width the page is shown at.
    bool m_waitingForShow = true;

    // Slides cards and task rows that change place between builds, across columns too.
    MvReorderScope *m_scope = nullptr;
    QWidget *m_body = nullptr;          // what the mode shows
    QScrollArea *m_strip = nullptr;     // wide
    QWidget *m_stripInner = nullptr;
    QWidget *m_pager = nullptr;         // narrow
    QList<QWidget *> m_pages;
    double m_pageOffset = 0;
    QVariantAnimation *m_pageAnim = nullptr;
    std::optional<QPoint> m_swipeFrom;
    CanvasDotsBar *m_dots = nullptr;
    QWidget *m_toolbar = nullptr;
    QPointer<QWidget> m_invitations;
    QWidget *m_stale = nullptr;
    QPointer<QWidget> m_create;
    QPointer<QWidget> m_shared;
    CanvasNewColumnSlot *m_newColumn = nullptr;

    QList<qint64> m_columnList;
    QMap<qint64, QPointer<CanvasColumnGroups>> m_columns;
    QHash<QString, QPointer<GroupCard>> m_cards;
    QStringList m_sharedIds;
    QHash<QString, QPointer<QWidget>> m_forms;
    int m_pageCount = 0;
    int m_lastBuilt = 0;
    int m_cardBuilds = 0;
    int m_modelBuilds = 0;
    bool m_busyReported = false;

    // What the last whole build of the columns was made from, for patching it; `m_built` is false
    // when the last build showed no columns.
    struct Built {
        bool valid = false;
        CanvasTables tables;
        CanvasCardContext context;
        SharedList<TaskItem>::Identity tasks;
        SharedList<TaskGroup>::Identity groups;
        SharedList<TaskDocument>::Identity documents;
        SharedList<WorkflowItem>::Identity flow;
        SharedList<CanvasColumn>::Identity columns;
    } m_built;
    // The controller's changes not built yet; none() when nothing waits.
    ZidurezChange m_pending = ZidurezChange::none();
};

// Registers the canvas as the page of view 0.
void installCanvasPage(class AppContext *context);

} // namespace zidurez
