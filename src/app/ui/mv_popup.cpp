/*
 * Places and runs the pop-ups that lie over a window. The free functions turn an anchor, a content
 * size and a window size into a rectangle; MvPopupRoute builds the page, fades it in and out, and
 * hands back one result. One animation value from 0 to 1 drives it: stepped() reacts to the value
 * and paintEvent() draws from it. While it moves, the page is either live, a real widget under an
 * opacity effect, or hidden and painted as a picture. pop() runs the value back to 0 and completes
 * the result that mvAwaitPopup waits on.
 */
#include "app/ui/mv_popup.h"

#include "app/ui/mv_autofocus.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_route.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>

namespace zidurez {

// ---- placement ---------------------------------------------------------------------------------

QSizeF mvMenuPanelLimit(QSizeF window) {
    // The 16 is a margin of 8 on both sides; a window narrower than that gives 0 rather than a
    // negative size.
    return QSizeF(std::max(0.0, window.width() - 16), std::max(0.0, window.height() - 16));
}

// With a window of 800 × 600, a panel of 200 × 150 and an anchor from (700, 540) to (780, 580), x
// is held to 592; the bottom would be 586 + 150 = 736, past 592, so the panel flips above to y =
// 540 − 6 − 150 = 384.
QRectF mvMenuAnchoredRect(const QRectF& anchor, QSizeF panel, QSizeF window) {
    // The inner max keeps the upper bound from falling below 8, since std::clamp is undefined when
    // its bounds are reversed.
    const double x = std::clamp(anchor.left(), 8.0, std::max(8.0, window.width() - panel.width() - 8));
    double y = anchor.bottom() + 6;
    // The flip does not compare the room on the two sides: a panel that fits neither is pinned at
    // 8 and may cover the anchor.
    if (y + panel.height() > window.height() - 8) y = std::max(8.0, anchor.top() - 6 - panel.height());
    return QRectF(QPointF(x, y), panel);
}

// A panel too tall for the window keeps its top at 8 and gives up the bottom margin.
QRectF mvMenuSheetRect(QSizeF panel, QSizeF window) {
    const double x = (window.width() - panel.width()) / 2;
    const double y = window.height() - 8 - panel.height();
    return QRectF(QPointF(x, std::max(8.0, y)), panel);
}

double mvComboPopupWidth(double anchorWidth) { return std::clamp(anchorWidth, 240.0, 360.0); }

// The 14 is the gap of 6 to the anchor plus the margin of 8 to the window edge. In a height of 600
// with an anchor from 300 to 340, there is 246 below and 286 above, so the content may be 286
// high.
MvComboConstraints mvComboConstraints(const QRectF& anchor, QSizeF available, double popupWidth) {
    MvComboConstraints c;
    c.width = std::max(0.0, std::min(popupWidth, available.width() - 16));
    const double below = available.height() - anchor.bottom() - 14;
    const double above = anchor.top() - 14;
    c.maxHeight = std::max(120.0, std::max(below, above));
    return c;
}

// Follows the rule of mvMenuAnchoredRect. Continuing the example of mvComboConstraints, content
// 280 high would end at 346 + 280 = 626, past 592, so it goes above at 300 − 6 − 280 = 14.
QPointF mvComboPosition(const QRectF& anchor, QSizeF content, QSizeF available) {
    const double x = std::clamp(anchor.left(), 8.0, std::max(8.0, available.width() - content.width() - 8));
    double y = anchor.bottom() + 6;
    if (y + content.height() > available.height() - 8) y = std::max(8.0, anchor.top() - 6 - content.height());
    return QPointF(x, y);
}

QRectF mvAnchorRect(const QWidget* context) {
    if (!context) return {};
    const QWidget* window = context->window();
    const QPoint topLeft = context->mapTo(window, QPoint(0, 0));
    return QRectF(topLeft, QSizeF(context->size()));
}

// ---- MvPopupRoute ------------------------------------------------------------------------------

MvPopupRoute::MvPopupRoute(QWidget* window, Options options)
    : MvRouteBarrier(window, QStringLiteral("mv-popup-barrier"), options.barrierLabel),
      m_options(std::move(options)) {
    m_anim.onStep = [this] { stepped(); };
}

// Returns null when the context, the builder or the placer is missing. A builder that returns null
// still gets a route, with the barrier alone.
MvPopupRoute* MvPopupRoute::open(QWidget* context, const Options& options, const Builder& builder,
                                 Placer placer) {
    if (!context || !builder || !placer) return nullptr;
    QWidget* window = context->window();
    auto* route = new MvPopupRoute(window, options);
    route->m_placer = std::move(placer);
    route->cover(window);
    QWidget* page = builder(*route);
    if (page) {
        page->setParent(route);
        route->m_page = page;
        // Taken before the user can type, so that changeEvent() can tell typed text from what the
        // page was built with.
        route->m_builtTexts = mvFieldTexts(page);
        page->ensurePolished();
    }
    route->present();
    const Duration duration = options.reducible ? MvMotion::d(route, options.duration) : options.duration;
    QWidget* field = page ? mvAutofocusTarget(page) : nullptr;
    if (page && (page->focusProxy() || field)) {
        // A page that takes typing (a search field) is live from the start, so no key is lost while it
        // comes in: it fades (and slides) as itself instead of as a picture.
        route->m_live = true;
        auto* effect = new QGraphicsOpacityEffect(page);
        effect->setOpacity(0);
        page->setGraphicsEffect(effect);
        page->show();
        if (field) field->setFocus(Qt::OtherFocusReason);
        else page->setFocus(Qt::OtherFocusReason);
    } else if (page) {
        // Being hidden is what tells stepped() and paintEvent() to use the picture in place of the
        // widget.
        page->hide();
    }
    route->m_anim.animateTo(1, duration, MvCurve::linear);
    // Called once by hand so that the starting opacity, place or picture is set without waiting
    // for the first animation step.
    route->stepped();
    return route;
}

MvPopupRoute* MvPopupRoute::of(const QWidget* inside) { return mvEnclosingRoute<MvPopupRoute>(inside); }

// m_placed keeps the final rectangle even while a live page is shown part of the way through its
// slide; endLive() and liveRect() rely on it.
void MvPopupRoute::relayoutPage() {
    if (!m_page || !m_placer) return;
    const QRect r = m_placer(size(), m_page);
    m_placed = r;
    const QRect shown = m_live ? liveRect() : r;
    if (m_page->geometry() != shown) m_page->setGeometry(shown);
    // The picture was taken at the earlier size; the next stepped() during the animation grabs a
    // new one.
    if (!m_page->isVisible()) m_snapshot = QPixmap();
    update();
}

// The flag is set before anything else, so a second or nested call returns at once and the result
// is completed a single time.
void MvPopupRoute::pop(Result result) {
    if (m_popped) return;
    m_popped = true;
    // Puts the page at its final rectangle first, because pageRectAt() works from the page's
    // geometry while the route closes.
    endLive();
    leavePage();
    const Duration duration =
        m_options.reducible ? MvMotion::d(this, m_options.duration) : m_options.duration;
    m_anim.animateTo(0, duration, MvCurve::linear);
    stepped();
    // Completed after the closing has started: whoever waits gets the value without waiting for
    // the fade to end.
    m_result.complete(std::move(result));
}

void MvPopupRoute::stepped() {
    if (stepClosing()) return;
    const double v = m_anim.value();
    if (!m_page) {
        update();
        return;
    }
    if (m_live) {
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_page->graphicsEffect())) effect->setOpacity(liveOpacity());
        m_page->setGeometry(liveRect());
        // Both tests are needed: the value must have arrived and the animation must have stopped
        // before the effect is taken off.
        if (v >= 1 && !m_anim.isRunning()) endLive();
        update();
        return;
    }
    if (v >= 1 && !m_anim.isRunning()) {
        // The page is hidden just until this point, so the focus is handed over once and later
        // steps do not take it back from the user.
        if (!m_page->isVisible()) {
            m_snapshot = QPixmap();
            m_page->show();
            if (m_page->focusProxy()) {
                m_page->setFocus(Qt::OtherFocusReason);
            } else if (QWidget* first = m_page->nextInFocusChain(); m_options.focusFirst && first
                       && m_page->isAncestorOf(first) && first->focusPolicy() != Qt::NoFocus) {
                // The Tab reason makes an MvPressable show its focus ring when it receives the
                // focus.
                first->setFocus(Qt::TabFocusReason);
            }
        }
    } else if (m_snapshot.isNull()) {
        // Grabbed once and then scaled or moved by paintEvent(), so the page is not laid out again
        // at each step.
        m_snapshot = m_page->grab();
    }
    update();
}

