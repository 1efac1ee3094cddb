/*
 * Draws a group's focus timer as a small bar with a clock and a play button, and opens the dialog
 * where the session is run, logged, reset or reviewed. The bar owns the FocusTimerController; the
 * dialog and the task picker's callback hold guarded pointers to it, because awaits and queued
 * calls can outlast it. Control runs in a circle: a press calls the controller, its changed signal
 * runs refresh(), and refresh() rewrites the widgets from the session. start() does its work once,
 * when the bar is in its window, to load the session and begin the one-second tick. On destruction
 * the bar stops the tick and begins a last save before it disposes of the timer.
 */
#include "app/presentation/focus/focus_timer_bar.h"

#include "app/core/clock.h"
#include "app/core/detach.h"
#include "app/data/durable_queue.h"
#include "app/presentation/focus/focus_timer_text.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/task_tools/task_tool_sheet.h"
#include "app/presentation/ui/zidurez_icon.h"
#include "app/state/timers/focus_timer.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/guided_tour.h"
#include "app/ui/mv_bare_scroll.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_combobox.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_pressable.h"
#include "app/ui/mv_shadow.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_toast.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/mv_wrap_layout.h"
#include "app/ui/zidurez_palette.h"
#include "engine/engine.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zidurez {

namespace {

// Colours the dialog's message and invalid-total lines, and at 10% opacity the tint behind the
// discard confirmation.
const QColor kFocusWarning(0xC9, 0x8A, 0x1B);

// Gives the free functions and plain classes here a tr() in the translation context
// "FocusTimerBar". The context is part of the lookup key, so another name here would lose the
// existing translations of these strings.
struct FocusTimerViewTexts {
    Q_DECLARE_TR_FUNCTIONS(FocusTimerBar)
};

// Any mode other than "pomodoro" reads as Free and its phase is ignored; within pomodoro, any
// phase other than "break" reads as Focus.
QString focusModeLabel(const FocusSession &s) {
    if (s.mode() != QLatin1String("pomodoro")) return FocusTimerViewTexts::tr("Free");
    return s.phase() == QLatin1String("break") ? FocusTimerViewTexts::tr("Break") : FocusTimerViewTexts::tr("Focus");
}

// A pomodoro counts down what remains of the block, a free session counts up the work done. The
// bar and the dialog both take their clock from here, so they agree.
qint64 focusClockValue(const FocusSession &s) { return s.mode() == QLatin1String("pomodoro") ? s.remainingMs() : s.workMs(); }

// "Locked": nothing of the session may change now.
bool focusTimerLocked(const FocusTimerController &t, bool closing) {
    // `closing` is the dialog's own flag, handed in because it lives in the dialog and not in the
    // controller. A pending record locks the session too, until it is settled through the review
    // panel.
    return t.loading() || t.busy() || closing || t.hasPendingRecord();
}

// Made empty: the text, the style and mostly the visibility come later through setLine(), on each
// refresh.
MvTextLabel *focusTimerLine(const QString &name, QWidget *parent) {
    auto *label = new MvTextLabel(QString(), parent);
    label->setObjectName(name);
    label->setMaxLines(0);
    return label;
}

MvButton *focusTimerButton(const QString &label, const QString &name, MvButtonVariant variant, QWidget *parent) {
    auto *b = new MvButton(label, parent);
    b->setObjectName(name);
    b->setVariant(variant);
    b->setSize(MvButtonSize::sm);
    return b;
}

// ---- the task picker ---------------------------------------------------------------------------

// The picker's options: the kit's combobox rows in a menu panel's box, under the field and as wide
// as it. Neither the box nor its rows take the focus, so the field keeps the keys while it is open.
class TimerTaskOptions : public QWidget {
public:
    // The host becomes the parent, so the list can lie over widgets outside the picker. The picker
    // has to delete it itself, since it is not the picker's child.
    TimerTaskOptions(std::function<void(int)> onChoose, QWidget *host) : QWidget(host), m_onChoose(std::move(onChoose)) {
        setObjectName(QStringLiteral("timer-task-options"));
        setFocusPolicy(Qt::NoFocus);
        m_scroll = new QScrollArea(this);
        mvMakeBareScroll(m_scroll, QStringLiteral("timer-task-options-scroll"));
        m_scroll->setFocusPolicy(Qt::NoFocus);
        m_list = new QWidget();
        m_list->setFocusPolicy(Qt::NoFocus);
        m_rows = new QVBoxLayout(m_list);
        m_rows->setContentsMargins(kInset, kInset, kInset, kInset);
        m_rows->setSpacing(0);
        m_scroll->setWidget(m_list);
    }

    // A new list puts the highlight back on its first row, or on -1 when there is none; choose()
    // turns that -1 away.
    void setOptions(std::vector<MvMenuItem> items, QVariant selected) {
        m_items = std::move(items);
        m_selected = std::move(selected);
        m_active = m_items.empty() ? -1 : 0;
        rebuild();
    }
    int count() const { return int(m_items.size()); }
    int active() const { return m_active; }
    void setActive(int index) {
        // Must come before the clamp: with no rows the upper bound would be -1, below the lower
        // bound 0, which std::clamp does not allow.
        if (m_items.empty()) return;
        // The highlight stops at the ends and does not wrap. With three rows and row 2 active,
        // Down asks for 3, gets 2 again, and nothing is rebuilt.
        const int next = std::clamp(index, 0, count() - 1);
        if (next == m_active) return;
        m_active = next;
        rebuild();
    }
    // Read from the widget tree rather than from a list of its own, so rows deleted in rebuild()
    // are gone from here at once.
    QList<MvComboRow *> rows() const { return m_list->findChildren<MvComboRow *>(Qt::FindDirectChildrenOnly); }
    // The box's height for its rows: every row whole up to 220, then the list scrolls.
    int boxHeight() const {
        // The insets above and below the rows plus one pixel of outline at each edge, the same
        // pixel resizeEvent() leaves free. If a row were 32 high at scale 1, three rows would need
        // 96 + 8 + 2 = 106, while ten would need 330 and be held to 220.
        const double rows = count() * MvTokens::hRow(this) + 2 * kInset + 2;
        return int(std::ceil(std::min(MvTokens::px(this, 220), rows)));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ZidurezPalette p = ZidurezPalette::of(this);
        mvPaintOutlinedBox(painter, QRectF(rect()), p.border, p.surface, MvTokens::px(this, 10));
    }
    // The scroll area stays one pixel inside the box, so it does not cover the outline that
    // paintEvent() draws.
    void resizeEvent(QResizeEvent *) override { m_scroll->setGeometry(rect().adjusted(1, 1, -1, -1)); }

private:
    static constexpr int kInset = 4;

    // A row gets its highlight and selection when it is made, so every change of either replaces
    // all the rows. Pointers taken from rows() do not survive a call to setOptions() or an
    // effective setActive().
    void rebuild() {
        for (MvComboRow *row : rows()) delete row;
        const int rowHeight = int(std::round(MvTokens::hRow(this)));
        for (int i = 0; i < count(); ++i) {
            const MvMenuItem &item = m_items[size_t(i)];
            auto *row = new MvComboRow(item, i == m_active, item.value == m_selected, m_list);
            row->setObjectName(QStringLiteral("timer-task-option-") + item.value.toString());
            row->setFixedHeight(rowHeight);
            // The index is the row's place in m_items, which the picker fills in the same order as
            // its m_shown; choose() looks the task up by it.
            row->setOnTap([this, i] { m_onChoose(i); });
            m_rows->addWidget(row);
        }
        // The height is set by hand from the rounded row height, so it matches the fixed rows
        // exactly and the scroll offset below can be worked out from the same number.
        m_list->setFixedHeight(count() * rowHeight + 2 * kInset);
        if (m_active < 0) return;
        QScrollBar *bar = m_scroll->verticalScrollBar();
        // mvComboScrollFor() is given an offset measured from the first row, not from the top of
        // the list, so the inset is taken off before the call and added back after it. A bar at 36
        // goes in as 32.
        const double offset =
            kInset + mvComboScrollFor(m_active, rowHeight, bar->value() - kInset, m_scroll->viewport()->height());
        bar->setValue(int(std::round(offset)));
    }

