/*
 * Supplies the pieces the CRM pages are built from: rows, messages, section titles, snippets with
 * marked words, text hidden under a blur, a text prompt, and the labels of codes and dates. Rows,
 * messages and snippets read the palette as they paint, so they follow a theme change.
 * CrmSensitiveText keeps the text and swaps its one content widget between a blurred picture and
 * the plain text. That picture is drawn from crmSensitiveShape(), goes through crmBlurred() and is
 * shown by CrmSensitiveBlur, while crmRetire() takes the replaced widget away.
 */
#include "app/presentation/people/crm_common.h"

#include "app/features/crm_records.h"
#include "app/l10n/formatting.h"
#include "app/presentation/common/list_view_parts.h"
#include "app/presentation/settings/settings_sections.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_text_run.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zidurez {

namespace {


QLabel *crmGlyphLabel(MvGlyph glyph, double size, QWidget *parent) {
    auto *label = new QLabel(glyph.text(), parent);
    label->setFont(mvIconFont(size));
    label->setTextFormat(Qt::PlainText);
    label->setAccessibleName(QString());
    return label;
}

// One pass of a horizontal box blur over premultiplied ARGB.
void crmBoxBlurRows(QImage &image, int radius) {
    // Needs 32 bits to a pixel and at least one column; crmBlurred() sees to both by converting
    // first and returning early on a null image. The scanLine() below detaches, so an image
    // sharing these pixels is left unchanged.
    const int w = image.width(), h = image.height();
    QList<quint32> line(w);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<quint32 *>(image.scanLine(y));
        // The row is copied first, because results are written over it while the window still has
        // to subtract the old pixels on its left.
        for (int x = 0; x < w; ++x)
            line[x] = row[x];
        int sum[4] = {0, 0, 0, 0};
        const int span = 2 * radius + 1;
        auto add = [&](int x, int sign) {
            const quint32 p = line[std::clamp(x, 0, w - 1)];
            sum[0] += sign * int((p >> 24) & 0xFF);
            sum[1] += sign * int((p >> 16) & 0xFF);
            sum[2] += sign * int((p >> 8) & 0xFF);
            sum[3] += sign * int(p & 0xFF);
        };
        // The window is summed once around pixel 0 and then slides, one pixel in and one out, so
        // the cost per pixel does not grow with the radius. Past the ends the edge pixel is
        // repeated: with radius 1 the values 90, 0, 0 start with a sum of 90 + 90 + 0 and come out
        // as 60, 30, 0.
        for (int x = -radius; x <= radius; ++x)
            add(x, 1);
        for (int x = 0; x < w; ++x) {
            // All four channels are divided by the same span and rounded down, so no colour ends
            // above its alpha, as the premultiplied format requires.
            row[x] = (quint32(sum[0] / span) << 24) | (quint32(sum[1] / span) << 16) | (quint32(sum[2] / span) << 8) |
                     quint32(sum[3] / span);
            add(x + radius + 1, 1);
            add(x - radius, -1);
        }
    }
}

} // namespace

void crmRetire(QWidget *&widget) {
    // The widget is hidden and leaves its layout now but is deleted only from the event loop, so
    // it may be retired from its own handler. Its name is cleared so that a search by object name
    // finds the replacement in the meantime. The caller's pointer ends as null.
    if (!widget)
        return;
    widget->hide();
    if (QWidget *parent = widget->parentWidget(); parent && parent->layout())
        parent->layout()->removeWidget(widget);
    widget->setObjectName(QString());
    widget->deleteLater();
    widget = nullptr;
}

Language crmLanguageOf(const QWidget *widget) { return pageLanguageOf(widget); }

