/*
 * Lets the user filter a group's documents by tag: a source object reads and changes the selection
 * through the controller's tags service, and a picker box opens a searchable check list in a
 * popup. The widgets do not touch the controller; they work on a GroupDocumentTagsChoice, which
 * carries the tags and the callbacks that read and toggle the selection. A tap goes from a row to
 * tapTag and out through the toggle callback, after which the list asks isSelected again for its
 * rows. A new choice enters through the picker's setChoice, which also passes it to a list that is
 * open.
 */
#include "app/presentation/groups/group_document_tags.h"

#include "app/core/detach.h"
#include "app/data/group_document_tags_api.h"
#include "app/data/repository.h"
#include "app/presentation/groups/group_glyphs.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_local_sheet.h"
#include "app/ui/mv_plain_label.h"
#include "app/ui/mv_popup.h"
#include "app/ui/mv_pressable.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_run.h"
#include "app/ui/mv_toggle.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zidurez {

// ---- the controller's tags ----------------------------------------------------------------------------

ControllerGroupDocumentTags::ControllerGroupDocumentTags(ZidurezController *controller, QObject *parent)
    : GroupDocumentTagsSource(parent), m_controller(controller) {
    // Forwards the controller's signal as this source's own, so listeners need to connect to the
    // source alone. A null controller is accepted and leaves the source empty.
    if (controller)
        connect(controller, &ZidurezController::changed, this, &GroupDocumentTagsSource::changed);
}

// Looked up again on every call instead of being cached. Null means there is no controller or no
// tags service, and each caller picks its own fallback for that case.
GroupDocumentTagsController *ControllerGroupDocumentTags::service() const {
    DocumentTagsService *tags = m_controller ? m_controller->groupDocumentTags() : nullptr;
    return tags ? tags->views() : nullptr;
}

GroupDocumentTagsView ControllerGroupDocumentTags::view(const QString &groupId) {
    GroupDocumentTagsController *tags = service();
    return tags ? tags->view(groupId) : GroupDocumentTagsView{};
}

void ControllerGroupDocumentTags::load(const QString &groupId) {
    if (GroupDocumentTagsController *tags = service())
        tags->load(groupId);
}

// Emits changed() itself after the selection is written; without a service nothing is written and
// nothing is emitted.
void ControllerGroupDocumentTags::select(const QString &groupId, const FocusTag &tag, bool on) {
    if (GroupDocumentTagsController *tags = service()) {
        tags->select(groupId, tag, on);
        emit changed();
    }
}

bool ControllerGroupDocumentTags::selected(const QString &groupId, const FocusTag &tag) const {
    GroupDocumentTagsController *tags = service();
    return tags && tags->selected(groupId, tag);
}

// Emits changed() only when a selection was really removed. A missing service, a group without a
// view and an empty selection all return early, so clearing twice notifies once.
void ControllerGroupDocumentTags::clearSelection(const QString &groupId) {
    GroupDocumentTagsController *tags = service();
    if (!tags || !tags->hasView(groupId) || tags->view(groupId).selection.isEmpty())
        return;
    tags->view(groupId).selection.clear();
    emit changed();
}

bool ControllerGroupDocumentTags::matchesSelection(const QString &groupId, const TaskDocument &document) const {
    GroupDocumentTagsController *tags = service();
    // Without a service there is no filter, so every document matches, whereas selected() answers
    // false in the same situation.
    return !tags || tags->matchesSelection(groupId, document);
}

std::vector<FocusTag> ControllerGroupDocumentTags::tagsForDocument(const QString &groupId,
                                                                   const TaskDocument &document) const {
    GroupDocumentTagsController *tags = service();
    return tags ? tags->tagsForDocument(groupId, document) : std::vector<FocusTag>{};
}

// ---- labels -------------------------------------------------------------------------------------------

