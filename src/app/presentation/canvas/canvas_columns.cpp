/*
 * Builds the visible parts of one canvas column: a header that edits and deletes the column, a
 * scrolling list that places its group cards, and a slot that makes a new column. The widgets keep
 * no copy of the column data; they read it from the controller on refresh and send changes back as
 * coroutines that outlive the widget if need be. The list wraps each card in a reorder item and
 * hides the cards far from the view, a pass that runs again after layout, scroll, resize and show.
 * A dragged card announces its group through CanvasGroupDrag, which makes empty lists and the
 * new-column slot show where it can land, and the drop ends in a controller call that moves the
 * group.
 */
#include "app/presentation/canvas/canvas_columns.h"

#include "app/core/clock.h"
#include "app/core/detach.h"
#include "app/presentation/canvas/canvas_model.h"
#include "app/presentation/canvas/canvas_state.h"
#include "app/presentation/canvas/group_card.h"
#include "app/presentation/task_tools/task_drag.h"
#include "app/presentation/zidurez_app/frame_chrome.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/drag/drag_kit.h"
#include "app/ui/drag/edge_scroll.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_select.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/zidurez_palette.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

namespace zidurez {

namespace {

constexpr MvGlyph kCreateGlyph{0xE13D};
constexpr MvGlyph kTrashGlyph{0xE18E};
// About 60 scroll steps a second while a drag is held near an edge.
constexpr Duration kScrollTick = std::chrono::milliseconds(16);
// The layout spacing between cards; placeBar relies on the same number to centre the drop bar in
// the gap.
constexpr int kCardGap = 16;
// The least empty space kept under the last card; setBottomPadding can raise it but not go below
// it.
constexpr int kTail = 120;


// The bar that marks where a dragged card would land: 4 high in the highlight violet, its ends
// rounded.
class DropBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(MvToneColors::color(MvTone::violet));
        // At the height of 4 that placeBar gives the bar, the radius is 2, so both ends are half
        // circles.
        const double radius = height() / 2.0;
        p.drawRoundedRect(QRectF(rect()), radius, radius);
    }
};

// The column list a widget sits in.
CanvasColumnGroups *columnOf(QWidget *widget)
{
    // Starts at the widget itself and climbs through its parents. A card that sits in no list
    // gives null, which the drag handlers take as nothing to scroll.
    for (QWidget *w = widget; w; w = w->parentWidget())
        if (auto *list = qobject_cast<CanvasColumnGroups *>(w)) return list;
    return nullptr;
}

} // namespace

