/*
 * Shows a block document as a column of row widgets, of which only those near the visible part,
 * and those that ask to be kept, exist at a time. A document change reaches
 * NativeEditorSliver::rebuild, which matches old rows to new ones and then calls relayout;
 * scrolling, resizing and row height changes go to relayout directly. Relayout builds, measures
 * and places rows and corrects the scroll position so the text in view stays put. Rows not yet
 * built are represented by estimated heights. Rows reach the controller, keys, drag hub and styles
 * through one NativeEditorScope, so that must be filled before any row is made. NativeEditor wraps
 * the sliver in a scroll view with leading widgets above and a clickable area below.
 */
#include "app/editor/native/ui/native_editor.h"

#include "app/editor/native/engine/block_move.h"
#include "app/editor/native/engine/editor_controller.h"
#include "app/editor/native/engine/editor_notices.h"
#include "app/editor/native/ui/block_drag.h"
#include "app/editor/native/ui/editor_clipboard.h"
#include "app/editor/native/ui/editor_menus.h"
#include "app/editor/native/ui/editor_rows.h"
#include "app/editor/native/ui/editor_scroll_bar.h"
#include "app/editor/native/ui/editor_selection.h"
#include "app/editor/native/ui/text_block_field.h"
#include "app/ui/mv_environment.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStyleOptionSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zidurez {

// ---- scope, insets, registry ------------------------------------------------------------------

const NativeEditorScope *NativeEditorScope::of(const QWidget *widget) {
    // The search starts at the widget itself and the nearest sliver wins; a widget outside any
    // sliver gets null.
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (auto *sliver = qobject_cast<const NativeEditorSliver *>(w))
            return &sliver->scope();
    return nullptr;
}

NativeEditorInsets::NativeEditorInsets(double left, double right, bool showTableHandles, QWidget *child,
                                       QWidget *parent)
    : QWidget(parent), m_left(left), m_right(right), m_showTableHandles(showTableHandles) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child)
        layout->addWidget(child);
}

// The nearest enclosing insets win. Where there are none, NativeEditorSliver::insetsFor computes a
// centred column instead.
const NativeEditorInsets *NativeEditorInsets::maybeOf(const QWidget *widget) {
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (auto *insets = qobject_cast<const NativeEditorInsets *>(w))
            return insets;
    return nullptr;
}

// A field that exists but has not been laid out has no text geometry to ask for, so it is treated
// like a missing one.
TextBlockField *FieldRegistry::renderOf(qint64 id) const {
    TextBlockField *field = fieldOf(id);
    return field && field->laidOut() ? field : nullptr;
}

// ---- hub --------------------------------------------------------------------------------------

BlockDragHub::BlockDragHub(NativeEditorController &controller) : m_controller(&controller) {}

BlockDragHub::~BlockDragHub() { dispose(); }

// Only the start requires an editable document. The later steps do not check it, so a drag already
// under way can still be ended or cancelled after the document turns read-only.
void BlockDragHub::start(qint64 unitId, QPointF globalPointer) {
    if (m_disposed || !m_controller->editable() || !m_driver)
        return;
    m_driver->start(unitId, globalPointer);
}

void BlockDragHub::update(QPointF globalPointer) {
    if (!m_disposed && m_driver)
        m_driver->update(globalPointer);
}

void BlockDragHub::end() {
    if (!m_disposed && m_driver)
        m_driver->end();
}

void BlockDragHub::cancel() {
    if (!m_disposed && m_driver)
        m_driver->cancel();
}

// Marks the unit as the one whose menu is open, then shows the menu. The callbacks carry the
// unit's id instead of a position, so a document that changes while the menu is open does not
// redirect them to another block.
void BlockDragHub::openMenu(QWidget *context, qint64 unitId, const QRectF &anchor) {
    if (m_disposed)
        return;
    NativeEditorController &c = *m_controller;
    menuUnit.setValue(unitId);
    // The possible steps are worked out when the menu opens. A direction without a target keeps
    // its entry but gets no action.
    const bool up = stepTarget(c.document(), unitId, true).has_value();
    const bool down = stepTarget(c.document(), unitId, false).has_value();
    const bool english = editorEnglish(context);
    // The menu may still be open when the controller is destroyed; the guarded pointer turns its
    // actions into no-ops then.
    QPointer<NativeEditorController> controller(&c);
    QList<PopItem> items;
    PopItem upItem{QStringLiteral("block-up"), 0xE04A, editorText(english, "Move up", "Mover arriba")};
    if (up)
        upItem.action = [controller, unitId] {
            if (controller)
                controller->stepUnit(unitId, true);
        };
    PopItem downItem{QStringLiteral("block-down"), 0xE042, editorText(english, "Move down", "Mover abajo")};
    if (down)
        downItem.action = [controller, unitId] {
            if (controller)
                controller->stepUnit(unitId, false);
        };
    PopItem duplicate{QStringLiteral("block-duplicate"), 0xE3FD, editorText(english, "Duplicate", "Duplicar")};
    duplicate.divider = true;
    duplicate.action = [controller, unitId] {
        if (controller)
            controller->duplicateUnitById(unitId);
    };
    PopItem remove{QStringLiteral("block-delete"), 0xE18E, editorText(english, "Delete", "Eliminar")};
    remove.danger = true;
    remove.action = [controller, unitId] {
        if (controller)
            controller->deleteUnitById(unitId);
    };
    items << upItem << downItem << duplicate << remove;
    // The hub outlives its menus only while the sliver lives; the menu is closed before it goes.
    BlockDragHub *self = this;
    // The mark is cleared only if it still names this unit. If a menu for unit 9 has replaced the
    // one for unit 7, the late close of 7 must leave the 9 in place.
    PopMenu::show(context, anchor, items, QString(), [self, unitId] {
        if (!self->m_disposed && self->menuUnit.value() == unitId)
            self->menuUnit.setValue(std::nullopt);
    });
}

