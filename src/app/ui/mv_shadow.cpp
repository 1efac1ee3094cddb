#include "app/ui/mv_shadow.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace zidurez {

void mvPaintShadows(QPainter& painter, const QRectF& box, double radius, const QList<MvShadow>& shadows) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QPainterPath hole;
    hole.addRoundedRect(box, radius, radius);
    for (const MvShadow& s : shadows) {
        const QRectF base = box.translated(s.offset).adjusted(-s.spread, -s.spread, s.spread, s.spread);
        const int layers = std::clamp(static_cast<int>(s.blur / 2), 1, 12);
        QColor c = s.color;
        const double alpha = s.color.alphaF();
        for (int i = 0; i < layers; ++i) {
            // From the outer, faintest layer inwards; together they add up to the shadow's alpha.
            const double grow = s.blur / 2 * (1.0 - static_cast<double>(i) / layers);
            c.setAlphaF(alpha / layers);
            QPainterPath layer;
            const QRectF r = base.adjusted(-grow, -grow, grow, grow);
            const double rr = std::max(0.0, radius + s.spread + grow);
            layer.addRoundedRect(r, rr, rr);
            painter.setBrush(c);
            painter.drawPath(layer.subtracted(hole));
        }
    }
    painter.restore();
}

void mvPaintOutlinedBox(QPainter& painter, const QRectF& box, const QColor& border, const QBrush& fill,
                        double radius) {
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

QList<MvShadow> mvCardShadows(const ZidurezPalette& palette) {
    if (palette.isDark)
        return {{QColor::fromRgba(0x66000000), {0, 1}, 3, 0},
                {QColor::fromRgba(0x73000000), {0, 12}, 36, -10}};
    return {{QColor::fromRgba(0x0F28230F), {0, 2}, 4, 0},
            {QColor::fromRgba(0x2628230F), {0, 20}, 48, -12}};
}

} // namespace zidurez