QString groupDocumentTagsLabel(const GroupDocumentTagsChoice &choice) {
    // Names follow the order of choice.tags, not the order of picking: with tags A, B, C and C
    // picked before A, the label is "A, C". With no isSelected callback, or nothing selected, the
    // placeholder is returned.
    QStringList names;
    for (const FocusTag &tag : choice.tags) {
        if (choice.isSelected && choice.isSelected(tag))
            names << tag.name();
    }
    return names.isEmpty() ? QCoreApplication::translate("GroupDocumentTags", "Filter by tags…") : names.join(QStringLiteral(", "));
}

std::vector<FocusTag> matchingDocumentTags(const std::vector<FocusTag> &tags, const QString &query) {
    // Both sides are lowercased and the query is trimmed, so " Ur" finds "Urgent" and a query of
    // spaces counts as empty and returns all tags in their given order.
    const QString needle = query.trimmed().toLower();
    std::vector<FocusTag> out;
    for (const FocusTag &tag : tags) {
        if (needle.isEmpty() || tag.name().toLower().contains(needle))
            out.push_back(tag);
    }
    return out;
}

// ---- the check list -----------------------------------------------------------------------------------

namespace {

// One row of the check list: the tag's name and a checkbox that only shows the state.
class TagRow : public MvPressable {
public:
    TagRow(const FocusTag &tag, bool selected, QWidget *parent = nullptr) : MvPressable(parent) {
        setObjectName(QStringLiteral("group-document-tag-") + tag.id());
        setMinimumHeight(44);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(12, 0, 12, 0);
        auto *name = new QLabel(tag.name());
        name->setTextFormat(Qt::PlainText);
        mvFollowFontSize(name, 13);
        // The label and the checkbox let mouse events through, so a click anywhere on the row
        // reaches the row's own tap handler. Without this a click on the checkbox would not toggle
        // the tag.
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(name, 1);
        auto *check = new MvCheckbox(selected);
        check->setObjectName(QStringLiteral("group-document-tag-check"));
        check->setOnChanged({});
        check->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(check);
    }

protected:
    void paintSurface(QPainter &painter, const QRectF &rect, const MvPressState &state) override {
        if (state.hovered)
            painter.fillRect(rect, MvTokens::palette(this).hover);
    }
};

} // namespace

