#include "app/ui/mv_text_label.h"

#include "app/ui/mv_environment.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace zidurez {

MvTextLabel::MvTextLabel(const QString& text, QWidget* parent) : QWidget(parent), m_text(text) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void MvTextLabel::forgetLines() {
    for (CachedLines& cached : m_cached) cached.width = -1;
}

namespace {

// Text whose line breaks a plain advance cannot tell: hard breaks, tabs and length variants.
bool breaksOnItsOwn(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\r' || u == u'\t' || u == 0x9C || u == 0x2028 || u == 0x2029) return true;
    }
    return false;
}

} // namespace

double MvTextLabel::naturalWidth(const QFont& font, const QString& text) const {
    return m_natural.set(text, font).width();
}

void MvTextLabel::setText(const QString& text) {
    // Owners give every label its text again on each change of their data: the same text keeps its
    // lines, size and accessible name, and telling the layout and accessibility again costs more
    // than the rest of a refresh.
    if (text == m_text) return;
    m_text = text;
    forgetLines();
    setAccessibleName(text);
    updateGeometry();
    update();
    updateCutTip();
}

void MvTextLabel::setStyle(const MvTextStyle& style) {
    m_style = style;
    m_styledFont.reset();
    findInk();
    forgetLines();
    updateGeometry();
    update();
}

void MvTextLabel::setMaxLines(int lines) {
    m_maxLines = lines;
    forgetLines();
    updateGeometry();
    update();
    updateCutTip();
}

void MvTextLabel::setAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    update();
}

QFont MvTextLabel::styledFont() const {
    if (m_styledFont) return *m_styledFont;
    QFont base = font();
    base.setFamily(mvTextFontFamily());
    const MvTextStyle shown = m_style.at(this);
    m_styledFont = shown.font(base);
    m_lineHeight = shown.lineHeightPx();
    return *m_styledFont;
}

double MvTextLabel::lineHeight() const {
    styledFont();
    return m_lineHeight;
}

const MvTextLabel::Lines& MvTextLabel::layoutLines(double width, int limit) const {
    const QFont font = styledFont();
    for (const CachedLines& cached : m_cached)
        if (cached.width == width && cached.limit == limit && cached.font == font) return cached.lines;
    // The oldest goes.
    std::move_backward(std::begin(m_cached), std::end(m_cached) - 1, std::end(m_cached));
    m_cached[0] = CachedLines{width, limit, font, computeLines(font, width, limit)};
    return m_cached[0].lines;
}

MvTextLabel::Lines MvTextLabel::computeLines(const QFont& font, double width, int limit) const {
    const QFontMetricsF fm(font);
    Lines out;
    if (m_text.isEmpty()) return out;
    const double lineWidth = std::max(1.0, width);
    if (!breaksOnItsOwn(m_text)) {
        // Most labels fit their width: the advance of the text, measured once for the font, answers
        // every width the layout asks about without shaping the text again.
        if (limit == 1) {
            const QString line = m_text.simplified();
            if (naturalWidth(font, line) <= lineWidth) return {{line}, false};
            return {{fm.elidedText(line, Qt::ElideRight, lineWidth)}, true};
        }
        if (naturalWidth(font, m_text) + 1 < lineWidth) return {{m_text.trimmed()}, false};
    }
    QTextLayout layout(m_text, font);
    QTextOption option;
    option.setWrapMode(limit == 1 ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(lineWidth);
        if (limit > 0 && out.lines.size() == limit - 1) {
            // The last allowed line takes the rest of the text, cut with an ellipsis.
            const QString rest = m_text.mid(line.textStart()).simplified();
            const QString shown = fm.elidedText(rest, Qt::ElideRight, lineWidth);
            out.cut = shown != rest;
            out.lines.append(shown);
            break;
        }
        out.lines.append(m_text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return out;
}

int MvTextLabel::shownLimit() const {
    // A layout that gives the label less height than its lines need (a row that sizes it by its
    // one-line hint) would clip the lower lines mid-text: those that fit are shown, the last cut.
    const double lh = lineHeight();
    if (m_maxLines == 1 || lh <= 0 || height() <= 0) return m_maxLines;
    const int fit = std::max(1, static_cast<int>(std::floor((height() + 0.5) / lh)));
    // Mostly every line fits: they are the lines of the width alone, already laid out.
    if (layoutLines(width(), m_maxLines).lines.size() <= fit) return m_maxLines;
    return m_maxLines > 0 ? std::min(m_maxLines, fit) : fit;
}

QStringList MvTextLabel::visibleLines() const { return layoutLines(width(), m_maxLines).lines; }

QStringList MvTextLabel::shownLines() const { return layoutLines(width(), shownLimit()).lines; }

bool MvTextLabel::isCut() const { return layoutLines(width(), shownLimit()).cut; }

void MvTextLabel::updateCutTip() {
    if (!toolTip().isEmpty() && toolTip() != m_cutTip) return;
    const QString tip = width() > 0 && isCut() ? m_text : QString();
    if (tip == m_cutTip && toolTip() == tip) return;
    m_cutTip = tip;
    setToolTip(tip);
}

void MvTextLabel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateCutTip();
}

QSize MvTextLabel::sizeHint() const {
    // Layouts ask again after every invalidation: the measured advance answers them.
    const double w = naturalWidth(styledFont(), m_text) + 1;
    return QSize(static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(lineHeight())));
}

QSize MvTextLabel::minimumSizeHint() const {
    return QSize(0, static_cast<int>(std::ceil(lineHeight())));
}

int MvTextLabel::heightForWidth(int width) const {
    const int lines = std::max(1, static_cast<int>(layoutLines(width, m_maxLines).lines.size()));
    return static_cast<int>(std::ceil(lines * lineHeight()));
}

void MvTextLabel::findInk() {
    m_inkPending = !MvEnvironment::of(this);
    m_ink = m_inkPending ? MvInk::none : mvInkOf(this, m_style.color);
}

bool MvTextLabel::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::ParentChange:
    case QEvent::StyleChange:
    case QEvent::Polish:
        m_styledFont.reset();
        break;
    default:
        break;
    }
    if (m_inkPending && (event->type() == QEvent::ParentChange || event->type() == QEvent::Polish)) findInk();
    return QWidget::event(event);
}

void MvTextLabel::paintEvent(QPaintEvent*) {
    if (m_inkPending) findInk();
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = styledFont();
    p.setFont(font);
    p.setPen(mvInk(this, m_ink, m_style.color));
    const QStringList lines = shownLines();
    // A row that sets its own height may give a lone line less than the scaled line needs: the line
    // is centred in what it has instead of overflowing below.
    const double lh = lines.size() == 1 ? std::min(lineHeight(), double(height())) : lineHeight();
    double y = 0;
    for (const QString& line : lines) {
        const QRectF box(0, y, width(), lh);
        // A line that is the whole measured text paints the run measured for the size.
        if (line == m_natural.text() && font == m_natural.font()) m_natural.draw(p, box, m_alignment | Qt::AlignVCenter);
        else p.drawText(box, static_cast<int>(m_alignment | Qt::AlignVCenter), line);
        y += lh;
    }
}

} // namespace zidurez