    std::function<void(int)> m_onChoose;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_rows = nullptr;
    std::vector<MvMenuItem> m_items;
    QVariant m_selected;
    int m_active = -1;
};

// An autocomplete field over the choosable tasks: typed text filters the titles (ignoring case and
// the blanks around it), an empty field offers every task, and a tap into an empty field opens the
// whole list.
class TimerTaskPicker : public QWidget {
public:
    // `popupHost` is the widget the list is placed in and measured against; `parent` only holds
    // the field. The selected task is fixed for the picker's life and is part of its object name,
    // which rebuildPicker() compares to decide whether this picker can stay.
    TimerTaskPicker(std::vector<TaskItem> tasks, std::optional<TaskItem> selected, bool enabled,
                    std::function<void(const TaskItem &)> onSelected, QWidget *popupHost, QWidget *parent)
        : QWidget(parent), m_tasks(std::move(tasks)), m_onSelected(std::move(onSelected)), m_popupHost(popupHost),
          m_selectedId(selected ? selected->id() : QString()) {
        setObjectName(QStringLiteral("timer-task-") + m_selectedId);
        auto *row = new QVBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        MvTextFieldOptions options;
        options.hint = FocusTimerViewTexts::tr("Choose a task…");
        options.suffix = new ZidurezIcon(QStringLiteral("chevron-down"), 14);
        options.style = MvText::body(ZidurezPalette::of(parent).text);
        options.style->size = 13;
        // Each change of the text filters anew and opens the list if it was closed.
        options.onChanged = [this](const QString &) { showOptions(); };
        // Enter takes the highlighted row, but does nothing while the list is closed.
        options.onSubmitted = [this](const QString &) { chooseHighlighted(); };
        m_field = new MvTextField(options, this);
        m_field->setObjectName(QStringLiteral("timer-task-field"));
        m_field->setMinimumHeight(44);
        m_field->setText(selected ? selected->title() : QString());
        m_field->setFieldEnabled(enabled);
        row->addWidget(m_field);
        // A press anywhere on the field opens the list, its arrow included, not only one on the text.
        m_field->installEventFilter(this);
        // A press goes to the innermost widget under the pointer, so the field alone would miss
        // those on its text or arrow. Only the parts that exist now are covered.
        for (QWidget *part : m_field->findChildren<QWidget *>()) part->installEventFilter(this);
    }
    // The list belongs to the popup host and would otherwise stay there after the picker is
    // replaced. The guarded pointer is null if the host went first.
    ~TimerTaskPicker() override {
        if (m_popup) m_popup->deleteLater();
    }

    // The tasks the field's text offers, in the order given.
    std::vector<TaskItem> options() const { return filterTimerTasks(m_tasks, m_field->text()); }
    // The list follows the workspace (the timer loads after the dialog is built, tasks come and
    // go); an open list shows the new one at once.
    void setTasks(std::vector<TaskItem> tasks) {
        // A closed list needs no update, since showOptions() filters m_tasks afresh when it opens.
        // An open one is refilled, and its highlight starts from the first row again.
        m_tasks = std::move(tasks);
        if (m_popup && m_popup->isVisible()) showOptions();
    }
    TimerTaskOptions *popup() const { return m_popup; }
    MvTextField *field() const { return m_field; }

    // Blank text keeps every task, and the field's press handling relies on that. Otherwise the
    // trimmed, lower-cased text may stand anywhere in the title: " Rep " becomes "rep" and finds
    // "Weekly Report".
    static std::vector<TaskItem> filterTimerTasks(const std::vector<TaskItem> &tasks, const QString &text) {
        const QString wanted = text.trimmed().toLower();
        std::vector<TaskItem> out;
        for (const TaskItem &task : tasks) {
            if (wanted.isEmpty() || task.title().toLower().contains(wanted)) out.push_back(task);
        }
        return out;
    }

protected:
    // Handles presses on any part of the field, then keys and loss of focus on its text line. Only
    // the keys that steer an open list are consumed; everything else goes on to its widget.
    bool eventFilter(QObject *watched, QEvent *event) override {
        QLineEdit *line = m_field->lineEdit();
        if (event->type() == QEvent::MouseButtonPress && m_field->isFieldEnabled() && line
            && (watched == m_field || m_field->isAncestorOf(qobject_cast<QWidget *>(watched)))) {
            if (line->text().isEmpty()) {
                // A single blank trims to nothing in filterTimerTasks(), so the whole list is
                // offered. The field is no longer empty afterwards, so a further press takes the
                // other branch and opens the list only if it is closed.
                m_field->setText(QStringLiteral(" "));
                showOptions();
            } else if (!m_popup || !m_popup->isVisible()) {
                showOptions();
            }
            // A press on the arrow or the frame would not bring the keys to the text, so they are
            // handed over. A press on the text itself is left to the line edit.
            if (watched != line) line->setFocus(Qt::MouseFocusReason);
            // The press is not consumed, so the line edit still places its cursor.
            return QWidget::eventFilter(watched, event);
        }
        // From here on only the text line matters; the same filter also sits on the field's other
        // parts, whose events pass through.
        if (watched != line) return QWidget::eventFilter(watched, event);
        if (event->type() == QEvent::KeyPress && m_popup && m_popup->isVisible()) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Down) {
                m_popup->setActive(m_popup->active() + 1);
                return true;
            }
            if (key->key() == Qt::Key_Up) {
                m_popup->setActive(m_popup->active() - 1);
                return true;
            }
            // Consumed, so that Escape closes only the list. With the list already hidden the key
            // goes on, and the dialog can take it as a wish to close.
            if (key->key() == Qt::Key_Escape) {
                m_popup->hide();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && m_popup && !m_popup->underMouse()) {
            // Hidden on the next turn of the event loop, after the focus has settled. A list under
            // the pointer is left alone, because hiding it could take the row away before its tap
            // is complete. With `this` as context the call is dropped if the picker is destroyed
            // meanwhile.
            QTimer::singleShot(0, this, [this] {
                if (m_popup && !m_popup->hasFocus()) m_popup->hide();
            });
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    // Filters, fills and places the list, creating it at the first use. Typing, presses and
    // setTasks() all end here, so it must be able to run again while the list is already open.
    void showOptions() {
        if (!m_field->isFieldEnabled() || !m_popupHost) return;
        if (!m_popup) m_popup = new TimerTaskOptions([this](int index) { choose(index); }, m_popupHost);
        // Kept because the list reports a row number, not a task. It has to be replaced together
        // with the list's items, or a tap would pick another task than the one shown.
        m_shown = options();
        std::vector<MvMenuItem> items;
        items.reserve(m_shown.size());
        for (const TaskItem &task : m_shown) items.push_back(MvMenuItem::of(task.id(), task.title()));
        // With no selection an invalid QVariant is passed, so that no task's id equals it and no
        // row is marked.
        m_popup->setOptions(std::move(items), m_selectedId.isEmpty() ? QVariant() : QVariant(m_selectedId));
        // Nothing matches: an empty box would be of no use, so it is hidden until the text changes
        // to something that does.
        if (m_shown.empty()) {
            m_popup->hide();
            return;
        }
        // Below the field, or above it where the window has no room below; the list may pass the
        // dialog's edge, so a short dialog does not cut it off.
        const QRect anchor(m_field->mapTo(m_popupHost, QPoint(0, 0)), m_field->size());
        const int height = m_popup->boxHeight();
        // QRect::bottom() is the last row of pixels inside the field, hence the 1; the 2 is the
        // gap. A field at 400 with height 44 ends at 443, so the list starts at 446.
        int y = anchor.bottom() + 1 + 2;
        // Eight pixels stay free at the host's edges. In a host 600 high, a list of 220 starting
        // at 446 would end at 666, past 592, so it moves to 400 - 2 - 220 = 178. Where that would
        // be less than 8 it starts at 8 and may cover the field.
        if (y + height > m_popupHost->height() - 8) y = std::max(8, anchor.top() - 2 - height);
        m_popup->setGeometry(anchor.x(), y, m_field->width(), height);
        m_popup->show();
        // The list is a sibling of whatever else the host holds, so it has to be brought to the
        // front to lie above the dialog's card.
        m_popup->raise();
    }
    void chooseHighlighted() {
        if (m_popup && m_popup->isVisible()) choose(m_popup->active());
    }
    void choose(int row) {
        // Catches the -1 of a list without rows as well as a number beyond the current tasks.
        if (row < 0 || row >= int(m_shown.size())) return;
        // A copy, not a reference: showOptions() refills m_shown, and the calls below may lead
        // back there.
        const TaskItem task = m_shown[size_t(row)];
        m_popup->hide();
        m_field->setText(task.title());
        if (m_onSelected) m_onSelected(task);
    }

    std::vector<TaskItem> m_tasks;
    // The tasks behind the list's rows, in row order.
    std::vector<TaskItem> m_shown;
    std::function<void(const TaskItem &)> m_onSelected;
    // Guarded, since the host is not owned and may be destroyed first; showOptions() then does
    // nothing.
    QPointer<QWidget> m_popupHost;
    // Stays as it was at construction, even after choose(). When the session's task changes, the
    // dialog makes a new picker.
    QString m_selectedId;
    MvTextField *m_field = nullptr;
    QPointer<TimerTaskOptions> m_popup;
};

// ---- the dialog ------------------------------------------------------------------------------------

// Paints the discard confirmation's warning tint behind its children.
class FocusDiscardTint : public QObject {
public:
    using QObject::QObject;
    // Runs ahead of the widget's own painting, and returning false lets that follow. The painter
    // ends with its block, which matters because Qt allows just one active painter on a device.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint) {
            auto *w = static_cast<QWidget *>(watched);
            QPainter painter(w);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(mvWithOpacity(kFocusWarning, 0.10));
            painter.drawRoundedRect(QRectF(w->rect()), 10, 10);
        }
        return false;
    }
};