void paintDashedRRect(QPainter &p, const QRectF &box, const QColor &stroke, const std::optional<QColor> &fill)
{
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset keeps the one-pixel stroke, which is centred on the path, inside the
    // box instead of being cut at the widget's edge.
    path.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    // Filled before the stroke so that the dashes lie on top of the colour.
    if (fill) p.fillPath(path, *fill);
    QPen pen(stroke, 1);
    // Dash lengths count in pen widths: with a pen of 1 this gives 4 pixels drawn and 4 left out.
    pen.setDashPattern({4, 4});
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// ---- CanvasColumnHeader -------------------------------------------------------------------------

CanvasColumnHeader::CanvasColumnHeader(ZidurezController *controller, qint64 index, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_index(index)
{
    setObjectName(QStringLiteral("canvas-column-header-%1").arg(index));
    const ZidurezPalette palette = ZidurezPalette::of(parent);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 0, 0);
    row->setSpacing(8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_title = new MvTextLabel(QString(), this);
    m_title->setObjectName(QStringLiteral("canvas-column-title"));
    m_title->setMaxLines(1);
    m_title->setCursor(Qt::PointingHandCursor);
    // The label is not a button: the click reaches eventFilter, which opens the field in the
    // label's place.
    m_title->installEventFilter(this);
    MvTextFieldOptions titleOptions;
    titleOptions.hint = QCoreApplication::translate("CanvasColumns", "Add a title");
    // The title is saved on submit as well as when it loses the focus. The description sets no
    // submit handler here, so losing the focus is what saves it.
    titleOptions.onSubmitted = [this](const QString &) { save(false); };
    m_titleField = new MvTextField(titleOptions, this);
    m_titleField->setObjectName(QStringLiteral("canvas-column-title-field"));
    m_titleField->hide();
    m_description = new MvTextLabel(QString(), this);
    m_description->setObjectName(QStringLiteral("canvas-column-description"));
    m_description->setMaxLines(3);
    m_description->setCursor(Qt::PointingHandCursor);
    m_description->installEventFilter(this);
    MvTextFieldOptions descOptions;
    descOptions.hint = QCoreApplication::translate("CanvasColumns", "Add a description");
    descOptions.minLines = 2;
    descOptions.maxLines = 4;
    m_descField = new MvTextField(descOptions, this);
    m_descField->setObjectName(QStringLiteral("canvas-column-description-field"));
    m_descField->hide();
    // The filter goes on the inner editor, not on the MvTextField around it, because the editor is
    // the widget that receives the key presses and the focus changes.
    for (MvTextField *field : {m_titleField, m_descField})
        if (QWidget *editor = field->editor()) editor->installEventFilter(this);
    texts->addWidget(m_title);
    texts->addWidget(m_titleField);
    texts->addWidget(m_description);
    texts->addWidget(m_descField);
    row->addLayout(texts, 1);
    m_delete = new MvIconButton(kTrashGlyph, this);
    m_delete->setObjectName(QStringLiteral("canvas-column-delete"));
    m_delete->setTone(MvTone::danger);
    m_delete->setTooltip(QCoreApplication::translate("CanvasColumns", "Delete column"));
    m_delete->setButtonSize(28);
    m_delete->setIconSize(15);
    row->addWidget(m_delete, 0, Qt::AlignTop);
    (void)palette;
    if (controller) connectBesideTasks(controller, this, &CanvasColumnHeader::refresh);
    refresh();
}

// Hints and tooltip were stored as translated text when they were set, so they are translated
// again here; the placeholders of the two labels come from refresh.
void CanvasColumnHeader::retranslate()
{
    m_titleField->setHint(QCoreApplication::translate("CanvasColumns", "Add a title"));
    m_descField->setHint(QCoreApplication::translate("CanvasColumns", "Add a description"));
    m_delete->setTooltip(QCoreApplication::translate("CanvasColumns", "Delete column"));
    refresh();
}

// Looks the column up by index on each call. The result is empty without a controller or when no
// column has this index any more, and refresh then shows the placeholders.
std::optional<CanvasColumn> CanvasColumnHeader::record() const
{
    if (!m_controller) return std::nullopt;
    for (const CanvasColumn &column : m_controller->canvasColumns())
        if (column.index() == m_index) return column;
    return std::nullopt;
}

// Returns what the label shows, so an untitled column gives the placeholder and not an empty
// string.
QString CanvasColumnHeader::shownTitle() const { return m_title->text(); }

// A running save also blocks the delete, so the two requests from one header do not overlap.
bool CanvasColumnHeader::deleteEnabled() const
{
    return m_controller && m_controller->canDeleteColumn(m_index) && !m_saving;
}

// Redraws from the controller's column and the two editing flags. The texts inside the edit fields
// are left alone, so a controller change in the middle of an edit does not wipe what the user has
// typed.
void CanvasColumnHeader::refresh()
{
    const ZidurezPalette palette = ZidurezPalette::of(this);
    const std::optional<CanvasColumn> column = record();
    const QString title = column ? column->title() : QString();
    const QString description = column ? column->description().value_or(QString()) : QString();
    m_title->setText(title.isEmpty() ? QCoreApplication::translate("CanvasColumns", "Add a title") : title);
    m_title->setStyle(MvText::title(title.isEmpty() ? palette.textFaint : palette.text));
    m_description->setText(description.isEmpty() ? QCoreApplication::translate("CanvasColumns", "Add a description") : description);
    m_description->setStyle(MvText::small(description.isEmpty() ? mvWithOpacity(palette.textSecondary, 0.5) : palette.textSecondary));
    // Label and field take turns in the same place: exactly one of each pair is set visible,
    // according to the editing flag.
    m_title->setVisible(!m_editingTitle);
    m_titleField->setVisible(m_editingTitle);
    m_description->setVisible(!m_editingDescription);
    m_descField->setVisible(m_editingDescription);
    // The handler is set or cleared on each refresh, so the button follows the controller's answer
    // and the saving state without checking them again when pressed.
    if (deleteEnabled()) {
        QPointer<CanvasColumnHeader> self(this);
        m_delete->setOnPressed([self] {
            if (self) detach(runDelete(self));
        });
    } else {
        m_delete->setOnPressed({});
    }
}

// Opens the title or the description for editing. It does nothing while a save is running, since
// the stored text may be about to change.
void CanvasColumnHeader::edit(bool description)
{
    if (!m_controller || !m_controller->canManageColumns() || m_saving) return;
    const std::optional<CanvasColumn> column = record();
    MvTextField *field = description ? m_descField : m_titleField;
    // Filled from the stored column, not from the label, so the placeholder never turns into real
    // text.
    field->setText(column ? (description ? column->description().value_or(QString()) : column->title()) : QString());
    (description ? m_editingDescription : m_editingTitle) = true;
    // The field must be visible before it can take the focus, so the refresh comes first.
    refresh();
    // A single-line field has its whole text selected, so typing replaces it; a multi-line editor
    // just gets the focus.
    if (auto *line = field->lineEdit()) {
        line->selectAll();
        line->setFocus();
    } else if (QWidget *editor = field->editor()) {
        editor->setFocus();
    }
}

// Ends the edit and sends the text. It can be reached twice for one edit, by submit and by loss of
// focus, and the editing flag lets the first call through.
void CanvasColumnHeader::save(bool description)
{
    bool &editing = description ? m_editingDescription : m_editingTitle;
    if (!editing) return;
    // Cleared before refresh hides the field: hiding a focused editor sends FocusOut, which calls
    // save again, and that second call must find the flag already down or the update would be sent
    // twice.
    editing = false;
    const QString value = (description ? m_descField : m_titleField)->text();
    // Set before refresh, which reads it through deleteEnabled to switch the delete button off.
    m_saving = true;
    refresh();
    detach(runSave(QPointer<CanvasColumnHeader>(this), description, value));
}

// Drops the flag before refresh hides the field, so the FocusOut that follows finds no edit to
// save. The abandoned text stays in the hidden field until the next edit overwrites it.
void CanvasColumnHeader::cancel(bool description)
{
    (description ? m_editingDescription : m_editingTitle) = false;
    refresh();
}

// Takes a guarded pointer instead of running on the header itself, because the header can be
// destroyed while the controller works.
QCoro::Task<> CanvasColumnHeader::runSave(QPointer<CanvasColumnHeader> self, bool description, QString value)
{
    QPointer<ZidurezController> controller = self->m_controller;
    const qint64 index = self->m_index;
    if (controller) {
        try {
            // The part that was not edited is passed as nullopt. An emptied field is still sent,
            // as an empty string, which is how a title or description gets cleared.
            auto update = description ? controller->updateColumn(index, std::nullopt, value)
                                      : controller->updateColumn(index, value, std::nullopt);
            co_await std::move(update);
        } catch (...) {
            // The controller keeps its message for the screens; the header leaves its saving state.
        }
    }
    // Nothing of the header may be touched after the wait until this check has passed.
    if (!self) co_return;
    self->m_saving = false;
    // Shows the text the controller holds now, whether the update went through or was refused, and
    // gives the delete button back if it is allowed.
    self->refresh();
}

bool CanvasColumnHeader::eventFilter(QObject *watched, QEvent *event)
{
    // Only the left button opens the edit, and the event is passed on so the label still handles
    // its own release.
    if ((watched == m_title || watched == m_description) && event->type() == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) edit(watched == m_description);
        return false;
    }
    const bool titleEditor = watched == m_titleField->editor();
    const bool descEditor = watched == m_descField->editor();
    if (titleEditor || descEditor) {
        // Escape is swallowed here so that it ends the edit and does not also act on something
        // around the header.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            cancel(descEditor);
            return true;
        }
        // Also arrives after a submit or an Escape, when hiding the field takes its focus away;
        // save then returns at once because the flag is down.
        if (event->type() == QEvent::FocusOut) save(descEditor);
    }
    return QWidget::eventFilter(watched, event);
}

