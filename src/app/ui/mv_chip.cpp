/*
 * Sizes and paints a round colour dot and a compact label chip with an optional leading part and
 * remove button. The remove button is a nested pressable that the chip creates once, then shows,
 * hides and positions as needed, so its hover and tap are separate from the chip's own. Whether
 * the chip is tinted follows from its selection and callbacks, and the fill and label colours
 * build on that. The size hint, the placing of the remove button and the painting share the same
 * spacing numbers and must change together.
 */
#include "app/ui/mv_chip.h"

#include "app/ui/mv_text_run.h"
#include "app/ui/zidurez_palette.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace zidurez {

namespace {
constexpr auto kChipFixed = std::chrono::milliseconds(120);
}

MvColorDot::MvColorDot(const QColor& color, double diameter, QWidget* parent)
    : QWidget(parent), m_color(color), m_diameter(diameter) {
    setObjectName(QStringLiteral("mv-color-dot"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void MvColorDot::setColor(const QColor& color) {
    m_color = color;
    update();
}

QSize MvColorDot::sizeHint() const {
    // Rounded up so that the dot fits whole. Painting uses the exact diameter and centres it: 9.2
    // in a 10 pixel widget leaves 0.4 on each side.
    const int d = static_cast<int>(std::ceil(MvTokens::px(this, m_diameter)));
    return QSize(d, d);
}

void MvColorDot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    const double d = MvTokens::px(this, m_diameter);
    p.drawEllipse(QRectF((width() - d) / 2, (height() - d) / 2, d, d));
}

MvChip::MvChip(const QString& label, QWidget* parent) : MvPressable(parent), m_label(label), m_fill(this) {
    setSemanticsLabel(label);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_remove = new MvPressable(this);
    m_remove->setObjectName(QStringLiteral("mv-chip-remove"));
    m_remove->setSemanticsLabel(QCoreApplication::translate("MvChip", "Remove"));
    // A starting size only; placeRemove() sets the scaled one.
    m_remove->setFixedSize(16, 16);
    m_remove->hide();
    // These animations are tied to the remove button rather than the chip, so they can be made
    // only once it exists. The builder below dereferences both, so they must be filled before it
    // first paints.
    m_removeFill.emplace(m_remove);
    m_removeGlyph.emplace(m_remove);
    m_remove->setBuilder([this](QPainter& p, const QRectF& r, const MvPressState& s) {
        const QColor danger = MvToneColors::color(MvTone::danger);
        const QColor fill =
            m_removeFill->resolve(s.hovered ? mvWithOpacity(danger, 0.2) : QColor(0, 0, 0, 0), kChipFixed, MvCurve::easeInOut);
        // At rest the cross takes the chip's label colour, read on each paint, so it follows
        // changes of tone and selection.
        const QColor glyph = m_removeGlyph->resolve(s.hovered ? danger : labelColor(), kChipFixed, MvCurve::easeInOut);
        const double radius = MvTokens::px(this, 4);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(r, radius, radius);
        p.setFont(mvIconFont(MvTokens::px(this, 12)));
        p.setPen(glyph);
        mvDrawGlyph(p, r, MvGlyphs::close);
        mvFocusRing(p, r, radius, s.focusVisible);
    });
    setCursorShape(std::nullopt);
}

void MvChip::setLabel(const QString& label) {
    m_label = label;
    setSemanticsLabel(label);
    updateGeometry();
    update();
}

void MvChip::setSelected(bool selected) {
    m_selected = selected;
    update();
}

void MvChip::setDense(bool dense) {
    m_dense = dense;
    updateGeometry();
    update();
}

void MvChip::setTone(MvTone tone) {
    m_tone = tone;
    update();
}

// An empty function takes the remove button away. Besides the width this can change the tint,
// since a chip that can be removed but not tapped is tinted, hence both a new layout and a
// repaint.
void MvChip::setOnRemove(std::function<void()> onRemove) {
    m_onRemove = std::move(onRemove);
    if (m_onRemove) {
        m_remove->setOnTap([this] {
            // Looks up the member at the time of the tap, so the callback stored last is the one
            // that runs.
            if (m_onRemove) m_onRemove();
        });
    } else {
        m_remove->setOnTap(nullptr);
    }
    m_remove->setVisible(static_cast<bool>(m_onRemove));
    updateGeometry();
    // Called directly because a resize event comes only if the chip's size really changes.
    placeRemove();
    update();
}

void MvChip::setLeading(QWidget* leading) {
    mvAdoptChild(this, m_leading, leading);
    updateGeometry();
    update();
}

void MvChip::setIcon(std::optional<MvGlyph> icon) {
    m_icon = icon;
    updateGeometry();
    update();
}

// A chip that can be both tapped and removed is tinted only while selected; one that can only be
// removed is tinted from the start.
bool MvChip::isTinted() const { return m_selected || (!hasOnTap() && m_onRemove); }

QColor MvChip::toneColor() const {
    return m_tone == MvTone::neutral ? ZidurezPalette::of(this).textSecondary : MvToneColors::color(m_tone);
}

// A tinted chip deepens its own tone on hover, from 12% to 18%, instead of taking the palette's
// hover colour.
QColor MvChip::targetFill(bool hovered) const {
    const ZidurezPalette p = ZidurezPalette::of(this);
    if (isTinted()) return mvWithOpacity(toneColor(), hovered ? 0.18 : 0.12);
    return hovered ? p.hover : p.surfaceAlt;
}

QColor MvChip::fillColor() const { return targetFill(pressState().hovered); }

QColor MvChip::labelColor() const {
    const ZidurezPalette p = ZidurezPalette::of(this);
    if (!isTinted()) return p.textSecondary;
    // On a dark palette the tone is moved 35% towards white, so the text stands out from the faint
    // fill of the same tone.
    if (p.isDark) return mvLerpColor(toneColor(), QColor::fromRgba(0xFFFFFFFF), 0.35);
    return toneColor();
}

QFont MvChip::labelFont() const {
    QFont base = font();
    base.setFamily(mvTextFontFamily());
    return MvTextStyle{QColor(), 11.5, 500, 0, 1.35}.font(this, base);
}

// At scale 1, a chip with an icon, a remove button and a label 40 wide needs 6 + 4 + 40 + 18 + 20
// = 88. Side padding is smaller next to an icon or the remove button than next to bare text.
QSize MvChip::sizeHint() const {
    const double s = MvTokens::interfaceScale(this);
    const bool lead = m_leading || m_icon;
    const double left = (lead ? 6 : 8) * s;
    const double right = (m_onRemove ? 4 : 8) * s;
    const double vpad = (m_dense ? 1 : 2) * s;
    const QFontMetricsF fm(labelFont());
    double w = left + right + fm.horizontalAdvance(m_label);
    double h = fm.height();
    if (lead) {
        const QSizeF ls = m_leading ? QSizeF(m_leading->sizeHint()) : QSizeF(13, 13) * s;
        w += ls.width() + 5 * s;
        h = std::max(h, ls.height());
    }
    if (m_onRemove) {
        w += (4 + 16) * s;
        h = std::max(h, 16 * s);
    }
    // The minimum height keeps chips with different content level: text 15 high plus 4 of padding
    // makes 19 and is raised to 22, or to 20 for a dense chip with its smaller padding.
    h = std::max(h + 2 * vpad, (m_dense ? 20.0 : 22.0) * s);
    return QSize(static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h)));
}

