#pragma once

// One column of the canvas: its header (inline rename, inline description, delete with a choice of
// target column) above the list of group cards that group cards are dragged into, and the slot at
// the end of the wide canvas that makes a new column or takes a dragged card into one. The column
// lists scroll by themselves while a card or a task is dragged near their edges.

#include "app/models/structure.h"
#include "app/ui/mv_reorder.h"

#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace zidurez {

class DragSession;
class GroupCard;
class MvIconButton;
class MvTextField;
class MvTextLabel;
class TimerHandle;
class ZidurezController;

// Paints the rounded rectangle of a widget (radius 12): the fill, then dashes 4 long every 8.
void paintDashedRRect(class QPainter &painter, const QRectF &box, const QColor &stroke, const std::optional<QColor> &fill);
// Puts `content` in `area` without a background of its own, so the page behind shows through: a
// scroll area turns the fill of its content on when it takes it.
void setCanvasScrollContent(QScrollArea *area, QWidget *content);

class CanvasColumnHeader : public QWidget {
    Q_OBJECT
public:
    CanvasColumnHeader(ZidurezController *controller, qint64 index, QWidget *parent = nullptr);

    qint64 index() const { return m_index; }
    bool editingTitle() const { return m_editingTitle; }
    bool editingDescription() const { return m_editingDescription; }
    bool saving() const { return m_saving; }
    MvIconButton *deleteButton() const { return m_delete; }
    bool deleteEnabled() const;
    MvTextField *titleField() const { return m_titleField; }
    MvTextField *descriptionField() const { return m_descField; }
    // Its texts in the language now in force; what is being typed in its fields stays.
    void retranslate();
    QString shownTitle() const;

    // Follows the controller.
    void refresh();
    // Starts editing the title (false) or the description (true) when columns may be managed.
    void edit(bool description);
    // Ends an edit: saves the field, unless Escape ended it.
    void save(bool description);
    void cancel(bool description);
    // Asks where the groups go and deletes the column.
    QCoro::Task<> confirmDelete();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QCoro::Task<> runSave(QPointer<CanvasColumnHeader> self, bool description, QString value);
    static QCoro::Task<> runDelete(QPointer<CanvasColumnHeader> self);
    std::optional<CanvasColumn> record() const;

    QPointer<ZidurezController> m_controller;
    qint64 m_index;
    bool m_editingTitle = false;
    bool m_editingDescription = false;
    bool m_saving = false;
    MvTextLabel *m_title = nullptr;
    MvTextLabel *m_description = nullptr;
    MvTextField *m_titleField = nullptr;
    MvTextField *m_descField = nullptr;
    MvIconButton *m_delete = nullptr;
};

// The list of one column: header, cards, footer; the drop target of dragged group cards.
class CanvasColumnGroups : public QScrollArea {
    Q_OBJECT
public:
    CanvasColumnGroups(ZidurezController *controller, qint64 index, QWidget *parent = nullptr);
    ~CanvasColumnGroups() override;

    qint64 index() const { return m_index; }
    CanvasColumnHeader *header() const { return m_header; }
    // The cards in display order (the list takes them as children); the footer for the first column.
    void setCards(const QList<GroupCard *> &cards);
    void setFooter(QWidget *footer);
    void setBottomPadding(int padding);
    QList<GroupCard *> cards() const;
    QStringList cardIds() const;
    // The item that places a card in this list and slides it when it changes place.
    MvReorderItem *itemFor(const QString &groupId) const { return m_items.value(groupId); }

    // The slot a dragged card would take at a global position.
    int slotFor(QPoint global) const;
    // The slot shown now (none while nothing hovers) and whether its bar is drawn.
    std::optional<int> slot() const { return m_slot; }
    bool barShown() const;
    // The empty drop area of a column without cards while a card is dragged.
    bool dropAreaShown() const;
    // Drives a hover and a drop of a dragged group as the drag kit does.
    void hoverGroup(const TaskGroup &group, QPoint global);
    void leave();
    void dropGroup(const TaskGroup &group, QPoint global);

    // Cards far from the view (of this list and of the canvas's strip) rest hidden in their places,
    // so showing, hiding and painting the canvas cost the cards near the view, not all of them.
    // Done after each change of the cards, scroll or size; `restOutOfView` does it now.
    void restOutOfView();
    int restingCards() const;

    // Scrolls this list and/or the scroll areas around it while a pointer is near their edges.
    void autoScroll(QPoint global, bool own, bool ancestors);
    void stopScroll();
    bool autoScrolling() const;
    void tick();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void scheduleRest();
    void relayout();
    void placeBar();
    void taskPointerChanged();
    void makeDraggable(GroupCard *card);
    void groupDragChanged();

    QPointer<ZidurezController> m_controller;
    qint64 m_index;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_layout = nullptr;
    CanvasColumnHeader *m_header = nullptr;
    QWidget *m_dropArea = nullptr;
    QWidget *m_footerSlot = nullptr;
    QPointer<QWidget> m_footer;
    QWidget *m_tail = nullptr;
    QWidget *m_bar = nullptr;
    QList<QPointer<GroupCard>> m_cards;
    // By group id: the reorder item each card is laid out through (the card lives beside it).
    QHash<QString, QPointer<MvReorderItem>> m_items;
    std::optional<int> m_slot;
    std::optional<QPoint> m_pointer;
    bool m_own = true;
    bool m_ancestors = true;
    std::unique_ptr<TimerHandle> m_timer;
    bool m_restQueued = false;
    bool m_holdingAnchor = false;
    QPointer<QAbstractScrollArea> m_strip;
};

// The end of the wide canvas: "New column", or while a card is dragged a box that takes it into a
// new column.
class CanvasNewColumnSlot : public QWidget {
    Q_OBJECT
public:
    explicit CanvasNewColumnSlot(ZidurezController *controller, QWidget *parent = nullptr);

    bool dragMode() const { return m_dragMode; }
    bool hovered() const { return m_hover; }
    void refresh();
    // Its label in the language now in force.
    void retranslate();
    QWidget *button() const { return m_button; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QSize sizeAt(bool dragMode) const;

    QPointer<ZidurezController> m_controller;
    QWidget *m_button = nullptr;
    bool m_dragMode = false;
    bool m_hover = false;
};

} // namespace zidurez
