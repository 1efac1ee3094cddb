#pragma once

#include "app/editor/native/engine/block_move.h"
#include "app/editor/native/ui/native_editor_scope.h"
#include "app/ui/drag/drag_kit.h"

#include <QObject>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

namespace zidurez {


class EdgeScroller;
class NativeEditorSliver;

// The winner among the places offered at one boundary for a unit whose column is at `unitX`: the
// one nearest sideways, a place whose list membership differs from the unit's costing 10 more and
// sinking into the item above 8 more; the earlier place on equal scores.
std::optional<int> bestDropTarget(const QList<DropTarget> &targets, const std::function<double(const DropTarget &)> &xOf,
                                  double unitX, bool unitIsItem);

// Moves a unit of the document by its handle: a picture of its rows (at most 8) follows the pointer,
// a drop line shows where it lands, the editor scrolls by itself near its top and bottom edges, and
// releasing moves the unit there through the engine.
class BlockDrag final : public QObject, public BlockDragDriver {
    Q_OBJECT
public:
    static constexpr int kMaxPictures = 8;

    struct Line {
        double left = 0;
        double right = 0;
        double y = 0;
        bool operator==(const Line &o) const { return left == o.left && right == o.right && y == o.y; }
    };

    BlockDrag(BlockDragHub &hub, NativeEditorSliver &sliver);
    ~BlockDrag() override;

    void start(qint64 unitId, QPointF globalPointer) override;
    void update(QPointF globalPointer) override;
    void end() override;
    void cancel() override;

    bool active() const { return m_drag.has_value(); }
    const std::optional<DropTarget> &target() const { return m_target; }
    // The drop line in global coordinates, none when releasing now would change nothing.
    const std::optional<Line> &line() const { return m_line; }
    int pictureCount() const { return int(m_pictures.size()); }
    QRectF previewRect() const { return m_previewRect; }
    DragSession *session() const { return m_session; }
    EdgeScroller *scroller() const { return m_scroller.get(); }

private:
    void choose();
    void cleanup();
    QPixmap previewPicture() const;
    void paintLine(QPainter &painter) const;
    // Where the drop line sits on the drag overlay; empty while there is none.
    QRectF lineBox() const;

    BlockDragHub *m_hub;
    QPointer<NativeEditorSliver> m_sliver;
    std::optional<qint64> m_drag;
    QPointF m_start;
    QPointF m_pointer;
    struct Picture {
        QPixmap image;
        QRectF source; // in the image's logical pixels
    };
    QList<Picture> m_pictures;
    QRectF m_previewRect;
    std::optional<DropTarget> m_target;
    std::optional<Line> m_line;
    std::optional<quint64> m_cachedRevision;
    QList<int> m_boundaries;
    QPointer<DragSession> m_session;
    std::unique_ptr<EdgeScroller> m_scroller;
    bool m_ending = false;
};

} // namespace zidurez