// The card of the timer dialog. Its widgets, apart from the picker, are built once and afterwards
// only shown, hidden, enabled and relabelled by refresh(). What it keeps itself is the state of
// its own dealings: the discard question, a close under way and a save that failed.
class FocusTimerDialog : public QWidget {
public:
    // Built without a parent; the sheet that receives it takes that place, and fitCard() does
    // nothing until then.
    FocusTimerDialog(FocusTimerController &timer, MvDialogRoute &route)
        : m_timer(&timer), m_controller(timer.controller()), m_route(&route) {
        setObjectName(QStringLiteral("focus-timer-dialog"));
        // Without this, a press on an empty part of the card would pass on to the sheet behind it.
        setAttribute(Qt::WA_NoMousePropagation);
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(20, 18, 20, 18);
        outer->setSpacing(10);

        auto *header = new QHBoxLayout();
        m_title = new MvTextLabel(QString(), this);
        m_title->setObjectName(QStringLiteral("focus-timer-title"));
        header->addWidget(m_title, 1);
        m_closeIcon = new MvIconButton(MvGlyph{}, this);
        m_closeIcon->setObjectName(QStringLiteral("focus-timer-close"));
        m_closeIcon->setChild(new ZidurezIcon(QStringLiteral("x"), 16));
        m_closeIcon->setButtonSize(32);
        m_closeIcon->setTooltip(FocusTimerViewTexts::tr("Close timer"));
        m_closeIcon->setOnPressed([this] { detach(close()); });
        header->addWidget(new GuidedTourAnchor(TourTarget::focusTimerClose, m_closeIcon, nullptr, std::nullopt,
                                               timer.session().running(), this));
        outer->addLayout(header);

        m_scroll = new QScrollArea(this);
        mvMakeBareScroll(m_scroll, QStringLiteral("focus-timer-body"));
        m_scroll->setWidgetResizable(true);
        m_body = new QWidget();
        m_column = new QVBoxLayout(m_body);
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(10);
        m_scroll->setWidget(m_body);
        outer->addWidget(m_scroll, 1);
        buildBody();

        // Escape is caught at the route, before the route handles it, so that it goes through
        // close() and the session is saved first.
        route.installEventFilter(this);
        connect(&timer, &FocusTimerController::changed, this, [this] { refresh(); });
        // The user and the workspace store are read from the controller during a refresh, so its
        // changes have to be followed as well as the timer's.
        if (m_controller) connect(m_controller, &ZidurezController::changed, this, [this] { refresh(); });
        // Comes last, since it writes to the widgets that buildBody() makes.
        refresh();
    }

    // The dialog's own way out: saves first (nothing to save while a registration is pending).
    QCoro::Task<> close() {
        // A second press while the save runs ends here, as does a close while the timer is busy
        // with something else.
        if (m_closing || !m_timer || m_timer->busy()) co_return;
        if (unavailable() || m_timer->hasPendingRecord()) {
            pop();
            co_return;
        }
        // The dialog can be destroyed while the save is awaited; no member may be touched
        // afterwards until this pointer has been checked.
        QPointer<FocusTimerDialog> self(this);
        // Set before the refresh, so that the controls are locked for as long as the save lasts.
        // Otherwise the session could change after it was written.
        m_closing = true;
        refresh();
        auto flush = m_timer->flush();
        const bool saved = co_await std::move(flush);
        if (!self) co_return;
        m_closing = false;
        if (saved) {
            pop();
            co_return;
        }
        // The session could not be stored: the user may still leave, and the stored copy stays.
        m_saveFailedOnClose = true;
        // Brings up "Close without saving". The close button is enabled again too, and pressing it
        // tries the save once more.
        refresh();
    }
    void pop() {
        // While the route is being destroyed only its QWidget part may be left; the cast then
        // gives null and there is nothing to pop.
        if (auto *route = qobject_cast<MvDialogRoute *>(m_route.data())) route->pop(std::nullopt);
    }

    QSize sizeHint() const override {
        // The 40 is the card's side margins, 20 each. Before the card has a width, 520 is assumed,
        // so the body's wrapped lines are measured at 480.
        const int inner = std::max(1, (width() > 0 ? width() : 520) - 40);
        const int body = m_column->hasHeightForWidth() ? m_column->totalHeightForWidth(inner) : m_body->sizeHint().height();
        // 36 is the top and bottom margins, 18 each, and 10 the spacing under the header. A body
        // of 300 gives 390; one of 700 would give 790, is held to 720, and scrolls.
        return QSize(520, std::min(720, 36 + 44 + 10 + body));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_route && event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // An Escape that closed the picker's list was consumed there and does not arrive here.
            // Returning true keeps the route from closing the dialog by itself, without the save.
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                key->accept();
                detach(close());
                return true;
            }
        }
        return QWidget::eventFilter(watched, event);
    }
    void showEvent(QShowEvent *event) override {
        QWidget::showEvent(event);
        // Put off by one turn of the event loop, so that the card is measured after the sheet has
        // placed it.
        QTimer::singleShot(0, this, [this] { fitCard(); });
    }
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ZidurezPalette p = ZidurezPalette::of(this);
        mvPaintShadows(painter, QRectF(rect()), 14, mvCardShadows(p));
        // The half pixel puts a one-pixel outline on the pixel centres, so it is drawn sharp.
        mvPaintOutlinedBox(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), p.border, p.surface, 14);
    }

