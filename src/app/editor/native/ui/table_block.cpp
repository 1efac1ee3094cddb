/*
 * Turns a table block into grid slots and column widths, and shows it as cells in a scrollable
 * grid with handles, menus and line dragging. TableBlock::sync is the hub: it reads the table from
 * the controller's document, measures widths when the shape or room changed, matches cell views to
 * blocks by id, and lays the grid out once at the end. A cell view starts as text the grid paints
 * and builds real rows when the pointer or caret comes to it. decorate draws the state shared by
 * caret, hover, selection and drag, and edits go back through the controller.
 */
#include "app/editor/native/ui/table_block.h"

#include "app/core/clock.h"
#include "app/editor/native/engine/editor_controller.h"
#include "app/editor/native/engine/structure_ops.h"
#include "app/editor/native/ui/editor_menus.h"
#include "app/editor/native/ui/editor_rows.h"
#include "app/editor/native/ui/editor_scroll_bar.h"
#include "app/ui/mv_event_target.h"
#include "app/editor/native/ui/editor_shared.h"
#include "app/editor/native/ui/native_editor_scope.h"
#include "app/ui/drag/drag_kit.h"
#include "app/ui/drag/edge_scroll.h"
#include "app/ui/mv_text_run.h"
#include "app/ui/mv_tokens.h"

