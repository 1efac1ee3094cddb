#pragma once

#include <QFont>
#include <QString>

#include <memory>

class QPainter;
class QRectF;
class QTextLayout;

namespace zidurez {

struct MvGlyph;

// One line of text shaped once for a font. A widget measures its text for its size and then paints
// it: measuring through the font metrics and painting through QPainter::drawText would shape it
// again each time, and shaping is most of what a short label costs. The run keeps the line laid out
// for the measure and paints it; after the paint only the advance is kept. Lines are shaped once
// for all the runs of the GUI thread: a screen built again, or a status or a date shown on many
// rows, paints the lines shaped before (the most recently used ones are kept).
class MvTextRun {
public:
    MvTextRun();
    ~MvTextRun();
    MvTextRun(const MvTextRun&) = delete;
    MvTextRun& operator=(const MvTextRun&) = delete;

    // The run for this text and font; the line is laid out again only when either changed.
    MvTextRun& set(const QString& text, const QFont& font);
    const QString& text() const { return m_text; }
    const QFont& font() const { return m_font; }
    // The advance of the text, as QFontMetricsF(font).horizontalAdvance(text) gives it.
    double width() const;
    // Whether draw() paints the run itself: a short line with no white space at either end (and so no
    // line break, tab or trailing space for drawText to treat apart). Other text is measured and
    // painted as the font metrics and drawText do.
    bool drawable() const { return m_plain; }
    // Paints the text in `rect` as QPainter::drawText(rect, alignment, text) does for a single line
    // (horizontal and vertical alignment, clipped to the rect when it does not fit), with the
    // painter's pen. Left to right only: a painter laid out right to left draws through drawText.
    void draw(QPainter& painter, const QRectF& rect, Qt::Alignment alignment) const;

private:
    void layOut() const;

    QString m_text;
    QFont m_font;
    mutable std::shared_ptr<const QTextLayout> m_layout;
    mutable double m_width = -1;
    bool m_valid = false;
    bool m_plain = false;
};

// Paints one icon glyph of the painter's font centred in `box`, as QPainter::drawText(box,
// Qt::AlignCenter, glyph.text()) does. An icon is one character of the icon font: it is looked up in
// the font's character map and drawn, without shaping it as text first (most of what drawText costs
// for one icon).
void mvDrawGlyph(QPainter& painter, const QRectF& box, MvGlyph glyph);

} // namespace zidurez
