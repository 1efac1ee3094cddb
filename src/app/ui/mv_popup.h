#pragma once

#include "app/core/shared_completion.h"
#include "app/ui/mv_motion.h"
#include "app/ui/mv_route.h"
#include "app/ui/mv_shadow.h"

#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace zidurez {

// ---- Placement maths of the kit's pop-ups (pure; all sizes in logical pixels) ----------------------

// The largest panel an anchored menu may have in a window: (width − 16) × (height − 16), never below 0.
QSizeF mvMenuPanelLimit(QSizeF window);
// The anchored menu panel for a panel of `panel` size (already within the limit): left at the anchor's
// left edge kept 8 from both window edges (8 when the panel is wider than that allows); 6 below the
// anchor, or 6 above it when the bottom would pass (window height − 8), never above 8.
QRectF mvMenuAnchoredRect(const QRectF& anchor, QSizeF panel, QSizeF window);
// The menu sheet: at the bottom centre of the window with 8 of margin on every side.
QRectF mvMenuSheetRect(QSizeF panel, QSizeF window);

// The width of an anchored combobox pop-up: the anchor's width clamped to 240 … 360.
double mvComboPopupWidth(double anchorWidth);
// What the content of an anchored combobox pop-up may take: exactly `popupWidth` but at most
// (available width − 16), and a height of at most max(120, available height − anchor bottom − 14,
// anchor top − 14).
struct MvComboConstraints {
    double width = 0;
    double maxHeight = 0;
};
MvComboConstraints mvComboConstraints(const QRectF& anchor, QSizeF available, double popupWidth);
// Where content of `content` size goes: the anchor's left edge clamped to 8 … max(8, available
// width − content width − 8); 6 below the anchor, or, when its bottom would pass (available height −
// 8), (anchor top − 6 − content height) but not less than 8.
QPointF mvComboPosition(const QRectF& anchor, QSizeF content, QSizeF available);

// ---- The pop-up route ------------------------------------------------------------------------------

// An overlay inside the window that shows one page (a menu panel, a combobox pop-up, a sheet) over a
// barrier, placed by a function of the window's size. It completes with the value the page pops, or
// with none when the barrier is tapped or Escape is pressed.
class MvPopupRoute : public MvRouteBarrier {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(MvPopupRoute& route)>;
    // The page's rectangle for a window of that size (the page is given to ask for its size hints).
    using Placer = std::function<QRect(QSize window, QWidget* page)>;

    enum class Entrance {
        // Fades in and grows from 96 % about its top centre, on the kit's pop-up curve.
        grow,
        // Slides up from `slideFraction` of its height below its place while fading in.
        slide,
    };

    struct Options {
        Entrance entrance = Entrance::grow;
        Duration duration = std::chrono::milliseconds(160);
        // Respect the reduced-motion setting (MvMotion::d) for the duration.
        bool reducible = true;
        MvCurve slideCurve = MvCurve::linear; // the slide's curve over the linear route value
        bool popupCurve = true;               // use MvMotion::popup for the slide and the growth
        double slideFraction = 0.12;
        // Where a growing page starts and about which edge it grows (top centre or top right).
        double growFrom = 0.96;
        bool growFromRight = false;
        QColor barrierColor = Qt::transparent;
        QString barrierLabel;
        QList<MvShadow> shadows;
        double radius = 0;
        // Shadows and corners only on the top edge (sheets).
        bool topCornersOnly = false;
        // Gives the page's first focusable widget the focus once it is shown (a page with a focus
        // proxy always gets the focus).
        bool focusFirst = true;
    };

    static MvPopupRoute* open(QWidget* context, const Options& options, const Builder& builder,
                              Placer placer);
    // The route that holds `inside`, or null.
    static MvPopupRoute* of(const QWidget* inside);

    void pop(Result result = std::nullopt) override;
    // The route animation (0 closed, 1 open), linear.
    double animationValue() const { return m_anim.value(); }
    // Places the page again (its size hint changed).
    void relayoutPage();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void placePage() override { relayoutPage(); }
    void changeEvent(QEvent* event) override;

private:
    MvPopupRoute(QWidget* window, Options options);
    void stepped();
    QRectF pageRectAt(double t, bool forward) const;
    double liveOpacity() const;
    QRect liveRect() const;
    void endLive();

    Options m_options;
    Placer m_placer;
    bool m_live = false;
    QRect m_placed;
    // What the page's fields held when it was made.
    QHash<const QWidget*, QString> m_builtTexts;
};

// Opens a pop-up route and waits for its result.
QCoro::Task<MvPopupRoute::Result> mvAwaitPopup(QPointer<MvPopupRoute> route);

// The rectangle of `context` in the coordinates of its window (the overlay the pop-ups use).
QRectF mvAnchorRect(const QWidget* context);

} // namespace zidurez
