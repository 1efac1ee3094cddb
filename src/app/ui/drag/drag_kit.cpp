/*
 * Runs drags inside the application's own windows from plain mouse events. A gesture on a widget
 * turns a press that travels far enough into a call of its start callback, and a session begun
 * there is fed by the kit, which filters the application's events while the session runs. With
 * each move the session chooses the drop target under the pointer, tells the old and new targets,
 * and has its overlay repainted. Drop and cancel both end in finish(), which hides the overlay,
 * emits the end and then returns the session to the kit for deferred deletion.
 */
#include "app/ui/drag/drag_kit.h"

#include "app/ui/mv_environment.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/zidurez_palette.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace zidurez {

namespace {
constexpr const char* kTargetProperty = "zidurezDragTarget";
} // namespace

// ---- target ----------------------------------------------------------------------------------------

DragTarget::DragTarget(QWidget* widget) : QObject(widget), m_widget(widget) {
    // Stored as a plain QObject* because of() reads back that same type before casting. A second
    // target made for the widget replaces this one in the lookup.
    widget->setProperty(kTargetProperty, QVariant::fromValue(static_cast<QObject*>(this)));
}

DragTarget::~DragTarget() {
    // The widget is being destroyed with us when it is our parent; only a target removed on its own
    // clears the mark.
    if (parent() == m_widget && !m_widget->property(kTargetProperty).isNull())
        m_widget->setProperty(kTargetProperty, QVariant());
}

DragTarget* DragTarget::of(const QWidget* widget) {
    if (!widget)
        return nullptr;
    const QVariant value = widget->property(kTargetProperty);
    // An unset property reads as an invalid variant, and setting an invalid one removes the
    // property, so a cleared mark ends here too.
    if (!value.isValid())
        return nullptr;
    return qobject_cast<DragTarget*>(value.value<QObject*>());
}

// ---- overlay ---------------------------------------------------------------------------------------