// The driver is cancelled and released first, while the notifiers it may report to still work;
// only then is the hub marked disposed. A second call does nothing, so the destructor can follow
// an explicit dispose.
void BlockDragHub::dispose() {
    if (m_disposed)
        return;
    if (m_driver)
        m_driver->cancel();
    m_driver.reset();
    m_disposed = true;
    hoveredUnit.dispose();
    draggedUnit.dispose();
    menuUnit.dispose();
    keyboardUnit.dispose();
}

// ---- sliver -----------------------------------------------------------------------------------

NativeEditorSliver::NativeEditorSliver(NativeEditorController &controller, NativeEditorOptions options,
                                       QWidget *parent)
    : QWidget(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("native-editor-sliver"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The sliver paints nothing of its own and its rows stay where they are when it grows or
    // shrinks with the document: a new height must not paint every visible row again.
    setAttribute(Qt::WA_StaticContents);
    // The scope must be filled before attach(), whose rebuild can already create rows that read
    // it. refreshTheme(true) here just prepares the style and the span builder, as there are no
    // blocks yet.
    m_scope.controller = &controller;
    m_scope.fields = &m_fields;
    m_scope.sliver = this;
    m_scope.placeholder = m_options.placeholder;
    m_scope.onTapText = m_options.onTapText;
    refreshTheme(true);
    attach();
    followEnvironment();
    listenToLookupTick();
}

// A tick means that the lookup may answer differently now. Titles change the width of mention
// chips and so the line breaks, hence the new layout after the restyling.
void NativeEditorSliver::listenToLookupTick() {
    if (!m_options.lookupTick)
        return;
    QPointer<NativeEditorSliver> self(this);
    m_tickListener = m_options.lookupTick->addListener([self] {
        if (!self)
            return;
        for (EditorRow *row : self->builtRows())
            row->restyle();
        self->relayout();
    });
}

// Menus and the toast go first, then the listeners and rows, and last the rows still waiting for
// deleteLater.
NativeEditorSliver::~NativeEditorSliver() {
    PopMenu::closeAll(this);
    EditorToast::hide(this);
    if (m_options.lookupTick)
        m_options.lookupTick->removeListener(m_tickListener);
    detachController();
    // Rows dropped earlier may still wait for their deferred deletion; they go now, while the field
    // registry their tables' cells unregister from still exists.
    qDeleteAll(findChildren<EditorRow *>(Qt::FindDirectChildrenOnly));
}

// The order matters: the hub exists before its driver, and the scope's pointers are set before
// rebuild() creates rows. detachController undoes all of this, so whatever is added here needs its
// counterpart there.
void NativeEditorSliver::attach() {
    NativeEditorController &c = *m_scope.controller;
    m_hub = std::make_unique<BlockDragHub>(c);
    m_hub->setDriver(std::make_shared<BlockDrag>(*m_hub, *this));
    m_scope.hub = m_hub.get();
    m_keys = std::make_unique<NativeEditorKeys>(c, m_fields, this, m_options.askLink);
    m_scope.keys = m_keys.get();
    m_menuLayer = new MenuLayer(c, m_fields, this);
    QPointer<NativeEditorSliver> self(this);
    c.revealRow = [self](int index) {
        if (self)
            self->reveal(index);
    };
    // Takes the current notice as already seen, so attaching to a controller does not show an old
    // message again.
    m_lastNotice = c.notice().value();
    m_listeners << c.notice().addListener([self] {
        if (self)
            self->showNotice();
    });
    // The block selection affects painting only, so rows are repainted without a new layout.
    m_listeners << c.blockSelection().addListener([self] {
        if (self)
            for (EditorRow *row : self->builtRows())
                row->update();
    });
    m_changedConnection = connect(&c, &NativeEditorController::changed, this, [this] { rebuild(); });
    rebuild();
}

// Rows go before the keys and the hub, since they reach both through the scope. They are deleted
// at once rather than deferred, because the controller they point to may not live much longer.
void NativeEditorSliver::detachController() {
    NativeEditorController &c = *m_scope.controller;
    for (EditorRow *row : std::as_const(m_rows)) {
        row->detach();
        delete row;
    }
    m_rows.clear();
    m_rowIndex.clear();
    disconnect(m_changedConnection);
    // The positions follow the order in attach(): first the notice listener, then the block
    // selection listener.
    if (m_listeners.size() == 2) {
        c.notice().removeListener(m_listeners[0]);
        c.blockSelection().removeListener(m_listeners[1]);
    }
    m_listeners.clear();
    delete m_menuLayer;
    m_menuLayer = nullptr;
    c.revealRow = nullptr;
    m_scope.keys = nullptr;
    m_keys.reset();
    m_scope.hub = nullptr;
    m_hub.reset();
}

// With the revision reset, rebuild() cannot ask the new index what changed since then and compares
// the blocks themselves. Open menus are closed first, as their actions belong to the old engine.
void NativeEditorSliver::setController(NativeEditorController &controller) {
    if (&controller == m_scope.controller)
        return;
    PopMenu::closeAll(this);
    detachController();
    m_scope.controller = &controller;
    // Row numbers and revisions of another engine say nothing about this one.
    m_revision.reset();
    m_measured.clear();
    m_heightsValid = false;
    attach();
}

// The listener must leave the old tick before the options holding it are replaced. The forced
// refresh makes a new span builder, which holds its own copy of the lookup and the mention
// callback.
void NativeEditorSliver::setOptions(NativeEditorOptions options) {
    if (m_options.lookupTick)
        m_options.lookupTick->removeListener(m_tickListener);
    m_options = std::move(options);
    listenToLookupTick();
    m_scope.placeholder = m_options.placeholder;
    m_scope.onTapText = m_options.onTapText;
    if (m_keys)
        m_keys->setAskLink(m_options.askLink);
    updateSelectionArea();
    refreshTheme(true);
}

void NativeEditorSliver::setSelectionArea(bool wanted) {
    m_selectionWanted = wanted;
    updateSelectionArea();
}

// Selecting across blocks is on only when it is wanted, the document is read-only and no tap
// callback is set. The area is created once and kept; switching off clears it and sets the scope's
// pointer to null, which is how the fields learn of it.
void NativeEditorSliver::updateSelectionArea() {
    const bool active = m_selectionWanted && !m_scope.controller->editable() && !m_scope.onTapText;
    if (active && !m_selection) {
        m_selection = new EditorSelectionArea(*this);
        connect(m_selection, &EditorSelectionArea::changed, this, [this] {
            for (EditorRow *row : builtRows())
                if (TextBlockField *f = row->field())
                    f->update();
        });
    }
    EditorSelectionArea *now = active ? m_selection : nullptr;
    if (now)
        now->documentChanged();
    else if (m_selection)
        m_selection->clear();
    // The fields need repainting only when the mode switches; changes of the selection itself
    // arrive through the signal connected above.
    if (now == m_scope.selection)
        return;
    m_scope.selection = now;
    for (EditorRow *row : builtRows())
        if (TextBlockField *f = row->field())
            f->update();
}

// Unforced calls return early when palette and family are unchanged, which spares restyling the
// rows on unrelated environment changes. Measured heights belong to the old fonts and are dropped.
void NativeEditorSliver::refreshTheme(bool force) {
    const NativeEditorTheme theme = NativeEditorTheme::of(this);
    if (!force && m_scope.spans && theme.sameAs(m_scope.theme))
        return;
    m_scope.theme = theme;
    m_scope.spans = std::make_shared<SpanBuilder>(theme, m_options.lookup, m_options.onOpenMention);
    for (EditorRow *row : builtRows())
        row->restyle();
    m_measured.clear();
    m_heightsValid = false;
    if (!m_blocks.empty())
        relayout();
}

// Shows a notice once per change. Clearing the notice also resets the remembered one, so the same
// message can appear again later. A notice that arrives while the sliver is hidden is remembered
// as seen and not shown afterwards.
void NativeEditorSliver::showNotice() {
    const auto &notice = m_scope.controller->notice().value();
    if (!notice || notice == m_lastNotice) {
        m_lastNotice = notice;
        return;
    }
    m_lastNotice = notice;
    if (!isVisible() || notice->code.isEmpty())
        return;
    EditorToast::show(this, editorNoticeText(notice->code));
}

// The text column is centred once the width passes 680: a width of 1000 gives (1000 − 680) / 2 +
// 16 = 176 on each side. At 680 both branches give 16, so the text does not jump there.
std::pair<double, double> NativeEditorSliver::insetsFor(double width, const NativeEditorInsets *insets) {
    if (insets)
        return {insets->left(), insets->right()};
    const double inset = width > 680 ? (width - 680) / 2 + 16 : 16;
    return {inset, inset};
}

std::pair<double, double> NativeEditorSliver::insets() const {
    return insetsFor(width(), NativeEditorInsets::maybeOf(this));
}

QList<EditorRow *> NativeEditorSliver::builtRows() const { return m_rows.values(); }

// The offsets have one entry more than there are rows, so an index equal to the row count gives
// the bottom of the document. Other indexes out of range give 0.
double NativeEditorSliver::rowTop(int index) const {
    if (index < 0 || index >= static_cast<int>(m_offsets.size()))
        return 0;
    return m_offsets[index];
}

QSize NativeEditorSliver::sizeHint() const {
    return {680, static_cast<int>(std::ceil(m_offsets.empty() ? 0 : m_offsets.back()))};
}

const DocIndex &NativeEditorSliver::docIndex() const { return m_scope.controller->index(); }

// Brings blocks, heights and built rows in line with the index, then lays out. With p rows
// unchanged at the start and s at the end, old rows p to m − s are replaced by new rows p to n −
// s. When one row is inserted at 4 into ten, p is 4, s is 6, n is 11 and m is 10, so old row 7
// becomes 7 + 11 − 10 = 8.
void NativeEditorSliver::rebuild() {
    const DocIndex &index = docIndex();
    const int n = index.rowCount();
    const int m = static_cast<int>(m_blocks.size());
    // With repeated block ids (now or at the last rebuild) rows are matched the long way.
    const bool repeatedIds = m_repeatedIds || index.hasDuplicateIds();
    m_repeatedIds = index.hasDuplicateIds();
    // Rows unchanged at the start and the end keep their blocks, heights and estimates: only the
    // rows between are looked at, and the rows after move along by the difference in length. The
    // index knows which rows an edit left alone; otherwise the blocks are compared.
    int p = 0;
    int s = 0;
    if (!repeatedIds) {
        const auto known = m_revision ? index.unchangedRowsSince(*m_revision) : std::nullopt;
        // The answer is used only when its two ranges fit into both the old and the new list
        // without overlapping.
        if (known && known->first + known->second <= std::min(n, m)) {
            p = known->first;
            s = known->second;
        } else {
            while (p < n && p < m && m_blocks[size_t(p)] == index.blockAt(p))
                ++p;
            // Bounding s by what p left over keeps a row from being counted both at the start and
            // at the end.
            while (s < n - p && s < m - p && m_blocks[size_t(m - 1 - s)] == index.blockAt(n - 1 - s))
                ++s;
        }
    }
    // Recorded before any row is touched: relayout() compares it with the index and would
    // otherwise call rebuild() again.
    m_revision = index.revision();
    // Blocks that changed need a new estimate; unchanged ones share their objects.
    QSet<const BlockNode *> leaving;
    // The set holds bare addresses, so it is consulted only before the erase below lets go of the
    // old blocks.
    leaving.reserve(m - s - p);
    for (int k = p; k < m - s; ++k)
        leaving.insert(m_blocks[size_t(k)].get());
    std::vector<BlockPtr> arriving;
    arriving.reserve(size_t(n - s - p));
    for (int i = p; i < n - s; ++i) {
        arriving.push_back(index.blockAt(i));
        // A block that merely moved within the range is still the same object and keeps its
        // estimate.
        if (!leaving.contains(arriving.back().get()))
            m_estimates.remove(arriving.back()->id());
    }
    // Afterwards the list holds p + (n − s − p) + s = n blocks, matching the index again.
    m_blocks.erase(m_blocks.begin() + p, m_blocks.begin() + (m - s));
    m_blocks.insert(m_blocks.begin() + p, std::make_move_iterator(arriving.begin()),
                    std::make_move_iterator(arriving.end()));
    // Where each built row is now.
    QHash<qint64, int> changedRows;
    bool changedMapped = false;
    // Finds the new row number for a built row. Rows in the untouched start keep theirs and rows
    // in the untouched end shift by n − m; for the others a map by id is used, and -1 means the
    // block is gone.
    auto newIndexOf = [&](qint64 id, int was) {
        if (!repeatedIds && was >= 0 && was < p)
            return was;
        if (!repeatedIds && was >= m - s && was < m)
            return was + n - m;
        // The map is filled at the first need, so an edit that leaves the built rows outside the
        // changed range never pays for it.
        if (!changedMapped) {
            // With repeated ids the last row of an id is the one found, as before.
            const int from = repeatedIds ? 0 : p;
            const int to = repeatedIds ? n : n - s;
            for (int i = from; i < to; ++i)
                changedRows.insert(m_blocks[size_t(i)]->id(), i);
            changedMapped = true;
        }
        return changedRows.value(id, -1);
    };
    QHash<qint64, int> rowIndex;
    rowIndex.reserve(m_rows.size());
    const auto [left, right] = insets();
    QList<EditorRow *> leavingRows;
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        const int i = newIndexOf(it.key(), m_rowIndex.value(it.key(), -1));
        if (i < 0) {
            leavingRows.append(it.value());
            it = m_rows.erase(it);
            continue;
        }
        rowIndex.insert(it.key(), i);
        // A true result means that the row's height may be different, so the measured one is
        // forgotten and an estimate stands in until relayout() measures the row.
        if (it.value()->setItem(index.item(i), left, right))
            m_measured.remove(it.key());
        ++it;
    }
    m_rowIndex = std::move(rowIndex);
    // Splicing is possible only while the heights still match the old list of m rows. Otherwise
    // relayout() gathers them all afresh.
    if (m_heightsValid && !repeatedIds && static_cast<int>(m_heights.size()) == m) {
        // The heights of the untouched rows stay; the rows between are looked up again.
        std::vector<double> heights;
        heights.reserve(size_t(n - s - p));
        const auto rowInsets = insets();
        for (int i = p; i < n - s; ++i)
            heights.push_back(heightOf(i, m_measuredWidth, rowInsets));
        m_heights.erase(m_heights.begin() + p, m_heights.begin() + (m - s));
        m_heights.insert(m_heights.begin() + p, heights.begin(), heights.end());
        computeOffsets();
    } else {
        m_heightsValid = false;
    }
    // Comes after the row tables and heights are consistent, because hiding a focused row can call
    // relayout() from within.
    dropRows(leavingRows);
    updateSelectionArea();
    relayout();
}

