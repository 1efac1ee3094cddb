/*
 * Works out where windows go from plain values, keeping nothing between calls; only
 * currentScreens() asks the running application for anything. placeViewWindow() is the shared
 * step: it takes a screen from screenFor() and fits the frame into it, and frameAtMouse() and
 * cascadeFrame() both end there. Frames stay in floating point until toWindowRect() rounds them.
 */
#include "host/window_placement.h"

#include "engine/encodable_value.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace zidurez::host {

namespace {

// Zero for frames that lie apart, so in screenFor() a frame off all the screens ties everywhere
// and the front of the list, the primary screen, stays chosen.
double overlapArea(const QRectF &a, const QRectF &b)
{
    const QRectF both = a.intersected(b);
    return both.isEmpty() ? 0.0 : both.width() * both.height();
}

// Compares top-left corners only, never sizes: against a window at (100, 100), a candidate at
// (103, 100) collides and one at (104, 100) does not.
bool collides(const QRectF &candidate, const QList<QRectF> &occupied)
{
    return std::any_of(occupied.begin(), occupied.end(), [&](const QRectF &other) {
        return std::abs(other.left() - candidate.left()) < 4 && std::abs(other.top() - candidate.top()) < 4;
    });
}

} // namespace

QList<ScreenArea> currentScreens()
{
    QList<ScreenArea> screens;
    QScreen *primary = QGuiApplication::primaryScreen();
    if (primary) {
        screens.append(ScreenArea{QRectF(primary->geometry()), QRectF(primary->availableGeometry())});
    }
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen != primary) {
            screens.append(ScreenArea{QRectF(screen->geometry()), QRectF(screen->availableGeometry())});
        }
    }
    return screens;
}

std::optional<QRectF> parseFrameArgument(const zengine::Value *frame)
{
    if (!frame || !frame->isMap()) {
        return std::nullopt;
    }
    double numbers[4] = {};
    const char *keys[4] = {"x", "y", "w", "h"};
    for (int i = 0; i < 4; ++i) {
        const zengine::Value *entry = frame->toMap().find(QString::fromLatin1(keys[i]));
        if (!entry || !entry->isDouble() || !std::isfinite(entry->toDouble())) {
            return std::nullopt;
        }
        numbers[i] = entry->toDouble();
    }
    // Only the size is limited; x and y may be negative, as on a screen left of the primary one.
    if (!(numbers[2] > 0) || !(numbers[3] > 0)) {
        return std::nullopt;
    }
    return QRectF(numbers[0], numbers[1], numbers[2], numbers[3]);
}

bool frameOnSomeScreen(const QRectF &frame, const QList<ScreenArea> &screens)
{
    return std::any_of(screens.begin(), screens.end(), [&](const ScreenArea &screen) {
        const QRectF both = screen.visible.intersected(frame);
        // Both sides must reach the minimum on one screen: a frame showing 100 of its width on
        // each of two neighbours fails.
        return !both.isEmpty() && both.width() >= 120 && both.height() >= 80;
    });
}

const ScreenArea *screenFor(const QRectF &frame, const QList<ScreenArea> &screens, std::optional<QPointF> anchor)
{
    if (screens.isEmpty()) {
        return nullptr;
    }
    const ScreenArea *chosen = &screens.front();
    for (const ScreenArea &screen : screens) {
        if (overlapArea(frame, screen.visible) > overlapArea(frame, chosen->visible)) {
            chosen = &screen;
        }
    }
    // Tests the whole screen, not its visible part, so a pointer over a panel still finds its
    // screen. An anchor outside them all leaves the choice by overlap. The result points into
    // `screens`, which must outlive it.
    if (anchor) {
        for (const ScreenArea &screen : screens) {
            if (screen.frame.contains(*anchor)) {
                return &screen;
            }
        }
    }
    return chosen;
}

QRectF placeViewWindow(const QRectF &frame, const QList<ScreenArea> &screens, std::optional<QPointF> anchor)
{
    const ScreenArea *screen = screenFor(frame, screens, anchor);
    if (!screen) {
        return frame;
    }
    const QRectF &v = screen->visible;
    const double width = std::min(frame.width(), v.width());
    const double height = std::min(frame.height(), v.height());
    // The width is already cut to the area, so both bounds can hold: with an area from 0 to 1920,
    // a frame 400 wide at x 1800 moves to 1520.
    const double x = std::min(v.right() - width, std::max(v.left(), frame.x()));
    const double y = std::min(v.bottom() - height, std::max(v.top(), frame.y()));
    return QRectF(x, y, width, height);
}

QRectF frameAtMouse(QPointF mouse, QSizeF size, const QList<ScreenArea> &screens)
{
    return placeViewWindow(QRectF(QPointF(mouse.x() - 120, mouse.y() - 18), size), screens, mouse);
}

QRectF cascadeFrame(const QRectF &current, std::optional<QRectF> reference, const QList<QRectF> &occupied,
                    std::optional<QRectF> shiftArea, const QList<ScreenArea> &screens)
{
    const QRectF first = reference
        ? QRectF(reference->x() + 28, reference->y() + 28, current.width(), current.height())
        : current;
    QRectF candidate = placeViewWindow(first, screens);
    for (int k = 1; k <= 12 && collides(candidate, occupied); ++k) {
        // With a shift area the steps start from its fixed corner (32, then 64); without one they
        // add up from the last candidate (32, then 96).
        const QRectF base = shiftArea.value_or(candidate);
        candidate = placeViewWindow(
            QRectF(base.x() + 32 * k, base.y() + 32 * k, candidate.width(), candidate.height()), screens);
    }
    return candidate;
}

QRect toWindowRect(const QRectF &frame)
{
    // Wide enough for any desktop, small enough that nothing overflows on the way to the window.
    constexpr double limit = 1 << 24;
    // The finite test comes first because clamping NaN gives NaN, which has no valid rounding; a
    // NaN width becomes 1.
    const auto hold = [](double value, double low, double high) {
        return std::isfinite(value) ? std::clamp(value, low, high) : low;
    };
    return QRect(int(std::lround(hold(frame.x(), -limit, limit))), int(std::lround(hold(frame.y(), -limit, limit))),
                 int(std::lround(hold(frame.width(), 1, limit))), int(std::lround(hold(frame.height(), 1, limit))));
}

} // namespace zidurez::host
