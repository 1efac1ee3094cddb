/*
 * Shows a workspace's documents as a searchable, filterable grid of tiles, with the menus, dialogs
 * and writes that act on them. The filters live as plain members of the screen; changing one ends
 * in refresh(), which rebuilds header, notices, filter bar and tiles, while typing in the search
 * takes the shorter path through followQuery(). shownIndexes() filters a cached, sorted copy of
 * the documents, and the recycled grid asks the screen for a key, a signature and a tile by index
 * into that result. Actions run as detached coroutines that re-check permissions, and closures
 * hold guarded pointers because tiles, dialogs and the screen can go away separately. The page
 * factory at the end connects the screen to the frame's tabs and windows.
 */
#include "app/presentation/documents/documents_screen.h"
#include "app/ui/mv_route.h"

#include "app/presentation/common/feature_widgets.h"

#include "app/core/detach.h"
#include "app/data/pending_operation.h"
#include "app/presentation/canvas/embedded_pieces.h"
#include "app/presentation/documents/document_forms.h"
#include "app/presentation/documents/document_reader.h"
#include "app/presentation/documents/tag_manager_dialog.h"
#include "app/presentation/groups/group_dialogs.h"
#include "app/presentation/task_tools/task_context_menu.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/zidurez_app/tab_navigator.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/state/documents/document_list.h"
#include "app/state/flow/workflow_order.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_chip.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_page.h"
#include "app/ui/mv_segmented.h"
#include "app/ui/mv_select.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_toggle.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/mv_wrap_layout.h"
#include "app/ui/zidurez_palette.h"
#include "app/ui/mv_plain_label.h"
#include "app/ui/mv_recycled_grid.h"
#include "app/ui/mv_shadow.h"
#include "app/state/entity_open.h"

#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace zidurez {

using namespace document_list;

using features::clearLayout;
using features::textLabel;
using features::button;
using features::GlyphBox;