QAbstractScrollArea *NativeEditorSliver::scrollArea() const {
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w))
            return area;
    return nullptr;
}

// Called at every layout, so it returns at once when the scroll area is unchanged. On a change,
// the old connections and event filter are removed before the new ones are made, or layouts would
// still be triggered by the former area.
void NativeEditorSliver::watchScrollArea() {
    QAbstractScrollArea *area = scrollArea();
    if (area == m_area && (area == nullptr || m_viewport))
        return;
    for (const auto &c : m_areaConnections)
        disconnect(c);
    m_areaConnections.clear();
    if (m_viewport)
        m_viewport->removeEventFilter(this);
    m_area = area;
    m_viewport = area ? area->viewport() : nullptr;
    m_bar = area ? area->verticalScrollBar() : nullptr;
    auto *scroll = qobject_cast<QScrollArea *>(area);
    m_areaContent = scroll ? scroll->widget() : nullptr;
    if (!area)
        return;
    m_areaConnections << connect(m_bar, &QScrollBar::valueChanged, this, [this] { relayout(); });
    m_viewport->installEventFilter(this);
}

// Only takes note of a viewport resize, which alters the band of visible rows, and lets the event
// go on.
bool NativeEditorSliver::eventFilter(QObject *watched, QEvent *event) {
    if (m_viewport && watched == m_viewport.data() && event->type() == QEvent::Resize)
        relayout();
    return QWidget::eventFilter(watched, event);
}

