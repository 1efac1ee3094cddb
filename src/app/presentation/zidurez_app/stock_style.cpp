/*
 * Draws push buttons, the frames of line and text edits and tool tips from the palette in the
 * style option, and puts that style on the widgets of one root. The scope half filters the whole
 * application's events: a stock widget polished inside the root is given the style, and a polished
 * subtree moved in is walked for the same purpose. Tool tips take two steps, because the tip label
 * is not judged by its parents: the ToolTip event notes the owner, and the tip's own polish, which
 * follows, dresses it. What the style does not handle falls through to QProxyStyle.
 */
#include "app/presentation/zidurez_app/stock_style.h"

#include "app/ui/mv_event_target.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTextEdit>

#include <algorithm>

namespace zidurez {

namespace {

// The two editors share only QAbstractScrollArea as a scrolling base, so both casts are needed. A
// null widget gives false, which the metric and drawing code relies on, since a style may be
// called without a widget.
bool isTextEdit(const QWidget *widget)
{
    return qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QTextEdit *>(widget);
}

// Qt keeps the tip label's class private, so it is recognised by class name. The window type is
// compared first because it is the cheaper test. The widget must not be null.
bool isTipLabel(const QWidget *widget)
{
    return widget->windowType() == Qt::ToolTip && widget->inherits("QTipLabel");
}

// A rectangle with round corners traced clockwise from the top edge, radii capped at half the side.
QPainterPath roundedPath(const QRectF &rect, double radius)
{
    // The cap keeps opposite corners from overlapping: radius 8 on a 100 by 10 rectangle becomes
    // 5, which gives round ends.
    const double r = std::min({radius, rect.width() / 2, rect.height() / 2});
    QPainterPath path;
    path.moveTo(rect.left() + r, rect.top());
    path.lineTo(rect.right() - r, rect.top());
    // Angles count counter-clockwise from three o'clock, so the sweep of -90 turns clockwise, here
    // from the top (90) to the right (0). Each arc starts where the line before it ended;
    // otherwise arcTo would add a connecting line.
    path.arcTo(rect.right() - 2 * r, rect.top(), 2 * r, 2 * r, 90, -90);
    path.lineTo(rect.right(), rect.bottom() - r);
    path.arcTo(rect.right() - 2 * r, rect.bottom() - 2 * r, 2 * r, 2 * r, 0, -90);
    path.lineTo(rect.left() + r, rect.bottom());
    path.arcTo(rect.left(), rect.bottom() - 2 * r, 2 * r, 2 * r, 270, -90);
    path.lineTo(rect.left(), rect.top() + r);
    path.arcTo(rect.left(), rect.top(), 2 * r, 2 * r, 180, -90);
    path.closeSubpath();
    return path;
}

void fillRounded(QPainter *painter, const QRectF &rect, double radius, const QBrush &brush)
{
    // The caller's painter gets its render hints back, so later drawing with it is not antialiased
    // by accident.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(roundedPath(rect, radius), brush);
    painter->restore();
}

// An input's box: the fill inside a one-pixel outline, the outline in the accent while focused.
void drawInputBox(QPainter *painter, const QStyleOption *option)
{
    const QRectF outer(option->rect);
    const QColor border = (option->state & QStyle::State_HasFocus) ? option->palette.color(QPalette::Highlight)
                                                                   : option->palette.color(QPalette::Mid);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath outline = roundedPath(outer, StockStyle::kInputRadius);
    // One pixel in on each side with a radius one smaller keeps both corners on the same centre,
    // so the ring is equally thick around the bend. A 40 by 20 box gives a 38 by 18 inside with
    // radius 7.
    QPainterPath inside = roundedPath(outer.adjusted(1, 1, -1, -1), StockStyle::kInputRadius - 1);
    painter->fillPath(inside, option->palette.base());
    // Only the ring is painted in the border colour; filling the whole outline here would cover
    // the base just drawn.
    painter->fillPath(outline.subtracted(inside), border);
    painter->restore();
}

// QProxyStyle takes ownership of its base style, so it is given a new instance made by name and
// not the application's own object. With a null result QProxyStyle falls back to the native style.
QStyle *applicationStyleCopy()
{
    const QStyle *app = QApplication::style();
    return app ? QStyleFactory::create(app->name()) : nullptr;
}

} // namespace

StockStyle::StockStyle() : QProxyStyle(applicationStyleCopy()) {}

// Subclasses match too, and null gives false. Tool tips are left out because the scope handles
// them by another route.
bool StockStyle::draws(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || isTextEdit(widget) || qobject_cast<const QPushButton *>(widget);
}

int StockStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_ToolTipLabelFrameWidth: return 1;
    // Line edits put this width into their frame option, where the size and contents rectangle
    // below pick it up. It has to match the one-pixel ring of drawInputBox, or text would overlap
    // the outline.
    case PM_DefaultFrameWidth:
        if (qobject_cast<const QLineEdit *>(widget) || isTextEdit(widget)) return 1;
        break;
    default: break;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize StockStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                   const QWidget *widget) const
{
    switch (type) {
    // The padding is added on both sides, so a 60 by 16 label makes an 88 by 28 button. The
    // contents rectangle in subElementRect takes the same amounts off again, and the two must
    // change together.
    case CT_PushButton: return size + QSize(2 * kButtonPaddingX, 2 * kButtonPaddingY);
    case CT_LineEdit:
        if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option))
            return size + QSize(2 * frame->lineWidth, 2 * frame->lineWidth);
        break;
    default: break;
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