// Clamped again after the curve, so a curve that overshoots cannot give an opacity outside 0 to 1.
double MvPopupRoute::liveOpacity() const {
    const double v = std::clamp(m_anim.value(), 0.0, 1.0);
    if (m_options.entrance == Entrance::grow)
        return std::clamp(m_options.popupCurve ? MvMotion::popup(this, v, true) : v, 0.0, 1.0);
    return v;
}

// A live growing page fades in place without scaling, as it is a real widget. A sliding one, 300
// high with a fraction of 0.12, sits 18 below its place when t is 0.5.
QRect MvPopupRoute::liveRect() const {
    if (!m_live || m_options.entrance == Entrance::grow) return m_placed;
    const double v = std::clamp(m_anim.value(), 0.0, 1.0);
    const double t = m_options.popupCurve ? MvMotion::popup(this, v, true) : mvCurve(m_options.slideCurve, v);
    return m_placed.translated(0, static_cast<int>(std::round((1 - t) * m_options.slideFraction * m_placed.height())));
}

void MvPopupRoute::endLive() {
    if (!m_live) return;
    m_live = false;
    if (m_page) {
        // Qt deletes the effect when it is replaced by null, so nothing else has to free it.
        m_page->setGraphicsEffect(nullptr);
        m_page->setGeometry(m_placed);
    }
}