// For a sigma of 6 the formula gives 5.52, rounded to a radius of 6: its spread is the root of 42,
// about 6.48, nearer than the 5.48 of radius 5. Below a sigma of about 0.87 the radius is 0 and
// the picture comes back converted but not blurred.
QImage crmBlurred(const QImage &source, double sigma) {
    // Three passes of a box of radius r spread a point with a variance of r(r + 1): the radius is
    // the one whose spread comes nearest the Gaussian's.
    const int radius = int(std::lround((std::sqrt(1 + 4 * sigma * sigma) - 1) / 2));
    QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (radius <= 0 || image.isNull())
        return image;
    for (int pass = 0; pass < 3; ++pass)
        crmBoxBlurRows(image, radius);
    // The passes only work along rows, so the picture is turned a quarter, blurred the same way
    // for the vertical half and turned back.
    QTransform turn;
    turn.rotate(90);
    image = image.transformed(turn);
    for (int pass = 0; pass < 3; ++pass)
        crmBoxBlurRows(image, radius);
    return image.transformed(turn.inverted());
}

// ---- row ------------------------------------------------------------------------------------------

void CrmRow::setDivider(bool divider) {
    if (divider == m_divider)
        return;
    // The line is painted inside the row and takes no room of its own, so a repaint is enough.
    m_divider = divider;
    update();
}

namespace {

// The text a row's title or subtitle shows, as plain text.
QString spokenText(const QWidget *widget) {
    // A null widget fails every cast and gives an empty text, and so does a plain container: a row
    // whose subtitle is a box of several labels is named by its title alone.
    if (const auto *text = qobject_cast<const MvTextLabel *>(widget)) return text->text();
    if (const auto *snippet = qobject_cast<const CrmSnippetText *>(widget)) return snippet->plainText();
    if (const auto *label = qobject_cast<const QLabel *>(widget)) return label->text();
    return {};
}

} // namespace

void CrmRow::refreshName() {
    // The name is taken from the texts at the time of the call, so a text changed later needs
    // another call. "Ana" over "Two  notes" gives "Ana, Two notes", and an empty part leaves no
    // comma behind.
    if (!hasOnTap()) return;
    QStringList parts;
    for (const QWidget *part : {m_title.data(), m_subtitle.data()}) {
        const QString text = spokenText(part).simplified();
        if (!text.isEmpty()) parts << text;
    }
    const QString name = parts.join(QStringLiteral(", "));
    if (name != semanticsLabel()) setSemanticsLabel(name);
}

CrmRow::CrmRow(QWidget *title, QWidget *subtitle, QWidget *leading, QWidget *trailing, std::function<void()> onTap,
               bool divider, QWidget *parent)
    : MvPressable(parent), m_divider(divider), m_title(title), m_subtitle(subtitle) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    if (leading)
        row->addWidget(leading, 0, Qt::AlignVCenter);
    auto *column = new QVBoxLayout();
    column->setSpacing(2);
    // Only a SettingsText of exactly this size is restyled; a title given in another size keeps
    // the style its caller chose.
    if (auto *label = qobject_cast<SettingsText *>(title); label && label->style().size == 13.5)
        label->setStyle(MvText::body(QColor(), 500));
    column->addWidget(title);
    if (subtitle)
        column->addWidget(subtitle);
    row->addLayout(column, 1);
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    // The handler has to be set before refreshName(), which does nothing on a row without one. The
    // scale of 1.0 keeps a pressed row at its full size.
    if (onTap) {
        setOnTap(std::move(onTap));
        setCursorShape(Qt::PointingHandCursor);
        setPressedScale(1.0);
        refreshName();
    } else {
        setFocusPolicy(Qt::NoFocus);
    }
}

void CrmRow::paintSurface(QPainter &p, const QRectF &rect, const MvPressState &state) {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    // Painted from back to front: the hover fill covers the whole row, so the divider and the
    // focus ring must come after it. In a row 48 high the divider is the strip from 47 to 48.
    if (hasOnTap() && state.hovered)
        p.fillRect(rect, palette.hover);
    if (m_divider)
        p.fillRect(QRectF(rect.left(), rect.bottom() - 1, rect.width(), 1), palette.rowLine());
    if (hasOnTap())
        mvFocusRing(p, rect, 6, state.focusVisible);
}

// ---- message --------------------------------------------------------------------------------------

