#pragma once

// The theme of the toolkit's own widgets for one palette id: the widget palette and a small style
// sheet for the few stock widgets the application shows (line edits, push buttons, tool tips,
// scroll bars). The design-system widgets paint from the palette itself.

#include "app/ui/zidurez_palette.h"

#include <QColor>
#include <QHash>
#include <QPalette>
#include <QString>

#include <optional>

namespace zidurez {

struct ZidurezTheme {
    static constexpr QRgb kSeed = 0xFF5B4BD6;
    static constexpr const char *kFontFamily = "Geist";

    ZidurezPalette palette;
    bool dark = false;
    // Colour scheme from the one seed colour (same family for every palette); brightness and
    // surface follow the palette.
    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor surface;
    QColor scaffold;
    // Filled buttons.
    QColor filledButton;
    QColor filledButtonText;
    double filledButtonRadius = 8;
    // Input fields.
    QColor inputFill;
    QColor inputBorder;
    QColor inputFocusedBorder;
    double inputRadius = 8;
    // Navigation bar.
    QColor navigationBackground;
    QColor navigationIndicator;
    QColor navigationLabel;
    QColor navigationIcon;
    double navigationLabelSize = 11;
    double navigationIconSize = 20;
    // Ink effects of the toolkit's widgets: none.
    QColor splash = Qt::transparent;
    QColor highlight = Qt::transparent;
    QColor hover = Qt::transparent;

    QPalette widgetPalette;
    QString styleSheet;

    bool operator==(const ZidurezTheme &other) const;
};

// The theme of a palette id; an unknown id or none gives the "dark" palette's theme.
ZidurezTheme zidurezTheme(const std::optional<QString> &themeId);

// Built themes by palette id, filled on first use; one per engine (held by its application context).
class ZidurezThemeCache {
public:
    const ZidurezTheme &themeFor(const QString &themeId);
    int size() const { return int(m_themes.size()); }

private:
    QHash<QString, ZidurezTheme> m_themes;
};

} // namespace zidurez