private:
    bool unavailable() const {
        // No session may be shown or used in these cases: refreshContent() replaces it with a
        // notice, and close() leaves without saving.
        return !m_timer || !m_controller || !m_controller->user() || !m_timer->visible();
    }

    // Builds every state's widgets at once, in the order they stand on the card; refreshContent()
    // and refreshReview() choose which of them show. A new widget needs its visibility set there,
    // or it will stand in all states.
    void buildBody() {
        QWidget *b = m_body;
        m_unavailable = focusTimerLine(QStringLiteral("focus-timer-unavailable"), b);
        m_column->addWidget(m_unavailable);
        m_unavailableClose = focusTimerButton(FocusTimerViewTexts::tr("Close"), QStringLiteral("focus-timer-unavailable-close"),
                                              MvButtonVariant::secondary, b);
        m_unavailableClose->setOnPressed([this] { pop(); });
        m_column->addWidget(m_unavailableClose, 0, Qt::AlignLeft);

        m_session = new QWidget(b);
        auto *col = new QVBoxLayout(m_session);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(10);
        auto *modes = new QHBoxLayout();
        modes->setSpacing(8);
        m_free = focusTimerButton(FocusTimerViewTexts::tr("Free"), QStringLiteral("focus-timer-mode-free"),
                                  MvButtonVariant::secondary, m_session);
        m_free->setLeading(new ZidurezIcon(QStringLiteral("clock"), 14));
        m_free->setExpand(true);
        // The handler does not check for a running session or unlogged work; refreshContent()
        // keeps both mode buttons disabled in those cases.
        m_free->setOnPressed([this] { detach(m_timer->setMode(QStringLiteral("free"))); });
        m_pomodoro = focusTimerButton(QStringLiteral("Pomodoro"), QStringLiteral("focus-timer-mode-pomodoro"),
                                      MvButtonVariant::secondary, m_session);
        m_pomodoro->setLeading(new ZidurezIcon(QStringLiteral("target"), 14));
        m_pomodoro->setExpand(true);
        m_pomodoro->setOnPressed([this] { detach(m_timer->setMode(QStringLiteral("pomodoro"))); });
        modes->addWidget(m_free, 1);
        modes->addWidget(new GuidedTourAnchor(TourTarget::focusTimerPomodoro, m_pomodoro, nullptr, std::nullopt,
                                              m_timer->session().mode() == QLatin1String("free"), m_session),
                         1);
        col->addLayout(modes);
        m_description = focusTimerLine(QStringLiteral("focus-timer-description"), m_session);
        col->addWidget(m_description);
        m_clock = new MvTextLabel(QString(), m_session);
        m_clock->setObjectName(QStringLiteral("focus-timer-clock"));
        m_clock->setAlignment(Qt::AlignCenter);
        col->addWidget(m_clock);
        m_status = focusTimerLine(QStringLiteral("focus-timer-status"), m_session);
        m_status->setAlignment(Qt::AlignCenter);
        col->addWidget(m_status);
        m_logTo = focusTimerLine(QStringLiteral("focus-timer-log-to"), m_session);
        col->addWidget(m_logTo);
        // An empty layout that holds the picker's place between its heading and the hint, since
        // the picker is made later and can be replaced.
        m_pickerSlot = new QVBoxLayout();
        col->addLayout(m_pickerSlot);
        m_hint = focusTimerLine(QStringLiteral("focus-timer-hint"), m_session);
        col->addWidget(m_hint);

        auto *actionsBox = new QWidget(m_session);
        auto *actions = new MvWrapLayout(actionsBox);
        actions->setContentsMargins(0, 0, 0, 0);
        m_start = focusTimerButton(QString(), QStringLiteral("focus-timer-start"), MvButtonVariant::primary, actionsBox);
        m_start->setOnPressed([this] { detach(m_timer->toggle()); });
        m_startAnchor = new GuidedTourAnchor(TourTarget::focusTimerStart, m_start, nullptr, std::nullopt, true, actionsBox);
        actions->addWidget(m_startAnchor);
        m_log = focusTimerButton(FocusTimerViewTexts::tr("Log time"), QStringLiteral("focus-timer-log"),
                                 MvButtonVariant::secondary, actionsBox);
        m_log->setOnPressed([this] { detach(logTime()); });
        actions->addWidget(m_log);
        m_reset = new MvIconButton(MvGlyph{}, actionsBox);
        m_reset->setObjectName(QStringLiteral("focus-timer-reset"));
        m_reset->setChild(new ZidurezIcon(QStringLiteral("rotate-cw"), 16));
        m_reset->setButtonSize(32);
        m_reset->setTooltip(FocusTimerViewTexts::tr("Reset session"));
        m_reset->setOnPressed([this] {
            // With no work done there is nothing to lose, so the reset goes through at once.
            // Otherwise the press just opens the confirmation, and the reset itself waits for
            // discardAndReset().
            if (m_timer->session().workMs() == 0) {
                detach(m_timer->reset(false));
            } else {
                m_confirmDiscard = true;
                refresh();
            }
        });
        actions->addWidget(m_reset);
        col->addWidget(actionsBox);

        m_discard = new QWidget(m_session);
        m_discard->setObjectName(QStringLiteral("focus-timer-discard"));
        m_discard->setAutoFillBackground(false);
        auto *discard = new QVBoxLayout(m_discard);
        discard->setContentsMargins(10, 10, 10, 10);
        m_discardText = focusTimerLine(QStringLiteral("focus-timer-discard-text"), m_discard);
        discard->addWidget(m_discardText);
        auto *discardRow = new QHBoxLayout();
        m_keep = focusTimerButton(FocusTimerViewTexts::tr("Keep"), QStringLiteral("focus-timer-keep"),
                                  MvButtonVariant::ghost, m_discard);
        m_keep->setOnPressed([this] {
            m_confirmDiscard = false;
            refresh();
        });
        m_discardReset = focusTimerButton(FocusTimerViewTexts::tr("Discard and reset"), QStringLiteral("focus-timer-discard-reset"),
                                          MvButtonVariant::dangerSoft, m_discard);
        m_discardReset->setOnPressed([this] { detach(discardAndReset()); });
        discardRow->addWidget(m_keep);
        discardRow->addWidget(m_discardReset);
        discardRow->addStretch(1);
        discard->addLayout(discardRow);
        // The tint is a child of the panel it filters, so the two are destroyed together.
        m_discard->installEventFilter(new FocusDiscardTint(m_discard));
        col->addWidget(m_discard);

        // The review of a pending registration.
        m_review = new QWidget(m_session);
        m_review->setObjectName(QStringLiteral("focus-timer-review"));
        auto *review = new QVBoxLayout(m_review);
        review->setContentsMargins(0, 0, 0, 0);
        review->setSpacing(6);
        m_reviewTitle = focusTimerLine(QStringLiteral("focus-timer-review-title"), m_review);
        m_reviewLine = focusTimerLine(QStringLiteral("focus-timer-review-line"), m_review);
        m_reviewQueued = focusTimerLine(QStringLiteral("focus-timer-review-queued"), m_review);
        m_reviewStatus = focusTimerLine(QStringLiteral("focus-timer-review-status"), m_review);
        m_reviewRemote = focusTimerLine(QStringLiteral("focus-timer-review-remote"), m_review);
        for (MvTextLabel *l : {m_reviewTitle, m_reviewLine, m_reviewQueued, m_reviewStatus, m_reviewRemote}) review->addWidget(l);
        // refreshReview() decides which of these three buttons show. "Return time to the session"
        // and "Refresh and review" exclude each other, depending on whether the review is ready;
        // "Send now" belongs to a queued operation and can stand beside either.
        m_sendNow = focusTimerButton(FocusTimerViewTexts::tr("Send now"), QStringLiteral("focus-timer-send-now"),
                                     MvButtonVariant::primary, m_review);
        m_sendNow->setOnPressed([this] { detach(m_timer->sendNow()); });
        review->addWidget(m_sendNow, 0, Qt::AlignLeft);
        m_resolve = focusTimerButton(FocusTimerViewTexts::tr("Return time to the session"), QStringLiteral("focus-timer-resolve"),
                                     MvButtonVariant::secondary, m_review);
        m_resolve->setOnPressed([this] { detach(m_timer->resolve()); });
        review->addWidget(m_resolve, 0, Qt::AlignLeft);
        m_reviewButton = focusTimerButton(FocusTimerViewTexts::tr("Refresh and review"), QStringLiteral("focus-timer-review-button"),
                                          MvButtonVariant::secondary, m_review);
        m_reviewButton->setOnPressed([this] { detach(m_timer->review()); });
        review->addWidget(m_reviewButton, 0, Qt::AlignLeft);
        col->addWidget(m_review);

        m_noResource = focusTimerLine(QStringLiteral("focus-timer-no-resource"), m_session);
        col->addWidget(m_noResource);
        m_message = focusTimerLine(QStringLiteral("focus-timer-message"), m_session);
        col->addWidget(m_message);
        m_closeAnyway = focusTimerButton(FocusTimerViewTexts::tr("Close without saving"), QStringLiteral("focus-timer-close-anyway"),
                                         MvButtonVariant::ghost, m_session);
        // Leaves without another attempt to save; the button is offered after close() has failed
        // to store the session.
        m_closeAnyway->setOnPressed([this] { pop(); });
        col->addWidget(m_closeAnyway, 0, Qt::AlignLeft);
        m_invalidTotal = focusTimerLine(QStringLiteral("focus-timer-invalid-total"), m_session);
        col->addWidget(m_invalidTotal);
        m_noStorage = focusTimerLine(QStringLiteral("focus-timer-no-storage"), m_session);
        col->addWidget(m_noStorage);
        m_column->addWidget(m_session);
        // Takes up the spare height, so that a short body stays at the top.
        m_column->addStretch(1);
    }

    // Logs the session's work on its task and says so: the task and the minutes.
    QCoro::Task<> logTime() {
        QPointer<FocusTimerDialog> self(this);
        // Task and work are read before the registration, because logging the time may change the
        // session they come from, and the toast has to name what was logged.
        const std::optional<TaskItem> task = m_timer->selectedTask();
        const qint64 worked = m_timer->session().workMs();
        auto registration = m_timer->registerTime();
        const bool logged = co_await std::move(registration);
        // A record still pending means the log is not settled: the review panel tells of it, and a
        // success toast would say too much.
        if (!self || !logged || !task || !m_timer || m_timer->hasPendingRecord()) co_return;
        // Rounded to the nearest minute, but at least 1. 90,000 ms gives 120,000 / 60,000 = 2,
        // 89,999 ms gives 1, and 10,000 ms would give 0 and is raised to 1.
        const qint64 minutes = std::max<qint64>(1, (worked + 30'000) / 60'000);
        MvToastOptions options;
        options.tone = MvTone::success;
        MvToast::show(this, FocusTimerViewTexts::tr("Logged %1 min to %2").arg(QString::number(minutes), task->title()), options);
    }

    QCoro::Task<> discardAndReset() {
        QPointer<FocusTimerDialog> self(this);
        // `true` stands for the user's consent given in the confirmation; the reset button passes
        // false when there is no work to discard.
        auto reset = m_timer->reset(true);
        const bool saved = co_await std::move(reset);
        if (!self) co_return;
        // If the reset did not go through, the question stays open and the user can try again or
        // keep the time.
        if (saved) m_confirmDiscard = false;
        refresh();
    }

    // A missing text hides the line, and its old content stays until the next text. An empty text
    // is still a text and leaves the line visible.
    void setLine(MvTextLabel *label, const std::optional<QString> &text, const MvTextStyle &style) {
        label->setVisible(text.has_value());
        if (!text) return;
        label->setStyle(style);
        label->setText(*text);
    }

    // Called on every refresh, so a picker for the same task is kept: what the user is typing and
    // an open list survive. The object name carries the task's id and serves as the key.
    void rebuildPicker(const std::vector<TaskItem> &tasks, const std::optional<TaskItem> &selected, bool enabled) {
        const QString key = QStringLiteral("timer-task-") + (selected ? selected->id() : QString());
        if (m_picker && m_picker->objectName() == key) {
            m_picker->setTasks(tasks);
            m_picker->field()->setFieldEnabled(enabled);
            return;
        }
        // Deleted later and not at once, because the way here can start inside the picker itself:
        // choose() sets the task, and the timer's change refreshes the dialog.
        if (m_picker) m_picker->deleteLater();
        QPointer<FocusTimerController> timer(m_timer.data());
        // The route is the list's host, so the list may reach beyond the card; the dialog stands
        // in if the route is gone. The callback holds the timer rather than the dialog, and does
        // nothing once the timer is destroyed.
        m_picker = new TimerTaskPicker(tasks, selected, enabled, [timer](const TaskItem &task) {
            if (timer) detach(timer->setTask(task.id()));
        }, m_route ? m_route.data() : static_cast<QWidget *>(this), m_session);
        m_pickerSlot->addWidget(m_picker);
    }

    // Covers three cases: nothing pending hides everything, a pending record without its operation
    // leaves just the notice, and an operation opens the review panel.
    void refreshReview(const ZidurezPalette &p) {
        const std::optional<PendingOperation> op = m_timer->pendingOperation();
        m_review->setVisible(op.has_value());
        m_noResource->setVisible(!op && m_timer->hasPendingRecord());
        if (m_noResource->isVisible()) {
            setLine(m_noResource, FocusTimerViewTexts::tr("A log is pending review, but its resource isn't available."),
                    MvText::small(p.textSecondary));
        }
        if (!op) return;
        // The operation's stored data is JSON, so its types are checked before use. An id that is
        // not a string matches no task and ends in the "no longer available" branch.
        const Json taskId = DurableQueue::fieldValue(op->base(), "focusTaskId");
        std::optional<TaskItem> task;
        for (const TaskItem &t : m_timer->choosableTasks()) {
            if (taskId.is_string() && t.id() == toQString(taskId.get<std::string>())) task = t;
        }
        // The task is gone or can't be chosen any more: the title line explains it, and the other
        // lines and all three buttons are hidden, so nothing can be sent or resolved from this
        // panel.
        if (!task) {
            setLine(m_reviewTitle, FocusTimerViewTexts::tr("This session's resource is no longer available."),
                    MvText::small(p.textSecondary));
            for (MvTextLabel *l : {m_reviewLine, m_reviewQueued, m_reviewStatus, m_reviewRemote}) l->hide();
            m_resolve->hide();
            m_reviewButton->hide();
            m_sendNow->hide();
            return;
        }
        setLine(m_reviewTitle, FocusTimerViewTexts::tr("Log to review"), MvText::body(p.text, 600));
        const Json delta = DurableQueue::fieldValue(op->base(), "deltaMs");
        // A duration that is missing or not a whole number is named as unavailable instead of
        // being shown as zero.
        const QString duration = delta.is_number_integer() ? focusTimerText(delta.get<qint64>())
                                                           : FocusTimerViewTexts::tr("Duration unavailable");
        setLine(m_reviewLine, task->title() + QStringLiteral(" · ") + duration, MvText::small(p.textSecondary));
        setLine(m_reviewQueued,
                op->phase() == PendingPhase::queued
                    ? std::optional<QString>(FocusTimerViewTexts::tr("This time is saved but hasn't been sent yet."))
                    : std::nullopt,
                MvText::small(p.textSecondary));
        m_sendNow->setVisible(op->phase() == PendingPhase::queued);
        m_sendNow->setActionEnabled(m_timer->canSendNow());
        // Until the review is ready there is no receipt status or remote time to show, and the
        // button offers to fetch them instead of resolving.
        const bool ready = m_timer->reviewReady();
        setLine(m_reviewStatus, ready ? std::optional<QString>(focusReceiptStatusText(m_timer->receiptStatus().value_or(QString())))
                                      : std::nullopt,
                MvText::small(p.text));
        std::optional<QString> remote;
        if (ready) {
            const std::optional<Json> elapsed = m_timer->remoteTimerElapsed();
            // The remote value may carry a fraction, so it is read as a double and cut down to
            // whole milliseconds: 90,500.7 becomes 90,500.
            remote = FocusTimerViewTexts::tr("Current remote time: ")
                     + (elapsed && elapsed->is_number() ? focusTimerText(qint64(std::floor(elapsed->get<double>())))
                                                        : FocusTimerViewTexts::tr("Unavailable"));
        }
        setLine(m_reviewRemote, remote, MvText::small(p.textSecondary));
        m_resolve->setVisible(ready);
        m_resolve->setActionEnabled(!m_timer->busy());
        m_reviewButton->setVisible(!ready);
        m_reviewButton->setActionEnabled(!m_timer->busy());
    }

    // Safe to call as often as changes arrive, since the widgets are rewritten from the current
    // state. Once the timer is gone the card keeps its last content.
    void refresh() {
        if (!m_timer) return;
        QWidget *focused = QApplication::focusWidget();
        // Noted before the content changes, because hiding a focused widget makes Qt move the
        // focus elsewhere. A focus outside the card, or on the card itself, is not recorded and so
        // is left alone.
        const QPointer<QWidget> held(focused && isAncestorOf(focused) ? focused : nullptr);
        refreshContent();
        keepFocusAfter(held);
    }

    // A control that had the keys and left with the change (the review's button once the log is
    // settled) hands them to what took its place, else to the dialog itself: never on to whatever
    // comes next, such as the task field, where the next key would overwrite the task's title.
    void keepFocusAfter(const QPointer<QWidget> &held) {
        // Null when no control of the card had the keys or when that control has been deleted.
        // isVisibleTo() asks about the widgets up to the card, so it also answers rightly while
        // the dialog itself is not on screen.
        if (!held || held->isVisibleTo(this)) return;
        if (m_review->isAncestorOf(held) && m_review->isVisibleTo(this)) {
            // The first button that is both shown and enabled gets the keys, with resolving ahead
            // of reviewing and reviewing ahead of sending.
            for (MvButton *action : {m_resolve, m_reviewButton, m_sendNow}) {
                if (action->isVisibleTo(this) && action->isActive()) {
                    action->setFocus(Qt::OtherFocusReason);
                    return;
                }
            }
        }
        setFocus(Qt::OtherFocusReason);
    }

    // Copies the state of timer and session into the widgets. Visibility has to be settled before
    // fitCard() at the end, which measures what shows.
    void refreshContent() {
        const ZidurezPalette p = ZidurezPalette::of(this);
        const FocusTimerController &t = *m_timer;
        const bool gone = unavailable();
        m_title->setStyle(MvText::heading(p.text));
        m_title->setText(FocusTimerViewTexts::tr("Your focus session"));
        // Disabled in the same cases in which close() would return without doing anything.
        m_closeIcon->setActionEnabled(!t.busy() && !m_closing);
        m_unavailable->setVisible(gone);
        m_unavailableClose->setVisible(gone);
        m_session->setVisible(!gone);
        // The early return also protects the code below, which uses the controller without
        // checking it again; unavailable() covers a null one.
        if (gone) {
            setLine(m_unavailable, FocusTimerViewTexts::tr("Access unavailable"), MvText::body(p.text));
            return;
        }
        const FocusSession &s = t.session();
        const bool locked = focusTimerLocked(t, m_closing);
        const bool pomodoro = s.mode() == QLatin1String("pomodoro");
        // Mode can be switched just before any work exists: a paused session with logged-off
        // seconds still counts as begun, because its workMs() is not zero.
        const bool fresh = !s.running() && s.workMs() == 0;
        for (MvButton *mode : {m_free, m_pomodoro}) mode->setActionEnabled(!locked && fresh);
        m_free->setVariant(pomodoro ? MvButtonVariant::secondary : MvButtonVariant::primary);
        m_pomodoro->setVariant(pomodoro ? MvButtonVariant::primary : MvButtonVariant::secondary);
        setLine(m_description,
                pomodoro ? FocusTimerViewTexts::tr("25 minutes of focus and 5 of break. You start each block.")
                         : FocusTimerViewTexts::tr("Work at your own pace, with no time limit."),
                MvText::small(p.textSecondary));
        MvTextStyle clockStyle = MvText::display(p.text);
        clockStyle.size = 60;
        clockStyle.weight = 600;
        clockStyle.letterSpacing = -3;
        clockStyle.lineHeight = 1.1;
        m_clock->setStyle(clockStyle);
        m_clock->setText(focusTimerText(focusClockValue(s)));
        QString status;
        if (pomodoro) {
            status = focusModeLabel(s) + QStringLiteral(" · ")
                     + (s.rounds() == 1 ? FocusTimerViewTexts::tr("1 block completed")
                                        : FocusTimerViewTexts::tr("%1 blocks completed").arg(s.rounds()));
        } else {
            status = s.running() ? FocusTimerViewTexts::tr("Session in progress") : FocusTimerViewTexts::tr("Ready when you are");
        }
        setLine(m_status, status, MvText::small(p.textSecondary));
        setLine(m_logTo, FocusTimerViewTexts::tr("Log time to"), MvText::small(p.textSecondary, 600));
        const std::vector<TaskItem> tasks = t.choosableTasks();
        std::optional<TaskItem> selected;
        // A task that has left the choosable ones is not found, and the picker then stands empty
        // although the session still names it.
        for (const TaskItem &task : tasks) {
            if (task.id() == s.taskId()) selected = task;
        }
        // The task is fixed once there is unlogged work. The exception is a session whose task is
        // gone: another may be chosen, since its time could not be assigned otherwise. A running
        // session has to be paused first in either case.
        rebuildPicker(tasks, selected, !locked && !s.running() && (s.workMs() == 0 || !selected));
        setLine(m_hint,
                s.workMs() == 0 ? FocusTimerViewTexts::tr("Break time isn't added to time worked.")
                                : focusTimerText(s.workMs())
                                      + FocusTimerViewTexts::tr(" of work not yet logged. Save or reset before switching mode or task."),
                MvText::small(p.textSecondary));
        m_start->setLabel(s.running() ? FocusTimerViewTexts::tr("Pause") : FocusTimerViewTexts::tr("Start"));
        // The icon is a new widget each time, so it is replaced only when the running state flips
        // and not on every refresh. The starting value -1 equals neither state, so the first
        // refresh always sets one.
        if (m_startShowsRunning != int(s.running())) {
            m_startShowsRunning = int(s.running());
            m_start->setLeading(new ZidurezIcon(s.running() ? QStringLiteral("pause") : QStringLiteral("play"), 14));
        }
        m_start->setActionEnabled(!locked);
        m_log->setActionEnabled(!locked && t.canRegister());
        m_reset->setActionEnabled(!locked);
        // Stays open across refreshes until the user keeps the time or a reset succeeds.
        m_discard->setVisible(m_confirmDiscard);
        if (m_confirmDiscard) {
            setLine(m_discardText, FocusTimerViewTexts::tr("You have unlogged time. Discard it?"), MvText::small(p.text));
            m_discardReset->setActionEnabled(!locked);
        }
        refreshReview(p);
        setLine(m_message, t.message(), MvText::small(kFocusWarning));
        // The flag is not cleared after a failed save, so the way out remains for the rest of the
        // dialog's life, apart from moments when the timer is busy.
        m_closeAnyway->setVisible(m_saveFailedOnClose && !t.busy());
        setLine(m_invalidTotal,
                t.invalidTaskTotal()
                    ? std::optional<QString>(FocusTimerViewTexts::tr(
                          "The task's time is invalid. Check the task before logging this session."))
                    : std::nullopt,
                MvText::small(kFocusWarning));
        // Both the store and the origin are needed; with either missing, the faint line at the
        // bottom tells the user.
        const bool durable = m_controller->workspaceStore() && m_controller->workspaceOrigin();
        setLine(m_noStorage,
                durable ? std::nullopt
                        : std::optional<QString>(FocusTimerViewTexts::tr("Durable storage isn't available in this session.")),
                MvText::caption(p.textFaint));
        fitCard();
    }

    // The sheet places the card once; lines that come and go keep it sized to its content.
    void fitCard() {
        auto *sheet = qobject_cast<TaskToolSheet *>(parentWidget());
        // Also the way out for the refresh in the constructor, when the card has no parent yet.
        // The first real fit comes from showEvent().
        if (!sheet || sheet->size().isEmpty()) return;
        // A panel hidden just now (the review after a log went through) leaves the layouts' last
        // measure in place until they hear of it: the height is measured afresh.
        m_session->layout()->invalidate();
        m_session->updateGeometry();
        m_column->activate();
        // A bottom sheet reaches the window's edges, a centred card keeps 24 free around it.
        const int margin = sheet->bottomSheet() ? 0 : 24;
        const int w = width() > 0 ? width() : std::min(520, sheet->width() - 2 * margin);
        // In a sheet 800 high, content of 390 stands at (800 - 390) / 2 = 205. In one of 500,
        // content of 600 is held to 452 and starts at 24; as a bottom sheet it may take all 500.
        // The floor of 120 wins even over a lower sheet.
        const int h = std::max(120, std::min(sizeHint().height(), sheet->height() - 2 * margin));
        const int y = sheet->bottomSheet() ? sheet->height() - h : (sheet->height() - h) / 2;
        setGeometry((sheet->width() - w) / 2, y, w, h);
    }

    QPointer<FocusTimerController> m_timer;
    QPointer<ZidurezController> m_controller;
    // Held as a plain widget: the filter still hears events while the route's widget part is destroyed.
    QPointer<QWidget> m_route;
    // Set by a reset with work at stake, cleared by "Keep" or by a successful discard.
    bool m_confirmDiscard = false;
    bool m_closing = false;
    bool m_saveFailedOnClose = false;
    // The running state the start button's icon shows: 0, 1, or -1 before the first refresh.
    int m_startShowsRunning = -1;

    MvTextLabel *m_title = nullptr;
    MvIconButton *m_closeIcon = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_column = nullptr;
    MvTextLabel *m_unavailable = nullptr;
    MvButton *m_unavailableClose = nullptr;
    QWidget *m_session = nullptr;
    MvButton *m_free = nullptr;
    MvButton *m_pomodoro = nullptr;
    MvTextLabel *m_description = nullptr;
    MvTextLabel *m_clock = nullptr;
    MvTextLabel *m_status = nullptr;
    MvTextLabel *m_logTo = nullptr;
    QVBoxLayout *m_pickerSlot = nullptr;
    // Guarded, because the picker is replaced when the task changes and the old one is deleted
    // later.
    QPointer<TimerTaskPicker> m_picker;
    MvTextLabel *m_hint = nullptr;
    MvButton *m_start = nullptr;
    GuidedTourAnchor *m_startAnchor = nullptr;
    MvButton *m_log = nullptr;
    MvIconButton *m_reset = nullptr;
    QWidget *m_discard = nullptr;
    MvTextLabel *m_discardText = nullptr;
    MvButton *m_keep = nullptr;
    MvButton *m_discardReset = nullptr;
    QWidget *m_review = nullptr;
    MvTextLabel *m_reviewTitle = nullptr;
    MvTextLabel *m_reviewLine = nullptr;
    MvTextLabel *m_reviewQueued = nullptr;
    MvTextLabel *m_reviewStatus = nullptr;
    MvTextLabel *m_reviewRemote = nullptr;
    MvButton *m_resolve = nullptr;
    MvButton *m_reviewButton = nullptr;
    MvButton *m_sendNow = nullptr;
    MvTextLabel *m_noResource = nullptr;
    MvTextLabel *m_message = nullptr;
    MvButton *m_closeAnyway = nullptr;
    MvTextLabel *m_invalidTotal = nullptr;
    MvTextLabel *m_noStorage = nullptr;
};

} // namespace