CrmMessage::CrmMessage(const QString &text, std::optional<MvGlyph> icon, MvTone tone, MvButton *action, QWidget *parent)
    : QWidget(parent), m_tone(tone) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    if (icon) {
        m_icon = crmGlyphLabel(*icon, 16, this);
        row->addWidget(m_icon, 0, Qt::AlignTop);
    }
    m_text = new SettingsText(text, MvText::small(QColor()),
                              tone == MvTone::neutral ? SettingsInk::secondary : SettingsInk::text, 0, this);
    m_text->setObjectName(QStringLiteral("crm-message-text"));
    row->addWidget(m_text, 1, Qt::AlignTop);
    if (action)
        row->addWidget(action, 0, Qt::AlignTop);
    setAccessibleName(text);
    restyle();
}

QString CrmMessage::text() const { return m_text->text(); }

void CrmMessage::restyle() {
    // The icon is a plain QLabel, which takes its ink from its own palette, so the tone's colour
    // has to be put there.
    if (!m_icon)
        return;
    const ZidurezPalette palette = ZidurezPalette::of(this);
    QPalette pal = m_icon->palette();
    pal.setColor(QPalette::WindowText, m_tone == MvTone::neutral ? palette.textSecondary : MvToneColors::color(m_tone));
    m_icon->setPalette(pal);
}

void CrmMessage::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // restyle() sets the palette of the icon and not of this widget, so it brings no new
    // PaletteChange here and the two can't call each other in a loop.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        restyle();
}

void CrmMessage::paintEvent(QPaintEvent *) {
    // Repeated at each paint, so the icon takes its colour from the same palette as the fill and
    // the border.
    restyle();
    const ZidurezPalette palette = ZidurezPalette::of(this);
    QColor fill = palette.surfaceAlt, border = palette.border;
    if (m_tone != MvTone::neutral) {
        fill = mvWithOpacity(MvToneColors::color(m_tone), 0.08);
        border = mvWithOpacity(MvToneColors::color(m_tone), 0.25);
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    // The half pixel on each side puts the middle of the 1-wide pen on pixel centres, which keeps
    // the border sharp and wholly inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

// ---- section title --------------------------------------------------------------------------------

CrmSectionTitle::CrmSectionTitle(const QString &title, QWidget *trailing, QWidget *parent) : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 18, 0, 6);
    // The capitals are made here, so callers pass the title in its normal case.
    auto *label = new SettingsText(title.toUpper(), MvText::overline(QColor()), SettingsInk::faint, 1, this);
    row->addWidget(label, 1);
    if (trailing)
        row->addWidget(trailing);
}

// ---- snippet --------------------------------------------------------------------------------------

struct CrmSnippetText::Laid {
    // The lines as they are shown, the last one already shortened if need be; the height counts
    // these lines only, not the ones left out.
    QStringList lines;
    double height = 0;
};

