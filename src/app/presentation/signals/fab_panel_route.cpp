/*
 * Shows a floating button's panel over the window, and draws, wires and fades the button itself.
 * An open call sets m_page and m_sheet, which placement, painting and mouse handling read, and
 * runs the route's m_anim to 1; pop reports the result and runs it back to 0. The button has a
 * separate animation owned by the caller: wireFabButton installs its step callback and
 * fadeFabButton then drives it. The remaining functions build or empty the contents of a panel.
 */
#include "app/presentation/signals/fab_panel_route.h"

#include "app/core/clock.h"
#include "app/ui/handedness.h"
#include "app/ui/mv_bare_scroll.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_motion.h"
#include "app/ui/zidurez_palette.h"
#include "app/ui/mv_plain_label.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace zidurez {

namespace {

QColor fabRouteAlpha(QColor color, double a) {
    color.setAlphaF(float(std::clamp(a, 0.0, 1.0)));
    return color;
}

} // namespace

FabPanelRoute::FabPanelRoute(QWidget *window, const QString &name, const QString &barrierLabel,
                             std::function<void()> onClosed)
    : MvRouteBarrier(window, name, barrierLabel), m_onClosed(std::move(onClosed)) {}

void FabPanelRoute::openPopover(const QRectF &anchor, QWidget *panel) {
    cover(parentWidget());
    auto *placement = new FabPopoverPlacement(anchor, panel, this);
    m_page = placement;
    m_sheet = false;
    present();
    placement->show();
    m_anim.onStep = [this] { stepClosing(); };
    m_anim.animateTo(1, MvMotion::d(this), MvCurve::easeInOut);
}

void FabPanelRoute::openSheet(QWidget *panel) {
    cover(parentWidget());
    auto *sheet = new QWidget(this);
    // An object name such as "x-route" gives the sheet "x-sheet"; the route's own name stays as it
    // is, since the replacement works on a copy.
    sheet->setObjectName(objectName().replace(QStringLiteral("-route"), QStringLiteral("-sheet")));
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    panel->setParent(sheet);
    layout->addWidget(panel);
    m_page = sheet;
    m_sheet = true;
    present();
    sheet->show();
    // The sheet's top edge depends on the animation value, so it is placed again at each step; the
    // popover fills the route at any value and needs no such call.
    m_anim.onStep = [this] {
        placePage();
        stepClosing();
    };
    m_anim.animateTo(1, MvMotion::d(this), MvCurve::easeInOut);
    placePage();
}

void FabPanelRoute::pop(Result result) {
    // Later calls return here, so the result is completed once and the first one wins.
    if (m_popped) return;
    m_popped = true;
    m_result.complete(std::move(result));
    if (m_previousFocus) m_previousFocus->setFocus(Qt::OtherFocusReason);
    // The member is emptied before the callback runs, so a callback that leads back here cannot
    // run a second time. Focus has already been handed back by then, which lets the callback move
    // it elsewhere.
    if (m_onClosed) std::exchange(m_onClosed, {})();
    m_anim.animateTo(0, MvMotion::d(this), MvCurve::easeInOut);
    stepClosing();
}

void FabPanelRoute::placePage() {
    if (!m_page) return;
    if (!m_sheet) {
        m_page->setGeometry(rect());
        return;
    }
    // With a height of 800 the limit is 0.85 * 788 = 669.8, so a sheet asking for 900 gets 669 and
    // one asking for 120 gets 200. The limit itself does not drop below 200, however low the
    // window. Halfway through the animation the 669 sheet has its top at 465, with its lower part
    // still below the window.
    const double limit = std::max(200.0, 0.85 * (height() - 12));
    const int h = int(std::min<double>(limit, std::max(200, m_page->sizeHint().height())));
    const double t = std::clamp(m_anim.value(), 0.0, 1.0);
    m_page->setGeometry(0, int(height() - h * t), width(), h);
}

void FabPanelRoute::paintEvent(QPaintEvent *) {
    if (!m_sheet || !m_page) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    p.fillRect(rect(), fabRouteAlpha(QColor(0, 0, 0), 0.25 * std::clamp(m_anim.value(), 0.0, 1.0)));
    const QRectF r = m_page->geometry();
    QPainterPath path;
    // The shape reaches 24 past the page's bottom, so the lower rounded corners fall outside the
    // window and only the upper ones show.
    path.addRoundedRect(r.adjusted(0, 0, 0, 24), 24, 24);
    p.fillPath(path, palette.surface);
}

void FabPanelRoute::mousePressEvent(QMouseEvent *event) {
    // A popover's page covers the whole route, so the geometry test alone would hold for every
    // press; m_sheet limits it to sheets, and a press that reaches the route in popover mode
    // closes it.
    if (m_page && m_page->geometry().contains(event->position().toPoint()) && m_sheet) return;
    event->accept();
    pop(std::nullopt);
}

double fabShowProgress(double value, double target) {
    const double v = std::clamp(value, 0.0, 1.0);
    // A target below the current value means the button is hiding; at rest the two are equal and
    // the showing curve applies.
    return target < v ? mvCurve(MvCurve::easeInCubic, v) : mvCurve(MvCurve::easeOutCubic, v);
}