// The same flow as the delete button, in a form the caller can wait for.
QCoro::Task<> CanvasColumnHeader::confirmDelete()
{
    auto run = runDelete(QPointer<CanvasColumnHeader>(this));
    co_await std::move(run);
}

// Collects the other columns, asks where the groups should go, then deletes. Everything needed
// after the question is copied first, as the header or the controller may be gone by then.
QCoro::Task<> CanvasColumnHeader::runDelete(QPointer<CanvasColumnHeader> self)
{
    if (!self || !self->m_controller) co_return;
    QPointer<ZidurezController> controller = self->m_controller;
    const qint64 index = self->m_index;
    QList<std::pair<qint64, QString>> columns;
    // The first other column becomes the preselected target. With columns 0, 1 and 2 and column 1
    // being deleted, the list holds 0 and 2 and the target starts at 0; for a lone column it stays
    // empty.
    std::optional<qint64> first;
    for (const CanvasColumn &column : controller->canvasColumns()) {
        if (column.index() == index) continue;
        if (!first) first = column.index();
        columns.append({column.index(), column.title()});
    }
    // Shared because two sides use it at different times: the select in the dialog writes the
    // choice, and this coroutine reads it once the dialog has closed.
    auto target = std::make_shared<std::optional<qint64>>(first);
    const bool hasOthers = !columns.isEmpty();
    // Captures values and the shared target but not the header, so the dialog can be built without
    // the header being alive.
    MvDialogRoute::Builder builder = [target, columns, hasOthers](MvDialogRoute &route) -> QWidget * {
        // Made with the dialog: an untitled column is named in the language of the moment.
        QList<MvMenuItem> others;
        for (const auto &[at, title] : columns)
            others << MvMenuItem::of(at, title.isEmpty() ? QCoreApplication::translate("CanvasColumns", "Untitled") : title);
        auto *dialog = new MvDialog(QCoreApplication::translate("CanvasColumns", "Delete column"));
        dialog->setObjectName(QStringLiteral("canvas-delete-column-dialog"));
        dialog->setMaxWidth(420);
        dialog->setTone(MvTone::danger);
        if (hasOthers) {
            auto *body = new QWidget;
            auto *layout = new QVBoxLayout(body);
            layout->setContentsMargins(0, 0, 0, 0);
            auto *question = new MvTextLabel(QCoreApplication::translate("CanvasColumns", "Which column should the groups move to?"), body);
            question->setStyle(MvText::body(ZidurezPalette::of(&route).textSecondary));
            layout->addWidget(question);
            auto *select = new MvSelect(others, body);
            select->setObjectName(QStringLiteral("canvas-delete-column-target"));
            // The target can be read here because there is at least one other column, and then the
            // first of them was stored in it.
            select->setValue(QVariant::fromValue(**target));
            select->setOnChanged([target, select](const QVariant &value) {
                *target = value.value<qint64>();
                select->setValue(value);
            });
            layout->addWidget(select);
            dialog->setBody(body);
        } else {
            dialog->setBodyText(QCoreApplication::translate("CanvasColumns", "There are no other columns. A column can only be deleted if it has no groups."));
        }
        // The buttons hold the route weakly, so a press after the route has gone does nothing.
        QPointer<MvDialogRoute> routeRef(&route);
        auto *cancel = new MvButton(QCoreApplication::translate("CanvasColumns", "Cancel"));
        cancel->setVariant(MvButtonVariant::ghost);
        cancel->setOnPressed([routeRef] {
            if (routeRef) routeRef->pop(QVariant(false));
        });
        auto *confirm = new MvButton(hasOthers ? QCoreApplication::translate("CanvasColumns", "Move and delete") : QCoreApplication::translate("CanvasColumns", "Delete"));
        confirm->setObjectName(QStringLiteral("canvas-delete-column-confirm"));
        confirm->setVariant(MvButtonVariant::danger);
        confirm->setOnPressed([routeRef] {
            if (routeRef) routeRef->pop(QVariant(true));
        });
        dialog->setActions({cancel, confirm});
        return dialog;
    };
    // The answer is true from the confirm button and false from Cancel. A dialog closed without an
    // answer gives no value, which counts as a refusal below.
    auto ask = showMvDialog<bool>(self, builder);
    const std::optional<bool> yes = co_await std::move(ask);
    if (!self || !controller || !yes.value_or(false)) co_return;
    try {
        // Passes the chosen target column, or no target when this was the only column.
        auto remove = controller->deleteColumn(index, *target);
        co_await std::move(remove);
    } catch (...) {
        // Refused deletes keep the controller's message; nothing changes on the canvas.
    }
}

// The order matters: QScrollArea::setWidget switches the content's background fill on, so it can
// only be switched off afterwards. The other way round, the content would cover the canvas behind
// it.
void setCanvasScrollContent(QScrollArea *area, QWidget *content)
{
    area->setWidget(content);
    content->setAutoFillBackground(false);
}

// ---- CanvasColumnGroups -------------------------------------------------------------------------

