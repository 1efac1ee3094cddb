#pragma once

#include <QColor>
#include <QString>
#include <QStringView>

#include <vector>

class QWidget;

namespace zidurez {

// Colour arithmetic shared by the kit.
QColor mvWithOpacity(const QColor& color, double opacity);
// Source-over compositing of a translucent colour onto an opaque one.
QColor mvBlendOver(const QColor& top, const QColor& bottom);
// Channel-wise linear interpolation (alpha included); t is clamped to [0, 1].
QColor mvLerpColor(const QColor& from, const QColor& to, double t);

// The application's colour palette: a theme id, ten named colours and a dark flag.
struct ZidurezPalette {
    QString id;
    QColor background;
    QColor dot;
    QColor accent;
    QColor surface;
    QColor surfaceAlt;
    QColor hover;
    QColor text;
    QColor textSecondary;
    QColor textFaint;
    QColor border;
    bool isDark = false;

    // Derived colours, computed on every read.
    QColor accentSoft() const;
    QColor borderStrong() const;
    QColor rowLine() const;
    // Text and icons drawn on a `text`-coloured fill.
    QColor inverseText() const;

    // Interpolates towards `other`; a null `other` answers this palette unchanged.
    ZidurezPalette lerp(const ZidurezPalette* other, double t) const;

    // The palette of the environment that holds `context`; the built-in "dark" palette when none.
    static ZidurezPalette of(const QWidget* context);

    bool operator==(const ZidurezPalette& other) const;
    bool operator!=(const ZidurezPalette& other) const { return !(*this == other); }
};

// The built-in palettes, in their fixed order: "light", "light-warm", "light-cool", "dark",
// "dark-warm", "dark-github".
const std::vector<ZidurezPalette>& zidurezPalettes();
// The built-in palette with that id, or null.
const ZidurezPalette* zidurezPaletteById(QStringView id);
// The built-in palette with that id, falling back to "dark".
const ZidurezPalette& zidurezPaletteOrDark(QStringView id);

} // namespace zidurez
