/*
 * Builds and paints a row of pressable segments on a rounded track, with at most one raised as the
 * selection. New options rebuild the buttons and a new value moves the selection; both end in the
 * same pass that tells each button whether it is the chosen one. A tap goes the other way: it only
 * hands the option's value to the callback, and the selection stays put until the owner sets it.
 * Sizes follow the interface scale as they are read, except the track's inset, which the layout
 * stores and which has to be refreshed.
 */
#include "app/ui/mv_segmented.h"

#include "app/ui/mv_shadow.h"
#include "app/ui/mv_text_run.h"
#include "app/ui/zidurez_palette.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace zidurez {

namespace {
constexpr auto kSegmentedFixed = std::chrono::milliseconds(120);
}

MvSegmentButton::MvSegmentButton(const QString& label, std::optional<MvGlyph> icon, QWidget* parent)
    : MvPressable(parent), m_label(label), m_icon(icon), m_fill(this) {
    setSemanticsLabel(label);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void MvSegmentButton::setSelected(bool selected) {
    m_selected = selected;
    update();
}

QFont MvSegmentButton::labelFont() const {
    QFont base = font();
    base.setFamily(mvTextFontFamily());
    return MvTextStyle{QColor(), 12.5, 500, 0, 1.35}.font(this, base);
}

QSize MvSegmentButton::sizeHint() const {
    const double s = MvTokens::interfaceScale(this);
    const QFontMetricsF fm(labelFont());
    // The same 10 a side and 14 + 6 for the icon that paintSurface takes off again. At scale 1
    // with an icon, a 40 px label asks for 80, and painting is left with 80 - 20 - 20 = 40, so
    // nothing is elided.
    double w = 20 * s + fm.horizontalAdvance(m_label);
    if (m_icon) w += (14 + 6) * s;
    // Shorter than the small control height by the track's inset of 2 above and 2 below.
    return QSize(static_cast<int>(std::ceil(w)), static_cast<int>(MvTokens::hSm(this) - 4 * s));
}

QSize MvSegmentButton::minimumSizeHint() const {
    // Room for the side padding alone: a tight layout may squeeze a segment, whose label is then
    // elided.
    return QSize(static_cast<int>(std::ceil(MvTokens::px(this, 20))),
                 static_cast<int>(MvTokens::hSm(this) - MvTokens::px(this, 4)));
}

void MvSegmentButton::paintSurface(QPainter& painter, const QRectF& rect, const MvPressState& state) {
    const ZidurezPalette p = ZidurezPalette::of(this);
    const double s = MvTokens::interfaceScale(this);
    const QColor fill = m_fill.resolve(m_selected ? p.surface : QColor(0, 0, 0, 0), kSegmentedFixed, MvCurve::easeInOut);
    if (m_selected) {
        // Follows the selected flag and not the fade, so the shadow is there from the first paint.
        // It is drawn outside the box only, so it does not show through a fill that is still half
        // transparent.
        const QList<MvShadow> shadows = p.isDark
            ? QList<MvShadow>{{QColor::fromRgba(0x66000000), {0, 1}, 2, 0}}
            : QList<MvShadow>{{QColor::fromRgba(0x0D28230F), {0, 1}, 2, 0},
                              {QColor::fromRgba(0x0A28230F), {0, 2}, 8, 0}};
        mvPaintShadows(painter, rect, 6 * s, shadows);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, 6 * s, 6 * s);
    mvFocusRing(painter, rect, 6 * s, state.focusVisible);

    const QColor color = (m_selected || state.hovered) ? p.text : p.textSecondary;
    const QFont font = labelFont();
    const QFontMetricsF fm(font);
    const QRectF inner = rect.adjusted(10 * s, 0, -10 * s, 0);
    const double iconW = m_icon ? (14 + 6) * s : 0;
    // Clamped because a squeezed segment can be narrower than its padding and icon.
    const double room = std::max(0.0, inner.width() - iconW);
    const QString text = fm.elidedText(m_label, Qt::ElideRight, room);
    const double textW = std::min(room, fm.horizontalAdvance(text));
    // Centres icon and label as one block: with 100 inside, an icon share of 20 and a 40 px label,
    // the icon starts 20 in, the label 40 in, and 20 stay free on the right.
    double x = inner.left() + (inner.width() - iconW - textW) / 2;
    if (m_icon) {
        painter.setFont(mvIconFont(14 * s));
        painter.setPen(color);
        mvDrawGlyph(painter, QRectF(x, rect.center().y() - 7 * s, 14 * s, 14 * s), *m_icon);
        x += iconW;
    }
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRectF(x, rect.top(), textW + 1, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
}

namespace {

void segmentedScaleInset(const QWidget* bar, QLayout* layout) {
    const int inset = static_cast<int>(std::round(MvTokens::px(bar, 2)));
    // Margins are whole pixels and alike on all four sides, so checking the left one is enough to
    // leave an unchanged layout alone.
    if (layout->contentsMargins().left() != inset) layout->setContentsMargins(inset, inset, inset, inset);
}

} // namespace

MvSegmentedBase::MvSegmentedBase(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mv-segmented"));
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(0);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void MvSegmentedBase::setOptions(const QList<Option>& options) {
    segmentedScaleInset(this, m_layout);
    // Deletion waits for the event loop, so a button whose tap leads here is not destroyed while
    // its handler runs.
    for (MvSegmentButton* b : std::as_const(m_buttons)) b->deleteLater();
    m_buttons.clear();
    m_options = options;
    for (int i = 0; i < options.size(); ++i) {
        auto* button = new MvSegmentButton(options.at(i).label, options.at(i).icon, this);
        button->setObjectName(QStringLiteral("mv-segment-%1").arg(i));
        button->setOnTap([this, i] {
            // The index is looked up at tap time, when the list may be shorter than when the
            // button was made.
            if (m_onChanged && i < m_options.size()) m_onChanged(m_options.at(i).value);
        });
        m_layout->addWidget(button);
        m_buttons.append(button);
    }
    refreshSelection();
}

void MvSegmentedBase::setSelectedVariant(const QVariant& value) {
    // Kept even if no option matches, so options set later can still pick it up.
    m_selected = value;
    refreshSelection();
}

MvSegmentButton* MvSegmentedBase::segmentAt(int index) const {
    return index >= 0 && index < m_buttons.size() ? m_buttons.at(index) : nullptr;
}

int MvSegmentedBase::selectedIndex() const {
    for (int i = 0; i < m_options.size(); ++i)
        if (m_selected.isValid() && m_options.at(i).value == m_selected) return i;
    // No button has this index, so refreshSelection clears them all.
    return -1;
}

void MvSegmentedBase::refreshSelection() {
    const int selected = selectedIndex();
    for (int i = 0; i < m_buttons.size(); ++i) m_buttons.at(i)->setSelected(i == selected);
}

void MvSegmentedBase::changeEvent(QEvent* event) {
    // The scale scope restyles through a palette change: the inset around the segments follows it.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) segmentedScaleInset(this, m_layout);
    QWidget::changeEvent(event);
}

void MvSegmentedBase::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    p.setBrush(palette.isDark ? palette.background : palette.surfaceAlt);
    p.setPen(palette.isDark ? QPen(palette.border, 1) : QPen(Qt::NoPen));
    const double radius = MvTokens::px(this, 8);
    // Half a pixel in, the one-pixel line lies on pixel centres and stays inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

} // namespace zidurez