#include <QAbstractScrollArea>
#include <QPainterPath>

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace zidurez {

// ---- layout and widths --------------------------------------------------------------------------

namespace {

// A malformed table can carry any span; a sane bound keeps its grid drawable.
constexpr qint64 kMaxMalformedSpan = 1000;

} // namespace

// Gives each cell's grid slot as a QPoint of column and row, keyed by its cell position. A valid
// table is read from its TableMap; a malformed one falls back to a plain left-to-right placing, so
// it can still be shown.
TableLayout tableLayoutOf(const BlockNode &table) {
    TableLayout out;
    const TableMap map = TableMap::of(table);
    out.valid = map.valid();
    if (out.valid) {
        out.columns = map.width;
        out.rows = map.height;
        for (int r = 0; r < map.height; ++r)
            for (int c = 0; c < map.width; ++c) {
                // A merged cell fills several slots with the same position. The scan runs row by
                // row from the left, so the first slot met is the cell's top left corner and the
                // later ones are skipped. A negative position marks a slot without a cell.
                const int pos = map.at(r, c);
                if (pos >= 0 && !out.origins.contains(pos))
                    out.origins.insert(pos, QPoint(c, r));
            }
        return out;
    }
    // In the fallback each row is placed on its own and row spans are ignored. A row whose cells
    // have column spans 2 and 1 puts them at columns 0 and 2 and counts as 3 wide. The widest row
    // sets the column count, which is at least 1 even for a table without cells.
    const Blocks &rows = table.children();
    out.rows = int(rows.size());
    qint64 widest = 1;
    for (int r = 0; r < rows.size(); ++r) {
        qint64 x = 0;
        const Blocks &cells = rows[r]->children();
        for (int i = 0; i < cells.size(); ++i) {
            out.origins.insert(cellPosition(r, i), QPoint(int(x), r));
            // The lower bound of 1 makes a zero or negative span still move on by a column, so no
            // two cells of a row share a slot.
            x += std::clamp<qint64>(cells[i]->colspan(), 1, kMaxMalformedSpan);
        }
        widest = std::max(widest, x);
    }
    out.columns = int(widest);
    return out;
}

// Returns the columns in x and the rows in y, cut at the grid's edge: a cell at column 2 of a 4
// column table with a column span of 5 gets 2. In a malformed layout each cell takes a single
// slot, though its column span did push its neighbours to the right.
QPoint tableCellSpan(const BlockNode &cell, const TableLayout &layout, QPoint slot) {
    if (!layout.valid)
        return {1, 1};
    const int cols = int(std::clamp<qint64>(cell.colspan(), 1, std::max(1, layout.columns - slot.x())));
    const int rows = int(std::clamp<qint64>(cell.rowspan(), 1, std::max(1, layout.rows - slot.y())));
    return {cols, rows};
}

// Finds a minimum and a preferred width for each column from its cells, lets stored widths
// override them, spreads what spanning cells still need, and then fits the result to the available
// room. The sum can be larger than the room when the minimums do not fit; the table then scrolls.
std::vector<double> tableColumnWidths(const BlockNode &table, const TableLayout &layout, double available,
                                      const TableTextMeasure &measure) {
    const int n = layout.columns;
    if (n <= 0)
        return {};
    std::vector<double> minimum(size_t(n), kTableColumnFloor);
    std::vector<double> preferred(size_t(n), kTableColumnFloor);
    std::vector<std::optional<double>> fixed(static_cast<size_t>(n));
    struct Spanning {
        int column;
        int span;
        double min;
        double pref;
    };
    std::vector<Spanning> spanning;
    const Blocks &rows = table.children();
    for (int r = 0; r < rows.size(); ++r) {
        const Blocks &cells = rows[r]->children();
        for (int i = 0; i < cells.size(); ++i) {
            const auto slot = layout.slotOf(cellPosition(r, i));
            // A cell without a slot, or starting beyond the last column, has no column to widen
            // and is not measured.
            if (!slot || slot->x() >= n)
                continue;
            const BlockNode &cell = *cells[i];
            const int c = slot->x();
            const int s = layout.valid ? int(std::clamp<qint64>(cell.colspan(), 1, n - c)) : 1;
            // A stored list holds one width per spanned column, and an entry of 0 or less leaves
            // its column to be sized by content. When several cells store a width for the same
            // column, the last one in document order wins.
            if (const auto stored = cell.colwidth()) {
                for (int k = 0; k < s && k < stored->size(); ++k)
                    if (stored->at(k) > 0)
                        fixed[size_t(c + k)] = double(stored->at(k));
            }
            // The measure gives the widest line and the widest word. The word sets the minimum, so
            // that it fits without being broken; the line sets the preferred width, with 24 more
            // pixels of ease.
            const auto [widest, word] = measure(cells[i], cell.type() == BlockType::tableHeader);
            const double cellMin = word + kTableCellPadding;
            const double cellPref = widest + kTableCellPadding + 24;
            if (s == 1) {
                minimum[size_t(c)] = std::max(minimum[size_t(c)], cellMin);
                preferred[size_t(c)] = std::max(preferred[size_t(c)], cellPref);
            } else {
                // Spanning cells wait until the single columns are settled, since what they add
                // depends on the sums of the columns they cover.
                spanning.push_back({c, s, cellMin, cellPref});
            }
        }
    }
    // A stored width replaces both content widths but does not go below 40: a stored 30 gives 40,
    // a stored 120 gives 120. For the other columns the preferred width is raised to the minimum
    // where a long word asks for more.
    for (int c = 0; c < n; ++c) {
        if (fixed[size_t(c)])
            minimum[size_t(c)] = preferred[size_t(c)] = std::max(*fixed[size_t(c)], 40.0);
        preferred[size_t(c)] = std::max(preferred[size_t(c)], minimum[size_t(c)]);
    }
    // Later spanning cells see the widths already raised by earlier ones, so the space two of them
    // need in common is not added twice.
    for (const Spanning &sp : spanning) {
        double minSum = 0;
        double prefSum = 0;
        for (int c = sp.column; c < sp.column + sp.span; ++c) {
            minSum += minimum[size_t(c)];
            prefSum += preferred[size_t(c)];
        }
        // What the cell lacks is divided equally over its span: a minimum of 260 over three
        // columns that add up to 200 gives 20 to each. A column with a stored width does not take
        // its share.
        const double minShare = sp.min > minSum ? (sp.min - minSum) / sp.span : 0;
        const double prefShare = sp.pref > prefSum ? (sp.pref - prefSum) / sp.span : 0;
        for (int c = sp.column; c < sp.column + sp.span; ++c) {
            if (!fixed[size_t(c)]) {
                minimum[size_t(c)] += minShare;
                preferred[size_t(c)] += prefShare;
            }
            // The two shares differ, so a minimum can overtake its preferred width: 100 and 110
            // with shares of 20 and 0 would end as 120 and 110. The fitting below relies on
            // preferred being no smaller than minimum.
            preferred[size_t(c)] = std::max(preferred[size_t(c)], minimum[size_t(c)]);
        }
    }
    // Two pixels of the room are kept out of the columns; heightForWidth adds the same 2 back when
    // it sums them up.
    const double A = available - 2;
    double P = 0;
    double M = 0;
    for (int c = 0; c < n; ++c) {
        P += preferred[size_t(c)];
        M += minimum[size_t(c)];
    }
    std::vector<double> out(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c) {
        const double mn = minimum[size_t(c)];
        const double pf = preferred[size_t(c)];
        // Three cases. When the preferred widths fit, all grow in proportion to fill the room: 100
        // and 300 in 600 become 150 and 450. When even the minimums do not fit, each column takes
        // its preferred width up to 240, or its minimum if that is larger, and the table
        // overflows. Otherwise each column goes the same part of the way from minimum to
        // preferred: 80 to 200 and 100 to 300 in 340 go halfway, to 140 and 200.
        if (P <= A)
            out[size_t(c)] = pf * A / P;
        else if (M > A)
            out[size_t(c)] = std::max(mn, std::min(pf, 240.0));
        else
            out[size_t(c)] = P == M ? mn : mn + (pf - mn) * (A - M) / (P - M);
    }
    return out;
}

// Finds the boundary nearest to the pointer where the dragged lines may be dropped. Boundary b
// lies before line b, and its place on screen is positions[b]. Null means that a drop would change
// nothing or that there is no boundary to go to.
std::optional<int> tableLineTarget(const QList<int> &boundaries, const std::vector<double> &positions,
                                   const LineGroup &group, double coordinate) {
    if (positions.empty())
        return std::nullopt;
    std::optional<int> best;
    double bestDistance = 0;
    for (int b : boundaries) {
        if (b > group.start && b <= group.end)
            continue;
        const double at = positions[size_t(std::clamp(b, 0, int(positions.size()) - 1))];
        const double d = std::abs(at - coordinate);
        // With equal distances the boundary that comes first in the list stays.
        if (!best || d < bestDistance) {
            best = b;
            bestDistance = d;
        }
    }
    // The group's own edges take part in the search and are turned into null only here. Leaving
    // them out earlier would make a pointer resting near the group jump to the next boundary
    // beyond it.
    if (best && (*best == group.start || *best == group.end + 1))
        return std::nullopt;
    return best;
}

// ---- cells --------------------------------------------------------------------------------------

TableCellView::TableCellView(const NativeEditorScope &scope, QWidget *parent) : QWidget(parent), m_scope(&scope) {
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The activators are taken back first because the controller would otherwise keep entries for a
// view that is gone. The rows are detached while this object is still whole, before the base
// destructor deletes the child widgets.
TableCellView::~TableCellView() {
    releaseActivators();
    for (EditorRow *row : std::as_const(m_rows))
        row->detach();
}

// Reads m_cell and m_path, so setCell assigns both before it calls this.
QList<FlatItem> TableCellView::flatItems() const {
    FlattenOptions options;
    options.atomic = true;
    QList<FlatItem> items;
    DocIndex::flattenInto(items, m_cell->children(), m_path, options);
    return items;
}

// One paragraph that fails the test keeps the whole cell live, as a cell either rests completely
// or has rows for all of its items. Gutters, other block types and a focus that is present or
// pending all need real rows.
bool TableCellView::canRest(const QList<FlatItem> &items) const {
    // Read-only selection across blocks reaches text through the fields.
    if (m_scope->selection)
        return false;
    const NativeEditorController &c = *m_scope->controller;
    const auto &pending = c.pendingFocus();
    for (const FlatItem &item : items) {
        const qint64 id = item.block->id();
        // A block that had a field keeps its text controller, whose text may be ahead of the model.
        if (item.block->type() != BlockType::paragraph || !item.gutters.isEmpty() || c.textById(id) ||
            c.focusedId() == id || (pending && pending->id == id))
            return false;
    }
    return true;
}

// Takes over a new version of the cell or a new place for it. Cells are compared by pointer, since
// an edit replaces the block. A cell that has once woken keeps its rows: resting is considered for
// the first cell given and for one that still rests.
void TableCellView::setCell(const BlockPtr &cell, const BlockPath &path, std::optional<MeasuredLine> widest) {
    m_widest = std::move(widest);
    // While the same cell rests, a new path needs no other work, because wake flattens the cell
    // again from the path stored here.
    if (cell == m_cell && m_resting) {
        m_path = path;
        return;
    }
    if (cell == m_cell && path == m_path && !m_rows.isEmpty())
        return;
    const bool first = !m_cell;
    // A change between header and body cell changes the text's weight, so the cached look is no
    // longer right.
    if (!first && cell->type() != m_cell->type())
        m_look.reset();
    m_cell = cell;
    m_path = path;
    setObjectName(QStringLiteral("native-table-cell-") + QString::number(cell->id()));
    QList<FlatItem> items = flatItems();
    if ((first || m_resting) && canRest(items))
        rest(std::move(items));
    else
        buildRows(std::move(items));
}

// Holds the items as text without widgets, hides the view so the grid paints in its place, and
// registers an activator for each paragraph. Calling it again while resting swaps the text for the
// new version of the cell.
void TableCellView::rest(QList<FlatItem> items) {
    NativeEditorController &c = *m_scope->controller;
    std::vector<RestingText> next;
    next.reserve(size_t(items.size()));
    // Stays true only if the count is equal and the loop finds the same block at each index; then
    // there is nothing to repaint or lay out.
    bool same = m_resting && size_t(items.size()) == m_rest.size();
    for (qsizetype i = 0; i < items.size(); ++i) {
        RestingText text{std::move(items[i]), {}};
        // The laid-out text of an unchanged block moves over from the old list, so an edit of one
        // paragraph does not lay out its neighbours again. The comparison goes by index, so
        // paragraphs after an inserted one are laid out anew.
        if (m_resting && size_t(i) < m_rest.size() && m_rest[size_t(i)].item.block == text.item.block)
            text.text = std::move(m_rest[size_t(i)].text);
        else
            same = false;
        next.push_back(std::move(text));
    }
    // Must run before the list is replaced: it finds the entries to remove by the ids in the old
    // list.
    releaseActivators();
    m_rest = std::move(next);
    // The grid paints the cell while it rests.
    if (!m_resting)
        hide();
    m_resting = true;
    // The activators sit in the controller, which can still hold one when the view is deleted; the
    // guarded pointer makes such a call do nothing.
    QPointer<TableCellView> self(this);
    for (const RestingText &text : m_rest) {
        // The caret coming to one of the paragraphs (a click elsewhere, Tab, the arrows) wakes the cell;
        // the field it makes takes over the entry.
        c.activators.insert(text.item.block->id(), [self] {
            if (self)
                self->wake();
        });
    }
    if (!same) {
        repaintRest();
        emit heightChanged();
    }
}

// A hidden widget's own update paints nothing, so the grid is asked to repaint the cell's
// rectangle instead.
void TableCellView::repaintRest() {
    if (QWidget *grid = parentWidget(); grid && isHidden())
        grid->update(geometry());
}

// Works only while the cell rests, so callers run it before they clear m_resting or m_rest. An id
// that already has a mounted field is left alone, because the entry then belongs to that field.
void TableCellView::releaseActivators() {
    if (!m_resting)
        return;
    NativeEditorController &c = *m_scope->controller;
    for (const RestingText &text : m_rest) {
        const qint64 id = text.item.block->id();
        if (!m_scope->fields->fieldOf(id))
            c.activators.remove(id);
    }
}

// Replaces the resting text by real rows. It does nothing for a live cell, so the event handlers
// can call it freely before they look for a child widget.
void TableCellView::wake() {
    if (!m_resting)
        return;
    // The height has to be taken before buildRows drops the resting text it is computed from. A
    // view that has no width yet gives -1, which leads to a heightChanged in any case.
    const int before = width() > 0 ? heightForWidth(width()) : -1;
    {
        // The rows come up as high as the resting text they replace; only a difference moves the grid.
        const QSignalBlocker quiet(this);
        buildRows(flatItems());
    }
    if (before < 0 || heightForWidth(width()) != before)
        emit heightChanged();
    // The caret that woke the cell went into a field before the field had its place.
    if (auto *f = qobject_cast<TextBlockField *>(QApplication::focusWidget()); f && isAncestorOf(f))
        f->revealCaret();
}

void TableCellView::restyle() {
    // The table measures again in the new look and hands the measure back with the cell.
    m_widest.reset();
    // The rebuilt look and the dirty flags make each resting text be laid out afresh the next time
    // it is asked for its height or painted.
    m_look.reset();
    for (RestingText &text : m_rest)
        text.text.dirty = true;
    for (EditorRow *row : std::as_const(m_rows))
        row->restyle();
    // A resting cell has no rows to report a new height, so it does so itself. Live rows have the
    // heightChanged connection made in buildRows.
    if (m_resting) {
        repaintRest();
        emit heightChanged();
    }
}

// Makes the rows match the items by block id: a known row gets its new item, a new block gets a
// new row, and rows left over go away. Keeping a row keeps its field, and with it the caret and
// the text being typed.
void TableCellView::buildRows(QList<FlatItem> items) {
    // Has to come first, as releaseActivators returns early once m_resting is false and needs the
    // ids in m_rest.
    releaseActivators();
    const bool rested = m_resting;
    m_resting = false;
    m_rest.clear();
    QHash<qint64, EditorRow *> old;
    for (EditorRow *row : std::as_const(m_rows))
        old.insert(row->blockId(), row);
    QList<EditorRow *> rows;
    rows.reserve(items.size());
    for (FlatItem &item : items) {
        // take removes the row from the old set, so whatever is still in it after the loop has no
        // block in the cell any more.
        EditorRow *row = old.take(item.block->id());
        if (row) {
            row->setItem(std::move(item), 0, 0);
        } else {
            row = new EditorRow(*m_scope, std::move(item), 0, 0, true, this);
            // The rows below the changed one move at once, and then the grid is told that the cell
            // itself may need another height.
            connect(row, &EditorRow::heightChanged, this, [this] {
                placeRows();
                emit heightChanged();
            });
            row->show();
        }
        rows << row;
    }
    for (EditorRow *row : std::as_const(old)) {
        row->detach();
        row->hide();
        // The row may be handing an edit to the engine right now.
        row->deleteLater();
    }
    // The lists are compared by row pointer and order. A row that merely got new text counts as
    // the same here and reports a change of height through its own signal.
    const bool same = rows == m_rows;
    m_rows = rows;
    placeRows();
    // From here on the rows paint the cell, not the grid.
    if (rested)
        show();
    if (!same)
        emit heightChanged();
}

// Made on first use and kept until a restyle or a change of the cell's type. It reads the first
// resting item, so m_rest must not be empty; the callers reach it while handling one of its
// entries.
const TableCellView::RestingLook &TableCellView::restingLook() const {
    if (!m_look) {
        // Resting cells hold plain paragraphs only, which all look the same.
        EditorTextStyle style = textBlockStyle(m_scope->theme, *m_rest.front().item.block, kCellScale,
                                               m_cell->type() == BlockType::tableHeader, std::nullopt, false);
        QFont font = style.font();
        m_look = RestingLook{std::move(style), std::move(font)};
    }
    return *m_look;
}

// A negative space above counts as none.
double TableCellView::RestingText::space() const { return item.spaceBefore > 0 ? item.spaceBefore : 0; }

// Tells without laying out whether a paragraph takes a single line. A false answer costs only a
// real layout, so each doubtful case returns false: no measure, a tight fit, marks, other inlines,
// control characters or another font.
bool TableCellView::restsOnOneLine(RestingText &text, double width) const {
    // The field wraps its text at its width less the caret's room; a pixel to spare covers rounding
    // between the table's measure and the field's own.
    if (!m_widest || m_widest->width + 1 > width - kTextCaretRoom)
        return false;
    // The scan of the text is kept with the entry, since a block's text does not change. An empty
    // paragraph passes it and counts as one line. Control characters include tabs and line feeds,
    // whose width or line break the simple measure does not settle.
    if (!text.plainLine) {
        const auto breaks = [](QChar c) {
            return c.unicode() < 0x20 || c.category() == QChar::Separator_Line ||
                   c.category() == QChar::Separator_Paragraph;
        };
        const Inlines &inlines = text.item.block->inlines();
        text.plainLine = std::all_of(inlines.begin(), inlines.end(), [&breaks](const InlinePtr &in) {
            if (in->kind() != InlineKind::text || !in->marks().isEmpty())
                return false;
            const QString &t = static_cast<const TextInline &>(*in).text();
            return std::none_of(t.begin(), t.end(), breaks);
        });
    }
    // A measure taken in another font says nothing about how wide this text is.
    return *text.plainLine && restingLook().font == m_widest->font;
}

// With layOut false the height may come from the one-line shortcut and the text stays without a
// layout; painting passes true because it needs the lines themselves. Both ways must give the same
// number, or rows would shift when they are first painted.
int TableCellView::restingRowHeight(RestingText &text, int inner, bool layOut) const {
    // What the cell's editor row answers: the space above, then its field's whole-pixel height.
    const double width = std::max(1, inner);
    // The layout is reused while it still holds for this width. An inner width of 0 is treated as
    // 1, so the text has some width to wrap at.
    if (!text.text.holds(width)) {
        const EditorTextStyle &base = restingLook().style;
        // Most cells of a large table are never shown: one line needs no layout to be told.
        if (!layOut && restsOnOneLine(text, width))
            return static_cast<int>(std::ceil(text.space() + std::ceil(base.lineHeightPx())));
        text.text.build(width, styledBlockText(*m_scope->spans, *text.item.block, base, std::nullopt, {}), base);
    }
    // The text's height is rounded up before the space is added and the sum is rounded again: a
    // space of 4.5 and a height of 21.6 give 4.5 + 22, so 27.
    return static_cast<int>(std::ceil(text.space() + std::ceil(text.text.height)));
}

// The 20 is 10 pixels at each side and the 12 is 6 above and 6 below; placeRows and paintResting
// start at the same 10 and 6, so the numbers must change together. One of the two lists is empty
// at any time, so just one of the loops adds to the height.
int TableCellView::heightForWidth(int width) const {
    const int inner = std::max(0, width - 20);
    int h = 12;
    for (RestingText &text : m_rest)
        h += restingRowHeight(text, inner, false);
    for (EditorRow *row : m_rows)
        h += row->heightForWidth(inner);
    return h;
}

QSize TableCellView::sizeHint() const {
    const int w = width() > 0 ? width() : int(kTableColumnFloor);
    // Before the view has a width it answers for the narrowest column.
    return {w, heightForWidth(w)};
}

void TableCellView::resizeEvent(QResizeEvent *) { placeRows(); }

// Stacks the rows without gaps, each as high as it asks to be at the inner width. It runs on a
// resize and whenever the set of rows or one row's height changes.
void TableCellView::placeRows() {
    const int inner = std::max(0, width() - 20);
    int y = 6;
    for (EditorRow *row : std::as_const(m_rows)) {
        const int h = row->heightForWidth(inner);
        row->setGeometry(10, y, inner, h);
        y += h;
    }
}

// Draws the resting text where the rows would stand, so that waking the cell does not move it. A
// live cell returns at once, as its rows paint themselves.
void TableCellView::paintResting(QPainter &p, const QRect &dirty) const {
    if (!m_resting || m_rest.empty())
        return;
    p.setRenderHint(QPainter::Antialiasing);
    const int inner = std::max(0, width() - 20);
    int y = 6;
    for (RestingText &text : m_rest) {
        // The cheap height decides whether the row meets the area to paint; text outside of it is
        // not laid out.
        int h = restingRowHeight(text, inner, false);
        // QRect's bottom is the last row of pixels inside the rectangle, hence the added 1 to get
        // its lower edge.
        if (y < dirty.bottom() + 1 && y + h > dirty.top()) {
            h = restingRowHeight(text, inner, true);
            p.save();
            // Where the row would put its field: on the whole pixel at or above the space's end.
            const double top = std::floor(text.space());
            p.translate(10, y + top);
            // The clip joins the one already set, so text cannot spill into the padding or a
            // neighbouring cell.
            p.setClipRect(QRectF(0, 0, inner, h - top), Qt::IntersectClip);
            text.text.paint(p, *m_scope, restingLook().style, {});
            p.restore();
        }
        y += h;
    }
}

void TableCellView::enterEvent(QEnterEvent *event) {
    // The pointer over a cell is about to click, select or open a menu in it.
    wake();
    QWidget::enterEvent(event);
}

// Sends a copy of the event to the field that took the press, with the position mapped into that
// field. Returns false when there is no such field, and the caller then does its default handling.
bool TableCellView::forward(QMouseEvent *event) {
    QWidget *target = m_pressTarget;
    if (!target)
        return false;
    QMouseEvent copy(event->type(), target->mapFrom(this, event->position()), event->scenePosition(),
                     event->globalPosition(), event->button(), event->buttons(), event->modifiers(),
                     event->pointingDevice());
    // The constructor does not take a timestamp, so it is carried over by hand.
    copy.setTimestamp(event->timestamp());
    QApplication::sendEvent(target, &copy);
    // Accepting the original keeps Qt from passing it on to the grid as well, whatever the field
    // did with the copy.
    event->accept();
    return true;
}

void TableCellView::mousePressEvent(QMouseEvent *event) {
    // A press on a resting cell lands on it before its fields exist: it wakes the cell and goes on to
    // the field under the pointer, which then gets the rest of the gesture through here.
    if (m_resting) {
        wake();
        // The field can be looked up only after wake, since a resting cell has no children. A
        // press on the padding finds none and falls through to the default handling.
        m_pressTarget = childAt(event->position().toPoint());
        if (forward(event))
            return;
    }
    QWidget::mousePressEvent(event);
}

void TableCellView::mouseMoveEvent(QMouseEvent *event) {
    if (!forward(event))
        QWidget::mouseMoveEvent(event);
}

// The release is forwarded before the target is cleared. The target stays while another button is
// still down, so a press with two buttons goes to the same field to its end.
void TableCellView::mouseReleaseEvent(QMouseEvent *event) {
    const bool forwarded = forward(event);
    if (event->buttons() == Qt::NoButton)
        m_pressTarget = nullptr;
    if (!forwarded)
        QWidget::mouseReleaseEvent(event);
}

void TableCellView::contextMenuEvent(QContextMenuEvent *event) {
    wake();
    // As with a press, the child exists only once the cell is awake. Over the padding there is
    // none, and the event takes its normal way up to the parents.
    QWidget *target = childAt(event->pos());
    if (!target) {
        QWidget::contextMenuEvent(event);
        return;
    }
    QContextMenuEvent copy(event->reason(), target->mapFrom(this, event->pos()), event->globalPos(), event->modifiers());
    QApplication::sendEvent(target, &copy);
    event->accept();
}

// ---- handles ------------------------------------------------------------------------------------

namespace {

// Draws a handle: shadow, rounded box and six dots. Active swaps the box to the accent colour and
// the dots to white; turned exchanges the two axes of the dots.
void paintGrip(QPainter &p, const QRectF &box, bool turned, bool active, const ZidurezPalette &pal) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // A soft shadow one pixel below.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(0x14000000));
    p.drawRoundedRect(box.translated(0, 1), 5, 5);
    p.setPen(QPen(active ? pal.accent : pal.border, 1));
    p.setBrush(active ? pal.accent : pal.surface);
    // The half pixel inset centres the one pixel outline on whole pixels, which keeps it sharp
    // under antialiasing.
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    // The drag indicator: two columns of three dots, turned for a column handle.
    const double size = std::min(box.width(), box.height()) + 2;
    // For a box of 12 by 22 the size is 14, the step about 3.3 and the dot's radius about 1.2. The
    // dots then lie at -3.3, 0 and 3.3 along the handle and 1.7 to either side of its middle.
    const double step = size / 4.2;
    const double dot = std::max(1.0, size / 12);
    p.setBrush(active ? QColor(Qt::white) : pal.textFaint);
    p.setPen(Qt::NoPen);
    const QPointF c = box.center();
    for (int i = -1; i <= 1; ++i)
        for (int j = 0; j < 2; ++j) {
            const double along = i * step;
            const double across = (j == 0 ? -0.5 : 0.5) * step;
            const QPointF at = turned ? QPointF(c.x() + along, c.y() + across) : QPointF(c.x() + across, c.y() + along);
            p.drawEllipse(at, dot, dot);
        }
    p.restore();
}

// A handle's look and its gestures: a press released within the slop is a tap; moving further is a
// drag. One pointer at a time.
class TableHandle : public QWidget {
public:
    TableHandle(const NativeEditorScope &scope, QSize box, QRectF grip, bool turned, QWidget *parent)
        : QWidget(parent), m_scope(&scope), m_box(box), m_grip(grip), m_turned(turned) {
        setCursor(Qt::OpenHandCursor);
        setFixedSize(box);
    }
    std::function<void()> onTap;
    std::function<void(QPointF)> onDragStart;
    std::function<void(QPointF)> onDragUpdate;
    std::function<void()> onDragEnd;
    std::function<void()> onDragCancel;

    // decorate calls this on each run, so a repaint is asked for only when the state really
    // changes.
    void setActive(bool active) {
        if (active != m_active) {
            m_active = active;
            update();
        }
    }
    bool active() const { return m_active; }
    QSize sizeHint() const override { return m_box; }
    // The gesture was lost (the handle is hidden or taken away mid-press).
    void cancelGesture() {
        // The state is cleared before the callback runs. Cancelling can hide the handle, which
        // comes back here through hideEvent and must find no gesture left.
        const bool dragging = m_dragging;
        m_press.reset();
        m_dragging = false;
        if (dragging && onDragCancel)
            onDragCancel();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        paintGrip(p, m_grip, m_turned, m_active, m_scope->theme.palette());
    }
    void mousePressEvent(QMouseEvent *event) override {
        event->accept();
        // A drag hands the pointer to the drag kit, so its release never comes back here.
        if (event->button() != Qt::LeftButton)
            return;
        m_press = event->globalPosition();
        m_dragging = false;
        // A real mouse has to move more than 3 pixels to start a drag. Mouse events synthesized
        // from another kind of input, such as touch, get 7, as a finger does not hold still.
        m_slop = event->source() == Qt::MouseEventNotSynthesized ? 3 : 7;
    }
    void mouseMoveEvent(QMouseEvent *event) override {
        event->accept();
        if (!m_press)
            return;
        const QPointF at = event->globalPosition();
        // The start reports where the press was, and the same event then goes on as the first
        // update at the current point. Once a drag has begun, moving back within the slop does not
        // make it a tap again.
        if (!m_dragging && QLineF(*m_press, at).length() > m_slop) {
            m_dragging = true;
            if (onDragStart)
                onDragStart(*m_press);
        }
        if (m_dragging && onDragUpdate)
            onDragUpdate(at);
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        event->accept();
        if (!m_press || event->button() != Qt::LeftButton)
            return;
        // Both fields are reset before a callback runs, so a tap or drop that hides the handle
        // does not also count as a cancelled drag.
        const bool dragged = m_dragging;
        m_press.reset();
        m_dragging = false;
        if (dragged) {
            if (onDragEnd)
                onDragEnd();
        } else if (onTap) {
            onTap();
        }
    }
    void hideEvent(QHideEvent *) override { cancelGesture(); }

private:
    const NativeEditorScope *m_scope;
    QSize m_box;
    QRectF m_grip;
    bool m_turned;
    bool m_active = false;
    std::optional<QPointF> m_press;
    bool m_dragging = false;
    double m_slop = 3;
};

// A round plus button on the frame.
class PlusButton : public QWidget {
public:
    PlusButton(const NativeEditorScope &scope, const QString &key, QWidget *parent)
        : QWidget(parent), m_scope(&scope) {
        setObjectName(key);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(22, 22);
    }
    std::function<void()> onTap;
    QSize sizeHint() const override { return {22, 22}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZidurezPalette &pal = m_scope->theme.palette();
        const QRectF circle(1, 1, 20, 20);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(0x14000000));
        p.drawEllipse(circle.translated(0, 1));
        p.setPen(QPen(pal.border, 1));
        p.setBrush(pal.surface);
        p.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
        p.setFont(mvIconFont(15));
        p.setPen(pal.textSecondary);
        mvDrawGlyph(p, circle, MvGlyph{0xE13D});
    }
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    // A press that slides off the button before the release does nothing. The press is accepted
    // above because Qt sends the release to the widget that took the press.
    void mouseReleaseEvent(QMouseEvent *event) override {
        event->accept();
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
    }

private:
    const NativeEditorScope *m_scope;
};

// A missing or empty widget gives an empty rectangle. The menus use this for their anchor, and the
// handle they belong to may not have been made yet.
QRectF globalRectOf(const QWidget *w) {
    if (!w || w->width() <= 0 || w->height() <= 0)
        return {};
    return QRectF(QPointF(w->mapToGlobal(QPointF(0, 0))), QSizeF(w->size()));
}

} // namespace