void NativeEditorSliver::followEnvironment() {
    // The sliver may be made before it is placed under the window that carries the palette.
    MvEnvironment *env = MvEnvironment::of(this);
    // Connecting again to the same environment would run the refresh several times per change.
    if (!env || env == m_environment)
        return;
    if (m_environment)
        disconnect(m_environment, nullptr, this, nullptr);
    m_environment = env;
    connect(env, &MvEnvironment::changed, this, [this] { refreshTheme(false); });
    refreshTheme(false);
}

// Outside a scroll area no rows are built while hidden, so the first ones are made here.
void NativeEditorSliver::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    followEnvironment();
    relayout();
}

void NativeEditorSliver::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ParentChange)
        watchScrollArea();
}

// Height changes come from relayout() itself and need no answer; only the width alters line
// breaks.
void NativeEditorSliver::resizeEvent(QResizeEvent *event) {
    if (event->size().width() != event->oldSize().width())
        relayout();
}

// A cheap guess from text length, used until the row is built. A paragraph of 200 characters in a
// 648 px column gives 200 × 7 / 648 = 2.2, so 3 lines of 22.4 px, 68 px after rounding up. The
// sizes must follow NativeEditorTheme; a poor guess is corrected once the row is measured, at the
// price of a shifting scroll range.
double NativeEditorSliver::estimate(const FlatItem &item, double width, std::pair<double, double> insets) const {
    const auto [left, right] = insets;
    double gutters = 0;
    double pads = 0;
    for (const Gutter &g : item.gutters) {
        gutters += gutterWidth(g);
        if (g.kind == GutterKind::quote)
            pads += (g.first ? 6 : 0) + (g.last ? 6 : 0);
    }
    // The lower limit of 80 keeps the divisions below meaningful when deep nesting or a narrow
    // window leaves no width.
    const double cw = std::max(80.0, width - left - right - gutters);
    const BlockNode &b = *item.block;
    double h = 0;
    switch (b.type()) {
    case BlockType::heading: {
        const double size = b.level() == 1 ? 20 : b.level() == 2 ? 17 : 15;
        const double lh = size * (b.level() == 1 ? 1.3 : b.level() == 2 ? 1.35 : 1.4);
        h = std::max(1.0, std::ceil(b.inlineLength() * size * 0.55 / cw)) * lh + 4;
        break;
    }
    // Code is counted by line breaks, without wrapping: three breaks make 4 × 19.375 + 26 = 103.5,
    // rounded up to 104.
    case BlockType::codeBlock:
        h = (b.plainText().count(QLatin1Char('\n')) + 1) * 12.5 * 1.55 + 26;
        break;
    case BlockType::horizontalRule:
        h = 15;
        break;
    case BlockType::opaque:
        h = 40;
        break;
    case BlockType::table:
        return std::max(0.0, item.spaceBefore - 6) + 36.0 * std::max<qsizetype>(1, b.children().size()) + 5;
    default:
        h = std::max(1.0, std::ceil(b.inlineLength() * 7.0 / cw)) * 14 * 1.6;
        break;
    }
    return std::ceil(h + pads + std::max(0.0, item.spaceBefore));
}

