/*
 * Supplies the interface's colours: a fixed table of palettes, the arithmetic that blends them,
 * and a mapping between a colour and its role in both directions. A widget leads through
 * MvEnvironment to the palette in force, with the built-in dark one standing in outside an
 * environment. mvInkOf turns a concrete colour into a role, and mvInk later turns that role back
 * into the colour of whatever palette is then in force.
 */
#include "app/ui/zidurez_palette.h"

#include "app/ui/mv_environment.h"

#include <algorithm>
#include <cmath>

namespace zidurez {

namespace {

// Rounds to nearest with halves away from zero, as lround does: from 20 to 243 at t = 0.5 the sum
// is 131.5 and the result 132.
int lerpChannel(int a, int b, double t) {
    return std::clamp(static_cast<int>(std::lround(a + (b - a) * t)), 0, 255);
}

// The braces fill ZidurezPalette by position, so the order here must follow its member order; two
// swapped colours would still compile. fromRgba keeps the alpha byte, hence the leading FF of the
// table's colours.
ZidurezPalette make(const char* id, QRgb background, QRgb dot, QRgb accent, QRgb surface,
                    QRgb surfaceAlt, QRgb hover, QRgb text, QRgb textSecondary, QRgb textFaint,
                    QRgb border, bool isDark) {
    return ZidurezPalette{QString::fromLatin1(id),
                          QColor::fromRgba(background),
                          QColor::fromRgba(dot),
                          QColor::fromRgba(accent),
                          QColor::fromRgba(surface),
                          QColor::fromRgba(surfaceAlt),
                          QColor::fromRgba(hover),
                          QColor::fromRgba(text),
                          QColor::fromRgba(textSecondary),
                          QColor::fromRgba(textFaint),
                          QColor::fromRgba(border),
                          isDark};
}

} // namespace

// Replaces the alpha that color had instead of scaling it. An opacity of 0.16 gives 40.8, stored
// as 41.
QColor mvWithOpacity(const QColor& color, double opacity) {
    QColor result = color;
    result.setAlpha(std::clamp(static_cast<int>(std::lround(opacity * 255.0)), 0, 255));
    return result;
}

// The result takes its alpha from bottom. For rowLine in the dark palette, border red 44 at alpha
// 140 over surface red 28 gives 36.8, stored as 37.
QColor mvBlendOver(const QColor& top, const QColor& bottom) {
    const double a = top.alpha() / 255.0;
    const auto mix = [a](int t, int b) {
        return std::clamp(static_cast<int>(std::lround(t * a + b * (1.0 - a))), 0, 255);
    };
    return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()),
                  mix(top.blue(), bottom.blue()), bottom.alpha());
}

QColor mvLerpColor(const QColor& from, const QColor& to, double t) {
    // std::clamp lets NaN through and lround has no defined result for it, so NaN counts as a
    // finished transition, as it does in ZidurezPalette::lerp.
    if (std::isnan(t)) t = 1.0;
    t = std::clamp(t, 0.0, 1.0);
    return QColor(lerpChannel(from.red(), to.red(), t), lerpChannel(from.green(), to.green(), t),
                  lerpChannel(from.blue(), to.blue(), t), lerpChannel(from.alpha(), to.alpha(), t));
}

QColor ZidurezPalette::accentSoft() const { return mvWithOpacity(accent, isDark ? 0.16 : 0.10); }

// Tints the border towards the text colour, which darkens it in the light palettes and lightens it
// in the dark ones: in "light", red 228 becomes 212.
QColor ZidurezPalette::borderStrong() const {
    return mvBlendOver(mvWithOpacity(text, isDark ? 0.10 : 0.08), border);
}

QColor ZidurezPalette::rowLine() const { return mvBlendOver(mvWithOpacity(border, 0.55), surface); }

QColor ZidurezPalette::inverseText() const {
    return isDark ? background : QColor::fromRgba(0xFFFAFAF7);
}

ZidurezPalette ZidurezPalette::lerp(const ZidurezPalette* other, double t) const {
    if (!other) return *this;
    // An id and a flag cannot be mixed, so both switch together at the halfway point. In a fade
    // from light to dark, accentSoft therefore changes its opacity in one step there.
    const bool takeOther = std::isnan(t) || t >= 0.5;
    const auto c = [t](const QColor& a, const QColor& b) { return mvLerpColor(a, b, t); };
    return ZidurezPalette{takeOther ? other->id : id,
                          c(background, other->background),
                          c(dot, other->dot),
                          c(accent, other->accent),
                          c(surface, other->surface),
                          c(surfaceAlt, other->surfaceAlt),
                          c(hover, other->hover),
                          c(text, other->text),
                          c(textSecondary, other->textSecondary),
                          c(textFaint, other->textFaint),
                          c(border, other->border),
                          takeOther ? other->isDark : isDark};
}