namespace {

constexpr MvGlyph kDocumentGlyph{0xE0CC};
constexpr MvGlyph kPlusGlyph{0xE13D};
constexpr MvGlyph kDocumentsScreenSearchGlyph{0xE151};
constexpr MvGlyph kListGlyph{0xE1D9};
constexpr MvGlyph kCardsGlyph{0xE0FF};
constexpr MvGlyph kDocumentsScreenStarGlyph{0xE176};
constexpr MvGlyph kDocumentsScreenStarOffGlyph{0xE2B0};
constexpr MvGlyph kTagGlyph{0xE17F};
constexpr MvGlyph kTagsGlyph{0xE35C};
constexpr MvGlyph kClearGlyph{0xE3B5};
constexpr MvGlyph kFlowAddGlyph{0xE23F};
constexpr MvGlyph kFlowOffGlyph{0xE240};
constexpr MvGlyph kFlowGlyph{0xE425};
constexpr MvGlyph kMoreGlyph{0xE0B6};
// Same code point as kDocumentGlyph, so the menu's open entry shows the icon drawn on the tile.
constexpr MvGlyph kOpenGlyph{0xE0CC};
constexpr MvGlyph kTabGlyph{0xE435};
constexpr MvGlyph kWindowGlyph{0xE426};
constexpr MvGlyph kBellGlyph{0xE059};
constexpr MvGlyph kBellOffGlyph{0xE05A};
constexpr MvGlyph kDocumentsScreenShareGlyph{0xE156};
constexpr MvGlyph kEditGlyph{0xE1F9};
constexpr MvGlyph kDeleteGlyph{0xE18D};
constexpr MvGlyph kGroupGlyph{0xE0D7};
constexpr MvGlyph kReviewGlyph{0xE077};
// Fixed ARGB values with a full alpha byte. They do not come from the palette, so errors and
// warnings keep these colours whatever the theme.
constexpr QRgb kDocumentsScreenDanger = 0xFFD0443A;
constexpr QRgb kDocumentsScreenWarning = 0xFFC98A1B;
constexpr double kMaxWidth = 1150;
constexpr double kDocumentsScreenGap = 12;

QString untitled() { return QCoreApplication::translate("DocumentsScreen", "Untitled"); }

// Only an empty title is replaced; a title made of spaces is shown as it is. The tile's tooltips
// use the raw title instead.
QString shownTitle(const TaskDocument &document) {
    return document.title().isEmpty() ? untitled() : document.title();
}

// The language the texts are shown in: the engine's choice, else the catalogue now installed.
Language languageOf(const QWidget *widget) {
    // A null widget, or one with no context, falls through to the check on the installed
    // catalogue.
    if (const AppContext *context = widget ? AppContext::of(widget) : nullptr)
        return context->localization().language();
    // Translates a known word and looks at the answer: "Documentos" means Spanish, and anything
    // else counts as English. Changing that translation in the catalogue would break this check.
    return QCoreApplication::translate("DocumentsScreen", "Documents") == QLatin1String("Documentos") ? Language::spanish
                                                                                                    : Language::english;
}

bool isSpanish(const QWidget *widget) { return languageOf(widget) == Language::spanish; }





// Turns actions into menu entries whose value is the action's index in the vector. Dividers take
// no index, so three actions with a divider before the second give the values 0, 1 and 2. Whoever
// handles the choice must index the same vector, in the same order.
QList<MvMenuItem> menuItems(const std::vector<DocumentAction> &actions) {
    QList<MvMenuItem> items;
    for (size_t i = 0; i < actions.size(); ++i) {
        const DocumentAction &action = actions[i];
        // A divider asked for by the first action is dropped, since there would be nothing above
        // it to separate.
        if (action.dividerBefore && i > 0)
            items << mvMenuDivider();
        MvMenuItem item = MvMenuItem::of(int(i), action.label, action.icon);
        item.shortcut = action.shortcut;
        item.tone = action.danger ? MvTone::danger : MvTone::neutral;
        items << item;
    }
    return items;
}

// The filter chip of a tile: compact, neutral, with a tooltip naming what it filters by.
MvChip *filterChip(const QString &label, const QString &name, QWidget *leading, std::function<void()> onTap,
                   bool spanish) {
    auto *chip = new MvChip(label);
    chip->setObjectName(name);
    chip->setDense(true);
    chip->setTone(MvTone::neutral);
    chip->setLeading(leading);
    // The two languages differ in their quotation marks as well as their words, so each has its
    // own source string.
    chip->setToolTip(spanish ? QCoreApplication::translate("DocumentsScreen", "Filter by «%1»").arg(label) : QCoreApplication::translate("DocumentsScreen", "Filter by “%1”").arg(label));
    chip->setOnTap(std::move(onTap));
    return chip;
}

// Holds a child at a fixed width; a wrapping row asks it for its size hint.
class FixedWidth : public QWidget {
public:
    // The child fills the whole width because the layout has no margins.
    FixedWidth(QWidget *child, int width) : m_width(width) {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(child);
        setFixedWidth(width);
    }
    // The width is the constant one, while the height still comes from the layout around the
    // child, so a taller child makes the row taller.
    QSize sizeHint() const override { return {m_width, QWidget::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    int m_width;
};

// The callable is taken by value, so the coroutine's frame owns a copy. It stays valid even if
// running it rebuilds the grid and destroys the tile it was copied from. An empty callable does
// nothing.
QCoro::Task<> runAction(std::function<void()> action) {
    if (action)
        action();
    co_return;
}

} // namespace

// ---- the tile -----------------------------------------------------------------------------------

DocumentTile::DocumentTile(ZidurezController *controller, Inputs inputs, QWidget *parent)
    : MvPressable(parent), m_inputs(std::move(inputs)) {
    // The inputs have already been moved into m_inputs, so everything from here on reads the
    // member and not the parameter.
    setObjectName(QStringLiteral("document-tile-") + m_inputs.document.id());
    setMinimumHeight(72);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // A scale of 1.0 keeps the tile at its full size while it is pressed.
    setPressedScale(1.0);
    setOnTap(m_inputs.onOpen);
    // Looks the handler up when the press happens, not now: makeTile() supplies it through
    // setShowActions() after the tile has been constructed.
    setOnLongPress([this] {
        if (m_inputs.onShowActions)
            m_inputs.onShowActions(QCursor::pos());
    });
    build(controller);
}

// Lays the tile out once, from top to bottom: title row with its buttons, preview, chips with the
// date, and the Flow badge. Nothing here updates an existing tile; a change in what it shows leads
// the grid to ask for a new one, through the signature.
void DocumentTile::build(ZidurezController *controller) {
    const TaskDocument &document = m_inputs.document;
    const ZidurezPalette palette = MvTokens::palette(this);
    const bool spanish = isSpanish(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 10, 12);
    layout->setSpacing(6);

    auto *top = new QHBoxLayout;
    top->setSpacing(4);
    top->addWidget(new GlyphBox(kDocumentGlyph, 15, [](const ZidurezPalette &p) { return p.accent; }), 0, Qt::AlignTop);
    auto *title = textLabel(shownTitle(document), MvText::title(palette.text),
                            QStringLiteral("document-tile-title-") + document.id(), 2);
    top->addWidget(title, 1, Qt::AlignTop);
    auto *notes = new NotesBubbleButton(controller, QStringLiteral("document"), document.id(), NoteBubbleStyle::header,
                                        tr("Notes for ") + document.title(), m_inputs.notesEnabled);
    top->addWidget(notes, 0, Qt::AlignTop);
    // The flag is optional, so comparing with true makes an unknown value count as not favorite.
    const bool favorite = document.isFavorite() == true;
    // There are three cases. With a callback the star is a button, drawn for both states; without
    // one, a favorite gets a passive mark; a document that is neither editable nor favorite gets
    // no star at all.
    if (m_inputs.onToggleFavorite) {
        auto *star = new MvIconButton(favorite ? kDocumentsScreenStarGlyph : kDocumentsScreenStarOffGlyph);
        star->setObjectName(QStringLiteral("document-favorite-") + document.id());
        star->setTooltip(favorite ? tr("Remove from favorites") : tr("Mark as favorite"));
        star->setTone(favorite ? MvTone::warning : MvTone::neutral);
        star->setActive(favorite);
        star->setButtonSize(28);
        star->setIconSize(15);
        star->setOnPressed(m_inputs.onToggleFavorite);
        top->addWidget(star, 0, Qt::AlignTop);
    } else if (favorite) {
        auto *star = new GlyphBox(kDocumentsScreenStarGlyph, 15, [](const ZidurezPalette &) { return QColor::fromRgba(kDocumentsScreenWarning); });
        star->setObjectName(QStringLiteral("document-favorite-mark-") + document.id());
        star->setAccessibleName(tr("Favorite"));
        top->addWidget(star, 0, Qt::AlignTop);
    }
    if (m_inputs.onToggleWorkflow) {
        auto *flow = new MvIconButton(m_inputs.inFlow ? kFlowOffGlyph : kFlowAddGlyph);
        flow->setObjectName(QStringLiteral("document-flow-") + document.id());
        flow->setTooltip(m_inputs.inFlow ? tr("Remove from Flow") : tr("Add to Flow"));
        flow->setButtonSize(28);
        flow->setIconSize(15);
        flow->setOnPressed(m_inputs.onToggleWorkflow);
        top->addWidget(flow, 0, Qt::AlignTop);
    }
    // Built as separate strings so that the button factory below can capture them by value instead
    // of reaching into the tile.
    const QString optionsTip = tr("Options for ") + document.title();
    const QString optionsName = QStringLiteral("document-options-") + document.id();
    auto *options = new MvMenuButton(menuItems(m_inputs.actions), [optionsTip, optionsName](std::function<void()> open) {
        auto *more = new MvIconButton(kMoreGlyph);
        more->setObjectName(optionsName);
        more->setTooltip(optionsTip);
        more->setButtonSize(28);
        more->setIconSize(15);
        more->setOnPressed(std::move(open));
        return more;
    });
    options->setMenuWidth(260);
    // The menu's answer may come after the grid has dropped this tile, so the handler checks a
    // guarded pointer before it touches m_inputs.
    QPointer<DocumentTile> self(this);
    options->setOnSelected([self](const QVariant &value) {
        if (!self)
            return;
        // The value is the index that menuItems() gave the entry, checked against the tile's own
        // action list before use.
        const int index = value.toInt();
        if (index >= 0 && index < int(self->m_inputs.actions.size()))
            detach(runAction(self->m_inputs.actions[size_t(index)].onSelected));
    });
    top->addWidget(options, 0, Qt::AlignTop);
    layout->addLayout(top);

    const QString preview = documentPreview(document.content());
    if (!preview.isEmpty())
        layout->addWidget(textLabel(preview, MvText::small(palette.textSecondary),
                                    QStringLiteral("document-tile-preview-") + document.id(), 2));
    // The stretch takes up spare height, which pushes chips and badge to the bottom edge when the
    // tile is taller than its content needs.
    layout->addStretch(1);

    // Made without a parent, because it is not yet known whether there will be anything to put in
    // it.
    auto *chips = new QWidget;
    auto *wrap = new MvWrapLayout(chips, 5, 5);
    wrap->setContentsMargins(0, 0, 0, 0);
    if (controller) {
        // Walks the workspace's groups and not the document's ids, so chips follow the workspace's
        // order and an id with no group behind it shows nothing. With groups b, a and linked ids
        // a, x, one chip for a appears.
        for (const TaskGroup &group : controller->groups()) {
            if (!document.linkedGroupIds().contains(group.id()))
                continue;
            const QString id = group.id();
            // Copied into the chip's closure together with the id, so that a tap does not read the
            // tile's members.
            auto onGroupTap = m_inputs.onGroupTap;
            const QColor color = hexColor(group.color(), palette.textFaint);
            auto *icon = new GlyphBox(kGroupGlyph, 11, [color](const ZidurezPalette &) { return color; });
            wrap->addWidget(filterChip(group.title().isEmpty() ? untitled() : group.title(),
                                       QStringLiteral("document-tile-group-") + id, icon,
                                       [onGroupTap, id] {
                                           if (onGroupTap)
                                               onGroupTap(id);
                                       },
                                       spanish));
        }
        // A document with no tag list is treated like one with an empty list.
        const QStringList tagIds = document.tagIds().value_or(QStringList());
        for (const FocusTag &tag : controller->tags()) {
            if (!tagIds.contains(tag.id()))
                continue;
            const QString id = tag.id();
            auto onTagTap = m_inputs.onTagTap;
            wrap->addWidget(filterChip(tag.name(), QStringLiteral("document-tile-tag-") + id,
                                       new MvColorDot(tagColor(tag.color()), 8),
                                       [onTagTap, id] {
                                           if (onTagTap)
                                               onTagTap(id);
                                       },
                                       spanish));
        }
    }
    const QString date = documentDateLabel(document, languageOf(this));
    if (!date.isEmpty())
        wrap->addWidget(textLabel(date, MvText::caption(palette.textFaint), QStringLiteral("document-tile-date-") + document.id()));
    // An empty row was never given a parent, so it has to be deleted here or it would leak. Adding
    // it anyway would leave a gap from the layout's spacing.
    if (wrap->count() > 0)
        layout->addWidget(chips);
    else
        delete chips;

    if (m_inputs.missingWorkflow) {
        auto *badge = new QHBoxLayout;
        badge->setSpacing(4);
        badge->addWidget(new GlyphBox(kFlowGlyph, 12, [](const ZidurezPalette &p) { return p.accent; }));
        badge->addWidget(textLabel(tr("No tasks in Flow"), MvText::caption(palette.accent, 500),
                                   QStringLiteral("document-tile-no-flow-") + document.id()));
        badge->addStretch();
        layout->addLayout(badge);
    }
}

// Hovering changes both the border and the fill. The box and the focus ring share the radius of
// 12, so the ring follows the tile's corners.
void DocumentTile::paintSurface(QPainter &p, const QRectF &rect, const MvPressState &state) {
    const ZidurezPalette palette = MvTokens::palette(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The outline is filled rather than stroked: a screenful of tiles repaints on every keystroke.
    mvPaintOutlinedBox(p, rect, state.hovered ? palette.borderStrong() : palette.border,
                       state.hovered ? palette.hover : palette.surface, 12);
    mvFocusRing(p, rect, 12, state.focusVisible);
}

// The right button opens the actions menu at the pointer and never reaches MvPressable, so it
// cannot also count as a tap that opens the document. The event is accepted even when there is no
// handler, which keeps it from passing to the widgets behind the tile.
void DocumentTile::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::RightButton) {
        if (m_inputs.onShowActions)
            m_inputs.onShowActions(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    MvPressable::mousePressEvent(event);
}

// ---- the tag filter dialog ----------------------------------------------------------------------

namespace {

// The tags to filter by, with a search; the boxes change the screen's selection in place.
class TagFilterDialog : public MvDialog {
public:
    // The selection is the screen's own; the route lives on the window and can outlast the screen
    // (the frame is rebuilt on sign-out or a language change), so it closes when the screen goes.
    TagFilterDialog(std::vector<FocusTag> tags, QPointer<DocumentsScreen> screen, QWidget *parent)
        : MvDialog(QCoreApplication::translate("DocumentsScreen", "Filter by tags"), parent), m_tags(std::move(tags)),
          m_screen(std::move(screen)) {
        setObjectName(QStringLiteral("documents-tag-filter"));
        // The dialog is the context object of the connection, so Qt drops the connection if the
        // dialog is destroyed first.
        if (m_screen)
            connect(m_screen.data(), &QObject::destroyed, this, [this] {
                if (MvDialogRoute *route = MvDialogRoute::of(this))
                    route->pop();
            });
        setIcon(kTagGlyph);
        setTone(MvTone::violet);
        setMaxWidth(420);
        auto *body = new QWidget;
        auto *layout = new QVBoxLayout(body);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        MvTextFieldOptions options;
        options.hint = QCoreApplication::translate("DocumentsScreen", "Search tags...");
        options.prefixIcon = kDocumentsScreenSearchGlyph;
        options.autofocus = true;
        // Keeps the text in m_query because rebuild() also runs after a box is toggled, and must
        // then apply the same search.
        options.onChanged = [this](const QString &text) {
            m_query = text;
            rebuild();
        };
        auto *search = new MvTextField(options);
        search->setObjectName(QStringLiteral("documents-tag-search"));
        layout->addWidget(search);
        m_list = new QVBoxLayout;
        m_list->setSpacing(2);
        layout->addLayout(m_list);
        setBody(body);
        auto *done = button(QCoreApplication::translate("DocumentsScreen", "Done"), MvButtonVariant::ghost, QStringLiteral("documents-tag-done"), [this] {
            if (MvDialogRoute *route = MvDialogRoute::of(this))
                route->pop();
        });
        setActions({done});
        // Comes last because it fills m_list, which has to exist by now.
        rebuild();
    }

    // Flips one tag in the screen's own set, then redraws the list here and the screen behind. The
    // id can belong to the closure of a checkbox that rebuild() clears, so it must not be read
    // after that call.
    void toggle(const QString &id) {
        if (!m_screen)
            return;
        // A reference and not a copy: the changes below go straight into the screen's filter,
        // which is why there is nothing to hand back when the dialog closes.
        QSet<QString> &selected = m_screen->tagIds();
        if (selected.contains(id))
            selected.remove(id);
        else
            selected.insert(id);
        rebuild();
        m_screen->refresh();
    }

private:
    // Fills the list again from m_tags, keeping the tags whose name contains the search text. The
    // boxes take their state from the screen's set each time, so nothing about the selection is
    // stored here.
    void rebuild() {
        clearLayout(m_list);
        // Both sides are lowered and the search is trimmed, so " WO " finds "Homework". An empty
        // search is contained in every name and lists all the tags.
        const QString needle = m_query.trimmed().toLower();
        int shown = 0;
        for (const FocusTag &tag : m_tags) {
            if (!tag.name().toLower().contains(needle))
                continue;
            ++shown;
            auto *box = new MvCheckbox(m_screen && m_screen->tagIds().contains(tag.id()));
            box->setObjectName(QStringLiteral("documents-tag-") + tag.id());
            auto *label = new QWidget;
            auto *row = new QHBoxLayout(label);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(6);
            row->addWidget(new MvColorDot(tagColor(tag.color()), 10));
            row->addWidget(textLabel(tag.name(), MvText::body(MvTokens::palette(this).text)), 1);
            box->setLabel(label);
            // The closure needs its own copy of the id, since it runs long after the loop has
            // finished.
            const QString id = tag.id();
            box->setOnChanged([this, id](bool) { toggle(id); });
            m_list->addWidget(box);
        }
        if (shown == 0)
            m_list->addWidget(textLabel(QCoreApplication::translate("DocumentsScreen", "No results"), MvText::small(MvTokens::palette(this).textSecondary),
                                        QStringLiteral("documents-tag-none")));
        // The number of rows may have changed, so the dialog is fitted again to its new height.
        updateGeometry();
        refitDialog(this);
    }

    // A snapshot taken when the dialog opened; tags created or renamed meanwhile do not appear
    // until it is opened again.
    std::vector<FocusTag> m_tags;
    // Guarded because the screen can go first; toggle() then does nothing and rebuild() shows the
    // boxes unchecked.
    QPointer<DocumentsScreen> m_screen;
    QString m_query;
    QVBoxLayout *m_list = nullptr;
};

} // namespace

// ---- the screen ---------------------------------------------------------------------------------

DocumentsScreen::DocumentsScreen(ZidurezController *controller, Open onOpen, Open onOpenInTab, Open onOpenInWindow,
                                 QWidget *parent)
    : QWidget(parent), m_controller(controller), m_onOpen(std::move(onOpen)), m_onOpenInTab(std::move(onOpenInTab)),
      m_onOpenInWindow(std::move(onOpenInWindow)) {
    setObjectName(QStringLiteral("documents-screen"));
    // The filters, the layout and the scroll the user chose stay through a change of language.
    mvMarkFollowsLanguage(this);
    // Owned by the screen and shared with the search field, so that setQuery() and clearFilters()
    // can change the visible text.
    m_search = new MvTextController(QString(), this);

    m_content = features::scrollingColumn(this, QStringLiteral("documents-scroll"), int(kMaxWidth));
    // A search changes the height of the column below what is in view: the tiles on screen are
    // painted once for it, not again for the column growing or shrinking.
    m_content->setAttribute(Qt::WA_StaticContents);
    m_content->parentWidget()->setAttribute(Qt::WA_StaticContents);

    // The order of the calls below is the order on screen: header, notices, search, filters, empty
    // state, tiles. The four inner layouts are emptied and refilled by the rebuild methods, while
    // the search field and the grid are made once and stay. That is what lets the field keep its
    // focus and cursor while results change.
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    m_headerLayout = new QVBoxLayout;
    m_headerLayout->setSpacing(10);
    column->addLayout(m_headerLayout);
    m_noticesLayout = new QVBoxLayout;
    m_noticesLayout->setSpacing(8);
    column->addLayout(m_noticesLayout);

    MvTextFieldOptions options;
    options.controller = m_search;
    options.hint = tr("Search documents...");
    options.prefixIcon = kDocumentsScreenSearchGlyph;
    // Goes to followQuery() and not refresh(), so a keystroke does not rebuild the header and the
    // notices.
    options.onChanged = [this](const QString &text) {
        m_query = text;
        followQuery();
    };
    m_searchField = new MvTextField(options);
    m_searchField->setObjectName(QStringLiteral("documents-search"));
    column->addWidget(m_searchField);
    m_filterLayout = new QVBoxLayout;
    column->addLayout(m_filterLayout);
    m_emptyLayout = new QVBoxLayout;
    m_emptyLayout->setSpacing(8);
    column->addLayout(m_emptyLayout);
    // The grid's view of the data. An index is a position in m_shown, so these callbacks are
    // meaningful only for the list that rebuildTiles() last stored.
    MvRecycledGrid::Model model;
    model.count = [this] { return int(m_shown.size()); };
    model.key = [this](int index) { return shownAt(index).id(); };
    // A signature serialises the whole document, so it is worked out on first request and kept by
    // document id. rebuildTiles() empties that store, which makes it valid for a single pass of
    // results.
    model.signature = [this](int index) {
        const TaskDocument &document = shownAt(index);
        auto found = m_signatures.find(document.id());
        if (found == m_signatures.end())
            found = m_signatures.insert(document.id(), tileSignature(document));
        return *found;
    };
    model.make = [this](int index, QWidget *parent) -> QWidget * { return makeTile(shownAt(index), parent); };
    m_tileGrid = new MvRecycledGrid(std::move(model));
    m_tileGrid->setObjectName(QStringLiteral("documents-grid"));
    m_tileGrid->setSpacing(int(kDocumentsScreenGap), int(kDocumentsScreenGap));
    // A first anchor for the keyboard order; rebuildFilterBar() moves it on to the last control of
    // the bar.
    m_tileGrid->setTabAnchor(m_searchField);
    column->addWidget(m_tileGrid);
    column->addStretch(1);

    // Without a controller there is nothing to listen to, and the refresh() below returns at once,
    // leaving the sections empty.
    if (controller)
        connect(controller, &ZidurezController::changed, this, [this] { refresh(); });
    refresh();
}

DocumentsScreen::~DocumentsScreen() = default;

// The answer decides whether the actions menu offers a tab, so the tiles have to be looked at
// again.
void DocumentsScreen::setTabsAvailable(std::function<bool()> available) {
    m_tabsAvailable = std::move(available);
    refresh();
}

double DocumentsScreen::windowWidth() const {
    // In the interface's own units: its cards and texts grow with the interface scale, so the
    // breakpoints that share the width out between them are those of the screen at 100 %.
    const QWidget *top = window();
    // For example, a window 1280 pixels wide at a scale of 1.25 counts as 1024, which is still
    // enough for three columns. Before the widget sits in a window, window() is the widget itself.
    return (top ? top->width() : width()) / MvTokens::interfaceScale(this);
}

// Needs a handler for opening tabs. The availability function can then only take the offer away:
// when none was set, tabs count as available.
bool DocumentsScreen::tabsOffered() const {
    return m_onOpenInTab && (!m_tabsAvailable || m_tabsAvailable());
}

// Sets m_query itself and does not count on the text controller reporting the change back, so the
// filter is right either way.
void DocumentsScreen::setQuery(const QString &query) {
    m_search->setText(query);
    m_query = query;
    followQuery();
}

// The short path for a change of search text: tiles always, the filter bar only when needed. If
// the screen is aside the work is put off, and what runs later is a full refresh(), which covers
// this update as well.
void DocumentsScreen::followQuery() {
    if (!m_controller || mvDeferWhileAside(this, [this] { refresh(); }))
        return;
    // Of the bar's contents, the clear button is what depends on the query, and it depends only on
    // whether any filter is active. Typing "a" into an empty search rebuilds the bar; going on to
    // "ab" does not.
    if (filtersActive() != m_shownFiltersActive)
        rebuildFilterBar();
    rebuildTiles();
}

// No value means all groups. A group chip on a tile and the group selector both arrive here, and
// the new group replaces the earlier one.
void DocumentsScreen::setGroupId(std::optional<QString> groupId) {
    m_groupId = std::move(groupId);
    refresh();
}

void DocumentsScreen::setListLayout(bool list) {
    m_listLayout = list;
    refresh();
}

// Decides whether the clear button is shown and how an empty result is worded. A query of spaces
// does not count. A new kind of filter has to be added here, in clearFilters() and in
// shownIndexes().
bool DocumentsScreen::filtersActive() const {
    return !m_query.trimmed().isEmpty() || m_groupId || m_favoritesOnly || m_notInFlowOnly || !m_tagIds.isEmpty();
}

// Resets everything filtersActive() looks at and then refreshes once. The choice between list and
// cards is not a filter and stays.
void DocumentsScreen::clearFilters() {
    m_search->setText(QString());
    m_query.clear();
    m_groupId.reset();
    m_favoritesOnly = false;
    m_notInFlowOnly = false;
    m_tagIds.clear();
    refresh();
}

// The Flow also holds other kinds of item, such as documents, so the type is checked before an id
// is taken.
QSet<QString> DocumentsScreen::flowTaskIds() const {
    QSet<QString> ids;
    if (!m_controller)
        return ids;
    for (const WorkflowItem &item : m_controller->workflowItems())
        if (item.workflowType() == u"task")
            ids.insert(item.id());
    return ids;
}

// shownIndexes() runs before the loop body and brings m_library up to date, so the sorted list can
// be read inside. Without a controller there are no indexes and the list is not touched.
std::vector<TaskDocument> DocumentsScreen::shownDocuments() const {
    std::vector<TaskDocument> shown;
    for (const int at : shownIndexes())
        shown.push_back((*m_library.sorted)[size_t(at)]);
    return shown;
}

// Returns positions in m_library.sorted, in display order. Although const, it renews the cached
// library when the documents or the names of groups and tags have changed; sorting and preparing
// the search fields happen then, and a plain change of filter or query reuses them.
std::vector<int> DocumentsScreen::shownIndexes() const {
    if (!m_controller)
        return {};
    QHash<QString, QString> groupNames;
    // A key that stands for all the names used in the search fields. Control characters separate
    // the parts: group g1 "Home" and tag t1 "Work" give g1, 1, Home, 1, 2, t1, 1, Work, 1.
    // Renaming a group or tag changes the key even though no document changed.
    QString names;
    for (const TaskGroup &group : m_controller->groups()) {
        groupNames.insert(group.id(), group.title());
        names += group.id() + u'\u0001' + group.title() + u'\u0001';
    }
    QHash<QString, QString> tagNames;
    names += u'\u0002';
    for (const FocusTag &tag : m_controller->tags()) {
        tagNames.insert(tag.id(), tag.name());
        names += tag.id() + u'\u0001' + tag.name() + u'\u0001';
    }
    const SharedList<TaskDocument> &documents = m_controller->documents();
    if (!m_library.documents.sameAs(documents) || m_library.names != names) {
        // The order does not depend on the filters: filtering the sorted list keeps it.
        m_library.documents = documents;
        m_library.names = names;
        // A new shared vector is made and the old one is left unaltered. m_shownList may still
        // hold the old one, so the indexes the grid is using stay valid until rebuildTiles()
        // replaces both.
        m_library.sorted = std::make_shared<const std::vector<TaskDocument>>(sortDocuments(documents.toVector()));
        // fields[i] belongs to sorted[i], so the two are always rebuilt together and in the same
        // order.
        m_library.fields.clear();
        m_library.fields.reserve(m_library.sorted->size());
        for (const TaskDocument &document : *m_library.sorted)
            m_library.fields.push_back(documentSearchFields(document, groupNames, tagNames));
    }
    DocumentFilters filters;
    filters.query = m_query;
    if (m_groupId)
        filters.groupId = m_controller->resolveId(*m_groupId);
    filters.favoritesOnly = m_favoritesOnly;
    filters.notInFlowOnly = m_notInFlowOnly;
    filters.tagIds = m_tagIds;
    // The tokens and the Flow's ids are the same for all documents, so they are worked out once
    // before the loop.
    const QStringList tokens = documentSearchTokens(filters.query);
    const QSet<QString> flow = flowTaskIds();
    std::vector<int> shown;
    const std::vector<TaskDocument> &sorted = *m_library.sorted;
    for (size_t i = 0; i < sorted.size(); ++i)
        if (documentPasses(sorted[i], filters, tokens, m_library.fields[i], flow))
            shown.push_back(int(i));
    return shown;
}

// Counts in interface units: 1024 or more gives three columns, 768 to 1023 gives two, and less
// gives one. A window of 1200 pixels at 150 % counts as 800 and gets two.
int DocumentsScreen::columns() const {
    if (m_listLayout)
        return 1;
    const double width = windowWidth();
    return width >= 1024 ? 3 : width >= 768 ? 2 : 1;
}

// Counts the whole library and not the filtered result, so it does not move while the user
// searches. Zero takes the plural form.
QString DocumentsScreen::countText() const {
    const qsizetype count = m_controller ? m_controller->documents().size() : 0;
    return count == 1 ? tr("1 document") : tr("%1 documents").arg(count);
}

// Creation is held back while an earlier action has an uncertain outcome or a guarded one is
// running, so that a new attempt does not pile on top of it.
bool DocumentsScreen::mayCreate() const {
    return m_controller && m_controller->canCreateDocument() && m_controller->uncertainActions().empty() &&
           !m_controller->guardedActionRunning();
}

// With a guarded API client a document can be changed only if it carries an update time that
// parses. Without such a client there is no such demand and the answer is yes.
bool DocumentsScreen::hasRevision(const TaskDocument &document) const {
    if (!m_controller || !m_controller->guardedApiClient())
        return true;
    return document.updatedAt() && DateTime::tryParse(*document.updatedAt()).has_value();
}

// Used both to build menus and buttons and again when an action starts, since a menu can stay open
// while the state changes. A document whose creation is still pending is not editable.
bool DocumentsScreen::canEdit(const TaskDocument &document) const {
    return m_controller && !m_controller->isCreatePending(document.id()) && m_controller->canMutateEntityMetadata() &&
           m_controller->canEditDocument(document.id()) && hasRevision(document) &&
           m_controller->uncertainActions().empty() && !m_controller->guardedActionRunning();
}

// Mirrors canEdit() but asks for the right to delete, so a document can be deletable without being
// editable, or the reverse. actions() relies on the two being separate.
bool DocumentsScreen::canDelete(const TaskDocument &document) const {
    return m_controller && !m_controller->isCreatePending(document.id()) &&
           m_controller->canDeleteDocument(document.id()) && hasRevision(document) &&
           m_controller->uncertainActions().empty() && !m_controller->guardedActionRunning();
}

// Changing the Flow is governed by the Flow's own permission and busy state; the document's edit
// right and revision play no part.
bool DocumentsScreen::canToggleWorkflow(const TaskDocument &document) const {
    return m_controller && m_controller->canMutateWorkflow() && !m_controller->workflowBusy() &&
           !m_controller->isCreatePending(document.id());
}

// Builds the list behind both the options button and the context menu. Entries that do not apply
// are left out, not disabled, so an index is valid only for the very vector it came from.
std::vector<DocumentAction> DocumentsScreen::actions(const TaskDocument &document) {
    std::vector<DocumentAction> list;
    QPointer<DocumentsScreen> self(this);
    // The reference may point into a list that is replaced later, so the closures keep a copy of
    // the document as it was when the menu was built.
    const TaskDocument copy = document;
    // Wraps a coroutine method as a plain callback: it checks that the screen still exists, calls
    // the method on the copy and detaches the task.
    const auto run = [self, copy](QCoro::Task<> (DocumentsScreen::*handler)(TaskDocument)) {
        return [self, copy, handler] {
            if (self)
                detach((self.data()->*handler)(copy));
        };
    };
    list.push_back({tr("Open document"), kOpenGlyph,
                    [self, copy] {
                        if (self && self->m_onOpen)
                            self->m_onOpen(copy);
                    },
                    std::nullopt, false, false});
    if (tabsOffered())
        list.push_back({tr("Open in tab"), kTabGlyph,
                        [self, copy] {
                            if (self && self->m_onOpenInTab)
                                self->m_onOpenInTab(copy);
                        },
                        entityClickHint(), false, false});
    if (m_onOpenInWindow)
        list.push_back({tr("Open in window"), kWindowGlyph,
                        [self, copy] {
                            if (self && self->m_onOpenInWindow)
                                self->m_onOpenInWindow(copy);
                        },
                        entityClickHint(false, true), false, false});
    // Asked once and used several times below, so the favorite, alert and edit entries agree with
    // each other and with the divider before the delete entry.
    const bool editable = canEdit(document);
    // A document whose favorite flag is unknown gets no entry, which also makes reading the value
    // on the next line valid.
    if (editable && document.isFavorite()) {
        const bool favorite = *document.isFavorite();
        list.push_back({favorite ? tr("Remove from favorites") : tr("Mark as favorite"),
                        favorite ? kDocumentsScreenStarGlyph : kDocumentsScreenStarOffGlyph, run(&DocumentsScreen::toggleFavorite), std::nullopt,
                        false, true});
    }
    if (canToggleWorkflow(document)) {
        const bool inFlow = m_controller->workflowEntry(QStringLiteral("document"), document.id()).has_value();
        list.push_back({inFlow ? tr("Remove from Flow") : tr("Add to Flow"), inFlow ? kFlowOffGlyph : kFlowAddGlyph,
                        run(&DocumentsScreen::toggleWorkflow), std::nullopt, false, false});
    }
    if (editable) {
        // An unset flag counts as not muted, so the entry then offers to mute.
        const bool muted = document.skipWorkflowCheck() == true;
        list.push_back({muted ? tr("Turn on Flow alert") : tr("Mute Flow alert"), muted ? kBellGlyph : kBellOffGlyph,
                        run(&DocumentsScreen::toggleSkipWorkflow), std::nullopt, false, false});
    }
    if (m_controller && m_controller->canManageDocumentAccess(document.id()))
        list.push_back({tr("Share"), kDocumentsScreenShareGlyph, run(&DocumentsScreen::share), std::nullopt, false, false});
    if (editable)
        list.push_back({tr("Edit details"), kEditGlyph, run(&DocumentsScreen::openForm), std::nullopt, false, true});
    // The divider opens the last section of the menu. When the document is editable, the edit
    // entry has already brought it and delete follows directly; when it is not, delete has to
    // bring the divider itself.
    if (canDelete(document))
        list.push_back({tr("Delete"), kDeleteGlyph, run(&DocumentsScreen::deleteDocument), std::nullopt, true,
                        !editable});
    return list;
}

// Creates a document and opens it when it arrives. m_creating makes a second click do nothing
// until this run has ended.
QCoro::Task<> DocumentsScreen::createBlank() {
    if (m_creating || !m_controller)
        co_return;
    m_creating = true;
    // The screen may be destroyed during the wait, so members are reached through this pointer
    // after the co_await.
    QPointer<DocumentsScreen> self(this);
    std::optional<TaskDocument> created;
    try {
        auto create = m_controller->createBlankDocument();
        created = co_await std::move(create);
    } catch (...) {
        // Without this reset a failed attempt would leave the flag set and block every later one
        // on this screen.
        if (self)
            self->m_creating = false;
        throw;
    }
    if (!self)
        co_return;
    // An empty result means nothing was created, and nothing is opened. The flag is still set
    // while the handler runs, so clicks during the opening are ignored too.
    if (created && self->m_onOpen)
        self->m_onOpen(*created);
    // Checked once more because the open handler may itself have caused the screen to go.
    if (self)
        self->m_creating = false;
}

// The permission is asked again here because the button or menu may have been built some time ago.
// No member is touched after the wait, so no guarded pointer is needed.
QCoro::Task<> DocumentsScreen::toggleFavorite(TaskDocument document) {
    if (!canEdit(document) || !document.isFavorite())
        co_return;
    DocumentPatch patch;
    // The new value is the opposite of the one in the copy passed in, that is, of the state the
    // user saw when choosing.
    patch.isFavorite = !*document.isFavorite();
    auto write = m_controller->writeDocumentMetadata(document, patch);
    co_await std::move(write);
}

// Passes just the id on; whether this adds or removes is settled in toggleDocumentWorkflow() and
// not by the label the user clicked.
QCoro::Task<> DocumentsScreen::toggleWorkflow(TaskDocument document) {
    auto write = toggleDocumentWorkflow(m_controller, document.id());
    co_await std::move(write);
}

QCoro::Task<> DocumentsScreen::toggleSkipWorkflow(TaskDocument document) {
    if (!canEdit(document))
        co_return;
    DocumentPatch patch;
    // Unset and false both become true, and true becomes false, which matches the wording chosen
    // in actions().
    patch.skipWorkflowCheck = document.skipWorkflowCheck() != true;
    auto write = m_controller->updateDocumentFields(document.id(), patch);
    co_await std::move(write);
}

QCoro::Task<> DocumentsScreen::share(TaskDocument document) {
    // The dialog's factory captures this guarded pointer and not the screen. The dialog's bool
    // result is not used.
    QPointer<ZidurezController> controller = m_controller;
    auto dialog = showMvDialog<bool>(this, [controller, document](MvDialogRoute &route) -> QWidget * {
        return GroupShareDialog::document(controller, document, &route);
    });
    co_await std::move(dialog);
}

QCoro::Task<> DocumentsScreen::openForm(TaskDocument document) {
    // The form opens only if editing is still allowed at this moment; the menu entry may date from
    // earlier.
    if (!canEdit(document))
        co_return;
    QPointer<ZidurezController> controller = m_controller;
    auto dialog = showDocumentMetadataForm(this, controller, document);
    co_await std::move(dialog);
}

// Checks the right to delete twice, before asking and after the answer, and writes only if both
// checks and the answer agree.
QCoro::Task<> DocumentsScreen::deleteDocument(TaskDocument document) {
    if (!canDelete(document))
        co_return;
    // The question can stay open longer than the screen lives, so everything after it goes through
    // this pointer.
    QPointer<DocumentsScreen> self(this);
    MvConfirmOptions options;
    options.destructive = true;
    auto ask = showMvConfirm(this, [] {
        return MvConfirmTexts{tr("Delete"), tr("Are you sure you want to delete this document? This can't be undone."),
                              tr("Delete document")};
    }, options);
    const bool confirmed = co_await std::move(ask);
    // The rules may have changed while the question was open.
    if (!confirmed || !self || !self->canDelete(document))
        co_return;
    auto write = self->m_controller->deleteDocument(document);
    co_await std::move(write);
}

// Opens the context menu at a point on a tile and runs the chosen action. The anchor it creates
// for the menu has to be removed on each way out: tile gone, exception, dismissal or choice.
QCoro::Task<> DocumentsScreen::showActionsAt(QPointer<QWidget> context, TaskDocument document, QPoint globalPosition) {
    if (!context)
        co_return;
    // Taken before the first wait and kept in the coroutine, so the index that comes back fits the
    // entries the user saw, even if the documents changed while the menu was open.
    const std::vector<DocumentAction> list = actions(document);
    auto anchoring = taskMenuAnchor(context, globalPosition);
    TaskMenuAnchor anchor = co_await std::move(anchoring);
    std::optional<int> chosen;
    try {
        // The tile may have been rebuilt while the anchor was being prepared, in which case there
        // is nothing to open the menu on.
        if (!anchor.mounted()) {
            anchor.remove();
            co_return;
        }
        MvMenuOptions options;
        options.width = 260;
        auto menu = showMvMenu<int>(anchor.target(), menuItems(list), options);
        chosen = co_await std::move(menu);
    } catch (...) {
        anchor.remove();
        throw;
    }
    // Removed before the action runs, since the action may open a dialog or rebuild the tiles.
    anchor.remove();
    // No value means the menu was closed without a choice. From here on only locals are used, and
    // the callbacks check for themselves that the screen still exists.
    if (chosen && *chosen >= 0 && *chosen < int(list.size()) && list[size_t(*chosen)].onSelected)
        list[size_t(*chosen)].onSelected();
}

QCoro::Task<> DocumentsScreen::showTagFilter() {
    if (!m_controller)
        co_return;
    // A copy, so the dialog does not depend on the controller's list, which may change while it is
    // open.
    std::vector<FocusTag> tags = m_controller->tags().toVector();
    QPointer<DocumentsScreen> self(this);
    auto dialog = showMvDialog<bool>(this, [tags, self](MvDialogRoute &route) -> QWidget * {
        return new TagFilterDialog(tags, self, &route);
    });
    co_await std::move(dialog);
}

QCoro::Task<> DocumentsScreen::showTagManager() {
    QPointer<ZidurezController> controller = m_controller;
    auto dialog = showMvDialog<bool>(this, [controller](MvDialogRoute &route) -> QWidget * {
        return new TagManagerDialog(controller, &route);
    });
    co_await std::move(dialog);
}

// Resizing happens in many small steps, so a refresh is made only when one of the decisions taken
// from the width or from the tabs differs from the one last shown. From 1100 to 1050 units nothing
// is rebuilt; from 1050 to 1000 the columns drop from three to two.
void DocumentsScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const bool narrow = windowWidth() < 600;
    if (columns() != m_shownColumns || narrow != m_shownNarrow || tabsOffered() != m_shownTabs)
        refresh();
}

// The null checks cover an event that arrives before the constructor has made the widgets.
void DocumentsScreen::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && m_searchField) m_searchField->setHint(tr("Search documents..."));
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LanguageChange) {
        // Neither the palette nor the language is part of a tile's signature, so the grid would go
        // on using tiles with the old colours and texts. They have to be dropped explicitly before
        // the refresh.
        if (m_tileGrid)
            m_tileGrid->forgetTiles();
        if (m_headerLayout)
            refresh();
    }
}

