#pragma once

#include "app/ui/zidurez_palette.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

class QWidget;

namespace zidurez {

// The semantic colour family of chips, icon buttons, dialogs, toasts, menu items and row statuses.
// The order is the index of the colour tables.
enum class MvTone { violet, neutral, danger, success, warning };

QString mvToneName(MvTone tone); // "MvTone.violet" ...

// The fixed tone colours (they do not follow the palette).
struct MvToneColors {
    static QColor color(MvTone tone);
    static QColor hoverColor(MvTone tone);
};

// Control heights and the palette shorthand. Every size is in the pixels of the widget's window:
// below a UiScaleScope it is multiplied by the scope's interface factor (and text sizes by its text
// factor too), so one token reads differently in a zoomed window.
struct MvTokens {
    // The window width from which desktop platforms get the denser controls.
    static constexpr double compactWidth = 720;

    // Whether `context` gets the denser controls: its window, as the content of its scale scope
    // sees it (1000 wide at 1.25 is 800), is at least compactWidth on a desktop platform.
    static bool compact(const QWidget* context);
    // The same rule for a known width and platform (a NaN width is not compact).
    static bool compactFor(double width, bool desktopPlatform);

    // The interface factor in force at `context`: the nearest scale scope's, 1 without one or
    // inside a subtree that undoes the zoom.
    static double interfaceScale(const QWidget* context);
    // What text sizes are multiplied by at `context`: the interface factor times the text factor.
    static double textScale(const QWidget* context);
    // A length of the kit's design (logical pixels at 100 %) in the pixels of `context`.
    static double px(const QWidget* context, double logical) { return logical * interfaceScale(context); }

    static double hSm(const QWidget* context) { return px(context, compact(context) ? 28 : 34); }
    static double hMd(const QWidget* context) { return px(context, compact(context) ? 32 : 40); }
    static double hRow(const QWidget* context) { return px(context, compact(context) ? 32 : 44); }
    static double hLg(const QWidget* context) { return px(context, compact(context) ? 38 : 46); }

    static ZidurezPalette palette(const QWidget* context) { return ZidurezPalette::of(context); }
};

// A text style: a font (family inherited) and a colour, with line height as a multiple of the size.
struct MvTextStyle {
    QColor color;
    double size = 13.5;
    int weight = 400;
    double letterSpacing = 0;
    double lineHeight = 1.35;

    // The font for this style, based on `base` (family and the rest are inherited from it), at the
    // design size.
    QFont font(const QFont& base = QFont()) const;
    // The font as `context` shows it: the size follows its scale scope (MvTokens::textScale).
    QFont font(const QWidget* context, const QFont& base) const { return at(context).font(base); }
    // This style as `context` shows it: size and letter spacing in its pixels.
    MvTextStyle at(const QWidget* context) const;
    // The line height in pixels.
    double lineHeightPx() const { return size * lineHeight; }
};

// Sends the kit's restyle notice (a palette change, then a new layout and paint) to `root` and
// every widget below it, so that widgets which keep colours, fonts or sizes taken from the palette
// and the tokens take them again. Without `sizes` (new colours alone) nothing is laid out again.
void mvRestyleTree(QWidget* root, bool sizes = true);

// Zooms the margins and spacing of every layout in `root`'s tree by the interface factor in force
// there. The lengths each layout was built with are its design lengths: they are kept the first
// time a layout is seen, so the call can be repeated after a rebuild or a change of scale.
void mvScaleLayouts(QWidget* root);

// Gives `widget`'s font the weight and strike-out shown, and nothing else of its own: its family
// and size stay inherited, so they follow the interface scale when it changes. (A copy of the
// widget's font set back on it would pin the size it inherits at that moment.)
void mvSetFontLook(QWidget* widget, QFont::Weight weight, bool strikeOut = false);

// Deletes `widget`'s direct child widgets at once, each with what is below it. A screen whose
// pieces reach back to it as they go calls it from its destructor, so they go while it is whole.
void mvDeleteChildWidgets(QWidget* widget);

// The type scale.
struct MvText {
    static MvTextStyle display(const QColor& color);
    static MvTextStyle heading(const QColor& color);
    static MvTextStyle title(const QColor& color);
    static MvTextStyle body(const QColor& color, std::optional<int> weight = std::nullopt);
    static MvTextStyle label(const QColor& color);
    static MvTextStyle small(const QColor& color, std::optional<int> weight = std::nullopt);
    static MvTextStyle caption(const QColor& color, std::optional<int> weight = std::nullopt);
    static MvTextStyle overline(const QColor& color);

private:
    static MvTextStyle s(const QColor& color, int weight, double size, double letterSpacing = 0);
};

// The family name of the kit's text font and of its icon font.
QString mvTextFontFamily();
QString mvIconFontFamily();

// A glyph of the icon font, addressed by its code point.
struct MvGlyph {
    char32_t codePoint = 0;
    QString text() const;
    bool operator==(const MvGlyph& o) const { return codePoint == o.codePoint; }
};

// Glyphs the kit itself uses.
namespace MvGlyphs {
inline constexpr MvGlyph close{0xE1B2};
inline constexpr MvGlyph check{0xE06C};
inline constexpr MvGlyph trash{0xE18E};
inline constexpr MvGlyph sparkles{0xE412};
inline constexpr MvGlyph alertCircle{0xE077};
inline constexpr MvGlyph alertTriangle{0xE193};
inline constexpr MvGlyph circleCheck{0xE07C};
inline constexpr MvGlyph info{0xE0F9};
} // namespace MvGlyphs

// The font of the icon font at a pixel size.
QFont mvIconFont(double pixelSize);
// The icon font at a size of the kit's design, as `context` shows it: zoomed by its interface scale.
QFont mvIconFont(const QWidget* context, double logical);

} // namespace zidurez
