#pragma once

#include "app/core/clock.h"
#include "app/ui/mv_motion.h"

#include <QPainterPath>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace zidurez {

// The interaction state handed to a control's drawing.
struct MvPressState {
    bool hovered = false;
    bool pressed = false;
    bool focusVisible = false;
};

// The keyboard focus ring: a violet band of 3 px around `shape` (drawn just inside the widget,
// since a widget cannot paint outside its own rectangle).
void mvFocusRing(QPainter& painter, const QRectF& box, double radius, bool focusVisible);

// The one interactive surface of the kit: hover, press, keyboard focus, activation by a click or by
// Enter/Space, an accessible button, and a slight shrink while pressed. Subclasses draw themselves in
// paintSurface(); plain uses pass a painter function instead.
class MvPressable : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<void(QPainter&, const QRectF&, const MvPressState&)>;

    explicit MvPressable(QWidget* parent = nullptr);
    ~MvPressable() override;

    void setBuilder(Builder builder);
    void setOnTap(std::function<void()> onTap);
    void setOnLongPress(std::function<void()> onLongPress);
    void setOnLongPressUp(std::function<void()> onLongPressUp);
    // False makes the surface inactive even with an action.
    void setActionEnabled(bool enabled);
    void setCursorShape(std::optional<Qt::CursorShape> cursor);
    void setSemanticsLabel(const QString& label);
    // The scale of the content while pressed (the kit uses 0.97).
    void setPressedScale(double scale) { m_pressedScale = scale; }

    bool isActive() const;
    bool hasOnTap() const { return static_cast<bool>(m_onTap); }
    bool actionEnabled() const { return m_actionEnabled; }
    // The flags as the drawing sees them (each already combined with `isActive`).
    MvPressState pressState() const;
    double currentScale() const { return m_scale.value(); }
    QString semanticsLabel() const { return m_semanticsLabel; }

    // Runs the action as a tap would (nothing when inactive).
    void activate();

signals:
    void stateChanged();

protected:
    virtual void paintSurface(QPainter& painter, const QRectF& rect, const MvPressState& state);
    // Called whenever the active state may have changed.
    virtual void activeChanged() {}

    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    void refreshActive();

private:
    void setPressed(bool pressed);

    Builder m_builder;
    std::function<void()> m_onTap;
    std::function<void()> m_onLongPress;
    std::function<void()> m_onLongPressUp;
    bool m_actionEnabled = true;
    std::optional<Qt::CursorShape> m_cursor;
    QString m_semanticsLabel;
    double m_pressedScale = 0.97;

    bool m_hovered = false;
    bool m_pressed = false;
    bool m_focused = false;
    bool m_focusHighlight = false;
    bool m_longPressed = false;
    std::unique_ptr<TimerHandle> m_longPressTimer;
    MvValueAnim m_scale;
};

// A state of a control as a screen reader says it, in the language of the moment; set as its
// accessible description.
enum class MvAccessibleState { selected, expanded, collapsed, checked };
QString mvAccessibleState(MvAccessibleState state);

// Installs the accessibility description of the kit's pressables (once per process).
void mvInstallAccessibility();

// Puts a child widget that a control draws around (a leading icon, an avatar) at `rect` and shows it.
// Controls call it as they paint: it repaints the child only when it moves or shows it.
void mvPlaceChild(QWidget* child, const QRectF& rect);

// Hands a child the control draws around a look of the control's (its icon colour, say) as the
// property `name`, repainting the child only when the value changes.
void mvSetChildLook(QWidget* child, const char* name, const QVariant& value);

// Replaces the child kept in `slot` (deleted later) by `child`, which `host` takes over hidden and
// click-through until mvPlaceChild shows it. Null removes it.
void mvAdoptChild(QWidget* host, QPointer<QWidget>& slot, QWidget* child);

} // namespace zidurez
