/*
 * Shows one status column of the focus board and takes tasks dropped on it, either scrolling, with
 * cards made as they come within reach, or in list mode with all of them. setData() stores the
 * environment, column and tasks, drops the cards of tasks that left and calls fill(), which makes
 * or refreshes cards down to reach(). Scrolling further, resizing or showing the view calls fill()
 * again. A kept scroll position waits in m_restore until the bar can reach it. The status chips
 * share the column's drop rules without showing its cards.
 */
#include "app/presentation/focus/focus_column.h"

#include "app/presentation/notes/note_bubble.h"

#include "app/presentation/task_tools/task_drag.h"
#include "app/presentation/ui/zidurez_icon.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/drag/drag_kit.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_chip.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/zidurez_palette.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <utility>

namespace zidurez {

namespace {

struct FocusColumnTexts {
    Q_DECLARE_TR_FUNCTIONS(FocusColumnTexts)
};

// The space below each card.
constexpr int kFocusColumnCardGap = 12;

// The height the column's layout gives `item` at `width`.
int laidHeight(const QWidget *item, int width) {
    // Wrapped text gets taller as it gets narrower, so the height has to be asked for at the given
    // width, with the minimum as a floor: an item asking for 80 with a minimum of 96 counts as 96.
    return item->hasHeightForWidth() ? std::max(item->heightForWidth(width), item->minimumSizeHint().height())
                                     : item->sizeHint().height();
}

// Takes `item` out of the column at once: a card waiting for deletion must not hold a place in the
// layout meanwhile.
void discard(QVBoxLayout *layout, QWidget *item) {
    if (!item) return;
    layout->removeWidget(item);
    item->hide();
    item->deleteLater();
}

// Makes `widget` take dragged tasks by the column's rule; `hot` follows an acceptable hover.
void makeTaskTarget(QWidget *widget, std::function<bool(const QString &)> accepts, std::function<void(const QString &)> drop,
                    std::function<void(bool)> hot) {
    auto *target = new DragTarget(widget);
    target->accepts = [accepts](const DragPayload &payload, QPoint) {
        return payload.kind == QLatin1String(kTaskDragKind) && accepts(payload.value.toString());
    };
    target->onMove = [hot](const DragPayload &, QPoint) { hot(true); };
    target->onLeave = [hot](const DragPayload &) { hot(false); };
    target->onDrop = [drop, hot](const DragPayload &payload, QPoint) {
        hot(false);
        drop(payload.value.toString());
    };
}

bool canDrop(const FocusColumnEnv &env, const FocusCol &column, const QString &taskId) {
    return env.controller && focusCanDrop(*env.controller, env.focusedGroupId, taskId, column);
}

void dropOn(QWidget *context, const FocusColumnEnv &env, const FocusCol &column, const QString &taskId) {
    // The running drag is cleared before the status changes, and also when there is no controller
    // to change it.
    TaskDrag::of(context).clear();
    if (env.controller) focusDropStatus(*env.controller, env.focusedGroupId, taskId, column);
}

} // namespace

FocusColumn::FocusColumn(FocusCol column, bool listMode, QWidget *parent)
    : QWidget(parent), m_column(std::move(column)), m_listMode(listMode) {
    setObjectName(QStringLiteral("focus-col-") + m_column.key);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    outer->setSpacing(8);

    auto *header = new QHBoxLayout();
    header->setSpacing(6);
    m_icon = new ZidurezIcon(m_column.icon, 16, m_column.color, {}, this);
    m_icon->setObjectName(QStringLiteral("focus-col-icon"));
    header->addWidget(m_icon);
    m_title = new MvTextLabel(m_column.label, this);
    m_title->setObjectName(QStringLiteral("focus-col-title"));
    m_title->setMaxLines(1);
    header->addWidget(m_title, 1);
    m_count = new MvTextLabel(QString(), this);
    m_count->setObjectName(QStringLiteral("focus-col-count"));
    header->addWidget(m_count);
    outer->addLayout(header);

    m_list = new QWidget();
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(kFocusColumnCardGap);
    // The stretch stays last in the layout: it pushes the cards to the top, and the cards before
    // it can be placed by their task index, as fill() does.
    m_listLayout->addStretch(1);
    if (m_listMode) {
        outer->addWidget(m_list);
        m_list->setParent(this);
    } else {
        m_scroll = new QScrollArea(this);
        m_scroll->setObjectName(QStringLiteral("focus-col-scroll"));
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setWidget(m_list);
        m_scroll->viewport()->setAutoFillBackground(false);
        m_list->setAutoFillBackground(false);
        new TaskDragEdgeScroll(m_scroll);
        // valueChanged makes more cards as the user scrolls; rangeChanged tells that the content
        // got a new height, which is when a kept position may have come into reach.
        connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &FocusColumn::scrolled);
        connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &FocusColumn::restoreScroll);
        // The cards within reach depend on the view's size: it is known once the view is laid out.
        m_scroll->viewport()->installEventFilter(this);
        outer->addWidget(m_scroll, 1);
    }
    // On the board the notice stands in the middle of the room the hidden cards leave: the box
    // takes that room, so the header keeps its height and its icon stays beside the title.
    m_emptyBox = new QWidget(this);
    auto *emptyLayout = new QVBoxLayout(m_emptyBox);
    emptyLayout->setContentsMargins(0, 0, 0, 0);
    m_empty = new MvTextLabel(FocusColumnTexts::tr("No tasks in this status"), m_emptyBox);
    m_empty->setObjectName(QStringLiteral("focus-col-empty"));
    m_empty->setAlignment(Qt::AlignCenter);
    if (!m_listMode) emptyLayout->addStretch(1);
    emptyLayout->addWidget(m_empty);
    if (!m_listMode) emptyLayout->addStretch(1);
    outer->addWidget(m_emptyBox, m_listMode ? 0 : 1);
    m_add = new MvButton(FocusColumnTexts::tr("Add task…"), this);
    m_add->setObjectName(QStringLiteral("focus-col-add"));
    m_add->setVariant(MvButtonVariant::ghost);
    m_add->setSize(MvButtonSize::sm);
    m_add->setLeading(new ZidurezIcon(QStringLiteral("plus"), 14, std::nullopt, {}, m_add));
    outer->addWidget(m_add, 0, Qt::AlignLeft);

    QPointer<FocusColumn> self(this);
    makeTaskTarget(
        this, [self](const QString &id) { return self && self->accepts(id); },
        [self](const QString &id) {
            if (self) self->drop(id);
        },
        [self](bool hot) {
            // A hover reports at each move of the drag; the column repaints just when the state
            // flips.
            if (!self || self->m_hot == hot) return;
            self->m_hot = hot;
            self->update();
        });
}

