#pragma once

#include "app/ui/mv_motion.h"
#include "app/ui/mv_observable.h"

#include <QHash>
#include <QMarginsF>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>

class QKeyEvent;

namespace zidurez {

class MvWindowInsets;

// The interface scale the zoom dock changes and shows. The shell's preference holder implements it;
// MvSteppedInterfaceScale is the plain in-memory form.
class MvInterfaceScale : public QObject {
    Q_OBJECT
public:
    static constexpr double minimum = 0.5;
    static constexpr double maximum = 2.0;

    using QObject::QObject;
    virtual double interfaceScale() const = 0;
    virtual void zoomIn() = 0;
    virtual void zoomOut() = 0;
    virtual void resetZoom() = 0;

    // The scale as shown: × 100, rounded, then " %".
    static QString label(double scale);

signals:
    void changed();
};

// An interface scale in memory, stepped by tenths from 0.5 to 2.0.
class MvSteppedInterfaceScale : public MvInterfaceScale {
    Q_OBJECT
public:
    explicit MvSteppedInterfaceScale(double initial = 1.0, QObject* parent = nullptr);
    double interfaceScale() const override { return m_value; }
    // Clamped to 0.5 … 2.0 and rounded to hundredths.
    void setInterface(double value);
    void zoomIn() override;
    void zoomOut() override;
    void resetZoom() override { setInterface(1.0); }

private:
    double m_value;
};

// A number that notifies when it changes.
class MvNumber : public MvObservableValue<double> {
    Q_OBJECT
public:
    using MvObservableValue::MvObservableValue;
};

// What the zoom docks of one engine share: the key-window test and, per view, how far other parts of
// the view ask the pill to rise and the height of an editor's docked toolbar.
class UiZoomDockRegistry : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    std::function<bool(qint64 viewId)> isKeyWindow = [](qint64) { return true; };
    MvNumber* liftOf(qint64 viewId);
    MvNumber* editorBarOf(qint64 viewId);

private:
    QHash<qint64, MvNumber*> m_lifts;
    QHash<qint64, MvNumber*> m_editorBars;
};

// Wraps the content of a view and gives it interface zoom: Command/Control with "=", "+", "-" and
// "0", and a floating pill in a bottom corner with zoom out, the scale (tap to reset) and zoom in.
class UiZoomDock : public QWidget {
    Q_OBJECT
public:
    static constexpr double pillWidth = 118;
    static constexpr double pillHeight = 34;

    UiZoomDock(QWidget* child, MvInterfaceScale* scale, QWidget* parent = nullptr);
    ~UiZoomDock() override;

    // The engine's shared registry (created on first use).
    static UiZoomDockRegistry* registry(const QWidget* context);
    // Horizontal room wide content keeps free for the pill, in content units.
    static double reserveFor(double contentWidth, double scale);
    static double reserve(const QWidget* context);
    // Where the pill goes in a window (empty below 640 wide).
    static QRectF pillRect(QSizeF window, QMarginsF padding, double keyboard, double lift, double editorBar,
                           double scale, bool leftHanded);

    void setLeftHanded(bool leftHanded);
    QWidget* child() const { return m_child; }
    QWidget* pill() const;
    MvInterfaceScale* scale() const { return m_scale; }
    qint64 viewId() const { return m_viewId; }
    // The pill's place now, in window coordinates (animated towards the target).
    QRectF currentPillRect() const;
    QRectF targetPillRect() const { return m_target; }

    // Applies a key event as the shortcut handler does; true when it was handled.
    bool handleKey(const QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Pill;
    void dependenciesChanged();
    // Glides the pill to its place; `glide` false puts it there at once (the window changed size).
    void place(bool glide = true);
    void movePill();

    QPointer<QWidget> m_child;
    QPointer<MvInterfaceScale> m_scale;
    Pill* m_pill = nullptr;
    QWidget* m_shadow = nullptr;
    qint64 m_viewId = 0;
    bool m_leftHanded = false;
    QPointer<QWidget> m_watchedWindow;
    QPointer<MvWindowInsets> m_insets;
    QPointer<MvNumber> m_lift;
    QPointer<MvNumber> m_editorBar;
    QRectF m_target;
    bool m_placed = false;
    MvValueAnim m_x;
    MvValueAnim m_y;
};

} // namespace zidurez
