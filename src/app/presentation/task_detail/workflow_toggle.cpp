/*
 * Draws a rounded pill that shows one of two states, with the label, icon, tooltip and tap action
 * set together by setState(). The colours follow a 0 to 1 progress value that eases after the
 * first state, while the icon and label switch at once. Measuring and painting share one font and
 * one set of horizontal distances.
 */
#include "app/presentation/task_detail/workflow_toggle.h"

#include "app/presentation/ui/zidurez_icon.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/zidurez_palette.h"

#include <QFontMetricsF>
#include <QPainter>

namespace zidurez {

namespace {

QFont pillFont(const QWidget *widget) {
    QFont font = widget->font();
    font.setPixelSize(int(std::lround(12.5 * MvTokens::textScale(widget))));
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

WorkflowToggle::WorkflowToggle(QWidget *parent) : MvPressable(parent) {
    setObjectName(QStringLiteral("task-detail-workflow-toggle"));
    // Gives the label, tooltip and tap action valid values before an owner speaks. It also marks
    // the pill as stated, which has to be undone below.
    setState(false, {});
    // The state its owner gives first is drawn at once.
    m_stated = false;
}

void WorkflowToggle::setState(bool inFlow, std::function<void()> onTap) {
    // The first state is drawn at once; later changes of look ease over the kit's motion time.
    if (!m_stated) m_look.jumpTo(inFlow ? 1 : 0);
    else if (inFlow != m_inFlow) m_look.animateTo(inFlow ? 1 : 0, MvMotion::d(this), MvCurve::easeInOutCubic);
    m_stated = true;
    m_inFlow = inFlow;
    // Has to be read before the next line moves onTap away.
    m_tappable = bool(onTap);
    setOnTap(std::move(onTap));
    setActionEnabled(m_tappable);
    setToolTip(inFlow ? tr("Remove from Flow") : tr("Add to Flow"));
    setSemanticsLabel(label());
    updateGeometry();
    update();
}

QString WorkflowToggle::label() const { return m_inFlow ? tr("In Flow") : tr("Add to Flow"); }

QSize WorkflowToggle::sizeHint() const {
    // The pill, its icon and its text zoom with the interface.
    const QFontMetricsF metrics(pillFont(this));
    // Left inset, icon, gap and right inset come to 42 before scaling; paintSurface() starts the
    // text at 30, the sum of the first three.
    return {int(MvTokens::px(this, 10 + 14 + 6 + 12) + metrics.horizontalAdvance(label())), int(std::lround(MvTokens::px(this, 26)))};
}

void WorkflowToggle::paintSurface(QPainter &painter, const QRectF &rect, const MvPressState &) {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_tappable) painter.setOpacity(0.5);
    const double t = m_look.value();
    QColor inBorder = palette.accent;
    inBorder.setAlphaF(0.35);
    // The same colour at zero alpha, so the fill fades in without passing through another hue.
    QColor noFill = palette.accentSoft();
    noFill.setAlpha(0);
    const QColor ink = mvLerpColor(palette.textSecondary, palette.accent, t);
    painter.setPen(QPen(mvLerpColor(palette.border, inBorder, t), 1));
    painter.setBrush(mvLerpColor(noFill, palette.accentSoft(), t));
    // Half a pixel inwards keeps the one-pixel outline inside the widget.
    const QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const double s = MvTokens::interfaceScale(this);
    const int side = int(std::lround(14 * s));
    // Rendered in device pixels but drawn at the logical side: at ratio 2, a side of 14 gives a
    // 28-pixel image.
    const QImage icon = ZidurezIcon::render(m_inFlow ? QStringLiteral("workflow") : QStringLiteral("plus"),
                                            QSize(side, side) * devicePixelRatioF(), ink);
    painter.drawImage(QRectF(box.left() + 10 * s, box.center().y() - side / 2.0, side, side), icon);
    painter.setPen(ink);
    painter.setFont(pillFont(this));
    painter.drawText(QRectF(box.left() + 30 * s, box.top(), box.width() - 36 * s, box.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, label());
    painter.restore();
}

} // namespace zidurez
