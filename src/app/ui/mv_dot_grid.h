#pragma once

#include <QColor>
#include <QRect>

class QPainter;

namespace zidurez {

// Fills `area` with round dots of `diameter` every `spacing` pixels, the first one centred at
// (spacing / 2, spacing / 2) from the painter's origin. One dot is drawn into a tile that is then
// repeated, so a full-window grid costs one fill instead of a path per dot.
void mvPaintDotGrid(QPainter &painter, const QRect &area, const QColor &color, double diameter, double spacing = 22);

} // namespace zidurez
