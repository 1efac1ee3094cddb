#include "app/ui/mv_shadow.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace zidurez {

namespace {

// Where the shadows reach around the box.
QRectF shadowReach(const QRectF& box, const QList<MvShadow>& shadows) {
    QRectF reach = box;
    for (const MvShadow& s : shadows) {
        const double grow = std::max(0.0, s.blur / 2) + std::abs(s.spread) + 1;
        reach |= box.translated(s.offset).adjusted(-grow, -grow, grow, grow);
    }
    return reach;
}

void drawShadowLayers(QPainter& painter, const QRectF& box, const QRectF& reach, double radius,
                      const QList<MvShadow>& shadows) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The shadows never darken what the box covers. One clip with the box as a hole (even-odd fill,
    // so no path arithmetic) replaces subtracting the box from every layer, which cost more than the
    // layers themselves.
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
}

// Hundredths: the cache tells apart boxes and shadows that would draw differently, nothing finer.
QString shadowKey(const QRectF& box, double radius, const QList<MvShadow>& shadows, double scale, QPointF phase) {
    auto n = [](double v) { return QString::number(std::lround(v * 100)); };
    QString key = QStringLiteral("mv-shadow:") + n(box.width()) + u'x' + n(box.height()) + u':' + n(radius) + u':' +
                  n(scale) + u':' + n(phase.x()) + u',' + n(phase.y());
    for (const MvShadow& s : shadows)
        key += u'|' + QString::number(s.color.rgba(), 16) + u':' + n(s.offset.x()) + u',' + n(s.offset.y()) + u':' +
               n(s.blur) + u':' + n(s.spread);
    return key;
}

} // namespace

void mvPaintShadows(QPainter& painter, const QRectF& box, double radius, const QList<MvShadow>& shadows) {
    if (shadows.isEmpty()) return;
    const QRectF reach = shadowReach(box, shadows);
    // Cards, rows and popups paint the same few shadows on every repaint: each is drawn once into a
    // picture of device pixels and then copied, as long as the painter only moves and scales (a
    // rotated painter, or one that records instead of drawing pixels, draws the layers itself).
    const QTransform device = painter.deviceTransform();
    const double scale = device.m11();
    // Layers laid over each other at reduced opacity, or in another composition, add up otherwise
    // than one finished picture does.
    const bool cacheable = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster &&
                           device.type() <= QTransform::TxScale && scale > 0 && std::abs(device.m22() - scale) < 1e-9 &&
                           painter.opacity() >= 1 && painter.compositionMode() == QPainter::CompositionMode_SourceOver;
    const QPointF origin = device.map(reach.topLeft());
    const QPointF whole(std::floor(origin.x()), std::floor(origin.y()));
    // The fraction of a device pixel the shadow starts at, in hundredths as in the key.
    const QPointF phase(std::round((origin.x() - whole.x()) * 100) / 100, std::round((origin.y() - whole.y()) * 100) / 100);
    const QSize pixels(int(std::ceil(reach.width() * scale + phase.x())), int(std::ceil(reach.height() * scale + phase.y())));
    constexpr qint64 kMostPixels = 2048 * 2048;
    if (!cacheable || pixels.isEmpty() || qint64(pixels.width()) * pixels.height() > kMostPixels) {
        painter.save();
        drawShadowLayers(painter, box, reach, radius, shadows);
        painter.restore();
        return;
    }
    const QString key = shadowKey(box, radius, shadows, scale, phase);
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter layers(&image);
        layers.translate(phase);
        layers.scale(scale, scale);
        layers.translate(-reach.topLeft());
        drawShadowLayers(layers, box, reach, radius, shadows);
        layers.end();
        image.setDevicePixelRatio(scale);
        picture = QPixmap::fromImage(std::move(image));
        QPixmapCache::insert(key, picture);
    }
    painter.drawPixmap(device.inverted().map(whole), picture);
}

