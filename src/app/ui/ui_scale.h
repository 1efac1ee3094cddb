#pragma once

#include "app/core/prefs_file.h"
#include "app/ui/mv_zoom_dock.h"

#include <QList>
#include <QMarginsF>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

namespace zidurez {

// The device's two zoom factors, kept in "ui_scale.json" as {"interface": number, "text": number}:
// the interface scale enlarges or shrinks the whole interface (0.50 … 2.00 in hundredths), the text
// scale only the text (one of six sizes). One per engine; loaded before the first frame.
class UiScale : public MvInterfaceScale {
    Q_OBJECT
public:
    static constexpr const char *fileName = "ui_scale.json";
    static constexpr std::array<double, 6> textSizes{0.85, 0.9, 1.0, 1.1, 1.2, 1.3};

    explicit UiScale(std::shared_ptr<PrefsFolder> folder, QObject *parent = nullptr);

    // The interface steps 0.5, 0.6 … 2.0.
    static QList<double> options();
    // Clamped to 0.5 … 2.0 and rounded to hundredths (halves away from zero).
    static double normInterface(double x);
    // The nearest text size; of two equally near the smaller; a value that is not a number: 1.3.
    static double snapText(double x);
    // "125 %".
    static QString label(double x) { return MvInterfaceScale::label(x); }

    // Reads the file once; every caller waits for the same read. Values found there replace what
    // was set before the read ended.
    QCoro::Task<> load();
    bool isLoaded() const { return m_file.isLoaded(); }

    double interfaceScale() const override { return m_interface; }
    double textScale() const { return m_text; }
    // The options, plus the current value when a stored value lies between two steps.
    QList<double> interfaceChoices() const;

    // A value that is not a number leaves the interface scale as it is.
    void setInterface(double x);
    void setText(double x);
    void zoomIn() override;
    void zoomOut() override;
    void resetZoom() override { setInterface(1.0); }

    Json toJson() const;

private:
    void set(std::optional<double> interface, std::optional<double> text);
    void apply(const Json &value);

    double m_interface = 1.0;
    double m_text = 1.0;
    PrefsHolderFile m_file;
};

// What a subtree sees of its window: its size, the safe-area and view paddings, the keyboard and
// gesture insets, and the text scale.
struct UiScaleMetrics {
    QSizeF size;
    QMarginsF padding;
    QMarginsF viewPadding;
    QMarginsF viewInsets;  // the keyboard's, at the bottom
    QMarginsF gestureInsets;
    double textScale = 1.0;
};

// Applies the interface and text scale to everything below it. Widgets cannot be drawn scaled as a
// tree, so the scope scales what they are built from: it publishes the factors (interfaceOf,
// textOf) that the design kit's tokens and text styles multiply their sizes by (MvTokens), gives
// its subtree a font scaled by both factors, and answers the window metrics as the content sees
// them (metricsOf: a window 1000 × 800 at 1.25 is 800 × 640 to the content). When a factor
// changes, every widget below it is told to restyle and lay itself out again.
class UiScaleScope : public QWidget {
    Q_OBJECT
public:
    UiScaleScope(QWidget *child, UiScale *scale, QWidget *parent = nullptr);

    // The interface factor of the nearest scope above `context` (the context itself included);
    // 1.0 without one.
    static double interfaceOf(const QWidget *context);
    // The text factor of the nearest scope; 1.0 without one.
    static double textOf(const QWidget *context);
    // The interface factor that `context` is drawn at: interfaceOf, but 1.0 inside a UiScaleNeutral
    // that undoes the zoom. The design kit's tokens read this.
    static double effectiveInterfaceOf(const QWidget *context);
    // The metrics of `context`'s window as the scope's content sees them.
    static UiScaleMetrics metricsOf(const QWidget *context);
    // The content's metrics for surrounding metrics `outer`: with a factor other than 1 and a
    // bounded size, the size and every inset are divided by the factor; the text scale is always
    // replaced by `text`.
    static UiScaleMetrics scaledMetrics(const UiScaleMetrics &outer, double interface, double text);
    // Whether dependents must rebuild: the factors differ (a factor that is not a number always does).
    static bool factorChanged(double before, double after);

    // The scope whose factors reach `context` from outside any scope: what is placed over the
    // window's content as a child of the window itself once the scope is on screen (dialogs,
    // menus, sheets, toasts). Null for the window's own chrome around the scope.
    static UiScaleScope *overlayScopeOf(const QWidget *context);
    // Gives a widget placed over the window's content the scaled font and marks it as such.
    void adoptOverlay(QWidget *overlay);

    QWidget *child() const { return m_child; }
    double interfaceFactor() const { return m_interface; }
    double textFactor() const { return m_text; }

signals:
    // The interface factor changed.
    void factorsChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void refresh();
    void applyFont();
    void linkWindow();

    QPointer<QWidget> m_child;
    QPointer<UiScale> m_scale;
    double m_interface = 1.0;
    double m_text = 1.0;
};

// Undoes the interface zoom for one subtree (a web view), so that it shows at its natural size
// inside a zoomed interface. With the switch off, the child is shown unchanged.
class UiScaleNeutral : public QWidget {
    Q_OBJECT
public:
    UiScaleNeutral(QWidget *child, bool enabled = true, QWidget *parent = nullptr);

    // The factor undone: the scope's interface factor when enabled, else 1.0.
    double factor() const;
    // The size the child is laid out in for an available size (W·f by H·f; unbounded sizes stay).
    static QSizeF neutralSize(QSizeF available, double factor);
    QWidget *child() const { return m_child; }
    bool enabled() const { return m_enabled; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void refresh();

    QPointer<QWidget> m_child;
    QPointer<UiScaleScope> m_scope;
    bool m_enabled;
    double m_factor = 1.0;
};

} // namespace zidurez