CanvasColumnGroups::CanvasColumnGroups(ZidurezController *controller, qint64 index, QWidget *parent)
    : QScrollArea(parent), m_controller(controller), m_index(index)
{
    setObjectName(QStringLiteral("canvas-column-%1").arg(index));
    setFrameShape(QFrame::NoFrame);
    // The body takes the width of the viewport, so the cards fit the column and no horizontal bar
    // is needed.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("canvas-column-body"));
    m_layout = new QVBoxLayout(m_body);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(kCardGap);
    m_header = new CanvasColumnHeader(controller, index, m_body);
    // The header is item 0 of the body's layout and scrolls with the cards; setCards counts on
    // this and inserts cards from position 1.
    m_layout->addWidget(m_header);
    m_dropArea = new QWidget(m_body);
    m_dropArea->setObjectName(QStringLiteral("canvas-column-drop-area"));
    m_dropArea->setFixedHeight(120);
    m_dropArea->hide();
    m_footerSlot = new QWidget(m_body);
    auto *footerLayout = new QVBoxLayout(m_footerSlot);
    footerLayout->setContentsMargins(0, 0, 0, 0);
    m_footerSlot->hide();
    m_tail = new QWidget(m_body);
    m_tail->setFixedHeight(kTail);
    m_layout->addWidget(m_dropArea);
    m_layout->addWidget(m_footerSlot);
    m_layout->addWidget(m_tail);
    // Takes up the spare height of a short column, so the cards stay at the top instead of
    // spreading out.
    m_layout->addStretch(1);
    setCanvasScrollContent(this, m_body);
    // A child of the body but not in its layout, so placeBar can lay it over the gap between two
    // cards without moving them.
    m_bar = new DropBar(m_body);
    m_bar->setObjectName(QStringLiteral("canvas-drop-bar"));
    m_bar->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_bar->hide();

    auto *target = new DragTarget(m_body);
    QPointer<CanvasColumnGroups> self(this);
    // The payload carries just the group's id. The group is looked up again at each step, so one
    // that vanished or became locked during the drag is refused.
    target->accepts = [self](const DragPayload &payload, QPoint) {
        if (!self || payload.kind != QLatin1String(kCanvasGroupDragKind) || !self->m_controller) return false;
        const std::optional<TaskGroup> group = canvasGroupById(self->m_controller, payload.value.toString());
        return group && self->m_controller->canMoveGroup(*group);
    };
    // The drag target reports points relative to the body, while hoverGroup and slotFor work in
    // screen coordinates.
    target->onMove = [self](const DragPayload &payload, QPoint local) {
        if (!self) return;
        if (const auto group = canvasGroupById(self->m_controller, payload.value.toString()))
            self->hoverGroup(*group, self->m_body->mapToGlobal(local));
    };
    target->onLeave = [self](const DragPayload &) {
        if (self) self->leave();
    };
    target->onDrop = [self](const DragPayload &payload, QPoint local) {
        if (!self) return;
        if (const auto group = canvasGroupById(self->m_controller, payload.value.toString()))
            self->dropGroup(*group, self->m_body->mapToGlobal(local));
    };

    connect(&TaskDrag::of(this), &TaskDrag::pointerChanged, this, &CanvasColumnGroups::taskPointerChanged);
    connect(&CanvasGroupDrag::of(this), &CanvasGroupDrag::activeChanged, this, &CanvasColumnGroups::groupDragChanged);
}

CanvasColumnGroups::~CanvasColumnGroups()
{
    // Stops the scroll timer before the list is torn down.
    stopScroll();
    // The cards belong to the canvas: the items only place them.
    for (const QPointer<MvReorderItem> &item : std::as_const(m_items))
        if (item) item->takeRow();
}

namespace {

// Frees a card from the reorder item that places it now, in whichever list that is.
void releaseCard(GroupCard *card)
{
    // A placed card and its reorder item are children of the same widget, so the item is found
    // among the direct children of the card's parent.
    QWidget *parent = card->parentWidget();
    if (!parent) return;
    for (MvReorderItem *item : parent->findChildren<MvReorderItem *>(Qt::FindDirectChildrenOnly))
        if (item->row() == card) {
            item->takeRow();
            // Deletion waits for the event loop; hiding the item now frees its place in the old
            // layout at once.
            item->hide();
            item->deleteLater();
        }
}

} // namespace

// Brings the list in line with the given cards and their order. If nothing changed it stops early;
// otherwise it drops the items of cards that left, reuses the items that still hold their card,
// and inserts them all again in the new order.
void CanvasColumnGroups::setCards(const QList<GroupCard *> &cards)
{
    QList<QPointer<GroupCard>> next;
    for (GroupCard *card : cards) next << card;
    // Equal lists are not enough: another column may have taken a card through releaseCard, which
    // empties its item here while m_cards still names it. So each item must also still hold its
    // card.
    bool placed = next == m_cards;
    for (GroupCard *card : cards) {
        const MvReorderItem *item = m_items.value(card->groupId());
        placed = placed && item && item->row() == card;
    }
    if (placed) return;
    for (auto it = m_items.begin(); it != m_items.end();) {
        MvReorderItem *item = it.value();
        const bool kept = item && item->row() && cards.contains(static_cast<GroupCard *>(item->row()));
        if (kept) {
            // A kept item leaves the layout only to be inserted again below at its new position.
            m_layout->removeWidget(item);
            ++it;
            continue;
        }
        // A card that went elsewhere (or away) leaves its item behind.
        if (item) {
            item->takeRow();
            item->hide();
            item->deleteLater();
        }
        it = m_items.erase(it);
    }
    m_cards = next;
    // A list filled from nothing (a sign-in, an offline start, the canvas made again) shows its cards
    // only once the first rest has found which are near the view: showing hundreds of cards to hide
    // the far ones right after costs the first frames (and a quit just after them) all of them.
    const bool firstFill = m_items.isEmpty() && !canvasDragUnderWay(this);
    // Position 0 is the header. Three cards go to 1, 2 and 3, and the drop area, the footer slot
    // and the tail move along behind them.
    int at = 1;
    for (GroupCard *card : cards) {
        // For a new group id this creates an empty entry, which the next line takes as no item
        // yet.
        QPointer<MvReorderItem> &item = m_items[card->groupId()];
        if (!item || item->row() != card) {
            if (item) {
                item->takeRow();
                item->deleteLater();
            }
            // A card that already lies under this body is not held by another column, so there is
            // nothing to free.
            if (card->parentWidget() != m_body) releaseCard(card);
            // Made under the list, the item takes the card beside it and slides it from where the
            // canvas's scope last saw it.
            const bool unseen = firstFill && card->isHidden();
            item = new MvReorderItem(QStringLiteral("canvas-item-") + card->groupId(), card, false, m_body);
            if (unseen) item->setRowResting(true);
        }
        m_layout->insertWidget(at++, item);
        item->show();
        // A resting card stays hidden here; restOutOfView shows it once it turns out to be near
        // the view.
        if (!item->rowResting()) card->show();
        makeDraggable(card);
    }
    // The empty-column drop area depends on whether there are cards, and that may just have
    // changed during a drag.
    groupDragChanged();
    scheduleRest();
}