GroupDocumentTagsMenu::GroupDocumentTagsMenu(GroupDocumentTagsChoice choice, QWidget *parent)
    : QWidget(parent), m_choice(std::move(choice)) {
    setObjectName(QStringLiteral("group-document-tags-menu"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    m_text = new MvTextController(QString(), this);
    MvTextFieldOptions options;
    options.controller = m_text;
    options.hint = QCoreApplication::translate("GroupDocumentTags", "Search tags…");
    options.prefixIcon = GroupGlyphs::search;
    options.autofocus = true;
    // Typing and clearing both go through the text controller, so the query follows it alone.
    connect(m_text, &MvTextController::changed, this, [this] {
        // Skips the rebuild when the text already equals the query. tapTag relies on this: it
        // empties m_query before the field, so the signal raised by setText does not rebuild the
        // list a second time.
        if (m_query == m_text->text())
            return;
        m_query = m_text->text();
        rebuild();
    });
    m_search = new MvTextField(options);
    m_search->setObjectName(QStringLiteral("group-document-tags-search"));
    layout->addWidget(m_search);
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setMaximumHeight(240);
    m_rows = new QWidget;
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    m_scroll->setWidget(m_rows);
    layout->addWidget(m_scroll);
    // Focus given to the menu lands in the search field, and the popup panel in turn names the
    // menu as its proxy, so opening the list lets the user type at once.
    setFocusProxy(m_search);
    // Must come after m_rowsLayout is created, since rebuild() fills that layout.
    rebuild();
}

// Keeps the typed query, so a list that is being searched stays filtered when its tags or
// selection change.
void GroupDocumentTagsMenu::setChoice(GroupDocumentTagsChoice choice) {
    m_choice = std::move(choice);
    rebuild();
}

void GroupDocumentTagsMenu::rebuild() {
    while (QLayoutItem *old = m_rowsLayout->takeAt(0)) {
        // The trailing stretch is a layout item without a widget, hence the check. Row widgets are
        // removed with deleteLater because rebuild() can run from inside a row's own tap handler;
        // the layout item belongs to the caller after takeAt and is deleted directly.
        if (old->widget())
            old->widget()->deleteLater();
        delete old;
    }
    const std::vector<FocusTag> shown = matchingDocumentTags(m_choice.tags, m_query);
    if (shown.empty()) {
        auto *none = new QLabel(QCoreApplication::translate("GroupDocumentTags", "No tags"));
        none->setObjectName(QStringLiteral("group-document-tags-none"));
        none->setAlignment(Qt::AlignCenter);
        none->setMinimumHeight(44);
        m_rowsLayout->addWidget(none);
    }
    QPointer<GroupDocumentTagsMenu> self = this;
    for (const FocusTag &tag : shown) {
        auto *row = new TagRow(tag, m_choice.isSelected && m_choice.isSelected(tag));
        // The handler keeps the id by value, as `shown` and its tags are gone once rebuild()
        // returns. tapTag looks the tag up again in the current choice.
        const QString id = tag.id();
        row->setOnTap([self, id] {
            if (self)
                self->tapTag(id);
        });
        m_rowsLayout->addWidget(row);
    }
    // Takes up the spare height, so a few rows stay at the top instead of spreading over the
    // scroll area.
    m_rowsLayout->addStretch(1);
}

// An id that is no longer in the choice toggles nothing, but the search is still reset.
void GroupDocumentTagsMenu::tapTag(const QString &tagId) {
    for (const FocusTag &tag : m_choice.tags) {
        if (tag.id() != tagId)
            continue;
        if (m_choice.toggle)
            m_choice.toggle(tag);
        break;
    }
    // Several tags are picked in a row: the search starts over and keeps the keyboard.
    m_query.clear();
    m_text->setText(QString());
    // Called explicitly because the text handler stays silent here; it shows all tags again with
    // their new check states.
    rebuild();
    if (m_search->editor())
        m_search->editor()->setFocus();
}

// ---- the picker ---------------------------------------------------------------------------------------

GroupDocumentTagsPicker::GroupDocumentTagsPicker(GroupDocumentTagsChoice choice, QWidget *parent)
    : QWidget(parent), m_choice(std::move(choice)) {
    setObjectName(QStringLiteral("group-document-tags-picker"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // The text is painted by hand, so the accessible name has to carry it for assistive tools.
    // setChoice refreshes it together with the label.
    setAccessibleName(labelText());
}

void GroupDocumentTagsPicker::setChoice(GroupDocumentTagsChoice choice) {
    m_choice = std::move(choice);
    setAccessibleName(labelText());
    // The open list was built from a copy of the choice, so it has to be handed the new one or it
    // would keep showing the old tags.
    if (GroupDocumentTagsMenu *list = menu())
        list->setChoice(m_choice);
    update();
}

QString GroupDocumentTagsPicker::labelText() const { return groupDocumentTagsLabel(m_choice); }

// Null while no popup is open.
GroupDocumentTagsMenu *GroupDocumentTagsPicker::menu() const {
    return m_panel ? m_panel->findChild<GroupDocumentTagsMenu *>() : nullptr;
}

QSize GroupDocumentTagsPicker::sizeHint() const { return {200, 44}; }
QSize GroupDocumentTagsPicker::minimumSizeHint() const { return {80, 44}; }

void GroupDocumentTagsPicker::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZidurezPalette palette = MvTokens::palette(this);
    // Moves the outline half a pixel inwards so that a one pixel pen falls on whole pixels and is
    // not cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(palette.border, 1));
    p.setBrush(m_hovered ? palette.hover : Qt::transparent);
    p.drawRoundedRect(box, 10, 10);
    const QFont font = MvText::small(QColor()).font(this, p.font());
    p.setFont(font);
    p.setPen(palette.textSecondary);
    // Leaves 12 of padding, 18 for the arrow and a gap of 6 on the right. At a width of 200 the
    // text runs from 12.5 to 163.5 and the arrow starts at 169.5; longer labels are elided.
    const QRectF textBox = box.adjusted(12, 0, -12 - 18 - 6, 0);
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(font).elidedText(labelText(), Qt::ElideRight, int(textBox.width())));
    p.setFont(mvIconFont(18));
    mvDrawGlyph(p, QRectF(box.right() - 12 - 18, box.top(), 18, box.height()), GroupGlyphs::expand);
    if (hasFocus()) {
        p.setPen(QPen(palette.accent, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, 10, 10);
    }
}

void GroupDocumentTagsPicker::mouseReleaseEvent(QMouseEvent *event) {
    // Acts only if the left button is released inside the box, so dragging out before letting go
    // cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        toggleMenu();
}

void GroupDocumentTagsPicker::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        toggleMenu();
        return;
    }
    QWidget::keyPressEvent(event);
}

void GroupDocumentTagsPicker::enterEvent(QEnterEvent *) {
    m_hovered = true;
    update();
}

void GroupDocumentTagsPicker::leaveEvent(QEvent *) {
    m_hovered = false;
    update();
}

// Clears m_panel right after the pop, without waiting for watchClose, so the picker counts as
// closed at once.
void GroupDocumentTagsPicker::closeMenu() {
    if (auto *route = m_panel ? MvPopupRoute::of(m_panel) : nullptr)
        route->pop();
    m_panel = nullptr;
}

void GroupDocumentTagsPicker::toggleMenu() {
    // m_panel doubles as the open flag: a second click or key press closes the list instead of
    // opening another.
    if (m_panel) {
        closeMenu();
        return;
    }
    MvPopupRoute::Options options;
    options.focusFirst = true;
    QPointer<GroupDocumentTagsPicker> self = this;
    // The builder and placer hold a copy of the choice and a guarded pointer, so neither depends
    // on the picker still existing when it is called.
    const GroupDocumentTagsChoice choice = m_choice;
    MvPopupRoute::Builder builder = [self, choice](MvPopupRoute &) -> QWidget * {
        auto *panel = new QWidget;
        panel->setObjectName(QStringLiteral("group-document-tags-panel"));
        panel->setAttribute(Qt::WA_StyledBackground);
        mvFollowLocalStyleSheet(panel, [](const ZidurezPalette &palette) {
            return QStringLiteral("#group-document-tags-panel { background: %1; border: 1px solid %2; border-radius: 12px; }")
                .arg(palette.surfaceAlt.name(), palette.border.name());
        });
        auto *layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *list = new GroupDocumentTagsMenu(choice, panel);
        layout->addWidget(list);
        panel->setFocusProxy(list);
        return panel;
    };
    MvPopupRoute::Placer placer = [self](QSize window, QWidget *page) -> QRect {
        // The list is 240 wide but keeps 16 free in a narrow window: a window of 200 gives 184.
        // Below 16 the result is negative, and the rectangle's width is then held at 0.
        const double width = std::min(240.0, double(window.width()) - 16);
        const QRectF anchor = self ? mvAnchorRect(self) : QRectF();
        const int height = page->sizeHint().height();
        const QPointF at = mvComboPosition(anchor, QSizeF(width, height), QSizeF(window));
        return QRect(at.toPoint(), QSize(int(std::max(0.0, width)), height));
    };
    MvPopupRoute *route = MvPopupRoute::open(this, options, builder, placer);
    // If no route was opened, m_panel stays null and the next click tries again.
    if (!route)
        return;
    m_panel = route->page();
    // Runs on its own without being awaited, so toggleMenu returns while the popup is still open.
    detach(watchClose(self, route));
}

// Waits for the popup to end, however it was closed, and resets the picker. Both pointers are
// guarded and passed by value, because the picker or the route may be destroyed during the wait.
QCoro::Task<> GroupDocumentTagsPicker::watchClose(QPointer<GroupDocumentTagsPicker> self, QPointer<MvPopupRoute> route) {
    auto wait = mvAwaitPopup(route);
    co_await std::move(wait);
    if (!self)
        co_return;
    self->m_panel = nullptr;
    // Keyboard focus comes back to the picker once the list is gone.
    if (self->isVisible())
        self->setFocus();
}

} // namespace zidurez
