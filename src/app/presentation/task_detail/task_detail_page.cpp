// The task detail's page: built once, then updated in place on every notification of the
// controller and of the two holders, so pickers and fields keep their state and focus.

#include "app/presentation/task_detail/task_detail.h"

#include "app/core/detach.h"
#include "app/editor/editor_chrome.h"
#include "app/editor/editor_keyboard_box.h"
#include "app/editor/native/editor_flag.h"
#include "app/editor/native/codec/task_content_gate.h"
#include "app/editor/native_content_view.h"
#include "app/editor/resource_editor.h"
#include "app/presentation/documents/back_references_section.h"
#include "app/presentation/common/create_failure_notice.h"
#include "app/presentation/documents/resource_history.h"
#include "app/presentation/documents/resource_presence_badge.h"
#include "app/l10n/formatting.h"
#include "app/presentation/canvas/embedded_pieces.h"
#include "app/presentation/common/list_view_parts.h"
#include "app/presentation/documents/paper_layout.h"
#include "app/presentation/documents/rich_content.h"
#include "app/presentation/task_detail/subtasks_editor.h"
#include "app/presentation/task_detail/workflow_toggle.h"
#include "app/presentation/task_tools/notes_thread.h"
#include "app/presentation/task_tools/task_assignee_picker.h"
#include "app/presentation/task_tools/task_context_menu.h"
#include "app/presentation/task_tools/task_inline_fields.h"
#include "app/presentation/task_tools/task_recurrence_picker.h"
#include "app/presentation/task_tools/task_status_visuals.h"
#include "app/presentation/task_tools/task_tag_picker.h"
#include "app/presentation/ui/zidurez_icon.h"
#include "app/presentation/zidurez_app/entity_state.h"
#include "app/state/task_tools/task_recurrence.h"
#include "app/state/task_tools/task_schedule.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/taskwindow/task_window_mirror.h"
#include "app/ui/mv_plain_label.h"
#include "app/ui/mv_autosave.h"
#include "app/ui/mv_bare_scroll.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_combobox.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_observable.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_pressable.h"
#include "app/ui/mv_row_status.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_toggle.h"
#include "app/ui/zidurez_palette.h"
#include "app/ui/mv_tokens.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zidurez {

namespace {

// Empties a slot of the page whose widgets are made again; they go once their events are done.
void dropSlotWidgets(QVBoxLayout *slot) {
    // Taking the first item until none is left empties the slot whatever it holds. The widgets
    // can't be deleted on the spot, because the call may come from one of them: the click on the
    // TapToEditContent placeholder runs _refresh, which ends up here dropping that same
    // placeholder.
    while (QLayoutItem *item = slot->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // The widget stays a child of its area until the event loop deletes it. Unless it were
            // hidden, it would still be drawn at its old place, over the replacement that the
            // caller adds right after.
            w->hide();
            w->deleteLater();
        }
        // takeAt hands the layout item over to the caller. Deleting the item frees only the
        // layout's wrapper, not the widget inside, which has its own deleteLater.
        delete item;
    }
}

// Rich text read in the page, its mentions opened through `opener`.
ZidurezRichContent *makeRichRead(const QString &html, ZidurezController *controller,
                                 const std::function<void(const QString &, const QString &)> &opener, QWidget *parent) {
    ZidurezRichContent::Options read;
    // Both callbacks are reduced to a type and an id, so tasks and documents opened from rich text
    // reach the same opener as references in the native view, which is openContentReference.
    read.onOpenTask = [opener](TaskItem task) { opener(QStringLiteral("task"), task.id()); };
    read.onOpenDocument = [opener](TaskDocument document) { opener(QStringLiteral("document"), document.id()); };
    return new ZidurezRichContent(html, controller, read, parent);
}

QLabel *detailPagePlainLabel(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    // Group titles, sprint names and other text entered by users pass through this label. With the
    // format fixed to plain text, QLabel doesn't guess at markup, and a title such as <b>Plan</b>
    // shows its characters as typed.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QFrame *detailPageDivider(QWidget *parent) {
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    // A horizontal line with a plain shadow is drawn in the foreground colour of the widget's
    // palette, so the divider gets its colour through the same helper as the text labels.
    setDetailTextColour(line, ZidurezPalette::of(parent).rowLine());
    return line;
}

QLabel *sectionTitle(const QString &text, QWidget *parent) {
    QLabel *label = detailPagePlainLabel(text, parent);
    mvSetFontLook(label, QFont::DemiBold);
    return label;
}

QString urgencyText(const std::optional<QString> &urgency) {
    if (!urgency) return TaskDetail::tr("Not set");
    // The fallback below reads the first entry, so this code relies on the list holding at least
    // one option and on the lowest urgency coming first in it.
    const std::vector<TaskUrgencyOption> options = taskUrgencyOptions();
    for (const TaskUrgencyOption &option : options)
        if (option.value == *urgency) return option.label;
    // A value this client does not know reads as the lowest urgency.
    return options.front().label;
}

} // namespace

// An icon and a label in the icon's colour: a read-only status or urgency.
class PropValue : public QWidget {
public:
    explicit PropValue(QWidget *parent = nullptr) : QWidget(parent) {
        m_layout = new QHBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(6);
        m_label = new QLabel(this);
        m_label->setTextFormat(Qt::PlainText);
        m_layout->addWidget(m_label, 1);
    }
    // Called on every refresh for both the menu face and its read-only twin. The icon is made
    // again only when its name or colour changed, or on the first call, when there is none yet;
    // label, tooltip and text colour are cheap enough to set each time.
    void set(const QString &icon, const QColor &color, const QString &text) {
        if (!m_icon || m_iconName != icon || m_color != color) {
            // Deleting a widget also takes it out of its layout, so inserting the new icon at
            // index 0 keeps it in front of the label instead of adding a second one.
            delete m_icon;
            m_icon = new ZidurezIcon(icon, 14, color, {}, this);
            m_layout->insertWidget(0, m_icon);
            m_iconName = icon;
            m_color = color;
        }
        // The text is cut at a fixed 260 pixels, measured with the label's font at this moment,
        // and not at the width of the widget. Resizing the page therefore never cuts it again; the
        // whole text stays in the tooltip.
        m_label->setText(m_label->fontMetrics().elidedText(text, Qt::ElideRight, 260));
        m_label->setToolTip(text);
        setDetailTextColour(m_label, color);
    }
    // Read from the tooltip because the label itself may hold only the shortened text.
    QString text() const { return m_label->toolTip(); }

private:
    QHBoxLayout *m_layout;
    QLabel *m_label;
    ZidurezIcon *m_icon = nullptr;
    QString m_iconName;
    QColor m_color;
};

namespace {

// One line whatever its width: the page's height never depends on where the overline is cut.
class OverlineLabel : public MvTextLabel {
public:
    explicit OverlineLabel(QWidget *parent) : MvTextLabel(QString(), parent) {}
    bool hasHeightForWidth() const override { return false; }
};

// The clickable face of a status or urgency menu: the value and a chevron on a bare paper value.
QWidget *menuFace(PropValue **value, const QString &tooltip, std::function<void()> open, QWidget *parent) {
    // The row has no parent here, since PaperBare receives it as its content below. The value is
    // handed out through the pointer argument, yet both menus in _buildPage let it go: the face
    // belongs to the menu button, and faceValue looks it up again at each refresh.
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(4);
    *value = new PropValue(row);
    layout->addWidget(*value);
    layout->addWidget(new ZidurezIcon(QStringLiteral("chevron-down"), 14, std::nullopt, {}, row));
    auto *face = new PaperBare(row, std::move(open), parent);
    face->setToolTip(tooltip);
    face->setAccessibleName(tooltip);
    return face;
}

// Finds the PropValue that menuFace put inside a menu's trigger. The result is null when there is
// no button, no trigger or no such child, and the callers then skip the update.
PropValue *faceValue(MvMenuButton *button) {
    if (!button || !button->trigger()) return nullptr;
    // PropValue has no meta-object of its own, so findChild<PropValue *> would take the first
    // widget of any kind (the face's row): look for the value itself.
    for (QWidget *child : button->trigger()->findChildren<QWidget *>())
        if (auto *value = dynamic_cast<PropValue *>(child)) return value;
    return nullptr;
}

} // namespace