// The layer over the window that draws the preview under the pointer and the session's decoration.
// It never takes the mouse, so hit tests see the widgets below it.
class DragOverlay : public QWidget {
public:
    DragOverlay(DragSession* session, QWidget* window) : QWidget(window), m_session(session) {
        setObjectName(QStringLiteral("drag-overlay"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(window->rect());
        // The filter keeps the layer as large as the window and above children added during the
        // drag.
        window->installEventFilter(this);
        raise();
        show();
    }

    QRect previewRect() const {
        if (!m_session || m_session->preview().picture.isNull())
            return {};
        const DragPreview& preview = m_session->preview();
        // A pixmap's size counts device pixels: 400 by 80 at a ratio of 2 covers 200 by 40 here.
        const QSize size = (QSizeF(preview.picture.size()) / preview.picture.devicePixelRatio()).toSize();
        // Subtracting the grab gives the corner: a pointer at (300, 200) with a grab of (20, 10)
        // puts the picture at (280, 190).
        return QRect(mapFromGlobal(m_session->pointer()) - preview.grab, size);
    }

    // Repaints where the preview was and where it is now.
    void previewMoved() {
        // m_painted changes only in paintEvent(), so after several moves without a paint it still
        // names the place that shows the picture.
        const QRect now = previewRect();
        if (now != m_painted)
            update(now.united(m_painted));
    }

    // Repaints where the decoration was and where it is now; all of it when its owner gave no bounds.
    void decorationChanged() {
        if (!m_session || !m_session->decorationArea()) {
            update();
            return;
        }
        const QRect now = m_session->decorationArea()();
        update(now);
        // Two updates rather than one united rectangle: a drop line that jumps far does not pull
        // the space between into the repaint.
        update(m_decorated);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (watched == parent() && event->type() == QEvent::ChildAdded)
            raise();
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        if (!m_session)
            return;
        QPainter painter(this);
        m_painted = previewRect();
        if (!m_painted.isEmpty()) {
            // The opacity is for the picture alone; restoring the painter gives the decoration its
            // full strength.
            painter.save();
            painter.setOpacity(m_session->preview().opacity);
            painter.drawPixmap(m_painted.topLeft(), m_session->preview().picture);
            painter.restore();
        }
        // Recorded at each paint, since the next decorationChanged() must also clear what was
        // drawn here.
        m_decorated = m_session->decorationArea() ? m_session->decorationArea()() : QRect();
        if (m_session->decoration())
            m_session->decoration()(painter);
    }

private:
    // The layer is a child of the window, not of the session, so either can go first; each holds
    // the other through a guarded pointer.
    QPointer<DragSession> m_session;
    QRect m_painted;
    QRect m_decorated;
};

// Takes the smallest whole-pixel rectangle around the box and widens it by one on each side. A box
// at (10.5, 20.5) sized 100 by 1 aligns to (10, 20) sized 101 by 2, and the result is (9, 19)
// sized 103 by 4. A box without width or height counts as empty.
QRect paintedArea(const QRectF& box) {
    return box.isEmpty() ? QRect() : box.toAlignedRect().adjusted(-1, -1, 1, 1);
}

// ---- session ---------------------------------------------------------------------------------------

DragSession::DragSession(QWidget* source, DragPayload payload, QPoint global, QObject* parent)
    : QObject(parent), m_payload(std::move(payload)), m_source(source), m_window(source->window()),
      m_start(global), m_pointer(global) {
    m_overlay = new DragOverlay(this, m_window);
    source->installEventFilter(this);
    // A direct delete sends no DeferredDelete event that the filter could see, so the signal
    // covers that case.
    connect(source, &QObject::destroyed, this, [this] { markSourceRemoved(); });
    // The overlay dies with its window, so the drag ends as cancelled.
    connect(m_window, &QObject::destroyed, this, [this] { cancel(); });
}

DragSession::~DragSession() {
    // Null, and so nothing to delete, when the window or the deferred deletion from finish() got
    // there first.
    delete m_overlay.data();
}

QWidget* DragSession::overlay() const { return m_overlay; }

void DragSession::setPreview(DragPreview preview) {
    m_preview = std::move(preview);
    if (m_overlay)
        m_overlay->update();
}

// Repaints the whole layer, because the previous decoration may have given no bounds to clear.
void DragSession::setDecoration(std::function<void(QPainter&)> paint, std::function<QRect()> area) {
    m_decoration = std::move(paint);
    m_decorationArea = std::move(area);
    if (m_overlay)
        m_overlay->update();
}

void DragSession::refreshOverlay() {
    if (m_overlay)
        m_overlay->decorationChanged();
}

void DragSession::move(QPoint global) {
    if (m_finished)
        return;
    // Stored first because retarget() and the overlay both read it. The signal comes last, so its
    // listeners find the target already chosen.
    m_pointer = global;
    retarget();
    if (m_overlay)
        m_overlay->previewMoved();
    emit moved(global);
}

void DragSession::retarget() {
    if (m_finished)
        return;
    // The window under the pointer: the drag's own, or another window of the same engine.
    QWidget* window = nullptr;
    // The drag's own window is tested by its rectangle and comes first; other windows are looked
    // up only when the pointer is outside it.
    if (m_window && m_window->isVisible() && m_window->rect().contains(m_window->mapFromGlobal(m_pointer))) {
        window = m_window;
    } else if (QWidget* other = QApplication::topLevelAt(m_pointer)) {
        // The kit may sit on a workspace inside each window rather than on the window itself.
        const MvEnvironment* env = MvEnvironment::of(m_source ? m_source.data() : m_window.data());
        QWidget* under = other->childAt(other->mapFromGlobal(m_pointer));
        // Without an environment the drag finds targets in its own window only.
        if (env && MvEnvironment::of(under ? under : other) == env)
            window = other;
    }
    DragTarget* chosen = nullptr;
    QPoint local;
    if (window) {
        QWidget* hit = window->childAt(window->mapFromGlobal(m_pointer));
        // childAt() gives null over the bare window, so the walk then starts at the window itself.
        // It stops after the window, because a dialog also has a parent widget and the walk must
        // not climb into another window.
        for (QWidget* w = hit ? hit : window; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
            DragTarget* target = DragTarget::of(w);
            if (!target)
                continue;
            const QPoint at = w->mapFromGlobal(m_pointer);
            // A target that declines, or has no accepts, lets the walk go on outward, so it does
            // not hide an outer target that would take the payload.
            if (target->accepts && target->accepts(m_payload, at)) {
                chosen = target;
                local = at;
                break;
            }
        }
    }
    if (m_target && m_target != chosen) {
        QPointer<DragTarget> old = m_target;
        // Cleared before the callback, so target() no longer names the one being left.
        m_target = nullptr;
        if (old->onLeave)
            old->onLeave(m_payload);
    }
    m_target = chosen;
    // Entering and moving over share this call, and drop() causes it once more through its own
    // retarget().
    if (chosen && chosen->onMove)
        chosen->onMove(m_payload, local);
}

void DragSession::drop() {
    if (m_finished)
        return;
    // The widgets under a resting pointer may have changed since the last move, so the target is
    // chosen afresh.
    retarget();
    QPointer<DragTarget> target = m_target;
    if (!target) {
        finish(DragEnd::released);
        return;
    }
    // Payload and point are taken before finish(), which clears m_target and calls listeners.
    const DragPayload payload = m_payload;
    const QPoint local = target->widget()->mapFromGlobal(m_pointer);
    // The end is announced before onDrop, which therefore runs with the session inactive. A
    // listener may have removed the target, hence the second check below.
    finish(DragEnd::dropped);
    if (target && target->onDrop)
        target->onDrop(payload, local);
}

void DragSession::cancel() {
    if (m_finished)
        return;
    if (QPointer<DragTarget> target = m_target) {
        m_target = nullptr;
        if (target->onLeave)
            target->onLeave(m_payload);
    }
    finish(DragEnd::cancelled);
}

void DragSession::finish(DragEnd end) {
    if (m_finished)
        return;
    // Set before anything is called, so a cancel() or drop() made by a listener of the end returns
    // at once.
    m_finished = true;
    // Cleared without onLeave: cancel() has already sent it, and a target that is dropped on gets
    // onDrop instead.
    m_target = nullptr;
    if (m_overlay) {
        // Out of sight now, since the deletion waits for the event loop.
        m_overlay->hide();
        m_overlay->deleteLater();
    }
    if (m_source) {
        m_source->removeEventFilter(this);
        // A deletion held back during the drag happens now.
        if (m_deleteDeferred)
            m_source->deleteLater();
    }
    // Emitted while the kit still holds this session. A listener may begin another drag, and
    // sessionFinished() then sees a different current session and leaves it alone.
    emit finished(end);
    if (auto* kit = qobject_cast<DragKit*>(parent()))
        kit->sessionFinished(this);
}

// Losing the source does not end the drag; it is recorded and announced once, even when a hide is
// followed by a deletion.
void DragSession::markSourceRemoved() {
    if (m_sourceRemoved || m_finished)
        return;
    m_sourceRemoved = true;
    emit sourceRemovedChanged();
}

bool DragSession::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_source || m_finished)
        return false;
    switch (event->type()) {
    case QEvent::DeferredDelete:
        // Returning true swallows the deletion, and Qt does not send it again, so the flag makes
        // finish() ask for it anew.
        m_deleteDeferred = true;
        markSourceRemoved();
        return true;
    case QEvent::Hide:
        markSourceRemoved();
        break;
    case QEvent::ParentChange:
        // The event arrives after the parent was set, so window() already answers for the new
        // place.
        if (m_source->window() != m_window)
            markSourceRemoved();
        break;
    default:
        break;
    }
    return false;
}