void DocumentsScreen::refresh() {
    if (!m_controller)
        return;
    // Put aside while the user is on another view: the screen catches up when it shows again.
    if (mvDeferWhileAside(this, [this] { refresh(); }))
        return;
    // Stored before the rebuilds because they read it: the header places its button by
    // m_shownNarrow, and the tiles' signatures include m_shownTabs. resizeEvent() later compares
    // against the same values.
    m_shownNarrow = windowWidth() < 600;
    m_shownTabs = tabsOffered();
    rebuildHeader();
    rebuildNotices();
    rebuildFilterBar();
    rebuildTiles();
}

void DocumentsScreen::rebuildHeader() {
    clearLayout(m_headerLayout);
    const ZidurezPalette palette = MvTokens::palette(this);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(new GlyphBox(kDocumentGlyph, 22, [](const ZidurezPalette &p) { return p.accent; }));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(textLabel(tr("Documents"), MvText::heading(palette.text), QStringLiteral("documents-title")));
    titles->addWidget(textLabel(countText(), MvText::small(palette.textSecondary), QStringLiteral("documents-count")));
    row->addLayout(titles, 1);
    const bool create = mayCreate();
    QPointer<DocumentsScreen> self(this);
    // A factory because the button has two possible places. The two conditions below exclude each
    // other, so at most one button is made.
    const auto newButton = [self] {
        return button(tr("New document"), MvButtonVariant::primary, QStringLiteral("documents-new"),
                      [self] {
                          if (self)
                              detach(self->createBlank());
                      },
                      kPlusGlyph, MvButtonSize::md);
    };
    // Below 600 units the button moves to a row of its own under the title, leaving the title the
    // full width.
    if (create && !m_shownNarrow)
        row->addWidget(newButton(), 0, Qt::AlignVCenter);
    m_headerLayout->addLayout(row);
    if (create && m_shownNarrow) {
        auto *under = new QHBoxLayout;
        under->addWidget(newButton());
        under->addStretch();
        m_headerLayout->addLayout(under);
    }
}