bool FocusColumn::accepts(const QString &taskId) const { return canDrop(m_env, m_column, taskId); }

void FocusColumn::drop(const QString &taskId) { dropOn(this, m_env, m_column, taskId); }

// Null for a task that is not in the column, and also for one whose card is not made yet because
// it lies beyond reach().
FocusCard *FocusColumn::card(const QString &taskId) const { return m_cards.value(taskId); }

void FocusColumn::setData(const FocusColumnEnv &env, FocusCol column, std::vector<TaskItem> tasks) {
    // Compared before the old tasks are replaced, by id and in order. An edited task therefore
    // keeps the depth scrolled to, while a reordered, added or removed one resets it below.
    const bool sameTasks = std::equal(m_tasks.begin(), m_tasks.end(), tasks.begin(), tasks.end(),
                                      [](const TaskItem &a, const TaskItem &b) { return a.id() == b.id(); });
    m_env = env;
    m_column = std::move(column);
    m_tasks = std::move(tasks);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    m_title->setText(m_column.label);
    m_title->setStyle(MvText::label(palette.text));
    m_count->setText(QString::number(m_tasks.size()));
    m_count->setStyle(MvText::caption(palette.textSecondary));
    m_empty->setStyle(MvText::small(palette.textFaint));
    m_emptyBox->setVisible(m_tasks.empty());
    if (m_scroll) m_scroll->setVisible(!m_tasks.empty());
    m_add->setVisible(env.focusedGroupId.has_value());
    m_add->setEnabled(env.canAdd);
    m_add->setToolTip(env.canAdd ? QString() : FocusColumnTexts::tr("Your access to this group doesn't allow adding tasks."));
    const FocusCol shown = m_column;
    const auto onAdd = env.onAdd;
    m_add->setOnPressed(env.canAdd ? std::function<void()>([onAdd, shown] {
        if (onAdd) onAdd(shown);
    })
                                   : std::function<void()>());

    // Cards of tasks that left the column go; the others are kept and refreshed in place.
    QSet<QString> present;
    for (const TaskItem &task : m_tasks) present.insert(task.id());
    // An entry goes when its task left or its widget no longer exists. erase() returns the next
    // position itself, so the iterator is advanced by hand just for kept entries.
    for (auto it = m_items.begin(); it != m_items.end();) {
        if (!present.contains(it.key()) || !it.value()) {
            discard(m_listLayout, it.value());
            m_cards.remove(it.key());
            it = m_items.erase(it);
        } else {
            ++it;
        }
    }
    if (m_scroll) {
        const int offset = m_scroll->verticalScrollBar()->value();
        // Cards scrolled past stay made while the tasks stay the same; other tasks start afresh.
        if (!sameTasks) m_furthest = offset;
        // A column made anew goes back to where its key was left: the cards down to there are made
        // first, and the bar follows once they are laid out.
        const int kept = env.scrollPositions ? env.scrollPositions->value(m_column.key, 0) : offset;
        if (kept != offset) {
            // With a position of 900 kept and a new bar at 0, m_furthest becomes 900, and in a
            // view 400 high reach() gives 900 + 2 * 400 = 1700, enough for the cards down to the
            // kept place.
            m_restore = kept;
            m_furthest = std::max(m_furthest, kept);
        }
    }
    // fill() comes first because the bar cannot move beyond the cards that exist; if they are not
    // laid out yet, restoreScroll() leaves the position for the next range change.
    fill();
    restoreScroll();
}

