/*
 * Keeps a selection as two points, anchor and extent, each a block id with an offset, and turns
 * pointer positions into such points. Pressing sets both, dragging moves the extent, and select()
 * stores the pair and signals only real changes. Readers ask for the part inside one block or for
 * the joined text; both sort the points by a cached block order first. That cache holds until
 * documentChanged(), which has to run after each edit of the document before the selection is read
 * again.
 */
#include "app/editor/native/ui/editor_selection.h"

#include "app/editor/native/engine/editor_controller.h"
#include "app/editor/native/engine/inline_ops.h"
#include "app/editor/native/ui/editor_rows.h"
#include "app/editor/native/ui/native_editor.h"
#include "app/editor/native/ui/text_block_field.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <limits>

namespace zidurez {

namespace {

TextBlockField *fieldAbove(QWidget *w) {
    for (; w; w = w->parentWidget())
        if (auto *field = qobject_cast<TextBlockField *>(w))
            return field;
    return nullptr;
}

} // namespace

EditorSelectionArea::EditorSelectionArea(NativeEditorSliver &sliver) : QObject(&sliver), m_sliver(&sliver) {}

// Equal points are a bare caret, not a selection; the anchor is still kept, so a later extending
// press or drag can start from it.
bool EditorSelectionArea::hasSelection() const { return m_anchor && m_extent && !(*m_anchor == *m_extent); }

int EditorSelectionArea::orderOf(qint64 blockId) const {
    // The map is rebuilt on the first lookup after a document change, so the lookups made for each
    // block stay cheap during a drag.
    if (!m_orderValid) {
        const QList<qint64> &ids = m_sliver->controller().index().textIds();
        m_order.clear();
        m_order.reserve(ids.size());
        for (int i = 0; i < ids.size(); ++i)
            m_order.insert(ids[i], i);
        m_orderValid = true;
    }
    return m_order.value(blockId, -1);
}

// A block that can't be found counts as length 0, so callers need no separate check.
qint64 EditorSelectionArea::lengthOf(qint64 blockId) const {
    const NativeEditorController &c = m_sliver->controller();
    const auto path = c.index().pathOf(blockId);
    const BlockPtr block = path ? c.document().nodeAt(*path) : nullptr;
    return block ? block->inlineLength() : 0;
}

// Both points must be set. A block missing from the order sorts first as -1, so callers check the
// orders themselves before using the result.
std::pair<EditorSelectionArea::Point, EditorSelectionArea::Point> EditorSelectionArea::ordered() const {
    const Point a = *m_anchor;
    const Point b = *m_extent;
    const int oa = orderOf(a.blockId);
    const int ob = orderOf(b.blockId);
    if (oa < ob || (oa == ob && a.offset <= b.offset))
        return {a, b};
    return {b, a};
}

// Pointer moves that land on the same offset stop here, which spares listeners a repaint per mouse
// event.
void EditorSelectionArea::select(Point anchor, Point extent) {
    if (m_anchor == anchor && m_extent == extent)
        return;
    m_anchor = anchor;
    m_extent = extent;
    emit changed();
}

void EditorSelectionArea::clear() {
    if (!m_anchor && !m_extent)
        return;
    m_anchor.reset();
    m_extent.reset();
    emit changed();
}

void EditorSelectionArea::press(TextBlockField &field, QPointF local, bool extend) {
    const Point at{field.blockId(), field.offsetAt(local)};
    // Without an earlier anchor an extending press acts like a plain one and starts a caret.
    if (extend && m_anchor)
        select(*m_anchor, at);
    else
        select(at, at);
}

std::optional<EditorSelectionArea::Point> EditorSelectionArea::pointAt(QPointF global) const {
    NativeEditorSliver &s = *m_sliver;
    const QPointF local = s.mapFromGlobal(global);
    const QRect inside = s.rect().adjusted(0, 0, -1, -1);
    // The probe is pulled inside the widget so that a drag beyond its edge still finds the field
    // there. The inner max keeps the upper bound from falling below the lower one in an empty
    // widget, which std::clamp does not allow.
    const QPoint probe(std::clamp(static_cast<int>(local.x()), inside.left(), std::max(inside.left(), inside.right())),
                       std::clamp(static_cast<int>(local.y()), inside.top(), std::max(inside.top(), inside.bottom())));
    // The offset comes from the real pointer position, not the clamped probe; the field resolves
    // points outside itself.
    if (TextBlockField *field = fieldAbove(s.childAt(probe)))
        return Point{field->blockId(), field->offsetAt(field->mapFromGlobal(global))};
    // Beside the text (gutters, space between rows, rules and cards): the nearest row with a field,
    // before the pointer at its end or after it at its start.
    TextBlockField *before = nullptr;
    TextBlockField *after = nullptr;
    double beforeTop = -std::numeric_limits<double>::infinity();
    double afterTop = std::numeric_limits<double>::infinity();
    for (EditorRow *row : s.builtRows()) {
        TextBlockField *field = row->field();
        if (!field || !row->isVisible())
            continue;
        const QRect g = row->geometry();
        // A row level with the pointer wins at once, even when the pointer is in its gutter.
        if (g.top() <= local.y() && local.y() < g.bottom() + 1)
            return Point{field->blockId(), field->offsetAt(field->mapFromGlobal(global))};
        // Keeps the lowest row above the pointer and, below, the highest one under it, whatever
        // order the rows come in. With fields in rows at 0–19 and 40–59, y = 30 gives the end of
        // the first row's block; the second row's start is used only when nothing lies above.
        if (g.bottom() < local.y() && g.top() > beforeTop) {
            before = field;
            beforeTop = g.top();
        } else if (g.top() > local.y() && g.top() < afterTop) {
            after = field;
            afterTop = g.top();
        }
    }
    if (before)
        return Point{before->blockId(), lengthOf(before->blockId())};
    if (after)
        return Point{after->blockId(), 0};
    return std::nullopt;
}

void EditorSelectionArea::dragTo(QPointF global) {
    if (!m_anchor)
        return;
    if (const auto at = pointAt(global))
        select(*m_anchor, *at);
}

// In "foo bar" a point at offset 5 goes back to 4 and on to 7, selecting "bar"; at offset 4 the
// word already starts there, so the start stays.
void EditorSelectionArea::selectWord(TextBlockField &field, QPointF local) {
    const qint64 at = field.offsetAt(local);
    const QString text = field.textController() ? field.textController()->modelText() : QString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    finder.setPosition(static_cast<int>(std::clamp<qint64>(at, 0, text.size())));
    const qint64 start = finder.isAtBoundary() && (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem)
                             ? at
                             : std::max<qint64>(0, finder.toPreviousBoundary());
    // The backward search may have moved the finder, so it is put back before looking for the end.
    finder.setPosition(static_cast<int>(std::clamp<qint64>(at, 0, text.size())));
    qint64 end = finder.toNextBoundary();
    // The finder returns -1 when no boundary follows, as at the end of the text.
    if (end < 0)
        end = text.size();
    select({field.blockId(), start}, {field.blockId(), end});
}

void EditorSelectionArea::selectAll() {
    const QList<qint64> &ids = m_sliver->controller().index().textIds();
    if (ids.isEmpty())
        return;
    select({ids.first(), 0}, {ids.last(), lengthOf(ids.last())});
}

std::optional<std::pair<qint64, qint64>> EditorSelectionArea::rangeIn(qint64 blockId) const {
    if (!hasSelection())
        return std::nullopt;
    const auto [from, to] = ordered();
    const int o = orderOf(blockId);
    const int of = orderOf(from.blockId);
    const int ot = orderOf(to.blockId);
    if (o < 0 || of < 0 || ot < 0 || o < of || o > ot)
        return std::nullopt;
    // Only the first and last blocks are cut. For a selection from offset 5 in block order 2 to
    // offset 3 in order 4, block 2 gives [5, length), block 3 all of its text and block 4 [0, 3).
    const qint64 start = o == of ? from.offset : 0;
    const qint64 end = o == ot ? to.offset : lengthOf(blockId);
    // Empty blocks inside the selection, and end blocks touched only at their edge, have nothing
    // to highlight.
    if (end <= start)
        return std::nullopt;
    return std::make_pair(start, end);
}

QString EditorSelectionArea::selectedText() const {
    if (!hasSelection())
        return {};
    const auto [from, to] = ordered();
    const int of = orderOf(from.blockId);
    const int ot = orderOf(to.blockId);
    if (of < 0 || ot < 0)
        return {};
    const NativeEditorController &c = m_sliver->controller();
    const QList<qint64> &ids = c.index().textIds();
    QStringList lines;
    for (int i = of; i <= ot && i < ids.size(); ++i) {
        const auto path = c.index().pathOf(ids[i]);
        const BlockPtr block = path ? c.document().nodeAt(*path) : nullptr;
        if (!block)
            continue;
        const qint64 n = block->inlineLength();
        // The end is clamped from the start upwards, so the slice can't be reversed or run past
        // the block. An empty part still adds its line, keeping blank blocks as blank lines in the
        // copy.
        const qint64 start = std::clamp<qint64>(i == of ? from.offset : 0, 0, n);
        const qint64 end = std::clamp<qint64>(i == ot ? to.offset : n, start, n);
        // What a reader sees of the part: mentions by their label, hard breaks as line feeds.
        lines << BlockNode(BlockType::paragraph, {}, {}, sliceInlines(block->inlines(), start, end), block->id())
                     .plainText();
    }
    return lines.join(QLatin1Char('\n'));
}

bool EditorSelectionArea::copy() const {
    if (!hasSelection())
        return false;
    const QString text = selectedText();
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    return true;
}

void EditorSelectionArea::documentChanged() {
    // The order must be dropped before the lookups below, or deleted blocks would still be found
    // in the old map.
    m_orderValid = false;
    const bool gone = (m_anchor && orderOf(m_anchor->blockId) < 0) || (m_extent && orderOf(m_extent->blockId) < 0);
    if (gone) {
        clear();
        return;
    }
    // Offsets past a block's new end would select nothing there; keep them inside.
    if (m_anchor && m_extent) {
        // With a block cut to 10 characters, a selection of 8 to 12 becomes 8 to 10; if both
        // points lay past the end they meet and the selection turns into a caret.
        const Point a{m_anchor->blockId, std::min(m_anchor->offset, lengthOf(m_anchor->blockId))};
        const Point b{m_extent->blockId, std::min(m_extent->offset, lengthOf(m_extent->blockId))};
        select(a, b);
    }
}

} // namespace zidurez
