/*
 * Turns mouse, keyboard and focus events into one pressed, hovered and focused state for a
 * control, and runs its tap or long-press action. Whether the control is active depends on having
 * a tap action and on being enabled for it; refreshActive() brings focus, cursor and press in line
 * whenever one of these changes. Event handlers keep raw flags, pressState() masks them by
 * activity, and paintEvent() passes the result to paintSurface(). The free functions describe the
 * control to screen readers and manage child widgets that a control draws around.
 */
#include "app/ui/mv_pressable.h"

#include "app/ui/mv_async.h"
#include "app/ui/mv_environment.h"
#include "app/ui/zidurez_palette.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace zidurez {

namespace {

// A press held this long counts as a long press, and its release no longer taps.
constexpr Duration kLongPress = std::chrono::milliseconds(500);

class MvPressableAccessible : public QAccessibleWidget {
public:
    explicit MvPressableAccessible(MvPressable* widget)
        : QAccessibleWidget(widget, QAccessible::Button) {}

    // An empty label falls through to the name Qt finds for the widget.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            const auto* p = static_cast<const MvPressable*>(widget());
            if (!p->semanticsLabel().isEmpty()) return p->semanticsLabel();
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // Follows isActive() and not Qt's enabled flag: a pressable without an action is still an
        // enabled widget to Qt.
        s.disabled = !static_cast<const MvPressable*>(widget())->isActive();
        return s;
    }
};

// The cast also matches subclasses, which is why the class name is not looked at. Null for other
// objects leaves them to Qt's remaining factories.
QAccessibleInterface* pressableFactory(const QString& className, QObject* object) {
    Q_UNUSED(className);
    if (auto* pressable = qobject_cast<MvPressable*>(object))
        return new MvPressableAccessible(pressable);
    return nullptr;
}

} // namespace

QString mvAccessibleState(MvAccessibleState state) {
    switch (state) {
    // The texts are written out as literals in each call because Qt's translation tools collect
    // them from the source.
    case MvAccessibleState::selected: return QCoreApplication::translate("MvPressable", "selected");
    case MvAccessibleState::expanded: return QCoreApplication::translate("MvPressable", "expanded");
    case MvAccessibleState::collapsed: return QCoreApplication::translate("MvPressable", "collapsed");
    case MvAccessibleState::checked: return QCoreApplication::translate("MvPressable", "checked");
    }
    return {};
}

void mvInstallAccessibility() {
    QCoreApplication* app = QCoreApplication::instance();
    // The mark sits on the application object, so a repeated call does not install the factory
    // twice. Before an application exists the call does nothing and can be made again later.
    if (!app || app->property("zidurezMvAccessibility").toBool()) return;
    app->setProperty("zidurezMvAccessibility", true);
    QAccessible::installFactory(pressableFactory);
}

void mvFocusRing(QPainter& painter, const QRectF& box, double radius, bool focusVisible) {
    if (!focusVisible) return;
    QPainterPath outer;
    outer.addRoundedRect(box, radius, radius);
    QPainterPath inner;
    // The inner corner shrinks with the band to stay parallel to the outer one: a radius of 10
    // gives 7 inside, and a radius of 2 gives 0.
    const double r = std::max(0.0, radius - 3);
    inner.addRoundedRect(box.adjusted(3, 3, -3, -3), r, r);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(mvWithOpacity(QColor::fromRgba(0xFF5B4BD6), 0.2));
    painter.drawPath(outer.subtracted(inner));
    painter.restore();
}

void mvPlaceChild(QWidget* child, const QRectF& rect) {
    if (!child) return;
    // Rounds outwards to whole pixels, so the child is not cut: a left edge of 10.4 and a width of
    // 20 become 10 to 31.
    const QRect target = rect.toAlignedRect();
    // Moving or showing the child repaints it. Repainting it besides, from the control's paint, would
    // paint the control again under it (the child lets it show through), and so on at every frame.
    if (child->geometry() != target) child->setGeometry(target);
    if (child->isHidden()) child->show();
}