bool mvLeavesNoTrace(const QPainter& painter, const QColor& color) {
    return color.alpha() == 0 && painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

double mvPixelRatio(const QPainter& painter) {
    return painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
}

void mvFillInStrips(QPainter& painter, const QRectF& area, const QBrush& brush) {
    const double strip = std::max(1.0, std::floor(90 / mvPixelRatio(painter)));
    for (double top = area.top(); top < area.bottom(); top += strip)
        painter.fillRect(QRectF(area.left(), top, area.width(), std::min(strip, area.bottom() - top)), brush);
}

namespace {

// The outlined box drawn as shapes: its fill, then its line as the ring between the line's outer and
// inner edges.
void paintOutlineShapes(QPainter& painter, const QRectF& box, const QColor& border, const QBrush& fill, double radius,
                        bool withLine) {
    if (fill.style() != Qt::NoBrush) {
        painter.setBrush(fill);
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
    if (!withLine) return;
    QPainterPath ring;
    ring.addRoundedRect(box, radius + 0.5, radius + 0.5);
    ring.addRoundedRect(box.adjusted(1, 1, -1, -1), radius - 0.5, radius - 0.5);
    painter.fillPath(ring, border);
}

bool whole(double v) { return std::abs(v - std::round(v)) < 1e-9; }

// The top left corner of an outlined box whose top left lies at (l, t): its fill, inside the line's
// middle, and its line, each filled as a shape of its own. `corner` is the side of the corner's square.
QPainterPath cornerFill(double l, double t, double radius, double corner) {
    QPainterPath inside;
    inside.moveTo(l + corner, t + 0.5);
    inside.arcTo(QRectF(l + 0.5, t + 0.5, 2 * radius, 2 * radius), 90, 90);
    inside.lineTo(l + 0.5, t + corner);
    inside.lineTo(l + corner, t + corner);
    inside.closeSubpath();
    return inside;
}

QPainterPath cornerLine(double l, double t, double radius, double corner) {
    const double big = radius + 0.5, small = radius - 0.5;
    QPainterPath edge;
    edge.moveTo(l + corner, t);
    edge.arcTo(QRectF(l, t, 2 * big, 2 * big), 90, 90);
    edge.lineTo(l, t + corner);
    edge.lineTo(l + 1, t + corner);
    edge.arcTo(QRectF(l + 1, t + 1, 2 * small, 2 * small), 180, -90);
    edge.lineTo(l + corner, t + 1);
    edge.closeSubpath();
    return edge;
}

// The mirrors of the top left corner about `centre`: itself, the top right, bottom left and bottom
// right corners.
constexpr QPointF kCornerFlips[] = {QPointF(1, 1), QPointF(-1, 1), QPointF(1, -1), QPointF(-1, -1)};

QTransform cornerMirror(QPointF centre, QPointF flip) {
    return QTransform::fromTranslate(centre.x(), centre.y()).scale(flip.x(), flip.y()).translate(-centre.x(), -centre.y());
}

// The four corners of one look of outlined box, smoothed once: each corner's fill and line as images
// of the corner's square, in the four corners' order. A null image is a layer the look does not have.
struct CornerImages {
    QImage fill[4];
    QImage line[4];
};

// Fill and line colours (0 for none) and the radius in hundredths. Corners are laid on only where the
// painter maps straight onto device pixels, so always at one device pixel to the point.
using CornerKey = std::tuple<QRgb, QRgb, int>;

// A card's corners, smoothed as shapes, were most of its paint; drawn as images they cost a seventh.
// Few looks are in use at once, but a theme's fade passes through many: past a few the cache starts
// afresh.
const CornerImages& cornerImages(const QColor* fill, const QColor* border, double radius) {
    thread_local std::map<CornerKey, CornerImages> cache;
    const CornerKey key{fill ? fill->rgba() : 0u, border ? border->rgba() : 0u, int(std::lround(radius * 100))};
    if (const auto found = cache.find(key); found != cache.end()) return found->second;
    if (cache.size() >= 32) cache.clear();
    CornerImages images;
    const double corner = std::ceil(radius + 1);
    const int side = int(corner);
    // Smoothed where they will lie: whole pixels on both, so the images match the shapes to the pixel.
    const QPainterPath inside = cornerFill(0, 0, radius, corner);
    const QPainterPath edge = cornerLine(0, 0, radius, corner);
    const QPointF centre(corner / 2, corner / 2);
    const auto render = [&](const QPainterPath& shape, const QColor& color) {
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(shape, color);
        return image;
    };
    for (int i = 0; i < 4; ++i) {
        const QTransform mirror = cornerMirror(centre, kCornerFlips[i]);
        if (fill) images.fill[i] = render(mirror.map(inside), *fill);
        if (border) images.line[i] = render(mirror.map(edge), *border);
    }
    return cache.emplace(key, std::move(images)).first->second;
}

} // namespace

void mvPaintOutlinedBox(QPainter& painter, const QRectF& box, const QColor& border, const QBrush& shownFill,
                        double radius) {
    const QRectF line = box.adjusted(0.5, 0.5, -0.5, -0.5);
    const bool clearFill = shownFill.style() == Qt::SolidPattern && mvLeavesNoTrace(painter, shownFill.color());
    const QBrush fill = clearFill ? QBrush(Qt::NoBrush) : shownFill;
    const bool withLine = !mvLeavesNoTrace(painter, border);
    if (!withLine && fill.style() == Qt::NoBrush) {
        painter.setPen(QPen(border, 1));
        painter.setBrush(shownFill);
        return;
    }
    if (painter.testRenderHint(QPainter::Antialiasing) && radius >= 0.5 && line.width() > 1 && line.height() > 1) {
        // A smooth pen costs several times the fill of the same box (a card's outline is most of its
        // paint): the line is filled instead, as the ring between its outer and inner edges, over the
        // fill as the pen would lie.
        painter.setPen(Qt::NoPen);
        const QTransform& device = painter.deviceTransform();
        const QRectF onDevice = device.mapRect(box);
        const double corner = std::ceil(radius + 1);
        const bool solid = fill.style() == Qt::NoBrush || fill.style() == Qt::SolidPattern;
        if (!solid || device.type() > QTransform::TxTranslate || !whole(onDevice.left()) || !whole(onDevice.top())
            || !whole(onDevice.width()) || !whole(onDevice.height()) || box.width() < 2 * corner + 2
            || box.height() < 2 * corner + 2) {
            paintOutlineShapes(painter, box, border, fill, radius, withLine);
        } else {
            // On whole pixels only the corners need smoothing: the straight runs of the line and the
            // inside are plain rectangles. Under the line lies the fill's soft edge, half of each
            // pixel, as the shapes would leave it.
            const double l = box.left(), t = box.top(), r = box.right(), b = box.bottom();
            const double w = box.width(), h = box.height();
            // The line's straight runs: left, right, top, bottom.
            const QRectF runs[] = {QRectF(l, t + corner, 1, h - 2 * corner), QRectF(r - 1, t + corner, 1, h - 2 * corner),
                                   QRectF(l + corner, t, w - 2 * corner, 1), QRectF(l + corner, b - 1, w - 2 * corner, 1)};
            // Whole-pixel rectangles need no smoothing: without it they are filled straight, instead of
            // each going through the smooth rasterizer line by line.
            painter.setRenderHint(QPainter::Antialiasing, false);
            if (fill.style() == Qt::SolidPattern) {
                const QColor inside = fill.color();
                mvFillInStrips(painter, QRectF(l + 1, t + corner, w - 2, h - 2 * corner), inside);
                mvFillInStrips(painter, QRectF(l + corner, t + 1, w - 2 * corner, corner - 1), inside);
                mvFillInStrips(painter, QRectF(l + corner, b - corner, w - 2 * corner, corner - 1), inside);
                QColor half = inside;
                half.setAlpha((inside.alpha() + 1) / 2);
                for (const QRectF& run : runs) mvFillInStrips(painter, run, half);
            }
            if (withLine)
                for (const QRectF& run : runs) mvFillInStrips(painter, run, border);
            painter.setRenderHint(QPainter::Antialiasing, true);
            // The corners: the top left one's fill and line as shapes of their own, mirrored to the
            // other three. Each corner is filled apart: one shape of all four is smoothed over the
            // whole box, three times the work.
            const bool filled = fill.style() == Qt::SolidPattern;
            if (painter.opacity() == 1 && painter.compositionMode() == QPainter::CompositionMode_SourceOver) {
                // Smoothed once for the look and laid on as images: the same pixels, each a plain
                // blend of what the shape would have covered.
                const QColor fillColor = fill.color();
                const CornerImages& images = cornerImages(filled ? &fillColor : nullptr, withLine ? &border : nullptr, radius);
                const QPointF at[4] = {QPointF(l, t), QPointF(r - corner, t), QPointF(l, b - corner),
                                       QPointF(r - corner, b - corner)};
                for (int i = 0; i < 4; ++i) {
                    if (filled) painter.drawImage(at[i], images.fill[i]);
                    if (withLine) painter.drawImage(at[i], images.line[i]);
                }
            } else {
                const QPainterPath inside = cornerFill(l, t, radius, corner);
                const QPainterPath edge = cornerLine(l, t, radius, corner);
                const QPointF centre = box.center();
                for (const QPointF flip : kCornerFlips) {
                    const QTransform mirror = cornerMirror(centre, flip);
                    if (filled) painter.fillPath(mirror.map(inside), fill);
                    if (withLine) painter.fillPath(mirror.map(edge), border);
                }
            }
        }
        painter.setPen(QPen(border, 1));
        painter.setBrush(shownFill);
        return;
    }
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(line, radius, radius);
    painter.setBrush(shownFill);
}

namespace {

QList<MvShadow> cardShadows(bool dark) {
    if (dark)
        return {{QColor::fromRgba(0x66000000), {0, 1}, 3, 0},
                {QColor::fromRgba(0x73000000), {0, 12}, 36, -10}};
    return {{QColor::fromRgba(0x0F28230F), {0, 2}, 4, 0},
            {QColor::fromRgba(0x2628230F), {0, 20}, 48, -12}};
}

} // namespace

QList<MvShadow> mvCardShadows(const ZidurezPalette& palette) { return cardShadows(palette.isDark); }

QMargins mvCardShadowRoom() {
    const QMargins light = mvShadowRoom(cardShadows(false));
    const QMargins dark = mvShadowRoom(cardShadows(true));
    return QMargins(std::max(light.left(), dark.left()), std::max(light.top(), dark.top()),
                    std::max(light.right(), dark.right()), std::max(light.bottom(), dark.bottom()));
}

QMargins mvShadowRoom(const QList<MvShadow>& shadows) {
    // The outermost layer of a shadow is its box moved by the offset and grown by the spread and half
    // the blur (drawShadowLayers); one pixel more for the antialiased edge.
    QMargins room;
    const auto reach = [](double v) { return v > 0 ? int(std::ceil(v)) + 1 : 0; };
    for (const MvShadow& s : shadows) {
        const double out = s.spread + s.blur / 2;
        room.setLeft(std::max(room.left(), reach(out - s.offset.x())));
        room.setTop(std::max(room.top(), reach(out - s.offset.y())));
        room.setRight(std::max(room.right(), reach(out + s.offset.x())));
        room.setBottom(std::max(room.bottom(), reach(out + s.offset.y())));
    }
    return room;
}

QList<MvShadow> mvElevationShadows(const ZidurezPalette& palette, double elevation) {
    const double e = std::max(0.0, elevation);
    if (e <= 0) return {};
    // A dark page needs deeper shades for the same height to read.
    const double depth = palette.isDark ? 2.2 : 1.0;
    const auto shade = [depth](double alpha) { return QColor(0, 0, 0, int(std::lround(std::min(1.0, alpha * depth) * 255))); };
    return {{shade(0.20), {0, e}, e, -e * 2 / 3},
            {shade(0.14), {0, e}, e * 4 / 3, 0},
            {shade(0.12), {0, e / 3}, e * 8 / 3, 0}};
}

} // namespace zidurez