// ---- kit -------------------------------------------------------------------------------------------

DragKit::DragKit(QObject* owner) : QObject(owner) { setObjectName(QStringLiteral("drag-kit")); }

DragKit::~DragKit() {
    if (m_filtering)
        qApp->removeEventFilter(this);
}

QObject* dragStateOwner(const QWidget* context) {
    Q_ASSERT(context);
    if (MvEnvironment* env = MvEnvironment::of(context))
        return env;
    // Here the rule of one session at a time holds for each window separately.
    return context->window();
}

DragKit& DragKit::of(const QWidget* context) {
    QObject* owner = dragStateOwner(context);
    // Direct children only: a kit found deeper in the tree would hang off another owner.
    if (auto* kit = owner->findChild<DragKit*>(QString(), Qt::FindDirectChildrenOnly))
        return *kit;
    return *new DragKit(owner);
}

DragSession* DragKit::begin(QWidget* source, DragPayload payload, QPoint global, DragPreview preview) {
    if (m_current)
        m_current->cancel();
    // Cancelling the earlier session with the button down has just set this. The coming release
    // now belongs to the new session, so the wait is dropped.
    m_awaitingRelease = false;
    auto* session = new DragSession(source, std::move(payload), global, this);
    session->m_preview = std::move(preview);
    m_current = session;
    // The filter may still be installed from that wait. On the application it sees events before
    // the widgets do.
    if (!m_filtering) {
        qApp->installEventFilter(this);
        m_filtering = true;
    }
    emit started(session);
    // A listener of started may have cancelled or replaced the session. The first move chooses the
    // target under the starting point.
    if (m_current == session)
        session->move(global);
    // May already have ended; its deletion is deferred, so the caller can still ask isActive().
    return session;
}