namespace {

// The icon and label of a property row, moved down so that the label's first line stands level with
// the first line of the value, whatever its controls' heights (a menu face, a select, a switch, the
// tag field) and wherever the value's layout puts them.
class FieldHead : public QWidget {
public:
    // Without a separate line widget the label is aligned to the whole value. The line must be the
    // value itself or a descendant of it, because both the loop below and the mapping in realign
    // climb from the line up to the value.
    FieldHead(const QString &icon, const QString &label, QWidget *value, QWidget *line, int lineHeight, QWidget *parent)
        : QWidget(parent), m_value(value), m_line(line ? line : value), m_lineHeight(lineHeight) {
        setObjectName(QStringLiteral("task-detail-row-head"));
        setFixedWidth(int(MvTokens::px(parent, 150)));
        m_layout = new QHBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(6);
        auto *iconColumn = new QVBoxLayout;
        iconColumn->setContentsMargins(0, 0, 0, 0);
        iconColumn->setSpacing(0);
        m_iconGap = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
        iconColumn->addSpacerItem(m_iconGap);
        iconColumn->addWidget(new ZidurezIcon(icon, 14, ZidurezPalette::of(this).textFaint, {}, this));
        iconColumn->addStretch(1);
        m_layout->addLayout(iconColumn);
        m_text = detailPagePlainLabel(label, this);
        m_text->setObjectName(QStringLiteral("task-detail-row-label"));
        setDetailTextColour(m_text, ZidurezPalette::of(this).textSecondary);
        m_layout->addWidget(m_text, 1, Qt::AlignTop);
        // Watches the line, each widget between it and the value, and the value itself; the loop
        // stops at the value's parent. A move of a container in between shifts the line without
        // sending the line any event, so watching the line alone would miss it. The filters stay
        // in place when _row later puts the value into the row's layout and so gives it a new
        // parent.
        for (QWidget *w = m_line; w && w != m_value->parentWidget(); w = w->parentWidget()) w->installEventFilter(this);
        realign();
    }

protected:
    // Only observes: the base class's answer is passed on, so the watched widgets still handle
    // these events themselves. Showing and hiding count too, as realign treats a hidden line
    // differently from a visible one.
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            realign();
            break;
        default:
            break;
        }
        return QWidget::eventFilter(watched, event);
    }
    void changeEvent(QEvent *event) override {
        // The text height is part of the calculation, so another font needs a new offset even when
        // no widget moved.
        if (event->type() == QEvent::FontChange) realign();
        QWidget::changeEvent(event);
    }

private:
    // Centres the label's first line on the value's line and the 14-pixel icon on the label's
    // first line. With a line that starts at 6 and is 30 high, and a text line of 16, the top
    // margin is 6 + (30 - 16) / 2 = 13 and the gap above the icon is (16 - 14) / 2 = 1.
    void realign() {
        if (!m_value || !m_line) return;
        const bool shown = m_line->isVisibleTo(m_value) || m_line == m_value;
        const int lineTop = shown ? m_line->mapTo(m_value, QPoint()).y() : 0;
        // A hidden line has no useful position, so the label is centred on the full height of the
        // value instead. For a visible line a given line height is capped by the real height, so a
        // field that wraps to several rows counts only with its first.
        const int lineHeight = !shown ? m_value->height()
                               : m_lineHeight > 0 ? std::min(m_lineHeight, m_line->height())
                                                  : m_line->height();
        const int textLine = m_text->fontMetrics().height();
        // A line lower than the text would give a negative margin; it is held at 0 so that the
        // label is never pushed above the row.
        const int top = std::max(0, lineTop + (lineHeight - textLine) / 2);
        const int iconGap = std::max(0, (textLine - 14) / 2);
        // This test ends the feedback between layout and filter. New margins can resize the row
        // and its value, which calls realign again through the event filter; the second pass finds
        // the same numbers and stops.
        if (top == m_top && iconGap == m_iconGap->sizeHint().height()) return;
        m_top = top;
        m_layout->setContentsMargins(0, top, 0, 0);
        // A spacer that already sits in a layout changes its size only on paper; the layout has to
        // be invalidated afterwards to take the new height into account.
        m_iconGap->changeSize(0, iconGap, QSizePolicy::Minimum, QSizePolicy::Fixed);
        m_layout->invalidate();
    }

    // Guarded pointers, because the value and its line belong to other parents and may be
    // destroyed before this head. realign does nothing once either is gone.
    QPointer<QWidget> m_value;
    QPointer<QWidget> m_line;
    int m_lineHeight;
    QHBoxLayout *m_layout = nullptr;
    QSpacerItem *m_iconGap = nullptr;
    QLabel *m_text = nullptr;
    // No computed top can be negative, so -1 makes the first call of realign apply its margins
    // even when the result is 0.
    int m_top = -1;
};

} // namespace

// The head has a fixed width, the value takes the rest, and a status, when given, stands at the
// right, outside the value. The status therefore has no part in the height that the label is
// centred on.
QWidget *TaskDetail::_row(const QString &key, const QString &label, const QString &icon, QWidget *value,
                          QWidget *status, QWidget *line, int lineHeight) {
    // The parent is whatever m_page points to at the time of the call. While _buildPage makes the
    // rows, that is the body of the scroll area and not the page, so calling this at another
    // moment would put the row in the wrong widget.
    auto *row = new QWidget(m_page);
    row->setObjectName(key);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(8);
    auto *head = new FieldHead(icon, label, value, line, lineHeight, row);
    layout->addWidget(head, 0, Qt::AlignTop);
    layout->addWidget(value, 1);
    if (status) layout->addWidget(status, 0, Qt::AlignTop);
    return row;
}

