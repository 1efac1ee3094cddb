/*
 * Shapes a line of text into glyph runs and paints those runs on later calls. `shape` does its
 * work when text, font or direction differs from the kept line, or after `forget`; `draw` places
 * the kept runs by the kept advance and height. Text that cannot be one line gets an advance but
 * no glyphs, so `draw` does nothing for it and callers check `drawable` first.
 */
#include "app/ui/mv_shaped_line.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <cmath>

namespace zidurez {

namespace {

// What a text layout would break on or widen: hard breaks, tabs and length variants.
bool breaksOnItsOwn(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\r' || u == u'\t' || u == 0x9C || u == 0x2028 || u == 0x2029) return true;
    }
    return false;
}

} // namespace

void MvShapedLine::shape(const QString& text, const QFont& font, Qt::LayoutDirection direction) {
    if (holds(text, font, direction)) return;
    m_text = text;
    m_font = font;
    m_direction = direction;
    m_shaped = true;
    // Reset before the early returns below, so a line that is merely measured cannot draw the
    // glyphs of the text before it.
    m_drawable = false;
    m_glyphs.clear();
    m_height = 0;
    if (text.isEmpty() || breaksOnItsOwn(text)) {
        m_advance = text.isEmpty() ? 0 : QFontMetricsF(font).horizontalAdvance(text);
        return;
    }
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid()) {
        m_advance = QFontMetricsF(font).horizontalAdvance(text);
        return;
    }
    m_advance = line.horizontalAdvance();
    m_height = line.ascent() + line.descent();
    m_glyphs = layout.glyphRuns();
    m_drawable = true;
}

void MvShapedLine::draw(QPainter& painter, const QRectF& box, Qt::Alignment alignment) const {
    if (!drawable()) return;
    const Qt::Alignment horizontal = QStyle::visualAlignment(m_direction, alignment) & Qt::AlignHorizontal_Mask;
    double x = 0;
    // An advance of 60 in a box 100 wide starts at 40 when right-aligned and at 20 when centred; a
    // line wider than the box gets a negative start.
    if (horizontal & Qt::AlignRight) x = box.width() - m_advance;
    else if (horizontal & Qt::AlignHCenter) x = (box.width() - m_advance) / 2;
    // Text drawing keeps positions in 64ths of a pixel, cut towards zero; so does this, to land where
    // drawn text would.
    const QPointF origin(std::trunc((box.left() + x) * 64) / 64, box.top() + (box.height() - m_height) / 2);
    for (const QGlyphRun& run : m_glyphs) painter.drawGlyphRun(origin, run);
}

} // namespace zidurez
