#pragma once

// The tables of the Flow page: one per section (or one for the whole Flow), as timeline cards or
// as a framed list with a column header. Rows and cards are built lazily as they come into view
// and are reconciled by key: a refresh rebuilds only the rows whose content changed. Also the
// handle with its drag source, the drop target of every row and card, the leaving animation, and
// the section blocks with their headers and the empty-radar pill.

#include "app/core/clock.h"
#include "app/models/task_item.h"
#include "app/models/workflow_item.h"
#include "app/models/workflow_ref.h"
#include "app/ui/mv_motion.h"
#include "app/ui/mv_pressable.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QGraphicsOpacityEffect;
class QVBoxLayout;

namespace zidurez {

class DragTarget;
class MvAnimatedSliverList;
class MvSliverReveal;
class WorkflowEntryStatus;
class WorkflowPageView;

// The payload kind of a dragged Flow item (its value: the type and the id).
inline constexpr const char *kWorkflowDragKind = "workflow-ref";
QVariant workflowDragValue(const WorkflowRef &ref);
std::optional<WorkflowRef> workflowDragRef(const QVariant &value);

// A drop target over a row or card: accepts a dragged Flow item while enabled, outlines itself
// while one hovers, and reports the drop before or after by where the preview's corner lies.
class WorkflowDrop : public QWidget {
    Q_OBJECT
public:
    using OnDrop = std::function<void(const WorkflowRef &, bool after)>;
    WorkflowDrop(QWidget *child, bool enabled, OnDrop onDrop, QWidget *parent = nullptr);
    bool hovering() const { return m_hover; }
    DragTarget *target() const { return m_target; }
    QWidget *child() const { return m_child; }
    // The drop at a preview corner in this box's coordinates.
    void dropAt(const WorkflowRef &ref, QPointF corner);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Outline;
    QPointer<QWidget> m_child;
    bool m_enabled;
    OnDrop m_onDrop;
    bool m_hover = false;
    DragTarget *m_target = nullptr;
    Outline *m_outline = nullptr;
};

// The grip of a row or card: keyboard moves with Alt and the arrows, and, while the Flow may
// change, the drag source of its item.
class WorkflowHandle : public QWidget {
    Q_OBJECT
public:
    struct Options {
        int index = 0;
        double width = 52;
        double height = 44;
        bool showNumber = true;
        bool vertical = false;
    };
    WorkflowHandle(WorkflowPageView *page, const WorkflowItem &item, std::vector<WorkflowItem> items, Options options,
                   QWidget *parent = nullptr);
    ~WorkflowHandle() override;
    bool draggable() const { return m_enabled; }
    bool dragging() const { return m_dragging; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void startDrag(QPoint press, QPoint global);
    void endDrag();

    QPointer<WorkflowPageView> m_page;
    WorkflowItem m_item;
    std::vector<WorkflowItem> m_items;
    Options m_options;
    bool m_enabled = false;
    bool m_dragging = false;
    QGraphicsOpacityEffect *m_dim = nullptr;
};

// One row or card, kept by key across refreshes; its content is made again only when what it
// shows changed. It collapses upward and fades while its item is leaving the Flow.
class WorkflowEntry : public QWidget {
    Q_OBJECT
public:
    static constexpr Duration leaveDuration = std::chrono::milliseconds(220);