CrmSnippetText::CrmSnippetText(const std::optional<QString> &snippet, int maxLines, QWidget *parent)
    : QWidget(parent), m_maxLines(std::max(1, maxLines)) {
    // Marks are kept as start and length in m_plain, so the start has to be read before the run is
    // appended. The runs "met " and a marked "Ana" give the text "met Ana" and the mark (4, 3).
    for (const CrmSnippetRun &run : crmSnippetRuns(snippet)) {
        if (run.mark)
            m_marks.append({int(m_plain.size()), int(run.text.size())});
        m_plain += run.text;
    }
    setAccessibleName(m_plain);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

CrmSnippetText::Laid CrmSnippetText::layoutAt(double width) const {
    Laid laid;
    // An empty snippet has no lines and a height of 0, so it takes up no space in a row.
    if (m_plain.isEmpty() || width <= 0)
        return laid;
    const QFont font = MvText::small(QColor()).font(this, this->font());
    QTextLayout layout(m_plain, font);
    layout.beginLayout();
    const QFontMetricsF metrics(font);
    QList<QPair<int, int>> spans;
    // The whole text is broken into lines, even past m_maxLines, because only the full count tells
    // whether the last shown line must be shortened.
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        spans.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    for (int i = 0; i < spans.size() && i < m_maxLines; ++i) {
        QString text = m_plain.mid(spans[i].first, spans[i].second);
        if (i == m_maxLines - 1 && spans.size() > m_maxLines)
            text = metrics.elidedText(m_plain.mid(spans[i].first).simplified(), Qt::ElideRight, width);
        laid.lines.append(text);
    }
    // paintEvent() steps by the same 1.05 of the line spacing; if the two differed, the last line
    // would be cut or leave a gap.
    laid.height = laid.lines.size() * metrics.lineSpacing() * 1.05;
    return laid;
}

QStringList CrmSnippetText::visibleLines() const { return layoutAt(width()).lines; }

QSize CrmSnippetText::sizeHint() const { return QSize(240, heightForWidth(240)); }

int CrmSnippetText::heightForWidth(int width) const { return int(std::ceil(layoutAt(width).height)); }

void CrmSnippetText::paintEvent(QPaintEvent *) {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    const QFont base = MvText::small(QColor()).font(this, font());
    QFont bold = base;
    bold.setWeight(QFont::DemiBold);
    const QFontMetricsF metrics(base);
    const double lineHeight = metrics.lineSpacing() * 1.05;
    QPainter p(this);
    const Laid laid = layoutAt(width());
    int offset = 0;
    for (int i = 0; i < laid.lines.size(); ++i) {
        const QString line = laid.lines[i];
        // Marks are positions in m_plain, so each shown line is found there again, without the "…"
        // that shortening added. The search starts after the previous line, so a line that repeats
        // earlier words is not matched to them.
        const int lineStart = m_plain.indexOf(line.endsWith(QChar(0x2026)) ? line.left(line.size() - 1) : line, offset);
        double x = 0;
        const double baseline = i * lineHeight + metrics.ascent();
        for (int c = 0; c < line.size();) {
            // A line that isn't found as it stands in the text has no position, so all of it is
            // drawn unmarked.
            const int at = lineStart < 0 ? -1 : lineStart + c;
            auto markedAt = [&](int pos) {
                if (pos < 0)
                    return false;
                for (const auto &m : m_marks)
                    if (pos >= m.first && pos < m.first + m.second)
                        return true;
                return false;
            };
            const bool marked = markedAt(at);
            // Neighbouring characters with the same state are drawn as one piece. With the mark
            // (4, 3), "met Ana today" is drawn as "met ", "Ana" and " today", each starting where
            // the one before it ended.
            int end = c + 1;
            while (end < line.size() && markedAt(lineStart < 0 ? -1 : lineStart + end) == marked)
                ++end;
            const QString piece = line.mid(c, end - c);
            const QFont &f = marked ? bold : base;
            const double w = QFontMetricsF(f).horizontalAdvance(piece);
            if (marked)
                p.fillRect(QRectF(x, i * lineHeight, w, lineHeight), mvWithOpacity(MvToneColors::color(MvTone::warning), 0.22));
            p.setFont(f);
            p.setPen(marked ? palette.text : palette.textSecondary);
            p.drawText(QPointF(x, baseline), piece);
            x += w;
            c = end;
        }
        if (lineStart >= 0)
            offset = lineStart + int(line.size());
    }
}

// ---- sensitive text -------------------------------------------------------------------------------

namespace {

// The "Reveal" pill over the blurred picture: an eye and the word, measured with the caption font
// and the lengths as this widget shows them, so it stays whole in either language and at any
// interface scale. It takes no presses: the blurred layer under it does.
class CrmRevealPill : public QWidget {
public:
    explicit CrmRevealPill(QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("crm-sensitive-reveal-pill"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        // paintEvent() measures with the same function, so the size asked for and the size drawn
        // can't drift apart.
        const Parts parts = measure();
        return QSize(int(std::ceil(parts.width)), int(std::ceil(parts.height)));
    }
    // The hint is also the minimum: CrmSensitiveBlur takes its own lower bound from its layout's
    // minimum, which has to include the whole pill.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void changeEvent(QEvent *event) override {
        QWidget::changeEvent(event);
        // A new scale arrives as a font or a restyle notice; the language as a new catalogue.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange ||
            event->type() == QEvent::LanguageChange)
            updateGeometry();
    }
    void paintEvent(QPaintEvent *) override {
        const ZidurezPalette palette = ZidurezPalette::of(this);
        const Parts parts = measure();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(palette.border, 1));
        p.setBrush(palette.surface);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // A radius of half the height makes the ends full half circles at any scale.
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        p.setFont(mvIconFont(parts.iconSize));
        p.setPen(palette.textSecondary);
        mvDrawGlyph(p, QRectF(parts.start, 0, parts.iconBox, height()), CrmGlyphs::eye);
        p.setFont(parts.caption);
        p.setPen(palette.text);
        // The box is one unit wider than the measured word, so rounding does not clip its last
        // letter.
        p.drawText(QRectF(parts.start + parts.iconBox + parts.gap, 0, parts.text + 1, height()),
                   Qt::AlignLeft | Qt::AlignVCenter, word());
    }

private:
    struct Parts {
        QFont caption;
        // These are the lengths at a scale of 1; measure() replaces every one of them.
        double iconSize = 13, iconBox = 16, start = 8, gap = 4, text = 0, width = 0, height = 24;
    };
    static QString word() { return QCoreApplication::translate("CrmCommon", "Reveal"); }
    Parts measure() const {
        Parts parts;
        const double scale = MvTokens::interfaceScale(this);
        parts.caption = MvText::caption(QColor(), 500).font(this, font());
        const QFontMetricsF metrics(parts.caption);
        parts.iconSize = 13 * scale;
        parts.iconBox = 16 * scale;
        parts.start = 8 * scale;
        parts.gap = 4 * scale;
        parts.text = metrics.horizontalAdvance(word());
        // At a scale of 1, a word 40 wide gives 8 + 16 + 4 + 40 + 10 = 78. The height is the
        // largest of three needs, so a font 15 high stays at 24 while one 20 high makes the pill
        // 28.
        parts.width = parts.start + parts.iconBox + parts.gap + parts.text + 10 * scale;
        parts.height = std::max({24 * scale, metrics.height() + 8 * scale, parts.iconBox + 6 * scale});
        return parts;
    }
};