void DragKit::sessionFinished(DragSession* session) {
    if (m_current == session) {
        m_current = nullptr;
        // Cancelled with the button still held (Escape): the release to come ends the gesture that
        // was the drag, and is no click on whatever lies under the pointer then.
        m_awaitingRelease = QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
        if (m_filtering && !m_awaitingRelease) {
            qApp->removeEventFilter(this);
            m_filtering = false;
        }
    }
    // Deferred because this call comes from inside the session's own finish().
    session->deleteLater();
}

bool DragKit::eventFilter(QObject*, QEvent* event) {
    DragSession* session = m_current;
    if (m_awaitingRelease && !session) {
        const auto stopAwaiting = [this] {
            m_awaitingRelease = false;
            qApp->removeEventFilter(this);
            m_filtering = false;
        };
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
            // Releases of other buttons are swallowed too, but the wait goes on until the left
            // one.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                stopAwaiting();
            return true;
        case QEvent::MouseMove:
            // A move without the button: the release happened where this application did not see it.
            if (static_cast<QMouseEvent*>(event)->buttons().testFlag(Qt::LeftButton))
                return true;
            stopAwaiting();
            return false;
        // A new press shows that the old release was missed; it ends the wait and reaches its
        // widget.
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            stopAwaiting();
            return false;
        default:
            return false;
        }
    }
    // The current session is already inactive while its finished signal is running.
    if (!session || !session->isActive())
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
        session->move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return true;
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            // The release may come at a point that no move reported, so the session goes there
            // first.
            session->move(mouse->globalPosition().toPoint());
            session->drop();
        }
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            session->cancel();
            return true;
        }
        return false;
    // Once another application is active, the release may never arrive here.
    case QEvent::ApplicationDeactivate:
        session->cancel();
        return false;
    default:
        return false;
    }
}

// ---- card ----------------------------------------------------------------------------------------

QPixmap dragCardPicture(const QWidget* context, const QString& text, int width, int maxLines) {
    const ZidurezPalette palette = ZidurezPalette::of(context);
    constexpr int kPadX = 12;
    constexpr int kPadY = 10;
    MvTextLabel label(text);
    label.setStyle(MvText::body(palette.text).at(context));
    label.setMaxLines(maxLines);
    // A width of 240 leaves 216 for the text; the floor of 1 covers widths smaller than the
    // padding.
    const int textWidth = std::max(1, width - 2 * kPadX);
    const int height = label.heightForWidth(textWidth) + 2 * kPadY;
    // The label is never shown or laid out, so it needs its size before render().
    label.resize(textWidth, label.heightForWidth(textWidth));
    const qreal ratio = context ? context->devicePixelRatioF() : 1.0;
    // Allocated in device pixels and then marked with the ratio, so the drawing below uses logical
    // units: 240 by 40 at a ratio of 2 makes 480 by 80 pixels.
    QPixmap picture(QSize(width, height) * ratio);
    picture.setDevicePixelRatio(ratio);
    // A new pixmap holds undefined pixels, and those outside the rounded corners must be clear.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The half-pixel inset centres the pen of width 1 on the outermost pixels, so the border is
    // neither cut nor blurred.
    card.addRoundedRect(QRectF(0.5, 0.5, width - 1, height - 1), 8, 8);
    painter.fillPath(card, palette.surface);
    painter.setPen(QPen(palette.border, 1));
    painter.drawPath(card);
    label.render(&painter, QPoint(kPadX, kPadY), QRegion(), QWidget::DrawChildren);
    return picture;
}