    WorkflowEntry(WorkflowPageView *page, bool leaving, QWidget *parent = nullptr);
    // Shows the item at `index` of `items`; `signature` tells whether anything shown changed.
    void apply(int index, const std::vector<WorkflowItem> &items, const QString &signature);
    QWidget *content() const { return m_content; }
    double leaveValue() const { return m_leave.value(); }
    int builds() const { return m_builds; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int contentHeight(int width) const;
    void place();

    QPointer<WorkflowPageView> m_page;
    QPointer<QWidget> m_content;
    QString m_signature;
    // The task the content's menus hold; a kept row gets the task's new copy (its new status).
    std::optional<TaskItem> m_task;
    // The item the status control shows; a kept row hands it the item's new copy (its new status).
    std::optional<WorkflowItem> m_item;
    QPointer<WorkflowEntryStatus> m_status;
    bool m_leaving = false;
    MvValueAnim m_leave;
    int m_builds = 0;
};

// One Flow table: cards, or the list surface with its column header.
class WorkflowTable : public QWidget {
    Q_OBJECT
public:
    WorkflowTable(WorkflowPageView *page, bool cards, QWidget *parent = nullptr);
    bool isCards() const { return m_cards; }
    void setItems(std::vector<WorkflowItem> items, bool sectionHeader);
    const std::vector<WorkflowItem> &items() const { return m_items; }
    MvAnimatedSliverList *list() const { return m_list; }
    // The entry shown for a key, when built.
    WorkflowEntry *entry(const QString &key) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString signatureOf(int index) const;
    QString itemShownKey(const WorkflowItem &item) const;
    QString taskShownKey(const TaskItem &task) const;
    void rebuildHeader();

    QPointer<WorkflowPageView> m_page;
    bool m_cards;
    bool m_sectionHeader = true;
    std::vector<WorkflowItem> m_items;
    qint64 m_today = 0;
    mutable QHash<QString, std::pair<WorkflowItem, QString>> m_itemKeys;
    mutable QHash<QString, std::pair<TaskItem, QString>> m_taskKeys;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_header = nullptr;
    QString m_headerSignature;
    MvAnimatedSliverList *m_list = nullptr;
};

// The title of a section, tappable to collapse it, and its drop target (a held drag opens a
// collapsed section after 600 ms).
class WorkflowSectionHeader : public MvPressable {
    Q_OBJECT
public:
    static constexpr Duration armDelay = std::chrono::milliseconds(600);
    static constexpr Duration lookDuration = std::chrono::milliseconds(150);
    struct Options {
        QString section;
        bool collapsed = false;
        bool enabled = false;
        bool empty = false;
        QString label;
        QString countText;
        std::function<void()> toggle;
        std::function<void(const WorkflowRef &)> drop;
        QWidget *pill = nullptr;
        // The clock of the 600 ms hold.
        Clock *clock = nullptr;
    };
    WorkflowSectionHeader(Options options, QWidget *parent = nullptr);
    ~WorkflowSectionHeader() override;
    void setOptions(Options options);
    const Options &options() const { return m_options; }
    bool armed() const { return m_timer != nullptr; }
    bool dragOver() const { return m_over; }
    QString hintText() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintSurface(QPainter &painter, const QRectF &rect, const MvPressState &state) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void arm();
    void disarm();
    void relayout();

    Options m_options;
    // What the row of labels was made from.
    QString m_rowKey;
    bool m_over = false;
    std::unique_ptr<TimerHandle> m_timer;
    MvValueAnim m_turn;
    // The box's hover and drag-over looks, eased over 150 ms.
    MvValueAnim m_hoverLook;
    MvValueAnim m_overLook;
    QWidget *m_row = nullptr;
};

// A section: its header and, revealed while expanded and not empty, its table.
class WorkflowSectionBlock : public QWidget {
    Q_OBJECT
public:
    WorkflowSectionBlock(WorkflowPageView *page, QString section, QWidget *parent = nullptr);
    // `total`: the count before the zen limit.
    void setItems(std::vector<WorkflowItem> items, int total, bool watchPill);
    WorkflowSectionHeader *header() const { return m_header; }
    WorkflowTable *table() const { return m_table; }
    double reveal() const;

private:
    QPointer<WorkflowPageView> m_page;
    QString m_section;
    QVBoxLayout *m_layout = nullptr;
    WorkflowSectionHeader *m_header = nullptr;
    WorkflowTable *m_table = nullptr;
    MvSliverReveal *m_reveal = nullptr;
    QWidget *m_revealBox = nullptr;
    MvValueAnim m_factor;
    bool m_shown = false;
};

// The empty "On the radar" drop pill beside the "In progress" header.
QWidget *workflowWatchPill(WorkflowPageView *page, QWidget *parent = nullptr);

} // namespace zidurez
