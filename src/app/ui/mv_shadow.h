#pragma once

#include "app/ui/zidurez_palette.h"

#include <QColor>
#include <QList>
#include <QMargins>
#include <QPointF>
#include <QRectF>

class QBrush;
class QPainter;

namespace zidurez {

struct MvShadow {
    QColor color;
    QPointF offset;
    double blur = 0;
    double spread = 0;
};

// Paints box shadows under a rounded box (the blur is approximated by layered translucent shapes).
void mvPaintShadows(QPainter& painter, const QRectF& box, double radius, const QList<MvShadow>& shadows);

// Outlines a rounded box with a 1-pixel `border` line laid half a pixel inside `box` (so it stays crisp)
// and fills it with `fill` (Qt::NoBrush for none). The painter keeps that pen and brush afterwards.
void mvPaintOutlinedBox(QPainter& painter, const QRectF& box, const QColor& border, const QBrush& fill,
                        double radius);

// The device pixels per logical pixel of what `painter` paints on (1 without a device).
double mvPixelRatio(const QPainter& painter);

// Whether painting `color` with `painter` would change nothing: a clear colour under normal composition.
// Buttons and pills rest with a clear fill or line; drawing it would be work without a trace.
bool mvLeavesNoTrace(const QPainter& painter, const QColor& color);

// Fills `area` with `brush` in strips of fewer than 96 device rows: the raster engine splits a taller
// blended fill across worker threads, and for what a window paints, handing the rows over and waiting
// for them costs more than filling them on the painting thread.
void mvFillInStrips(QPainter& painter, const QRectF& area, const QBrush& brush);

// The shadow set shared by dialog cards and toasts.
QList<MvShadow> mvCardShadows(const ZidurezPalette& palette);

// How far `shadows` paint beyond their box on each side, rounded up. A floating card keeps this much
// room inside its widget; with less, its shadow ends in a hard edge where the widget does.
QMargins mvShadowRoom(const QList<MvShadow>& shadows);

// The room of `mvCardShadows` in every theme: a card laid out with it keeps its place when the theme
// changes.
QMargins mvCardShadowRoom();

// The shadows of a surface raised `elevation` logical pixels above the page (a row lifted while it is
// dragged): a close umbra, a penumbra and a soft ambient shade, all growing from nothing at 0.
QList<MvShadow> mvElevationShadows(const ZidurezPalette& palette, double elevation);

} // namespace zidurez
