/*
 * Shows a task's subtasks as rows that can be added, renamed, described, reordered, ticked off and
 * deleted in place. refresh() is the one point where the screen is brought in line with the state:
 * it reads m_task, the optimistic m_pendingOrder and m_editingId, reconciles the row widgets by id
 * and then has placeEditors() move the shared title and description editors into the edited row.
 * User actions run as detached coroutines that start from fresh(), build a new list and pass it
 * through save(), which writes the list as a whole, while a status change has its own controller
 * call. Because the editor can be destroyed while a write is under way, coroutines that touch it
 * afterwards hold a QPointer and test it first. m_suppressBlur must be set around each
 * programmatic move of the editors, or the focus they lose would count as the user leaving the
 * row.
 */
#include "app/presentation/task_detail/subtasks_editor.h"

#include "app/core/detach.h"
#include "app/core/secure_random.h"
#include "app/models/task_draft.h"
#include "app/presentation/signals/ai_signal_views.h"
#include "app/presentation/ui/zidurez_icon.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/taskwindow/task_window_mirror.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_plain_label.h"
#include "app/ui/mv_pressable.h"
#include "app/ui/mv_reorder.h"
#include "app/ui/mv_shadow.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_toast.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/zidurez_palette.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace zidurez {

void setDetailTextColour(QWidget *widget, const QColor &colour) {
    // Kept in the palette role the colour came from: a theme change reaches the labels.
    mvFollowInk(widget, QPalette::WindowText, colour);
    // Both roles are set so that the colour holds for widgets that draw with WindowText, as labels
    // do, and for those that draw with Text, as input fields do.
    mvFollowInk(widget, QPalette::Text, colour);
}

