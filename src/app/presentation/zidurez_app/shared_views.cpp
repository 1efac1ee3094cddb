/*
 * Builds the small views that screens share and paints the product logo. The error, empty and
 * stale views are assembled once in their constructors from an icon label, a text and, where there
 * is something to repeat, a button that runs the caller's action. The list row places its own
 * children, so its size hint and its arrangement must use the same measures. The logo picks its
 * artwork at paint time, fits it to its box and draws it from a pixmap cache shared by all its
 * instances.
 */
#include "app/presentation/zidurez_app/shared_views.h"

#include "app/ui/mv_button.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/zidurez_palette.h"
#include "app/ui/mv_plain_label.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include <cmath>

namespace zidurez {

namespace {

constexpr MvGlyph kRetryGlyph{0xE145};


// The icon is a character of the lucide font, so that font must be registered with the application
// or a substitute glyph appears. The size is in pixels and loses any fraction. Plain text keeps
// the character from being examined for rich text.
QLabel *glyphLabel(MvGlyph glyph, double size, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(glyph.text(), parent);
    QFont font(QStringLiteral("lucide"));
    font.setPixelSize(int(size));
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    mvFollowInk(label, QPalette::WindowText, color);
    return label;
}

} // namespace

QString couldNotLoadText() { return QCoreApplication::translate("SharedViews", "We couldn’t load the data."); }

ErrorView::ErrorView(std::optional<QString> message, std::function<void()> retry, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("error-view"));
    const ZidurezPalette palette = ZidurezPalette::of(parent);
    auto *column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(12);
    column->addWidget(glyphLabel(MvGlyphs::alertCircle, 40, palette.textSecondary, this), 0, Qt::AlignHCenter);
    // Only a missing message gets the general text; one that is present but empty is shown as it
    // is. The text is looked up here once, in the language in force at construction.
    m_message = new MvTextLabel(message.value_or(couldNotLoadText()), this);
    m_message->setObjectName(QStringLiteral("error-view-message"));
    m_message->setStyle(MvText::body(palette.textSecondary));
    m_message->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_message, 0, Qt::AlignHCenter);
    auto *button = new MvButton(QCoreApplication::translate("SharedViews", "Retry"), this);
    button->setObjectName(QStringLiteral("error-view-retry"));
    button->setVariant(MvButtonVariant::secondary);
    button->setSize(MvButtonSize::md);
    button->setIcon(kRetryGlyph);
    button->setOnPressed(std::move(retry));
    column->addWidget(button, 0, Qt::AlignHCenter);
}

QString ErrorView::shownMessage() const { return m_message->text(); }

// Has no action and keeps no pointer to its text, since nothing reads or changes it later.
EmptyView::EmptyView(MvGlyph icon, const QString &message, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("empty-view"));
    const ZidurezPalette palette = ZidurezPalette::of(parent);
    auto *column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(10);
    column->addWidget(glyphLabel(icon, 32, palette.textFaint, this), 0, Qt::AlignHCenter);
    auto *text = new MvTextLabel(message, this);
    text->setStyle(MvText::body(palette.textSecondary));
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text, 0, Qt::AlignHCenter);
}

StaleNotice::StaleNotice(std::optional<QString> message, std::function<void()> retry, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("stale-notice"));
    const QColor warning = MvToneColors::color(MvTone::warning);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 6, 6);
    row->setSpacing(8);
    row->addWidget(glyphLabel(MvGlyphs::alertTriangle, 16, warning, this));
    m_message = new MvTextLabel(message.value_or(couldNotLoadText()), this);
    m_message->setStyle(MvText::small(warning));
    // The stretch gives the text all spare width, which keeps the button at the right edge.
    row->addWidget(m_message, 1);
    auto *button = new MvButton(QCoreApplication::translate("SharedViews", "Retry"), this);
    button->setVariant(MvButtonVariant::ghost);
    button->setSize(MvButtonSize::sm);
    button->setOnPressed(std::move(retry));
    row->addWidget(button);
}

QString StaleNotice::shownMessage() const { return m_message->text(); }