void mvSetChildLook(QWidget* child, const char* name, const QVariant& value) {
    // A property not set before reads as an invalid value, so the first real value gets through.
    if (!child || child->property(name) == value) return;
    child->setProperty(name, value);
    child->update();
}

// Starts inactive, as there is no tap action yet. During construction refreshActive() reaches the
// activeChanged() of this class, not a subclass's override.
MvPressable::MvPressable(QWidget* parent) : QWidget(parent), m_scale(this, 1) {
    setAttribute(Qt::WA_Hover);
    refreshActive();
}

MvPressable::~MvPressable() = default;

void MvPressable::setBuilder(Builder builder) {
    m_builder = std::move(builder);
    update();
}

// An empty function removes the action and makes the control inactive; long-press actions alone do
// not make it active.
void MvPressable::setOnTap(std::function<void()> onTap) {
    m_onTap = std::move(onTap);
    refreshActive();
}

void MvPressable::setOnLongPress(std::function<void()> f) { m_onLongPress = std::move(f); }
void MvPressable::setOnLongPressUp(std::function<void()> f) { m_onLongPressUp = std::move(f); }

void MvPressable::setActionEnabled(bool enabled) {
    m_actionEnabled = enabled;
    refreshActive();
}

// No value means the pointing hand. The shape applies while the control is active; otherwise the
// arrow is shown.
void MvPressable::setCursorShape(std::optional<Qt::CursorShape> cursor) {
    m_cursor = cursor;
    refreshActive();
}

void MvPressable::setSemanticsLabel(const QString& label) {
    m_semanticsLabel = label;
    setAccessibleName(label);
}

bool MvPressable::isActive() const { return m_actionEnabled && static_cast<bool>(m_onTap); }

// The raw flags are kept while inactive, so a control that becomes active under a resting pointer
// shows as hovered without a new enter event.
MvPressState MvPressable::pressState() const {
    const bool active = isActive();
    return MvPressState{m_hovered && active, m_pressed && active,
                        m_focusHighlight && m_focused && active};
}

void MvPressable::refreshActive() {
    const bool active = isActive();
    setFocusPolicy(active ? Qt::StrongFocus : Qt::NoFocus);
    if (!active && hasFocus()) {
        // A control that turns inactive under the keys (a button busy with its own press) hands
        // them to what holds it, a dialog's route at the latest, so that Escape still closes it;
        // with the focus cleared the keys went nowhere until the next click.
        QWidget* holder = parentWidget();
        // Climbs to the nearest ancestor that can take the focus and stops at the window; if the
        // window cannot take it either, the focus is cleared.
        while (holder && (holder->focusPolicy() == Qt::NoFocus || !holder->isEnabled() || !holder->isVisible()))
            holder = holder->isWindow() ? nullptr : holder->parentWidget();
        if (holder) holder->setFocus(Qt::OtherFocusReason);
        else clearFocus();
    }
    setCursor(active ? m_cursor.value_or(Qt::PointingHandCursor) : Qt::ArrowCursor);
    // Ends a press in progress, so the mouse release that follows does not tap.
    if (!active) setPressed(false);
    activeChanged();
    update();
    emit stateChanged();
}

void MvPressable::activate() {
    if (!isActive()) return;
    auto action = m_onTap; // the action may replace itself
    action();
}

// Returns early when nothing changes, so callers may cancel a press freely without restarting the
// animation or emitting the signal.
void MvPressable::setPressed(bool pressed) {
    if (pressed == m_pressed) return;
    m_pressed = pressed;
    m_scale.animateTo(pressed && isActive() ? m_pressedScale : 1.0,
                      MvMotion::d(this, std::chrono::milliseconds(120)), MvCurve::easeInOut);
    update();
    emit stateChanged();
}

// A subclass that overrides this draws in place of the builder, unless it calls this version.
void MvPressable::paintSurface(QPainter& painter, const QRectF& rect, const MvPressState& state) {
    if (m_builder) m_builder(painter, rect, state);
}

