#pragma once

#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include <optional>

namespace zengine {
class Value;
}

namespace zidurez::host {

// Where windows go, as pure functions over a list of screens. Coordinates are the desktop's:
// origin at the top-left corner of the primary screen, y growing downwards; a frame is the
// window's top-left corner and its size.
struct ScreenArea {
    QRectF frame;   // the whole screen
    QRectF visible; // the part windows may use (without panels and docks)
};

// The screens of the running application, the primary screen first.
QList<ScreenArea> currentScreens();

// A saved frame as the library sends it: a map holding "x", "y", "w" and "h", each a finite
// floating-point number, with w and h above 0; anything else is no frame.
std::optional<QRectF> parseFrameArgument(const zengine::Value *frame);

// Whether the frame overlaps some screen's visible area by at least 120 × 80.
bool frameOnSomeScreen(const QRectF &frame, const QList<ScreenArea> &screens);

// The screen a frame belongs to: the one whose visible area holds most of it (ties keep the
// earlier screen), or, with an anchor point, the first screen containing that point. Null
// without screens.
const ScreenArea *screenFor(const QRectF &frame, const QList<ScreenArea> &screens,
                            std::optional<QPointF> anchor = std::nullopt);

// The frame moved (and shrunk where it does not fit) into the visible area of screenFor().
QRectF placeViewWindow(const QRectF &frame, const QList<ScreenArea> &screens,
                       std::optional<QPointF> anchor = std::nullopt);

// The frame of a new window of size `size` at the mouse: its top-left corner 120 left of the
// pointer and 18 above it, kept on the pointer's screen.
QRectF frameAtMouse(QPointF mouse, QSizeF size, const QList<ScreenArea> &screens);

// Cascade: 28 right of and 28 below the reference window (or the window's current frame without
// one); while a visible window already sits there (left and top edges each within 4), the frame
// moves to the shift area's top-left corner shifted by 32·k (k = 1 … 12), the last without a test.
// `shiftArea` is the visible area of the window's screen, else of the primary screen.
QRectF cascadeFrame(const QRectF &current, std::optional<QRectF> reference, const QList<QRectF> &occupied,
                    std::optional<QRectF> shiftArea, const QList<ScreenArea> &screens);

// A frame in whole pixels, with its numbers held to a range a window can take.
QRect toWindowRect(const QRectF &frame);

} // namespace zidurez::host
