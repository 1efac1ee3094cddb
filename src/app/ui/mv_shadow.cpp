#include "app/ui/mv_shadow.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace zidurez {

void mvPaintShadows(QPainter& painter, const QRectF& box, double radius, const QList<MvShadow>& shadows) {
    if (shadows.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The shadows never darken what the box covers. One clip with the box as a hole (even-odd fill,
    // so no path arithmetic) replaces subtracting the box from every layer, which cost more than the
    // layers themselves.
    QRectF reach = box;
    for (const MvShadow& s : shadows) {
        const double grow = std::max(0.0, s.blur / 2) + std::abs(s.spread) + 1;
        reach |= box.translated(s.offset).adjusted(-grow, -grow, grow, grow);
    }
    QPainterPath outside;
    outside.setFillRule(Qt::OddEvenFill);
    outside.addRect(reach);
    outside.addRoundedRect(box, radius, radius);
    painter.setClipPath(outside, Qt::IntersectClip);
    for (const MvShadow& s : shadows) {
        const QRectF base = box.translated(s.offset).adjusted(-s.spread, -s.spread, s.spread, s.spread);
        const int layers = std::clamp(static_cast<int>(s.blur / 2), 1, 12);
        QColor c = s.color;
        c.setAlphaF(s.color.alphaF() / layers);
        painter.setBrush(c);
        for (int i = 0; i < layers; ++i) {
            // From the outer, faintest layer inwards; together they add up to the shadow's alpha.
            const double grow = s.blur / 2 * (1.0 - static_cast<double>(i) / layers);
            const QRectF r = base.adjusted(-grow, -grow, grow, grow);
            const double rr = std::max(0.0, radius + s.spread + grow);
            painter.drawRoundedRect(r, rr, rr);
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