// Sets the size as well as the position, since the scale may have changed. In a chip 88 by 22 at
// scale 1 the button lands at x 68, y 3.
void MvChip::placeRemove() {
    const double s = MvTokens::interfaceScale(this);
    const int side = static_cast<int>(std::round(16 * s));
    m_remove->setFixedSize(side, side);
    m_remove->move(width() - static_cast<int>(std::round(4 * s)) - side, (height() - side) / 2);
}

// The remove button hangs from the right edge, so it has to move with each change of width.
void MvChip::resizeEvent(QResizeEvent*) { placeRemove(); }

void MvChip::paintSurface(QPainter& painter, const QRectF& rect, const MvPressState& state) {
    const QColor fill = m_fill.resolve(targetFill(state.hovered), kChipFixed, MvCurve::easeInOut);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const double s = MvTokens::interfaceScale(this);
    painter.drawRoundedRect(rect, 6 * s, 6 * s);
    mvFocusRing(painter, rect, 6 * s, state.focusVisible);

    const QColor color = labelColor();
    const bool lead = m_leading || m_icon;
    double x = rect.left() + (lead ? 6 : 8) * s;
    const double cy = rect.center().y();
    // A leading widget takes precedence over the icon, as in sizeHint(), and isn't handed the
    // label colour here.
    if (m_leading) {
        const QSize ls = m_leading->sizeHint();
        mvPlaceChild(m_leading, QRectF(x, cy - ls.height() / 2.0, ls.width(), ls.height()));
        x += ls.width() + 5 * s;
    } else if (m_icon) {
        painter.setFont(mvIconFont(13 * s));
        painter.setPen(color);
        mvDrawGlyph(painter, QRectF(x, cy - 6.5 * s, 13 * s, 13 * s), *m_icon);
        x += (13 + 5) * s;
    }
    // Where the text must end: 4 of padding, the 16 wide remove button and a 4 gap, or 8 without
    // the button. In the chip 88 wide the text runs from 24 to 64, just the 40 it measured.
    const double right = rect.right() - (m_onRemove ? 4 + 16 + 4 : 8) * s;
    const QFont font = labelFont();
    const QFontMetricsF fm(font);
    painter.setFont(font);
    painter.setPen(color);
    // The extra pixel keeps rounding from eliding a label that fits exactly, and the clamp covers
    // a chip too narrow for any text.
    painter.drawText(QRectF(x, rect.top(), std::max(0.0, right - x + 1), rect.height()),
                     Qt::AlignVCenter | Qt::AlignLeft,
                     fm.elidedText(m_label, Qt::ElideRight, std::max(0.0, right - x + 1)));
}

} // namespace zidurez
