#pragma once

// The theme of the toolkit's own widgets for one palette id: the widget palette and the font the
// root hands down. The few stock widgets the application shows (line edits, push buttons, tool tips)
// are drawn from that palette by the engine's `StockStyle`; the design-system widgets, scroll bars
// included, paint from the palette itself.

#include "app/ui/zidurez_palette.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPalette>
#include <QString>

#include <memory>
#include <optional>

class QStyle;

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

    // Roles the stock style draws with: Base the input fill, Mid the input and tool tip outline,
    // Highlight the focused outline, Button and ButtonText the filled button, ToolTipBase and
    // ToolTipText the tool tip.
    QPalette widgetPalette;
    // Only the family is set, so that a widget's own size and weight still apply.
    QFont font;

    bool operator==(const ZidurezTheme &other) const;
};

// The theme of a palette id; an unknown id or none gives the "dark" palette's theme.
ZidurezTheme zidurezTheme(const std::optional<QString> &themeId);

// Built themes by palette id, filled on first use, and the style of the stock widgets; one per
// engine (held by its application context, so the style outlives the engine's windows).
class ZidurezThemeCache {
public:
    ZidurezThemeCache();
    ~ZidurezThemeCache();
    const ZidurezTheme &themeFor(const QString &themeId);
    int size() const { return int(m_themes.size()); }
    // Made on first use.
    QStyle *stockStyle();

private:
    QHash<QString, ZidurezTheme> m_themes;
    std::unique_ptr<QStyle> m_stockStyle;
};

} // namespace zidurez