// Shows, in this order, document actions whose outcome is uncertain, creations that failed, a
// pointer to Settings and the controller's error message. With none of them the section stays
// empty.
void DocumentsScreen::rebuildNotices() {
    clearLayout(m_noticesLayout);
    const ZidurezPalette palette = MvTokens::palette(this);
    QPointer<DocumentsScreen> self(this);
    QPointer<ZidurezController> controller = m_controller;
    const std::vector<PendingOperation> uncertain = m_controller->uncertainActions();
    std::vector<PendingOperation> documentActions;
    // The kind of resource is the prefix of its id, so "document:create" and "document:42" are
    // both kept here.
    for (const PendingOperation &op : uncertain)
        if (op.resourceId().startsWith(QLatin1StringView("document:")))
            documentActions.push_back(op);

    if (!documentActions.empty()) {
        auto *card = new QFrame;
        card->setObjectName(QStringLiteral("documents-review-card"));
        // The rule names the card's object name because QLabel is itself a QFrame; a bare QFrame
        // selector would draw the border around every label inside as well.
        mvFollowStyleSheet(card, [](const ZidurezPalette &p) {
            return QStringLiteral("QFrame#documents-review-card { border: 1px solid %1; border-radius: 12px; }").arg(p.border.name(QColor::HexArgb));
        });
        auto *layout = new QVBoxLayout(card);
        layout->setContentsMargins(14, 12, 14, 12);
        layout->setSpacing(6);
        layout->addWidget(textLabel(tr("Document actions pending review"), MvText::title(palette.text)));
        layout->addWidget(textLabel(
            tr("Refresh and review your documents and any duplicates before allowing another attempt."),
            MvText::small(palette.textSecondary)));
        // The steps have a fixed order. Until a refresh is confirmed the card offers only the
        // refresh; after it, every row gets a button that allows another attempt.
        const bool refreshed = m_controller->refreshConfirmed();
        for (const PendingOperation &op : documentActions) {
            auto *row = new QHBoxLayout;
            row->addWidget(new GlyphBox(kReviewGlyph, 13, [](const ZidurezPalette &) { return QColor::fromRgba(kDocumentsScreenWarning); }));
            row->addWidget(textLabel(op.resourceId() == u"document:create" ? tr("Create document") : tr("Change document"),
                                     MvText::body(palette.text), QStringLiteral("documents-review-") + op.id()), 1);
            if (refreshed) {
                const QString id = op.id();
                // Stays empty while a guarded action is running, so the button is still drawn but
                // has no action behind it.
                std::function<void()> resolve;
                if (!m_controller->guardedActionRunning())
                    resolve = [controller, id] {
                        if (controller)
                            detach(controller->resolveUncertainAction(id));
                    };
                row->addWidget(button(tr("I've reviewed it; allow another attempt"), MvButtonVariant::ghost,
                                      QStringLiteral("documents-review-resolve-") + id, resolve));
            }
            layout->addLayout(row);
        }
        if (!refreshed) {
            // Likewise left empty while a refresh is already under way, so that a second one
            // cannot be started from here.
            std::function<void()> refresh;
            if (!m_controller->refreshing())
                refresh = [controller] {
                    if (controller)
                        detach(controller->refresh());
                };
            auto *bottom = new QHBoxLayout;
            bottom->addWidget(button(tr("Refresh and review"), MvButtonVariant::ghost,
                                     QStringLiteral("documents-review-refresh"), refresh));
            bottom->addStretch();
            layout->addLayout(bottom);
        }
        m_noticesLayout->addWidget(card);
    }

    const bool spanish = isSpanish(this);
    for (const TaskDocument &document : m_controller->documents()) {
        if (!m_controller->isCreateFailed(document.id()))
            continue;
        const QString title = shownTitle(document);
        const QString error = m_controller->createError(document.id()).value_or(tr("error"));
        const QString message = spanish ? tr("Couldn't create «%1»: %2").arg(title, error)
                                        : tr("Couldn't create \"%1\": %2").arg(title, error);
        auto *row = new QHBoxLayout;
        row->addWidget(textLabel(message, MvText::body(QColor::fromRgba(kDocumentsScreenDanger)),
                                 QStringLiteral("documents-failed-") + document.id()),
                       1);
        // The closures take the id and the guarded controller, not the document or the screen, so
        // they do not depend on either one living on.
        const QString id = document.id();
        row->addWidget(button(tr("Retry"), MvButtonVariant::ghost, QStringLiteral("documents-failed-retry-") + id,
                              [controller, id] {
                                  if (controller)
                                      detach(controller->retryCreate(id));
                              }));
        row->addWidget(button(tr("Discard"), MvButtonVariant::ghost, QStringLiteral("documents-failed-discard-") + id,
                              [controller, id] {
                                  if (controller)
                                      detach(controller->discardCreate(id));
                              }));
        m_noticesLayout->addLayout(row);
    }

    // Shown only when the uncertain actions are all of other kinds. If at least one concerns a
    // document, the card above is shown instead of this line.
    if (!uncertain.empty() && documentActions.empty())
        m_noticesLayout->addWidget(textLabel(tr("There are actions pending review in Settings."),
                                             MvText::small(palette.textSecondary), QStringLiteral("documents-settings-review")));
    if (const std::optional<QString> &message = m_controller->errorMessage())
        m_noticesLayout->addWidget(textLabel(*message, MvText::small(QColor::fromRgba(kDocumentsScreenDanger)),
                                             QStringLiteral("documents-message")));
}