// Many changes in one go lead to a single pass: the flag stays up until restOutOfView starts, and
// further calls return at once.
void CanvasColumnGroups::scheduleRest()
{
    if (m_restQueued) return;
    m_restQueued = true;
    // After the layout has placed the cards.
    QPointer<CanvasColumnGroups> self(this);
    QMetaObject::invokeMethod(this, [self] {
        if (self) self->restOutOfView();
    }, Qt::QueuedConnection);
}

// Decides for each card whether it is near enough to be shown, and lets the others rest. If
// showing a card changes heights above the view, it moves the scroll bar by the same amount so the
// content does not jump.
void CanvasColumnGroups::restOutOfView()
{
    // Lowered first, so that a change caused by this very pass can queue another one.
    m_restQueued = false;
    // The canvas's strip scrolls the columns sideways: a column out of its view rests whole.
    if (!m_strip)
        for (QWidget *w = parentWidget(); w; w = w->parentWidget())
            if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) {
                m_strip = area;
                connect(area->horizontalScrollBar(), &QScrollBar::valueChanged, this, &CanvasColumnGroups::scheduleRest);
                break;
            }
    // Before the first layout the viewport may have no height yet; the window's height then stands
    // in for it.
    const int viewHeight = viewport()->height() > 0 ? viewport()->height() : (window() ? window()->height() : 0);
    const int margin = std::max(400, viewHeight);
    // One margin above and one below the view. A view 600 high scrolled to 1000 has a margin of
    // 600, so near runs from 400 to 2200; a view 300 high still gets the minimum margin of 400.
    QRect near(0, verticalScrollBar()->value() - margin, m_body->width(), viewHeight + 2 * margin);
    if (m_strip && isVisible()) {
        // Widened by one column width on both sides, so the neighbouring column is ready before it
        // scrolls in. Beyond that, near becomes an empty rectangle, which meets no card.
        const QRect shown = m_strip->viewport()->rect().adjusted(-width(), 0, width(), 0);
        if (!QRect(mapTo(m_strip->viewport(), QPoint(0, 0)), size()).intersects(shown)) near = QRect();
    }
    // A card built as it comes near trades the height it was laid out with for its own: the first
    // card in view keeps its place on the screen while those above it change.
    const int top = verticalScrollBar()->value();
    QPointer<MvReorderItem> anchor;
    int anchorTop = 0;
    // At the very top nothing lies above the view that could push it down, so no anchor is needed.
    if (top > 0)
        for (const QPointer<GroupCard> &card : std::as_const(m_cards)) {
            MvReorderItem *item = card ? m_items.value(card->groupId()) : nullptr;
            if (item && item->geometry().bottom() >= top) {
                anchor = item;
                anchorTop = item->y();
                break;
            }
        }
    bool built = false;
    // A card stays while it holds the keyboard, and nothing starts resting during a drag.
    const bool dragging = canvasDragUnderWay(this);
    const QWidget *focus = QApplication::focusWidget();
    for (const QPointer<MvReorderItem> &item : std::as_const(m_items)) {
        if (!item || !item->row()) continue;
        const bool close = near.intersects(item->geometry()) || (focus && item->row()->isAncestorOf(focus));
        // During a drag a shown card is left shown, but a resting one that comes near may still
        // wake.
        if (!close && dragging && !item->rowResting()) continue;
        const auto *card = qobject_cast<GroupCard *>(item->row());
        // Only a stale card that wakes up counts, since it is rebuilt and may change its height;
        // otherwise the correction below is skipped.
        built = built || (close && item->rowResting() && card && card->stale());
        item->setRowResting(!close);
    }
    // Moving the scroll bar below runs this method again through scrollContentsBy; the flag keeps
    // that inner run from correcting the position a second time.
    if (!built || !anchor || m_holdingAnchor) return;
    // Laid out now, so the view is put back before it paints.
    m_holdingAnchor = true;
    // Lays the body out now instead of on the next turn of the event loop, so the anchor's new
    // position can be read.
    QCoreApplication::sendPostedEvents(m_body, QEvent::LayoutRequest);
    // The scroll area needs its own request to bring its scroll range up to date; with the old
    // range the new value could be cut off at the old maximum.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &request);
    // Keeps the anchor's distance from the top of the view. With top at 1000 and the anchor moving
    // from 950 to 1030, the new value is 1080, and the anchor still starts 50 above the view.
    if (anchor && anchor->y() != anchorTop) verticalScrollBar()->setValue(top + anchor->y() - anchorTop);
    m_holdingAnchor = false;
}