// The blurred picture of the text with the "Reveal" pill centred over it. Holds the picture, never
// the text. It is at least as tall as the pill, so no layout squeezes the pill.
class CrmSensitiveBlur : public MvPressable {
public:
    CrmSensitiveBlur(QImage picture, QWidget *parent) : MvPressable(parent), m_picture(std::move(picture)) {
        setObjectName(QStringLiteral("crm-sensitive-reveal"));
        setSemanticsLabel(QCoreApplication::translate("CrmCommon", "Hidden sensitive content. Tap to reveal it."));
        setCursorShape(Qt::PointingHandCursor);
        setPressedScale(1.0);
        auto *layer = new QWidget(this);
        layer->setObjectName(QStringLiteral("crm-sensitive-blur"));
        layer->setAttribute(Qt::WA_TransparentForMouseEvents);
        layer->hide(); // only names the blurred layer; the painting happens here
        auto *centre = new QHBoxLayout(this);
        centre->setContentsMargins(0, 2, 0, 2);
        centre->addWidget(new CrmRevealPill(this), 0, Qt::AlignCenter);
    }
    QSize sizeHint() const override {
        // The picture is counted in device pixels and the widget in logical ones: 600 by 132 at a
        // ratio of 2 asks for 300 by 66. The pill's size here includes the layout's margins of 2
        // above and below.
        const double dpr = m_picture.devicePixelRatio();
        const QSize pill = layout()->totalMinimumSize();
        return QSize(std::max(int(m_picture.width() / dpr), pill.width()),
                     std::max({28, int(m_picture.height() / dpr), pill.height()}));
    }
    // Narrower than the picture if need be, never lower than it or the pill.
    QSize minimumSizeHint() const override { return QSize(layout()->totalMinimumSize().width(), sizeHint().height()); }

protected:
    void paintSurface(QPainter &p, const QRectF &rect, const MvPressState &state) override {
        p.drawImage(QPointF(rect.left(), rect.top()), m_picture);
        mvFocusRing(p, rect, 6, state.focusVisible);
    }

private:
    QImage m_picture;
};

} // namespace

CrmSensitiveText::CrmSensitiveText(const QString &text, std::optional<MvTextStyle> style, QWidget *parent)
    : QWidget(parent), m_text(text), m_style(std::move(style)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // No layout of its own: a layout would answer the rows' height-for-width questions in place of
    // heightForWidth below and leave out the blurred layer's height (the "Reveal" pill was cut).
    rebuild();
}

