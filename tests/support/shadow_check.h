#pragma once

// Whether a floating card's shadow fades out inside its widget. A widget narrower than the shadow
// cuts it off: on light themes a grey box stands around the card.

#include <QImage>
#include <QString>
#include <QWidget>

namespace zidurez::test {

// `widget` painted alone, with its children, on a clear picture.
inline QImage paintedAlone(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The first pixel of `image`'s outer edge that has paint on it, as "x,y alpha"; empty when the edge is
// clear.
inline QString paintOnTheEdge(const QImage &image)
{
    const auto at = [&image](int x, int y) -> QString {
        const int alpha = qAlpha(image.pixel(x, y));
        return alpha ? QStringLiteral("%1,%2 alpha %3").arg(x).arg(y).arg(alpha) : QString();
    };
    for (int x = 0; x < image.width(); ++x)
        for (const int y : {0, image.height() - 1})
            if (const QString seen = at(x, y); !seen.isEmpty()) return seen;
    for (int y = 0; y < image.height(); ++y)
        for (const int x : {0, image.width() - 1})
            if (const QString seen = at(x, y); !seen.isEmpty()) return seen;
    return {};
}

// The lowest row of column `x` where `image` is opaque: the bottom edge of the card drawn there.
inline int opaqueBottom(const QImage &image, int x)
{
    for (int y = image.height() - 1; y >= 0; --y)
        if (qAlpha(image.pixel(x, y)) == 255) return y;
    return -1;
}

// What is wrong with the shadow `widget` paints under its card: paint on the widget's outer edge
// (the shadow cut off there) or no shadow just under the card; empty when neither. `cardBottom`
// receives the card's bottom row in the widget, at its middle column.
inline QString shadowFault(QWidget *widget, int *cardBottom = nullptr)
{
    const QImage painted = paintedAlone(widget);
    if (const QString edge = paintOnTheEdge(painted); !edge.isEmpty()) return QStringLiteral("paint on the edge at ") + edge;
    const int x = painted.width() / 2;
    const int bottom = opaqueBottom(painted, x);
    if (cardBottom) *cardBottom = bottom;
    if (bottom < 0 || bottom + 4 >= painted.height()) return QStringLiteral("no room under the card");
    if (qAlpha(painted.pixel(x, bottom + 4)) == 0) return QStringLiteral("no shadow under the card");
    return {};
}

} // namespace zidurez::test