int FocusColumn::reach() const {
    // A list has no scroll area of its own to measure by, so there is no limit and every card is
    // made.
    if (m_listMode) return std::numeric_limits<int>::max();
    const QWidget *view = m_scroll->viewport();
    // A view not laid out yet has no height worth counting: its cards wait for it.
    if (!view->isVisible()) return 0;
    // What is visible and one screen below it, from the furthest point reached.
    return std::max(m_furthest, m_scroll->verticalScrollBar()->value()) + 2 * view->height();
}

void FocusColumn::fill() {
    // Inserting and showing cards can move the bar or resize the view, whose handlers call fill()
    // again; the flag turns such a nested call away while the loops are at work on the maps.
    if (m_filling || !m_env.controller) return;
    m_filling = true;
    const int limit = reach();
    const int width = m_scroll ? m_scroll->viewport()->width() : m_list->width();
    int top = 0;
    std::size_t index = 0;
    // Cards are made while the next one starts above the limit. With a limit of 800 and cards 188
    // high plus the gap of 12, tops of 0, 200, 400 and 600 pass and the fifth card, at 800, waits.
    for (; index < m_tasks.size() && top < limit; ++index) {
        const TaskItem &task = m_tasks[index];
        const FocusCardContext context = m_env.cardContext ? m_env.cardContext(task) : FocusCardContext{};
        QPointer<FocusCard> card = m_cards.value(task.id());
        QPointer<QWidget> item = m_items.value(task.id());
        // setContext() cannot change a card's task, so an edited task gets a new card under the
        // same id.
        if (card && !(card->task() == task)) {
            discard(m_listLayout, item);
            card = nullptr;
            item = nullptr;
        }
        if (!card) {
            // Built from the inside out: card, context menu, drag wrapper, notes anchor. The
            // layout and m_items deal with the outermost widget and m_cards with the card itself,
            // so the two maps have to be kept in step.
            card = new FocusCard(*m_env.controller, task, context);
            auto *menu = new TaskContextMenuRegion(task, card, m_env.menu);
            auto *draggable = new TaskDraggable(*m_env.controller, task, menu, m_list);
            draggable->setObjectName(QStringLiteral("focus-drag-") + task.id());
            // The card's notes bubble sits on its top edge.
            auto *bubble = new NotesBubbleButton(m_env.controller, QStringLiteral("task"), task.id(),
                                                 NoteBubbleStyle::tab, QString(), true);
            item = new NoteTabAnchor(draggable, bubble, 14, m_list);
            item->setObjectName(QStringLiteral("focus-card-") + task.id());
            m_cards.insert(task.id(), card);
            m_items.insert(task.id(), item);
        } else {
            card->setContext(context);
        }
        // Relies on the menu region being the card's direct parent; with another widget between
        // them the cast gives null and the menu keeps its old selection state.
        if (auto *menu = qobject_cast<TaskContextMenuRegion *>(card->parentWidget())) {
            menu->fields().selected = context.selected;
            menu->fields().onToggleSelect = context.onToggle ? std::function<void()>([toggle = context.onToggle, task] {
                toggle(task);
            }) : std::function<void()>();
        }
        // Keep the layout in the task order.
        if (m_listLayout->indexOf(item) != int(index)) {
            m_listLayout->removeWidget(item);
            m_listLayout->insertWidget(int(index), item);
        }
        item->show();
        top += laidHeight(item, width) + kFocusColumnCardGap;
    }
    // Cards made for an earlier, longer reach (a taller view, narrower cards above them, other tasks)
    // go, except one being dragged.
    for (; index < m_tasks.size(); ++index) {
        const QString &id = m_tasks[index].id();
        QWidget *item = m_items.value(id);
        // Deleting this card would take away the source of the running drag, so it is left for a
        // later fill().
        if (auto *draggable = item ? item->findChild<TaskDraggable *>() : nullptr; draggable && draggable->dragging()) continue;
        discard(m_listLayout, item);
        m_items.remove(id);
        m_cards.remove(id);
    }
    m_filling = false;
}