// A height measured on a real row wins over an estimate. The index refers to m_blocks and to the
// document index alike, so both must describe the same revision.
double NativeEditorSliver::heightOf(int index, double width, std::pair<double, double> insets) {
    const qint64 id = m_blocks[size_t(index)]->id();
    const auto it = m_measured.constFind(id);
    if (it != m_measured.constEnd())
        return *it;
    // Estimates are kept per block until the block or the width changes.
    auto guess = m_estimates.constFind(id);
    if (guess == m_estimates.constEnd())
        guess = m_estimates.insert(id, estimate(docIndex().item(index), width, insets));
    return *guess;
}

// Running sums with a leading 0: heights 30, 50 and 20 give 0, 30, 80 and 100. Must be run after
// any change to m_heights, as placement and indexAt() read the offsets alone.
void NativeEditorSliver::computeOffsets() {
    m_offsets.assign(m_heights.size() + 1, 0);
    for (size_t i = 0; i < m_heights.size(); ++i)
        m_offsets[i + 1] = m_offsets[i] + m_heights[i];
}

// A y exactly on a border belongs to the lower row: with offsets 0, 30, 80 and 100, y = 30 gives
// row 1. Values above the document give the first row and values past its end the last.
int NativeEditorSliver::indexAt(double y) const {
    if (m_heights.empty())
        return 0;
    const auto it = std::upper_bound(m_offsets.begin(), m_offsets.end(), y);
    const int i = static_cast<int>(it - m_offsets.begin()) - 1;
    return std::clamp(i, 0, static_cast<int>(m_heights.size()) - 1);
}

