#pragma once

#include <QColor>
#include <QLabel>
#include <QPalette>

#include <functional>

namespace zidurez {

struct ZidurezPalette;

// Keeps `role` of `widget`'s own palette at the colour `resolve` gives for the palette in force where
// the widget is: set once the widget is inside an environment, and again on every theme change (and
// each step of its fade). For the few stock widgets a screen colours itself (plain labels, rules).
void mvFollowPalette(QWidget* widget, QPalette::ColorRole role, std::function<QColor(const ZidurezPalette&)> resolve);

// Keeps `role` of `widget`'s palette at the palette role `color` was taken from (found in the palette
// of the place the widget is put, or else in the one a widget built outside every environment is
// given), as the palette in force shows it, with `color`'s alpha. A colour of no role stays as it is.
void mvFollowInk(QWidget* widget, QPalette::ColorRole role, const QColor& color);

// A word-wrapped plain-text label at a pixel size, weight and colour: the small texts of dialogs and
// status lines that follow no kit text style. The colour follows the theme as `mvFollowInk` does.
QLabel* mvPlainLabel(const QString& text, int pixelSize, const QColor& color, QWidget* parent, int weight = 400);

} // namespace zidurez
