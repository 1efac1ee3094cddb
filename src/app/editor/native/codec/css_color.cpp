/*
 * Turns CSS colour text into a four-channel value or into a normalised string for a style.
 * parseCssColor() trims and lowers the text, then tries hex digits, the name table and the rgb and
 * hsl functions in that order. The small parsers return nullopt for text they cannot read, and one
 * bad component rejects the whole colour. cssColorForStyle() lets var() references and keywords
 * through as words and rewrites other colours through parseCssColor() and serialize(). Parsed
 * channels and alpha are integers from 0 to 255.
 */
#include "app/editor/native/codec/css_color.h"

#include "app/editor/native/codec/html_names.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace zidurez {

namespace {

// One row of the table, with the colour as 0xRRGGBB. Rows must stay in ascending order of
// lower-case name, because namedColor() searches by halves; a misplaced row could make names
// impossible to find.
struct NamedColor {
    const char *name;
    quint32 rgb;
};

// The 148 colour keywords of CSS Color Level 4.
constexpr NamedColor kNamed[] = {
    {"aliceblue", 0xF0F8FF}, {"antiquewhite", 0xFAEBD7}, {"aqua", 0x00FFFF}, {"aquamarine", 0x7FFFD4},
    {"azure", 0xF0FFFF}, {"beige", 0xF5F5DC}, {"bisque", 0xFFE4C4}, {"black", 0x000000},
    {"blanchedalmond", 0xFFEBCD}, {"blue", 0x0000FF}, {"blueviolet", 0x8A2BE2}, {"brown", 0xA52A2A},
    {"burlywood", 0xDEB887}, {"cadetblue", 0x5F9EA0}, {"chartreuse", 0x7FFF00}, {"chocolate", 0xD2691E},
    {"coral", 0xFF7F50}, {"cornflowerblue", 0x6495ED}, {"cornsilk", 0xFFF8DC}, {"crimson", 0xDC143C},
    {"cyan", 0x00FFFF}, {"darkblue", 0x00008B}, {"darkcyan", 0x008B8B}, {"darkgoldenrod", 0xB8860B},
    {"darkgray", 0xA9A9A9}, {"darkgreen", 0x006400}, {"darkgrey", 0xA9A9A9}, {"darkkhaki", 0xBDB76B},
    {"darkmagenta", 0x8B008B}, {"darkolivegreen", 0x556B2F}, {"darkorange", 0xFF8C00},
    {"darkorchid", 0x9932CC}, {"darkred", 0x8B0000}, {"darksalmon", 0xE9967A}, {"darkseagreen", 0x8FBC8F},
    {"darkslateblue", 0x483D8B}, {"darkslategray", 0x2F4F4F}, {"darkslategrey", 0x2F4F4F},
    {"darkturquoise", 0x00CED1}, {"darkviolet", 0x9400D3}, {"deeppink", 0xFF1493},
    {"deepskyblue", 0x00BFFF}, {"dimgray", 0x696969}, {"dimgrey", 0x696969}, {"dodgerblue", 0x1E90FF},
    {"firebrick", 0xB22222}, {"floralwhite", 0xFFFAF0}, {"forestgreen", 0x228B22}, {"fuchsia", 0xFF00FF},
    {"gainsboro", 0xDCDCDC}, {"ghostwhite", 0xF8F8FF}, {"gold", 0xFFD700}, {"goldenrod", 0xDAA520},
    {"gray", 0x808080}, {"green", 0x008000}, {"greenyellow", 0xADFF2F}, {"grey", 0x808080},
    {"honeydew", 0xF0FFF0}, {"hotpink", 0xFF69B4}, {"indianred", 0xCD5C5C}, {"indigo", 0x4B0082},
    {"ivory", 0xFFFFF0}, {"khaki", 0xF0E68C}, {"lavender", 0xE6E6FA}, {"lavenderblush", 0xFFF0F5},
    {"lawngreen", 0x7CFC00}, {"lemonchiffon", 0xFFFACD}, {"lightblue", 0xADD8E6}, {"lightcoral", 0xF08080},
    {"lightcyan", 0xE0FFFF}, {"lightgoldenrodyellow", 0xFAFAD2}, {"lightgray", 0xD3D3D3},
    {"lightgreen", 0x90EE90}, {"lightgrey", 0xD3D3D3}, {"lightpink", 0xFFB6C1}, {"lightsalmon", 0xFFA07A},
    {"lightseagreen", 0x20B2AA}, {"lightskyblue", 0x87CEFA}, {"lightslategray", 0x778899},
    {"lightslategrey", 0x778899}, {"lightsteelblue", 0xB0C4DE}, {"lightyellow", 0xFFFFE0},
    {"lime", 0x00FF00}, {"limegreen", 0x32CD32}, {"linen", 0xFAF0E6}, {"magenta", 0xFF00FF},
    {"maroon", 0x800000}, {"mediumaquamarine", 0x66CDAA}, {"mediumblue", 0x0000CD},
    {"mediumorchid", 0xBA55D3}, {"mediumpurple", 0x9370DB}, {"mediumseagreen", 0x3CB371},
    {"mediumslateblue", 0x7B68EE}, {"mediumspringgreen", 0x00FA9A}, {"mediumturquoise", 0x48D1CC},
    {"mediumvioletred", 0xC71585}, {"midnightblue", 0x191970}, {"mintcream", 0xF5FFFA},
    {"mistyrose", 0xFFE4E1}, {"moccasin", 0xFFE4B5}, {"navajowhite", 0xFFDEAD}, {"navy", 0x000080},
    {"oldlace", 0xFDF5E6}, {"olive", 0x808000}, {"olivedrab", 0x6B8E23}, {"orange", 0xFFA500},
    {"orangered", 0xFF4500}, {"orchid", 0xDA70D6}, {"palegoldenrod", 0xEEE8AA}, {"palegreen", 0x98FB98},
    {"paleturquoise", 0xAFEEEE}, {"palevioletred", 0xDB7093}, {"papayawhip", 0xFFEFD5},
    {"peachpuff", 0xFFDAB9}, {"peru", 0xCD853F}, {"pink", 0xFFC0CB}, {"plum", 0xDDA0DD},
    {"powderblue", 0xB0E0E6}, {"purple", 0x800080}, {"rebeccapurple", 0x663399}, {"red", 0xFF0000},
    {"rosybrown", 0xBC8F8F}, {"royalblue", 0x4169E1}, {"saddlebrown", 0x8B4513}, {"salmon", 0xFA8072},
    {"sandybrown", 0xF4A460}, {"seagreen", 0x2E8B57}, {"seashell", 0xFFF5EE}, {"sienna", 0xA0522D},
    {"silver", 0xC0C0C0}, {"skyblue", 0x87CEEB}, {"slateblue", 0x6A5ACD}, {"slategray", 0x708090},
    {"slategrey", 0x708090}, {"snow", 0xFFFAFA}, {"springgreen", 0x00FF7F}, {"steelblue", 0x4682B4},
    {"tan", 0xD2B48C}, {"teal", 0x008080}, {"thistle", 0xD8BFD8}, {"tomato", 0xFF6347},
    {"turquoise", 0x40E0D0}, {"violet", 0xEE82EE}, {"wheat", 0xF5DEB3}, {"white", 0xFFFFFF},
    {"whitesmoke", 0xF5F5F5}, {"yellow", 0xFFFF00}, {"yellowgreen", 0x9ACD32},
};
// Catches a lost or added row, but not a wrong order or a misspelt name.
static_assert(sizeof(kNamed) / sizeof(kNamed[0]) == 148);

// Expects lower-case text. The longest name, lightgoldenrodyellow, has 20 letters, so longer text
// is turned away before it is converted and searched.
std::optional<quint32> namedColor(const QString &lower) {
    if (lower.isEmpty() || lower.size() > 20)
        return std::nullopt;
    const QByteArray key = lower.toLatin1();
    const auto *it = std::lower_bound(std::begin(kNamed), std::end(kNamed), key,
                                      [](const NamedColor &c, const QByteArray &k) { return k > c.name; });
    // lower_bound gives the first name not less than the key, which may be a different name or the
    // end, so equality still has to be tested.
    if (it != std::end(kNamed) && key == it->name)
        return it->rgb;
    return std::nullopt;
}

// The first two words have no fixed RGB value and are missing from the table, so they are
// recognised only here; parseCssColor() rejects them.
bool isKeyword(const QString &lower) {
    return lower == QLatin1String("transparent") || lower == QLatin1String("currentcolor") ||
           namedColor(lower).has_value();
}

// Halves away from zero.
double roundHalfAway(double v) { return std::round(v); }

// The pattern decides what counts as a number: "5.", ".5" and "+1e2" pass, while empty text, inner
// spaces and units fail.
std::optional<double> number(const QString &text) {
    static const QRegularExpression rx(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)(e[+-]?\\d+)?\\z"));
    if (!rx.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = text.toDouble(&ok);
    // A number too large for a double arrives as infinity with ok false. It is kept, so the clamps
    // downstream can bring it to the end of their range: a channel of 1e999 becomes 255.
    if (!ok && !std::isinf(v))
        return std::nullopt;
    return v;
}

int clampChannel(double v) {
    // std::clamp would hand NaN back unchanged, and converting that to int is undefined.
    if (std::isnan(v))
        return 0;
    return int(std::clamp(v, 0.0, 255.0));
}

// No alpha text means opaque, 255, whereas text that is present but unreadable rejects the colour.
// Both "50%" and "0.5" give 0.5 * 255 = 127.5, rounded to 128.
std::optional<int> alpha(const std::optional<QString> &text) {
    if (!text)
        return 255;
    double v;
    if (text->endsWith(QLatin1Char('%'))) {
        const auto n = number(text->chopped(1));
        if (!n)
            return std::nullopt;
        v = *n / 100;
    } else {
        const auto n = number(*text);
        if (!n)
            return std::nullopt;
        v = *n;
    }
    v = std::clamp(v, 0.0, 1.0);
    return int(roundHalfAway(v * 255));
}

// Percentages scale to 255 and plain numbers are taken as they are; both are rounded, then
// clamped. So "50%" gives 128, "300" gives 255 and "-5" gives 0.
std::optional<int> channel(const QString &text) {
    if (text.endsWith(QLatin1Char('%'))) {
        const auto n = number(text.chopped(1));
        if (!n)
            return std::nullopt;
        return clampChannel(roundHalfAway(*n * 255 / 100));
    }
    const auto n = number(text);
    if (!n)
        return std::nullopt;
    return clampChannel(roundHalfAway(*n));
}

// The percent sign is required here, unlike in channel(): a plain "50" as saturation or lightness
// rejects the colour. Values outside 0 to 100 % are clamped.
std::optional<double> percent(const QString &text) {
    if (!text.endsWith(QLatin1Char('%')))
        return std::nullopt;
    const auto n = number(text.chopped(1));
    if (!n)
        return std::nullopt;
    return std::clamp(*n / 100, 0.0, 1.0);
}

// Expects s and l from 0 to 1, the hue in degrees and an alpha already scaled to 255. For hue 120,
// s 1 and l 0.25, m2 is 0.5 and m1 is 0; green gets m2, 127.5 rounded to 128, and the others 0,
// giving rgb(0, 128, 0).
CssColor hslToRgb(double hue, double s, double l, int a) {
    double h = std::fmod(hue, 360.0);
    // fmod keeps the sign of its input, so a hue of -120 has to be lifted to 240.
    if (h < 0)
        h += 360.0;
    // An infinite hue, which number() can return, makes fmod give NaN; it is treated as 0.
    if (std::isnan(h))
        h = 0;
    h /= 360.0;
    const double m2 = l < 0.5 ? l * (s + 1) : l + s - l * s;
    const double m1 = 2 * l - m2;
    // Red and blue sit a third of a turn either side of the hue, so t can leave the range 0 to 1
    // by at most one third and a single wrap is enough.
    auto conv = [&](double t) {
        if (t < 0)
            t += 1;
        if (t > 1)
            t -= 1;
        double v;
        if (t < 1.0 / 6)
            v = m1 + (m2 - m1) * 6 * t;
        else if (t < 1.0 / 2)
            v = m2;
        else if (t < 2.0 / 3)
            v = m1 + (m2 - m1) * (2.0 / 3 - t) * 6;
        else
            v = m1;
        return clampChannel(roundHalfAway(v * 255));
    };
    return {conv(h + 1.0 / 3), conv(h), conv(h - 1.0 / 3), a};
}

// Takes the digits without "#" and already in lower case; capitals would be refused. Lengths other
// than 3, 4, 6 and 8, zero included, give nullopt.
std::optional<CssColor> hex(const QString &digits) {
    for (QChar c : digits)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return std::nullopt;
    const int n = int(digits.size());
    // Relies on the loop above having let only 0-9 and a-f through.
    auto d = [&](int i) { return digits.at(i).toLatin1() <= '9' ? digits.at(i).toLatin1() - '0' : digits.at(i).toLatin1() - 'a' + 10; };
    if (n == 3 || n == 4)
        return CssColor{d(0) * 17, d(1) * 17, d(2) * 17, n == 4 ? d(3) * 17 : 255};
    // Two digits make one channel, so "ff8000" gives 255, 128, 0; without a fourth pair the colour
    // is opaque.
    if (n == 6 || n == 8)
        return CssColor{d(0) * 16 + d(1), d(2) * 16 + d(3), d(4) * 16 + d(5), n == 8 ? d(6) * 16 + d(7) : 255};
    return std::nullopt;
}

// Uses two decimals when they read back as the same integer, else three. 128 gives "0.50", which
// rounds back to 128 and is cut to "0.5"; 127 would also give "0.50", so it becomes "0.498". Three
// decimals are enough: their error is at most 0.0005 * 255, about 0.13 of a step.
QString alphaText(int a) {
    const double v = a / 255.0;
    QString text = QString::number(v, 'f', 2);
    if (int(roundHalfAway(text.toDouble() * 255)) != a)
        text = QString::number(v, 'f', 3);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        // Goes after the zeros: "1.00" becomes "1." and then "1".
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

QString serialize(const CssColor &c) {
    if (c.alpha == 255)
        return QStringLiteral("rgb(%1, %2, %3)").arg(c.red).arg(c.green).arg(c.blue);
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red).arg(c.green).arg(c.blue).arg(alphaText(c.alpha));
}

} // namespace

std::optional<CssColor> parseCssColor(const QString &value) {
    const QString v = asciiLowered(value.trimmed());
    if (v.startsWith(QLatin1Char('#')))
        return hex(v.mid(1));
    if (const auto named = namedColor(v))
        return CssColor{int((*named >> 16) & 0xFF), int((*named >> 8) & 0xFF), int(*named & 0xFF), 255};
    static const QRegularExpression functional(QStringLiteral("^(rgba?|hsla?)\\(([\\s\\S]*)\\)\\z"));
    const auto m = functional.match(v);
    if (!m.hasMatch())
        return std::nullopt;
    const QString name = m.captured(1);
    const QString inner = m.captured(2).trimmed();
    QStringList channels;
    std::optional<QString> alphaPart;
    // A comma anywhere selects the comma form, where a fourth part is the alpha. A slash is not
    // understood there: "1, 2, 3 / 0.5" leaves "3 / 0.5" as a channel, which number() refuses.
    if (inner.contains(QLatin1Char(','))) {
        QStringList parts = inner.split(QLatin1Char(','));
        for (QString &p : parts)
            p = p.trimmed();
        if (parts.size() == 4)
            alphaPart = parts.takeLast();
        channels = parts;
    } else {
        const QStringList pieces = inner.split(QLatin1Char('/'));
        if (pieces.size() > 2)
            return std::nullopt;
        static const QRegularExpression spaces(QStringLiteral("[\\t\\n\\f\\r \\x{a0}\\x{1680}\\x{2000}-\\x{200a}\\x{2028}\\x{2029}\\x{202f}\\x{205f}\\x{3000}\\x{feff}\\v]+"));
        // Trimmed before the split, because the space before the slash in "1 2 3 / 50%" would
        // otherwise add an empty fourth channel.
        channels = pieces.at(0).trimmed().split(spaces);
        if (pieces.size() == 2)
            alphaPart = pieces.at(1).trimmed();
    }
    // Also turns away four space-separated values without a slash and comma lists of five or more.
    if (channels.size() != 3)
        return std::nullopt;
    const auto a = alpha(alphaPart);
    if (!a)
        return std::nullopt;
    // The "a" in the name makes no difference: rgb() may carry an alpha and rgba() may leave it
    // out. The same holds for hsl.
    if (name.startsWith(QLatin1String("rgb"))) {
        const auto r = channel(channels[0]), g = channel(channels[1]), b = channel(channels[2]);
        if (!r || !g || !b)
            return std::nullopt;
        return CssColor{*r, *g, *b, *a};
    }
    QString hueText = channels[0];
    // Only degrees are understood; a unit such as "turn" stays in the text and makes number()
    // fail.
    hueText.remove(QStringLiteral("deg"));
    const auto hue = number(hueText);
    const auto s = percent(channels[1]);
    const auto l = percent(channels[2]);
    if (!hue || !s || !l)
        return std::nullopt;
    return hslToRgb(*hue, *s, *l, *a);
}

// Examples: " Red " gives "red", "#F80" gives "rgb(255, 136, 0)" and "#ff000080" gives "rgba(255,
// 0, 0, 0.5)". Empty or unreadable text gives nullopt.
std::optional<QString> cssColorForStyle(const QString &value) {
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QString lower = asciiLowered(trimmed);
    // Returned in its original case, because custom property names are case-sensitive.
    if (lower.startsWith(QLatin1String("var(")) && lower.endsWith(QLatin1Char(')')))
        return trimmed;
    // Has to come before parsing, which would turn names into rgb() text and refuse "transparent"
    // and "currentcolor".
    if (isKeyword(lower))
        return lower;
    const auto parsed = parseCssColor(trimmed);
    if (!parsed)
        return std::nullopt;
    return serialize(*parsed);
}

bool isSupportedCssColor(const QString &value) { return cssColorForStyle(value).has_value(); }

} // namespace zidurez