// Growing from 0.96, a page 200 wide has a scale of 0.98 at t = 0.5: 196 wide, 2 in from both
// sides, with the top edge fixed. With growFromRight the right edge stays put instead.
QRectF MvPopupRoute::pageRectAt(double v, bool forward) const {
    if (!m_page) return {};
    const QRectF g = m_page->geometry();
    const double t = m_options.popupCurve ? MvMotion::popup(this, v, forward)
                                          : mvCurve(m_options.slideCurve, v);
    if (m_options.entrance == Entrance::grow) {
        const double s = m_options.growFrom + (1 - m_options.growFrom) * t;
        const double w = g.width() * s;
        const double h = g.height() * s;
        if (m_options.growFromRight) return QRectF(g.right() - w, g.top(), w, h);
        return QRectF(g.center().x() - w / 2, g.top(), w, h);
    }
    return g.translated(0, (1 - t) * m_options.slideFraction * g.height());
}

// Draws the barrier, then the shadows, then the picture if there is one. A visible page is a child
// widget, so Qt paints it above all this.
void MvPopupRoute::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const double v = std::clamp(m_anim.value(), 0.0, 1.0);
    if (m_options.barrierColor.alpha() > 0)
        painter.fillRect(rect(), mvWithOpacity(m_options.barrierColor, m_options.barrierColor.alphaF() * v));
    if (!m_page) return;
    const bool animating = !m_page->isVisible();
    const QRectF box = animating ? pageRectAt(v, !m_popped) : QRectF(m_page->geometry());
    double opacity = m_live ? liveOpacity() : 1;
    if (animating) {
        opacity = m_options.entrance == Entrance::grow
                      ? std::clamp(m_options.popupCurve ? MvMotion::popup(this, v, !m_popped) : v, 0.0, 1.0)
                      : v;
    }
    painter.setOpacity(opacity);
    if (!m_options.shadows.isEmpty()) {
        if (m_options.topCornersOnly) {
            painter.save();
            // The clip leaves 60 for the blur at the top and sides but stops at the bottom of the
            // box. The shadow's shape is made longer by the radius, so its lower rounded corners
            // fall outside the clip.
            painter.setClipRect(QRectF(box.left() - 60, box.top() - 60, box.width() + 120, box.height() + 60));
            mvPaintShadows(painter, box.adjusted(0, 0, 0, m_options.radius), m_options.radius, m_options.shadows);
            painter.restore();
        } else {
            mvPaintShadows(painter, box, m_options.radius, m_options.shadows);
        }
    }
    if (animating && !m_snapshot.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(box, m_snapshot, QRectF(m_snapshot.rect()));
    }
}

void MvPopupRoute::changeEvent(QEvent* event) {
    MvRouteBarrier::changeEvent(event);
    // A menu, a pop-up or a sheet shows texts its opener gave in the language of the moment: on a
    // change of language it closes as a tap on the barrier closes it, so nothing shows the old
    // language. One the user typed in stays, rather than lose the typing.
    if (event->type() != QEvent::LanguageChange || m_popped) return;
    // Waits until the event has been delivered, then checks again, since the route may have been
    // popped meanwhile. With the route as context, the call is dropped if the route is destroyed
    // first.
    QTimer::singleShot(0, this, [this] {
        if (!m_popped && m_page && mvFieldTexts(m_page) == m_builtTexts) pop(std::nullopt);
    });
}

void MvPopupRoute::mousePressEvent(QMouseEvent* event) {
    // Accepted even while closing, so the press does not travel on to the parent widget.
    event->accept();
    if (m_popped) return;
    if (!m_page || !m_page->geometry().contains(event->position().toPoint())) pop(std::nullopt);
}


// The completion is copied out before the wait and the route is not touched afterwards, so the
// route may be destroyed while the caller is suspended. A null route gives no value at once.
QCoro::Task<MvPopupRoute::Result> mvAwaitPopup(QPointer<MvPopupRoute> route) {
    if (!route) co_return std::nullopt;
    const SharedCompletion<MvPopupRoute::Result> completion = route->result();
    const MvPopupRoute::Result result = co_await completion;
    co_return result;
}

} // namespace zidurez