// Makes the whole bar again from the current filters. The controls hold no state of their own:
// each callback changes a member of the screen and refreshes, and the new bar then shows the
// result.
void DocumentsScreen::rebuildFilterBar() {
    clearLayout(m_filterLayout);
    // followQuery() compares against this to tell whether the bar has to be rebuilt after a
    // keystroke.
    m_shownFiltersActive = filtersActive();
    QPointer<DocumentsScreen> self(this);
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("documents-filters"));
    auto *wrap = new MvWrapLayout(bar, 8, 8);
    wrap->setContentsMargins(0, 0, 0, 0);

    auto *layout = new MvSegmented<bool>;
    layout->setObjectName(QStringLiteral("documents-layout"));
    layout->setSegments({MvSegment<bool>{true, tr("List"), kListGlyph}, MvSegment<bool>{false, tr("Cards"), kCardsGlyph}});
    // Set before the callback is installed, so filling in the current value cannot call
    // setListLayout() and start another refresh. The group selector below keeps to the same order.
    layout->setSelected(m_listLayout);
    layout->setOnChanged([self](const bool &list) {
        if (self)
            self->setListLayout(list);
    });
    wrap->addWidget(layout);

    QList<MvMenuItem> groups;
    // The empty string stands for no group in the selector. It is translated to and from an absent
    // m_groupId when the value is set and when it changes.
    groups << MvMenuItem::of(QString(), tr("All groups"));
    for (const TaskGroup &group : m_controller->groups())
        groups << MvMenuItem::of(group.id(), group.title().isEmpty() ? untitled() : group.title());
    auto *select = new MvSelect(groups);
    select->setObjectName(QStringLiteral("documents-group"));
    select->setExpand(true);
    select->setValue(m_groupId.value_or(QString()));
    select->setOnChanged([self](const QVariant &value) {
        if (!self)
            return;
        const QString id = value.toString();
        self->setGroupId(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    });
    // As wide as its 220 at 100 %, with the interface: its label grows with it.
    wrap->addWidget(new FixedWidth(select, int(std::lround(MvTokens::px(this, 220)))));

    const auto toggle = [](const QString &label, const QString &name, MvGlyph icon, bool on, std::function<void()> action) {
        return button(label, on ? MvButtonVariant::soft : MvButtonVariant::ghost, name, std::move(action), icon);
    };
    wrap->addWidget(toggle(tr("Favorites"), QStringLiteral("documents-filter-favorites"),
                           m_favoritesOnly ? kDocumentsScreenStarGlyph : kDocumentsScreenStarOffGlyph, m_favoritesOnly, [self] {
                               if (!self)
                                   return;
                               // Flips the state at the time of the click, not the one captured
                               // when the button was drawn.
                               self->m_favoritesOnly = !self->m_favoritesOnly;
                               self->refresh();
                           }));
    wrap->addWidget(toggle(tr("Not in Flow"), QStringLiteral("documents-filter-no-workflow"), kFlowGlyph,
                           m_notInFlowOnly, [self] {
                               if (!self)
                                   return;
                               self->m_notInFlowOnly = !self->m_notInFlowOnly;
                               self->refresh();
                           }));
    // With no tags in the workspace there is nothing to choose from, so the button is left out.
    // Two selected tags turn its label into "Tags (2)".
    if (!m_controller->tags().empty()) {
        const QString label = m_tagIds.isEmpty() ? tr("Filter by tags") : tr("Tags (%1)").arg(m_tagIds.size());
        wrap->addWidget(toggle(label, QStringLiteral("documents-filter-tags"), kTagGlyph, !m_tagIds.isEmpty(), [self] {
            if (self)
                detach(self->showTagFilter());
        }));
    }
    // Uses the same helper for its looks but is a plain command, so it is always drawn as off.
    if (m_controller->canManageTags())
        wrap->addWidget(toggle(tr("Manage tags"), QStringLiteral("documents-manage-tags"), kTagsGlyph, false, [self] {
            if (self)
                detach(self->showTagManager());
        }));
    // One removable chip for each selected tag, in the workspace's order, because the set of
    // selected ids has no order of its own.
    for (const FocusTag &tag : m_controller->tags()) {
        if (!m_tagIds.contains(tag.id()))
            continue;
        auto *chip = new MvChip(tag.name());
        chip->setObjectName(QStringLiteral("documents-tag-chip-") + tag.id());
        chip->setSelected(true);
        chip->setTone(MvTone::violet);
        chip->setLeading(new MvColorDot(tagColor(tag.color()), 8));
        const QString id = tag.id();
        chip->setOnRemove([self, id] {
            if (!self)
                return;
            self->m_tagIds.remove(id);
            self->refresh();
        });
        wrap->addWidget(chip);
    }
    if (filtersActive())
        wrap->addWidget(toggle(tr("Clear filters"), QStringLiteral("documents-clear-filters"), kClearGlyph, false, [self] {
            if (self)
                self->clearFilters();
        }));
    m_filterLayout->addWidget(bar);
    // The tiles come after the last control of the bar in the keyboard's order.
    QWidget *last = m_searchField;
    // Nested widgets are searched too, so the focusable parts inside the compound controls count,
    // and the last match wins. The search field remains the anchor if none takes the Tab key.
    for (QWidget *w : bar->findChildren<QWidget *>())
        if (w->focusPolicy() & Qt::TabFocus)
            last = w;
    m_tileGrid->setTabAnchor(last);
}

