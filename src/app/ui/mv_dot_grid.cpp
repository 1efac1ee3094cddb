#include "app/ui/mv_dot_grid.h"

#include <QBrush>
#include <QPainter>
#include <QPixmap>

#include <cmath>
#include <map>
#include <tuple>

namespace zidurez {

namespace {

using TileKey = std::tuple<QRgb, int, int, int>;

// Tiles are few in steady use (a colour per theme, a size per grid and screen), but a theme change
// fades the dot colour through many in-between shades; past a handful the cache starts afresh.
constexpr std::size_t kMaxTiles = 16;

std::map<TileKey, QPixmap> &tiles()
{
    static std::map<TileKey, QPixmap> cache;
    return cache;
}

void paintDot(QPainter &painter, QPointF centre, const QColor &color, double diameter)
{
    painter.setBrush(color);
    painter.drawEllipse(centre, diameter / 2, diameter / 2);
}

} // namespace

void mvPaintDotGrid(QPainter &painter, const QRect &area, const QColor &color, double diameter, double spacing)
{
    if (area.isEmpty() || spacing <= 0 || diameter <= 0 || !color.isValid()) return;
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const double tileSide = spacing * dpr;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::Antialiasing);
    // A tile only repeats exactly when it covers whole device pixels; other scales draw each dot.
    if (std::abs(tileSide - std::round(tileSide)) > 1e-6) {
        const double half = spacing / 2;
        const double firstY = half + std::floor((area.top() - half) / spacing) * spacing;
        const double firstX = half + std::floor((area.left() - half) / spacing) * spacing;
        for (double y = std::max(firstY, half); y < area.bottom() + spacing; y += spacing)
            for (double x = std::max(firstX, half); x < area.right() + spacing; x += spacing)
                paintDot(painter, QPointF(x, y), color, diameter);
        painter.restore();
        return;
    }
    const TileKey key{color.rgba(), int(std::lround(diameter * 100)), int(std::lround(spacing * 100)),
                      int(std::lround(dpr * 100))};
    if (tiles().size() >= kMaxTiles && !tiles().count(key)) tiles().clear();
    QPixmap &tile = tiles()[key];
    if (tile.isNull()) {
        const int side = int(std::lround(tileSide));
        tile = QPixmap(side, side);
        tile.setDevicePixelRatio(dpr);
        tile.fill(Qt::transparent);
        QPainter tilePainter(&tile);
        tilePainter.setPen(Qt::NoPen);
        tilePainter.setRenderHint(QPainter::Antialiasing);
        paintDot(tilePainter, QPointF(spacing / 2, spacing / 2), color, diameter);
    }
    painter.setBrushOrigin(0, 0);
    // The tile is clear but for its dot: only the bands of rows that cross a dot are filled (a pixel
    // more on each side for the dot's soft edge), which blends a fraction of the surface.
    const QBrush brush(tile);
    const double reach = diameter / 2 + 1;
    const double half = spacing / 2;
    for (double centre = half + std::floor((area.top() - half - reach) / spacing) * spacing;
         centre - reach < area.bottom() + 1; centre += spacing) {
        const int top = int(std::floor(centre - reach));
        const QRect band = QRect(area.left(), top, area.width(), int(std::ceil(centre + reach)) - top).intersected(area);
        if (!band.isEmpty()) painter.fillRect(band, brush);
    }
    painter.restore();
}

} // namespace zidurez
