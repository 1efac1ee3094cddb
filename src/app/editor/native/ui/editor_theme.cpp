/*
 * Turns a document block into text a field can lay out, and supplies the fonts, sizes and colours
 * for it. NativeEditorTheme derives base styles from the palette and a font family.
 * SpanBuilder::build starts from such a base, lays the marks of each text inline over it with
 * markStyle, and converts the result to Qt formats. Mentions and opaque inlines become
 * one-character slots whose width is forced through letter spacing, so offsets in the styled text
 * stay equal to offsets in the model. The colour reader serves the text colour mark and yields
 * nothing for text it cannot read.
 */
#include "app/editor/native/ui/editor_theme.h"

#include "app/editor/native/ui/mention_card.h"
#include "app/l10n/localization.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_tokens.h"

#include <QFontMetricsF>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace zidurez {

bool editorEnglish(const QWidget *context) {
    // The application's language, not the system's; a widget outside every engine (a test) keeps
    // its own locale.
    if (const Localization *localization = Localization::attachedTo(MvEnvironment::of(context)))
        return localization->language() == Language::english;
    // Without a widget, the default-constructed QLocale stands for the application's default
    // locale.
    const QLocale locale = context ? context->locale() : QLocale();
    return locale.language() == QLocale::English;
}

// Looks the language up on each call; code that needs several labels at once, such as
// BlockDragHub::openMenu, asks editorEnglish once and uses the bool overload instead.
QString editorText(const QWidget *context, const char *en, const char *es) {
    return editorText(editorEnglish(context), en, es);
}

// ---- text styles ------------------------------------------------------------------------------

QFont EditorTextStyle::font() const {
    // The style's own family goes first and fallbacks already listed are skipped. code() names
    // Menlo both as family and as first fallback, which gives Menlo, SF Mono, Consolas, Roboto
    // Mono, monospace with Menlo once.
    QFont f;
    QStringList families;
    if (!family.isEmpty())
        families << family;
    for (const QString &fallback : fallbacks)
        if (!families.contains(fallback))
            families << fallback;
    if (!families.isEmpty())
        f.setFamilies(families);
    // QFont takes whole pixels of at least 1, so 12.5 becomes 13 and a size of 0 becomes 1. The
    // unrounded size stays in the style and is what lineHeightPx multiplies.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setItalic(italic);
    f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    f.setUnderline(underline);
    f.setStrikeOut(strike);
    return f;
}

// FontPropertiesAll writes all font properties into the format, so a range does not inherit
// leftovers from the layout's default font. The line height has no place in a character format and
// must be applied by whoever lays the text out.
QTextCharFormat EditorTextStyle::charFormat() const {
    QTextCharFormat format;
    format.setFont(font(), QTextCharFormat::FontPropertiesAll);
    format.setForeground(color);
    // With no background colour the property stays unset, so nothing is painted behind the text.
    if (background.isValid() && background.alpha() > 0)
        format.setBackground(background);
    if (decorationColor.isValid() && (underline || strike))
        format.setUnderlineColor(decorationColor);
    return format;
}

// Includes the line height, which neither font() nor charFormat() carries: two styles with equal
// formats can still need different layouts. Sizes are compared exactly, without a tolerance.
bool EditorTextStyle::operator==(const EditorTextStyle &o) const {
    return family == o.family && fallbacks == o.fallbacks && size == o.size && lineHeight == o.lineHeight &&
           weight == o.weight && italic == o.italic && letterSpacing == o.letterSpacing && color == o.color &&
           background == o.background && underline == o.underline && strike == o.strike &&
           decorationColor == o.decorationColor;
}

// ---- theme ------------------------------------------------------------------------------------

NativeEditorTheme::NativeEditorTheme(ZidurezPalette palette, QString fontFamily)
    : m_palette(std::move(palette)), m_fontFamily(std::move(fontFamily)) {}

// The family comes from the widget's own font, so an editor follows the font set on its
// surroundings; without a widget the application's text family is used.
NativeEditorTheme NativeEditorTheme::of(const QWidget *context) {
    const QString family = context ? context->font().family() : mvTextFontFamily();
    return NativeEditorTheme(ZidurezPalette::of(context), family);
}

