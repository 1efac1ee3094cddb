#include "app/ui/mv_text_run.h"

#include "app/ui/mv_tokens.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>


namespace zidurez {

namespace {

// A laid-out line keeps its shaped glyphs (a few kilobytes for a short label): runs are kept for the
// short texts of labels and buttons, and only until they are painted.
constexpr qsizetype kLongestRun = 80;

} // namespace

MvTextRun::MvTextRun() = default;
MvTextRun::~MvTextRun() = default;

MvTextRun& MvTextRun::set(const QString& text, const QFont& font) {
    if (m_valid && text == m_text && font == m_font) return *this;
    m_valid = true;
    m_text = text;
    m_font = font;
    m_layout.reset();
    m_width = -1;
    m_plain = !text.isEmpty() && text.size() <= kLongestRun && !text.front().isSpace() && !text.back().isSpace();
    if (m_plain)
        for (const QChar c : text)
            if (c.isSpace() && c != u' ') {
                m_plain = false;
                break;
            }
    if (!m_plain) m_width = QFontMetricsF(font).horizontalAdvance(text);
    return *this;
}

void MvTextRun::layOut() const {
    m_layout = std::make_unique<QTextLayout>(m_text, m_font);
    // Kept after the layout ends: the glyphs shaped for the width are the ones painted.
    m_layout->setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    m_layout->setTextOption(option);
    m_layout->beginLayout();
    QTextLine line = m_layout->createLine();
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0, 0));
    m_layout->endLayout();
    m_width = line.horizontalAdvance();
}

double MvTextRun::width() const {
    if (m_width < 0) layOut();
    return m_width;
}

void MvTextRun::draw(QPainter& painter, const QRectF& rect, Qt::Alignment alignment) const {
    if (!m_plain || painter.layoutDirection() == Qt::RightToLeft || (alignment & Qt::AlignJustify)) {
        painter.save();
        painter.setFont(m_font);
        painter.drawText(rect, static_cast<int>(alignment), m_text);
        painter.restore();
        return;
    }
    if (!m_layout) layOut();
    const QTextLine line = m_layout->lineAt(0);
    // Unrounded, as drawText centres it (the line's own height is rounded up).
    const double height = line.ascent() + line.descent();
    double y = 0;
    if (alignment & Qt::AlignBottom) y = rect.height() - height;
    else if (alignment & Qt::AlignVCenter) y = (rect.height() - height) / 2;
    double x = 0;
    if (alignment & Qt::AlignRight) x = rect.width() - m_width;
    else if (alignment & Qt::AlignHCenter) x = (rect.width() - m_width) / 2;
    const QPointF at(rect.x() + x, rect.y() + y);
    // Text that does not fit its box is cut at the box, as drawText cuts it.
    const bool clip = !rect.contains(QRectF(at, QSizeF(line.naturalTextWidth(), height)));
    if (clip) {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    m_layout->draw(&painter, at);
    if (clip) painter.restore();
    // Painted: a later paint lays the line out again, as drawText would, and the glyphs are not held
    // by every label on screen.
    m_layout.reset();
}

void mvDrawGlyph(QPainter& painter, const QRectF& box, MvGlyph glyph) {
    const QString text = glyph.text();
    const QRawFont font = QRawFont::fromFont(painter.font());
    const QList<quint32> glyphs = font.isValid() ? font.glyphIndexesForString(text) : QList<quint32>();
    // What the font cannot map alone (no font, a character outside it) is drawn as text.
    if (glyphs.size() != 1 || glyphs.front() == 0 || painter.layoutDirection() == Qt::RightToLeft) {
        painter.drawText(box, Qt::AlignCenter, text);
        return;
    }
    const double advance = font.advancesForGlyphIndexes(glyphs).value(0).x();
    const double height = font.ascent() + font.descent();
    const QPointF at(box.x() + (box.width() - advance) / 2, box.y() + (box.height() - height) / 2);
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes(glyphs);
    run.setPositions({QPointF(0, font.ascent())});
    // A glyph that does not fit its box is cut at the box, as drawText cuts it.
    const bool clip = !box.contains(QRectF(at, QSizeF(advance, height)));
    if (clip) {
        painter.save();
        painter.setClipRect(box, Qt::IntersectClip);
    }
    painter.drawGlyphRun(at, run);
    if (clip) painter.restore();
}

} // namespace zidurez