// What a tile shows, cheaply: the document's own fields with a hash of its content instead of the
// content, the rules of its actions, and what it borrows from the workspace (group and tag names and
// colours, the Flow's tasks), so a tile is made again only when one of them changed.
QString DocumentsScreen::tileSignature(const TaskDocument &document) const {
    // Anything new that a tile displays or that decides which buttons it has must also be
    // reflected in this string, or the grid will keep an outdated tile.
    Json fields = document.toJson();
    fields.erase("content");
    QString signature = toQString(jsonText(fields));
    // The rules become one digit each. A document that can be edited, deleted and put in the Flow,
    // but whose access cannot be managed and which is not pending, gives 11100 after the content
    // hash; the letters for Flow and tabs follow.
    signature += QStringLiteral("|%1|%2%3%4%5%6")
                     .arg(qHash(document.content()))
                     .arg(int(canEdit(document)))
                     .arg(int(canDelete(document)))
                     .arg(int(canToggleWorkflow(document)))
                     .arg(int(m_controller->canManageDocumentAccess(document.id())))
                     .arg(int(m_controller->isCreatePending(document.id())));
    signature += m_controller->workflowEntry(QStringLiteral("document"), document.id()) ? u'F' : u'-';
    signature += m_shownTabs ? u'T' : u'-';
    // Prepared by rebuildTiles() before the grid asks for signatures. It is common to all tiles,
    // so a renamed group remakes even those that do not show it.
    signature += m_decor;
    return signature;
}

