#include "app/ui/mv_text_run.h"

#include "app/ui/mv_tokens.h"

#include <QCache>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPainter>
#include <QRawFont>
#include <QScreen>
#include <QTextLayout>
#include <QThread>


namespace zidurez {

namespace {

// A laid-out line keeps its shaped glyphs (a few kilobytes for a short label): runs are kept for the
// short texts of labels and buttons, and only until they are painted.
constexpr qsizetype kLongestRun = 80;

struct LineKey {
    QString text;
    QFont font;
    friend bool operator==(const LineKey&, const LineKey&) = default;
};

size_t qHash(const LineKey& key, size_t seed = 0) { return qHashMulti(seed, key.text, key.font); }

struct ShapedLine {
    std::shared_ptr<const QTextLayout> layout;
    double width = 0;
};

// The lines shaped on the GUI thread, the most recently used first. A short line's layout is a few
// kilobytes: a thousand of them hold every label of several screens.
class ShapedLines {
public:
    // None off the GUI thread, where widgets are not painted, or before the application exists.
    static ShapedLines* instance() {
        const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        if (!app || QThread::currentThread() != app->thread()) return nullptr;
        if (!s_instance) {
            s_instance = new ShapedLines;
            // Freed while the application still has its fonts: the layouts hold its font engines.
            qAddPostRoutine([] {
                delete s_instance;
                s_instance = nullptr;
            });
            s_instance->watch(app);
        }
        return s_instance;
    }

    const ShapedLine* find(const LineKey& key) const { return m_lines.object(key); }
    void insert(const LineKey& key, ShapedLine line) { m_lines.insert(key, new ShapedLine(std::move(line))); }

private:
    // A line is shaped with the fonts the database has and at the screen's text resolution: a font
    // added or a resolution changed shapes every line again.
    void watch(const QGuiApplication* app) {
        const auto clear = [] {
            if (s_instance) s_instance->m_lines.clear();
        };
        QObject::connect(app, &QGuiApplication::fontDatabaseChanged, app, clear);
        const auto watchScreen = [app, clear](const QScreen* screen) {
            QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, app, clear);
        };
        for (const QScreen* screen : QGuiApplication::screens()) watchScreen(screen);
        QObject::connect(app, &QGuiApplication::screenAdded, app, watchScreen);
        QObject::connect(app, &QGuiApplication::primaryScreenChanged, app, clear);
    }

    static inline ShapedLines* s_instance = nullptr;
    mutable QCache<LineKey, ShapedLine> m_lines{1024};
};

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
    ShapedLines* shaped = ShapedLines::instance();
    LineKey key{m_text, m_font};
    if (shaped)
        if (const ShapedLine* line = shaped->find(key)) {
            m_layout = line->layout;
            m_width = line->width;
            return;
        }
    auto layout = std::make_shared<QTextLayout>(m_text, m_font);
    // Kept after the layout ends: the glyphs shaped for the width are the ones painted.
    layout->setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout->setTextOption(option);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0, 0));
    layout->endLayout();
    m_width = line.horizontalAdvance();
    m_layout = std::move(layout);
    if (shaped) shaped->insert(std::move(key), ShapedLine{m_layout, m_width});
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
    // Painted: the glyphs are not held by every label on screen; a later paint finds the line among
    // the shaped ones or lays it out again.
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