QRect StockStyle::subElementRect(SubElement element, const QStyleOption *option, const QWidget *widget) const
{
    switch (element) {
    case SE_PushButtonContents:
    case SE_PushButtonFocusRect:
        return option->rect.adjusted(kButtonPaddingX, kButtonPaddingY, -kButtonPaddingX, -kButtonPaddingY);
    case SE_PushButtonBevel: return option->rect;
    case SE_LineEditContents:
        if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option)) {
            const int w = frame->lineWidth;
            return visualRect(option->direction, option->rect, option->rect.adjusted(w, w, -w, -w));
        }
        break;
    default: break;
    }
    return QProxyStyle::subElementRect(element, option, widget);
}

void StockStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                               const QWidget *widget) const
{
    switch (element) {
    case PE_PanelLineEdit:
        // A line width of 0 means a field without a frame, which is left to the base style and
        // gets no box.
        if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option); frame && frame->lineWidth > 0) {
            drawInputBox(painter, option);
            return;
        }
        break;
    case PE_FrameLineEdit:
        // The outline is part of the panel.
        return;
    case PE_PanelTipLabel: {
        painter->fillRect(option->rect, option->palette.toolTipBase());
        painter->save();
        painter->setPen(QPen(option->palette.color(QPalette::Mid), 1));
        painter->setBrush(Qt::NoBrush);
        // A one-pixel pen draws one pixel past the rectangle's width and height, so a 100 by 20
        // tip is outlined as 99 by 19 to keep the right and bottom lines inside it.
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
        return;
    }
    case PE_FrameFocusRect:
        // Buttons and fields show focus through their own outline.
        if (qobject_cast<const QPushButton *>(widget)) return;
        break;
    default: break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void StockStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                             const QWidget *widget) const
{
    switch (element) {
    case CE_ShapedFrame:
        if (isTextEdit(widget)) {
            if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
                frame && frame->frameShape != QFrame::NoFrame) {
                drawInputBox(painter, option);
                return;
            }
        }
        break;
    case CE_PushButton:
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option)) {
            // Going through proxy() lets the bevel case below and any outer proxy style take part.
            // The option is const, so the label gets a copy whose rectangle is cut down to the
            // padded contents.
            proxy()->drawControl(CE_PushButtonBevel, button, painter, widget);
            QStyleOptionButton label(*button);
            label.rect = proxy()->subElementRect(SE_PushButtonContents, button, widget);
            proxy()->drawControl(CE_PushButtonLabel, &label, painter, widget);
            return;
        }
        break;
    case CE_PushButtonBevel:
        // The cast is unchecked, so callers must pass a button option with this element. A flat
        // button gets no fill at all, only its label.
        if (!(static_cast<const QStyleOptionButton *>(option)->features & QStyleOptionButton::Flat))
            fillRounded(painter, option->rect, kButtonRadius, option->palette.button());
        return;
    default: break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void StockStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    // The box is drawn with round corners behind the text, which a square viewport fill would cover.
    if (isTextEdit(widget)) static_cast<QAbstractScrollArea *>(widget)->viewport()->setAutoFillBackground(false);
}