// Gathers what the tile needs and the callbacks that lead back to the screen. The tile knows
// nothing of permissions: a missing callback is how it learns that a button must not be offered.
DocumentTile *DocumentsScreen::makeTile(const TaskDocument &document, QWidget *parent) {
    QPointer<DocumentsScreen> self(this);
    const TaskDocument copy = document;
    DocumentTile::Inputs inputs{document};
    // Uses the set stored by rebuildTiles(), so the Flow is not walked again for each tile.
    inputs.missingWorkflow = documentMissingWorkflow(document, m_flowTaskIds);
    inputs.inFlow = m_controller->workflowEntry(QStringLiteral("document"), document.id()).has_value();
    inputs.notesEnabled = !m_controller->isCreatePending(document.id());
    inputs.actions = actions(document);
    inputs.onOpen = [self, copy] {
        if (self && self->m_onOpen)
            self->m_onOpen(copy);
    };
    // The flag must also be known, since toggleFavorite() inverts it. Without the callback the
    // tile shows at most a passive star.
    if (canEdit(document) && document.isFavorite())
        inputs.onToggleFavorite = [self, copy] {
            if (self)
                detach(self->toggleFavorite(copy));
        };
    if (canToggleWorkflow(document))
        inputs.onToggleWorkflow = [self, copy] {
            if (self)
                detach(self->toggleWorkflow(copy));
        };
    inputs.onGroupTap = [self](const QString &id) {
        if (self)
            self->setGroupId(id);
    };
    // Adds to the selected tags, unlike a tap on a group, which replaces the group. Tapping a tag
    // that is already selected leaves the set as it was.
    inputs.onTagTap = [self](const QString &id) {
        if (!self)
            return;
        self->m_tagIds.insert(id);
        self->refresh();
    };
    auto *tile = new DocumentTile(m_controller, std::move(inputs), parent);
    // The context menu anchors at the tile it was opened on.
    QPointer<QWidget> anchor(tile);
    tile->setShowActions([self, anchor, copy](QPoint position) {
        if (self)
            detach(self->showActionsAt(anchor, copy, position));
    });
    return tile;
}

