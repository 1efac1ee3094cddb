#include "app/presentation/zidurez_app/zidurez_theme.h"

namespace zidurez {

namespace {

QString rgba(const QColor &c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Tones of the seed for a brightness: light schemes take the seed itself, dark ones a lighter tone,
// so the accent family stays the same whatever the palette.
void applySeed(ZidurezTheme &theme)
{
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

QString buildStyleSheet(const ZidurezTheme &t)
{
    const ZidurezPalette &p = t.palette;
    QString css;
    css += QStringLiteral("QWidget{font-family:\"%1\";}").arg(QLatin1String(ZidurezTheme::kFontFamily));
    css += QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:%3px;padding:6px 14px;}")
               .arg(rgba(t.filledButton), rgba(t.filledButtonText))
               .arg(t.filledButtonRadius);
    css += QStringLiteral("QLineEdit,QPlainTextEdit,QTextEdit{background:%1;color:%2;border:1px solid %3;border-radius:%4px;}")
               .arg(rgba(t.inputFill), rgba(p.text), rgba(t.inputBorder))
               .arg(t.inputRadius);
    css += QStringLiteral("QLineEdit:focus,QPlainTextEdit:focus,QTextEdit:focus{border:1px solid %1;}")
               .arg(rgba(t.inputFocusedBorder));
    css += QStringLiteral("QToolTip{background:%1;color:%2;border:1px solid %3;}")
               .arg(rgba(p.surface), rgba(p.text), rgba(p.border));
    css += QStringLiteral("QScrollBar:vertical,QScrollBar:horizontal{background:transparent;border:none;width:8px;height:8px;}"
                          "QScrollBar::handle{background:%1;border-radius:4px;min-height:24px;min-width:24px;}"
                          "QScrollBar::add-line,QScrollBar::sub-line{width:0;height:0;}"
                          "QScrollBar::add-page,QScrollBar::sub-page{background:transparent;}")
               .arg(rgba(p.border));
    return css;
}

} // namespace

bool ZidurezTheme::operator==(const ZidurezTheme &o) const
{
    return palette == o.palette && dark == o.dark && primary == o.primary && surface == o.surface
           && filledButton == o.filledButton && filledButtonText == o.filledButtonText && inputFill == o.inputFill
           && inputBorder == o.inputBorder && inputFocusedBorder == o.inputFocusedBorder
           && navigationBackground == o.navigationBackground && styleSheet == o.styleSheet
           && widgetPalette == o.widgetPalette;
}

ZidurezTheme zidurezTheme(const std::optional<QString> &themeId)
{
    ZidurezTheme t;
    t.palette = zidurezPaletteOrDark(themeId.value_or(QStringLiteral("dark")));
    const ZidurezPalette &p = t.palette;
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
        w.setColor(group, QPalette::Base, p.surfaceAlt);
        w.setColor(group, QPalette::AlternateBase, p.surface);
        w.setColor(group, QPalette::Text, p.text);
        w.setColor(group, QPalette::PlaceholderText, p.textFaint);
        w.setColor(group, QPalette::Button, t.filledButton);
        w.setColor(group, QPalette::ButtonText, t.filledButtonText);
        w.setColor(group, QPalette::ToolTipBase, p.surface);
        w.setColor(group, QPalette::ToolTipText, p.text);
        w.setColor(group, QPalette::Highlight, p.accent);
        w.setColor(group, QPalette::HighlightedText, p.inverseText());
        w.setColor(group, QPalette::Link, p.accent);
        w.setColor(group, QPalette::Mid, p.border);
        w.setColor(group, QPalette::Light, p.surface);
        w.setColor(group, QPalette::Midlight, p.surfaceAlt);
        w.setColor(group, QPalette::Dark, p.borderStrong());
        w.setColor(group, QPalette::Shadow, QColor(0, 0, 0, p.isDark ? 0x66 : 0x1A));
    }
    w.setColor(QPalette::Disabled, QPalette::Text, p.textFaint);
    w.setColor(QPalette::Disabled, QPalette::WindowText, p.textFaint);
    t.styleSheet = buildStyleSheet(t);
    return t;
}

const ZidurezTheme &ZidurezThemeCache::themeFor(const QString &themeId)
{
    const QString key = zidurezPaletteById(themeId) ? themeId : QStringLiteral("dark");
    auto it = m_themes.find(key);
    if (it == m_themes.end()) it = m_themes.insert(key, zidurezTheme(key));
    return it.value();
}

} // namespace zidurez
