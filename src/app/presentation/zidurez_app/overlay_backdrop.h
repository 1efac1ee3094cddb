#pragma once

// An overlay over page content that takes the pointer only over its solid parts. The overlay is
// masked to those parts, so clicks, wheel steps and hovering anywhere else reach the page under
// it; the gradient it shows behind them is painted by this backdrop, a sibling kept just under the
// overlay that takes no pointer events.

#include <QPointer>
#include <QRegion>
#include <QSet>
#include <QWidget>

#include <functional>

class QPainter;

namespace zidurez {

class OverlayBackdrop : public QWidget {
public:
    // Paints the backdrop in the overlay's coordinates.
    using Painter = std::function<void(QPainter &, const QRect &)>;
    // The widgets (descendants of the overlay) that take the pointer while shown.
    using SolidParts = std::function<QList<QWidget *>()>;

    OverlayBackdrop(QWidget *overlay, Painter painter, SolidParts solid);

    // Follows the overlay's place, visibility and stacking, and masks it to its solid parts again.
    void sync();
    // Fades the overlay and its backdrop together; while `passive` the overlay takes no pointer,
    // also while it still shows.
    void fade(double opacity, bool passive);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Whether it is the widget stacked just under its overlay.
    bool directlyUnderOverlay() const;

    QPointer<QWidget> m_overlay;
    Painter m_painter;
    SolidParts m_solid;
    QSet<QWidget *> m_watched;
    bool m_syncing = false;
    bool m_synced = false;
    double m_opacity = 1;
};

} // namespace zidurez