// Builds the whole widget tree with mostly empty values; _refresh fills them in and decides what
// is visible. The pickers, the fields' object names, the notes button and the back references take
// the id from m_boundId during the build, so the binding has to be done before.
void TaskDetail::_buildPage() {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    // "Access unavailable": the task is gone or nobody is signed in.
    auto *card = new MvDialog(tr("Access unavailable"), this);
    card->setObjectName(QStringLiteral("task-detail-unavailable"));
    card->setTone(MvTone::violet);
    card->setBodyText(tr("This task is no longer available."));
    auto *cardClose = new MvButton(tr("Close"));
    cardClose->setObjectName(QStringLiteral("task-detail-unavailable-close"));
    cardClose->setVariant(MvButtonVariant::ghost);
    cardClose->setSize(MvButtonSize::md);
    // The callbacks below capture this guarded pointer instead of the bare object. Many of them
    // start coroutines or are kept by widgets and may run late, so each one tests it before
    // touching the detail.
    QPointer<TaskDetail> self(this);
    cardClose->setOnPressed([self] {
        if (self) self->close();
    });
    card->setActions({cardClose});
    card->setMaxWidth(420);
    // Kept as a plain QWidget. _refreshUnavailable casts it back to MvDialog without a check, so
    // nothing but this card may be stored here.
    m_unavailable = card;
    outer->addWidget(m_unavailable);

    m_page = new QWidget(this);
    m_page->setObjectName(QStringLiteral("task-detail-page"));
    outer->addWidget(m_page);
    auto *pageLayout = new QVBoxLayout(m_page);
    pageLayout->setContentsMargins(28, 20, 28, 12);
    pageLayout->setSpacing(8);

    // Header: the overline above the title, in a column that takes what the actions leave; the
    // actions are small icon buttons named by their tooltips, so a group's name has room.
    auto *headerRow = new QHBoxLayout();
    headerRow->setSpacing(0);
    auto *titles = new QVBoxLayout();
    titles->setSpacing(4);
    m_overline = new OverlineLabel(m_page);
    m_overline->setObjectName(QStringLiteral("task-detail-overline"));
    m_overline->setStyle(MvText::overline(palette.textFaint));
    m_overline->setMaxLines(1);
    // With the horizontal policy ignored, the text's own width asks nothing of the layout. A long
    // group name is cut inside the space that the buttons leave, rather than widening the header
    // or the dialog.
    m_overline->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titles->addWidget(m_overline);
    headerRow->addLayout(titles, 1);
    headerRow->addSpacing(8);
    m_presence = new ResourcePresenceBadge(m_controller, QStringLiteral("task"), m_boundId, false, 2, m_page);
    // Makes one header button with the page as its parent. It reads m_page when it is called, so
    // the header has to be finished before m_page is pointed at the scroll body further down.
    auto action = [this](const QString &key, const QString &label, const QString &icon, std::function<void()> run) {
        MvIconButton *button = paperAction(new ZidurezIcon(icon, 15), label, std::move(run), m_page);
        button->setObjectName(key);
        return button;
    };
    // The task's notes: the bubble with their figures; a task window opens them in the main window.
    m_notes = new NotesBubbleButton(m_controller, QStringLiteral("task"), m_boundId, NoteBubbleStyle::header,
                                    tr("Task notes"), true, m_page);
    m_notes->setObjectName(QStringLiteral("task-detail-notes"));
    m_notes->setOnOpen([self] {
        if (self) self->openNotes();
    });
    m_edit = action(QStringLiteral("task-detail-edit"), tr("Edit task"), QStringLiteral("edit"), [self] {
        if (self) self->editTask();
    });
    m_trash = action(QStringLiteral("task-detail-trash"), tr("Move to trash"), QStringLiteral("trash-2"), [self] {
        if (self) self->trash();
    });
    m_expand = action(QStringLiteral("task-detail-expand"), tr("Open in tab"), QStringLiteral("maximize"), [self] {
        if (self) self->openInTab();
    });
    // The tooltip is chosen once. That is enough because the options that hasClose looks at tell
    // how the detail is hosted: as the body of a tab, or in a dialog or window.
    m_close = action(QStringLiteral("task-detail-close"), hasClose() ? tr("Close tab") : tr("Close"),
                     QStringLiteral("x"), [self] {
                         if (self) self->close();
                     });
    for (QWidget *button : std::initializer_list<QWidget *>{m_presence, m_notes, m_edit, m_trash, m_expand, m_close}) {
        headerRow->addSpacing(2);
        headerRow->addWidget(button, 0, Qt::AlignTop);
    }
    pageLayout->addLayout(headerRow);

    const QString id = m_boundId;
    // The saver sends only the title, so a write can't overwrite other fields with older values.
    // It answers false when the detail is already gone, which tells the field that nothing was
    // stored. The reason and description fields below follow the same pattern with their own key.
    m_title = new InlineTaskTitle(m_task.title(), true, [self](QString text) -> QCoro::Task<bool> {
        if (!self) co_return false;
        auto write = self->saveText(Json{{"title", text.toStdString()}});
        co_return co_await std::move(write);
    }, m_page);
    m_title->setObjectName(QStringLiteral("task-detail-title"));
    m_title->nameMissingStorageOf(m_controller);
    titles->addWidget(m_title);

    m_scroll = new QScrollArea(m_page);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(m_scroll);
    body->setObjectName(QStringLiteral("task-detail-body"));
    m_layout = new QVBoxLayout(body);
    m_layout->setContentsMargins(0, 4, 8, 24);
    m_layout->setSpacing(2);
    m_scroll->setWidget(body);
    // The rows stand on the page's own paper, not on a panel of the window's background.
    mvClearScrollBackground(m_scroll);
    // Editors inside the page show their toolbar in the dock at its bottom edge.
    m_toolbarSlot = new EditorToolbarSlot(this);
    // The scope wraps the scroll area and takes all the spare height, while the dock comes after
    // it in the page's layout. The toolbar thus stays at the bottom edge and doesn't scroll away
    // with the text.
    pageLayout->addWidget(new EditorToolbarScope(m_toolbarSlot, m_scroll, m_page), 1);
    pageLayout->addWidget(new EditorToolbarDock(m_toolbarSlot, m_page));
    // Rows are made with the body as their parent.
    QWidget *savedPage = m_page;
    // From here until the end of the method m_page stands for the scroll body, so that _row gives
    // the rows the right parent. The real page is put back on leaving; an early return in between
    // would leave the member pointing at the body.
    m_page = body;

    auto *heading = new QHBoxLayout();
    heading->addWidget(sectionTitle(tr("Task details"), body));
    m_errorStatus = new MvRowStatus(body);
    m_errorStatus->setObjectName(QStringLiteral("task-detail-error"));
    m_errorStatus->setTone(MvTone::danger);
    m_errorStatus->setTitle(tr("Couldn’t complete"));
    m_errorStatus->setDelay(std::chrono::milliseconds(300));
    heading->addWidget(m_errorStatus);
    heading->addStretch(1);
    m_layout->addLayout(heading);
    m_createFailure = new CreateFailureNotice(m_controller, m_boundId, body);
    m_layout->addWidget(m_createFailure);

    // Status.
    auto *statusValue = new QWidget(body);
    auto *statusLayout = new QHBoxLayout(statusValue);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    // The button is given a function that builds its face around the menu's open action. The face
    // starts blank and gets its icon, colour and name from the first _refreshRows.
    m_statusMenu = new MvMenuButton({}, [statusValue](std::function<void()> open) {
        PropValue *value = nullptr;
        return menuFace(&value, TaskDetail::tr("Change status"), std::move(open), statusValue);
    }, statusValue);
    m_statusMenu->setObjectName(QStringLiteral("task-detail-status-menu"));
    m_statusMenu->setMenuWidth(220);
    m_statusMenu->setOnSelected([self](const QVariant &value) {
        // A status choice is a pair of a status and an optional custom status id, carried in one
        // variant. A selection holding anything else is ignored rather than saved as an empty
        // status.
        if (!self || !value.canConvert<TaskStatusValue>()) return;
        const TaskStatusValue chosen = value.value<TaskStatusValue>();
        detach(self->chooseStatus(chosen.status, chosen.customStatusId));
    });
    // The read-only twin of the menu face. Both receive the same value at each refresh and exactly
    // one is visible, so switching between editing and reading needs no rebuilding.
    auto *statusText = new PropValue(statusValue);
    m_statusReadOnly = statusText;
    statusLayout->addWidget(m_statusMenu);
    statusLayout->addWidget(m_statusReadOnly);
    statusLayout->addStretch(1);
    m_statusSlot = new MvRowStatus(body);
    m_statusSlot->setObjectName(QStringLiteral("task-detail-status-slot"));
    m_statusSlot->setTitle(tr("Status"));
    m_statusSlot->setTone(MvTone::neutral);
    m_statusSlot->setBusyLabel(tr("Saving status"));
    m_statusSlot->setDelay(std::chrono::milliseconds(300));
    // The key becomes the row's object name and stays the same in each language, while the label
    // beside it is translated. Whoever looks a row up by name depends on these literal keys,
    // including their spelling.
    m_statusRow = _row(QStringLiteral("task-detail-field-ESTADO"), tr("Status"), QStringLiteral("list-checks"),
                       statusValue, m_statusSlot);
    m_layout->addWidget(m_statusRow);

    // Urgency.
    auto *urgencyValue = new QWidget(body);
    auto *urgencyLayout = new QHBoxLayout(urgencyValue);
    urgencyLayout->setContentsMargins(0, 0, 0, 0);
    QList<MvMenuItem> urgencies;
    for (const TaskUrgencyOption &option : taskUrgencyOptions()) {
        MvMenuItem item = MvMenuItem::of(option.value, option.label);
        const StatusVisual visual = urgencyVisual(palette, option.value);
        // The entry holds a function that makes an icon, not an icon, because the menu owns the
        // widgets that it builds. The visual is captured by value, since the loop's copy is gone
        // by the time the menu opens.
        item.leading = [visual] { return new ZidurezIcon(visual.icon, 14, visual.color); };
        urgencies << item;
    }
    m_urgencyMenu = new MvMenuButton(urgencies, [urgencyValue](std::function<void()> open) {
        PropValue *value = nullptr;
        return menuFace(&value, TaskDetail::tr("Change urgency"), std::move(open), urgencyValue);
    }, urgencyValue);
    m_urgencyMenu->setObjectName(QStringLiteral("task-detail-urgency-menu"));
    m_urgencyMenu->setOnSelected([self](const QVariant &value) {
        if (self) detach(self->chooseUrgency(value.toString()));
    });
    m_urgencyReadOnly = new PropValue(urgencyValue);
    urgencyLayout->addWidget(m_urgencyMenu);
    urgencyLayout->addWidget(m_urgencyReadOnly);
    urgencyLayout->addStretch(1);
    m_layout->addWidget(_row(QStringLiteral("task-detail-field-URGENCIA"), tr("Urgency"), QStringLiteral("flame"),
                             urgencyValue));

    // Due date.
    auto *dateValue = new QWidget(body);
    auto *dateLayout = new QHBoxLayout(dateValue);
    dateLayout->setContentsMargins(0, 0, 0, 0);
    m_dateButton = new MvButton(QString(), dateValue);
    m_dateButton->setObjectName(QStringLiteral("task-detail-date"));
    m_dateButton->setVariant(MvButtonVariant::ghost);
    m_dateButton->setSize(MvButtonSize::sm);
    m_dateButton->setOnPressed([self] {
        if (self) detach(self->pickQuickDate());
    });
    m_scheduleButton = new MvButton(tr("Schedule date and time"), dateValue);
    m_scheduleButton->setObjectName(QStringLiteral("task-detail-schedule"));
    m_scheduleButton->setVariant(MvButtonVariant::ghost);
    m_scheduleButton->setSize(MvButtonSize::sm);
    m_scheduleButton->setOnPressed([self] {
        if (self) self->openSchedule();
    });
    dateLayout->addWidget(m_dateButton);
    dateLayout->addWidget(m_scheduleButton);
    dateLayout->addStretch(1);
    m_dateSlot = new MvRowStatus(body);
    m_dateSlot->setObjectName(QStringLiteral("task-detail-date-slot"));
    m_dateSlot->setTitle(tr("Due date"));
    m_dateSlot->setTone(MvTone::warning);
    m_dateSlot->setBusyLabel(tr("Saving date"));
    m_dateSlot->setDelay(std::chrono::milliseconds(300));
    m_layout->addWidget(_row(QStringLiteral("task-detail-field-FECHA LÍMITE"), tr("Due date"),
                             QStringLiteral("calendar"), dateValue, m_dateSlot));

    // Repeat.
    auto *repeatValue = new QWidget(body);
    auto *repeatLayout = new QVBoxLayout(repeatValue);
    repeatLayout->setContentsMargins(0, 0, 0, 0);
    m_repeatPicker = new TaskRecurrencePicker({}, repeatValue);
    m_repeatPicker->setObjectName(QStringLiteral("task-detail-repeat"));
    m_repeatUnavailable = detailPagePlainLabel(tr("Repeat unavailable"), repeatValue);
    setDetailTextColour(m_repeatUnavailable, palette.textSecondary);
    repeatLayout->addWidget(m_repeatPicker);
    repeatLayout->addWidget(m_repeatUnavailable);
    // The picker can grow below its first line with a status or a history, so the row's label is
    // levelled with that first line and not with the middle of the whole picker.
    m_layout->addWidget(_row(QStringLiteral("task-detail-field-REPETICIÓN"), tr("Repeat"), QStringLiteral("rotate-cw"),
                             repeatValue, nullptr, m_repeatPicker->firstLine()));

    // Group and sprint.
    auto *groupValue = new QWidget(body);
    auto *groupLayout = new QVBoxLayout(groupValue);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    m_groupBox = new MvCombobox({}, groupValue);
    m_groupBox->setObjectName(QStringLiteral("task-detail-group-box"));
    m_groupBox->setHint(tr("No group"));
    m_groupBox->setSearchHint(tr("Search group…"));
    m_groupBox->setEmptyText(tr("No groups"));
    // The "No group" entry that _refreshRows adds has an empty id, so removing the group arrives
    // here as an empty string. The sprint box below works the same way with its "No sprint" entry.
    m_groupBox->setOnChanged([self](const QVariant &value) {
        if (self) detach(self->chooseGroup(value.toString()));
    });
    m_groupText = detailPagePlainLabel(QString(), groupValue);
    m_groupText->setObjectName(QStringLiteral("task-detail-group-text"));
    groupLayout->addWidget(m_groupBox);
    groupLayout->addWidget(m_groupText);
    m_layout->addWidget(_row(QStringLiteral("task-detail-field-GRUPO"), tr("Group"), QStringLiteral("folder"), groupValue));

    auto *sprintValue = new QWidget(body);
    auto *sprintLayout = new QVBoxLayout(sprintValue);
    sprintLayout->setContentsMargins(0, 0, 0, 0);
    m_sprintBox = new MvCombobox({}, sprintValue);
    m_sprintBox->setObjectName(QStringLiteral("task-detail-sprint-box"));
    m_sprintBox->setHint(tr("No sprint"));
    m_sprintBox->setSearchHint(tr("Search sprint…"));
    m_sprintBox->setEmptyText(tr("No sprints"));
    m_sprintBox->setOnChanged([self](const QVariant &value) {
        if (self) detach(self->chooseSprint(value.toString()));
    });
    m_sprintText = detailPagePlainLabel(QString(), sprintValue);
    m_sprintText->setObjectName(QStringLiteral("task-detail-sprint-text"));
    sprintLayout->addWidget(m_sprintBox);
    sprintLayout->addWidget(m_sprintText);
    m_layout->addWidget(_row(QStringLiteral("task-detail-field-SPRINT"), tr("Sprint"), QStringLiteral("zap"), sprintValue));

    // Assignees and tags: the pickers decide their own rights and report when they are busy.
    m_assignees = new TaskAssigneePicker(m_controller, id, [self](bool busy) {
        if (self) self->setAssigneesBusy(busy);
    }, body);
    m_assignees->setObjectName(QStringLiteral("task-assignees-") + id);
    m_layout->addWidget(_row(QStringLiteral("task-detail-field-RESPONSABLES"), tr("Assignees"), QStringLiteral("users"),
                             m_assignees));
    m_tags = new TaskTagPicker(m_controller, id, [self](bool busy) {
        if (self) self->setTagsBusy(busy);
    }, true, body);
    m_tags->setObjectName(QStringLiteral("task-tags-") + id);
    // The tag field may wrap over several lines. Passing the height of one line keeps the label
    // level with the first line of tags instead of the middle of the field.
    m_layout->addWidget(_row(QStringLiteral("task-detail-field-ETIQUETAS"), tr("Tags"), QStringLiteral("tags"), m_tags,
                             nullptr, m_tags->field(), TaskTagPicker::fieldLineHeight()));

    // Blocking and Flow.
    auto *blockedValue = new QWidget(body);
    auto *blockedLayout = new QHBoxLayout(blockedValue);
    blockedLayout->setContentsMargins(0, 0, 0, 0);
    m_blockedSwitch = new MvSwitch(false, blockedValue);
    m_blockedSwitch->setObjectName(QStringLiteral("task-detail-blocked-switch"));
    blockedLayout->addWidget(m_blockedSwitch);
    blockedLayout->addStretch(1);
    m_layout->addWidget(_row(QStringLiteral("task-detail-field-BLOQUEANTE"), tr("Blocking"), QStringLiteral("lock"),
                             blockedValue));
    auto *flowValue = new QWidget(body);
    auto *flowLayout = new QHBoxLayout(flowValue);
    flowLayout->setContentsMargins(0, 0, 0, 0);
    m_flow = new WorkflowToggle(flowValue);
    flowLayout->addWidget(m_flow);
    flowLayout->addStretch(1);
    m_layout->addWidget(_row(QStringLiteral("task-detail-field-FLUJO"), tr("Flow"), QStringLiteral("workflow"), flowValue));

    // Blocking reason.
    m_reasonBlock = new QWidget(body);
    auto *reasonLayout = new QVBoxLayout(m_reasonBlock);
    reasonLayout->setContentsMargins(0, 8, 0, 0);
    reasonLayout->addWidget(detailPageDivider(m_reasonBlock));
    QLabel *reasonLabel = detailPagePlainLabel(tr("Reason or impact of the block"), m_reasonBlock);
    // Made from a plain RGB number, the colour ignores the alpha byte and is opaque, although the
    // constant has zero in that place. It comes out as red 208, green 68, blue 58 in both light
    // and dark palettes.
    setDetailTextColour(reasonLabel, QColor::fromRgb(0xD0443A));
    reasonLayout->addWidget(reasonLabel);
    m_reason = new InlineBlockingReason(QString(), [self](QString text) -> QCoro::Task<bool> {
        if (!self) co_return false;
        auto write = self->saveText(Json{{"blockingReason", text.toStdString()}});
        co_return co_await std::move(write);
    }, m_reasonBlock);
    m_reason->setObjectName(QStringLiteral("task-blocking-reason-") + id);
    m_reason->nameMissingStorageOf(m_controller);
    reasonLayout->addWidget(m_reason);
    m_layout->addWidget(m_reasonBlock);

    // Subtasks.
    m_layout->addWidget(detailPageDivider(body));
    // The copy the detail was opened with stands in when the controller has none to show at this
    // moment. _refreshTexts hands over the current task from the next refresh on.
    m_subtasks = new SubtasksEditor(shownTask().value_or(m_task), m_controller, body);
    m_layout->addWidget(m_subtasks);

    // Plain description.
    m_descriptionBlock = new QWidget(body);
    auto *descriptionLayout = new QVBoxLayout(m_descriptionBlock);
    descriptionLayout->setContentsMargins(0, 8, 0, 0);
    descriptionLayout->addWidget(detailPageDivider(m_descriptionBlock));
    descriptionLayout->addWidget(sectionTitle(tr("Description"), m_descriptionBlock));
    m_description = new InlineTaskDescription(QString(), [self](QString text) -> QCoro::Task<bool> {
        if (!self) co_return false;
        auto write = self->saveText(Json{{"description", text.toStdString()}});
        co_return co_await std::move(write);
    }, m_descriptionBlock);
    m_description->setObjectName(QStringLiteral("task-description-") + id);
    m_description->nameMissingStorageOf(m_controller);
    descriptionLayout->addWidget(m_description);
    m_layout->addWidget(m_descriptionBlock);

    // The tasks and documents whose content mentions this one.
    m_backReferences = new BackReferencesSection(m_controller, QStringLiteral("task"), id,
                                                 [self](const QString &type, const QString &refId) {
                                                     if (self) self->openContentReference(type, refId);
                                                 },
                                                 body);
    m_backReferences->setObjectName(QStringLiteral("task-back-references-") + id);
    m_layout->addWidget(m_backReferences);

    // Content: its heading row with the version history, then the content read-only or in the
    // editor.
    m_contentSection = new QWidget(body);
    m_contentSection->setObjectName(QStringLiteral("task-detail-content"));
    auto *contentLayout = new QVBoxLayout(m_contentSection);
    contentLayout->setContentsMargins(0, 8, 0, 0);
    contentLayout->addWidget(detailPageDivider(m_contentSection));
    auto *contentHead = new QHBoxLayout();
    contentHead->addWidget(sectionTitle(tr("Content"), m_contentSection));
    contentHead->addStretch(1);
    m_history = new MvButton(tr("Version history"), m_contentSection);
    m_history->setObjectName(QStringLiteral("task-detail-history"));
    m_history->setVariant(MvButtonVariant::ghost);
    m_history->setSize(MvButtonSize::sm);
    m_history->setLeading(new ZidurezIcon(QStringLiteral("history"), 14));
    m_history->setOnPressed([self] {
        if (self) detach(self->openHistory());
    });
    contentHead->addWidget(m_history);
    // A task window never edits content: it sends the user to the main window for it.
    m_editInMain = new MvButton(tr("Edit in the main window"), m_contentSection);
    m_editInMain->setObjectName(QStringLiteral("task-detail-edit-content"));
    m_editInMain->setVariant(MvButtonVariant::ghost);
    m_editInMain->setSize(MvButtonSize::sm);
    m_editInMain->setOnPressed([self] {
        if (!self) return;
        // Outside a task window there is no mirror and the press does nothing; _refreshContent
        // shows the button only inside one.
        if (TaskWindowMirror *mirror = self->_mirror()) detach(mirror->openInMain());
    });
    contentHead->addWidget(m_editInMain);
    contentLayout->addLayout(contentHead);
    m_layout->addWidget(m_contentSection);
    m_readOnlyNotice = new TaskContentReadOnlyNotice(QString(), body);
    m_layout->addWidget(m_readOnlyNotice);
    m_contentNote = detailPagePlainLabel(TaskContentEditor::tr("Content editing isn't available here."), body);
    m_contentNote->setObjectName(QStringLiteral("task-detail-content-note"));
    setDetailTextColour(m_contentNote, palette.textFaint);
    m_layout->addWidget(m_contentNote);
    m_contentArea = new QWidget(body);
    m_contentArea->setObjectName(QStringLiteral("task-detail-content-area"));
    // The area stays empty here. _refreshContent puts one widget into it at a time, a placeholder,
    // an editor or a read view, and swaps it when the kind or the task's id changes.
    m_contentAreaLayout = new QVBoxLayout(m_contentArea);
    m_contentAreaLayout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_contentArea);
    m_descriptionArea = new QWidget(body);
    m_descriptionArea->setObjectName(QStringLiteral("task-detail-html-description"));
    m_descriptionAreaLayout = new QVBoxLayout(m_descriptionArea);
    m_descriptionAreaLayout->setContentsMargins(0, 8, 0, 0);
    m_layout->addWidget(m_descriptionArea);
    m_layout->addStretch(1);
    // A click under a short content, still in the content's part of the page, puts the caret at its end.
    m_contentFocus = new MvObservable(this);
    // The editor is looked up at the moment of the click, not captured, because _refreshContent
    // may have replaced or removed it since. A click does nothing while there is no editor or
    // while it isn't showing its text.
    takeTapsBelowContent(body, m_contentArea, [self] {
        if (self && self->m_contentEditor && self->m_contentEditor->showsEditor()) emit self->m_contentFocus->changed();
    });

    // _refresh hides this widget as a whole and checks whether the focus is inside it, so the
    // member must again mean the full page, header and toolbar dock included.
    m_page = savedPage;
    // paintEvent draws the background itself, with rounded corners outside a tab. An automatic
    // fill would paint those corners square first.
    setAutoFillBackground(false);
}

