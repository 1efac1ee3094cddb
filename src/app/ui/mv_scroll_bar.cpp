#include "app/ui/mv_scroll_bar.h"

#include "app/ui/mv_environment.h"
#include "app/ui/mv_event_target.h"
#include "app/ui/zidurez_palette.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>

#include <algorithm>
#include <climits>

namespace zidurez {

namespace {

QStyle* applicationStyleCopy() {
    const QStyle* app = QApplication::style();
    return app ? QStyleFactory::create(app->name()) : nullptr;
}

} // namespace

// ---- MvScrollBarStyle ----------------------------------------------------------------------------

MvScrollBarStyle::MvScrollBarStyle() : QProxyStyle(applicationStyleCopy()) {}

QColor MvScrollBarStyle::handleColor(const ZidurezPalette& palette, bool active) {
    return active ? palette.textFaint : palette.borderStrong();
}

int MvScrollBarStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    switch (metric) {
    case PM_ScrollBarExtent: return kExtent;
    case PM_ScrollBarSliderMin: return kHandleMin;
    default: break;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int MvScrollBarStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                QStyleHintReturn* returnData) const {
    // Always there while there is more to see: a bar that fades in only on scrolling hides that a
    // dialog's body goes on below its edge.
    if (hint == SH_ScrollBar_Transient) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QSize MvScrollBarStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                         const QWidget* widget) const {
    if (type == CT_ScrollBar) return size;
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

QRect MvScrollBarStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                                       const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar) return QProxyStyle::subControlRect(control, option, sub, widget);
    // No arrow buttons: the groove is the whole bar and the handle moves along all of it.
    const QRect groove = option->rect;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const int length = horizontal ? groove.width() : groove.height();
    int handle = length;
    if (bar->maximum != bar->minimum) {
        const uint range = uint(bar->maximum - bar->minimum);
        handle = int((qint64(bar->pageStep) * length) / (qint64(range) + bar->pageStep));
        if (handle < kHandleMin || range > uint(INT_MAX / 2)) handle = kHandleMin;
        handle = std::min(handle, length);
    }
    const int start = (horizontal ? groove.left() : groove.top())
                      + sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - handle,
                                                bar->upsideDown);
    const QRect slider = horizontal ? QRect(start, groove.top(), handle, groove.height())
                                    : QRect(groove.left(), start, groove.width(), handle);
    QRect r;
    switch (sub) {
    case SC_ScrollBarGroove: r = groove; break;
    case SC_ScrollBarSlider: r = slider; break;
    case SC_ScrollBarSubPage:
        r = horizontal ? QRect(groove.left(), groove.top(), slider.left() - groove.left(), groove.height())
                       : QRect(groove.left(), groove.top(), groove.width(), slider.top() - groove.top());
        break;
    case SC_ScrollBarAddPage:
        r = horizontal ? QRect(slider.right() + 1, groove.top(), groove.right() - slider.right(), groove.height())
                       : QRect(groove.left(), slider.bottom() + 1, groove.width(), groove.bottom() - slider.bottom());
        break;
    default: return {};
    }
    return visualRect(option->direction, option->rect, r);
}

void MvScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                          QPainter* painter, const QWidget* widget) const {
    if (control != CC_ScrollBar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // A clear track, so the bar sits on whatever surface holds it (a card, a dialog, a page), with
    // only the handle drawn.
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (!bar || bar->maximum == bar->minimum || !(option->subControls & SC_ScrollBarSlider)) return;
    const QRectF handle = QRectF(proxy()->subControlRect(control, option, SC_ScrollBarSlider, widget))
                              .adjusted(kInset, kInset, -kInset, -kInset);
    if (handle.width() <= 0 || handle.height() <= 0) return;
    const bool active = (option->activeSubControls & SC_ScrollBarSlider)
                        && (option->state & (State_MouseOver | State_Sunken));
    // Outside every environment (a style asked to paint without a widget) the widget palette stands in.
    const QColor color = widget && MvEnvironment::of(widget)
                             ? handleColor(ZidurezPalette::of(widget), active)
                             : option->palette.color(QPalette::Mid);
    const double radius = std::min(handle.width(), handle.height()) / 2;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    painter->drawRoundedRect(handle, radius, radius);
    painter->restore();
}

void MvScrollBarStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    // The handle turns darker under the pointer.
    if (qobject_cast<QScrollBar*>(widget)) widget->setAttribute(Qt::WA_Hover);
}

// ---- MvScrollBars --------------------------------------------------------------------------------

MvScrollBars::MvScrollBars(MvEnvironment* environment)
    : QObject(environment), m_environment(environment), m_style(std::make_unique<MvScrollBarStyle>()) {
    // A widget's polish reaches only the widget and the application's filters.
    qApp->installEventFilter(this);
}

MvScrollBars::~MvScrollBars() {
    if (qApp) qApp->removeEventFilter(this);
}

void MvScrollBars::adopt(QScrollBar* bar) {
    // Set once: a bar given a style of its own (or its sheet's wrapper of this one) keeps it, and
    // setting it again would restyle the bar each time it moves.
    if (bar->style() == m_style.get() || bar->testAttribute(Qt::WA_SetStyle)) return;
    bar->setStyle(m_style.get());
}

void MvScrollBars::adoptTree(QWidget* root) {
    if (!root) return;
    if (auto* bar = qobject_cast<QScrollBar*>(root)) adopt(bar);
    for (QScrollBar* bar : root->findChildren<QScrollBar*>()) adopt(bar);
}

bool MvScrollBars::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::Polish && type != QEvent::ParentChange && type != QEvent::Show) return false;
    QWidget* widget = widgetOrNull(watched);
    if (!widget) return false;
    // Shown as well as polished: a bar polished before its page was placed inside the root (a page
    // measured while it was being built) gets no second polish.
    if (type == QEvent::Polish || type == QEvent::Show) {
        if (auto* bar = qobject_cast<QScrollBar*>(widget); bar && MvEnvironment::of(bar) == m_environment) adopt(bar);
        return false;
    }
    // A polished subtree moved in: its bars were polished outside the environment.
    if (widget->testAttribute(Qt::WA_WState_Polished) && MvEnvironment::of(widget) == m_environment)
        adoptTree(widget);
    return false;
}

bool mvIsKitScrollBar(const QScrollBar* bar) {
    return bar && qobject_cast<const MvScrollBarStyle*>(bar->style());
}

} // namespace zidurez
