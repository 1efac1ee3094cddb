/*
 * Measures and paints the small rounded card of a mention: an icon, a title and, for tasks, a
 * fainter detail. Both measure and paint get their fonts and widths from metricsFor, so the slot
 * reserved in a text line matches what is later drawn into it. The static functions need no
 * widget, and MentionCard itself is a thin widget around them that adds tapping and accessibility
 * texts.
 */
#include "app/editor/native/ui/mention_card.h"

#include "app/ui/mv_tokens.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace zidurez {

namespace {

// Padding inside the 1 px border. measure and paint add that border separately, as the 2 and the 1
// in their sums.
constexpr double kPadX = 6;
constexpr double kPadY = 2;

// pixelSize() is -1 for a font whose size was set in points; such a font counts as 14 px.
double fontSizeOf(const QFont &font) {
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return 14;
}

// Fonts and widths of one card, all scaled from s. The widths are already cut to the room the card
// has, so the text may still need eliding when it is drawn.
struct CardMetrics {
    double s = 0;
    QFont title;
    QFont detail;
    QFont icon;
    double iconWidth = 0;
    double gap = 0;
    double titleWidth = 0;
    double detailWidth = 0; // including the " · " lead
    double lineHeight = 0;
};

// Clears weight, slant, decorations and spacing, so a card looks the same inside a heading or a
// struck-through task as in plain text; the family and the size still follow the text.
QFont sized(const QFont &base, double size) {
    QFont f = base;
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    f.setWeight(QFont::Normal);
    f.setItalic(false);
    f.setUnderline(false);
    f.setStrikeOut(false);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    return f;
}

CardMetrics metricsFor(const MentionCardSpec &card, const QFont &textFont) {
    CardMetrics m;
    m.s = fontSizeOf(textFont) * 13.0 / 14.0;
    m.title = sized(textFont, m.s);
    m.detail = sized(textFont, 0.92 * m.s);
    m.icon = mvIconFont(m.s);
    m.iconWidth = m.s;
    m.gap = 0.3 * m.s;
    m.lineHeight = 1.2 * m.s;
    const double available = MentionCard::kMaxWidth - 2 * kPadX - 2 - m.iconWidth - m.gap;
    const double titleNatural = QFontMetricsF(m.title).horizontalAdvance(card.title);
    double detailNatural = 0;
    if (const auto detail = MentionCard::shownDetail(card))
        detailNatural = QFontMetricsF(m.detail).horizontalAdvance(QStringLiteral(" · ") + *detail);
    if (titleNatural + detailNatural <= available) {
        m.titleWidth = titleNatural;
        m.detailWidth = detailNatural;
    } else {
        // A long title and a long group share the room three to two.
        m.titleWidth = std::min(titleNatural, available * 3 / 5);
        m.detailWidth = std::min(detailNatural, available * 2 / 5);
    }
    return m;
}

} // namespace

MentionCard::MentionCard(MentionCardSpec card, QFont textFont, QWidget *parent)
    : QWidget(parent), m_spec(std::move(card)), m_font(std::move(textFont)) {
    setAccessibleName(m_spec.title);
    setAccessibleDescription(tr("link"));
    setAttribute(Qt::WA_TranslucentBackground);
    resize(sizeHint());
}

// Being unresolved outranks the type. A task with a missing or unlisted status gets the plain task
// glyph, and an unlisted type gets the same glyph as an unresolved mention.
char32_t MentionCard::iconOf(const QString &type, const std::optional<QString> &status, bool resolved) {
    if (!resolved)
        return 0xE0F9;
    if (type == QLatin1String("task")) {
        const QString st = status.value_or(QString());
        if (st == QLatin1String("completed"))
            return 0xE226;
        if (st == QLatin1String("in_progress"))
            return 0xE144;
        if (st == QLatin1String("cancelled"))
            return 0xE084;
        return 0xE076;
    }
    if (type == QLatin1String("document"))
        return 0xE0CC;
    if (type == QLatin1String("group"))
        return 0xE0D7;
    if (type == QLatin1String("sprint"))
        return 0xE1B4;
    return 0xE0F9;
}

// The status counts for tasks only; other types get the secondary text colour whatever status they
// carry. The completed green does not come from the palette and is the same in light and dark.
QColor MentionCard::toneOf(const ZidurezPalette &palette, const QString &type, const std::optional<QString> &status) {
    const QString st = type == QLatin1String("task") ? status.value_or(QString()) : QString();
    if (st == QLatin1String("completed"))
        return QColor::fromRgba(0xFF2F8F5B);
    if (st == QLatin1String("in_progress"))
        return palette.accent;
    if (st == QLatin1String("cancelled"))
        return palette.textFaint;
    return palette.textSecondary;
}