void TaskDetail::_setTextField(InlineAutosaveField *field, const QString &value, bool editable) {
    if (!field) return;
    // A field that turns read-only while it still holds typing writes it first: nothing typed is lost.
    if (!editable && field->saver() && field->saver()->dirty()) detach(field->saver()->flush());
    field->setValue(value);
    if (field->field()) field->field()->setFieldEnabled(editable);
}

// Starts a write for each of the three inline fields that holds unsaved typing, and returns before
// the writes are done. Fields without changes send nothing, and the content editor isn't covered
// because it reports its own state through setContentUnpersisted.
void TaskDetail::_flushTexts() {
    for (InlineAutosaveField *field : {m_title, m_reason, m_description})
        if (field && field->saver() && field->saver()->dirty()) detach(field->saver()->flush());
}

void TaskDetail::_refresh() {
    // Setting values on pickers and fields can set off callbacks that lead back here. Such a
    // nested call is dropped, not queued, and the outer pass goes on with the task it read at its
    // start. The flag is cleared only at the end, so a return added in the middle would stop all
    // later refreshes.
    if (!m_page || m_refreshing) return;
    m_refreshing = true;
    const std::optional<TaskItem> task = shownTask();
    // The page of a task that went stays while its content editor is being typed into: the keys
    // belong to the draft, which the card offers once the user pauses.
    if (!task && m_contentEditor) m_contentEditor->catchUp();
    const bool held = !task && m_contentEditor && m_contentEditor->typingHeld();
    // This has to be read before the visibility changes below, because Qt moves the focus away
    // from a widget as soon as it is hidden.
    const bool pageHadFocus = m_page->isVisible() && m_page->isAncestorOf(QApplication::focusWidget());
    // The two conditions are exact opposites, so either the card or the page shows, never both or
    // neither. Without a task the page still wins while the editor is being typed into; once that
    // ends, typingHeldChanged brings another refresh and the card takes over.
    m_unavailable->setVisible(!task && !held);
    m_page->setVisible(task.has_value() || held);
    // The keyboard stays on the card, not on its next button, which a key typed a moment later would press.
    if (pageHadFocus && !m_page->isVisible()) m_unavailable->setFocus(Qt::OtherFocusReason);
    _refreshUnavailable();
    if (task) {
        // The bound id changes when a temporary id is confirmed. The notice then has to follow the
        // new one; otherwise it only reads its state again.
        if (m_createFailure->id() != m_boundId) m_createFailure->setId(m_boundId);
        else m_createFailure->refresh();
        _refreshHeader(*task);
        _refreshRows(*task);
        _refreshTexts(*task);
        _refreshContent(*task);
    }
    m_refreshing = false;
}