int CanvasColumnGroups::restingCards() const
{
    int resting = 0;
    for (const QPointer<MvReorderItem> &item : m_items)
        if (item && item->row() && item->rowResting()) ++resting;
    return resting;
}

// While the list is hidden the sideways check against the strip is skipped, so the cards are
// judged again once it shows.
void CanvasColumnGroups::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    scheduleRest();
}

// QScrollArea installs itself as an event filter on its content, so the body's events arrive here.
// The base class must still see them, as it resizes the content from them.
bool CanvasColumnGroups::eventFilter(QObject *watched, QEvent *event)
{
    // The cards moved in the list (one grew, one came or went): what is near the view is told again
    // once the list is laid out.
    if (watched == m_body && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)) scheduleRest();
    return QScrollArea::eventFilter(watched, event);
}

void CanvasColumnGroups::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    // Cards coming near are shown at once, before the view paints.
    restOutOfView();
}

// Leaves out cards that have been destroyed, so positions here can differ from those in m_cards;
// slot numbers are therefore counted on m_cards.
QList<GroupCard *> CanvasColumnGroups::cards() const
{
    QList<GroupCard *> out;
    for (const QPointer<GroupCard> &card : m_cards)
        if (card) out << card;
    return out;
}

QStringList CanvasColumnGroups::cardIds() const
{
    QStringList ids;
    for (GroupCard *card : cards()) ids << card->groupId();
    return ids;
}

void CanvasColumnGroups::setFooter(QWidget *footer)
{
    if (m_footer == footer) return;
    // A footer that has been given to another parent in the meantime is left alone.
    if (m_footer && m_footer->parentWidget() == m_footerSlot) m_footerSlot->layout()->removeWidget(m_footer);
    m_footer = footer;
    if (footer) {
        footer->setParent(m_footerSlot);
        m_footerSlot->layout()->addWidget(footer);
        footer->show();
    }
    // A hidden slot takes neither height nor spacing in the column.
    m_footerSlot->setVisible(footer != nullptr);
}

// Padding adds to the tail only above its minimum: 80 still gives 120, while 200 gives 200.
void CanvasColumnGroups::setBottomPadding(int padding) { m_tail->setFixedHeight(std::max(kTail, padding)); }

void CanvasColumnGroups::makeDraggable(GroupCard *card)
{
    // setCards calls this for its cards each time it rearranges them, and a card keeps its gesture
    // when it changes columns. The mark on the card prevents a second gesture, which would start a
    // second drag.
    if (card->property("canvasDraggable").toBool()) return;
    card->setProperty("canvasDraggable", true);
    auto *gesture = new DragGesture(card);
    QPointer<GroupCard> cardRef(card);
    // Read from the card's model at the moment of the gesture, so a change of permission takes
    // effect without setting the gesture up again.
    gesture->enabled = [cardRef] { return cardRef && cardRef->model().mayMove; };
    gesture->start = [cardRef](QPoint press, QPoint global) -> DragSession * {
        if (!cardRef || !cardRef->model().mayMove) return nullptr;
        const TaskGroup group = cardRef->model().group;
        DragPreview preview;
        preview.picture = dragCardPicture(cardRef, group.title(), 260, 2);
        preview.grab = cardRef->mapFromGlobal(press);
        // The preview is made 260 wide while the card may be wider, so the grab point is capped: a
        // press at x 300 becomes 240, which keeps the pointer on the picture.
        preview.grab.setX(std::min(preview.grab.x(), 240));
        preview.grab.setY(std::min(preview.grab.y(), 30));
        DragSession *session = DragKit::of(cardRef).begin(cardRef, {QString::fromLatin1(kCanvasGroupDragKind), group.id()},
                                                          global, preview);
        // Without a session nothing has been changed yet, so there is nothing to undo.
        if (!session) return nullptr;
        auto *effect = new QGraphicsOpacityEffect(cardRef);
        effect->setOpacity(0.4);
        // The card owns the effect from here on; setting a null effect when the drag finishes
        // deletes it and brings back the full opacity.
        cardRef->setGraphicsEffect(effect);
        // Tells the lists and the new-column slot that a group is on its way, so that they show
        // their drop places.
        CanvasGroupDrag::of(cardRef).setActive(group);
        QObject::connect(session, &DragSession::moved, cardRef, [cardRef](QPoint pointer) {
            if (!cardRef) return;
            // The column is looked up on each move, because the card may be placed in another list
            // while the drag goes on.
            if (CanvasColumnGroups *list = columnOf(cardRef)) list->autoScroll(pointer, true, true);
        });
        // Runs however the drag ended, so a cancelled drag also restores the card, stops the
        // scrolling and clears the active group.
        QObject::connect(session, &DragSession::finished, cardRef, [cardRef](DragEnd) {
            if (!cardRef) return;
            cardRef->setGraphicsEffect(nullptr);
            if (CanvasColumnGroups *list = columnOf(cardRef)) list->stopScroll();
            CanvasGroupDrag::of(cardRef).setActive(std::nullopt);
        });
        return session;
    };
}

int CanvasColumnGroups::slotFor(QPoint global) const
{
    std::vector<std::optional<double>> midpoints;
    for (const QPointer<GroupCard> &card : m_cards) {
        // A card that is gone, hidden or without height gets an empty entry instead of being
        // skipped, so entry numbers stay equal to positions in m_cards.
        if (!card || !card->isVisible() || card->height() <= 0) {
            midpoints.push_back(std::nullopt);
            continue;
        }
        midpoints.push_back(card->mapToGlobal(QPoint(0, card->height() / 2)).y());
    }
    return canvasDropSlot(midpoints, global.y());
}

bool CanvasColumnGroups::barShown() const { return m_bar->isVisible(); }

// Tells whether the area is switched on, even if the column itself is not on screen; barShown, in
// contrast, needs the bar to be really visible.
bool CanvasColumnGroups::dropAreaShown() const { return !m_dropArea->isHidden(); }