// Both metricsFor and paint ask here, so room is reserved for a detail exactly when one is drawn.
std::optional<QString> MentionCard::shownDetail(const MentionCardSpec &card) {
    if (card.type != QLatin1String("task") || !card.detail)
        return std::nullopt;
    const QString d = card.detail->trimmed();
    if (d.isEmpty())
        return std::nullopt;
    return d;
}

// For 14 px text, a 100 px title without detail gives 12 + 2 + 13 + 3.9 + 100 = 130.9, rounded up
// to 131, and the height is 15.6 + 4 + 2 = 21.6, rounded up to 22. The width never passes
// kMaxWidth.
QSizeF MentionCard::measure(const MentionCardSpec &card, const QFont &textFont) {
    const CardMetrics m = metricsFor(card, textFont);
    const double w = 2 * kPadX + 2 + m.iconWidth + m.gap + m.titleWidth + m.detailWidth;
    return {std::min(std::ceil(w), kMaxWidth), std::ceil(m.lineHeight + 2 * kPadY + 2)};
}

// The rectangle is expected to have the size measure gives for the same card and font. The
// painter's state is restored at the end, so a field can draw cards amid its own text.
void MentionCard::paint(QPainter &p, const QRectF &rect, const MentionCardSpec &card, const QFont &textFont,
                        const ZidurezPalette &palette) {
    const CardMetrics m = metricsFor(card, textFont);
    const QColor tone = card.resolved ? toneOf(palette, card.type, card.status) : palette.textSecondary;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the 1 px outline on whole pixels and keeps it inside the
    // rectangle.
    const QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(mvWithOpacity(tone, 0.35), 1));
    p.setBrush(mvWithOpacity(tone, 0.10));
    p.drawRoundedRect(box, 6, 6);
    double x = rect.left() + 1 + kPadX;
    const double lineTop = rect.top() + (rect.height() - m.lineHeight) / 2;
    p.setPen(tone);
    p.setFont(m.icon);
    p.drawText(QRectF(x, lineTop, m.iconWidth, m.lineHeight), Qt::AlignCenter,
               MvGlyph{iconOf(card.type, card.status, card.resolved)}.text());
    x += m.iconWidth + m.gap;
    // If the rectangle is narrower than measured, the title takes what it needs first and the
    // detail gets the rest.
    const double room = rect.right() - 1 - kPadX - x;
    const double titleWidth = std::min(m.titleWidth, room);
    p.setFont(m.title);
    // The extra half pixel keeps rounding from eliding a title that was measured to fit.
    p.drawText(QRectF(x, lineTop, titleWidth + 1, m.lineHeight), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(m.title).elidedText(card.title, Qt::ElideRight, titleWidth + 0.5));
    x += titleWidth;
    if (const auto detail = shownDetail(card)) {
        const double detailWidth = std::min(m.detailWidth, rect.right() - 1 - kPadX - x);
        p.setFont(m.detail);
        p.setPen(mvWithOpacity(tone, 0.62));
        p.drawText(QRectF(x, lineTop, detailWidth + 1, m.lineHeight), Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetricsF(m.detail).elidedText(QStringLiteral(" · ") + *detail, Qt::ElideRight,
                                                      detailWidth + 0.5));
    }
    p.restore();
}

// An empty function turns tapping off again and gives the cursor back to the parent's setting.
void MentionCard::setOnTap(std::function<void()> onTap) {
    m_onTap = std::move(onTap);
    if (m_onTap)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

// The description is stored as translated text, so it has to be set again when the language
// changes.
void MentionCard::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LanguageChange) setAccessibleDescription(tr("link"));
    QWidget::changeEvent(event);
}

QSize MentionCard::sizeHint() const { return measure(m_spec, m_font).toSize(); }

void MentionCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paint(p, QRectF(rect()), m_spec, m_font, ZidurezPalette::of(this));
}

// Counts as a tap only when the left button is released over the card, so dragging off it cancels.
// The function returns right after the callback; other releases go to the base class, which lets
// them pass on to the parent.
void MentionCard::mouseReleaseEvent(QMouseEvent *event) {
    if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        m_onTap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace zidurez