// The card is filled again only when the state changes between holding a stranded draft and not.
// The starting value false matches the text and the Close button that _buildPage gave it, so for a
// task that is simply gone nothing is rebuilt, and buttons in use aren't replaced at each
// notification.
void TaskDetail::_refreshUnavailable() {
    const bool stranded = !shownTask() && m_contentEditor && m_contentEditor->strandedDraft();
    if (stranded == m_unavailableStranded) return;
    m_unavailableStranded = stranded;
    QPointer<TaskDetail> self(this);
    fillUnavailableCard(static_cast<MvDialog *>(m_unavailable), m_contentEditor, QStringLiteral("task-detail-unavailable-"),
                        tr("This task is no longer available."), tr("Close"), [self] {
                            if (self) self->close();
                        });
}

void TaskDetail::_refreshHeader(const TaskItem &task) {
    // The line starts with the kind and adds the group's title when there is one: a task in the
    // group Design reads "TASK  ·  Design". When the group has no title or isn't in the
    // controller's list, the kind stands alone.
    QString overline = tr("TASK");
    if (task.groupId() && m_controller) {
        for (const TaskGroup &group : m_controller->groups())
            if (group.id() == *task.groupId() && !group.title().isEmpty()) overline += QStringLiteral("  ·  ") + group.title();
    }
    if (m_overline->text() != overline) m_overline->setText(overline);
    m_presence->setResource(QStringLiteral("task"), task.id());
    m_presence->setEditing(m_contentEditor && m_contentEdited);
    // Trash, expand and close would all take the detail away, so they wait until nothing is busy
    // and the content is stored. Editing the task opens a form over the detail and therefore
    // depends only on the status.
    const bool leaving = !busy() && !m_contentUnpersisted;
    // Offered in the main window only once a notes screen is plugged in: until then it would do nothing.
    m_notes->setVisible(inTaskWindow() || hasNotesThreadOpener(this));
    m_notes->setToolTip(inTaskWindow() ? tr("Open notes in the main window") : tr("Task notes"));
    m_edit->setVisible(canEdit());
    m_edit->setActionEnabled(!statusSaving() && !statusUncertain());
    m_trash->setVisible(canTrash());
    m_trash->setActionEnabled(leaving && !statusSaving() && !statusUncertain());
    // A detail with a close callback is already the body of a tab, so opening it in one is offered
    // only to the other hosts, and only when they can open tabs.
    m_expand->setVisible(hasOpenInTab() && !hasClose());
    m_expand->setActionEnabled(leaving);
    m_close->setActionEnabled(leaving);
    // Texts use textEditable, which unlike editable stays true while a status is being saved. The
    // user can go on typing the title during that save; only an unconfirmed status or a missing
    // right locks the field.
    _setTextField(m_title, task.title(), textEditable());
}