namespace {

// An absent text, an empty one and one of whitespace alone all count as blank, so a description of
// spaces is treated like none.
bool blank(const std::optional<QString> &text) { return !text || text->trimmed().isEmpty(); }

// Each carriage return and each line feed becomes exactly one space, so the length stays the same
// and a cursor position taken before the call still fits after it: "a\r\nb" turns into "a", two
// spaces and "b", four characters as before.
QString singleLine(QString text) {
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// True for Return or keypad Enter with Control or Meta held; further modifiers do not matter.
// Plain Enter is left to the caller, because it commits in the title but breaks the line in the
// description.
bool commitChord(const QKeyEvent *key) {
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    return enter && (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
}

// A wrapped plain-text line of a row; its clicks reach the editor, which starts editing it.
QLabel *textLabel(QWidget *parent, const QString &objectName, QObject *clicks) {
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    // Titles are user text, so markup typed into one is shown as characters and not rendered.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->installEventFilter(clicks);
    return label;
}

} // namespace

// One subtask: grip, status button, title (or the shared title editor), description button,
// delete button and a second line with the description (or the shared description editor).
class SubtaskRow : public QWidget {
public:
    // Builds the widgets once for a fixed id and leaves the content to update(). The callbacks
    // capture a guarded editor pointer and the id, not a Subtask, because the row lives on across
    // refreshes while the subtask's data changes beneath it.
    SubtaskRow(SubtasksEditor *editor, const QString &id) : QWidget(editor->m_list), m_editor(editor), m_id(id) {
        setObjectName(QStringLiteral("subtask-row-") + id);
        setFocusPolicy(Qt::ClickFocus);
        setMinimumHeight(int(MvTokens::hRow(editor)));
        auto *outer = new QVBoxLayout(this);
        outer->setSpacing(0);
        auto *line = new QHBoxLayout();
        outer->addLayout(line);

        grip = new ZidurezIcon(QStringLiteral("grip-vertical"), 15, std::nullopt, {}, this);
        grip->setToolTip(SubtasksEditor::tr("Drag to reorder"));
        grip->setObjectName(QStringLiteral("subtask-grip-") + id);
        grip->installEventFilter(editor);
        line->addWidget(grip);

        status = new MvPressable(this);
        status->setObjectName(QStringLiteral("subtask-status-") + id);
        auto *statusLayout = new QHBoxLayout(status);
        statusLayout->setContentsMargins(0, 0, 0, 0);
        statusIcon = new ZidurezIcon(QStringLiteral("circle"), 15, std::nullopt, {}, status);
        statusLayout->addWidget(statusIcon, 0, Qt::AlignCenter);
        // The second fill eases in under the pointer while the status may be changed.
        statusHover = std::make_unique<MvValueAnim>(status);
        status->setBuilder([this](QPainter &painter, const QRectF &rect, const MvPressState &state) {
            const double t = statusHover->resolve(state.hovered ? 1 : 0,
                                                  MvMotion::d(this->status, std::chrono::milliseconds(150)),
                                                  MvCurve::easeInOut);
            if (t <= 0) return;
            painter.setPen(Qt::NoPen);
            painter.setBrush(mvWithOpacity(ZidurezPalette::of(this->status).surfaceAlt, t));
            painter.drawRoundedRect(rect.adjusted(2, 2, -2, -2), 8, 8);
        });
        QPointer<SubtasksEditor> owner(editor);
        const QString sid = id;
        // The status is looked up at the time of the tap, so the step starts from the latest
        // stored value and not from what the row last painted. A subtask that has gone in the
        // meantime yields nothing and the tap is ignored.
        status->setOnTap([owner, sid] {
            if (!owner || !owner->editable()) return;
            const std::optional<Subtask> s = owner->visibleById(owner->fresh(), sid);
            if (s) detach(owner->setStatus(sid, SubtasksEditor::nextStatus(s->status())));
        });
        status->setOnLongPress([owner, sid] {
            if (owner) owner->openStatusMenu(sid);
        });
        status->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(status, &QWidget::customContextMenuRequested, status, [owner, sid] {
            if (owner) owner->openStatusMenu(sid);
        });
        line->addWidget(status);

        titleBox = new QWidget(this);
        titleLayout = new QVBoxLayout(titleBox);
        titleLayout->setContentsMargins(0, 0, 0, 0);
        title = textLabel(titleBox, QStringLiteral("subtask-title-") + id, editor);
        // The subtask's AI signal stands beside its title as one compact pill.
        MvAiSignalTitle::Options signalOptions;
        signalOptions.subtaskId = id;
        signalOptions.controller = TaskSignalsController::of(editor->m_controller);
        // The id is passed through the controller's resolution when there is a controller, as
        // fresh() does, so that the signal title is asked for under the id the controller
        // currently uses for the task.
        const QString taskId = editor->m_controller ? editor->m_controller->resolveTaskId(editor->m_task.id()) : editor->m_task.id();
        signalTitle = new MvAiSignalTitle(taskId, title, signalOptions, titleBox);
        signalTitle->setObjectName(QStringLiteral("subtask-signal-title-") + id);
        titleLayout->addWidget(signalTitle);
        line->addWidget(titleBox, 1);

        descToggle = new MvIconButton(MvGlyph{}, this);
        descToggle->setChild(new ZidurezIcon(QStringLiteral("message-square"), 14));
        descToggle->setObjectName(QStringLiteral("subtask-desc-toggle-") + id);
        // The button must not take the focus. If a click pulled it out of an open editor, the
        // focus loss would commit and close the row first, and the press, finding the row no
        // longer edited, would open it again instead of closing it.
        descToggle->setFocusPolicy(Qt::NoFocus);
        // Works as a toggle: on the row being edited it commits, on any other row it starts an
        // edit with the cursor in the description.
        descToggle->setOnPressed([owner, sid] {
            if (!owner || !owner->editable()) return;
            if (owner->m_editingId == sid) detach(owner->commitRow(sid));
            else owner->startEdit(sid, true);
        });
        line->addWidget(descToggle);

        remove = new MvIconButton(MvGlyph{}, this);
        remove->setChild(new ZidurezIcon(QStringLiteral("trash-2"), 14));
        remove->setObjectName(QStringLiteral("subtask-delete-") + id);
        remove->setTooltip(SubtasksEditor::tr("Delete subtask"));
        remove->setFocusPolicy(Qt::NoFocus);
        remove->setOnPressed([owner, sid] {
            if (owner && owner->editable()) detach(owner->remove(sid));
        });
        line->addWidget(remove);

        second = new QWidget(this);
        secondLayout = new QVBoxLayout(second);
        // Small, at most three lines as wrapped at the row's width, the last one cut.
        description = new MvTextLabel(QString(), second);
        description->setObjectName(QStringLiteral("subtask-desc-") + id);
        description->setMaxLines(3);
        description->installEventFilter(editor);
        secondLayout->addWidget(description);
        outer->addWidget(second);
        // Logical pixels, set again when the interface is zoomed: the grip, the status button and the
        // gaps between them grow together, so the second line stays under the title at any scale.
        mvOnThemeChange(this, [this, outer, line](const ZidurezPalette &) {
            const auto px = [this](double logical) { return int(std::lround(MvTokens::px(this, logical))); };
            const int button = int(MvTokens::hMd(this));
            outer->setContentsMargins(0, px(2), 0, px(2));
            line->setSpacing(px(6));
            status->setFixedSize(button, button);
            // The indent is the button's width plus 27 logical pixels: 15 for the grip icon and
            // two gaps of 6, one on each side of the button. A change to the grip's size or to the
            // line's spacing has to be repeated here.
            secondLayout->setContentsMargins(button + px(15 + 12), 0, 0, 0);
        });

        // Each animation step applies the title's look again, since colour and strike-out are
        // derived from the animation's current value.
        titleDone.onStep = [this] { styleTitle(); };
        // The shadow falls outside the row, where the list paints it.
        lift.onStep = [this] {
            if (parentWidget()) parentWidget()->update();
        };
    }

    // Brings the row in line with a subtask and may be called as often as needed. It hides
    // QWidget::update(), so a plain repaint of a row inside this class has to be written
    // QWidget::update(). With `edited` set, the labels give way to the shared editors, which
    // placeEditors() puts into the same boxes.
    void update(const Subtask &subtask, bool editable, bool canDrag, bool edited) {
        const ZidurezPalette palette = ZidurezPalette::of(this);
        const QString &state = subtask.status();
        const bool done = state == QLatin1String("completed");
        const QString icon = done ? QStringLiteral("check-circle")
                                  : state == QLatin1String("in_progress") ? QStringLiteral("rotate-cw")
                                                                           : QStringLiteral("circle");
        const QColor tint = done || state == QLatin1String("in_progress") ? palette.accent : palette.textFaint;
        // The icon is replaced only when its name or colour differs, so an ordinary refresh leaves
        // it alone. Deleting the old one also takes it out of the layout, and the pointer is
        // reassigned at once because the next update reads it.
        if (statusIcon->name() != icon || statusIcon->effectiveColor() != std::optional<QColor>(tint)) {
            delete statusIcon;
            statusIcon = new ZidurezIcon(icon, 15, tint, {}, status);
            status->layout()->addWidget(statusIcon);
            status->layout()->setAlignment(statusIcon, Qt::AlignCenter);
        }
        // The label names what a tap will do, not the present state, and so has to agree with
        // nextStatus(): a pending subtask offers to start, one in progress to complete, a
        // completed one to go back to pending.
        status->setSemanticsLabel(done ? SubtasksEditor::tr("Mark as pending")
                                       : state == QLatin1String("in_progress") ? SubtasksEditor::tr("Complete subtask")
                                                                                : SubtasksEditor::tr("Start subtask"));
        status->setActionEnabled(editable);
        grip->setEnabled(canDrag);
        grip->setCursor(canDrag ? Qt::OpenHandCursor : Qt::ArrowCursor);
        title->setText(subtask.title());
        // A subtask ticked off (or opened again) eases its title between the two looks; a row
        // built for a subtask already done starts there.
        if (!m_titleStyled) titleDone.jumpTo(done ? 1 : 0);
        else titleDone.resolve(done ? 1 : 0, MvMotion::d(title, std::chrono::milliseconds(150)), MvCurve::easeInOut);
        m_titleStyled = true;
        styleTitle();
        signalTitle->setVisible(!edited);
        descToggle->setTooltip(blank(subtask.description()) ? SubtasksEditor::tr("Add description")
                                                            : SubtasksEditor::tr("Edit description"));
        descToggle->setActionEnabled(editable);
        remove->setActionEnabled(editable);
        const QString text = subtask.description().value_or(QString()).trimmed();
        // Text and style are set only when they differ, which spares the label a new layout on
        // each refresh. The text shown is trimmed, the stored one stays as it is.
        if (description->text() != text) description->setText(text);
        const MvTextStyle descriptionStyle = MvText::small(done ? palette.textFaint : palette.textSecondary);
        if (description->style().color != descriptionStyle.color) description->setStyle(descriptionStyle);
        description->setVisible(!edited && !text.isEmpty());
        // The second line stays visible during an edit even without a description, because it
        // holds the description editor; otherwise an empty description gives the row no second
        // line.
        second->setVisible(edited || !text.isEmpty());
    }

    // Lifted while dragged: on the surface, rising to its full elevation as the drag starts.
    void setLifted(bool lifted) {
        // A repeated call with the same state returns here, so it cannot restart the rise. Lifting
        // is animated, while dropping jumps to 0 and takes effect at once.
        if (lifted == m_lifted) return;
        m_lifted = lifted;
        if (lifted) lift.animateTo(1, MvMotion::d(this, MvReorderItem::slideDuration), MvCurve::easeInOut);
        else lift.jumpTo(0);
        QWidget::update();
        if (parentWidget()) parentWidget()->update();
    }
    // The elevation now: 0 at rest, 3 once lifted.
    double elevation() const { return m_lifted ? 3 * lift.value() : 0; }

    // The title's colour and line as far as the change between pending and done has come.
    void styleTitle() {
        // Here t runs from 0 for pending to 1 for done. The colour is blended by t and the
        // strike-out, which cannot be blended, switches at the middle: at 0.4 the title is 40
        // percent of the way to the faint colour and not struck through, at 0.5 the line appears.
        const double t = titleDone.value();
        // The function captures t and takes the palette as its argument, so a theme change in
        // mid-animation or at rest gives the same blend of the new theme's colours.
        mvFollowPalette(title, QPalette::WindowText,
                        [t](const ZidurezPalette &p) { return mvLerpColor(p.text, p.textFaint, t); });
        // The font is touched only when the strike-out has to flip, because this runs on each
        // animation step and a font change makes the label measure itself again.
        if (title->font().strikeOut() != (t >= 0.5)) mvSetFontLook(title, title->font().weight(), t >= 0.5);
    }

    // A plain pointer is enough here: the row is a child of the editor's list and so goes away
    // together with the editor.
    SubtasksEditor *m_editor;
    QString m_id;
    ZidurezIcon *grip = nullptr;
    MvPressable *status = nullptr;
    std::unique_ptr<MvValueAnim> statusHover;
    ZidurezIcon *statusIcon = nullptr;
    QWidget *titleBox = nullptr;
    QVBoxLayout *titleLayout = nullptr;
    QLabel *title = nullptr;
    MvAiSignalTitle *signalTitle = nullptr;
    MvIconButton *descToggle = nullptr;
    MvIconButton *remove = nullptr;
    QWidget *second = nullptr;
    QVBoxLayout *secondLayout = nullptr;
    MvTextLabel *description = nullptr;
    // Stays null until the row is edited for the first time; placeEditors() creates the button
    // then and the row keeps it.
    QWidget *clearDescription = nullptr;
    MvValueAnim titleDone{this};
    MvValueAnim lift{this};

protected:
    void paintEvent(QPaintEvent *) override {
        // At rest the row paints nothing of its own and the list shows through. Once lifted it
        // needs an opaque background, because it passes over other rows. Its shadow is painted by
        // the list.
        if (!m_lifted) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ZidurezPalette palette = ZidurezPalette::of(this);
        painter.setPen(QPen(palette.border, 1));
        painter.setBrush(palette.surface);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
    // Moving the row does not by itself repaint the surroundings where its shadow falls, so the
    // parent is repainted while the row is lifted; without this the drag would leave traces of old
    // shadows.
    void moveEvent(QMoveEvent *event) override {
        QWidget::moveEvent(event);
        if (m_lifted && parentWidget()) parentWidget()->update();
    }

    void mousePressEvent(QMouseEvent *event) override {
        // The row takes the focus so that its keys apply, unless something inside already has it.
        if (!isAncestorOf(QApplication::focusWidget()) && QApplication::focusWidget() != this)
            setFocus(Qt::MouseFocusReason);
        QWidget::mousePressEvent(event);
    }

    // Alt must be the sole modifier. The key is accepted even when nothing can move, with fewer
    // than two visible subtasks or while editing is not allowed, so that it does not travel on to
    // a parent widget.
    void keyPressEvent(QKeyEvent *event) override {
        if (event->modifiers() == Qt::AltModifier && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
            if (m_editor->editable() && SubtasksEditor::visible(m_editor->m_task).size() >= 2)
                detach(m_editor->move(m_id, event->key() == Qt::Key_Up ? -1 : 1));
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    bool m_lifted = false;
    bool m_titleStyled = false;
};

namespace {

// The rows' column. It paints the shadow of a row lifted by a drag, which reaches past the row.
class SubtaskList : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // A parent paints before its children, so the shadow lands beneath all the rows. The cast is
    // dynamic_cast because SubtaskRow has no Q_OBJECT, which qobject_cast would require.
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        const ZidurezPalette palette = ZidurezPalette::of(this);
        for (QObject *child : children()) {
            auto *row = dynamic_cast<SubtaskRow *>(child);
            if (!row || !row->isVisible() || row->elevation() <= 0) continue;
            mvPaintShadows(painter, QRectF(row->geometry()), 8,
                           mvElevationShadows(palette, MvTokens::px(this, row->elevation())));
        }
    }
};

} // namespace

// Creates the parts that stay for the editor's lifetime; the rows are made by refresh(). That call
// has to come last, since it uses the counter, the list, the add row and both inline editors.
SubtasksEditor::SubtasksEditor(TaskItem task, ZidurezController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_task(std::move(task)) {
    setObjectName(QStringLiteral("task-subtasks"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    auto *header = new QHBoxLayout();
    auto *heading = new QLabel(tr("Subtasks"), this);
    heading->setObjectName(QStringLiteral("subtasks-heading"));
    mvSetFontLook(heading, QFont::DemiBold);
    m_counter = new QLabel(this);
    m_counter->setObjectName(QStringLiteral("subtasks-counter"));
    header->addWidget(heading);
    header->addWidget(m_counter);
    header->addStretch(1);
    layout->addLayout(header);

    m_unloaded = new QLabel(tr("Refresh to load subtasks."), this);
    m_unloaded->setObjectName(QStringLiteral("subtasks-unloaded"));
    layout->addWidget(m_unloaded);

    m_list = new SubtaskList(this);
    m_list->setObjectName(QStringLiteral("subtasks-list"));
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    layout->addWidget(m_list);

    m_addRow = new QWidget(this);
    auto *addLayout = new QHBoxLayout(m_addRow);
    addLayout->setContentsMargins(0, 0, 0, 0);
    MvTextFieldOptions addOptions;
    addOptions.hint = tr("Add subtask");
    QPointer<SubtasksEditor> self(this);
    addOptions.onSubmitted = [self](const QString &) {
        if (self && self->editable()) detach(self->add());
    };
    m_addField = new MvTextField(addOptions, m_addRow);
    m_addField->setObjectName(QStringLiteral("subtask-add-field"));
    m_addButton = new MvIconButton(MvGlyph{}, m_addRow);
    m_addButton->setChild(new ZidurezIcon(QStringLiteral("plus"), 15));
    m_addButton->setObjectName(QStringLiteral("subtask-add-button"));
    m_addButton->setTooltip(tr("Add subtask"));
    m_addButton->setOnPressed([self] {
        if (self && self->editable()) detach(self->add());
    });
    addLayout->addWidget(m_addField, 1);
    addLayout->addWidget(m_addButton);
    layout->addWidget(m_addRow);

    m_unconfirmed = new QLabel(tr("Refresh to confirm the data before editing."), this);
    m_unconfirmed->setObjectName(QStringLiteral("subtasks-unconfirmed"));
    m_unconfirmed->setWordWrap(true);
    layout->addWidget(m_unconfirmed);

    // The one pair of inline editors, moved into whichever row is edited.
    m_titleEdit = new QLineEdit(this);
    m_titleEdit->setFrame(false);
    m_titleEdit->hide();
    m_titleEdit->installEventFilter(this);
    // textEdited is emitted for the user's input and not for setText(), so writing the flattened
    // text back does not call this again. The cursor can be restored as it was because
    // singleLine() keeps the length.
    QObject::connect(m_titleEdit, &QLineEdit::textEdited, m_titleEdit, [this](const QString &text) {
        const QString flat = singleLine(text);
        if (flat != text) {
            const int cursor = m_titleEdit->cursorPosition();
            m_titleEdit->setText(flat);
            m_titleEdit->setCursorPosition(cursor);
        }
    });
    m_descriptionEdit = new QPlainTextEdit(this);
    m_descriptionEdit->setFrameShape(QFrame::NoFrame);
    m_descriptionEdit->setPlaceholderText(tr("Subtask description"));
    // Tab types a tab into the description instead of leaving it; the way back to the title is
    // Shift+Tab, handled in eventFilter().
    m_descriptionEdit->setTabChangesFocus(false);
    m_descriptionEdit->hide();
    m_descriptionEdit->installEventFilter(this);
    refresh();
}

// The inline editors are destroyed by the base class destructor, when this class's own members are
// already gone. Removing the filters first keeps the events of their teardown from coming back
// here.
SubtasksEditor::~SubtasksEditor() {
    m_titleEdit->removeEventFilter(this);
    m_descriptionEdit->removeEventFilter(this);
}

// An open edit survives a new task, with the text typed so far, as long as the edited subtask is
// still visible in it: refresh() moves and shows the editors but does not write to their text.
void SubtasksEditor::setTask(TaskItem task) {
    m_task = std::move(task);
    refresh();
}

bool SubtasksEditor::isTaskWindow() const { return m_controller && m_controller->isTaskWindow(); }

// Leaves out trashed subtasks and sorts the rest by their numeric order, or by their position in
// the stored list when they have none. Stored as A with order 2, B without one and C with order 0,
// the keys are 2, 1 and 0 and the result is C, B, A. Positions count trashed entries too, and
// equal keys keep their stored sequence. Subtasks that were not loaded give an empty list, so
// callers that must tell the two apart ask task.subtasks() itself.
std::vector<Subtask> SubtasksEditor::visible(const TaskItem &task) {
    std::vector<std::pair<double, Subtask>> keyed;
    if (!task.subtasks()) return {};
    int position = 0;
    for (const Subtask &subtask : *task.subtasks()) {
        const int at = position++;
        if (subtask.status() == QLatin1String("trash")) continue;
        const Json &order = subtask.order();
        const double key = order.is_number() ? order.get<double>() : double(at);
        keyed.emplace_back(key, subtask);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<Subtask> out;
    out.reserve(keyed.size());
    for (auto &entry : keyed) out.push_back(std::move(entry.second));
    return out;
}

// Builds the complete list to be written. The visible subtasks are numbered afresh from 0 in the
// given sequence, whatever order they carried, so callers change the order simply by arranging
// `list`. With A, B and a trashed T the result is A with order 0, B with order 1 and T as stored.
Json SubtasksEditor::writeBody(const TaskItem &task, const std::vector<Subtask> &list, const std::optional<Json> &changed) {
    Json out = Json::array();
    qint64 index = 0;
    for (const Subtask &subtask : list) {
        Json map = subtask.toJson();
        map["order"] = index++;
        // The changed fields are laid over the subtask with the same id only. They come after the
        // order is set, so a field in `changed` wins over what the subtask had.
        if (changed && changed->is_object() && changed->contains("id")
            && (*changed)["id"] == Json(subtask.id().toStdString())) {
            for (auto it = changed->begin(); it != changed->end(); ++it) map[it.key()] = it.value();
        }
        // Null values are dropped, which is how a field is removed: a change of description to
        // null overrides the stored text above and then disappears here, leaving no description in
        // the body.
        Json cleaned = Json::object();
        for (auto it = map.begin(); it != map.end(); ++it)
            if (!it.value().is_null()) cleaned[it.key()] = it.value();
        out.push_back(std::move(cleaned));
    }
    // The visible list carries no trashed subtasks, so they are added back from the task with
    // their own order untouched; without this a simple rename would drop them from the written
    // list.
    if (task.subtasks()) {
        for (const Subtask &subtask : *task.subtasks())
            if (subtask.status() == QLatin1String("trash")) out.push_back(subtask.toJson());
    }
    return out;
}

// The cycle behind a tap is pending, in progress, completed and back to pending. Any other status
// also leads to pending.
QString SubtasksEditor::nextStatus(const QString &status) {
    if (status == QLatin1String("pending")) return QStringLiteral("in_progress");
    if (status == QLatin1String("in_progress")) return QStringLiteral("completed");
    return QStringLiteral("pending");
}

QString SubtasksEditor::newSubtaskId() { return secureRandomHex(4); }

// Answers the question of permission alone. In a task window the mirror speaks for just its own
// task and needs the "edit" capability; elsewhere the controller decides. editable() adds the
// conditions that change from moment to moment.
bool SubtasksEditor::mayEdit() const {
    if (!m_controller) return false;
    if (auto *mirror = qobject_cast<TaskWindowMirror *>(m_controller.data()))
        return m_task.id() == mirror->taskId() && mirror->_cap(QStringLiteral("edit"));
    return m_controller->canEditTask(m_task);
}

// Subtasks that were not loaded are not confirmed, while a loaded but empty list is. Otherwise
// each one, trashed ones included, must name its parent task: a single entry without it makes the
// whole list read-only.
bool SubtasksEditor::confirmed() const {
    if (!m_task.subtasks()) return false;
    return std::all_of(m_task.subtasks()->begin(), m_task.subtasks()->end(),
                       [](const Subtask &s) { return s.parentTaskId().has_value(); });
}

// While a write of this task is pending or its outcome uncertain, editing is closed, so that a
// second full list is not built on top of one whose fate is not known. Callbacks ask again when
// they fire, since the answer may have changed since the last refresh.
bool SubtasksEditor::editable() const {
    if (!m_controller || !mayEdit() || !confirmed()) return false;
    return !m_controller->pendingTaskWrites().contains(m_task.id())
           && !m_controller->uncertainTaskWrites().contains(m_task.id());
}

// Finds the controller's current copy of the task, under its resolved id, and falls back to m_task
// when there is no controller or no match. Writes start from this copy because m_task is only as
// recent as the last setTask(). It is returned by value, so a coroutine can keep it across a
// suspension.
TaskItem SubtasksEditor::fresh() const {
    if (!m_controller) return m_task;
    const QString id = m_controller->resolveTaskId(m_task.id());
    for (const TaskItem &task : m_controller->tasks())
        if (task.id() == id) return task;
    return m_task;
}

std::optional<Subtask> SubtasksEditor::visibleById(const TaskItem &task, const QString &id) const {
    for (const Subtask &subtask : visible(task))
        if (subtask.id() == id) return subtask;
    return std::nullopt;
}

// The parameters are taken by value because the coroutine's frame has to own them while the write
// is under way. The result is false when the controller is gone, which callers treat like a
// refused write.
QCoro::Task<bool> SubtasksEditor::save(TaskItem task, std::vector<Subtask> list, std::optional<Json> changed) {
    QPointer<ZidurezController> controller = m_controller;
    if (!controller) co_return false;
    // A task window's mirror relays the write to the main window through its own updateTask.
    TaskPatch patch(Json{{"subtasks", writeBody(task, list, changed)}});
    auto write = controller->updateTask(std::move(task), std::move(patch));
    co_return co_await std::move(write);
}

// Appends a pending subtask with the trimmed text of the field. Nothing happens for a blank text
// or when the subtasks are not loaded, since writing a list then would be built without the
// existing entries.
QCoro::Task<> SubtasksEditor::add() {
    const QString text = m_addField->text().trimmed();
    const TaskItem current = fresh();
    if (text.isEmpty() || !current.subtasks()) co_return;
    Subtask::Fields fields;
    fields.id = newSubtaskId();
    fields.title = text;
    fields.status = QStringLiteral("pending");
    // Naming the parent matters beyond this entry: confirmed() asks it of each subtask, and one
    // without it would lock the editor.
    fields.parentTaskId = current.id();
    std::vector<Subtask> list = visible(current);
    fields.order = qint64(list.size());
    list.emplace_back(fields);
    // The field is emptied before the write, so the entry feels immediate; the text was copied
    // above and is put back if the write fails.
    m_addField->setText(QString());
    QPointer<SubtasksEditor> self(this);
    auto write = save(current, list);
    const bool ok = co_await std::move(write);
    if (!self) co_return;
    if (!ok) self->m_addField->setText(text);
    if (self->m_addField->lineEdit()) self->m_addField->lineEdit()->setFocus();
}

// newIndex is the place in the list once the moved subtask has been taken out. Moving A from 0 to
// 2 in A, B, C leaves B, C, and inserting at 2 gives B, C, A.
QCoro::Task<> SubtasksEditor::reorder(int oldIndex, int newIndex) {
    const TaskItem current = fresh();
    std::vector<Subtask> list = visible(current);
    // This check also rejects an empty list, which the clamp below relies on: with no entries its
    // upper bound would be -1, under the lower one.
    if (oldIndex == newIndex || oldIndex < 0 || oldIndex >= int(list.size())) co_return;
    newIndex = std::clamp(newIndex, 0, int(list.size()) - 1);
    const Subtask moved = list[size_t(oldIndex)];
    list.erase(list.begin() + oldIndex);
    list.insert(list.begin() + newIndex, moved);
    QStringList ids;
    for (const Subtask &s : list) ids << s.id();
    // The new order is shown before the write is done. refresh() lays it over m_task until the
    // write returns; it is then dropped whatever the result, so after a refusal the rows fall back
    // to the order in m_task.
    m_pendingOrder = ids;
    refresh();
    QPointer<SubtasksEditor> self(this);
    auto write = save(current, list);
    co_await std::move(write);
    if (!self) co_return;
    self->m_pendingOrder.reset();
    self->refresh();
}

QCoro::Task<> SubtasksEditor::move(QString subtaskId, int delta) {
    const std::vector<Subtask> list = visible(fresh());
    int position = -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].id() == subtaskId) position = int(i);
    const int target = position + delta;
    // An unknown id has to be caught by its position, not by the target: -1 moved by 1 would give
    // 0, a valid place. A step past either end, such as the first row moved up, does nothing.
    if (position < 0 || target < 0 || target >= int(list.size())) co_return;
    auto step = reorder(position, target);
    co_await std::move(step);
}

// The subtask is left out of the written list rather than marked as trash. The toast with the undo
// action appears only after the write has succeeded, and it carries a full copy of the subtask and
// its former place.
QCoro::Task<> SubtasksEditor::remove(QString subtaskId) {
    const TaskItem current = fresh();
    std::vector<Subtask> list = visible(current);
    int position = -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].id() == subtaskId) position = int(i);
    if (position < 0) co_return;
    const Subtask removed = list[size_t(position)];
    list.erase(list.begin() + position);
    QPointer<SubtasksEditor> self(this);
    auto write = save(current, list);
    const bool ok = co_await std::move(write);
    if (!self || !ok) co_return;
    MvToastOptions options;
    options.actionLabel = tr("Undo");
    options.duration = MvToast::longDuration;
    options.onAction = [self, removed, position] {
        if (self) detach(self->undoRemove(removed, position));
    };
    MvToast::show(self, tr("Subtask deleted"), options);
}

QCoro::Task<> SubtasksEditor::undoRemove(Subtask removed, int position) {
    const TaskItem current = fresh();
    std::vector<Subtask> list = visible(current);
    for (const Subtask &s : list)
        if (s.id() == removed.id()) co_return; // it came back by other means
    // The list may have changed since the deletion, so the old place is held within it: a subtask
    // removed from index 4 goes to the end, index 2, when two are left.
    const int at = std::clamp(position, 0, int(list.size()));
    list.insert(list.begin() + at, removed);
    auto write = save(current, list);
    co_await std::move(write);
}

// Goes through the controller's own status call and not through save(), so no subtask list is
// built here. Returns false without a write when the controller is gone or the subtask is no
// longer visible.
QCoro::Task<bool> SubtasksEditor::setStatus(QString subtaskId, QString status) {
    QPointer<ZidurezController> controller = m_controller;
    const TaskItem current = fresh();
    const std::optional<Subtask> subtask = visibleById(current, subtaskId);
    if (!controller || !subtask) co_return false;
    // A task window's mirror relays this as "updateSubtaskStatus" {subtaskId, status}.
    auto write = controller->updateSubtaskStatus(current, *subtask, status);
    co_return co_await std::move(write);
}

void SubtasksEditor::openStatusMenu(const QString &subtaskId) {
    if (!editable()) return;
    const std::optional<Subtask> subtask = visibleById(fresh(), subtaskId);
    SubtaskRow *row = m_rowWidgets.value(subtaskId);
    if (!subtask || !row) return;
    QList<MvMenuItem> items{MvMenuItem::of(QStringLiteral("pending"), tr("Pending")),
                            MvMenuItem::of(QStringLiteral("in_progress"), tr("In progress")),
                            MvMenuItem::of(QStringLiteral("completed"), tr("Completed"))};
    MvMenuOptions options;
    options.selected = subtask->status();
    struct Run {
        // A static function with everything as a parameter, so the coroutine's frame holds its own
        // copies while the menu is open and does not lean on the editor. After the wait the editor
        // is tested, and closing the menu or picking the status it had on opening writes nothing.
        static QCoro::Task<> go(QPointer<SubtasksEditor> self, QPointer<QWidget> anchor, QList<MvMenuItem> items,
                                MvMenuOptions options, QString id, QString current) {
            auto menu = showMvMenu<QString>(anchor, items, options);
            const std::optional<QString> chosen = co_await std::move(menu);
            if (!self || !chosen || *chosen == current) co_return;
            auto write = self->setStatus(id, *chosen);
            co_await std::move(write);
        }
    };
    detach(Run::go(QPointer<SubtasksEditor>(this), QPointer<QWidget>(row->status), items, options, subtaskId,
                   subtask->status()));
}

void SubtasksEditor::afterFrame(std::function<void()> step) {
    // Runs the step on a later pass of the event loop, once the current event has been handled.
    // With `this` as context the step is dropped if the editor is destroyed first.
    QTimer::singleShot(0, this, std::move(step));
}

// Opens a row with the cursor in the title or the description. For the row already open it only
// moves the focus, since loading the stored text again would wipe what has been typed.
void SubtasksEditor::startEdit(const QString &subtaskId, bool description) {
    if (m_editingId == subtaskId) {
        (description ? static_cast<QWidget *>(m_descriptionEdit) : m_titleEdit)->setFocus();
        return;
    }
    const TaskItem current = fresh();
    const std::optional<Subtask> subtask = visibleById(current, subtaskId);
    if (!subtask) return;
    // The previous row has to be committed before the shared editors are filled with the new
    // texts. A QCoro task runs at once up to its first suspension, so commitRow() has read both
    // fields by the time detach() returns.
    if (m_editingId && visibleById(current, *m_editingId)) detach(commitRow(*m_editingId));
    m_titleEdit->setText(subtask->title());
    m_titleEdit->setCursorPosition(m_titleEdit->text().size());
    m_descriptionEdit->setPlainText(subtask->description().value_or(QString()));
    m_descriptionEdit->moveCursor(QTextCursor::End);
    // refresh() moves the editors to another parent, which costs them the focus. The flag keeps
    // onFieldFocus() from taking that for the user leaving the row and closing the edit that is
    // just opening.
    m_suppressBlur = true;
    m_editingId = subtaskId;
    refresh();
    QPointer<SubtasksEditor> self(this);
    // The focus is given once the row has been rebuilt and the blur check is on again. The id is
    // compared because another edit may have started, or this one ended, in between.
    afterFrame([self, subtaskId, description] {
        if (!self) return;
        self->m_suppressBlur = false;
        if (self->m_editingId == subtaskId)
            (description ? static_cast<QWidget *>(self->m_descriptionEdit) : self->m_titleEdit)->setFocus();
    });
}

// Closes the edit first and writes afterwards. The test of the id makes a repeated call harmless:
// when a key commits the row and the focus loss follows, the second call finds no edit and
// returns.
QCoro::Task<> SubtasksEditor::commitRow(QString subtaskId) {
    if (m_editingId != subtaskId) co_return;
    // The title is trimmed and its inner runs of whitespace are joined, so "  buy   milk " becomes
    // "buy milk". The description keeps its inner line breaks and loses only the whitespace at
    // both ends.
    const QString title = m_titleEdit->text().simplified();
    const QString description = m_descriptionEdit->toPlainText().trimmed();
    // Has to be read before refresh(), which hides the editors and so takes the focus from them.
    const bool hadKeys = m_titleEdit->hasFocus() || m_descriptionEdit->hasFocus();
    m_suppressBlur = true;
    m_editingId.reset();
    refresh();
    if (hadKeys) keysToRow(subtaskId);
    QPointer<SubtasksEditor> self(this);
    afterFrame([self] {
        if (self) self->m_suppressBlur = false;
    });
    auto step = commitStep(self, subtaskId, title, description);
    co_await std::move(step);
}

QCoro::Task<> SubtasksEditor::commitStep(QPointer<SubtasksEditor> self, QString subtaskId, QString title,
                                         QString description) {
    if (!self) co_return;
    const TaskItem current = self->fresh();
    const std::optional<Subtask> stored = self->visibleById(current, subtaskId);
    if (!stored) co_return;
    // The change starts with the id alone, so a size of 1 below means that nothing differs and no
    // write is made. An emptied title is ignored and the stored one stays, while an emptied
    // description becomes null, which writeBody() turns into a removed field.
    Json changed{{"id", subtaskId.toStdString()}};
    if (!title.isEmpty() && title != stored->title()) changed["title"] = title.toStdString();
    if (description != stored->description().value_or(QString()).trimmed())
        changed["description"] = description.isEmpty() ? Json(nullptr) : Json(description.toStdString());
    if (changed.size() <= 1) co_return;
    auto write = self->save(current, visible(current), changed);
    const bool ok = co_await std::move(write);
    // A refused commit would lose what was typed, since the editor has already closed: the row
    // opens again with the text, unless another row is being edited meanwhile.
    if (!ok && self && !self->m_editingId)
        self->reopenWithText(subtaskId, title.isEmpty() ? stored->title() : title, description);
}

void SubtasksEditor::reopenWithText(const QString &subtaskId, const QString &title, const QString &description) {
    if (!visibleById(fresh(), subtaskId)) return;
    startEdit(subtaskId);
    // startEdit() looks the subtask up in fresh(), but its refresh() checks m_task and ends the
    // edit if the subtask is not there. The typed text is written only when the row really opened,
    // and it replaces the stored text that startEdit() has loaded.
    if (m_editingId != subtaskId) return;
    m_titleEdit->setText(title);
    m_titleEdit->setCursorPosition(title.size());
    m_descriptionEdit->setPlainText(description);
    m_descriptionEdit->moveCursor(QTextCursor::End);
}

void SubtasksEditor::keysToRow(const QString &subtaskId) {
    // The editors leave the row with the keys they held: the row takes them, so that its own keys
    // (Alt+Up, Alt+Down) apply at once.
    if (SubtaskRow *row = m_rowWidgets.value(subtaskId)) row->setFocus(Qt::OtherFocusReason);
}

// Closes like commitRow() but without reading the fields. What was typed is thereby discarded,
// because the next startEdit() fills both editors anew.
void SubtasksEditor::cancelEdit() {
    if (!m_editingId) return;
    const QString id = *m_editingId;
    const bool hadKeys = m_titleEdit->hasFocus() || m_descriptionEdit->hasFocus();
    m_suppressBlur = true;
    m_editingId.reset();
    refresh();
    if (hadKeys) keysToRow(id);
    QPointer<SubtasksEditor> self(this);
    afterFrame([self] {
        if (self) self->m_suppressBlur = false;
    });
}

void SubtasksEditor::onFieldFocus() {
    // Runs after the focus has settled. Moving between title and description leaves one of them
    // focused and is no reason to commit.
    if (!m_editingId || m_suppressBlur || m_titleEdit->hasFocus() || m_descriptionEdit->hasFocus()) return;
    if (visibleById(fresh(), *m_editingId)) {
        detach(commitRow(*m_editingId));
    } else {
        // The edited subtask no longer exists or is in the trash, so there is nothing to write to;
        // the edit is just closed.
        m_editingId.reset();
        refresh();
    }
}

QStringList SubtasksEditor::shownIds() const {
    QStringList ids;
    for (int i = 0; i < m_rows->count(); ++i)
        if (auto *row = dynamic_cast<SubtaskRow *>(m_rows->itemAt(i)->widget())) ids << row->m_id;
    return ids;
}

QString SubtasksEditor::counterText() const { return m_counter->text(); }

QWidget *SubtasksEditor::rowFor(const QString &subtaskId) const { return m_rowWidgets.value(subtaskId); }

// Can be called at any time and repeatedly. The sequence matters: the pending order is applied and
// a stale edit ended before the rows are matched, and the editors are placed only when the edited
// row is certain to exist.
void SubtasksEditor::refresh() {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    std::vector<Subtask> rows = visible(m_task);
    const bool loaded = m_task.subtasks().has_value();
    int done = 0;
    for (const Subtask &s : rows)
        if (s.status() == QLatin1String("completed")) ++done;
    // Trashed subtasks are not counted: with five visible ones, two of them completed, the text is
    // "2/5". Without any the counter is empty.
    m_counter->setText(rows.empty() ? QString() : QStringLiteral("%1/%2").arg(done).arg(rows.size()));
    m_unloaded->setVisible(!loaded);
    setDetailTextColour(m_unloaded, palette.textSecondary);

    // The pending order is applied only if it names as many subtasks as are visible and each of
    // them is found. Had one been added or removed meanwhile, following it would lose a row or ask
    // for one that does not exist, so the order in m_task is used instead.
    if (m_pendingOrder && int(m_pendingOrder->size()) == int(rows.size())) {
        QHash<QString, int> byId;
        for (int i = 0; i < int(rows.size()); ++i) byId.insert(rows[size_t(i)].id(), i);
        bool all = true;
        for (const QString &id : *m_pendingOrder) all = all && byId.contains(id);
        if (all) {
            std::vector<Subtask> ordered;
            for (const QString &id : *m_pendingOrder) ordered.push_back(rows[size_t(byId.value(id))]);
            rows = std::move(ordered);
        }
    }
    if (m_editingId) {
        bool present = false;
        for (const Subtask &s : rows) present = present || s.id() == *m_editingId;
        if (!present) m_editingId.reset();
    }

    // Rows are reconciled by id: a row keeps its widgets (and its focus) across refreshes.
    const bool canEdit = editable();
    const bool canDrag = canEdit && rows.size() >= 2;
    QSet<QString> keep;
    for (const Subtask &s : rows) keep.insert(s.id());
    for (auto it = m_rowWidgets.begin(); it != m_rowWidgets.end();) {
        if (!keep.contains(it.key())) {
            SubtaskRow *gone = it.value();
            // The shared editors must leave a row before it is deleted, or they would be destroyed
            // along with it as its children.
            if (gone->isAncestorOf(m_titleEdit) || gone->isAncestorOf(m_descriptionEdit)) {
                m_titleEdit->setParent(this);
                m_descriptionEdit->setParent(this);
                m_titleEdit->hide();
                m_descriptionEdit->hide();
            }
            gone->hide();
            // Deletion is deferred because refresh() can be reached from a callback of this very
            // row, whose button is then still on the call stack.
            gone->deleteLater();
            it = m_rowWidgets.erase(it);
        } else {
            ++it;
        }
    }
    int index = 0;
    for (const Subtask &s : rows) {
        SubtaskRow *row = m_rowWidgets.value(s.id());
        if (!row) {
            row = new SubtaskRow(this, s.id());
            m_rowWidgets.insert(s.id(), row);
        }
        // A row already in place is not touched. Rows on their way out stay in the layout until
        // they are deleted, and this pushes them behind the living ones: with A, B, C and B gone,
        // C is found at 2 instead of 1 and is inserted there, ahead of B.
        if (m_rows->indexOf(row) != index) {
            m_rows->removeWidget(row);
            m_rows->insertWidget(index, row);
        }
        row->update(s, canEdit, canDrag, m_editingId == s.id());
        row->show();
        ++index;
    }
    m_list->setVisible(loaded && !rows.empty());
    placeEditors();

    const bool may = mayEdit();
    // Shown according to permission and not to editable(), so during a write the add row is
    // disabled but stays in place instead of making the layout jump.
    m_addRow->setVisible(may && loaded);
    m_addField->setFieldEnabled(canEdit);
    m_addButton->setActionEnabled(canEdit);
    m_unconfirmed->setVisible(loaded && !confirmed());
    setDetailTextColour(m_unconfirmed, QColor::fromRgb(0xB45309));
}

// Keeps the single pair of editors where m_editingId says: in the edited row, or hidden under this
// widget when there is none.
void SubtasksEditor::placeEditors() {
    SubtaskRow *row = m_editingId ? m_rowWidgets.value(*m_editingId) : nullptr;
    if (!row) {
        if (m_titleEdit->parentWidget() != this) {
            m_titleEdit->hide();
            m_descriptionEdit->hide();
            m_titleEdit->setParent(this);
            m_descriptionEdit->setParent(this);
        }
        m_titleEdit->hide();
        m_descriptionEdit->hide();
        return;
    }
    // The editor is moved only when it is not already there. setParent() hides a widget and costs
    // it the focus, so doing it on each refresh would interrupt the typing.
    if (m_titleEdit->parentWidget() != row->titleBox) {
        m_titleEdit->setParent(row->titleBox);
        row->titleLayout->addWidget(m_titleEdit);
        m_titleEdit->setObjectName(QStringLiteral("subtask-edit-") + row->m_id);
    }
    if (m_descriptionEdit->parentWidget() != row->second) {
        m_descriptionEdit->setParent(row->second);
        row->secondLayout->addWidget(m_descriptionEdit);
        m_descriptionEdit->setObjectName(QStringLiteral("subtask-desc-edit-") + row->m_id);
        // The description grows to about six lines and scrolls from there: with a line spacing of
        // 16 pixels the limit is 16 * 6 + 12 = 108.
        m_descriptionEdit->setMaximumHeight(m_descriptionEdit->fontMetrics().lineSpacing() * 6 + 12);
    }
    const std::optional<Subtask> stored = visibleById(fresh(), row->m_id);
    if (!row->clearDescription) {
        auto *clear = new MvIconButton(MvGlyph{}, row->second);
        clear->setChild(new ZidurezIcon(QStringLiteral("x"), 13));
        clear->setObjectName(QStringLiteral("subtask-desc-clear-") + row->m_id);
        clear->setTooltip(tr("Remove description"));
        // As with the description button, taking the focus would commit the row before the press
        // arrives, and the handler would then find no edit to clear.
        clear->setFocusPolicy(Qt::NoFocus);
        QPointer<SubtasksEditor> self(this);
        const QString id = row->m_id;
        clear->setOnPressed([self, id] {
            if (!self || self->m_editingId != id) return;
            self->m_descriptionEdit->clear();
            detach(self->commitRow(id));
        });
        row->secondLayout->addWidget(clear, 0, Qt::AlignRight);
        row->clearDescription = clear;
    }
    // Goes by the stored description and not by the text being typed, so the button is offered
    // only when there is something saved to remove.
    row->clearDescription->setVisible(stored && !blank(stored->description()));
    m_titleEdit->show();
    m_descriptionEdit->show();
}

// Serves the two shared editors and, in each row, the title, the description and the grip.
// Returning true stops an event here; false lets the watched widget handle it.
bool SubtasksEditor::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_titleEdit || watched == m_descriptionEdit) {
        if (event->type() == QEvent::FocusOut) {
            QPointer<SubtasksEditor> self(this);
            // When the focus goes out, the widget that receives it does not have it yet. The check
            // is queued so that it can see whether the other editor has taken it.
            QTimer::singleShot(0, this, [self] {
                if (self) self->onFieldFocus();
            });
        } else if (event->type() == QEvent::KeyPress) {
            // Escape cancels and Control or Meta with Enter commits from either editor. Plain
            // Enter commits from the title only; in the description it passes through and breaks
            // the line.
            auto *key = static_cast<QKeyEvent *>(event);
            const std::optional<QString> id = m_editingId;
            if (!id) return false;
            if (key->key() == Qt::Key_Escape) {
                cancelEdit();
                return true;
            }
            if (commitChord(key)) {
                detach(commitRow(*id));
                return true;
            }
            if (watched == m_titleEdit) {
                if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                    detach(commitRow(*id));
                    return true;
                }
                if (key->key() == Qt::Key_Tab) {
                    m_descriptionEdit->setFocus(Qt::TabFocusReason);
                    return true;
                }
            } else if (key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && key->modifiers() & Qt::ShiftModifier)) {
                m_titleEdit->setFocus(Qt::BacktabFocusReason);
                return true;
            }
        }
        return false;
    }
    // Taps on a title or a description open the editor; the grip drags its row.
    auto *widget = qobject_cast<QWidget *>(watched);
    SubtaskRow *row = nullptr;
    // The watched label sits inside nested boxes, so the parents are climbed until the row is
    // found. A widget outside any row is left alone.
    for (QWidget *w = widget; w && !row; w = w->parentWidget()) row = dynamic_cast<SubtaskRow *>(w);
    if (!row) return false;
    if (watched == row->title || watched == row->description) {
        if (event->type() == QEvent::MouseButtonRelease && editable()) {
            startEdit(row->m_id, watched == row->description);
            return true;
        }
        return false;
    }
    if (watched == row->grip) {
        const bool canDrag = editable() && visible(m_task).size() >= 2;
        if (event->type() == QEvent::MouseButtonPress && canDrag) {
            m_dragId = row->m_id;
            // The start is kept in global coordinates because the grip moves along with its row
            // during the drag; positions relative to it would shift under the pointer.
            m_dragFrom = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
            m_dragRest = row->pos();
            // Raised above its siblings, or the rows further down the list would be painted over
            // it as it passes them.
            row->raise();
            row->setLifted(true);
            row->grip->setCursor(Qt::ClosedHandCursor);
            return true;
        }
        // The lifted row follows the pointer up and down, over the rows it passes, within the list.
        if (event->type() == QEvent::MouseMove && m_dragId == row->m_id) {
            const int dy = static_cast<QMouseEvent *>(event)->globalPosition().toPoint().y() - m_dragFrom.y();
            // The row stays wholly inside the list. In a list 200 high a row of 40 can go down to
            // 160, so one resting at 80 and pulled down by 100 stops at 160 and not at 180.
            const int lowest = std::max(0, m_list->height() - row->height());
            row->move(m_dragRest.x(), std::clamp(m_dragRest.y() + dy, 0, lowest));
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && m_dragId) {
            const QString id = *m_dragId;
            m_dragId.reset();
            // Back to its place first: the new order, once shown, puts it where it was dropped.
            row->move(m_dragRest);
            row->setLifted(false);
            row->grip->setCursor(canDrag ? Qt::OpenHandCursor : Qt::ArrowCursor);
            const QPoint at = m_list->mapFromGlobal(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
            const QStringList ids = shownIds();
            const int oldIndex = int(ids.indexOf(id));
            // The new index counts the rows above the drop point once the dragged row is taken out.
            int newIndex = 0;
            // A row counts when its centre lies above the drop point. With rows 40 high, dragging
            // the first and dropping at 70 passes the second, centre 60, but not the third, centre
            // 100, so the new index is 1. This is the index without the dragged row that reorder()
            // expects, and a row dropped where it was causes no write.
            for (const QString &other : ids) {
                if (other == id) continue;
                QWidget *w = m_rowWidgets.value(other);
                if (w && w->geometry().center().y() < at.y()) ++newIndex;
            }
            if (oldIndex >= 0 && newIndex != oldIndex) detach(reorder(oldIndex, newIndex));
            return true;
        }
    }
    return false;
}

} // namespace zidurez