QStringList NativeEditorTheme::codeFamilies() {
    return {QStringLiteral("Menlo"), QStringLiteral("SF Mono"), QStringLiteral("Consolas"),
            QStringLiteral("Roboto Mono"), QStringLiteral("monospace")};
}

// 14 px at a factor of 1.6 gives lines of 22.4 px. NativeEditorSliver::estimate repeats these
// numbers for rows not yet built, so change both together.
EditorTextStyle NativeEditorTheme::body() const {
    EditorTextStyle s;
    s.family = m_fontFamily;
    s.size = 14;
    s.lineHeight = 1.6;
    s.color = m_palette.text;
    return s;
}

EditorTextStyle NativeEditorTheme::heading(qint64 level) const {
    EditorTextStyle s = body();
    s.size = level == 1 ? 20 : level == 2 ? 17 : 15;
    s.lineHeight = level == 1 ? 1.3 : level == 2 ? 1.35 : 1.4;
    s.weight = 600;
    s.letterSpacing = -0.2;
    return s;
}

// Starts from an empty style instead of body(), so the editor's font family plays no part here. A
// line is 12.5 × 1.55 = 19.375 px high, which NativeEditorSliver::estimate also assumes.
EditorTextStyle NativeEditorTheme::code() const {
    EditorTextStyle s;
    s.family = QStringLiteral("Menlo");
    s.fallbacks = codeFamilies();
    s.size = 12.5;
    s.lineHeight = 1.55;
    s.color = m_palette.text;
    return s;
}

QColor NativeEditorTheme::selection() const { return mvWithOpacity(m_palette.accent, m_palette.isDark ? 0.35 : 0.22); }

// ---- colour reader ----------------------------------------------------------------------------