void TaskDetail::_refreshRows(const TaskItem &task) {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    // This also turns false while a status save is running, so the menus give way to their
    // read-only twins for that time and no second choice can be made on top of the first.
    const bool canEditNow = editable();
    const bool saving = statusSaving();
    const bool uncertain = statusUncertain();
    if (m_controller) {
        const std::optional<QString> &error = m_controller->errorMessage();
        m_errorStatus->setMessage(error);
    }

    // Status.
    const auto [statusIcon, statusColor] = taskStatusVisual(palette, *m_controller, task);
    const QString statusName = taskStatusName(*m_controller, task);
    if (PropValue *face = faceValue(m_statusMenu)) face->set(statusIcon, statusColor, statusName);
    static_cast<PropValue *>(m_statusReadOnly)->set(statusIcon, statusColor, statusName);
    if (canEditNow) {
        // The entries depend on the task and the controller's current data, so they are made
        // afresh at each refresh, but only when the menu is about to be shown.
        m_statusMenu->setItems(taskStatusMenuItems(palette, *m_controller, task, {}));
        m_statusMenu->setSelected(QVariant::fromValue(taskStatusMenuSelection(*m_controller, task)));
    }
    m_statusMenu->setVisible(canEditNow);
    m_statusReadOnly->setVisible(!canEditNow);
    m_statusSlot->setBusy(saving);
    // While a save runs the slot shows only its busy state. The warning and its "Refresh status"
    // action appear once the save has ended without a confirmed result, and both are cleared again
    // as soon as the status is certain.
    m_statusSlot->setMessage(uncertain && !saving
                                 ? std::optional<QString>(tr("Couldn’t confirm the last change. Refresh the task to see its actual status."))
                                 : std::nullopt);
    QPointer<TaskDetail> self(this);
    m_statusSlot->setActions(uncertain && !saving ? QList<MvRowStatusAction>{{tr("Refresh status"), [self] {
                                                        if (self) self->refreshStatus();
                                                    }}}
                                                  : QList<MvRowStatusAction>{});

    // Urgency.
    const StatusVisual urgency = urgencyVisual(palette, task.urgency());
    if (PropValue *face = faceValue(m_urgencyMenu)) face->set(urgency.icon, urgency.color, urgencyText(task.urgency()));
    static_cast<PropValue *>(m_urgencyReadOnly)->set(urgency.icon, urgency.color, urgencyText(task.urgency()));
    // A task without an urgency gives an invalid variant, so no entry is marked as the current
    // one, while the face reads "Not set".
    m_urgencyMenu->setSelected(task.urgency() ? QVariant(*task.urgency()) : QVariant());
    m_urgencyMenu->setVisible(canEditNow);
    m_urgencyReadOnly->setVisible(!canEditNow);

    // Due date.
    const bool holderSaving = m_schedule && m_schedule->saving();
    QString dateText;
    if (!task.dueDateKnown()) dateText = tr("Date unavailable");
    else if (!task.dueDate()) dateText = tr("No date");
    else dateText = formatIsoDay(*task.dueDate(), pageLanguageOf(this), true).value_or(*task.dueDate());
    m_dateButton->setLabel(dateText);
    // The quick date needs more than the schedule dialog: the present date must be known, no quick
    // save may be running and the last write must not be in doubt. The schedule button below stays
    // usable in those cases and asks only for the right to edit and an idle holder.
    m_dateButton->setActionEnabled(m_schedule && m_schedule->canEdit() && task.dueDateKnown() && !holderSaving
                                   && !m_dateSaving && !m_schedule->uncertain());
    m_scheduleButton->setActionEnabled(m_schedule && m_schedule->canEdit() && !holderSaving);
    m_dateSlot->setBusy(holderSaving || m_dateSaving);
    m_dateSlot->setMessage(m_schedule ? m_schedule->message() : std::nullopt);

    // Repeat.
    m_repeatPicker->setVisible(task.recurrenceKnown());
    m_repeatUnavailable->setVisible(!task.recurrenceKnown());
    if (task.recurrenceKnown() && m_recurrence) {
        TaskRecurrencePicker::Params params;
        const bool repeatEditable = m_recurrence->canEdit();
        // With the right to edit, the picker shows the rule kept by the holder, which is what the
        // user is working on. Without it, the rule comes straight from the task.
        params.value = repeatEditable ? m_recurrence->recurrence() : task.recurrence();
        params.onChanged = [self](std::optional<RecurrenceRule> rule) {
            if (self) detach(self->changeRecurrence(std::move(rule)));
        };
        params.enabled = repeatEditable;
        params.loading = m_recurrence->loading();
        params.saving = m_recurrenceSaving;
        const bool failed = m_recurrenceDraftFailed && !m_recurrenceSaving;
        // The holder's own error takes the place of the text about the draft, but the retry action
        // below is added for a failed draft in either case.
        if (m_recurrence->error()) params.error = m_recurrence->error();
        else if (failed) params.error = tr("Couldn’t save the repeat draft on this device.");
        if (failed)
            params.statusActions = {{tr("Retry saving draft"), [self] {
                                         if (self) detach(self->retryRecurrenceDraft());
                                     }}};
        params.nextAt = task.recurrenceNextAt();
        params.history = task.recurrenceHistory().value_or(std::vector<Json>{});
        m_repeatPicker->setParams(std::move(params));
    }

    // Group.
    const std::optional<QStringList> choices = sprintChoices();
    QString groupTitle;
    QList<MvMenuItem> groupItems{MvMenuItem::of(QString(), tr("No group"))};
    for (const TaskGroup &group : m_controller->groups()) {
        // An archived group isn't offered as a new choice, except when the task already belongs to
        // it: the box would otherwise hold a value that none of its entries has.
        const bool own = sameGroup(task, group.id());
        if (own) groupTitle = group.title();
        if (group.archived().value_or(false) && !own) continue;
        MvMenuItem item = MvMenuItem::of(group.id(), group.title());
        const QColor dot = groupColor(group.color());
        item.leading = [dot] { return mvComboDot(dot); };
        groupItems << item;
    }
    // A restricted choice of sprints fixes the group. With no restriction both boxes can be used;
    // with a list such as one sprint id the group turns into text and the sprint box stays; with
    // an empty list both are only text.
    const bool groupEditable = canEditNow && !choices;
    m_groupBox->setItems(groupItems);
    m_groupBox->setValue(task.groupId().value_or(QString()));
    m_groupBox->setVisible(groupEditable);
    m_groupText->setText(task.groupId() && !groupTitle.isEmpty() ? groupTitle : tr("No group"));
    m_groupText->setVisible(!groupEditable);

    // Sprint.
    QString sprintName;
    QList<MvMenuItem> sprintItems{MvMenuItem::of(QString(), tr("No sprint"))};
    for (const Sprint &sprint : groupSprints()) sprintItems << MvMenuItem::of(sprint.id(), sprint.name());
    // The name is searched among all sprints and not just those offered, so the read-only text can
    // still name a sprint that the box would leave out.
    for (const Sprint &sprint : m_controller->sprints())
        if (task.sprintId() && sprint.id() == *task.sprintId()) sprintName = sprint.name();
    const bool sprintEditable = canEditNow && (!choices || !choices->isEmpty());
    m_sprintBox->setItems(sprintItems);
    m_sprintBox->setValue(task.sprintId().value_or(QString()));
    bool mayCreate = false;
    // Only a task with a group can get a new sprint. In a task window the right is asked of the
    // mirror, elsewhere of the controller. When it is missing, the handler is cleared, since one
    // set by an earlier refresh would otherwise stay active.
    if (task.groupId()) {
        if (TaskWindowMirror *mirror = _mirror()) mayCreate = mirror->_cap(QStringLiteral("editGroup"));
        else mayCreate = m_controller->canEditGroup(*task.groupId());
    }
    if (mayCreate)
        m_sprintBox->setOnCreate([self](const QString &name) {
            if (self) detach(self->createSprint(name));
        });
    else
        m_sprintBox->setOnCreate({});
    m_sprintBox->setVisible(sprintEditable);
    m_sprintText->setText(sprintName.isEmpty() ? tr("No sprint") : sprintName);
    m_sprintText->setVisible(!sprintEditable);

    // Pickers: one at a time.
    m_assignees->setAttribute(Qt::WA_TransparentForMouseEvents, m_tagsBusy);
    m_tags->setEditingEnabled(!m_assigneesBusy);

    // Blocking and Flow.
    m_blockedSwitch->setValue(task.isBlocked());
    if (canEditNow)
        m_blockedSwitch->setOnChanged([self](bool value) {
            if (self) detach(self->setBlocked(value));
        });
    else
        m_blockedSwitch->setOnChanged({});
    bool flowAllowed = false;
    if (TaskWindowMirror *mirror = _mirror()) flowAllowed = mirror->_cap(QStringLiteral("workflow"));
    else flowAllowed = m_controller->canMutateWorkflow();
    // The toggle is locked while any workflow action runs and while the controller has any
    // unconfirmed action, even one about another task. An empty function tells the toggle that it
    // can't be pressed; the state itself is shown either way.
    flowAllowed = flowAllowed && !m_controller->workflowBusy() && m_controller->uncertainActions().empty();
    m_flow->setState(inFlow(), flowAllowed ? std::function<void()>([self] {
        if (self) detach(self->toggleWorkflow());
    })
                                           : std::function<void()>());
}