// Completes when the dialog closes, or at once if the context or the timer is null.
QCoro::Task<> showFocusTimerDialog(QWidget *context, FocusTimerController *timer) {
    if (!context || !timer) co_return;
    // The builder gets a guarded pointer and returns no widget if the timer is gone by the time it
    // runs.
    QPointer<FocusTimerController> owner(timer);
    MvDialogRoute::Builder builder = [owner](MvDialogRoute &route) -> QWidget * {
        if (!owner) return nullptr;
        auto *dialog = new FocusTimerDialog(*owner, route);
        return new TaskToolSheet(route, dialog, 520, true);
    };
    auto dialog = showMvDialog<bool>(context, std::move(builder), false);
    co_await std::move(dialog);
}

// ---- the bar ------------------------------------------------------------------------------------------

FocusTimerBar::FocusTimerBar(ZidurezController &controller, QString groupId, AppContext *context, QWidget *parent)
    : QWidget(parent), m_controller(&controller), m_context(context), m_groupId(std::move(groupId)),
      m_timer(std::make_unique<FocusTimerController>(controller, m_groupId)) {
    setObjectName(QStringLiteral("focus-timer-bar"));
    auto *row = new QHBoxLayout(this);
    // The shadow is painted inside the widget, so its room is part of the margins. paintEvent()
    // takes the same room off again to find the box; the two have to change together.
    const QMargins room = shadowRoom();
    row->setContentsMargins(room.left() + 4, room.top() + 2, room.right() + 4, room.bottom() + 2);
    row->setSpacing(4);
    m_openArea = new MvPressable(this);
    m_openArea->setObjectName(QStringLiteral("focus-timer-open"));
    m_openArea->setToolTip(FocusTimerViewTexts::tr("Open focus timer"));
    m_openArea->setOnTap([this] { detach(open()); });
    auto *inner = new QHBoxLayout(m_openArea);
    inner->setContentsMargins(8, 0, 8, 0);
    inner->setSpacing(8);
    m_modeIconName = QStringLiteral("clock");
    m_modeIcon = new ZidurezIcon(m_modeIconName, 16);
    inner->addWidget(m_modeIcon);
    m_clock = new MvTextLabel(QString(), m_openArea);
    m_clock->setObjectName(QStringLiteral("focus-timer-bar-clock"));
    m_clock->setMaxLines(1);
    // A label draws its line at its top: kept at its own height, the texts stand on the play
    // button's middle line rather than above it.
    inner->addWidget(m_clock, 0, Qt::AlignVCenter);
    m_modeLabel = new MvTextLabel(QString(), m_openArea);
    m_modeLabel->setObjectName(QStringLiteral("focus-timer-bar-mode"));
    m_modeLabel->setMaxLines(1);
    inner->addWidget(m_modeLabel, 0, Qt::AlignVCenter);
    inner->addWidget(new ZidurezIcon(QStringLiteral("chevron-down"), 13));
    row->addWidget(new GuidedTourAnchor(TourTarget::focusTimerOpen, m_openArea, nullptr, std::nullopt, true, this));
    m_play = new MvIconButton(MvGlyph{}, this);
    m_play->setObjectName(QStringLiteral("focus-timer-play"));
    m_play->setButtonSize(40);
    // Starts or pauses straight from the bar, without the dialog; refresh() disables the button
    // whenever that isn't allowed.
    m_play->setOnPressed([this] { detach(m_timer->toggle()); });
    row->addWidget(m_play);

    connect(m_timer.get(), &FocusTimerController::changed, this, &FocusTimerBar::refresh);
    // The first refresh runs before the session is loaded, and gives the labels and the play
    // button their initial content.
    refresh();
    // Started once the bar hangs in its window, where the engine's context and lifecycle are found.
    QTimer::singleShot(0, this, &FocusTimerBar::start);
}