void CanvasColumnGroups::hoverGroup(const TaskGroup &group, QPoint global)
{
    if (!m_controller || !m_controller->canMoveGroup(group)) return;
    m_slot = slotFor(global);
    // The dragged card's own position, or empty when it comes from another column; the next step
    // needs it to decide whether the bar is worth showing.
    std::optional<int> from;
    for (int i = 0; i < m_cards.size(); ++i)
        if (m_cards[i] && m_cards[i]->groupId() == group.id()) from = i;
    // Kept on the bar, so that placeBar can be called on a resize without knowing the dragged
    // group.
    m_bar->setProperty("visibleSlot", canvasDropBarShown(*m_slot, from));
    placeBar();
}

void CanvasColumnGroups::leave()
{
    m_slot.reset();
    placeBar();
}

void CanvasColumnGroups::dropGroup(const TaskGroup &group, QPoint global)
{
    // Worked out anew from the drop point, not taken from the last hover, and before the marker is
    // cleared.
    const int slot = slotFor(global);
    m_slot.reset();
    // The bar goes away even if the move is refused just below.
    placeBar();
    if (!m_controller || !m_controller->canMoveGroup(group)) return;
    auto move = m_controller->moveGroup(group, m_index, slot);
    detach(std::move(move));
}

void CanvasColumnGroups::placeBar()
{
    if (!m_slot || !m_bar->property("visibleSlot").toBool()) {
        m_bar->hide();
        return;
    }
    const int slot = *m_slot;
    int y = 0;
    if (slot < m_cards.size() && m_cards[slot]) {
        // Centres the 4-high bar in the gap above the card. For a card at y 216 the gap starts at
        // 200 and the bar goes to 206, reaching down to 210.
        y = m_cards[slot]->y() - kCardGap / 2 - 2;
    } else {
        QWidget *after = m_cards.isEmpty() ? static_cast<QWidget *>(m_header) : m_cards.last().data();
        // Past the last card, or under the header in an empty column. QRect::bottom is the last
        // row inside, so a card ending at row 299 puts the bar at 306, in the middle of the gap
        // from 300 to 316.
        y = after ? after->geometry().bottom() + kCardGap / 2 - 1 : 0;
    }
    m_bar->setGeometry(0, std::max(0, y), m_body->width(), 4);
    m_bar->show();
    // Cards inserted later lie above the bar among the body's children, so it is brought to the
    // front each time.
    m_bar->raise();
}

void CanvasColumnGroups::groupDragChanged()
{
    const bool active = CanvasGroupDrag::of(this).active().has_value();
    // A column with cards shows the bar between them instead; only an empty one needs an area to
    // aim at.
    m_dropArea->setVisible(active && m_cards.isEmpty());
    // Clears the marker when the drag ends, even if no leave reached this column.
    if (!active) leave();
}

void CanvasColumnGroups::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // The bar is outside the layout, so its width has to follow the body by hand.
    placeBar();
    scheduleRest();
}

// Each call just updates the pointer and the two flags; the timer is started once. The ticks then
// go on scrolling while the pointer rests near an edge and sends no more moves.
void CanvasColumnGroups::autoScroll(QPoint global, bool own, bool ancestors)
{
    m_pointer = global;
    m_own = own;
    m_ancestors = ancestors;
    if (m_timer) return;
    MvEnvironment *env = MvEnvironment::of(this);
    if (!env) return;
    QPointer<CanvasColumnGroups> self(this);
    m_timer = env->clock().periodic(kScrollTick, [self] {
        if (self) self->tick();
    });
}

void CanvasColumnGroups::stopScroll()
{
    m_timer.reset();
    m_pointer.reset();
}

bool CanvasColumnGroups::autoScrolling() const { return m_timer != nullptr; }

void CanvasColumnGroups::tick()
{
    if (!m_pointer) return;
    if (m_own) edgeNudge(viewport(), verticalScrollBar(), *m_pointer, false);
    if (!m_ancestors) return;
    int found = 0;
    // Goes outwards through at most four enclosing scroll areas and nudges each along one
    // direction.
    for (QWidget *w = parentWidget(); w && found < 4; w = w->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(w);
        if (!area) continue;
        ++found;
        // Sideways only if the area can scroll sideways and not up or down. Maxima of 800 and 0
        // scroll horizontally; 800 and 300 scroll vertically.
        const bool horizontal = area->horizontalScrollBar()->maximum() > 0 && area->verticalScrollBar()->maximum() == 0;
        edgeNudge(area->viewport(), horizontal ? area->horizontalScrollBar() : area->verticalScrollBar(), *m_pointer,
                  horizontal);
    }
}

// Follows a dragged task, which can pass over several columns; each list decides for itself
// whether it should scroll.
void CanvasColumnGroups::taskPointerChanged()
{
    TaskDrag &drag = TaskDrag::of(this);
    if (!drag.pointer() || !isVisible() || width() <= 0) {
        stopScroll();
        return;
    }
    const QPoint pointer = *drag.pointer();
    const QRect box(mapToGlobal(QPoint(0, 0)), size());
    // Only the horizontal position counts, so a pointer above or below the list, but within its
    // width, still scrolls it.
    const bool own = pointer.x() >= box.left() && pointer.x() <= box.right();
    bool ancestors = false;
    // The enclosing areas are scrolled by the column that holds the task's group. If each list did
    // it, they would be nudged several times per tick.
    if (drag.active() && drag.active()->groupId()) {
        for (GroupCard *card : cards())
            if (card->groupId() == *drag.active()->groupId()) ancestors = true;
    }
    if (own || ancestors) autoScroll(pointer, own, ancestors);
    else stopScroll();
}

// ---- CanvasNewColumnSlot ------------------------------------------------------------------------