bool TaskDetail::sameGroup(const TaskItem &task, const QString &groupId) {
    // A task without a group belongs to none, so even an empty group id doesn't match it.
    return task.groupId() && *task.groupId() == groupId;
}

void TaskDetail::_refreshTexts(const TaskItem &task) {
    const bool editableText = textEditable();
    const bool edit = canEdit();
    const QString reason = task.blockingReason().value_or(QString());
    // Someone who can edit sees the block for any blocked task, to fill in a reason. A reader sees
    // it only when there is a reason. Visibility follows the right alone, so the block doesn't
    // vanish while the status is unconfirmed; the field is merely locked.
    m_reasonBlock->setVisible(task.isBlocked() && (edit || !reason.isEmpty()));
    _setTextField(m_reason, reason, editableText);
    m_subtasks->setTask(task);
    const QString description = task.description().value_or(QString());
    const bool html = isHtmlDescription(task.description());
    m_descriptionBlock->setVisible(!html && (edit || !description.isEmpty()));
    // A description with markup is shown as rich text elsewhere, so the hidden plain field is
    // given an empty text and never holds raw tags.
    _setTextField(m_description, html ? QString() : description, editableText);

}

void TaskDetail::_refreshContent(const TaskItem &task) {
    // A content editor holding typing that is not on the server stays in sight even once the right
    // to edit went: it offers that typing to copy or discard.
    const bool holdingTyping = m_contentEditingStarted && m_contentEditor &&
                               (m_contentUnpersisted || m_contentEditor->holdsUnsentDraft() ||
                                m_contentEditor->strandedDraft());
    m_contentSection->setVisible(contentSectionShown() || holdingTyping);
    m_history->setVisible(canShowResourceHistory(m_controller, QStringLiteral("task"), task.id(), canEdit()));
    // Closing the history makes the editor load the stored content again, so it can't be opened
    // while the editor still holds changes that haven't been stored.
    m_history->setActionEnabled(!m_contentUnpersisted);
    const QString content = task.content().value_or(QString());
    const bool html = isHtmlDescription(task.description());
    // Content wins over the description. With empty content and an HTML description, the
    // description is the body to show; with empty content and a plain description there is no rich
    // body, because the plain field already shows that text.
    const bool richBody = html || !content.isEmpty();
    const QString shown = !content.isEmpty() ? content : task.description().value_or(QString());
    const bool native = nativeEditorInUse(this);

    // Where content is edited: in place with the native editor while the user may edit and the
    // device keeps a durable queue; a task window has none, so it reads only.
    const bool editRight = contentSectionShown() && !inTaskWindow();
    const bool canEditContent = editRight && m_controller->queue() != nullptr;
    const ContentEditMode mode = contentEditMode(this);
    const bool editHere = canEditContent && mode != ContentEditMode::none;
    // The verdict on the content is kept while it is edited in place, so the editor isn't taken
    // away because of a change made in it. When editing in place is no longer possible the verdict
    // is dropped, and the content is inspected anew the next time.
    if (!(editHere && mode == ContentEditMode::inline_)) m_compatible.reset();
    bool compatible = false;
    if (editHere) {
        if (!m_compatible) {
            BlockIdCounter ids;
            const QStringList issues = inspectTaskContent(content, native, ids);
            m_compatible = issues.isEmpty();
            // What the parser could not read the read view says itself, with the text to copy.
            m_unreadable = issues.contains(QStringLiteral("parser:unreadable"));
        }
        compatible = *m_compatible;
    }
    // The content is edited beside the description, whatever form that takes: an HTML description
    // reads below the editor of an empty content (further down).
    const bool editable = editHere && mode == ContentEditMode::inline_ && compatible && (native || editorAvailable());
    // The editor stays for three reasons: the content may be edited now, an editing session still
    // has changes to store, or the right is gone while typing is held. Without the last two, a
    // lost right would change the key below and drop the editor together with the unsent text.
    const bool inlineEditing = editable || (m_contentEditingStarted && m_contentUnpersisted) ||
                               (!canEditContent && holdingTyping);
    if (inlineEditing) m_contentEditingStarted = true;
    // The notice explains why content that the user could otherwise edit is only readable here. It
    // needs a body to speak of, and it stays away when the parser couldn't read the content at
    // all.
    m_readOnlyNotice->setVisible(editHere && !compatible && !m_unreadable && richBody);
    m_readOnlyNotice->setContent(shown);
    m_contentNote->setVisible(inTaskWindow() && canEdit() && richBody);
    m_editInMain->setVisible(inTaskWindow());

    QString kind;
    // Empty content starts as a placeholder to click on, and a real editor is made only after the
    // click or when there are unstored changes. Content that isn't edited gets a read view, and
    // with nothing to show the kind stays empty and so does the area.
    if (inlineEditing) kind = content.isEmpty() && !m_contentTapped && !m_contentUnpersisted ? QStringLiteral("tap")
                                                                                              : QStringLiteral("editor");
    else if (richBody) kind = native ? QStringLiteral("native") : QStringLiteral("read");
    // The key joins kind and id, as in "editor:42". Widgets are made again only when one of the
    // two changes; new text for the same kind goes to the existing widget further down, which
    // keeps its state and scroll position.
    const QString key = kind + u':' + m_controller->resolveTaskId(task.id());
    QPointer<TaskDetail> self(this);
    const auto opener = [self](const QString &type, const QString &refId) {
        if (self) self->openContentReference(type, refId);
    };
    if (key != m_contentKey) {
        m_contentKey = key;
        dropSlotWidgets(m_contentAreaLayout);
        // The old widgets are only marked for deletion, so these pointers must be cleared now. The
        // calls after this block test them and would otherwise reach a widget that is about to go
        // or already gone.
        m_readView = nullptr;
        m_nativeContent = nullptr;
        m_contentEditor = nullptr;
        m_editorBox = nullptr;
        if (kind == QLatin1String("tap")) {
            auto *tap = new TapToEditContent(true, true, [self] {
                if (!self) return;
                // The flag has to be set before the refresh, which reads it to change the kind
                // from placeholder to editor and to give the new editor the focus.
                self->m_contentTapped = true;
                self->_refresh();
            }, nullptr, std::nullopt, 0, m_contentArea);
            m_contentAreaLayout->addWidget(tap);
        } else if (kind == QLatin1String("editor")) {
            ResourceEditor::Options options;
            options.controller = m_controller;
            options.documentId = m_controller->resolveTaskId(task.id());
            // The native editor grows with its content in the page; the web page fills a box of its own.
            options.shrinkWrap = native;
            // Only an editor opened by a click takes the keyboard. One that appears because the
            // task already has content leaves the focus where it was.
            options.autofocus = m_contentTapped;
            options.focusRequests = m_contentFocus;
            options.reloadGeneration = m_contentRestores;
            options.onOpenReference = opener;
            options.onUnpersistedChanged = [self](bool value) {
                if (self) self->setContentUnpersisted(value);
            };
            // The cover may be asked for long after this call, so it captures a guarded copy of
            // the controller pointer and nothing of the detail.
            QPointer<ZidurezController> owner = m_controller;
            options.cover = [owner](const QString &html) -> QWidget * { return new EditorContentCover(html, owner); };
            m_contentEditor = new TaskContentEditor(std::move(options), m_contentArea);
            m_contentEditor->setObjectName(QStringLiteral("task-content-editor-") + task.id());
            // A stranded draft keeps the editor in place until it is discarded: the page follows.
            connect(m_contentEditor, &ResourceEditor::strandedChanged, this, [self] {
                if (self) self->_refresh();
            });
            connect(m_contentEditor, &ResourceEditor::typingHeldChanged, this, [self] {
                if (self) self->_refresh();
            });
            QWidget *box = nullptr;
            if (native) {
                box = new QWidget(m_contentArea);
                auto *boxLayout = new QVBoxLayout(box);
                boxLayout->setContentsMargins(0, 0, 0, 0);
                boxLayout->addWidget(m_contentEditor);
            } else {
                // The height is worked out from the window when the box is made. The native branch
                // has no such box, because there the editor grows with its text and the page
                // scrolls; code that uses m_editorBox must expect null.
                m_editorBox = new EditorKeyboardBox(inlineWebEditorHeight(window()->height()), m_contentEditor, m_contentArea);
                box = m_editorBox;
            }
            box->setObjectName(QStringLiteral("task-inline-editor"));
            m_contentAreaLayout->addWidget(box);
        } else if (kind == QLatin1String("native")) {
            m_nativeContent = new NativeContentView(shown, m_controller, opener, NativeContentMode::flow, {}, m_contentArea);
            m_nativeContent->setObjectName(QStringLiteral("task-native-content"));
            m_contentAreaLayout->addWidget(m_nativeContent);
        } else if (kind == QLatin1String("read")) {
            m_readView = makeRichRead(shown, m_controller, opener, m_contentArea);
            m_readView->setObjectName(QStringLiteral("task-content-read"));
            m_contentAreaLayout->addWidget(m_readView);
        }
    }
    if (m_readView) m_readView->setHtml(shown);
    if (m_nativeContent) m_nativeContent->setHtml(shown);
    // The count goes up only when the history has been closed, so ordinary refreshes pass an
    // unchanged number and ask for no reload.
    if (m_contentEditor) m_contentEditor->setReloadGeneration(m_contentRestores);

    // A description written as HTML has no plain field of its own: while the editor holds an empty
    // content, the description reads below it as it always did.
    const bool descriptionBelow = inlineEditing && content.isEmpty() && html;
    const QString descriptionKind = !descriptionBelow ? QString() : native ? QStringLiteral("native") : QStringLiteral("read");
    // Same method as for the content: the view is made again only when its kind changes. It starts
    // with an empty text, and the calls at the end fill it at every refresh, so a changed
    // description needs no new widget.
    if (descriptionKind != m_descriptionKind) {
        m_descriptionKind = descriptionKind;
        dropSlotWidgets(m_descriptionAreaLayout);
        m_descriptionRead = nullptr;
        m_descriptionNative = nullptr;
        if (descriptionKind == QLatin1String("native")) {
            m_descriptionNative = new NativeContentView(QString(), m_controller, opener, NativeContentMode::flow, {}, m_descriptionArea);
            m_descriptionAreaLayout->addWidget(m_descriptionNative);
        } else if (descriptionKind == QLatin1String("read")) {
            m_descriptionRead = makeRichRead(QString(), m_controller, opener, m_descriptionArea);
            m_descriptionAreaLayout->addWidget(m_descriptionRead);
        }
    }
    m_descriptionArea->setVisible(descriptionBelow);
    const QString description = task.description().value_or(QString());
    if (m_descriptionRead) m_descriptionRead->setHtml(description);
    if (m_descriptionNative) m_descriptionNative->setHtml(description);
}

