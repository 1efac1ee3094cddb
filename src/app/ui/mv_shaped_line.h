#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

namespace zidurez {

// One line of plain text shaped once: its advance, and its glyphs drawn again without shaping the
// text anew. Shaping is most of what measuring and drawing a label costs, and labels are measured by
// every layout pass and drawn on every repaint (a hover fades a button over many frames).
class MvShapedLine {
public:
    // Shapes `text` in `font` for a line laid out in `direction`, unless that is the line kept.
    // Text with hard breaks or tabs is not one line: it is measured, but keeps no glyphs.
    void shape(const QString& text, const QFont& font, Qt::LayoutDirection direction = Qt::LeftToRight);
    bool holds(const QString& text, const QFont& font, Qt::LayoutDirection direction = Qt::LeftToRight) const {
        return m_shaped && m_text == text && m_font == font && m_direction == direction;
    }
    void forget() { m_shaped = false; }

    const QString& text() const { return m_text; }
    // The advance as QFontMetricsF::horizontalAdvance gives it.
    double advance() const { return m_advance; }
    // Whether `draw` can draw the line from its glyphs.
    bool drawable() const { return m_shaped && m_drawable; }
    // Draws the line where QPainter::drawText(box, alignment | Qt::AlignVCenter, text) puts it, in the
    // painter's pen. Only for a drawable line.
    void draw(QPainter& painter, const QRectF& box, Qt::Alignment alignment) const;

private:
    QString m_text;
    QFont m_font;
    Qt::LayoutDirection m_direction = Qt::LeftToRight;
    bool m_shaped = false;
    bool m_drawable = false;
    double m_advance = 0;
    double m_height = 0;
    QList<QGlyphRun> m_glyphs;
};

} // namespace zidurez
