/*
 * Builds a complete theme from a palette id: it looks up the palette, derives the accent tones
 * from one fixed seed, takes the other colours from the palette, and writes these into the
 * QPalette handed to the stock widgets. The cache normalises the requested id, builds a theme the
 * first time its key is asked for, and returns a reference to the stored copy afterwards.
 */
#include "app/presentation/zidurez_app/zidurez_theme.h"

#include "app/presentation/zidurez_app/stock_style.h"

namespace zidurez {

namespace {

// Tones of the seed for a brightness: light schemes take the seed itself, dark ones a lighter tone,
// so the accent family stays the same whatever the palette.
void applySeed(ZidurezTheme &theme)
{
    // lighter() and darker() scale the HSV value by a percentage. The seed's value is 214, so
    // darker(250) gives about 86, while lighter(175) would give about 374: the excess over 255
    // comes off the saturation, which makes the tone paler.
    const QColor seed = QColor::fromRgba(ZidurezTheme::kSeed);
    if (theme.dark) {
        theme.primary = seed.lighter(175);
        theme.onPrimary = seed.darker(250);
        theme.primaryContainer = seed.darker(160);
    } else {
        theme.primary = seed;
        theme.onPrimary = QColor(Qt::white);
        theme.primaryContainer = seed.lighter(185);
    }
}

} // namespace

bool ZidurezTheme::operator==(const ZidurezTheme &o) const
{
    // Fields such as scaffold and onPrimary are not compared; zidurezTheme() sets them from the
    // palette or from the seed and brightness.
    return palette == o.palette && dark == o.dark && primary == o.primary && surface == o.surface
           && filledButton == o.filledButton && filledButtonText == o.filledButtonText && inputFill == o.inputFill
           && inputBorder == o.inputBorder && inputFocusedBorder == o.inputFocusedBorder
           && navigationBackground == o.navigationBackground && widgetPalette == o.widgetPalette && font == o.font;
}

ZidurezTheme zidurezTheme(const std::optional<QString> &themeId)
{
    ZidurezTheme t;
    t.palette = zidurezPaletteOrDark(themeId.value_or(QStringLiteral("dark")));
    const ZidurezPalette &p = t.palette;
    // Must come before applySeed(), which chooses its tones by this flag.
    t.dark = p.isDark;
    applySeed(t);
    t.surface = p.surface;
    t.scaffold = p.background;
    t.filledButton = p.text;
    t.filledButtonText = p.inverseText();
    t.inputFill = p.surfaceAlt;
    t.inputBorder = p.border;
    t.inputFocusedBorder = p.accent;
    t.navigationBackground = p.surface;
    t.navigationIndicator = p.accentSoft();
    t.navigationLabel = p.text;
    t.navigationIcon = p.textSecondary;

    QPalette &w = t.widgetPalette;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        w.setColor(group, QPalette::Window, p.background);
        w.setColor(group, QPalette::WindowText, p.text);
        w.setColor(group, QPalette::Base, t.inputFill);
        w.setColor(group, QPalette::AlternateBase, p.surface);
        w.setColor(group, QPalette::Text, p.text);
        w.setColor(group, QPalette::PlaceholderText, p.textFaint);
        w.setColor(group, QPalette::Button, t.filledButton);
        w.setColor(group, QPalette::ButtonText, t.filledButtonText);
        w.setColor(group, QPalette::ToolTipBase, p.surface);
        w.setColor(group, QPalette::ToolTipText, p.text);
        w.setColor(group, QPalette::Highlight, t.inputFocusedBorder);
        w.setColor(group, QPalette::HighlightedText, p.inverseText());
        w.setColor(group, QPalette::Link, p.accent);
        w.setColor(group, QPalette::Mid, t.inputBorder);
        w.setColor(group, QPalette::Light, p.surface);
        w.setColor(group, QPalette::Midlight, p.surfaceAlt);
        w.setColor(group, QPalette::Dark, p.borderStrong());
        w.setColor(group, QPalette::Shadow, QColor(0, 0, 0, p.isDark ? 0x66 : 0x1A));
    }
    // Has to follow the loop, which gives all three groups the same colours and would overwrite
    // the faint text of disabled widgets.
    w.setColor(QPalette::Disabled, QPalette::Text, p.textFaint);
    w.setColor(QPalette::Disabled, QPalette::WindowText, p.textFaint);
    t.font.setFamily(QString::fromLatin1(ZidurezTheme::kFontFamily));
    return t;
}

// Defined here because the header only forward-declares QStyle, and destroying the unique_ptr
// needs the full type.
ZidurezThemeCache::ZidurezThemeCache() = default;
ZidurezThemeCache::~ZidurezThemeCache() = default;

QStyle *ZidurezThemeCache::stockStyle()
{
    if (!m_stockStyle) m_stockStyle = std::make_unique<StockStyle>();
    return m_stockStyle.get();
}

const ZidurezTheme &ZidurezThemeCache::themeFor(const QString &themeId)
{
    // Unknown ids share the "dark" entry, so they add no entries of their own. The returned
    // reference points into the hash, and a later insertion may move it, so callers copy what they
    // keep.
    const QString key = zidurezPaletteById(themeId) ? themeId : QStringLiteral("dark");
    auto it = m_themes.find(key);
    if (it == m_themes.end()) it = m_themes.insert(key, zidurezTheme(key));
    return it.value();
}

} // namespace zidurez
