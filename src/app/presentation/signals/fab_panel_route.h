#pragma once

// What the floating buttons of the workspace share: the route that shows a button's panel (a
// popover card above the button on wide windows, a sheet from the bottom on narrow ones) and the
// pill the buttons are drawn on.

#include "app/ui/mv_pressable.h"
#include "app/ui/mv_route.h"

#include <QRectF>

#include <functional>
#include <optional>

namespace zidurez {

struct ZidurezPalette;

// A route over the window whose page is a floating button's panel. A press outside the panel
// closes it; `onClosed` runs once, however it closes.
class FabPanelRoute : public MvRouteBarrier {
public:
    FabPanelRoute(QWidget *window, const QString &name, const QString &barrierLabel, std::function<void()> onClosed);

    // The panel as a card just above `anchor` (the button's rectangle in the window), on the hand's side.
    void openPopover(const QRectF &anchor, QWidget *panel);
    // The panel in a sheet rising from the bottom, at most 85 % of the window's height.
    void openSheet(QWidget *panel);
    void pop(Result result) override;

protected:
    void placePage() override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    std::function<void()> m_onClosed;
    bool m_sheet = false;
};

// The show-and-hide progress of a floating button, eased out while it shows and in while it hides.
double fabShowProgress(double value, double target);

// Draws a floating button's pill (shadow, fill, border, hover overlay and focus ring) over `pill`,
// after scaling the painter by the show progress `t` about the bottom corner on the hand's side.
// `hover` is how much of the hover overlay shows (by default all of it while hovered or pressed).
void paintFabPill(QPainter &painter, const QRectF &pill, const ZidurezPalette &palette, const QColor &border,
                  const MvPressState &state, double t, bool leftHanded, std::optional<double> hover = std::nullopt);

} // namespace zidurez

class QLayout;
class QScrollArea;

namespace zidurez {

class MvIconButton;
class TimerHandle;

// The surface of a row of a floating button's panel: the hover fill, corner radius 8, focus ring.
void paintFabPanelRow(QPainter &painter, const QRectF &rect, const MvPressState &state, const QWidget *row);
// Takes every widget out of the panel's column before it is built again.
void clearFabPanel(QLayout *column);
// The close button of a panel's header.
MvIconButton *fabPanelCloseButton(QWidget *parent, const QString &name, const QString &tooltip, std::function<void()> onPressed);
// The scrolling list under a panel's header, on the card's own surface.
QScrollArea *fabPanelScroll(QWidget *parent, const QString &name, QWidget *list);
// A hairline between the parts of a panel's list.
QWidget *fabPanelDivider(QWidget *parent, std::function<QColor(const ZidurezPalette &)> color, const QString &name = {});
// The buttons' common wiring: fixed size, `open` on a tap, and while `visibility` fades the button
// lets presses through and asks for its place again (`geometryWanted`) at each step.
void wireFabButton(MvPressable *button, MvValueAnim &visibility, std::function<void()> open,
                   std::function<void()> geometryWanted);
// Fades the button in while it has something to show, or out, still showing its last figures.
void fadeFabButton(QWidget *button, MvValueAnim &visibility, bool show);
// A button that goes while its panel is open closes the panel's route with it.
void closeFabPanelOf(QWidget *panel);
// Runs `close` after the current change (the panel has nothing left to show); the handle cancels it.
std::unique_ptr<TimerHandle> fabPanelCloseSoon(QWidget *panel, std::function<void()> close);

} // namespace zidurez
