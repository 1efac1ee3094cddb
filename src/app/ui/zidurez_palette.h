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

// The colours of a palette, by role.
enum class MvInk : quint8 { none, background, dot, accent, surface, surfaceAlt, hover, text, textSecondary, textFaint, border };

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

    // The colour of a role; invalid for none.
    QColor ink(MvInk role) const;
    // The role whose colour `color` is in this palette (its alpha aside); none for any other.
    MvInk inkOf(const QColor& color) const;

    // Interpolates towards `other`; a null `other` answers this palette unchanged.
    ZidurezPalette lerp(const ZidurezPalette* other, double t) const;

    // The palette of the environment that holds `context`; the built-in "dark" palette when none.
    static ZidurezPalette of(const QWidget* context);

    bool operator==(const ZidurezPalette& other) const;
    bool operator!=(const ZidurezPalette& other) const { return !(*this == other); }
};

// A colour a widget keeps, taken from `role` of the palette in force when it was built, as `context`
// shows it now: the role read from the palette in force there (with the alpha of `color`), so what
// the widget paints follows a theme change made after it was built. `color` itself for no role or
// outside every environment.
QColor mvInk(const QWidget* context, MvInk role, const QColor& color);
// The role of `color` in the palette `context` shows now, or else in the palette a widget not placed
// yet is given (ZidurezPalette::of); none outside every environment.
MvInk mvInkOf(const QWidget* context, const QColor& color);

// The built-in palettes, in their fixed order: "light", "light-warm", "light-cool", "dark",
// "dark-warm", "dark-github".
const std::vector<ZidurezPalette>& zidurezPalettes();
// The built-in palette with that id, or null.
const ZidurezPalette* zidurezPaletteById(QStringView id);
// The built-in palette with that id, falling back to "dark".
const ZidurezPalette& zidurezPaletteOrDark(QStringView id);

} // namespace zidurez
