#pragma once

#include <QString>

#include <optional>

namespace zidurez {

// A parsed colour; every channel 0..255, alpha 255 is opaque.
struct CssColor {
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 255;
    bool operator==(const CssColor &) const = default;
};

// The one written form of a text colour for a style attribute, or nothing when unsupported.
std::optional<QString> cssColorForStyle(const QString &value);
bool isSupportedCssColor(const QString &value);
std::optional<CssColor> parseCssColor(const QString &value);

} // namespace zidurez