void FocusTimerBar::start() {
    // Both the queued call from the constructor and showEvent() come here, and the flag lets just
    // one of them through. Without it there would be two tickers and two loads.
    if (m_started || !m_controller) return;
    m_started = true;
    // A context given to the constructor is preferred; the lookup needs the bar's place in the
    // widget tree.
    if (!m_context) m_context = AppContext::of(this);
    // The queues have to be in place before load() below starts to use the timer.
    if (m_context) m_timer->setDemoQueues(&m_context->focusDemoQueues());
    zengine::Engine *engine = m_context && m_context->engine() ? m_context->engine() : zengine::Engine::of(this);
    if (engine) {
        connect(engine, &zengine::Engine::lifecycleStateChanged, this, &FocusTimerBar::lifecycleChanged);
    }
    detach(m_timer->load());
    QPointer<FocusTimerBar> self(this);
    // The callback checks the bar before it ticks, so a call that comes after its destruction does
    // nothing. The handle is kept because the destructor ends the ticking through it.
    m_ticker = m_controller->clock().periodic(std::chrono::seconds(1), [self] {
        if (self) self->m_timer->tick();
    });
}

void FocusTimerBar::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    start();
}

FocusTimerBar::~FocusTimerBar() {
    // The ticker goes first, so that no tick changes the session while it is being saved.
    m_ticker.reset();
    // The flush below may emit changed, and refresh() must not run on a bar that is being torn
    // down.
    disconnect(m_timer.get(), nullptr, this, nullptr);
    // Started before the timer lets go: a running session is stored with its latest time.
    detach(m_timer->flush());
    // Has to follow the flush, which still needs a working timer to begin its save.
    m_timer->dispose();
}