void StaleNotice::paintEvent(QPaintEvent *)
{
    // Read on each paint, so the fill follows a theme change at the next repaint.
    const ZidurezPalette palette = ZidurezPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(palette.surfaceAlt);
    p.setPen(QPen(mvWithOpacity(MvToneColors::color(MvTone::warning), 0.5), 1));
    // A pen 1 wide is centred on its path. The half-pixel inset keeps the border inside the
    // widget: at 200 by 40 the path runs from 0.5 to 199.5 and from 0.5 to 39.5.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

// The row becomes the parent of the icon and so owns it; a null icon leaves out both the icon and
// its gap. Icon and label let the mouse through, so a press on either reaches the row itself.
TapListRow::TapListRow(const QString &label, QWidget *icon, std::function<void()> onTap, QWidget *parent)
    : MvPressable(parent), m_icon(icon)
{
    setSemanticsLabel(label);
    setOnTap(std::move(onTap));
    if (m_icon) {
        m_icon->setParent(this);
        m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_label = new MvTextLabel(label, this);
    m_label->setObjectName(QStringLiteral("tap-list-row-label"));
    MvTextStyle style = MvText::body(ZidurezPalette::of(parent).text);
    style.size = 13;
    m_label->setStyle(style);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The height stays at the size hint, while the width may grow or shrink with the layout.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString TapListRow::label() const { return m_label->text(); }

// Rounds to the nearest whole pixel, so a scaled 17.6 becomes 18.
int TapListRow::px(double logical) const { return int(std::lround(MvTokens::px(this, logical))); }

QSize TapListRow::sizeHint() const
{
    // A plain widget given only a fixed size has an invalid size hint; its minimum size then
    // supplies the real one. arrange() measures the icon the same way, or the label would not fit
    // the hinted width.
    const QSize icon = m_icon ? m_icon->sizeHint().expandedTo(m_icon->minimumSize()) : QSize();
    const QSize text = m_label->sizeHint();
    const int width = px(16) + (m_icon ? icon.width() + px(12) : 0) + text.width() + px(16);
    // With measures unscaled, an icon of 20 by 20 and a text of 100 by 16 give a width of 16 + 20
    // + 12 + 100 + 16 = 164 and a height of 48, the largest of 48, 36 and 32.
    return {width, std::max({px(48), icon.height() + px(16), text.height() + px(16)})};
}

// The width may shrink to the two side margins alone; the height may not shrink.
QSize TapListRow::minimumSizeHint() const { return {px(32), sizeHint().height()}; }

void TapListRow::arrange()
{
    int x = px(16);
    if (m_icon) {
        const QSize icon = m_icon->sizeHint().expandedTo(m_icon->minimumSize());
        m_icon->setGeometry(x, (height() - icon.height()) / 2, icon.width(), icon.height());
        x += icon.width() + px(12);
    }
    const int textHeight = m_label->sizeHint().height();
    // Unscaled, a row 200 wide with an icon of 20 starts the label at 48 and leaves it 136. In a
    // row too narrow for its margins the width stays at 1 instead of turning negative.
    m_label->setGeometry(x, (height() - textHeight) / 2, std::max(1, width() - x - px(16)), textHeight);
}

void TapListRow::resizeEvent(QResizeEvent *event)
{
    MvPressable::resizeEvent(event);
    arrange();
}

void TapListRow::changeEvent(QEvent *event)
{
    // A new interface scale reaches the row as a restyle.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) {
        // The layout is told of the new hint, and the children are placed again here because a row
        // that keeps its size gets no resize event.
        updateGeometry();
        arrange();
    }
    MvPressable::changeEvent(event);
}

void TapListRow::paintSurface(QPainter &painter, const QRectF &rect, const MvPressState &state)
{
    if (!(state.hovered || state.focusVisible)) return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ZidurezPalette::of(this).hover);
    const double radius = MvTokens::px(this, 10);
    painter.drawRoundedRect(rect, radius, radius);
}

Brand::Brand(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("brand"));
    // The logo is only painted, so this name is what assistive technology can read for it.
    setAccessibleName(QStringLiteral("Zidurez"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString Brand::assetFor(bool dark)
{
    return dark ? QStringLiteral(":/zidurez_app/assets/logo-horizontal-white.svg")
                : QStringLiteral(":/zidurez_app/assets/logo-horizontal-black.svg");
}

// Worked out from the palette on every call, so a repaint after a theme change picks the other
// artwork.
QString Brand::currentAsset() const { return assetFor(ZidurezPalette::of(this).isDark); }

QSize Brand::sizeHint() const { return {140, 26}; }

namespace {

// The logo's own size, read from its file once per asset; empty when the file does not render.
QSizeF brandNaturalSize(const QString &asset)
{
    // Kept for the life of the process. A file that failed is remembered as an empty size as well,
    // so it is not parsed again at each paint.
    static QHash<QString, QSizeF> sizes;
    auto it = sizes.constFind(asset);
    if (it == sizes.constEnd()) {
        QSvgRenderer renderer(asset);
        QSizeF natural;
        if (renderer.isValid()) {
            natural = renderer.defaultSize();
            // A valid file without a size of its own gets the widget's preferred size, because an
            // empty size means here that the file does not render.
            if (natural.isEmpty()) natural = QSizeF(140, 26);
        }
        it = sizes.insert(asset, natural);
    }
    return *it;
}

// The logo drawn at one size and pixel ratio. Every window and every return to sign-in shows the
// same few, and parsing and filling the artwork again for each paint cost more than all the rest of
// the sign-in screen's first frame. The artwork's lettering is in outlines, not text: as text it
// needed a face and size of its own, found through the system's font configuration and shaped,
// before the first frame of every start.
QPixmap brandPixmap(const QString &asset, const QSizeF &shown, qreal dpr)
{
    // A logo shown at 140 by 26 with a ratio of 1.5 takes 210 by 39 pixels. A size that rounds to
    // nothing returns a null pixmap, which draws nothing.
    const QSize pixels = (shown * dpr).toSize();
    if (pixels.isEmpty()) return {};
    // The ratio too: two sizes at two ratios can come to the same pixels but draw at different sizes.
    const QString key =
        QStringLiteral("zidurez-brand:%1:%2x%3@%4").arg(asset).arg(pixels.width()).arg(pixels.height()).arg(dpr);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) return pixmap;
    pixmap = QPixmap(pixels);
    // A new pixmap has undefined content, and the artwork does not have to cover all of it.
    pixmap.fill(Qt::transparent);
    {
        QSvgRenderer renderer(asset);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(pixels)));
    }
    // Set only after drawing: the target rectangle above is in pixels, and with the ratio already
    // set the painter would scale it a second time.
    pixmap.setDevicePixelRatio(dpr);
    // The cache may refuse or later drop the pixmap; this paint still has its own copy, and a
    // later one draws it again.
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace

void Brand::paintEvent(QPaintEvent *)
{
    const QString asset = currentAsset();
    const QSizeF natural = brandNaturalSize(asset);
    if (natural.isEmpty()) return;
    // 140 wide, scaled down (never up) to the box, keeping the aspect ratio, centred.
    const double scale = std::min({140.0 / natural.width(), width() / natural.width(), height() / natural.height()});
    // A box without width or height shows nothing.
    if (scale <= 0) return;
    // An artwork of 280 by 52 in a box of 200 by 13 has candidate scales of 0.5, 0.71 and 0.25;
    // the smallest one gives 70 by 13.
    const QSizeF shown = natural * scale;
    // Read at each paint, so a window moved to a screen with another ratio gets a pixmap made for
    // it.
    const qreal dpr = devicePixelRatioF();
    const QPixmap pixmap = brandPixmap(asset, shown, dpr);
    // On whole device pixels, so the cached drawing stays as sharp as drawing the artwork in place.
    const QPointF at(std::round((width() - shown.width()) / 2 * dpr) / dpr,
                     std::round((height() - shown.height()) / 2 * dpr) / dpr);
    QPainter p(this);
    p.drawPixmap(at, pixmap);
}

} // namespace zidurez
