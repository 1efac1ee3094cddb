/*
 * Measures and paints the focus board's pill, progress bar and filter button with QPainter.
 * Setters store a value and then ask for a new layout, a repaint or both, and the paint code reads
 * the stored values. Size hints and painting repeat the same paddings, scaled by the same
 * interface factor, so a change to one has to be made in the other or texts get cut. Colours are
 * looked up while painting, which lets a new palette show without rebuilding the widgets.
 */
#include "app/presentation/focus/focus_widgets.h"

#include "app/l10n/app_localizations.h"
#include "app/presentation/common/list_view_parts.h"
#include "app/presentation/ui/zidurez_icon.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/zidurez_palette.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace zidurez {

std::shared_ptr<const AppLocalizations> focusL10n(const QWidget *widget) {
    // A null widget skips the context lookup and takes the same fallback as a widget for which no
    // AppContext is found.
    if (AppContext *context = widget ? AppContext::of(widget) : nullptr) return appLocalizationsOf(context->localization());
    // Not placed in a window yet (a sidebar or drawer built before it moves in): the catalogue the
    // process has installed tells the language, as it does for the texts translated around it.
    return appLocalizationsFor(pageLanguageOf(widget));
}

// ---- pill ---------------------------------------------------------------------------------------

FocusPill::FocusPill(const QString &text, const QColor &foreground, const QColor &background, QWidget *parent)
    : QWidget(parent), m_text(text), m_foreground(foreground), m_background(background),
      m_foregroundInk(mvInkOf(parent, foreground)), m_backgroundInk(mvInkOf(parent, background)) {
    // Maximum lets a layout squeeze the pill, which then elides its text, but does not stretch it
    // past its hint.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

// Taken where the pill is shown, so it zooms with the interface there.
QFont FocusPill::pillFont() const { return MvText::caption(m_foreground, 500).font(this, font()); }

void FocusPill::changeEvent(QEvent *event) {
    // A new interface scale reaches the pill as a restyle notice.
    if (event->type() == QEvent::PaletteChange) updateGeometry();
    QWidget::changeEvent(event);
}

void FocusPill::setIconName(const QString &icon) {
    m_icon = icon;
    updateGeometry();
}

void FocusPill::setMaxLines(int lines) {
    // Zero and negative counts become 1. Above one line both directions turn to Preferred, so a
    // layout can give the pill the height from heightForWidth(), which hasHeightForWidth()
    // switches on at the same count.
    m_maxLines = std::max(1, lines);
    setSizePolicy(m_maxLines > 1 ? QSizePolicy::Preferred : QSizePolicy::Maximum,
                  m_maxLines > 1 ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    updateGeometry();
}

void FocusPill::setRound(bool round) {
    m_round = round;
    updateGeometry();
}

QSize FocusPill::sizeHint() const {
    const double s = MvTokens::interfaceScale(this);
    const QFontMetricsF metrics(pillFont());
    const double height = metrics.height() + 6 * s;
    // A badge is a square sized by the font height alone, so its text width does not count: a font
    // height of 15 at scale 1 gives 15 + 6 + 2 = 23 on each side.
    if (m_round) return QSize(int(height + 2 * s), int(height + 2 * s));
    // The 18 is the icon's 14 plus a gap of 4, the same amount paintEvent() moves the text by.
    const double iconWidth = m_icon.isEmpty() ? 0 : 18 * s;
    return QSize(int(std::ceil(metrics.horizontalAdvance(m_text) + 16 * s + iconWidth)), int(std::ceil(height)));
}

int FocusPill::heightForWidth(int width) const {
    const double s = MvTokens::interfaceScale(this);
    const QFontMetricsF metrics(pillFont());
    // The floor of 10 keeps the divisor below positive when the width is smaller than the
    // paddings.
    const double inner = std::max(10.0, width - 16.0 * s - (m_icon.isEmpty() ? 0 : 18 * s));
    // The count comes from the whole text's width, not from its word breaks. At scale 1 without an
    // icon, a width of 116 leaves 100, so a text 250 wide gives ceil(2.5) = 3 lines, or m_maxLines
    // if that is lower.
    const int lines = std::clamp(int(std::ceil(metrics.horizontalAdvance(m_text) / inner)), 1, m_maxLines);
    return int(std::ceil(lines * metrics.lineSpacing() + 8 * s));
}

void FocusPill::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    const double s = MvTokens::interfaceScale(this);
    // Half the height caps the corner, so a box 12 high at scale 1 gets a radius of 6 and fully
    // round ends.
    const double radius = m_round ? box.height() / 2 : std::min(8.0 * s, box.height() / 2);
    // A pill built before it was placed found no roles then: they are looked up where it is now.
    const MvInk foregroundInk = m_foregroundInk != MvInk::none ? m_foregroundInk : mvInkOf(this, m_foreground);
    const MvInk backgroundInk = m_backgroundInk != MvInk::none ? m_backgroundInk : mvInkOf(this, m_background);
    const QColor foreground = mvInk(this, foregroundInk, m_foreground);
    p.setPen(Qt::NoPen);
    p.setBrush(mvInk(this, backgroundInk, m_background));
    if (m_round) {
        p.drawEllipse(box);
    } else {
        p.drawRoundedRect(box, radius, radius);
    }
    QRectF text = m_round ? box : box.adjusted(8 * s, 3 * s, -8 * s, -3 * s);
    if (!m_icon.isEmpty()) {
        const int side = int(std::lround(14 * s));
        // Rendered in device pixels and drawn into a logical square, which keeps it sharp: a side
        // of 14 at a pixel ratio of 2 is rendered 28 wide.
        const QImage icon = ZidurezIcon::render(m_icon, QSize(side, side) * devicePixelRatioF(), foreground);
        p.drawImage(QRectF(text.left(), text.top() + s, side, side), icon);
        text.setLeft(text.left() + 18 * s);
    }
    const QFont font = pillFont();
    p.setPen(foreground);
    p.setFont(font);
    // A badge draws its text uncut, since eliding in so small a box could leave nothing but the
    // ellipsis.
    if (m_round || m_maxLines == 1) {
        const QString shown = QFontMetricsF(font).elidedText(m_text, Qt::ElideRight, text.width());
        p.drawText(text, Qt::AlignCenter | Qt::AlignVCenter, m_round ? m_text : shown);
        return;
    }
    p.drawText(text, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, m_text);
}

// ---- progress bar -------------------------------------------------------------------------------

FocusProgressBar::FocusProgressBar(double ratio, QWidget *parent) : QWidget(parent), m_ratio(std::clamp(ratio, 0.0, 1.0)) {
    // The height does not follow the interface scale; the corner radius of 2 used in painting is
    // half of it.
    setFixedHeight(4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FocusProgressBar::setRatio(double ratio) {
    // Out-of-range values are clipped, so 1.3 fills the whole bar and -0.2 leaves just the track.
    m_ratio = std::clamp(ratio, 0.0, 1.0);
    update();
}

void FocusProgressBar::paintEvent(QPaintEvent *) {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette.hover);
    p.drawRoundedRect(rect(), 2, 2);
    if (m_ratio <= 0) return;
    p.setBrush(palette.accent);
    p.drawRoundedRect(QRectF(0, 0, width() * m_ratio, height()), 2, 2);
}

// ---- filter button ------------------------------------------------------------------------------

FocusFilterButton::FocusFilterButton(const QString &icon, const QString &label, bool active, bool chevron, QWidget *parent)
    : MvPressable(parent), m_icon(icon), m_label(label), m_active(active), m_chevron(chevron) {
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void FocusFilterButton::setLabel(const QString &label) {
    // An unchanged label costs no new layout. Otherwise the tip is updated after m_label is set,
    // because it measures that text; if the layout then resizes the button, resizeEvent() measures
    // again.
    if (label == m_label) return;
    m_label = label;
    updateGeometry();
    update();
    updateTip();
}

void FocusFilterButton::setHint(const QString &hint) {
    m_hint = hint;
    updateTip();
}

QFont FocusFilterButton::labelFont() const { return MvText::small(QColor(), 500).font(this, font()); }

double FocusFilterButton::labelRoom(double width) const {
    // The 46 is 12 before the icon, 16 for it, 6 after it and 12 at the end; a chevron takes 20
    // more, and the 1 is the border's two half pixels. At scale 1 with a chevron, a width of 167
    // leaves 167 - 1 - 66 = 100, which is the reverse of the sum in sizeHint().
    return width - 1 - MvTokens::px(this, 46 + (m_chevron ? 20 : 0));
}

bool FocusFilterButton::labelCut() const {
    // The small tolerance keeps rounding from marking a label as cut when it exactly fits its
    // room.
    return QFontMetricsF(labelFont()).horizontalAdvance(m_label) > labelRoom(width()) + 0.01;
}

// At zero width the room is negative and every label would count as cut, so the hint is used until
// there is a width.
void FocusFilterButton::updateTip() { setToolTip(width() > 0 && labelCut() ? m_label : m_hint); }

void FocusFilterButton::resizeEvent(QResizeEvent *event) {
    MvPressable::resizeEvent(event);
    updateTip();
}

void FocusFilterButton::setActive(bool active) {
    m_active = active;
    update();
}

QSize FocusFilterButton::sizeHint() const {
    const double text = QFontMetricsF(labelFont()).horizontalAdvance(m_label);
    // The window's width, not the button's own, picks the height, so buttons in one window agree.
    const double height = window() && window()->width() < 640 ? MvTokens::hSm(this) : MvTokens::hMd(this);
    // The label's room as painted: the border's half pixel on each side comes off too.
    return QSize(int(std::ceil(1 + MvTokens::px(this, 12 + 16 + 6 + (m_chevron ? 20 : 0) + 12) + text)), int(height));
}

void FocusFilterButton::paintSurface(QPainter &p, const QRectF &rect, const MvPressState &state) {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    p.setRenderHint(QPainter::Antialiasing);
    // isActive() is inherited and is not the m_active flag: it decides the dimming, while m_active
    // picks the accent colours.
    if (!isActive()) p.setOpacity(0.5);
    // Half a pixel inwards on each side puts the 1 px pen on whole pixels and inside the widget.
    const QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = std::min(10.0, box.height() / 2);
    const Duration ease = MvMotion::d(this, std::chrono::milliseconds(120));
    const QColor content = m_content.resolve(m_active ? palette.accent : palette.textSecondary, ease, MvCurve::easeInOut);
    // Active wins over hover, so an active button keeps its soft accent fill under the mouse.
    const QColor fill =
        m_fill.resolve(m_active ? palette.accentSoft() : (state.hovered ? palette.hover : palette.surface), ease,
                       MvCurve::easeInOut);
    const QColor border =
        m_border.resolve(m_active ? mvWithOpacity(palette.accent, 0.35) : palette.border, ease, MvCurve::easeInOut);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, radius, radius);
    // The icons and their room zoom with the interface, as the label does.
    const double s = MvTokens::interfaceScale(this);
    const int icon = int(std::lround(16 * s));
    const double iconTop = box.center().y() - icon / 2.0;
    p.drawImage(QRectF(box.left() + 12 * s, iconTop, icon, icon),
                ZidurezIcon::render(m_icon, QSize(icon, icon) * devicePixelRatioF(), content));
    // The 34 is 12 + 16 + 6, and the room is the figure labelCut() tests, so the ellipsis and the
    // full-text tooltip appear together.
    QRectF text(box.left() + 34 * s, box.top(), labelRoom(rect.width()), box.height());
    const QFont f = MvText::small(content, 500).font(this, font());
    p.setFont(f);
    p.setPen(content);
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, QFontMetricsF(f).elidedText(m_label, Qt::ElideRight, text.width()));
    if (m_chevron) {
        const int chevron = int(std::lround(12 * s));
        // At scale 1 the label's room ends 32 from the right edge and the chevron starts at 28,
        // which leaves a gap of 4 before it and 16 after it.
        p.drawImage(QRectF(box.right() - 28 * s, box.center().y() - chevron / 2.0, chevron, chevron),
                    ZidurezIcon::render(QStringLiteral("chevron-down"), QSize(chevron, chevron) * devicePixelRatioF(), content));
    }
    mvFocusRing(p, box, radius, state.focusVisible);
}

} // namespace zidurez