bool FocusTimerBar::shownAt(double windowWidth) const {
    // The bar wants both a window at least 640 wide and a timer the user may see; at 639 it is
    // left out. The caller does the hiding.
    return windowWidth >= 640 && m_timer->visible();
}

void FocusTimerBar::lifecycleChanged(zengine::AppLifecycleState state) {
    // Every state but Resumed stores the session, since the app may be ended from there without
    // another chance to save.
    if (state != zengine::AppLifecycleState::Resumed) detach(m_timer->flush());
}

QCoro::Task<> FocusTimerBar::open() {
    // One dialog at a time: a second tap while one is open does nothing, and neither does a tap
    // before the session is loaded.
    if (m_open || m_timer->loading()) co_return;
    QPointer<FocusTimerBar> self(this);
    m_open = true;
    auto dialog = showFocusTimerDialog(this, m_timer.get());
    co_await std::move(dialog);
    // The dialog can outlast the bar, so the flag is written only if the bar still exists.
    if (self) self->m_open = false;
}

QMargins FocusTimerBar::shadowRoom() { return mvCardShadowRoom(); }

QSize FocusTimerBar::sizeHint() const {
    const QSize room = QSize(0, 0).grownBy(shadowRoom());
    const QSize inner = layout() ? layout()->sizeHint() : QSize(196, 44) + room;
    // The layout's size already contains the shadow room through its margins, so the minimum of
    // 176 by 44 gets it added before the two are compared.
    return QSize(std::max(176 + room.width(), inner.width()), std::max(44 + room.height(), inner.height()));
}

void FocusTimerBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ZidurezPalette p = ZidurezPalette::of(this);
    const QRectF box(rect().marginsRemoved(shadowRoom()));
    mvPaintShadows(painter, box, 10, mvCardShadows(p));
    mvPaintOutlinedBox(painter, box, p.border, p.surface, 10);
}

void FocusTimerBar::refresh() {
    const ZidurezPalette p = ZidurezPalette::of(this);
    const FocusTimerController &t = *m_timer;
    const FocusSession &s = t.session();
    const QString iconName = s.mode() == QLatin1String("pomodoro") ? QStringLiteral("target") : QStringLiteral("clock");
    // Swapped in place only when the mode changes; replaceWidget() keeps the icon's position at
    // the front of the row.
    if (iconName != m_modeIconName) {
        auto *icon = new ZidurezIcon(iconName, 16);
        m_openArea->layout()->replaceWidget(m_modeIcon, icon);
        m_modeIcon->deleteLater();
        m_modeIcon = icon;
        m_modeIconName = iconName;
    }
    MvTextStyle clock = MvText::title(p.text);
    clock.size = 16;
    m_clock->setStyle(clock);
    m_clock->setText(focusTimerText(focusClockValue(s)));
    MvTextStyle mode = MvText::caption(p.textSecondary);
    mode.size = 10;
    m_modeLabel->setStyle(mode);
    m_modeLabel->setText(focusModeLabel(s));
    m_openArea->setActionEnabled(!t.loading());
    // As in the dialog, the icon is rebuilt only when the running state flips.
    if (m_playShowsRunning != int(s.running())) {
        m_playShowsRunning = int(s.running());
        m_play->setChild(new ZidurezIcon(s.running() ? QStringLiteral("pause") : QStringLiteral("play"), 16));
    }
    m_play->setTooltip(s.running() ? FocusTimerViewTexts::tr("Pause timer") : FocusTimerViewTexts::tr("Start timer"));
    // A pending record blocks the play button but not the open area, so the user can still reach
    // the dialog and settle it there.
    m_play->setActionEnabled(!t.loading() && !t.busy() && !t.hasPendingRecord());
    // A longer clock widens the pill: whoever placed it places it again, from its edge.
    QWidget *slot = parentWidget();
    // The bar does not resize itself; it asks through sizeWanted. Comparing with the actual size
    // keeps the ticks that leave the width alone from causing a new layout each second.
    if (slot && slot->isVisible() && sizeHint() != size()) emit sizeWanted();
}

} // namespace zidurez