QCoro::Task<> TaskDetail::openHistory() {
    const std::optional<TaskItem> task = shownTask();
    if (!task || !m_controller) co_return;
    // The detail can be closed while the history is open, so after the wait only this pointer may
    // be used, and the method ends if it is null. The count below rises each time the history
    // closes, whether or not a version was restored, and _refresh passes it on to the editor.
    QPointer<TaskDetail> self(this);
    auto shown = showResourceHistory(this, m_controller, task->id(), QStringLiteral("task"));
    co_await std::move(shown);
    if (!self) co_return;
    // The editor takes the stored content again after a restore.
    ++self->m_contentRestores;
    self->_refresh();
}

void TaskDetail::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    // In a tab the whole area is filled flat, whatever is shown. In a dialog or window nothing is
    // painted while the page is hidden, as the "Access unavailable" card brings its own panel and
    // a second frame would show behind it.
    if (hasClose() || !m_page->isVisible()) {
        if (hasClose()) painter.fillRect(rect(), palette.surface);
        return;
    }
    painter.setPen(QPen(palette.border, 1));
    painter.setBrush(palette.surface);
    // Half a pixel is taken off each side so that the one-pixel border falls on whole pixels. In a
    // widget 400 wide the outline runs from 0.5 to 399.5, and its stroke covers exactly the first
    // and the last column.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

} // namespace zidurez