void paintFabPill(QPainter &p, const QRectF &pill, const ZidurezPalette &palette, const QColor &border,
                  const MvPressState &state, double t, bool leftHanded, std::optional<double> hover) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Opacity and transform are left on the painter, so whatever the caller draws next fades and
    // scales with the pill. The scale runs from 0.86 at t = 0 through 0.93 at 0.5 to full size at
    // 1.
    p.setOpacity(t);
    const QPointF corner = leftHanded ? pill.bottomLeft() : pill.bottomRight();
    p.translate(corner);
    p.scale(0.86 + 0.14 * t, 0.86 + 0.14 * t);
    p.translate(-corner);
    // Half a pixel of inset keeps the 1 wide border inside the pill instead of straddling its
    // edge.
    const QRectF body = pill.adjusted(0.5, 0.5, -0.5, -0.5);
    // Three stacked layers, inset by 1, 2 and 3 and moved down by 4, make the shadow's soft edge;
    // each carries a third of the total opacity, 0.15 of 0.45 on a dark palette.
    for (int i = 3; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(fabRouteAlpha(palette.isDark ? QColor(0, 0, 0) : QColor(0x28, 0x23, 0x0F), (palette.isDark ? 0.45 : 0.08) / 3));
        p.drawRoundedRect(body.translated(0, 4).adjusted(-i + 4, -i + 4, i - 4, i - 4), 22, 22);
    }
    p.setBrush(fabRouteAlpha(palette.surface, 0.97));
    p.setPen(QPen(border, 1));
    p.drawRoundedRect(body, 22, 22);
    // A given hover value wins over the press state, even when it is 0.
    const double overlay = hover.value_or(state.hovered || state.pressed ? 1 : 0);
    if (overlay > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(fabRouteAlpha(palette.text, 0.05 * overlay));
        p.drawRoundedRect(body, 22, 22);
    }
    mvFocusRing(p, pill, 22, state.focusVisible);
}

} // namespace zidurez

namespace zidurez {

void paintFabPanelRow(QPainter &painter, const QRectF &rect, const MvPressState &state, const QWidget *row) {
    const ZidurezPalette palette = ZidurezPalette::of(row);
    painter.setPen(Qt::NoPen);
    painter.setBrush(state.hovered || state.pressed ? palette.hover : Qt::transparent);
    painter.drawRoundedRect(rect, 8, 8);
    mvFocusRing(painter, rect, 8, state.focusVisible);
}

void clearFabPanel(QLayout *column) {
    while (QLayoutItem *item = column->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Hiding takes the widget off the screen at once, while the deferred deletion lets a
            // row whose own press led here finish its handler. The layout item is ours after
            // takeAt and is deleted separately.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

MvIconButton *fabPanelCloseButton(QWidget *parent, const QString &name, const QString &tooltip, std::function<void()> onPressed) {
    auto *close = new MvIconButton(MvGlyphs::close, parent);
    close->setObjectName(name);
    close->setButtonSize(30);
    close->setIconSize(16);
    close->setTone(MvTone::neutral);
    close->setTooltip(tooltip);
    close->setOnPressed(std::move(onPressed));
    return close;
}

void wireFabButton(MvPressable *button, MvValueAnim &visibility, std::function<void()> open,
                   std::function<void()> geometryWanted) {
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setOnTap(std::move(open));
    QPointer<MvPressable> self(button);
    // This points at the object that holds the callback, so visibility must stay at the same
    // address once wired; the button is guarded by a QPointer because it may be destroyed first.
    MvValueAnim *anim = &visibility;
    visibility.onStep = [self, anim, wanted = std::move(geometryWanted)] {
        if (!self) return;
        self->setAttribute(Qt::WA_TransparentForMouseEvents, anim->value() < 1);
        self->updateGeometry();
        if (wanted) wanted();
    };
}

void fadeFabButton(QWidget *button, MvValueAnim &visibility, bool show) {
    const Duration d = MvMotion::d(button);
    if (!show) {
        // Both values are tested because a button just asked to show may still have value 0 with
        // target 1, and it has to be turned back too. A button fully hidden starts no animation.
        if (visibility.target() > 0 || visibility.value() > 0) visibility.animateTo(0, d, MvCurve::easeInCubic);
    } else if (visibility.target() < 1) {
        visibility.animateTo(1, d, MvCurve::easeOutCubic);
    }
}

void closeFabPanelOf(QWidget *panel) {
    if (!panel) return;
    if (auto *route = mvEnclosingRoute<MvRouteBarrier>(panel)) route->pop(std::nullopt);
}

QScrollArea *fabPanelScroll(QWidget *parent, const QString &name, QWidget *list) {
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mvMakeBareScroll(scroll, name);
    // The scroll area takes ownership of the list here.
    scroll->setWidget(list);
    return scroll;
}

QWidget *fabPanelDivider(QWidget *parent, std::function<QColor(const ZidurezPalette &)> color, const QString &name) {
    QWidget *line = mvRule(parent, std::move(color));
    if (!name.isEmpty()) line->setObjectName(name);
    return line;
}

std::unique_ptr<TimerHandle> fabPanelCloseSoon(QWidget *panel, std::function<void()> close) {
    // With an environment the call waits on its clock, and the returned handle can cancel it.
    // Without one it is queued on the panel, is dropped if the panel is destroyed first, and the
    // null result leaves the caller nothing to cancel with.
    if (MvEnvironment *env = MvEnvironment::of(panel)) return env->clock().singleShot(Duration{0}, std::move(close));
    QMetaObject::invokeMethod(panel, std::move(close), Qt::QueuedConnection);
    return nullptr;
}

} // namespace zidurez