int FocusColumn::cardsInReach() const {
    if (!m_scroll) return taskCount();
    // Counted from the bar's present position, not from the furthest one reached, so the result
    // can be less than the number of cards made.
    const int bottom = m_scroll->verticalScrollBar()->value() + 2 * m_scroll->viewport()->height();
    int needed = 0;
    int end = 0;
    for (const TaskItem &task : m_tasks) {
        const QWidget *item = m_items.value(task.id());
        if (!item || item->y() >= bottom) break;
        end = item->geometry().bottom() + 1;
        ++needed;
    }
    // One more counts when the next task has no card but would start within reach. With bottom at
    // 1000 and three cards of 200 made, the last ends at 624 and the next would start at 636, so
    // the result is 4. The check against taskCount() comes first because it guards the index.
    if (needed < taskCount() && !m_items.value(m_tasks[std::size_t(needed)].id()) && end + kFocusColumnCardGap < bottom) ++needed;
    return needed;
}

void FocusColumn::scrolled(int value) {
    // Moves of the bar before a kept position is restored are the layout's, not the user's.
    if (m_env.scrollPositions && !m_restore) m_env.scrollPositions->insert(m_column.key, value);
    // The reach does not grow while the bar stays above its furthest point, so scrolling back up
    // makes no cards.
    if (value <= m_furthest) return;
    m_furthest = value;
    fill();
}

void FocusColumn::restoreScroll() {
    if (!m_restore || !m_scroll) return;
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // The bar reaches the kept position once the cards down to it are made and laid out, unless the
    // column holds less than that now.
    if (bar->maximum() < *m_restore && (builtCards() < taskCount() || m_list->height() < laidHeight(m_list, m_list->width())))
        return;
    // m_restore is emptied before the bar moves, because setValue() calls scrolled() straight away
    // and that records positions just when nothing is left to restore. A target beyond the bar's
    // range is cut to its maximum.
    const int target = *std::exchange(m_restore, std::nullopt);
    bar->setValue(target);
}

bool FocusColumn::eventFilter(QObject *watched, QEvent *event) {
    // A taller view needs more cards, and a view that has just been shown needs its first ones, as
    // reach() is 0 while it is not visible. The event is still passed on.
    if (m_scroll && watched == m_scroll->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        fill();
    return QWidget::eventFilter(watched, event);
}

void FocusColumn::paintEvent(QPaintEvent *) {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(m_hot ? palette.accent : palette.border, m_hot ? 2 : 1));
    p.setBrush(palette.surface);
    p.drawRoundedRect(box, 14, 14);
}

// ---- chips --------------------------------------------------------------------------------------

FocusStatusChips::FocusStatusChips(const FocusColumnEnv &env, const std::vector<FocusCol> &columns,
                                   const std::vector<int> &counts, std::function<bool(int)> isActive,
                                   std::function<void(int)> onTap, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("focus-chips"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const FocusCol column = columns[i];
        const int count = i < counts.size() ? counts[i] : 0;
        auto *chip = new MvChip(column.label + QStringLiteral(" ") + QString::number(count), this);
        chip->setObjectName(QStringLiteral("focus-chip-") + column.key);
        chip->setTone(MvTone::violet);
        chip->setDense(true);
        const bool active = isActive && isActive(int(i));
        chip->setSelected(active);
        chip->setProperty("active", active);
        const int index = int(i);
        chip->setOnTap([onTap, index] {
            if (onTap) onTap(index);
        });
        QPointer<MvChip> guard(chip);
        makeTaskTarget(
            chip, [env, column](const QString &id) { return canDrop(env, column, id); },
            [guard, env, column](const QString &id) {
                if (guard) dropOn(guard, env, column, id);
            },
            [guard, active](bool hot) {
                if (!guard) return;
                // An active chip stays selected when the drag leaves; another one goes back to
                // unselected.
                guard->setSelected(active || hot);
            });
        row->addWidget(chip);
    }
    row->addStretch(1);
}

QWidget *FocusStatusChips::chip(int index) const {
    // Direct children come in the order they were made, which is the order of the columns, so the
    // index fits without a separate list of chips.
    const QList<MvChip *> chips = findChildren<MvChip *>(QString(), Qt::FindDirectChildrenOnly);
    return index >= 0 && index < chips.size() ? chips.at(index) : nullptr;
}

} // namespace zidurez