void CrmSensitiveText::setRevealed(bool revealed) {
    if (revealed == m_revealed)
        return;
    // Set before rebuild(), which picks the content to make by this flag.
    m_revealed = revealed;
    rebuild();
}

QSize CrmSensitiveText::sizeHint() const { return m_content ? m_content->sizeHint() : QSize(200, 28); }

QSize CrmSensitiveText::minimumSizeHint() const {
    if (!m_content)
        return QSize(0, 28);
    // Revealed text wraps, so its least height depends on the present width; the blurred picture
    // has a fixed one.
    if (m_revealed)
        return QSize(m_content->minimumSizeHint().width(), heightForWidth(width()));
    return m_content->minimumSizeHint();
}

int CrmSensitiveText::heightForWidth(int width) const {
    // The revealed box answers through its layout, which knows how the text wraps at that width.
    // While hidden, the width asked about changes nothing: the height is that of the picture
    // already drawn, until a resize draws a new one.
    if (m_revealed && m_content)
        return m_content->layout() ? m_content->layout()->totalHeightForWidth(width) : m_content->sizeHint().height();
    return m_content ? m_content->sizeHint().height() : 28;
}

void CrmSensitiveText::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The lines in the picture were broken for one width, so a new width needs a new picture,
    // while a change of height only moves the content. rebuild() gives the content the present
    // width, so the next resize to that width does not draw it again.
    if (!m_revealed && m_content && m_content->width() != width())
        rebuild();
    else if (m_content)
        m_content->setGeometry(rect());
}

void CrmSensitiveText::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // The text colour is drawn into the picture, which therefore can't follow a new palette unless
    // it is made again.
    if (event->type() == QEvent::PaletteChange && !m_revealed)
        rebuild();
}

namespace {

// What the hidden state blurs: the text's shape (its words and spaces, so the lines break where the
// text's own would) with every letter replaced, so no picture of the widget, blurred or not, holds
// a character of the text. Only what three lines can show is kept.
QString crmSensitiveShape(const QString &text) {
    // Digits and punctuation are replaced like letters, and every kind of space becomes a plain
    // one: "Ana B." and "12" on two lines give "xxx xx xx". The shape is a copy, so the text
    // itself is not touched.
    QString shape = text.left(600);
    for (QChar &c : shape)
        if (!c.isSpace())
            c = QLatin1Char('x');
        else if (c != QLatin1Char(' '))
            c = QLatin1Char(' ');
    return shape;
}

} // namespace

