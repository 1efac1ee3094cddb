/*
 * Runs the dragging of one unit of the document from pick-up to drop. `start` pictures the unit's
 * rows, opens a drag session and starts edge scrolling; pointer moves and scroll callbacks then
 * both lead to `choose`, which turns the pointer position into a target and an insertion line. The
 * session's end goes to `end`, which moves the unit, or to `cancel`, which doesn't. Both pass
 * through `cleanup`, which returns the shared state to idle. The document is left untouched until
 * the drop.
 */
#include "app/editor/native/ui/block_drag.h"

#include "app/editor/native/engine/editor_controller.h"
#include "app/editor/native/ui/editor_menus.h"
#include "app/editor/native/ui/editor_rows.h"
#include "app/editor/native/ui/editor_shared.h"
#include "app/editor/native/ui/native_editor.h"
#include "app/ui/drag/drag_kit.h"
#include "app/ui/drag/edge_scroll.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <map>

namespace zidurez {

// Scores each target by horizontal distance plus penalties, lowest winning: 10 when list
// membership differs from the dragged unit's, 8 for a sinking target. For a list item at unitX
// 100, an in-list target at 104 scores 4, a non-list one at 98 scores 12 and a sinking in-list one
// at 100 scores 8, so the first wins. An empty list gives no result.
std::optional<int> bestDropTarget(const QList<DropTarget> &targets, const std::function<double(const DropTarget &)> &xOf,
                                  double unitX, bool unitIsItem) {
    std::optional<int> best;
    double bestScore = 0;
    for (int i = 0; i < targets.size(); ++i) {
        const DropTarget &t = targets[i];
        const double score = std::abs(xOf(t) - unitX) + (t.inList != unitIsItem ? 10 : 0) + (t.sink ? 8 : 0);
        // The strict comparison lets the earlier target keep a tie, so the order of `targets`
        // matters.
        if (!best || score < bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

namespace {

// Gives an empty rectangle for a null, hidden or zero-sized widget, which callers use to skip it.
QRectF globalRect(const QWidget *w) {
    if (!w || w->width() <= 0 || w->height() <= 0 || !w->isVisible())
        return {};
    return QRectF(QPointF(w->mapToGlobal(QPointF(0, 0))), QSizeF(w->size()));
}

QAbstractScrollArea *scrollAreaOf(QWidget *w) {
    for (QWidget *p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto *area = qobject_cast<QAbstractScrollArea *>(p))
            return area;
    return nullptr;
}

} // namespace

BlockDrag::BlockDrag(BlockDragHub &hub, NativeEditorSliver &sliver) : m_hub(&hub), m_sliver(&sliver) {}

BlockDrag::~BlockDrag() { cleanup(); }

// Does nothing in a read-only editor. An id the index doesn't know also ends here, but only after
// menus are closed and any earlier drag is dropped.
void BlockDrag::start(qint64 unitId, QPointF pointer) {
    NativeEditorSliver *sliver = m_sliver;
    NativeEditorController &c = m_hub->controller();
    if (!sliver || !c.editable())
        return;
    PopMenu::closeAll(sliver);
    // Must come before the new state is set, since it clears the drag, the pictures and the
    // session.
    cleanup();
    const DocIndex &index = c.index();
    const auto rows = index.unitRowsOf(unitId);
    if (!rows)
        return;
    m_drag = unitId;
    m_start = m_pointer = pointer;
    const QList<FlatItem> &items = index.items();
    EditorRow *source = nullptr;
    bool havePreview = false;
    // Rows without a widget, or with nothing to grab, are passed over and don't count towards
    // `kMaxPictures`.
    for (int i = rows->first; i <= rows->second && m_pictures.size() < kMaxPictures; ++i) {
        EditorRow *row = sliver->rowOf(items.at(i).block->id());
        RowChrome *chrome = row ? row->chrome() : nullptr;
        if (!chrome || row->width() <= 0 || row->height() <= 0)
            continue;
        const QRectF content = chrome->contentRect();
        // Clipped to the row because the chrome's content rectangle may reach past it, and
        // `toAlignedRect` rounds outwards.
        const QRect area = content.toAlignedRect().intersected(row->rect());
        if (area.isEmpty())
            continue;
        const QPixmap image = row->grab(area);
        if (image.isNull())
            continue;
        source = source ? source : row;
        m_pictures.append({image, QRectF(QPointF(0, 0), QSizeF(area.size()))});
        // Only the first pictured row sets the preview's position and width; the height is summed
        // later from all pictures.
        if (!havePreview) {
            m_previewRect = QRectF(QPointF(row->mapToGlobal(area.topLeft())), QSizeF(area.size()));
            havePreview = true;
        }
    }
    // With no row pictured, a 200 by 24 box at the pointer stands in, which makes the grab offset
    // zero.
    if (!havePreview)
        m_previewRect = QRectF(pointer, QSizeF(200, 24));
    const QPointF grab = pointer - m_previewRect.topLeft();
    m_hub->draggedUnit.setValue(unitId);
    m_hub->hoveredUnit.setValue(std::nullopt);

    DragPreview preview;
    preview.picture = previewPicture();
    preview.grab = grab.toPoint();
    preview.opacity = 0.9;
    DragSession *session = DragKit::of(sliver).begin(source ? static_cast<QWidget *>(source) : sliver,
                                                     {QStringLiteral("native-block"), QVariant::fromValue(unitId)},
                                                     pointer.toPoint(), preview);
    m_session = session;
    if (session) {
        // The session holds these closures, so they go through a guarded pointer and draw nothing
        // once this object is gone.
        QPointer<BlockDrag> self(this);
        session->setDecoration(
            [self](QPainter &p) {
                if (self)
                    self->paintLine(p);
            },
            [self] { return self ? paintedArea(self->lineBox()) : QRect(); });
        connect(session, &DragSession::moved, this, [this](QPoint global) { update(QPointF(global)); });
        connect(session, &DragSession::finished, this, [this](DragEnd how) {
            if (m_ending)
                return;
            if (how == DragEnd::cancelled)
                cancel();
            else
                end();
        });
    }
    if (!m_scroller)
        m_scroller = std::make_unique<EdgeScroller>(NativeEditorShared::of(sliver).clock());
    QAbstractScrollArea *area = scrollAreaOf(sliver);
    m_scroller->setPosition(area ? area->verticalScrollBar() : nullptr);
    QPointer<QAbstractScrollArea> areaRef(area);
    // Worked out anew at each call, so a moved or resized viewport is followed; a destroyed one
    // gives an empty rectangle.
    m_scroller->setViewport([areaRef] { return areaRef ? globalRect(areaRef->viewport()).toRect() : QRect(); });
    m_scroller->setAxis(Qt::Vertical);
    m_scroller->setPointer(pointer.toPoint());
    // Scrolling moves the rows under a pointer that may be still, so the target has to be chosen
    // again without a move event.
    m_scroller->callback = [this] { choose(); };
    m_scroller->start();
    choose();
}

void BlockDrag::update(QPointF pointer) {
    if (!m_drag)
        return;
    m_pointer = pointer;
    if (m_scroller)
        m_scroller->setPointer(pointer.toPoint());
    choose();
}

// Works in two steps: the pointer's height picks the nearest boundary between rows, then its
// sideways travel picks among the targets allowed there. Everything is measured in global
// coordinates.
void BlockDrag::choose() {
    NativeEditorSliver *sliver = m_sliver;
    if (!m_drag || !sliver)
        return;
    NativeEditorController &c = m_hub->controller();
    const DocIndex &index = c.index();
    // Boundaries depend only on the index, so they are kept until its revision changes; row
    // rectangles shift with scrolling and are measured on every call.
    if (m_cachedRevision != index.revision()) {
        m_cachedRevision = index.revision();
        m_boundaries = dropBoundaries(index);
    }
    const QList<FlatItem> &items = index.items();
    // Rectangles on screen of the rows that are built, by row index.
    std::map<int, std::pair<QRectF, EditorRow *>> rects;
    for (auto it = m_hub->rows.constBegin(); it != m_hub->rows.constEnd(); ++it) {
        const auto rowIndex = index.itemIndexOf(it.key());
        EditorRow *row = sliver->rowOf(it.key());
        if (!rowIndex || !row)
            continue;
        const QRectF r = globalRect(row);
        if (!r.isEmpty())
            rects[*rowIndex] = {r, row};
    }
    std::optional<int> boundary;
    double boundaryY = 0;
    double bestDistance = 0;
    for (int b : std::as_const(m_boundaries)) {
        double y = 0;
        // Boundary b lies just before row b, half its leading space below its top but at least 1:
        // a space of 12 gives top + 6, a space of 0 gives top + 1. If row b has no rectangle, as
        // after the last row, the bottom of row b - 1 serves. With neither, the boundary can't be
        // chosen.
        if (const auto it = rects.find(b); it != rects.end())
            y = it->second.first.top() + std::max(items.at(b).spaceBefore / 2, 1.0);
        else if (const auto above = rects.find(b - 1); above != rects.end())
            y = above->second.first.bottom();
        else
            continue;
        const double d = std::abs(y - m_pointer.y());
        if (!boundary || d < bestDistance) {
            boundary = b;
            boundaryY = y;
            bestDistance = d;
        }
    }
    std::optional<DropTarget> target;
    std::optional<Line> line;
    const UnitRefPtr unit = index.unitRef(*m_drag);
    const auto unitRows = index.unitRowsOf(*m_drag);
    if (boundary && unit && unitRows) {
        QList<DropTarget> targets;
        for (const DropTarget &t : dropTargetsAt(c.document(), index, *boundary))
            if (canDrop(c.document(), *m_drag, t))
                targets << t;
        auto at = rects.find(*boundary);
        if (at == rects.end())
            at = rects.find(*boundary - 1);
        if (!targets.isEmpty() && at != rects.end()) {
            const QRectF R = at->second.first;
            EditorRow *C = at->second.second;
            const double h = R.left() + C->leftInset();
            // The unit's own column, shifted by how far the pointer has moved sideways since the
            // start. Both this and `xOf` take 20 off outside lists, so with no sideways travel a
            // target of the same prefix and list kind is at distance 0.
            const double unitX = gutterPrefix(items.at(unitRows->first), unit->level) + h - (unit->isItem ? 0 : 20) +
                                 (m_pointer.x() - m_start.x());
            const auto xOf = [&](const DropTarget &t) {
                return gutterPrefix(items.at(t.anchorRow), t.level) + h - (t.inList ? 0 : 20);
            };
            if (const auto best = bestDropTarget(targets, xOf, unitX, unit->isItem)) {
                const DropTarget &winner = targets[*best];
                // If the winner would change nothing, no runner-up is tried: target and line stay
                // empty and a release moves nothing.
                if (!isNoopDrop(c.document(), *m_drag, winner)) {
                    target = winner;
                    line = Line{h + gutterPrefix(items.at(winner.anchorRow), winner.level), R.right() - C->rightInset(),
                                boundaryY};
                }
            }
        }
    }
    // Two targets can share one line, as its left edge ignores `inList`. The target is therefore
    // stored every time, while the overlay is redrawn only when the line differs.
    const bool changed = line != m_line;
    m_target = target;
    m_line = line;
    if (changed && m_session)
        m_session->refreshOverlay();
}

void BlockDrag::end() {
    if (m_ending)
        return;
    // Copied first because `cleanup` resets both members; the move then runs with the session and
    // scroller already shut down.
    const std::optional<qint64> drag = m_drag;
    const std::optional<DropTarget> target = m_target;
    cleanup();
    if (drag && target)
        m_hub->controller().moveUnitTo(*drag, *target);
}

void BlockDrag::cancel() { cleanup(); }

// Safe to call with no drag running, as `start` and the destructor do. The hub is used here, so it
// must outlive this object.
void BlockDrag::cleanup() {
    m_ending = true;
    if (m_scroller)
        m_scroller->stop();
    if (DragSession *session = m_session) {
        // Forgotten and disconnected before `cancel`, so the session's `finished` signal can't
        // re-enter this object. `m_ending` guards the same path.
        m_session = nullptr;
        disconnect(session, nullptr, this, nullptr);
        session->setDecoration({});
        if (session->isActive())
            session->cancel();
    }
    m_pictures.clear();
    m_drag.reset();
    m_target.reset();
    m_line.reset();
    if (m_hub->draggedUnit.value())
        m_hub->draggedUnit.setValue(std::nullopt);
    m_ending = false;
}

QPixmap BlockDrag::previewPicture() const {
    const ZidurezPalette pal = m_sliver ? m_sliver->scope().theme.palette() : ZidurezPalette{};
    const double dpr = m_pictures.isEmpty() ? 1.0 : m_pictures.first().image.devicePixelRatio();
    const QSizeF size(m_previewRect.width(), m_pictures.isEmpty() ? 24.0 : [this] {
        double h = 0;
        for (const Picture &p : m_pictures)
            h += p.source.height();
        return h;
    }());
    QPixmap out((size * dpr).toSize());
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_pictures.isEmpty()) {
        p.setPen(Qt::NoPen);
        p.setBrush(pal.accentSoft());
        p.drawRoundedRect(QRectF(QPointF(0, 0), size), 6, 6);
        return out;
    }
    double y = 0;
    for (const Picture &picture : m_pictures) {
        const QRectF box(0, y, picture.source.width(), picture.source.height());
        QPainterPath path;
        // Inset by half a unit so that the 1-wide border drawn on this path stays within the box.
        path.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        p.fillPath(path, pal.surface);
        p.save();
        p.setClipPath(path);
        // The source rectangle is in the pixmap's device pixels, hence the scaling: at a ratio of
        // 2, a 300 by 20 row is read as 600 by 40.
        p.drawPixmap(box, picture.image, QRectF(picture.source.topLeft() * dpr, picture.source.size() * dpr));
        p.restore();
        p.setPen(QPen(pal.border, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        y += box.height();
    }
    return out;
}

// The line's box in overlay coordinates: 3 high, centred on the boundary and at least 24 wide.
// Empty when there is no line or overlay.
QRectF BlockDrag::lineBox() const {
    if (!m_line || !m_session || !m_session->overlay() || !m_sliver)
        return {};
    const QPointF at = m_session->overlay()->mapFromGlobal(QPointF(m_line->left, m_line->y - 1.5));
    return {at, QSizeF(std::max(m_line->right - m_line->left, 24.0), 3)};
}

void BlockDrag::paintLine(QPainter &p) const {
    const QRectF box = lineBox();
    if (box.isEmpty())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // `m_sliver` needs no check here, since `lineBox` gives an empty box without it.
    p.setBrush(m_sliver->scope().theme.palette().accent);
    p.drawRoundedRect(box, 2, 2);
    p.restore();
}

} // namespace zidurez