// Fades one side of a scrolled table: the table's content turns transparent towards an edge that can
// still scroll, over what lies behind the table. Content of alpha a masked by m over a background B
// gives the same pixels as B laid with alpha 1 - m over the content already painted on B, so the strip
// keeps the table painting as usual and only lays back, over its own few pixels, the background that
// the table block saw before its children painted.
class TableBlock::FadeStrip : public QWidget {
public:
    FadeStrip(TableBlock *table, bool left) : QWidget(table), m_table(table), m_left(left) {
        // The strip lies over the cells, so clicks and hovering must pass through it, and it must
        // not fill itself with a background over the content it fades.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

    // Keeps what the painting device holds under the strip now, before the table's children paint
    // there; `device` and `offset` are the table block's redirection while it paints.
    void keepBehind(QPaintDevice *device, QPoint offset, const QRect &inTable) {
        // Cleared first, so each early return leaves the strip without a kept background and
        // paintEvent takes the slower way through paintedBehind.
        m_behindRect = QRect();
        const QRect area = inTable.intersected(geometry());
        if (area.isEmpty() || !device ||
            (device->devType() != QInternal::Image && device->devType() != QInternal::Pixmap))
            return;
        const qreal ratio = device->devicePixelRatioF();
        // One picture the strip's size, kept between paints: a new one each time costs more than the
        // copy itself.
        if (m_behind.size() != size() * ratio || m_behind.devicePixelRatio() != ratio) {
            m_behind = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
            m_behind.setDevicePixelRatio(ratio);
        }
        const QRect local = area.translated(-pos());
        // The offset maps the table's coordinates to the device's, which are then scaled to device
        // pixels: with an offset of (-50, -30) and a ratio of 2, the table's corner is read from
        // (100, 60).
        const QRect source((area.topLeft() - offset) * ratio, area.size() * ratio);
        QPainter copy(&m_behind);
        // Source replaces the old pixels together with their alpha. The picture was faded by an
        // earlier paint, and drawing over it in the default mode would let that remainder mix in.
        copy.setCompositionMode(QPainter::CompositionMode_Source);
        if (device->devType() == QInternal::Image)
            copy.drawImage(QRectF(local), *static_cast<QImage *>(device), QRectF(source));
        else
            copy.drawPixmap(QRectF(local), *static_cast<QPixmap *>(device), QRectF(source));
        m_behindRect = local;
    }

protected:
    void paintEvent(QPaintEvent *event) override {
        const QRect area = event->rect();
        if (area.isEmpty())
            return;
        // Alpha 1 at the table's edge, 0 at the fade's width; `at` is where the picture's origin
        // lies in the strip.
        const auto fade = [this](QImage &picture, const QRect &rect, QPoint at) {
            QPainter mask(&picture);
            // DestinationIn keeps the picture's colours and multiplies their alpha by the
            // gradient's, so only the gradient's alpha counts and not its colour.
            mask.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            const double w = std::max(1, m_table->width());
            const double x = mapTo(m_table, at).x();
            const double side = m_left ? m_table->m_fadeLeft : m_table->m_fadeRight;
            // The gradient is set up in the table's coordinates and shifted by x into the
            // picture's. For the right side of a 500 wide table with a fade of 20 and a picture
            // that begins at 480, it runs from 20, fully opaque, back to 0, transparent.
            QLinearGradient g((m_left ? 0 : w) - x, 0, (m_left ? side : w - side) - x, 0);
            g.setColorAt(0, Qt::black);
            g.setColorAt(1, Qt::transparent);
            mask.fillRect(QRectF(rect), g);
        };
        QPainter p(this);
        // The kept picture serves when it covers the whole area to paint. It is faded in place, so
        // it is good for a single paint and its rectangle is cleared below.
        if (m_behindRect.contains(area)) {
            fade(m_behind, area, QPoint(0, 0));
            // The source rectangle is given in the picture's device pixels, the target in the
            // strip's own coordinates.
            p.drawImage(QRectF(area), m_behind, QRectF(QRectF(area).topLeft() * m_behind.devicePixelRatio(),
                                                       QSizeF(area.size()) * m_behind.devicePixelRatio()));
        } else {
            QImage behind = paintedBehind(area, mapTo(m_table, area.topLeft()), devicePixelRatioF());
            // This picture starts at the area's corner and not at the strip's, so that corner is
            // passed along to keep the gradient in the right place.
            fade(behind, QRect(QPoint(0, 0), area.size()), area.topLeft());
            p.drawImage(area.topLeft(), behind);
        }
        m_behindRect = QRect();
    }

private:
    // What the table's ancestors paint under `area`, from the nearest one that paints all of its area
    // down to the table's own row; for paintings that did not go through the table block (a render with
    // a shared painter).
    QImage paintedBehind(const QRect &area, QPoint origin, qreal ratio) const {
        QImage image(area.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QList<QWidget *> chain;
        for (QWidget *w = m_table->parentWidget(); w; w = w->parentWidget()) {
            // Each ancestor goes to the front, so the outermost is rendered first and the nearer
            // ones paint over it. The walk stops at a window or a widget that fills its whole
            // area, since nothing behind it can show through.
            chain.prepend(w);
            if (w->isWindow() || w->autoFillBackground() || w->testAttribute(Qt::WA_OpaquePaintEvent))
                break;
        }
        // DrawWindowBackground without DrawChildren renders each ancestor by itself. With children
        // the table would be painted into its own background.
        for (QWidget *w : std::as_const(chain))
            w->render(&image, QPoint(), QRegion(QRect(m_table->mapTo(w, origin), area.size())),
                      QWidget::DrawWindowBackground);
        return image;
    }

    TableBlock *m_table;
    bool m_left;
    QImage m_behind;    // the strip's size
    QRect m_behindRect; // what of it holds this paint's background, in the strip's coordinates
};

// The block draws nothing of its own here. Qt paints a widget before its children, so at this
// moment the device still holds just the background, which is what the strips need to copy.
void TableBlock::paintEvent(QPaintEvent *event) {
    QPoint offset;
    // While a paint pass draws the table into the window's backing store (or a widget grab), this is
    // that device and where the table sits in it; a render through a shared painter has none.
    QPaintDevice *device = sharedPainter() ? nullptr : redirected(&offset);
    for (FadeStrip *strip : m_fades)
        if (strip && strip->isVisible())
            strip->keepBehind(device, offset, event->rect());
}

// Builds a clipping view with the grid inside it and the scroll bar beside it, then fills them
// with a first sync. The scope is kept by pointer and has to outlive the block.
TableBlock::TableBlock(const NativeEditorScope &scope, FlatItem item, double leading, double trailing,
                       bool withHandles, QWidget *parent)
    : QWidget(parent), m_scope(&scope), m_item(std::move(item)), m_leading(leading), m_trailing(trailing),
      m_handles(withHandles) {
    setObjectName(QStringLiteral("native-table-") + QString::number(tableId()));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMouseTracking(true);
    m_view = new QWidget(this);
    m_view->setMouseTracking(true);
    m_grid = new GridTable(m_view);
    m_grid->setMouseTracking(true);
    m_grid->setStandInPainter([](QPainter &painter, QWidget *cell, const QRect &dirty) {
        static_cast<const TableCellView *>(cell)->paintResting(painter, dirty);
    });
    m_grid->setObjectName(QStringLiteral("native-table-grid-") + QString::number(tableId()));
    // While a sync runs, the grid's changes of size are ignored, because the sync places the view
    // itself once everything is in.
    connect(m_grid, &GridTable::sizeChanged, this, [this] {
        if (!m_syncing)
            placeView();
    });
    m_bar = new EditorScrollBar(Qt::Horizontal, this);
    m_bar->hide();
    connect(m_bar, &QScrollBar::valueChanged, this, [this] {
        placeView();
        updateFade();
    });
    NativeEditorController &c = *scope.controller;
    QPointer<TableBlock> self(this);
    auto listener = [self] {
        if (self)
            self->decorate();
    };
    // The destructor takes these listeners back by index: the active cell's is at 0, the table
    // selection's at 1.
    m_decorListeners << c.activeCell().addListener(listener) << c.tableSelection().addListener(listener);
    sync(true);
}

// m_disposed is set first, so endLine drops the drag without touching the controller or
// decorating. After that the pending timer, the tick listener, the event filter and the
// controller's listeners go, as each could call into the block later.
TableBlock::~TableBlock() {
    m_disposed = true;
    endLine(false);
    m_debounce.reset();
    if (m_tick)
        m_tick->removeListener(m_tickListener);
    // The application object can already be gone when widgets are destroyed at shutdown.
    if (QApplication *app = qApp)
        app->removeEventFilter(this);
    NativeEditorController &c = *m_scope->controller;
    if (m_decorListeners.size() == 2) {
        c.activeCell().removeListener(m_decorListeners[0]);
        c.tableSelection().removeListener(m_decorListeners[1]);
    }
}

void TableBlock::restyle() {
    // Widths follow the text's font only; colours alone keep them.
    const QString family = m_scope->theme.body().font().family();
    const bool fontChanged = family != m_measuredFamily;
    if (fontChanged) {
        // All of these hold widths in the old font. The kept column widths are looked up by table
        // and room alone, so without clearing them they would answer with the old font's numbers.
        m_measureCache.clear();
        m_cellMeasures.clear();
        m_keptWidths[0] = m_keptWidths[1] = {};
        m_wordWidths[0].clear();
        m_wordWidths[1].clear();
        m_measuredFamily = family;
    }
    // The cells' new heights are laid out once, by the sync after all of them.
    m_syncing = true;
    // With m_syncing set, a cell's heightChanged is only noted in m_cellResized.
    for (TableCellView *cell : std::as_const(m_cells))
        cell->restyle();
    m_syncing = false;
    // The note in m_cellResized is still set here, so the grid is laid out again even when the
    // font and the widths stay the same.
    sync(fontChanged);
}

void TableBlock::setItem(FlatItem item, double leading, double trailing, bool withHandles) {
    // The comparisons are against the old item and sides, so they must come before the assignments
    // below.
    const bool geometry = leading != m_leading || trailing != m_trailing || withHandles != m_handles;
    const bool otherTable = item.block->id() != tableId();
    const bool sameBlock = item.block == m_item.block;
    m_item = std::move(item);
    m_leading = leading;
    m_trailing = trailing;
    m_handles = withHandles;
    if (otherTable)
        setObjectName(QStringLiteral("native-table-") + QString::number(tableId()));
    // The same table moved to another place in the document: its cells and widths stay.
    if (sameBlock && !geometry)
        return;
    // A new version of the same table in the same place does not force a measure; sync compares
    // the shapes and decides for itself.
    sync(geometry || otherTable);
}

// The room around the grid for handles and plus buttons, as left, top, right and bottom. The left
// follows the leading inset within limits: 8 gives 16, 20 gives 20 and 40 gives 28. Without
// handles there is none.
QMarginsF TableBlock::gutter() const {
    if (!m_handles)
        return {};
    return {std::clamp(m_leading, 16.0, 28.0), 20, 16, 16};
}

// The gutter lies in the insets as far as they reach, and only what sticks out of them narrows the
// table. With a width of 700, a leading of 8 and a trailing of 24, the insets leave 668; the left
// gutter of 16 needs 8 more, which makes 660.
double TableBlock::avail(double width) const {
    const QMarginsF g = gutter();
    const double available = std::max(0.0, width - m_leading - m_trailing);
    return std::max(0.0, available - std::max(g.left() - m_leading, 0.0) - std::max(g.right() - m_trailing, 0.0));
}

// Looks the table up by id in the controller's present document, which can be newer than the block
// in m_item. Null means that the id is gone or no longer names a table, so callers have to check.
BlockPtr TableBlock::currentTable() const {
    NativeEditorController &c = *m_scope->controller;
    const auto path = c.index().pathOf(tableId());
    if (path) {
        const BlockPtr block = c.document().nodeAt(*path);
        if (block && block->type() == BlockType::table)
            return block;
    }
    return nullptr;
}

namespace {

bool measureSpace(QChar c) {
    switch (c.unicode()) {
    case ' ': case '\t': case '\n': case '\r': case '\f': case '\v': case 0x00A0: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

// The widest of the pieces of `text` between separators (empty pieces skipped), each as `width` gives it.
template <typename Separator, typename Width>
double widestPiece(const QString &text, Separator separator, Width width) {
    double widest = 0;
    qsizetype start = 0;
    const qsizetype n = text.size();
    // The loop goes one past the end so that the last piece is closed like one before a separator.
    // The test for i < n comes first, so the text is not read there. For "ab  cde" the pieces are
    // "ab" and "cde"; the empty one between the spaces is skipped.
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && !separator(text[i]))
            continue;
        if (i > start)
            widest = std::max(widest, width(text.mid(start, i - start)));
        start = i + 1;
    }
    return widest;
}

} // namespace

// Returns the widest line and the widest word of a text, without padding. Results are kept by
// weight and text, since the same text is wider in a header cell.
std::pair<double, double> TableBlock::measureText(const QString &text, bool header) {
    const QString key = QString::number(header ? 600 : 400) + QStringLiteral("|10|") + text;
    const auto it = m_measureCache.constFind(key);
    if (it != m_measureCache.constEnd())
        return *it;
    EditorTextStyle style = m_scope->theme.body();
    // The first measure records which family the widths belong to; restyle compares against it to
    // see whether they still hold.
    if (m_measuredFamily.isEmpty())
        m_measuredFamily = style.font().family();
    style.size = 13.5;
    style.letterSpacing = 0;
    style.lineHeight = 1.6;
    style.weight = header ? 600 : 400;
    // The metrics of the two weights are kept while the font stays the same.
    std::optional<std::pair<QFont, QFontMetricsF>> &held = m_metrics[header ? 1 : 0];
    QHash<QString, double> &words = m_wordWidths[header ? 1 : 0];
    // Only the body's families vary between looks; the font is made again when they change.
    QStringList &families = m_metricsFamilies[header ? 1 : 0];
    const QStringList bodyFamilies = QStringList{style.family} + style.fallbacks;
    // Comparing the family names avoids making a font for each measured text. When the names
    // differ but give an equal font, the metrics and the word widths stay.
    if (!held || families != bodyFamilies) {
        const QFont font = style.font();
        families = bodyFamilies;
        if (!held || held->first != font) {
            held.emplace(font, QFontMetricsF(font));
            words.clear();
        }
    }
    const QFontMetricsF &metrics = held->second;
    const auto keep = [this, &key](std::pair<double, double> measure) {
        // The store is emptied as a whole past 2000 texts, which bounds its size while much text
        // is typed; later measures fill it again. The word widths are bounded the same way at
        // 4000.
        if (m_measureCache.size() > 2000)
            m_measureCache.clear();
        m_measureCache.insert(key, measure);
        return measure;
    };
    // The words of a table repeat from cell to cell: each is shaped once.
    const auto wordWidth = [&metrics, &words](const QString &piece) {
        const auto known = words.constFind(piece);
        if (known != words.constEnd())
            return *known;
        if (words.size() > 4000)
            words.clear();
        return *words.insert(piece, metrics.horizontalAdvance(piece));
    };
    // A text of one word is its own widest line.
    if (std::none_of(text.begin(), text.end(), measureSpace)) {
        // An empty text also comes this way and gives 0 for both, so its cell asks for no more
        // than its padding.
        const double word = widestPiece(text, measureSpace, wordWidth);
        return keep({word, word});
    }
    const double line = widestPiece(text, [](QChar c) { return c == QLatin1Char('\n'); },
                                    [&metrics](const QString &piece) { return metrics.horizontalAdvance(piece); });
    // No word is wider than the line it is on: when the widest line fits the narrowest column, the
    // words cannot widen one and are not shaped apart (most cells of most tables).
    if (line <= kTableColumnFloor - kTableCellPadding)
        return keep({line, line});
    return keep({line, widestPiece(text, measureSpace, wordWidth)});
}

// Two results are kept, because a resize asks for the height at the coming width while the present
// width is still in use. A hit returns without touching m_cellMeasures.
std::vector<double> TableBlock::widthsFor(const BlockPtr &table, const TableLayout &layout, double width) {
    // A table is replaced, never changed: the same table in the same room has the same widths (the
    // row asks for its height at its new width before the table is laid out there).
    const double room = avail(width);
    for (const KeptWidths &kept : m_keptWidths)
        if (kept.table == table && kept.room == room)
            return kept.widths;
    // Cells are replaced, never changed, so a cell measured last time needs no new look at its text;
    // only this table's present cells are kept.
    QHash<const BlockNode *, std::pair<BlockPtr, std::pair<double, double>>> measured;
    measured.reserve(m_cellMeasures.size());
    auto widths = tableColumnWidths(*table, layout, room, [this, &measured](const BlockPtr &cell, bool header) {
        const auto it = m_cellMeasures.constFind(cell.get());
        const std::pair<double, double> result =
            it != m_cellMeasures.constEnd() ? it->second : measureText(cell->plainText(), header);
        // The block is stored beside its measure to keep it alive. The key is a raw pointer, and a
        // freed cell's address could otherwise come back as that of another cell with other text.
        measured.insert(cell.get(), {cell, result});
        return result;
    });
    // Replaced only after the pass, since the callback above reads the old measures while it fills
    // the new ones. Cells that are no longer in the table drop out this way.
    m_cellMeasures = std::move(measured);
    m_keptWidths[1] = std::move(m_keptWidths[0]);
    m_keptWidths[0] = {table, room, widths};
    return widths;
}

// The cell's widest line and the font it was measured in, for the one-line shortcut of a resting
// cell. A cell replaced while the column widths were kept has no measure; null then makes the cell
// lay its text out.
std::optional<TableCellView::MeasuredLine> TableBlock::measuredLine(const BlockNode &cell) const {
    const auto it = m_cellMeasures.constFind(&cell);
    const auto &metrics = m_metrics[cell.type() == BlockType::tableHeader ? 1 : 0];
    if (it == m_cellMeasures.constEnd() || !metrics)
        return std::nullopt;
    return TableCellView::MeasuredLine{it->second.first, metrics->first};
}

QColor TableBlock::headerFill() const {
    const ZidurezPalette &pal = m_scope->theme.palette();
    return mvBlendOver(mvWithOpacity(pal.text, pal.isDark ? 0.09 : 0.055), pal.surface);
}

// Brings the widgets in line with the current table. Widths are measured first, then cells, grid
// and decoration are updated, and the layout and placing come once at the end. m_syncing stays set
// until just before placeView, which returns at once while it is on.
void TableBlock::sync(bool remeasure) {
    // A cell resized before the sync (a restyle) is laid out by it, with those it resizes.
    m_syncing = true;
    listenTick();
    const BlockPtr table = currentTable();
    m_synced = table;
    // The table has left the document. Its cells go, and the emptied layout makes heightForWidth
    // answer 0, so the row closes up. The flags are reset here because this path leaves before the
    // end of the method.
    if (!table) {
        m_layout = {};
        for (TableCellView *cell : std::as_const(m_cells)) {
            m_grid->remove(cell);
            cell->deleteLater();
            cell->hide();
        }
        m_cells.clear();
        m_lastWidths.clear();
        m_cellResized = false;
        m_syncing = false;
        m_view->hide();
        m_bar->hide();
        updateGeometry();
        emit heightChanged();
        return;
    }
    m_view->show();
    TableLayout layout = tableLayoutOf(*table);
    bool shapeChanged = layout.columns != m_layout.columns || layout.rows != m_layout.rows ||
                              layout.valid != m_layout.valid || layout.origins != m_layout.origins;
    // Before the first layout there is no width, so a room of 680 between the insets is assumed;
    // the first resize syncs again with the real one.
    const double w = width() > 0 ? width() : m_leading + m_trailing + 680;
    // Typing only changes text: the widths then follow after a pause (the table tick), not per key.
    std::vector<qint64> shape;
    // The shape lists, for each row, the number of cells, and for each cell its type, spans and
    // stored widths. Text is not in it, so typing leaves it equal. The -1 tells a cell without a
    // stored list from one whose list is empty.
    for (const BlockPtr &row : table->children()) {
        shape.push_back(row->children().size());
        for (const BlockPtr &cell : row->children()) {
            const auto stored = cell->colwidth();
            shape.insert(shape.end(), {qint64(cell->type()), cell->colspan(), cell->rowspan(),
                                       stored ? qint64(stored->size()) : -1});
            if (stored)
                shape.insert(shape.end(), stored->begin(), stored->end());
        }
    }
    if (shape != m_shape)
        shapeChanged = true;
    m_shape = std::move(shape);
    if (remeasure || shapeChanged || m_lastWidths.empty() || w != m_widthsFor) {
        // Has to run before syncCells, which hands each cell its measure from this pass.
        m_lastWidths = widthsFor(table, layout, w);
        m_widthsFor = w;
    }
    // Set before syncCells and decorate, which read the slots and the numbers of rows and columns
    // from it.
    m_layout = std::move(layout);
    syncCells(*table);
    m_grid->setWidths(m_lastWidths);
    m_grid->setRows(m_layout.rows);
    m_grid->setGutter(gutter());
    // decorate can place handles and buttons in the grid, so it comes before the check whether a
    // layout is pending.
    decorate();
    // Text typed into a cell leaves the grid as it is unless the cell's height changed.
    if (m_cellResized || m_grid->layoutPending())
        m_grid->relayout();
    m_cellResized = false;
    m_syncing = false;
    placeView();
}

// Gives each cell block a view, keeping the view of a block id already shown, so that a caret
// survives an edit elsewhere in the table. The old views are a working copy: what nobody takes
// from it is removed at the end.
void TableBlock::syncCells(const BlockNode &table) {
    NativeEditorController &c = *m_scope->controller;
    const auto tablePath = c.index().pathOf(tableId());
    const QColor fill = headerFill();
    QHash<qint64, TableCellView *> old = m_cells;
    QHash<qint64, TableCellView *> next;
    const Blocks &rows = table.children();
    for (int r = 0; r < rows.size(); ++r) {
        const Blocks &cells = rows[r]->children();
        for (int i = 0; i < cells.size(); ++i) {
            const auto slot = m_layout.slotOf(cellPosition(r, i));
            // A cell without a slot is passed over before its view is taken, so a view it had
            // stays in the old set and is removed below.
            if (!slot)
                continue;
            const BlockPtr &cell = cells[i];
            TableCellView *view = old.take(cell->id());
            if (!view) {
                view = new TableCellView(*m_scope, m_grid);
                connect(view, &TableCellView::heightChanged, this, [this] {
                    // During a sync the change is only noted, and the one layout at its end covers
                    // all cells. At other times, as when a line wraps while typing, the grid is
                    // laid out straight away.
                    if (m_syncing)
                        m_cellResized = true;
                    else
                        m_grid->relayout();
                });
            }
            BlockPath path = tablePath.value_or(BlockPath{});
            path << r << i;
            view->setCell(cell, path, measuredLine(*cell));
            const QPoint span = tableCellSpan(*cell, m_layout, *slot);
            // The placement is made afresh each time, so a cell that stops being a header loses
            // its fill.
            GridPlacement placement;
            placement.row = slot->y();
            placement.column = slot->x();
            placement.columnSpan = span.x();
            placement.rowSpan = span.y();
            if (cell->type() == BlockType::tableHeader)
                placement.fill = fill;
            m_grid->place(view, placement);
            next.insert(cell->id(), view);
        }
    }
    for (TableCellView *view : std::as_const(old)) {
        m_grid->remove(view);
        view->hide();
        view->deleteLater();
    }
    m_cells = std::move(next);
}

// Follows the tick of the table now shown. The notifiers are compared by address; when the block
// has come to show another table, the listener is taken off the old tick before m_tick changes.
void TableBlock::listenTick() {
    ValueNotifier<int> &tick = m_scope->controller->tableTick(tableId());
    if (&tick == m_tick)
        return;
    if (m_tick)
        m_tick->removeListener(m_tickListener);
    m_tick = &tick;
    QPointer<TableBlock> self(this);
    m_tickListener = tick.addListener([self] {
        if (self)
            self->textChanged();
    });
}

// Each tick drops the waiting timer and starts a new one, so the measure runs kRemeasureMs after
// the last change and not once per key.
void TableBlock::textChanged() {
    m_debounce.reset();
    QPointer<TableBlock> self(this);
    m_debounce = NativeEditorShared::of(this).clock().singleShot(std::chrono::milliseconds(kRemeasureMs), [self] {
        if (self)
            self->remeasure();
    });
}

// Checks whether typing has changed the column widths and syncs only then. The sync finds the
// widths just computed among the kept ones, so with the same width the table is not measured
// twice.
void TableBlock::remeasure() {
    if (m_disposed)
        return;
    const BlockPtr table = currentTable();
    if (!table)
        return;
    ++m_remeasures;
    const TableLayout layout = tableLayoutOf(*table);
    const double w = width() > 0 ? width() : m_widthsFor;
    std::vector<double> widths = widthsFor(table, layout, w);
    if (widths == m_lastWidths)
        return;
    sync(true);
}

double TableBlock::gridHeight() const { return m_grid->measuredSize().height(); }

// Places the clipping view, the grid inside it and the scroll bar, using the size the grid has
// measured. It runs after each sync, on scrolling and when the grid's size changes.
void TableBlock::placeView() {
    if (m_syncing)
        return;
    const QMarginsF g = gutter();
    const QSizeF box = m_grid->measuredSize();
    // The part of the inset that the gutter does not cover. A leading of 40 with a gutter of 28
    // leaves 12, so the cells themselves begin at 40.
    const double marginLeft = std::max(m_leading - g.left(), 0.0);
    const double marginRight = std::max(m_trailing - g.right(), 0.0);
    const double content = marginLeft + box.width() + marginRight;
    const double w = width();
    // Half a pixel of tolerance keeps rounding from bringing up a scroll bar for a table that
    // fits.
    const bool overflow = !m_layout.origins.isEmpty() && content > w + 0.5;
    const int gridH = int(std::ceil(box.height()));
    if (overflow) {
        m_bar->setRange(0, int(std::ceil(content - w)));
        m_bar->setPageStep(std::max(1, int(w)));
        m_bar->setSingleStep(20);
    } else {
        m_bar->setRange(0, 0);
    }
    // Read after the range is set, because setRange pulls the value into the new range when the
    // table has become narrower.
    const double scroll = overflow ? m_bar->value() : 0;
    m_view->setGeometry(0, 0, int(w), gridH);
    m_grid->setGeometry(int(std::lround(marginLeft - scroll)), 0, int(std::ceil(box.width())), gridH);
    if (overflow) {
        m_bar->setGeometry(0, gridH, int(w), 10);
        m_bar->show();
    } else {
        m_bar->hide();
    }
    // The height depends on the grid and on whether the bar is there. Scrolling passes through
    // here at each step and must not make the editor lay its rows out again.
    const bool heightChange = overflow != m_overflow || gridH != m_lastGridHeight;
    m_overflow = overflow;
    m_lastGridHeight = gridH;
    updateFade();
    // updateFade places the strips itself when the fades change. This call covers the other case:
    // equal fades, but a new width or height of the table.
    placeFades(false);
    if (heightChange) {
        updateGeometry();
        emit heightChanged();
    }
}

// A fade is as wide as the distance still to scroll on its side, up to kFade. Scrolled 5 pixels
// from the start the left fade is 5 wide, and at the very start there is none.
void TableBlock::updateFade() {
    double left = 0;
    double right = 0;
    if (m_overflow) {
        left = std::clamp(double(m_bar->value() - m_bar->minimum()), 0.0, kFade);
        right = std::clamp(double(m_bar->maximum() - m_bar->value()), 0.0, kFade);
    }
    if (left == m_fadeLeft && right == m_fadeRight)
        return;
    m_fadeLeft = left;
    m_fadeRight = right;
    placeFades(true);
}

// The strips are made when first needed and then hidden and shown. With changed set a strip is
// repainted even if its size stays, because its picture depends on the scroll position too.
void TableBlock::placeFades(bool changed) {
    const double sides[2] = {m_fadeLeft, m_fadeRight};
    for (int i = 0; i < 2; ++i) {
        const int w = int(std::ceil(sides[i]));
        if (w <= 0) {
            if (m_fades[i])
                m_fades[i]->hide();
            continue;
        }
        if (!m_fades[i])
            m_fades[i] = new FadeStrip(this, i == 0);
        // The 10 is the scroll bar's height, as set in placeView and counted in heightForWidth.
        const int h = m_lastGridHeight + (m_overflow ? 10 : 0);
        m_fades[i]->setGeometry(i == 0 ? 0 : width() - w, 0, w, h);
        if (m_fades[i]->isHidden()) {
            m_fades[i]->raise();
            m_fades[i]->show();
        } else if (changed) {
            m_fades[i]->update();
        }
    }
}

// For the present width it answers from the last layout. For another width it works out the
// columns and measures the cells there, and it must reach the height that sync and placeView would
// then produce, or the row would get the wrong room.
int TableBlock::heightForWidth(int width) const {
    if (m_layout.origins.isEmpty() && m_layout.rows == 0)
        return 0;
    if (width == this->width() || width <= 0)
        return m_lastGridHeight + (m_overflow ? 10 : 0);
    // Another width: measure what the grid would be there without touching the widgets.
    const BlockPtr table = currentTable();
    if (!table)
        return 0;
    // The cast only lets widthsFor fill its stores; nothing visible changes.
    auto *self = const_cast<TableBlock *>(this);
    const std::vector<double> widths = self->widthsFor(table, m_layout, width);
    const QMarginsF g = gutter();
    // Starts at the 2 pixels that tableColumnWidths kept out of the room.
    double sum = 2;
    for (double cw : widths)
        sum += cw;
    const double content = std::max(m_leading - g.left(), 0.0) + g.left() + sum + g.right() +
                           std::max(m_trailing - g.right(), 0.0);
    // The same test, with the same half pixel, as the overflow check in placeView.
    const int bar = content > width + 0.5 ? 10 : 0;
    // Columns as wide as the grid has them now (a table too wide for both widths keeps its columns)
    // make the grid as high as it is.
    if (table == m_synced && !m_syncing && !m_grid->layoutPending() && widths == m_grid->widths() &&
        g == m_grid->gutter() && m_layout.rows == m_grid->rows())
        return int(std::ceil(m_grid->measuredSize().height())) + bar;
    std::vector<GridPlacement> placements;
    std::vector<TableCellView *> views;
    const Blocks &rows = table->children();
    for (int r = 0; r < rows.size(); ++r)
        for (int i = 0; i < rows[r]->children().size(); ++i) {
            const BlockPtr &cell = rows[r]->children()[i];
            const auto slot = m_layout.slotOf(cellPosition(r, i));
            TableCellView *view = m_cells.value(cell->id());
            if (!slot || !view)
                continue;
            const QPoint span = tableCellSpan(*cell, m_layout, *slot);
            placements.push_back({GridSlot::cell, slot->y(), slot->x(), span.y(), span.x(), std::nullopt});
            // The two lists run in parallel, since measureGrid asks for a cell's height by its
            // index in the placements. A cell without a slot or a view is therefore left out of
            // both.
            views.push_back(view);
        }
    const GridLines lines = measureGrid(widths, m_layout.rows, g, placements, [&views](size_t i, double w) -> double {
        return views[i]->heightForWidth(int(std::lround(w)));
    });
    const double gridH = g.top() + (lines.y.back() - lines.y.front()) + 2 + g.bottom();
    return int(std::ceil(gridH)) + bar;
}

QSize TableBlock::sizeHint() const {
    const int w = width() > 0 ? width() : 680;
    return {w, heightForWidth(w)};
}

// A new width can change the column widths, so it needs a sync, which also places the view. A
// change of height alone needs only the placing.
void TableBlock::resizeEvent(QResizeEvent *event) {
    if (event->size().width() != event->oldSize().width() && !m_layout.origins.isEmpty()) {
        sync(false);
        return;
    }
    placeView();
}

// Scrolls just far enough to bring a rectangle, given in global coordinates, clear of the faded
// edges. A table that fits has nothing to scroll.
void TableBlock::revealRect(const QRectF &globalRect) {
    if (!m_overflow || m_view->width() <= 0)
        return;
    const double left = m_view->mapFromGlobal(globalRect.topLeft()).x();
    const double right = left + globalRect.width();
    const double before = left - kFade;
    const double after = right + kFade - m_view->width();
    int target = m_bar->value();
    // A part hidden on the left comes first. On the right the step is limited by the room before
    // the left edge: with 50 to go and 30 of room it moves 30, so a rectangle wider than the view
    // keeps its beginning in sight.
    if (before < 0)
        target += int(std::floor(before));
    else if (after > 0)
        target += int(std::ceil(std::min(after, before)));
    // Tested before the target is moved to an end; otherwise a rectangle already in view would
    // still make the table jump when it is near that end.
    if (target == m_bar->value())
        return;
    // Near an end the fade there shrinks to nothing, so the grid goes all the way to that end.
    if (target < m_bar->minimum() + kFade)
        target = m_bar->minimum();
    else if (target > m_bar->maximum() - kFade)
        target = m_bar->maximum();
    m_bar->setValue(target);
}

void TableBlock::wheelEvent(QWheelEvent *event) {
    const QPoint delta = event->angleDelta();
    // Only a mostly sideways movement scrolls the table, by half the delta: 120 moves it 60
    // pixels. Everything else goes to the base class, which ignores it, so the surrounding page
    // can scroll.
    if (m_overflow && delta.x() != 0 && std::abs(delta.x()) >= std::abs(delta.y())) {
        m_bar->setValue(m_bar->value() - delta.x() / 2);
        event->accept();
        return;
    }
    QWidget::wheelEvent(event);
}

// ---- decoration and hover ------------------------------------------------------------------------

QWidget *TableBlock::handle(GridSlot slot) const { return m_gutterChildren.value(int(slot)); }

// Works out which row and column are marked and draws everything that depends on it: selection,
// drag band, handles, plus buttons and corner. It runs on each change of caret, selection, hover
// or drop target, so it reuses the widgets it made.
void TableBlock::decorate() {
    if (m_disposed)
        return;
    NativeEditorController &c = *m_scope->controller;
    const ZidurezPalette &pal = m_scope->theme.palette();
    const auto &active = c.activeCell().value();
    const bool caretIn = active && active->tableId == tableId();
    // A copy, so that a selection in another table can be dropped here without changing the
    // controller's.
    std::optional<TableSelection> selection = c.tableSelection().value();
    if (selection && selection->tableId != tableId())
        selection.reset();
    std::optional<int> row;
    std::optional<int> col;
    // Without a drag the caret decides, then the hovered cell, then the selection's first row and
    // column. During a drag the dragged line is fixed, whatever the caret or pointer does.
    if (!m_lineDrag) {
        if (caretIn) {
            row = active->row;
            col = active->col;
        } else if (m_hover) {
            row = m_hover->y();
            col = m_hover->x();
        } else if (selection) {
            row = selection->rect.top;
            col = selection->rect.left;
        }
    } else if (m_lineDrag->isRow) {
        row = m_lineDrag->index;
        col = caretIn ? active->col : 0;
    } else {
        col = m_lineDrag->index;
        row = active ? active->row : 0;
    }
    // The caret, the hover and the drag can still name a line that has since been deleted; the
    // clamp keeps the marks inside the table.
    if (row)
        row = std::clamp(*row, 0, std::max(m_layout.rows - 1, 0));
    if (col)
        col = std::clamp(*col, 0, std::max(m_layout.columns - 1, 0));
    const bool shown = m_handles && c.editable() && row && col;
    // The rectangle's bottom and right are exclusive: a selection of rows 1 to 2 has top 1 and
    // bottom 3.
    const bool rowSelected = selection && selection->kind == QLatin1String("row") && row &&
                             selection->rect.top <= *row && *row < selection->rect.bottom;
    const bool colSelected = selection && selection->kind == QLatin1String("col") && col &&
                             selection->rect.left <= *col && *col < selection->rect.right;
    const bool tableSelected = selection && selection->kind == QLatin1String("all");
    GridDecor decor;
    decor.line = pal.rowLine();
    decor.accent = pal.accent;
    decor.selectionFill = mvWithOpacity(pal.accent, pal.isDark ? 0.16 : 0.09);
    decor.bandFill = mvWithOpacity(pal.surface, 0.6);
    // During a drag the band stands for the moved lines, so the selection's own drawing is left
    // out.
    if (selection && !m_lineDrag)
        decor.selection = selection->rect;
    if (m_lineDrag) {
        const LineGroup &g = m_lineDrag->group;
        if (m_lineDrag->isRow) {
            // The group's end is inclusive and the rectangle's is not, hence the added 1: rows 1
            // to 2 give a band from 1 to 3.
            decor.band = TableRect{0, g.start, m_layout.columns, g.end + 1};
            decor.dropRow = m_lineDrag->target;
        } else {
            decor.band = TableRect{g.start, 0, g.end + 1, m_layout.rows};
            decor.dropColumn = m_lineDrag->target;
        }
    }
    m_grid->setDecor(decor);
    m_grid->setActive(row, col);

    const bool english = editorEnglish(this);
    const qint64 id = tableId();
    QPointer<TableBlock> self(this);
    // Makes a gutter widget the first time it is needed and returns that one afterwards. Each slot
    // is filled by a single kind of maker, which is what makes the casts below valid.
    auto ensure = [&](GridSlot slot, auto make) -> QWidget * {
        QWidget *w = m_gutterChildren.value(int(slot));
        if (!w) {
            w = make();
            m_gutterChildren.insert(int(slot), w);
            GridPlacement placement;
            placement.slot = slot;
            m_grid->place(w, placement);
        }
        return w;
    };
    // Leaves a slot empty if its widget has not been made, so hiding does not create anything.
    // Hiding a handle in the middle of a gesture cancels that gesture.
    auto setShown = [&](GridSlot slot, bool visible) {
        if (QWidget *w = m_gutterChildren.value(int(slot)))
            w->setVisible(visible);
    };
    if (shown) {
        // The row and the column handle differ only in their look and the kind of line they work on.
        const auto lineHandle = [&](bool isRow) {
            auto *h = isRow ? new TableHandle(*m_scope, QSize(24, 30), QRectF(6, 4, 12, 22), false, m_grid)
                          : new TableHandle(*m_scope, QSize(34, 25), QRectF(6, (25 - 12) / 2.0 * 1.55, 22, 12), true, m_grid);
            // One handle serves whichever line is marked, so the index is read from the grid when
            // the gesture happens and is not captured when the handle is made.
            const auto active = [isRow](const TableBlock &t) { return isRow ? t.m_grid->activeRow() : t.m_grid->activeCol(); };
            h->onTap = [self, isRow, active] {
                if (self && active(*self))
                    self->lineMenu(*active(*self), isRow);
            };
            h->onDragStart = [self, isRow, active](QPointF at) {
                if (self && active(*self))
                    self->startLine(*active(*self), at, isRow);
            };
            h->onDragUpdate = [self](QPointF at) {
                if (self)
                    self->moveLine(at);
            };
            h->onDragEnd = [self] {
                if (self)
                    self->endLine(true);
            };
            h->onDragCancel = [self] {
                if (self)
                    self->endLine(false);
            };
            return h;
        };
        auto *rowHandle = static_cast<TableHandle *>(ensure(GridSlot::rowHandle, [&] { return lineHandle(true); }));
        rowHandle->setObjectName(QStringLiteral("table-row-handle-") + QString::number(id));
        rowHandle->setAccessibleName(editorText(english, "Row: options and move", "Fila: opciones y mover"));
        rowHandle->setActive(rowSelected || (m_lineDrag && m_lineDrag->isRow));
        auto *colHandle = static_cast<TableHandle *>(ensure(GridSlot::colHandle, [&] { return lineHandle(false); }));
        colHandle->setObjectName(QStringLiteral("table-col-handle-") + QString::number(id));
        colHandle->setAccessibleName(editorText(english, "Column: options and move", "Columna: opciones y mover"));
        colHandle->setActive(colSelected || (m_lineDrag && !m_lineDrag->isRow));
        setShown(GridSlot::rowHandle, true);
        setShown(GridSlot::colHandle, true);
    } else {
        setShown(GridSlot::rowHandle, false);
        setShown(GridSlot::colHandle, false);
    }
    // The plus buttons need the caret in the table; hovering shows just the handles.
    const bool plus = shown && caretIn;
    if (plus) {
        auto *addColumn = static_cast<PlusButton *>(ensure(GridSlot::addColumn, [&] {
            auto *b = new PlusButton(*m_scope, QStringLiteral("table-add-column"), m_grid);
            b->onTap = [self] {
                if (self)
                    self->append(false);
            };
            return b;
        }));
        addColumn->setToolTip(editorText(english, "Add column at the end", "Añadir columna al final"));
        addColumn->setAccessibleName(addColumn->toolTip());
        auto *addRow = static_cast<PlusButton *>(ensure(GridSlot::addRow, [&] {
            auto *b = new PlusButton(*m_scope, QStringLiteral("table-add-row"), m_grid);
            b->onTap = [self] {
                if (self)
                    self->append(true);
            };
            return b;
        }));
        addRow->setToolTip(editorText(english, "Add row at the end", "Añadir fila al final"));
        addRow->setAccessibleName(addRow->toolTip());
    }
    setShown(GridSlot::addColumn, plus);
    setShown(GridSlot::addRow, plus);
    if (shown) {
        const QMarginsF g = gutter();
        // A handle's size is fixed when it is made, and the corner's follows the gutter: a leading
        // of 20 gives a box of 20 by 24. When the insets change, the old corner is taken out and a
        // new one made.
        const QSize box(int(g.left()), int(g.top() + 4));
        if (QWidget *old = m_gutterChildren.value(int(GridSlot::corner)); old && old->size() != box) {
            m_grid->remove(old);
            m_gutterChildren.remove(int(GridSlot::corner));
            old->hide();
            old->deleteLater();
        }
        auto *corner = static_cast<TableHandle *>(ensure(GridSlot::corner, [&] {
            auto *h = new TableHandle(*m_scope, box, QRectF((box.width() - 16) / 2.0, (box.height() - 16) / 2.0, 16, 16),
                                      false, m_grid);
            h->onTap = [self] {
                if (self)
                    self->tableMenu();
            };
            // Dragging the corner moves the whole table as a block, so it goes to the hub that all
            // rows share and not to the table's own line drag.
            h->onDragStart = [self](QPointF at) {
                if (self && self->m_scope->hub)
                    self->m_scope->hub->start(self->tableUnit(), at);
            };
            h->onDragUpdate = [self](QPointF at) {
                if (self && self->m_scope->hub)
                    self->m_scope->hub->update(at);
            };
            h->onDragEnd = [self] {
                if (self && self->m_scope->hub)
                    self->m_scope->hub->end();
            };
            h->onDragCancel = [self] {
                if (self && self->m_scope->hub)
                    self->m_scope->hub->cancel();
            };
            return h;
        }));
        corner->setObjectName(QStringLiteral("table-handle-") + QString::number(id));
        corner->setAccessibleName(editorText(english, "Table: select, move and more", "Tabla: seleccionar, mover y más"));
        corner->setActive(tableSelected);
    }
    setShown(GridSlot::corner, shown);
    // Stacking: the table handle is the last child and sits on top.
    for (GridSlot slot : {GridSlot::rowHandle, GridSlot::colHandle, GridSlot::addColumn, GridSlot::addRow, GridSlot::corner})
        if (QWidget *w = m_gutterChildren.value(int(slot)))
            w->raise();
}

// Outside the cells the last hovered cell stays. The handles lie in the gutter, and they would
// vanish on the way to them if leaving the cells cleared the hover.
void TableBlock::onHover(QPointF globalPosition) {
    if (m_lineDrag || !m_handles || !m_grid->laidOut())
        return;
    const QPointF local = m_grid->mapFromGlobal(globalPosition);
    if (!m_grid->gridRect().contains(local))
        return;
    const QPoint cell(m_grid->colAt(local.x()), m_grid->rowAt(local.y()));
    // The mouse moves far more often than it changes cell, so decorate is spared for moves within
    // one.
    if (m_hover == cell)
        return;
    m_hover = cell;
    decorate();
}

bool TableBlock::eventFilter(QObject *watched, QEvent *event) {
    // Moves go to the field or handle under the pointer and not to this block, so they are watched
    // at the application and picked out when the receiver lies inside the table. The event is
    // passed on as usual.
    if (QWidget *widget = event->type() == QEvent::MouseMove ? widgetOrNull(watched) : nullptr;
        widget && isAncestorOf(widget))
        onHover(static_cast<QMouseEvent *>(event)->globalPosition());
    return QWidget::eventFilter(watched, event);
}

bool TableBlock::event(QEvent *event) {
    switch (event->type()) {
    case QEvent::Enter:
        // The filter sees every event of the application, so it is installed only while the
        // pointer is over this table.
        if (m_handles)
            qApp->installEventFilter(this);
        break;
    case QEvent::Leave:
        qApp->removeEventFilter(this);
        // During a line drag the pointer may leave the table; the hover is then left for the drag
        // to finish.
        if (!m_lineDrag && m_hover) {
            m_hover.reset();
            decorate();
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// ---- menus and line moves -----------------------------------------------------------------------

qint64 TableBlock::tableUnit() const {
    // A table without a unit of its own in the index is moved under its own id.
    const UnitRefPtr unit = m_scope->controller->index().unitOf(tableId());
    return unit ? unit->id : tableId();
}

// Puts the caret into the table before a menu opens, unless it is already there with the focus.
// The given cell is clamped into the grid, and the caret goes to the start of its first text
// block; with a malformed table nothing happens.
void TableBlock::ensureCaret(int row, int column) {
    NativeEditorController &c = *m_scope->controller;
    const auto &active = c.activeCell().value();
    if (active && active->tableId == tableId() && c.hasFocus())
        return;
    const BlockPtr table = currentTable();
    if (!table)
        return;
    const TableMap map = TableMap::of(*table);
    if (!map.valid())
        return;
    const int pos = map.at(std::clamp(row, 0, map.height - 1), std::clamp(column, 0, map.width - 1));
    if (pos < 0)
        return;
    const BlockPtr first = firstTextblock(TableMap::cellOf(*table, pos));
    if (first)
        c.focusBlock(first->id(), 0);
}

// Adds after the last row or column, wherever the caret is. The operation needs a valid map to
// name that line, so a malformed table gets a message instead.
void TableBlock::append(bool row) {
    NativeEditorController &c = *m_scope->controller;
    const BlockPtr table = currentTable();
    if (!table)
        return;
    const TableMap map = TableMap::of(*table);
    if (!map.valid()) {
        c.notify(QStringLiteral("table-malformed"));
        return;
    }
    c.tableAction(tableId(), row ? TableOp::addRowAfter : TableOp::addColumnAfter,
                  row ? map.rowRect(map.height - 1) : map.colRect(map.width - 1));
}

// Selects the table and opens its menu. Copy, cut, duplicate and delete stay available for a
// malformed table; the header switches get an action only with a valid map.
void TableBlock::tableMenu() {
    NativeEditorController &c = *m_scope->controller;
    const BlockPtr table = currentTable();
    if (!table)
        return;
    ensureCaret(0, 0);
    const TableMap map = TableMap::of(*table);
    const bool valid = map.valid();
    const qint64 id = tableId();
    if (valid)
        c.selectTable(id, map.all(), QStringLiteral("all"));
    const bool english = editorEnglish(this);
    // The menu's actions hold the controller, weakly, and the table's id, so they still work if
    // this widget is replaced while the menu is open.
    QPointer<NativeEditorController> ctrl(&c);
    auto act = [ctrl, id](TableOp op, TableRect rect) {
        return [ctrl, id, op, rect] {
            if (ctrl)
                ctrl->tableAction(id, op, rect);
        };
    };
    QList<PopItem> items;
    PopItem copy{QStringLiteral("table-copy"), 0xE09E, editorText(english, "Copy table", "Copiar tabla")};
    copy.action = [ctrl, id] {
        if (ctrl)
            ctrl->copyTable(id);
    };
    PopItem cut{QStringLiteral("table-cut"), 0xE14E, editorText(english, "Cut table", "Cortar tabla")};
    cut.action = [ctrl, id] {
        if (ctrl)
            ctrl->copyTable(id, true);
    };
    PopItem duplicate{QStringLiteral("table-duplicate"), 0xE3FD, editorText(english, "Duplicate table", "Duplicar tabla")};
    duplicate.action = act(TableOp::duplicateTable, {0, 0, map.width, map.height});
    PopItem headerRow{QStringLiteral("table-header-row"), 0xE435, editorText(english, "Header row", "Fila de encabezado")};
    headerRow.divider = true;
    headerRow.toggle = headerRowEnabled(*table);
    if (valid)
        headerRow.action = act(TableOp::toggleHeaderRow, map.rowRect(0));
    PopItem headerCol{QStringLiteral("table-header-col"), 0xE12A,
                      editorText(english, "Header column", "Columna de encabezado")};
    headerCol.toggle = headerColumnEnabled(*table);
    if (valid)
        headerCol.action = act(TableOp::toggleHeaderColumn, map.colRect(0));
    PopItem remove{QStringLiteral("table-delete"), 0xE18E, editorText(english, "Delete table", "Eliminar tabla")};
    remove.divider = true;
    remove.danger = true;
    remove.action = act(TableOp::deleteTable, valid ? map.all() : TableRect{0, 0, 0, 0});
    items << copy << cut << duplicate << headerRow << headerCol << remove;
    const QString size = QString::number(map.height) + QStringLiteral(" × ") + QString::number(map.width);
    const QString title = (english ? QStringLiteral("Table ") : QStringLiteral("Tabla ")) + size;
    // On closing, the selection is cleared only if it is still the whole of this table. An action
    // may have selected something else by then, and that stays.
    PopMenu::show(this, globalRectOf(handle(GridSlot::corner)), items, title, [ctrl, id] {
        if (!ctrl)
            return;
        const auto &sel = ctrl->tableSelection().value();
        if (sel && sel->tableId == id && sel->kind == QLatin1String("all"))
            ctrl->clearTableSelection();
    });
}

namespace {

// One entry of a row's or a column's menu: its name, icon and English and Spanish texts.
struct LineMenuEntry {
    const char *id;
    char32_t icon;
    const char *text[2];
};

// What tells a row's menu from a column's: its entries, title and the operations on its kind of line.
struct LineMenuKind {
    const char *kind; // the table selection's kind
    LineMenuEntry insertBefore;
    LineMenuEntry insertAfter;
    LineMenuEntry firstHeader;
    LineMenuEntry moveBefore;
    LineMenuEntry moveAfter;
    LineMenuEntry remove;
    const char *title[2];
    TableOp addBefore;
    TableOp addAfter;
    TableOp toggleFirstHeader;
    TableOp deleteLine;
};

// The values are matched to LineMenuKind by position, so their order must follow its members. The
// first string is the kind that selectTable stores and decorate compares with.
const LineMenuKind kRowMenu{"row",
                            {"row-above", 0xE592, {"Insert row above", "Insertar fila arriba"}},
                            {"row-below", 0xE591, {"Insert row below", "Insertar fila abajo"}},
                            {"row-header", 0xE435, {"Header row", "Fila de encabezado"}},
                            {"row-up", 0xE04A, {"Move up", "Mover arriba"}},
                            {"row-down", 0xE042, {"Move down", "Mover abajo"}},
                            {"row-delete", 0xE18E, {"Delete row", "Eliminar fila"}},
                            {"Row ", "Fila "},
                            TableOp::addRowBefore, TableOp::addRowAfter, TableOp::toggleHeaderRow, TableOp::deleteRow};

const LineMenuKind kColumnMenu{"col",
                               {"col-left", 0xE594, {"Insert column left", "Insertar columna a la izquierda"}},
                               {"col-right", 0xE593, {"Insert column right", "Insertar columna a la derecha"}},
                               {"col-header", 0xE12A, {"Header column", "Columna de encabezado"}},
                               {"col-move-left", 0xE048, {"Move left", "Mover a la izquierda"}},
                               {"col-move-right", 0xE049, {"Move right", "Mover a la derecha"}},
                               {"col-delete", 0xE18E, {"Delete column", "Eliminar columna"}},
                               {"Column ", "Columna "},
                               TableOp::addColumnBefore, TableOp::addColumnAfter, TableOp::toggleHeaderColumn,
                               TableOp::deleteColumn};

// The start is a line's index, the target a boundary between lines. False tells endLine that
// nothing was moved.
bool moveTableLine(NativeEditorController &c, qint64 tableId, bool row, int from, int to) {
    return row ? c.moveTableRow(tableId, from, to) : c.moveTableColumn(tableId, from, to);
}

} // namespace

void TableBlock::colMenu(int column) { lineMenu(column, false); }

void TableBlock::rowMenu(int row) { lineMenu(row, true); }

// Rows and columns share this menu: the kind supplies texts and operations, and the row flag picks
// the matching calls. It sets the caret and selects the line first, so the line is marked while
// the menu is open.
void TableBlock::lineMenu(int index, bool row) {
    NativeEditorController &c = *m_scope->controller;
    const BlockPtr table = currentTable();
    if (!table)
        return;
    const TableMap map = TableMap::of(*table);
    if (!map.valid()) {
        c.notify(QStringLiteral("table-malformed"));
        return;
    }
    const LineMenuKind &k = row ? kRowMenu : kColumnMenu;
    // The index comes from the handle and can be older than the table.
    index = std::clamp(index, 0, (row ? map.height : map.width) - 1);
    const TableRect rect = row ? map.rowRect(index) : map.colRect(index);
    const auto &active = c.activeCell().value();
    // The caret keeps its place along the line where there is an active cell: opening the menu of
    // row 3 with the caret in column 2 aims at that column.
    if (row)
        ensureCaret(index, active ? active->col : 0);
    else
        ensureCaret(active ? active->row : 0, index);
    const qint64 id = tableId();
    const QString kind = QLatin1String(k.kind);
    c.selectTable(id, rect, kind);
    const LineGroup group = row ? rowGroup(*table, index) : columnGroup(*table, index);
    std::optional<int> before;
    std::optional<int> after;
    // Finds the nearest boundaries that really move the group, its own edges excluded. For row 2
    // alone with boundaries 0 to 5, before is 1 and after is 4, which puts it behind row 3. Near
    // an edge of the table one of them stays null and its entry gets no action.
    for (int b : row ? rowBoundaries(*table) : columnBoundaries(*table)) {
        if (b < group.start)
            before = b;
        if (b > group.end + 1 && !after)
            after = b;
    }
    const bool first = index == 0;
    // The first line switches the table's header row or column; any other line switches the header
    // state of its own cells, with another label and operation.
    const bool header = first ? (row ? headerRowEnabled(*table) : headerColumnEnabled(*table)) : isHeader(*table, rect);
    const bool english = editorEnglish(this);
    QPointer<NativeEditorController> ctrl(&c);
    QPointer<TableBlock> self(this);
    auto act = [ctrl, id, rect](TableOp op) {
        return [ctrl, id, op, rect] {
            if (ctrl)
                ctrl->tableAction(id, op, rect);
        };
    };
    auto move = [ctrl, id, row, index](int to) {
        return [ctrl, id, row, index, to] {
            if (ctrl)
                moveTableLine(*ctrl, id, row, index, to);
        };
    };
    const auto entry = [english](const LineMenuEntry &e, std::function<void()> action) {
        PopItem item{QLatin1String(e.id), e.icon, editorText(english, e.text[0], e.text[1])};
        item.action = std::move(action);
        return item;
    };
    PopItem insertBefore = entry(k.insertBefore, act(k.addBefore));
    PopItem insertAfter = entry(k.insertAfter, act(k.addAfter));
    PopItem headerItem = entry(k.firstHeader, act(first ? k.toggleFirstHeader : TableOp::toggleHeaderCell));
    if (!first)
        headerItem.label = editorText(english, "Mark as header", "Marcar como encabezado");
    headerItem.divider = true;
    headerItem.toggle = header;
    PopItem moveBefore = entry(k.moveBefore, before ? move(*before) : std::function<void()>());
    moveBefore.divider = true;
    PopItem moveAfter = entry(k.moveAfter, after ? move(*after) : std::function<void()>());
    PopItem remove = entry(k.remove, act(k.deleteLine));
    remove.divider = true;
    remove.danger = true;
    const QList<PopItem> items{insertBefore, insertAfter, headerItem, moveBefore, moveAfter, remove};
    const QString title = editorText(english, k.title[0], k.title[1]) + QString::number(index + 1);
    PopMenu::show(this, globalRectOf(handle(row ? GridSlot::rowHandle : GridSlot::colHandle)), items, title,
                  [ctrl, self, id, kind] {
                      // Once a drag of the line is running, the selection belongs to that drag, so
                      // the closing menu leaves it alone.
                      if (!ctrl || (self && self->m_lineDrag))
                          return;
                      const auto &sel = ctrl->tableSelection().value();
                      if (sel && sel->tableId == id && sel->kind == kind)
                          ctrl->clearTableSelection();
                  });
}

// Starts dragging a row or column together with the lines tied to it. Each check returns before
// any state is set, so a refused drag leaves nothing to undo and later updates find no drag.
void TableBlock::startLine(int index, QPointF globalPosition, bool row) {
    NativeEditorController &c = *m_scope->controller;
    if (!c.editable())
        return;
    PopMenu::closeAll(this);
    const BlockPtr table = currentTable();
    if (!table || !m_grid->laidOut())
        return;
    const TableMap map = TableMap::of(*table);
    if (!map.valid()) {
        c.notify(QStringLiteral("table-malformed"));
        return;
    }
    const LineGroup group = row ? rowGroup(*table, index) : columnGroup(*table, index);
    // A group that spans the whole table has no other place to go: rows 0 to 2 of a three row
    // table make 3 out of 3.
    if (row && group.end - group.start + 1 >= map.height) {
        c.notify(QStringLiteral("rows-all-merged"));
        return;
    }
    if (!row && group.end - group.start + 1 >= map.width) {
        c.notify(QStringLiteral("cols-all-merged"));
        return;
    }
    const TableRect band = row ? TableRect{0, group.start, map.width, group.end + 1}
                               : TableRect{group.start, 0, group.end + 1, map.height};
    TableLineDrag drag;
    drag.isRow = row;
    drag.index = index;
    drag.group = group;
    drag.start = drag.current = globalPosition;
    // The band and the grid's origin are kept as they were at the start. The preview is placed
    // from them, so scrolling during the drag does not carry it away from the pointer.
    drag.band = m_grid->rectOf(band);
    drag.gridOrigin = m_grid->mapToGlobal(QPointF(0, 0));
    c.selectTable(tableId(), band, row ? QStringLiteral("row") : QStringLiteral("col"));
    // The session reads m_lineDrag, so that is set first. It also takes its picture of the line
    // before decorate adds the band and the drop mark to the grid.
    m_lineDrag = drag;
    startLineSession();
    decorate();
    updateLine();
}

void TableBlock::moveLine(QPointF globalPosition) {
    if (!m_lineDrag)
        return;
    // Stored before the two calls, because the preview and the target are both computed from it.
    m_lineDrag->current = globalPosition;
    moveLineSession(globalPosition);
    updateLine();
}

// Computes the drop target again from the last pointer position. It is also called while the view
// scrolls by itself under a resting pointer, so the position is kept in global coordinates and
// mapped afresh each time.
void TableBlock::updateLine() {
    if (!m_lineDrag || m_disposed)
        return;
    const BlockPtr table = currentTable();
    if (!table || !m_grid->laidOut())
        return;
    const QPointF local = m_grid->mapFromGlobal(m_lineDrag->current);
    const bool row = m_lineDrag->isRow;
    const std::optional<int> target =
        tableLineTarget(row ? rowBoundaries(*table) : columnBoundaries(*table), row ? m_grid->lines().y : m_grid->lines().x,
                        m_lineDrag->group, row ? local.y() : local.x());
    // Redrawing waits for a change of target; the preview itself follows the pointer through the
    // session's overlay.
    if (target != m_lineDrag->target) {
        m_lineDrag->target = target;
        decorate();
    }
}

void TableBlock::startLineSession() {
    if (!m_lineDrag)
        return;
    const QRect band = m_lineDrag->band.toAlignedRect().intersected(m_grid->rect());
    // A band that lies outside the grid gives no picture, and the drag then goes on without a
    // preview.
    m_lineImage = band.isEmpty() ? QPixmap() : m_grid->grab(band);
    QWidget *source = handle(m_lineDrag->isRow ? GridSlot::rowHandle : GridSlot::colHandle);
    DragSession *session = DragKit::of(this).begin(source ? source : static_cast<QWidget *>(m_grid),
                                                   {QStringLiteral("native-table-line"), QVariant::fromValue(tableId())},
                                                   m_lineDrag->start.toPoint());
    m_lineSession = session;
    if (session) {
        QPointer<TableBlock> self(this);
        session->setDecoration(
            [self](QPainter &p) {
                if (self)
                    self->paintLinePreview(p);
            },
            [self] { return self ? paintedArea(self->linePreviewBox()) : QRect(); });
        connect(session, &DragSession::moved, this, [this](QPoint global) { moveLine(QPointF(global)); });
        // Any end other than a cancel commits the move.
        connect(session, &DragSession::finished, this, [this](DragEnd how) { endLine(how != DragEnd::cancelled); });
    }
    // Made for the first drag and reused by later ones, so everything it depends on is set again
    // below.
    if (!m_scroller)
        m_scroller = std::make_unique<EdgeScroller>(NativeEditorShared::of(this).clock());
    QAbstractSlider *position = nullptr;
    QPointer<QWidget> viewport;
    // A row drag scrolls the nearest enclosing scroll area up and down. A column drag scrolls the
    // table's own bar, and only when the table overflows; otherwise there is nothing to scroll.
    if (m_lineDrag->isRow) {
        for (QWidget *p = parentWidget(); p; p = p->parentWidget())
            if (auto *area = qobject_cast<QAbstractScrollArea *>(p)) {
                position = area->verticalScrollBar();
                viewport = area->viewport();
                break;
            }
    } else if (m_overflow) {
        position = m_bar;
        viewport = m_view;
    }
    m_scroller->setPosition(position);
    // The viewport may be deleted during the drag; the guarded pointer then gives an empty
    // rectangle.
    m_scroller->setViewport([viewport] { return viewport ? QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size()) : QRect(); });
    m_scroller->setAxis(m_lineDrag->isRow ? Qt::Vertical : Qt::Horizontal);
    m_scroller->setPointer(m_lineDrag->start.toPoint());
    QPointer<TableBlock> self(this);
    m_scroller->callback = [self] {
        if (self)
            self->updateLine();
    };
    m_scroller->start();
}

void TableBlock::moveLineSession(QPointF globalPosition) {
    if (m_scroller)
        m_scroller->setPointer(globalPosition.toPoint());
    if (m_lineSession)
        m_lineSession->refreshOverlay();
}

void TableBlock::endLineSession() {
    if (m_scroller)
        m_scroller->stop();
    if (DragSession *session = m_lineSession) {
        // The member is cleared and the signals are cut before the session is cancelled. Otherwise
        // its finished signal would come back into endLine while the drag is being taken down.
        m_lineSession = nullptr;
        disconnect(session, nullptr, this, nullptr);
        session->setDecoration({});
        if (session->isActive())
            session->cancel();
    }
    m_lineImage = QPixmap();
}

QRectF TableBlock::linePreviewBox() const {
    if (!m_lineDrag || m_lineImage.isNull() || !m_lineSession || !m_lineSession->overlay())
        return {};
    // The preview slides along one axis only: a row moves up and down, a column sideways.
    QPointF moved = m_lineDrag->current - m_lineDrag->start;
    if (m_lineDrag->isRow)
        moved.setX(0);
    else
        moved.setY(0);
    const QPointF at = m_lineSession->overlay()->mapFromGlobal(m_lineDrag->gridOrigin + m_lineDrag->band.topLeft() + moved);
    return {at, m_lineDrag->band.size()};
}

void TableBlock::paintLinePreview(QPainter &p) const {
    const QRectF box = linePreviewBox();
    if (box.isEmpty())
        return;
    const ZidurezPalette &pal = m_scope->theme.palette();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(0.9);
    QPainterPath path;
    path.addRoundedRect(box, 6, 6);
    // The surface colour goes under the picture so that transparent parts of the grabbed cells do
    // not show the page through the rounded box.
    p.fillPath(path, pal.surface);
    p.setClipPath(path);
    // The source rectangle is the picture's size in device pixels, which the box scales back to
    // the band's size on screen.
    p.drawPixmap(box, m_lineImage, QRectF(QPointF(0, 0), QSizeF(m_lineImage.size())));
    p.setClipping(false);
    p.setPen(QPen(pal.border, 1));
    p.drawPath(path);
    p.restore();
}

// Ends the drag and, on commit with a target, moves the line. Both the handle and the drag session
// can report the end; the first call resets m_lineDrag, so a second one returns at once.
void TableBlock::endLine(bool commit) {
    if (!m_lineDrag)
        return;
    // Copied because the reset comes before the move, and the move needs the index and target.
    // While the move changes the document, decorate already sees a table without a drag.
    const TableLineDrag drag = *m_lineDrag;
    m_lineDrag.reset();
    endLineSession();
    if (m_disposed)
        return;
    NativeEditorController &c = *m_scope->controller;
    if (commit && drag.target) {
        // A failed move, a cancel and a drop without a target all clear the selection made at the
        // start. After a successful move it is not touched here.
        if (!moveTableLine(c, tableId(), drag.isRow, drag.index, *drag.target))
            c.clearTableSelection();
    } else {
        c.clearTableSelection();
    }
    decorate();
}

} // namespace zidurez
