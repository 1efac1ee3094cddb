#include "app/presentation/zidurez_app/shared_views.h"

#include "app/ui/mv_button.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/zidurez_palette.h"
#include "app/ui/mv_plain_label.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace zidurez {

namespace {

constexpr MvGlyph kRetryGlyph{0xE145};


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
    const ZidurezPalette palette = ZidurezPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(palette.surfaceAlt);
    p.setPen(QPen(mvWithOpacity(MvToneColors::color(MvTone::warning), 0.5), 1));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

Brand::Brand(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("brand"));
    setAccessibleName(QStringLiteral("Zidurez"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString Brand::assetFor(bool dark)
{
    return dark ? QStringLiteral(":/zidurez_app/assets/logo-horizontal-white.svg")
                : QStringLiteral(":/zidurez_app/assets/logo-horizontal-black.svg");
}

QString Brand::currentAsset() const { return assetFor(ZidurezPalette::of(this).isDark); }

QSize Brand::sizeHint() const { return {140, 26}; }

void Brand::paintEvent(QPaintEvent *)
{
    QSvgRenderer renderer(currentAsset());
    if (!renderer.isValid()) return;
    QSizeF natural = renderer.defaultSize();
    if (natural.isEmpty()) natural = QSizeF(140, 26);
    // 140 wide, scaled down (never up) to the box, keeping the aspect ratio, centred.
    const double scale = std::min({140.0 / natural.width(), width() / natural.width(), height() / natural.height()});
    const QSizeF shown = natural * scale;
    const QRectF target((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(), shown.height());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p, target);
}

} // namespace zidurez