// Only creates the row; the caller must enter it in both m_rows and m_rowIndex. A row that reports
// a new height triggers a layout, or a further pass if one is running.
EditorRow *NativeEditorSliver::makeRow(int index) {
    const auto [left, right] = insets();
    auto *row = new EditorRow(m_scope, docIndex().item(index), left, right, false, this);
    connect(row, &EditorRow::heightChanged, this, [this](EditorRow *) { relayout(); });
    return row;
}

void NativeEditorSliver::dropRows(const QList<EditorRow *> &rows) {
    // Hiding the row that holds the focus hands the focus on at once, and the field taking it lays
    // the rows out again: rows are dropped only once the row tables no longer hold them.
    for (EditorRow *row : rows) {
        row->detach();
        row->hide();
        // The row may be in the middle of handing an edit to the engine.
        row->deleteLater();
    }
}

void NativeEditorSliver::fieldFocusChanged(TextBlockField *) { relayout(); }

// Runs passes until nothing moves: gather heights, choose the band of rows around the viewport,
// build and drop rows, measure, place, resize, and correct the scroll position. A pass can trigger
// the next, since measured heights replace estimates and move the band.
void NativeEditorSliver::relayout() {
    // Showing rows, resizing or moving the scroll bar below can call back into this function. Such
    // a call only asks for another pass, so the row tables are not changed under the running loop.
    if (m_inLayout) {
        m_again = true;
        return;
    }
    // rebuild() records the new revision and ends by calling this function again, so the layout is
    // not lost by returning.
    if (m_revision != m_scope.controller->index().revision()) {
        // The engine's rows changed and its notice has not arrived yet: take the new rows first.
        rebuild();
        return;
    }
    m_inLayout = true;
    watchScrollArea();
    const double W = width();
    // Line breaks depend on the width, so measured heights and estimates are both void when it
    // changes.
    if (W != m_measuredWidth) {
        m_measured.clear();
        m_heightsValid = false;
        m_estimates.clear();
        m_measuredWidth = W;
    }
    const auto rowInsets = insets();
    // The limit ends the loop even if heights keep changing from pass to pass.
    for (int pass = 0; pass < 6; ++pass) {
        m_again = false;
        const int n = static_cast<int>(m_blocks.size());
        // Heights of all rows are gathered only when the rows or the width changed; in between,
        // only the built rows' measured heights move, so scrolling does not walk every block.
        if (!m_heightsValid || static_cast<int>(m_heights.size()) != n) {
            m_heights.resize(n);
            for (int i = 0; i < n; ++i)
                m_heights[i] = heightOf(i, W, rowInsets);
            m_heightsValid = true;
            computeOffsets();
        }
        // The band of rows to build, in this widget's coordinates.
        double top = 0;
        double bottom = m_offsets.empty() ? 0 : m_offsets.back();
        QScrollBar *bar = m_bar;
        struct Anchor {
            qint64 id = 0;
            int index = 0;
            double top = 0;
        };
        std::optional<Anchor> anchor;
        if (QWidget *vp = m_viewport) {
            // The top edge of the viewport in the sliver's coordinates; negative while widgets
            // above the sliver are still in view. The band reaches kCacheExtent beyond both edges,
            // so short scrolls find their rows already built.
            const double viewTop = mapFrom(vp, QPoint(0, 0)).y();
            top = viewTop - kCacheExtent;
            bottom = viewTop + vp->height() + kCacheExtent;
            // Remembers the row at the top edge and its offset, to hold it still on screen if
            // heights above it change in this pass. Not needed while the start of the document is
            // in view.
            if (viewTop > 0 && n > 0) {
                const int i = indexAt(viewTop);
                anchor = Anchor{m_blocks[size_t(i)]->id(), i, m_offsets[i]};
            }
        }
        int first = n == 0 ? 0 : indexAt(top);
        int last = n == 0 ? -1 : indexAt(bottom);
        // Outside a scroll view nothing is built until the editor is on screen.
        if (!m_viewport && !isVisible())
            last = first - 1;
        QSet<qint64> keep;
        for (int i = first; i <= last; ++i) {
            const qint64 id = m_blocks[size_t(i)]->id();
            keep.insert(id);
            if (!m_rows.contains(id)) {
                m_rows.insert(id, makeRow(i));
                m_rowIndex.insert(id, i);
            }
        }
        QList<EditorRow *> leavingRows;
        for (auto it = m_rows.begin(); it != m_rows.end();) {
            // Rows that ask to be kept stay built outside the band. For the others the last height
            // is stored before they go, so the document's height does not fall back to the
            // estimate.
            if (!keep.contains(it.key()) && !it.value()->keepAlive()) {
                m_measured.insert(it.key(), m_heights.empty() ? 0 : m_heights[m_rowIndex.value(it.key())]);
                m_rowIndex.remove(it.key());
                leavingRows.append(it.value());
                it = m_rows.erase(it);
            } else {
                ++it;
            }
        }
        dropRows(leavingRows);
        bool changed = false;
        // Measures the built rows and replaces their estimates. Differences up to 0.01 px are
        // ignored, or rounding noise could ask for endless passes.
        for (auto it = m_rows.begin(); it != m_rows.end(); ++it) {
            const int i = m_rowIndex.value(it.key(), -1);
            if (i < 0)
                continue;
            const double h = it.value()->heightForWidth(static_cast<int>(W));
            m_measured.insert(it.key(), h);
            if (std::abs(h - m_heights[i]) > 0.01) {
                m_heights[i] = h;
                changed = true;
            }
        }
        if (changed)
            computeOffsets();
        placeRows(static_cast<int>(W));
        const int total = static_cast<int>(std::ceil(m_offsets.empty() ? 0 : m_offsets.back()));
        // The minimum is checked too, since the current height may match by chance while the fixed
        // limits are still the old ones.
        if (height() != total || minimumHeight() != total) {
            setFixedHeight(total);
            // Let the scroll area take the new height now, so the correction below is not clamped.
            if (m_areaContent)
                QCoreApplication::sendPostedEvents(m_areaContent, QEvent::LayoutRequest);
        }
        if (anchor && bar) {
            // The row numbers may have changed during the pass, so the remembered index is used
            // only if it still holds the same block; otherwise the row is looked up by id.
            const int i = anchor->index < n && m_blocks[size_t(anchor->index)]->id() == anchor->id
                              ? anchor->index
                              : m_rowIndex.value(anchor->id, -1);
            if (i >= 0) {
                // If the anchor's offset grew from 1200 to 1260, the bar moves 60 px further and
                // the text stays where it was on screen. Moving the bar calls relayout() again,
                // which requests one more pass for the new position.
                const double delta = m_offsets[i] - anchor->top;
                if (std::abs(delta) >= 1)
                    bar->setValue(bar->value() + static_cast<int>(std::lround(delta)));
            }
        }
        if (!changed && !m_again)
            break;
    }
    // Cleared before the menu layer is refreshed, so a layout it asks for runs at once instead of
    // being noted for a loop that has ended.
    m_inLayout = false;
    if (m_menuLayer)
        m_menuLayer->refresh();
}