// ---- gesture ---------------------------------------------------------------------------------------

DragGesture::DragGesture(QWidget* widget, int threshold)
    : QObject(widget), m_widget(widget), m_threshold(std::max(1, threshold)) {
    widget->installEventFilter(this);
}

void DragGesture::watchDescendants() {
    if (m_descendants)
        return;
    m_descendants = true;
    for (QObject* child : m_widget->children())
        watch(child);
}

void DragGesture::watch(QObject* object) {
    // Only widgets of this gesture's own tree are watched: every object seen here is one of them.
    if (!object || !object->isWidgetType())
        return;
    // Installing a filter twice moves it instead of doubling it, so an object watched again still
    // reports each event once.
    object->installEventFilter(this);
    // ChildAdded names one object only, which may bring a subtree of its own.
    for (QObject* child : object->children())
        watch(child);
}

// Looks at the part and its ancestors below m_widget; any other gesture on that path keeps the
// press.
bool DragGesture::readsPressOn(const QWidget* part) const {
    // A field's press places the caret and selects its text.
    if (part->testAttribute(Qt::WA_InputMethodEnabled))
        return false;
    // A drag source of its own inside (a task row in a card) takes the presses made on it.
    for (const QWidget* w = part; w && w != m_widget; w = w->parentWidget())
        for (const DragGesture* other : w->findChildren<DragGesture*>(QString(), Qt::FindDirectChildrenOnly))
            if (other != this)
                return false;
    return true;
}

bool DragGesture::eventFilter(QObject* watched, QEvent* event) {
    // A descendant counts while it is one: a part moved elsewhere keeps the filter but not the role.
    if (watched != m_widget && !(m_descendants && m_widget->isAncestorOf(static_cast<QWidget*>(watched))))
        return false;
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (m_descendants)
            watch(static_cast<QChildEvent*>(event)->child());
        return false;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // enabled is asked at the press only, not again when the drag starts.
        if (mouse->button() != Qt::LeftButton || (enabled && !enabled()))
            return false;
        if (watched != m_widget && !readsPressOn(static_cast<QWidget*>(watched)))
            return false;
        m_pressed = true;
        // Global, so the distance stays right when the widget itself moves or the moves reach
        // another part.
        m_press = mouse->globalPosition().toPoint();
        // With onClick set, the press is consumed and this gesture answers the click; otherwise
        // the widget gets its press as usual.
        return bool(onClick);
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_pressed || !(mouse->buttons() & Qt::LeftButton))
            return false;
        const QPoint global = mouse->globalPosition().toPoint();
        // With the default threshold of 4, an offset of (2, 1) counts 3 and may still be a click,
        // while (3, 1) counts 4 and starts the drag.
        if ((global - m_press).manhattanLength() < m_threshold)
            return bool(onClick);
        // Cleared before the release is sent: that event passes through this same filter, which
        // would otherwise take it for a click and call onClick.
        m_pressed = false;
        // The press ends here without a click, where it is held (the part that gets the moves): a
        // release far outside it.
        auto* holder = static_cast<QWidget*>(watched);
        const QPointF away(-1e6, -1e6);
        QMouseEvent release(QEvent::MouseButtonRelease, away, holder->mapToGlobal(away), Qt::LeftButton,
                            Qt::NoButton, mouse->modifiers());
        QCoreApplication::sendEvent(holder, &release);
        DragSession* session = start ? start(m_press, global) : nullptr;
        if (session)
            session->move(global);
        // When start declines, the move goes on to the widget, and start is not asked again until
        // another press.
        return session != nullptr;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !m_pressed)
            return false;
        m_pressed = false;
        if (!onClick)
            return false;
        onClick();
        return true;
    }
    default:
        return false;
    }
}

} // namespace zidurez