void CrmSensitiveText::rebuild() {
    // Read before crmRetire(), because hiding the old content takes the focus from it.
    const bool hadFocus = m_content && m_content->hasFocus();
    // The revealed box goes later (its Hide button may be the one pressing): its text goes now, so
    // nothing holds it once hidden again.
    if (m_content && !dynamic_cast<CrmSensitiveBlur *>(m_content))
        for (SettingsText *label : m_content->findChildren<SettingsText *>())
            label->setTextIfChanged(QString());
    crmRetire(m_content);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    const MvTextStyle style = m_style.value_or(MvText::body(palette.text));
    if (m_revealed) {
        auto *box = new QWidget(this);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        auto *label = new SettingsText(m_text, style, SettingsInk::text, 0, box);
        label->setObjectName(QStringLiteral("crm-sensitive-plain"));
        row->addWidget(label, 1, Qt::AlignTop);
        auto *hide = new MvIconButton(CrmGlyphs::eyeOff, box);
        hide->setObjectName(QStringLiteral("crm-sensitive-hide"));
        hide->setTooltip(QCoreApplication::translate("CrmCommon", "Hide"));
        hide->setTone(MvTone::neutral);
        hide->setButtonSize(26);
        hide->setIconSize(14);
        QPointer<CrmSensitiveText> self(this);
        // The press retires the box this button stands in, which works because crmRetire() puts
        // the deletion off until the handler has returned.
        hide->setOnPressed([self] {
            if (self)
                self->setRevealed(false);
        });
        row->addWidget(hide, 0, Qt::AlignTop);
        m_content = box;
    } else {
        // The text's shape at most three lines, drawn into a picture and blurred; the text stays here.
        const int w = std::max(120, width());
        const qreal dpr = devicePixelRatioF();
        const QFont font = style.font(this, this->font());
        const QFontMetricsF metrics(font);
        const double lineHeight = metrics.lineSpacing();
        QTextLayout layout(crmSensitiveShape(m_text), font);
        layout.beginLayout();
        int lines = 0;
        double y = 0;
        // A long text stops at three lines, so the picture's height gives no more than a rough
        // idea of its length.
        while (lines < 3) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // Leaves 6 free on each side, matching the position below, so the blur has room to
            // spread before the picture's edge.
            line.setLineWidth(w - 12);
            line.setPosition(QPointF(6, 6 + y));
            y += lineHeight;
            ++lines;
        }
        layout.endLayout();
        // Three lines of 18 make 54 + 12 = 66, while a single line of 14 would make 26 and is
        // raised to 28.
        const int h = int(std::ceil(std::max(28.0, y + 12)));
        // Made in device pixels and marked with the ratio, so the painter still works in logical
        // units: 300 by 66 at a ratio of 2 is 600 by 132 pixels.
        QImage picture(QSize(int(w * dpr), int(h * dpr)), QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(dpr);
        // A new QImage holds undefined pixels, which would show around the letters.
        picture.fill(Qt::transparent);
        {
            // The painter lives in a block of its own so that it has finished with the picture
            // before the blur reads it.
            QPainter p(&picture);
            p.setPen(palette.text);
            for (int i = 0; i < lines; ++i)
                layout.lineAt(i).draw(&p, QPointF());
        }
        // The blur counts in device pixels, so sigma grows with the ratio: 6 becomes 12 at a ratio
        // of 2, and the text looks equally blurred on either screen.
        QImage blurred = crmBlurred(picture, 6 * dpr);
        blurred.setDevicePixelRatio(dpr);
        auto *blur = new CrmSensitiveBlur(blurred, this);
        QPointer<CrmSensitiveText> self(this);
        blur->setOnTap([self] {
            if (self)
                self->setRevealed(true);
        });
        m_content = blur;
    }
    // There is no layout to place the content, and a child added to a widget already on screen
    // stays hidden until it is shown.
    m_content->setGeometry(rect());
    m_content->show();
    if (hadFocus)
        m_content->setFocus();
    // The two states differ in height, so the layout around this widget has to ask for its size
    // again.
    updateGeometry();
}

// ---- prompt ---------------------------------------------------------------------------------------

QCoro::Task<std::optional<QString>> crmPromptText(QWidget *context, int maxLength, std::function<QString()> title,
                                                  QString initial, std::function<QString()> label, int maxLines) {
    // The controller has no parent and belongs to this coroutine, which deletes it after the
    // dialog. The handlers hold it through a QPointer and so see null from then on.
    QPointer<MvTextController> controller = new MvTextController(initial);
    // Everything is captured by value, so the builder does not depend on this function's own
    // variables. The title and label are functions called at each build, which gives them the
    // translation in use at that moment.
    MvDialogRoute::Builder builder = [controller, maxLength, title, label, maxLines](MvDialogRoute &route) -> QWidget * {
        auto *dialog = new MvDialog(title ? title() : QString());
        dialog->setTone(MvTone::violet);
        dialog->setMaxWidth(480);
        MvTextFieldOptions options;
        options.controller = controller;
        if (label) options.label = label();
        options.autofocus = true;
        options.maxLines = maxLines;
        if (maxLines > 1)
            options.minLines = 3;
        // Cuts what is entered to its first maxLength characters: with a limit of 120, a pasted
        // text of 200 keeps 120. Save trims afterwards, so the result can be shorter.
        options.inputFormatters.append([maxLength](const QString &text) { return text.left(maxLength); });
        auto *field = new MvTextField(options);
        field->setObjectName(QStringLiteral("crm-prompt-field"));
        dialog->setBody(field);
        QPointer<MvDialogRoute> where(&route);
        auto *cancel = new MvButton(QCoreApplication::translate("CrmCommon", "Cancel"));
        cancel->setVariant(MvButtonVariant::secondary);
        cancel->setOnPressed([where] {
            if (where)
                where->pop();
        });
        auto *save = new MvButton(QCoreApplication::translate("CrmCommon", "Save"));
        save->setObjectName(QStringLiteral("crm-prompt-save"));
        save->setOnPressed([where, controller] {
            if (!where || !controller)
                return;
            // A blank text leaves the dialog open, so a caller that gets a value can count on one
            // that is trimmed and not empty: "  Ana " comes back as "Ana".
            const QString text = controller->text().trimmed();
            if (!text.isEmpty())
                where->pop(QVariant(text));
        });
        dialog->setActions({cancel, save});
        return dialog;
    };
    auto shown = showMvDialog<QString>(context, std::move(builder));
    // `context` is not used after this wait, so the widget that asked may be destroyed while the
    // dialog is open; callers check that for themselves.
    const std::optional<QString> result = co_await std::move(shown);
    delete controller.data();
    co_return result;
}