void StockStyle::unpolish(QWidget *widget)
{
    // The viewport's fill was turned off in polish, so it is turned on again before the widget
    // passes to another style.
    if (isTextEdit(widget)) static_cast<QAbstractScrollArea *>(widget)->viewport()->setAutoFillBackground(true);
    QProxyStyle::unpolish(widget);
}

// ---- StockStyleScope ----------------------------------------------------------------------------

StockStyleScope::StockStyleScope(QWidget *root, QStyle *style) : m_root(root), m_style(style)
{
    // The polish of a widget reaches only the widget and the application's filters, so the scope
    // listens there and keeps to the widgets of its root.
    qApp->installEventFilter(this);
}

StockStyleScope::~StockStyleScope()
{
    // The application object may already be gone when the scope is destroyed, and then there is no
    // filter to remove.
    if (qApp) qApp->removeEventFilter(this);
}

// The root counts as inside itself, and so does a dialog parented below it. Once the root is gone
// the pointer is null and matches no widget in the chain.
bool StockStyleScope::inside(const QWidget *widget) const
{
    // Not QWidget::isAncestorOf: the root may sit inside a window of the host.
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (w == m_root) return true;
    return false;
}

void StockStyleScope::adopt(QWidget *widget)
{
    // Set once: under a local style sheet the widget's style is a sheet style wrapping this one,
    // and setting it again would restyle the widget each time it moves.
    if (!m_style || widget->testAttribute(Qt::WA_SetStyle)) return;
    // setStyle also sets WA_SetStyle, which makes the next call a no-op. It leaves ownership of
    // the style with the caller.
    widget->setStyle(m_style);
}

// Descends through every child widget, also below a widget that was adopted. The children list
// holds layouts and other plain objects too, hence the type test before the cast.
void StockStyleScope::adoptTree(QWidget *widget)
{
    if (StockStyle::draws(widget)) adopt(widget);
    for (QObject *child : widget->children())
        if (child->isWidgetType()) adoptTree(static_cast<QWidget *>(child));
}

void StockStyleScope::dressTip(QWidget *tip)
{
    if (!m_style || !m_root) return;
    m_tip = tip;
    QPalette palette = tip->palette();
    const QPalette source = m_root->palette();
    // Only the roles a tip is drawn with are copied: its fill, its text and the Mid outline. The
    // rest of the tip's palette stays as it was.
    for (const QPalette::ColorRole role : {QPalette::ToolTipBase, QPalette::ToolTipText, QPalette::Mid})
        palette.setBrush(role, source.brush(role));
    tip->setPalette(palette);
    tip->setFont(m_root->font());
    if (tip->style() != m_style) tip->setStyle(m_style);
}

bool StockStyleScope::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // The filter sees the events of every object in the application, so the three types of
    // interest are sorted out before anything else is done. The result is false on all paths, and
    // the event goes on to its receiver.
    if (type != QEvent::Polish && type != QEvent::ParentChange && type != QEvent::ToolTip) return false;
    QWidget *widget = widgetOrNull(watched);
    if (!widget) return false;
    switch (type) {
    case QEvent::Polish:
        // A filter runs before the widget's own handler, so the style set here is already in place
        // when the widget is polished.
        if (StockStyle::draws(widget)) {
            if (inside(widget)) adopt(widget);
        } else if (m_tipOwner && isTipLabel(widget)) {
            dressTip(widget);
            // The owner is used up by one tip, so a tip label polished later is not dressed unless
            // another ToolTip event has named an owner.
            m_tipOwner = nullptr;
        }
        break;
    case QEvent::ParentChange:
        // A polished subtree moved in: its stock widgets were polished without the style.
        if (widget->testAttribute(Qt::WA_WState_Polished) && inside(widget)) adoptTree(widget);
        break;
    case QEvent::ToolTip:
        if (!widget->toolTip().isEmpty() && inside(widget)) {
            m_tipOwner = widget;
            // A tip already open is reused for the new text.
            if (m_tip && m_tip->isVisible()) dressTip(m_tip);
        }
        break;
    default: break;
    }
    return false;
}

} // namespace zidurez
