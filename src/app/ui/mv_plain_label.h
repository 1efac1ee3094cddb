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

// Paints `widget`'s background in the colour `resolve` gives for the palette in force, as
// `mvFollowPalette` keeps it: the fills and rules of stock widgets.
void mvFollowFill(QWidget* widget, std::function<QColor(const ZidurezPalette&)> resolve);

// A rule (a divider) `height` px high in the colour `resolve` gives for the palette in force.
QWidget* mvRule(QWidget* parent, std::function<QColor(const ZidurezPalette&)> resolve, int height = 1);

// Calls `apply` with the palette in force where `widget` is, now and whenever that can have changed
// (the widget polished, moved or shown, every theme change and each step of its fade): for what a
// screen writes from the palette into a stock widget, a rich text's colours for one.
void mvOnThemeChange(QWidget* widget, std::function<void(const ZidurezPalette&)> apply);

// Keeps `widget`'s style sheet at the one `sheet` writes for the palette in force, set again on every
// theme change and each step of its fade: for the few stock frames a screen dresses with borders.
void mvFollowStyleSheet(QWidget* widget, std::function<QString(const ZidurezPalette&)> sheet);

// Keeps `widget`'s font at `pixelSize` of the kit's design as the widget shows it: zoomed by the
// interface and text scale of the place it is in (only by the interface scale for the icon font,
// `glyphs`), set again whenever that can have changed. For stock widgets a screen gives a size.
void mvFollowFontSize(QWidget* widget, double pixelSize, bool glyphs = false);
// The same for a size in points.
void mvFollowPointSize(QWidget* widget, double pointSize);

// A word-wrapped plain-text label at a pixel size, weight and colour: the small texts of dialogs and
// status lines that follow no kit text style. The colour follows the theme as `mvFollowInk` does,
// the size the interface scale as `mvFollowFontSize` does.
QLabel* mvPlainLabel(const QString& text, double pixelSize, const QColor& color, QWidget* parent, int weight = 400);

} // namespace zidurez