// Gives the built rows their rectangles from the offsets and heights, rounded to whole pixels, and
// shows new rows only after they have their place.
void NativeEditorSliver::placeRows(int width) {
    struct Place {
        int index;
        EditorRow *row;
        QRect rect;
    };
    std::vector<Place> places;
    places.reserve(size_t(m_rows.size()));
    for (auto it = m_rows.begin(); it != m_rows.end(); ++it) {
        const int i = m_rowIndex.value(it.key(), -1);
        if (i >= 0)
            places.push_back({i, it.value(),
                              QRect(0, static_cast<int>(std::lround(m_offsets[size_t(i)])), width,
                                    static_cast<int>(std::lround(m_heights[size_t(i)])))});
    }
    // The two passes at the end rely on document order, which iterating over the row table does
    // not give.
    std::sort(places.begin(), places.end(), [](const Place &a, const Place &b) { return a.index < b.index; });
    // A row that only moves (an edit above it changed the height of the rows before) keeps its
    // pixels: marked opaque for the move, it is shifted on screen as it is instead of painted again
    // with everything beneath it. Rows moving down go from the last one up and the others from the
    // first one down, so no row is shifted over one still in its old place.
    auto place = [](const Place &p) {
        EditorRow *row = p.row;
        // Applies only to visible rows that keep their size and change position; a row that has
        // the attribute for its own reasons is left alone, so it is not cleared for it.
        const bool shift = row->isVisible() && row->size() == p.rect.size() && row->pos() != p.rect.topLeft() &&
                           !row->testAttribute(Qt::WA_OpaquePaintEvent);
        if (shift)
            row->setAttribute(Qt::WA_OpaquePaintEvent, true);
        row->setGeometry(p.rect);
        if (shift)
            row->setAttribute(Qt::WA_OpaquePaintEvent, false);
        if (!row->isVisible())
            row->show();
    };
    // Rows moving down are placed here from the bottom up. The second loop goes through all rows
    // again; for those already placed the geometry is the same and nothing happens.
    for (auto it = places.rbegin(); it != places.rend(); ++it)
        if (it->rect.top() > it->row->y())
            place(*it);
    for (const Place &p : places)
        place(p);
}