QColor ZidurezPalette::ink(MvInk role) const {
    switch (role) {
    case MvInk::background: return background;
    case MvInk::dot: return dot;
    case MvInk::accent: return accent;
    case MvInk::surface: return surface;
    case MvInk::surfaceAlt: return surfaceAlt;
    case MvInk::hover: return hover;
    case MvInk::text: return text;
    case MvInk::textSecondary: return textSecondary;
    case MvInk::textFaint: return textFaint;
    case MvInk::border: return border;
    case MvInk::none: break;
    }
    return QColor();
}

MvInk ZidurezPalette::inkOf(const QColor& color) const {
    // An invalid QColor reads as black through rgb(), so it has to be turned away before the
    // comparison.
    if (!color.isValid()) return MvInk::none;
    const QRgb rgb = color.rgb();
    // Where two roles share a colour, the one earlier in this list wins.
    for (MvInk role : {MvInk::text, MvInk::textSecondary, MvInk::textFaint, MvInk::accent, MvInk::surface,
                       MvInk::surfaceAlt, MvInk::hover, MvInk::background, MvInk::border, MvInk::dot})
        if (ink(role).rgb() == rgb) return role;
    return MvInk::none;
}

QColor mvInk(const QWidget* context, MvInk role, const QColor& color) {
    if (role == MvInk::none) return color;
    const MvEnvironment* env = MvEnvironment::of(context);
    if (!env) return color;
    QColor now = env->palette().ink(role);
    // Alpha comes from the stored colour, so a tint made with mvWithOpacity stays equally
    // translucent under the new palette.
    now.setAlpha(color.alpha());
    return now;
}

MvInk mvInkOf(const QWidget* context, const QColor& color) {
    const MvEnvironment* env = MvEnvironment::of(context);
    if (!env) return MvInk::none;
    const MvInk ink = env->palette().inkOf(color);
    // Built before it was placed, a widget took its colours from the palette outside every
    // environment.
    return ink != MvInk::none ? ink : zidurezPaletteOrDark(u"dark").inkOf(color);
}

ZidurezPalette ZidurezPalette::of(const QWidget* context) {
    if (const MvEnvironment* env = MvEnvironment::of(context)) return env->palette();
    return zidurezPaletteOrDark(u"dark");
}

bool ZidurezPalette::operator==(const ZidurezPalette& o) const {
    return id == o.id && background == o.background && dot == o.dot && accent == o.accent
        && surface == o.surface && surfaceAlt == o.surfaceAlt && hover == o.hover
        && text == o.text && textSecondary == o.textSecondary && textFaint == o.textFaint
        && border == o.border && isDark == o.isDark;
}

// Built on the first call and never changed afterwards, so pointers and references into it stay
// valid while the program runs.
const std::vector<ZidurezPalette>& zidurezPalettes() {
    static const std::vector<ZidurezPalette> table = {
        make("light", 0xFFF3F2EE, 0xFFD3D0C7, 0xFF5B4BD6, 0xFFFFFFFF, 0xFFFAF9F6, 0xFFF1EFEA,
             0xFF1D1C1A, 0xFF55534D, 0xFF8D8A82, 0xFFE4E2DB, false),
        make("light-warm", 0xFFF5EFE2, 0xFFDDD2BB, 0xFFB5651D, 0xFFFFFDF8, 0xFFFBF6EC, 0xFFF2EADB,
             0xFF3A2B1A, 0xFF6B5638, 0xFF9A8668, 0xFFE8DDC6, false),
        make("light-cool", 0xFFEEF2F5, 0xFFCDD5DE, 0xFF2F64C9, 0xFFFFFFFF, 0xFFF8FAFC, 0xFFE9EEF3,
             0xFF17212D, 0xFF45546A, 0xFF7E8A9B, 0xFFDCE3EA, false),
        make("dark", 0xFF141413, 0xFF2F2E2A, 0xFFB1A6FF, 0xFF1C1C1A, 0xFF191917, 0xFF252422,
             0xFFECEBE6, 0xFFB5B3AB, 0xFF7F7D76, 0xFF2C2B28, true),
        make("dark-warm", 0xFF171412, 0xFF38312B, 0xFFF0B46A, 0xFF211D1A, 0xFF1D1917, 0xFF2C2723,
             0xFFF1E9DC, 0xFFC3B7A7, 0xFF8E8374, 0xFF342E29, true),
        make("dark-github", 0xFF0D1117, 0xFF262D37, 0xFF8AB4FF, 0xFF161B22, 0xFF12171E, 0xFF21262D,
             0xFFE6EDF3, 0xFF9DA7B3, 0xFF7D8590, 0xFF2A313B, true),
    };
    return table;
}

const ZidurezPalette* zidurezPaletteById(QStringView id) {
    for (const auto& palette : zidurezPalettes())
        if (palette.id == id) return &palette;
    return nullptr;
}

const ZidurezPalette& zidurezPaletteOrDark(QStringView id) {
    if (const ZidurezPalette* found = zidurezPaletteById(id)) return *found;
    // Relies on the "dark" row of the table: without it this would dereference null.
    return *zidurezPaletteById(u"dark");
}

} // namespace zidurez