void MvPressable::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r = rect();
    const double scale = m_scale.value();
    if (scale != 1.0) {
        // Moves the origin to the centre, scales and moves back, so the content shrinks evenly: at
        // 0.97 a control 100 wide is drawn 97 wide, 1.5 in from both sides. The click area keeps
        // its full size.
        painter.translate(r.center());
        painter.scale(scale, scale);
        painter.translate(-r.center());
    }
    paintSurface(painter, r, pressState());
}

void MvPressable::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    emit stateChanged();
    QWidget::enterEvent(event);
}

void MvPressable::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    emit stateChanged();
    QWidget::leaveEvent(event);
}

void MvPressable::mousePressEvent(QMouseEvent* event) {
    // Cleared even for a press the control then ignores: using the mouse hides the ring until the
    // keys are used again.
    m_focusHighlight = false;
    if (event->button() != Qt::LeftButton || !isActive()) {
        // An ignored press goes on to the parent widget, which may handle it.
        event->ignore();
        return;
    }
    event->accept();
    m_longPressed = false;
    setPressed(true);
    // Either callback starts the timer, so a control with just the release callback also treats a
    // long hold as something other than a tap.
    if (m_onLongPress || m_onLongPressUp) {
        // Without an environment there is no clock to time the hold, and the press stays a plain
        // tap however long it lasts.
        if (MvEnvironment* env = MvEnvironment::of(this)) {
            mvRetireTimer(m_longPressTimer);
            m_longPressTimer = env->clock().singleShot(kLongPress, [this] {
                // Losing the focus or turning inactive ends the press without stopping the timer,
                // so it may fire with nothing held down.
                if (!m_pressed || !isActive()) return;
                // Set before the callback runs, so the release knows of the long press whatever
                // the callback does.
                m_longPressed = true;
                if (m_onLongPress) m_onLongPress();
            });
        }
    }
}

void MvPressable::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Read before setPressed(false) clears it. False here means the press was cancelled or began
    // elsewhere, and the release must not tap.
    const bool wasPressed = m_pressed;
    mvRetireTimer(m_longPressTimer);
    setPressed(false);
    if (!wasPressed) return;
    event->accept();
    if (m_longPressed) {
        m_longPressed = false;
        // Asked again because the long-press callback may have made the control inactive in the
        // meantime.
        if (m_onLongPressUp && isActive()) m_onLongPressUp();
        return;
    }
    // Dragging off the control before letting go cancels the tap.
    if (rect().contains(event->position().toPoint())) activate();
}

void MvPressable::keyPressEvent(QKeyEvent* event) {
    m_focusHighlight = true;
    // The keypad's Enter carries the keypad modifier, which must not stop it from activating. With
    // Shift or Ctrl held the key goes to the base class instead.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (mods == Qt::NoModifier && isActive()
        && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        event->accept();
        update();
        activate();
        return;
    }
    update();
    QWidget::keyPressEvent(event);
}

void MvPressable::focusInEvent(QFocusEvent* event) {
    m_focused = true;
    const auto reason = event->reason();
    // Focus reached by Tab or a shortcut shows the ring. For other reasons, such as setFocus()
    // from code, the ring stays as it was, and focus by mouse turns it off.
    m_focusHighlight = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
        || reason == Qt::ShortcutFocusReason || (m_focusHighlight && reason != Qt::MouseFocusReason);
    update();
    emit stateChanged();
    QWidget::focusInEvent(event);
}

void MvPressable::focusOutEvent(QFocusEvent* event) {
    m_focused = false;
    // A control that loses the focus during a press drops it, so letting go afterwards does not
    // tap.
    setPressed(false);
    update();
    emit stateChanged();
    QWidget::focusOutEvent(event);
}

void mvAdoptChild(QWidget* host, QPointer<QWidget>& slot, QWidget* child) {
    // Deleted later rather than at once, since the old child may still be handling an event.
    if (slot) slot->deleteLater();
    slot = child;
    if (!child) return;
    child->setParent(host);
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Hidden explicitly because mvPlaceChild() tests isHidden() to decide whether to show the
    // child.
    child->hide();
}

} // namespace zidurez