// ---- labels ---------------------------------------------------------------------------------------

QString crmKindLabel(const std::optional<QString> &code) {
    // A missing code becomes an empty string, which matches none of the cases and so gets the same
    // "Note" as an unknown one. The comparison is exact, capitals included.
    const QString c = code.value_or(QString());
    if (c == u"summary") return QCoreApplication::translate("CrmLabels", "Summary");
    if (c == u"decision") return QCoreApplication::translate("CrmLabels", "Decision");
    if (c == u"statement") return QCoreApplication::translate("CrmLabels", "Statement");
    if (c == u"topic") return QCoreApplication::translate("CrmLabels", "Topic");
    if (c == u"commitment") return QCoreApplication::translate("CrmLabels", "Commitment");
    if (c == u"follow_up") return QCoreApplication::translate("CrmLabels", "Follow-up");
    return QCoreApplication::translate("CrmLabels", "Note");
}

QString crmInteractionTypeLabel(const std::optional<QString> &code) {
    // A missing or unknown code falls through to "Other". The product name is the same in each
    // language and is not passed to the translator.
    const QString c = code.value_or(QString());
    if (c == u"meeting") return QCoreApplication::translate("CrmLabels", "Meeting");
    if (c == u"call") return QCoreApplication::translate("CrmLabels", "Call");
    if (c == u"whatsapp") return QStringLiteral("WhatsApp");
    if (c == u"email") return QCoreApplication::translate("CrmLabels", "Email");
    if (c == u"in_person") return QCoreApplication::translate("CrmLabels", "In person");
    return QCoreApplication::translate("CrmLabels", "Other");
}

QString crmChannelLabel(const std::optional<QString> &code) {
    // Covers every code in crmChannelCodes(); "other" has no case of its own and gets its label
    // from the last line, as unknown and missing codes do.
    const QString c = code.value_or(QString());
    if (c == u"phone") return QCoreApplication::translate("CrmLabels", "Phone");
    if (c == u"email") return QCoreApplication::translate("CrmLabels", "Email");
    if (c == u"whatsapp") return QStringLiteral("WhatsApp");
    if (c == u"linkedin") return QStringLiteral("LinkedIn");
    if (c == u"telegram") return QStringLiteral("Telegram");
    if (c == u"website") return QCoreApplication::translate("CrmLabels", "Website");
    return QCoreApplication::translate("CrmLabels", "Other");
}

QStringList crmChannelCodes() {
    // A code added here needs its case in crmChannelLabel() too, or it is shown as "Other".
    return {QStringLiteral("phone"), QStringLiteral("email"), QStringLiteral("whatsapp"), QStringLiteral("linkedin"),
            QStringLiteral("telegram"), QStringLiteral("website"), QStringLiteral("other")};
}

QString crmDate(const std::optional<DateTime> &date, Language language, const DateTime &now) {
    // No date gives an empty string, so callers can put the result in a label without a test.
    if (!date)
        return QString();
    // The last argument is true only when the date falls in another year than `now`, taken in
    // local time.
    return formatShortDate(*date, language, date->date().year() != now.toLocal().date().year());
}

} // namespace zidurez
