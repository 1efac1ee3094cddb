#pragma once

// In-window dragging, once per engine. A drag is a pointer session of the kit rather than a QDrag:
// the source row may be rebuilt while the pointer moves, the preview is drawn by the window itself,
// and the whole gesture can be driven by plain mouse events offscreen.
//
//   DragKit& kit = DragKit::of(widget);
//   DragSession* s = kit.begin(widget, {QStringLiteral("task"), QVariant::fromValue(task)}, global);
//   connect(s, &DragSession::finished, ...);
//
// While a session runs the kit watches the application's mouse and key events: a move moves the
// session, releasing the left button drops, Escape cancels. Those events do not reach the widgets
// below, so a row that started a drag is not also clicked by its release.

#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class QPainter;

namespace zidurez {

class DragSession;

// What a drag carries: a kind that targets filter on, and the value itself.
struct DragPayload {
    QString kind;
    QVariant value;
};

// The picture that follows the pointer. `grab` is the pointer minus the picture's top-left corner.
// A null picture draws nothing (a drag may paint its own preview through the decoration).
struct DragPreview {
    QPixmap picture;
    QPoint grab;
    qreal opacity = 1.0;
};

// How a session ended: released over a target that took the payload, released anywhere else, or
// abandoned (Escape, cancel(), the window lost).
enum class DragEnd { dropped, released, cancelled };

// Makes a widget a drop target. It lives as a child of the widget. Among the targets under the
// pointer the innermost one whose `accepts` answers true takes the drag.
class DragTarget : public QObject {
    Q_OBJECT
public:
    explicit DragTarget(QWidget* widget);
    ~DragTarget() override;

    QWidget* widget() const { return m_widget; }
    // The target made for `widget`, or null.
    static DragTarget* of(const QWidget* widget);

    // Points are in the widget's own coordinates.
    std::function<bool(const DragPayload&, QPoint local)> accepts;
    // The payload entered the target or moved over it.
    std::function<void(const DragPayload&, QPoint local)> onMove;
    std::function<void(const DragPayload&)> onLeave;
    std::function<void(const DragPayload&, QPoint local)> onDrop;

private:
    QWidget* m_widget;
};

class DragOverlay;

// The pixels that an antialiased drawing of `box`, a hairline pen included, can touch; empty for an
// empty box. Owners of a decoration give it as the decoration's area.
QRect paintedArea(const QRectF& box);

// One running drag. Owned by the kit; deleted (later) once it has finished.
class DragSession : public QObject {
    Q_OBJECT
public:
    ~DragSession() override;

    const DragPayload& payload() const { return m_payload; }
    // The widget that started the drag; null once destroyed.
    QWidget* source() const { return m_source; }
    // True once the source was hidden, taken out of its window or destroyed during the drag.
    bool sourceRemoved() const { return m_sourceRemoved; }
    QWidget* window() const { return m_window; }
    bool isActive() const { return !m_finished; }

    QPoint startPointer() const { return m_start; }
    QPoint pointer() const { return m_pointer; }
    // The accepting target under the pointer, or null.
    DragTarget* target() const { return m_target; }

    void setPreview(DragPreview preview);
    const DragPreview& preview() const { return m_preview; }
    // Extra painting above the preview's layer (drop lines), in the coordinates of the overlay, which
    // covers the window. Call refreshOverlay() when what it paints changes. `area`, when given, bounds
    // what `paint` draws now; the refresh then repaints only where the decoration was and where it is,
    // instead of the whole window.
    void setDecoration(std::function<void(QPainter&)> paint, std::function<QRect()> area = {});
    const std::function<void(QPainter&)>& decoration() const { return m_decoration; }
    const std::function<QRect()>& decorationArea() const { return m_decorationArea; }
    void refreshOverlay();
    // The transparent layer over the window that draws the preview and the decoration.
    QWidget* overlay() const;

    // Driving; the kit calls these from the mouse, owners and tests may call them too.
    void move(QPoint global);
    // Drops on the target under the pointer (DragEnd::dropped) or ends without one (released).
    void drop();
    void cancel();

signals:
    // After the target was chosen for the new pointer position.
    void moved(QPoint global);
    // The source left the screen; emitted once.
    void sourceRemovedChanged();
    void finished(zidurez::DragEnd end);

private:
    friend class DragKit;
    DragSession(QWidget* source, DragPayload payload, QPoint global, QObject* parent);
    void retarget();
    void finish(DragEnd end);
    void markSourceRemoved();
    bool eventFilter(QObject* watched, QEvent* event) override;

    DragPayload m_payload;
    QPointer<QWidget> m_source;
    QPointer<QWidget> m_window;
    QPoint m_start;
    QPoint m_pointer;
    QPointer<DragTarget> m_target;
    DragPreview m_preview;
    std::function<void(QPainter&)> m_decoration;
    std::function<QRect()> m_decorationArea;
    QPointer<DragOverlay> m_overlay;
    bool m_sourceRemoved = false;
    bool m_deleteDeferred = false;
    bool m_finished = false;
};

// The drag state of one engine: at most one session at a time.
class DragKit : public QObject {
    Q_OBJECT
public:
    // The kit of the engine that holds `context` (made on first use).
    static DragKit& of(const QWidget* context);
    ~DragKit() override;

    // Starts a session from `source` with the pointer at `global`; an earlier session is cancelled
    // first. The source stays alive until the session ends: a deleteLater() aimed at it meanwhile is
    // held back and carried out afterwards.
    DragSession* begin(QWidget* source, DragPayload payload, QPoint global, DragPreview preview = {});
    DragSession* current() const { return m_current; }

signals:
    void started(zidurez::DragSession* session);

private:
    friend class DragSession;
    explicit DragKit(QObject* owner);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void sessionFinished(DragSession* session);

    QPointer<DragSession> m_current;
    bool m_filtering = false;
    bool m_awaitingRelease = false;
};

// Tells a click from a drag on a widget: a left press that moves `threshold` or more before the
// release starts a drag through `start` (which may answer null to decline); a press released before
// that is a click. Lives as a child of the widget.
class DragGesture : public QObject {
    Q_OBJECT
public:
    explicit DragGesture(QWidget* widget, int threshold = 4);

    QWidget* widget() const { return m_widget; }
    // Asked when the pointer has moved far enough; `press` and `global` are global positions.
    std::function<DragSession*(QPoint press, QPoint global)> start;
    std::function<void()> onClick;
    // Whether a press may begin at all (for example only when the user may edit); true when unset.
    std::function<bool()> enabled;

    // Also reads the gesture where it lands on the widget's descendants, present and future: a row
    // or a card made of parts that take the press themselves (a label that answers clicks, a
    // pressable surface) still drags as a whole. The part that holds the press is told it ended.
    // Presses on a text field, and on a part that is a drag source of its own, are left to them.
    void watchDescendants();

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool readsPressOn(const QWidget* part) const;
    void watch(QObject* object);

    QWidget* m_widget;
    int m_threshold;
    bool m_descendants = false;
    bool m_pressed = false;
    QPoint m_press;
};

// The object that per-engine drag state hangs off: the engine's design-kit environment, or the
// context's window when it has none.
QObject* dragStateOwner(const QWidget* context);

// A card with `text` on at most `maxLines` lines (cut with an ellipsis), `width` wide, in the
// palette of `context`: the picture a dragged row or sprint shows under the pointer.
QPixmap dragCardPicture(const QWidget* context, const QString& text, int width, int maxLines);

} // namespace zidurez
