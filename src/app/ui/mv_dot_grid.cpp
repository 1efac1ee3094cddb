#include "app/ui/mv_dot_grid.h"

#include "app/ui/mv_shadow.h"

#include <QBrush>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace zidurez {

namespace {

// Dot colour, background (0 for none: the tile is clear but for its dot), diameter, spacing and
// pixel ratio, the last three in hundredths.
using TileKey = std::tuple<QRgb, QRgb, int, int, int>;

// Tiles are few in steady use (a colour per theme, a size per grid and screen), but a theme change
// fades the dot colour through many in-between shades; past a handful the cache starts afresh.
constexpr std::size_t kMaxTiles = 16;

std::map<TileKey, QPixmap> &tileCache()
{
    static std::map<TileKey, QPixmap> cache;
    return cache;
}

void paintDot(QPainter &painter, QPointF centre, const QColor &color, double diameter)
{
    painter.setBrush(color);
    painter.drawEllipse(centre, diameter / 2, diameter / 2);
}

// Whether a tile of `spacing` covers whole device pixels, so that it repeats exactly.
bool tiles(double spacing, double dpr) { return std::abs(spacing * dpr - std::round(spacing * dpr)) <= 1e-6; }

// A repeated tile is copied a tile's width at a time: one of a single dot makes a window's fill a copy
// of 22 pixels after another, three times the time of copying whole runs of a row.
constexpr int kTileRun = 256;

// A row of squares of `spacing`, one dot centred in each, over `background` when it has one.
const QPixmap &tileOf(const QColor &color, const QColor &background, double diameter, double spacing, double dpr)
{
    const TileKey key{color.rgba(), background.isValid() ? background.rgba() : 0u, int(std::lround(diameter * 100)),
                      int(std::lround(spacing * 100)), int(std::lround(dpr * 100))};
    if (tileCache().size() >= kMaxTiles && !tileCache().count(key)) tileCache().clear();
    QPixmap &tile = tileCache()[key];
    if (tile.isNull()) {
        const int side = int(std::lround(spacing * dpr));
        QPixmap one(side, side);
        one.setDevicePixelRatio(dpr);
        one.fill(background.isValid() ? background : QColor(Qt::transparent));
        {
            QPainter onePainter(&one);
            onePainter.setPen(Qt::NoPen);
            onePainter.setRenderHint(QPainter::Antialiasing);
            paintDot(onePainter, QPointF(spacing / 2, spacing / 2), color, diameter);
        }
        // The row is the one dot's square copied across, so every dot is the same to the pixel.
        const int across = (kTileRun + side - 1) / side;
        tile = QPixmap(side * across, side);
        tile.setDevicePixelRatio(dpr);
        tile.fill(one.hasAlphaChannel() ? QColor(Qt::transparent) : background);
        QPainter rowPainter(&tile);
        rowPainter.setCompositionMode(QPainter::CompositionMode_Source);
        rowPainter.fillRect(QRectF(0, 0, spacing * across, spacing), QBrush(one));
    }
    return tile;
}

} // namespace

void mvPaintDotGrid(QPainter &painter, const QRect &area, const QColor &color, double diameter, double spacing)
{
    if (area.isEmpty() || spacing <= 0 || diameter <= 0 || !color.isValid()) return;
    const double dpr = mvPixelRatio(painter);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::Antialiasing);
    // A tile only repeats exactly when it covers whole device pixels; other scales draw each dot.
    if (!tiles(spacing, dpr)) {
        const double half = spacing / 2;
        const double firstY = half + std::floor((area.top() - half) / spacing) * spacing;
        const double firstX = half + std::floor((area.left() - half) / spacing) * spacing;
        for (double y = std::max(firstY, half); y < area.bottom() + spacing; y += spacing)
            for (double x = std::max(firstX, half); x < area.right() + spacing; x += spacing)
                paintDot(painter, QPointF(x, y), color, diameter);
        painter.restore();
        return;
    }
    const QPixmap &tile = tileOf(color, QColor(), diameter, spacing, dpr);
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

void mvFillDotted(QPainter &painter, const QRect &area, const QColor &background, const QColor &dot, double diameter,
                  double spacing)
{
    if (area.isEmpty()) return;
    const double dpr = mvPixelRatio(painter);
    if (background.alpha() != 255 || spacing <= 0 || diameter <= 0 || !dot.isValid() || !tiles(spacing, dpr)) {
        painter.fillRect(area, background);
        mvPaintDotGrid(painter, area, dot, diameter, spacing);
        return;
    }
    // The finished tile is opaque: one pass writes the background and the dots together.
    painter.save();
    painter.setBrushOrigin(0, 0);
    mvFillInStrips(painter, QRectF(area), QBrush(tileOf(dot, background, diameter, spacing, dpr)));
    painter.restore();
}

} // namespace zidurez