// Works out the result, shows an error or empty message where one is due, and then hands the new
// state to the grid. The state must be complete before reset(), because the grid's callbacks read
// it.
void DocumentsScreen::rebuildTiles() {
    std::vector<int> shown = shownIndexes();
    const int columns = this->columns();
    m_shownColumns = columns;

    clearLayout(m_emptyLayout);
    const ZidurezPalette palette = MvTokens::palette(this);
    // A load error takes the place of the empty message, so the user is not told there are no
    // documents when they failed to load. Documents already at hand are still shown in the grid
    // below.
    if (const std::optional<QString> &loadError = m_controller->documentsError())
        m_emptyLayout->addWidget(textLabel(tr("Couldn't load documents: ") + *loadError,
                                           MvText::small(QColor::fromRgba(kDocumentsScreenWarning)), QStringLiteral("documents-load-error")));
    else if (shown.empty()) {
        auto *empty = new QWidget;
        empty->setObjectName(QStringLiteral("documents-empty"));
        auto *layout = new QVBoxLayout(empty);
        layout->setContentsMargins(0, 40, 0, 40);
        layout->setSpacing(8);
        layout->addWidget(new GlyphBox(kDocumentGlyph, 40, [](const ZidurezPalette &p) { return p.textFaint; }), 0,
                          Qt::AlignHCenter);
        // Tells an empty library from a search without results; the two get different texts.
        const bool filtered = filtersActive();
        auto *title = textLabel(filtered ? tr("No documents match these filters.") : tr("No documents yet"),
                                MvText::title(palette.text), QStringLiteral("documents-empty-title"));
        title->setAlignment(Qt::AlignHCenter);
        layout->addWidget(title);
        auto *caption = textLabel(filtered ? tr("Try different filters or create a new document")
                                           : tr("Create your first document to get started"),
                                  MvText::small(palette.textSecondary));
        caption->setAlignment(Qt::AlignHCenter);
        layout->addWidget(caption);
        // With filters active the button is left out of the empty message; the one in the header
        // is still there when creation is allowed.
        if (!filtered && mayCreate()) {
            QPointer<DocumentsScreen> self(this);
            layout->addWidget(button(tr("Create document"), MvButtonVariant::primary, QStringLiteral("documents-create"),
                                     [self] {
                                         if (self)
                                             detach(self->createBlank());
                                     },
                                     kPlusGlyph, MvButtonSize::md),
                              0, Qt::AlignHCenter);
        }
        m_emptyLayout->addWidget(empty);
    }

    // Tiles are kept by document and made again only when what they show changed; only the tiles
    // in view are made at all.
    m_flowTaskIds = flowTaskIds();
    // Collects what tiles borrow from the workspace into one string: group g1 "Home" with colour
    // #336699 gives "g1:Home:#336699;". Tags follow in the same form, and then the Flow's task
    // ids.
    m_decor.clear();
    for (const TaskGroup &group : m_controller->groups())
        m_decor += group.id() + u':' + group.title() + u':' + group.color().value_or(QString()) + u';';
    for (const FocusTag &tag : m_controller->tags())
        m_decor += tag.id() + u':' + tag.name() + u':' + tag.color() + u';';
    // A QSet has no fixed order. Unsorted, the same ids could come out differently from one pass
    // to the next and cause every tile to be made again for nothing.
    QStringList flow = m_flowTaskIds.values();
    flow.sort();
    m_decor += flow.join(u',');
    // Must change together with m_shown, whose indexes refer to this very list. Holding it keeps
    // them valid even if the library is sorted anew before the next rebuild.
    m_shownList = m_library.sorted;
    m_shown = std::move(shown);
    // The stored signatures describe the previous state and have to go before the grid compares
    // its tiles with the new one.
    m_signatures.clear();
    m_tileGrid->setColumns(columns);
    m_tileGrid->reset();
    m_tileGrid->setVisible(!m_shown.empty());
}

// Returns null without a frame or a controller, so the caller has to be ready for no page. The
// parent passed in owns the screen.
QWidget *makeDocumentsPage(WorkspaceFrame *frame, QWidget *parent) {
    if (!frame || !frame->controller())
        return nullptr;
    // The callbacks are kept by the screen, so they hold the frame through a guarded pointer and
    // do nothing once it is gone.
    QPointer<WorkspaceFrame> owner(frame);
    DocumentsScreen::Open onOpen = [owner](const TaskDocument &document) {
        if (owner)
            owner->tabs().clickDocument(document);
    };
    DocumentsScreen::Open onOpenInTab = [owner](const TaskDocument &document) {
        if (owner)
            owner->tabs().openDocumentTab(document);
    };
    DocumentsScreen::Open onOpenInWindow;
    // Without view windows the callback stays empty, and actions() then leaves out the entry for
    // opening in a window. This is decided once, when the page is made.
    if (EntityWindows *windows = frame->windows(); windows && windows->hasViewWindows())
        onOpenInWindow = [owner](const TaskDocument &document) {
            if (owner)
                owner->tabs().clickDocument(document, Qt::ControlModifier | Qt::ShiftModifier);
        };
    auto *screen = new DocumentsScreen(frame->controller(), std::move(onOpen), std::move(onOpenInTab),
                                       std::move(onOpenInWindow), parent);
    // Unlike the window callback, this is asked again whenever the screen needs it, so turning
    // tabs on or off takes effect at its next refresh.
    screen->setTabsAvailable([owner] { return owner && owner->tabs().tabsEnabled(); });
    mvMarkKeptWhileAway(screen);
    return screen;
}

} // namespace zidurez