namespace {

std::optional<double> readNumber(const QString &text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Percentages map 100 to 255, so "20%" gives 51. Plain numbers are clamped, so "300" gives 255 and
// "-5" gives 0. An unreadable part counts as 0 and does not reject the whole colour.
int channel(const QString &part) {
    double v = 0;
    if (part.endsWith(QLatin1Char('%')))
        v = readNumber(part.chopped(1)).value_or(0) * 2.55;
    else
        v = readNumber(part).value_or(0);
    return std::clamp(static_cast<int>(std::lround(v)), 0, 255);
}

} // namespace

// Tries hex, then rgb()/rgba(), then the names. The text is trimmed and lowercased first, which is
// why the digit check, the pattern and the table deal with lower case alone.
std::optional<QColor> parseEditorCssColor(const std::optional<QString> &input) {
    if (!input)
        return std::nullopt;
    const QString text = input->trimmed().toLower();
    if (text.startsWith(QLatin1Char('#'))) {
        QString hex = text.mid(1);
        // Shorthand digits are doubled: "#f80" becomes "ff8800", and a fourth digit becomes the
        // alpha pair.
        if (hex.size() == 3 || hex.size() == 4) {
            QString doubled;
            for (QChar c : hex)
                doubled += QString(2, c);
            hex = doubled;
        }
        // CSS writes alpha last while Qt's packed value has it first, so "11223380" is turned into
        // "80112233". Six digits get an opaque "ff" in front.
        if (hex.size() == 6)
            hex = QStringLiteral("ff") + hex;
        else if (hex.size() == 8)
            hex = hex.right(2) + hex.left(6);
        // Other lengths are read as they stand; an empty or overlong text is no colour.
        if (hex.isEmpty() || hex.size() > 8)
            return std::nullopt;
        // toUInt in base 16 would also take a sign or a "0x" prefix, so each character is checked
        // before the conversion.
        for (QChar c : hex)
            if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
                return std::nullopt;
        bool ok = false;
        const quint32 argb = hex.toUInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        return QColor::fromRgba(argb);
    }
    // The pattern must cover the whole text. Components are split at commas, so a space-separated
    // form yields a single part and is refused below.
    static const QRegularExpression rgb(QStringLiteral("^rgba?\\(([^)]*)\\)$"));
    if (const auto m = rgb.match(text); m.hasMatch()) {
        QStringList parts = m.captured(1).split(QLatin1Char(','));
        for (QString &p : parts)
            p = p.trimmed();
        if (parts.size() < 3)
            return std::nullopt;
        // A missing or unreadable alpha means opaque. An alpha of 0.5 gives 127.5, which rounds to
        // 128.
        const double alpha = parts.size() > 3 ? readNumber(parts[3]).value_or(1) : 1;
        const int a = std::clamp(static_cast<int>(std::lround(alpha * 255)), 0, 255);
        return QColor(channel(parts[0]), channel(parts[1]), channel(parts[2]), a);
    }
    static const QHash<QString, quint32> names{
        {QStringLiteral("red"), 0xFFEF4444},    {QStringLiteral("orange"), 0xFFF97316},
        {QStringLiteral("yellow"), 0xFFEAB308}, {QStringLiteral("green"), 0xFF22C55E},
        {QStringLiteral("blue"), 0xFF3B82F6},   {QStringLiteral("purple"), 0xFFA855F7},
        {QStringLiteral("pink"), 0xFFEC4899},   {QStringLiteral("gray"), 0xFF6B7280},
        {QStringLiteral("grey"), 0xFF6B7280},   {QStringLiteral("black"), 0xFF000000},
        {QStringLiteral("white"), 0xFFFFFFFF}};
    if (const auto it = names.find(text); it != names.end())
        return QColor::fromRgba(*it);
    return std::nullopt;
}

// ---- span builder -----------------------------------------------------------------------------

SpanBuilder::SpanBuilder(NativeEditorTheme theme, MentionLookup lookup, MentionOpener onOpenMention)
    : m_theme(std::move(theme)), m_lookup(std::move(lookup)), m_onOpenMention(std::move(onOpenMention)) {}

// Marks apply in list order and a later one overwrites what an earlier one set: code followed by
// link shows the accent colour on the code background, while link followed by code shows the
// normal text colour. Underline and strike are gathered in flags, so no later mark can switch them
// off.
EditorTextStyle SpanBuilder::markStyle(const EditorTextStyle &base, const Marks &marks) const {
    if (marks.isEmpty())
        return base;
    EditorTextStyle s = base;
    bool underline = false;
    bool strike = false;
    for (const Mark &mark : marks) {
        switch (mark.type()) {
        case MarkType::bold:
            s.weight = 600;
            break;
        case MarkType::italic:
            s.italic = true;
            break;
        case MarkType::underline:
            underline = true;
            break;
        case MarkType::strike:
            strike = true;
            break;
        case MarkType::code:
            s.color = m_theme.palette().text;
            s.background = m_theme.palette().surfaceAlt;
            s.family = QStringLiteral("Menlo");
            s.fallbacks = NativeEditorTheme::codeFamilies();
            // Code scales with the surrounding text: 0.86 × 14 = 12.04 in body text and 0.86 × 20
            // = 17.2 in a level 1 heading.
            s.size = 0.86 * (base.size > 0 ? base.size : 14);
            break;
        case MarkType::link:
            s.color = m_theme.palette().accent;
            s.decorationColor = m_theme.palette().accent;
            underline = true;
            break;
        case MarkType::textStyle:
            // A colour that cannot be read leaves the colour reached so far.
            if (const auto c = parseEditorCssColor(mark.attr(QStringLiteral("color"))))
                s.color = *c;
            break;
        }
    }
    // The base's own decoration (a completed task's line-through) stays beside the marks'.
    s.underline = base.underline || underline;
    s.strike = base.strike || strike;
    return s;
}

// Three cases: without a lookup the stored label is shown and counts as resolved; a target that is
// found replaces the stored data, even where its status or detail is empty; a target that is not
// found falls back to the stored data but is marked unresolved, which changes its icon and tone.
// Status and detail are filled for tasks only.
MentionCardSpec SpanBuilder::mentionView(const MentionInline &mention) const {
    MentionCardSpec view;
    view.type = mention.mentionType();
    std::optional<MentionTarget> found;
    if (m_lookup)
        found = m_lookup(mention.mentionType(), mention.id());
    view.title = found ? found->title : mention.label();
    if (view.type == QLatin1String("task")) {
        view.status = found ? found->status : mention.status();
        view.detail = found ? found->detail : mention.group();
    }
    view.resolved = !m_lookup || found.has_value();
    return view;
}

// Each inline must append as many characters as its length() reports, since formats, chip offsets
// and the composing range all use model offsets. Formats come out in text order.
StyledText SpanBuilder::build(const BlockNode &block, const std::optional<EditorTextStyle> &baseStyle,
                              TextRange composing) const {
    StyledText out;
    out.base = baseStyle.value_or(m_theme.body());
    const QFont baseFont = out.base.font();
    // The advance of a no-break space, the character that holds a chip's place. addChip subtracts
    // it from the chip's width.
    const double spaceAdvance = QFontMetricsF(baseFont).horizontalAdvance(QChar(0x00A0));
    qint64 offset = 0;
    // Empty ranges are dropped here, so the composing split below can pass pieces of length zero
    // without checking them.
    auto addRange = [&](qint64 start, qint64 length, const QTextCharFormat &format) {
        if (length > 0)
            out.formats.append({static_cast<int>(start), static_cast<int>(length), format});
    };
    auto addChip = [&](const InlinePtr &node, QSizeF size) {
        // The chip's slot is one spacing character widened to the chip.
        QTextCharFormat format = out.base.charFormat();
        QFont f = baseFont;
        // Letter spacing is added to the character's own advance: a 100 px chip over a 4 px space
        // needs 96 px of spacing. A chip narrower than the space keeps the space's width, as the
        // spacing never goes negative.
        f.setLetterSpacing(QFont::AbsoluteSpacing, std::max(0.0, size.width() - spaceAdvance));
        format.setFont(f, QTextCharFormat::FontPropertiesAll);
        addRange(offset, 1, format);
        out.text += QChar(0x00A0);
        out.chips.append({offset, node, size.width(), size.height()});
    };
    for (const InlinePtr &node : block.inlines()) {
        switch (node->kind()) {
        case InlineKind::text: {
            const QString &text = static_cast<const TextInline &>(*node).text();
            const QTextCharFormat format = markStyle(out.base, node->marks()).charFormat();
            const qint64 end = offset + text.size();
            // Cuts the text into up to three pieces: for text at 0 to 10 and composing 3 to 6, the
            // ranges are 0–3 plain, 3–6 underlined and 6–10 plain. Clamping lets a composition
            // that spans several inlines underline its share in each of them.
            if (composing.valid() && composing.start < end && composing.end > offset) {
                const qint64 a = std::clamp(composing.start, offset, end);
                const qint64 b = std::clamp(composing.end, offset, end);
                QTextCharFormat underlined = format;
                underlined.setFontUnderline(true);
                addRange(offset, a - offset, format);
                addRange(a, b - a, underlined);
                addRange(b, end - b, format);
            } else {
                addRange(offset, text.size(), format);
            }
            out.text += text;
            break;
        }
        case InlineKind::hardBreak:
            // A line separator breaks the line inside the same layout and takes up one offset.
            addRange(offset, 1, out.base.charFormat());
            out.text += QChar(QChar::LineSeparator);
            break;
        case InlineKind::mention: {
            // Measured with the block's base font, so marks on the mention do not change the size
            // of its slot.
            addChip(node, MentionCard::measure(mentionView(static_cast<const MentionInline &>(*node)), baseFont));
            break;
        }
        case InlineKind::opaque: {
            // For 14 px text the glyph is 11 px, and the chip is 14 × 0.8 × 1.3 + 4 = 18.56 px
            // high; the 10 px added to the glyph's advance leave room at its sides.
            const double size = out.base.size > 0 ? out.base.size : 14;
            QFont glyph = baseFont;
            glyph.setPixelSize(std::max(1, static_cast<int>(std::lround(size * 0.8))));
            const double w = QFontMetricsF(glyph).horizontalAdvance(QString(QChar(0x25C7))) + 10;
            addChip(node, QSizeF(w, size * 0.8 * 1.3 + 4));
            break;
        }
        }
        // Advanced once per inline, after the case has used the offset as its start; the lambdas
        // above must not move it.
        offset += node->length();
    }
    return out;
}

} // namespace zidurez