// The row may not be built, so its place is estimated from its number. The explicit layout at the
// end covers the case where the bar's value does not change and so sends no signal.
void NativeEditorSliver::reveal(int index) {
    QAbstractScrollArea *area = scrollArea();
    const int n = docIndex().rowCount();
    if (!area || n == 0)
        return;
    QScrollBar *bar = area->verticalScrollBar();
    const double target = revealOffset(bar->minimum(), bar->maximum(), area->viewport()->height(), index, n);
    bar->setValue(static_cast<int>(std::lround(target)));
    relayout();
}

// Treats rows as equally high and aims to put the row a third down the viewport. With a maximum of
// 4000, a viewport of 800 and row 50 of 100, that is 4800 × 50 / 100 − 800 / 3, about 2133. The
// inner max keeps the clamp's bounds in order when the range is empty.
double NativeEditorSliver::revealOffset(double minExtent, double maxExtent, double viewport, int index, int count) {
    const double target = (maxExtent + viewport) * index / std::max(1, count) - viewport / 3;
    return std::clamp(target, minExtent, std::max(minExtent, maxExtent));
}

// ---- full editor ------------------------------------------------------------------------------

namespace {

// The empty space under the document. A press there places the caret through
// NativeEditor::tapBelow, as if the text went on to the bottom.
class BelowArea : public QWidget {
public:
    BelowArea(NativeEditor &editor, double height, QWidget *parent) : QWidget(parent), m_editor(&editor) {
        setObjectName(QStringLiteral("native-editor-below"));
        setMinimumHeight(static_cast<int>(height));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setCursor(Qt::IBeamCursor);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override {
        // Accepting keeps the press from travelling on to the parent widgets.
        event->accept();
        m_editor->tapBelow();
    }

private:
    NativeEditor *m_editor;
};

} // namespace

// Stacks the leading widgets, the sliver and the area below in one scrolled column. Adding the
// leading widgets to the layout makes the column their parent, so they are destroyed with it.
NativeEditor::NativeEditor(NativeEditorController &controller, NativeEditorOptions options, QList<QWidget *> leading,
                           double bottomSpace, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("native-editor"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBar(new EditorScrollBar(Qt::Vertical, m_scroll));
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("native-editor-content"));
    // Like the sliver, the column it grows with paints nothing that moves when it is resized.
    content->setAttribute(Qt::WA_StaticContents);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (QWidget *w : leading)
        column->addWidget(w);
    m_sliver = new NativeEditorSliver(controller, std::move(options), content);
    // Read-only text without a tap callback can be selected and copied across blocks.
    m_sliver->setSelectionArea(true);
    column->addWidget(m_sliver);
    // The only item with a stretch factor: in a short document it fills the rest of the viewport,
    // in a long one it shrinks to bottomSpace.
    column->addWidget(new BelowArea(*this, bottomSpace, content), 1);
    m_scroll->setWidget(content);
    outer->addWidget(m_scroll);
}

// The rows go before the scroll view, so they never look at a scroll view in teardown.
NativeEditor::~NativeEditor() { delete m_sliver; }

// Puts the caret at the end of the document. A read-only or empty document is left as it is.
void NativeEditor::tapBelow() {
    NativeEditorController &c = m_sliver->controller();
    if (!c.editable())
        return;
    const Blocks &blocks = c.document().blocks();
    if (blocks.isEmpty())
        return;
    const BlockPtr last = blocks.last();
    const BlockPtr text = lastTextblock(last);
    // After a table or a block without text there is no line to continue, so an empty paragraph is
    // appended and focused. The document must be replaced first, because focusBlock needs the new
    // id to exist in it.
    if (!text || last->type() == BlockType::table) {
        Blocks next = blocks;
        next.append(emptyParagraph(c.ids()));
        const qint64 id = next.last()->id();
        c.replaceDocument(EditorDocument(c.ids(), next));
        c.focusBlock(id, 0);
        return;
    }
    // The text block may be nested in the last top-level block; the caret goes behind its last
    // inline.
    c.focusBlock(text->id(), text->inlineLength());
}

} // namespace zidurez