void CanvasNewColumnSlot::retranslate()
{
    if (auto *button = qobject_cast<MvPressable *>(m_button))
        button->setSemanticsLabel(QCoreApplication::translate("CanvasColumns", "New column"));
    // The label is drawn in the language of the moment.
    if (m_button) m_button->update();
}

CanvasNewColumnSlot::CanvasNewColumnSlot(ZidurezController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("canvas-new-column"));
    auto *button = new MvPressable(this);
    button->setObjectName(QStringLiteral("canvas-new-column-button"));
    button->setSemanticsLabel(QCoreApplication::translate("CanvasColumns", "New column"));
    button->setBuilder([button](QPainter &p, const QRectF &rect, const MvPressState &state) {
        const ZidurezPalette palette = ZidurezPalette::of(button);
        // The hover fill appears only while the button can be used.
        paintDashedRRect(p, rect, palette.borderStrong(), state.hovered && button->isActive() ? std::optional<QColor>(palette.hover) : std::nullopt);
        const QColor color = button->isActive() ? palette.textSecondary : mvWithOpacity(palette.textSecondary, 0.5);
        const double s = MvTokens::interfaceScale(button);
        QFont font = button->font();
        font.setPixelSize(int(std::lround(13 * MvTokens::textScale(button))));
        const QString text = QCoreApplication::translate("CanvasColumns", "New column");
        const int textWidth = QFontMetrics(font).horizontalAdvance(text);
        // Centres icon, gap and label as one group: with scale 1 and a label 80 wide the group is
        // 15 + 6 + 80 = 101, so it starts 50.5 left of the centre. The label then begins 21 after
        // the icon's start.
        const double x = rect.center().x() - ((15 + 6) * s + textWidth) / 2.0;
        paintGlyph(p, QRectF(x, rect.top(), 15 * s, rect.height()), kCreateGlyph, 15 * s, color);
        p.setFont(font);
        p.setPen(color);
        p.drawText(QRectF(x + 21 * s, rect.top(), textWidth + 2, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    });
    QPointer<CanvasNewColumnSlot> self(this);
    button->setOnTap([self] {
        if (self && self->m_controller) detach(self->m_controller->createColumn());
    });
    m_button = button;

    auto *target = new DragTarget(this);
    target->accepts = [self](const DragPayload &payload, QPoint) {
        if (!self || payload.kind != QLatin1String(kCanvasGroupDragKind) || !self->m_controller) return false;
        const std::optional<TaskGroup> group = canvasGroupById(self->m_controller, payload.value.toString());
        return group && self->m_controller->canMoveGroup(*group);
    };
    // Repaints on the first move over the slot only; later moves change nothing that is drawn.
    target->onMove = [self](const DragPayload &, QPoint) {
        if (self && !self->m_hover) {
            self->m_hover = true;
            self->update();
        }
    };
    target->onLeave = [self](const DragPayload &) {
        if (self) {
            self->m_hover = false;
            self->update();
        }
    };
    target->onDrop = [self](const DragPayload &payload, QPoint) {
        if (!self) return;
        // A drop ends the hover here, without waiting for a leave.
        self->m_hover = false;
        self->update();
        if (const auto group = canvasGroupById(self->m_controller, payload.value.toString()))
            detach(self->m_controller->moveGroupToNewColumn(*group));
    };
    if (controller) connectBesideTasks(controller, this, &CanvasNewColumnSlot::refresh);
    connect(&CanvasGroupDrag::of(this), &CanvasGroupDrag::activeChanged, this, &CanvasNewColumnSlot::refresh);
    refresh();
}

void CanvasNewColumnSlot::refresh()
{
    // Set before the sizes below, because sizeHint reads it to choose between button and drop box.
    m_dragMode = CanvasGroupDrag::of(this).active().has_value();
    // A drag that ended somewhere else must not leave the highlight for the next one.
    if (!m_dragMode) m_hover = false;
    auto *button = static_cast<MvPressable *>(m_button);
    button->setVisible(!m_dragMode);
    button->setActionEnabled(m_controller && m_controller->canManageColumns());
    // The button keeps its own size in both modes, so it is ready when the drag ends, while the
    // slot around it grows to the drop box.
    const QSize buttonSize = sizeAt(false);
    button->setGeometry(0, 0, buttonSize.width(), buttonSize.height());
    setFixedSize(sizeHint());
    update();
}

// The slot and its button zoom with the interface.
QSize CanvasNewColumnSlot::sizeAt(bool dragMode) const
{
    const double s = MvTokens::interfaceScale(this);
    const QSize design = dragMode ? QSize(330, 240) : QSize(240, 44);
    // With a scale of 1.25 the button's 240 by 44 becomes 300 by 55, and the drop box's 330 by 240
    // becomes 413 by 300 after rounding.
    return QSize(int(std::lround(design.width() * s)), int(std::lround(design.height() * s)));
}

QSize CanvasNewColumnSlot::sizeHint() const { return sizeAt(m_dragMode); }

void CanvasNewColumnSlot::changeEvent(QEvent *event)
{
    // In its place, or under a new interface scale, the slot takes the size it shows at there.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange) refresh();
    QWidget::changeEvent(event);
}

void CanvasNewColumnSlot::paintEvent(QPaintEvent *)
{
    // Outside a drag the button draws itself and the slot adds nothing.
    if (!m_dragMode) return;
    QPainter p(this);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    const QColor violet = MvToneColors::color(MvTone::violet);
    paintDashedRRect(p, QRectF(rect()), m_hover ? violet : palette.border,
                     m_hover ? std::optional<QColor>(mvWithOpacity(violet, 0.05)) : std::nullopt);
    QFont font = this->font();
    font.setPixelSize(int(std::lround(13 * MvTokens::textScale(this))));
    p.setFont(font);
    p.setPen(m_hover ? violet : palette.textSecondary);
    p.drawText(rect(), Qt::AlignCenter, QCoreApplication::translate("CanvasColumns", "Drop here"));
}

} // namespace zidurez
