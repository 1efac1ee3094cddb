#pragma once

#include <QColor>
#include <QRect>

class QPainter;

namespace zidurez {

// Fills `area` with round dots of `diameter` every `spacing` pixels, the first one centred at
// (spacing / 2, spacing / 2) from the painter's origin, and leaves the rest of `area` as it was. One
// dot is drawn into a tile that is then repeated over the rows of dots, so a full-window grid costs a
// few fills instead of a path per dot.
void mvPaintDotGrid(QPainter &painter, const QRect &area, const QColor &color, double diameter, double spacing = 22);

// Fills `area` with `background` and the dots of mvPaintDotGrid over it. With an opaque background
// and a tile of whole pixels, background and dots are one fill of a finished tile.
void mvFillDotted(QPainter &painter, const QRect &area, const QColor &background, const QColor &dot, double diameter,
                  double spacing = 22);

} // namespace zidurez
