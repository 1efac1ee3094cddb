/*
 * Draws and animates two boolean controls, a check box with an optional label and a sliding
 * switch. A tap does not change the value: it hands the opposite of the current one to the
 * callback, and the control stays as it is until its owner calls setValue. setValue starts the
 * motion of the mark or the knob, while the colours are resolved towards their targets during
 * painting, from the value then in force. Lengths go through MvTokens::px, so both controls follow
 * the interface scale.
 */
#include "app/ui/mv_toggle.h"

#include "app/ui/mv_shadow.h"
#include "app/ui/mv_text_run.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/zidurez_palette.h"

#include <QLabel>
#include <QPainter>

#include <cmath>

namespace zidurez {

namespace {
constexpr auto k150 = std::chrono::milliseconds(150);
constexpr auto k220 = std::chrono::milliseconds(220);
}

// ---- MvCheckbox ---------------------------------------------------------------------------------

MvCheckbox::MvCheckbox(bool value, QWidget* parent)
    : MvPressable(parent), m_value(value), m_fill(this), m_border(this), m_mark(this, value ? 1 : 0),
      m_pop(this, 1) {
    // Maximum lets the control be squeezed below its size hint, in which case resizeEvent narrows
    // the label, but never stretched beyond it.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setPressedScale(0.97);
}

void MvCheckbox::setValue(bool value) {
    // Setting the value already held does nothing, so an owner may push its state repeatedly
    // without replaying the fade and the pop.
    if (value == m_value) return;
    m_value = value;
    const Duration fade = MvMotion::d(this, k150);
    m_mark.animateTo(value ? 1 : 0, fade, MvCurve::easeInOut);
    // The pop restarts on every change: from 0.6 when checking, 1 to 1 when unchecking.
    m_pop.jumpTo(value ? 0.6 : 1);
    m_pop.animateTo(1, MvMotion::d(this, k220), MvCurve::easeOutBack);
    update();
}

// Installs a tap handler only while there is a callback; an empty function takes the handler away
// again. With the value false, a tap calls onChanged(true) and m_value is still false afterwards
// unless the callback leads to setValue(true).
void MvCheckbox::setOnChanged(std::function<void(bool)> onChanged) {
    m_onChanged = std::move(onChanged);
    if (m_onChanged) {
        setOnTap([this] {
            if (m_onChanged) m_onChanged(!m_value);
        });
    } else {
        setOnTap(nullptr);
    }
}

void MvCheckbox::setLabel(QWidget* label) {
    // Deletion is deferred to the event loop, so the old label is still a child widget for a
    // moment after it has been replaced.
    if (m_label) m_label->deleteLater();
    m_label = label;
    if (label) {
        label->setParent(this);
        // Clicks on the label fall through to the checkbox, which makes the text part of the
        // target.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        styleLabel();
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, ZidurezPalette::of(this).text);
        label->setPalette(pal);
        // A child given to a parent that is already visible stays hidden until it is shown
        // explicitly.
        label->show();
    }
    updateGeometry();
    // Places the label now, since a new label need not change the checkbox's own size and so may
    // bring no resize event. The handler ignores its argument, hence the null.
    resizeEvent(nullptr);
}

void MvCheckbox::setText(const QString& text) {
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("mv-checkbox-label"));
    label->setTextFormat(Qt::PlainText);
    setLabel(label);
}

// Reserves the box, a gap of 8 and the label's own width. At scale 1.25 a label 100 wide gives 30
// + 100 = 130, and resizeEvent starts the label at the same 30.
QSize MvCheckbox::sizeHint() const {
    const int box = static_cast<int>(std::round(MvTokens::px(this, 16)));
    if (!m_label) return QSize(box, box);
    const QSize ls = m_label->sizeHint();
    return QSize(static_cast<int>(std::round(MvTokens::px(this, 16 + 8))) + ls.width(), std::max(box, ls.height()));
}

void MvCheckbox::resizeEvent(QResizeEvent*) {
    if (!m_label) return;
    const QSize ls = m_label->sizeHint();
    const int left = static_cast<int>(std::round(MvTokens::px(this, 24)));
    // The width is held at zero or more, for a checkbox narrower than the label's left offset.
    m_label->setGeometry(left, (height() - ls.height()) / 2, std::max(0, width() - left), ls.height());
}

void MvCheckbox::paintSurface(QPainter& painter, const QRectF& rect, const MvPressState& state) {
    const ZidurezPalette p = ZidurezPalette::of(this);
    if (m_label) {
        QPalette pal = m_label->palette();
        // Painting also catches up with a changed palette. The comparison matters: setting the
        // label's palette schedules more work, which must not happen on every frame.
        if (pal.color(QPalette::WindowText) != p.text) {
            pal.setColor(QPalette::WindowText, p.text);
            m_label->setPalette(pal);
        }
    }
    const Duration d = MvMotion::d(this, k150);
    const QColor fill = m_fill.resolve(m_value ? p.text : p.surface, d, MvCurve::easeInOut);
    const QColor border = m_border.resolve(
        m_value ? p.text : (state.hovered ? p.textFaint : p.borderStrong()), d, MvCurve::easeInOut);
    const double side = MvTokens::px(this, 16);
    const QRectF box(rect.left(), rect.center().y() - side / 2, side, side);
    mvPaintOutlinedBox(painter, box, border, fill, MvTokens::px(this, 4));
    mvFocusRing(painter, box, MvTokens::px(this, 4), state.focusVisible);
    const double opacity = m_mark.value();
    // The mark is still drawn after unchecking, until its fade has reached zero.
    if (opacity > 0) {
        painter.save();
        painter.setOpacity(opacity);
        const double s = m_pop.value();
        // Moving the origin to the centre and back makes the mark scale about the middle of the
        // box. At 0.6 a 16 px box shrinks to 9.6, leaving 3.2 on each side.
        painter.translate(box.center());
        painter.scale(s, s);
        painter.translate(-box.center());
        painter.setFont(mvIconFont(MvTokens::px(this, 13)));
        painter.setPen(p.inverseText());
        mvDrawGlyph(painter, box, MvGlyphs::check);
        painter.restore();
    }
}

// Rebuilds the label's font from the design size each time rather than from its current size, so
// repeated calls do not compound the zoom. At a text scale of 1.25, 13.5 becomes 16.875 and is set
// as 17 px. The style's colour is left empty because the font does not use it.
void MvCheckbox::styleLabel() {
    if (!m_label) return;
    QFont f = m_label->font();
    f.setFamily(mvTextFontFamily());
    m_label->setFont(MvTextStyle{QColor(), 13.5, 400, 0, 1.35}.font(this, f));
}

void MvCheckbox::changeEvent(QEvent* event) {
    // The label's size follows the scale scope, which restyles through a palette change.
    if (event->type() == QEvent::PaletteChange) styleLabel();
    MvPressable::changeEvent(event);
}

// ---- MvSwitch -----------------------------------------------------------------------------------

MvSwitch::MvSwitch(bool value, QWidget* parent)
    : MvPressable(parent), m_value(value), m_position(this, value ? 1 : 0), m_track(this), m_knob(this) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void MvSwitch::setValue(bool value) {
    if (value == m_value) return;
    m_value = value;
    m_position.animateTo(value ? 1 : 0, MvMotion::d(this, k150), MvCurve::easeInOut);
    update();
}

void MvSwitch::setOnChanged(std::function<void(bool)> onChanged) {
    m_onChanged = std::move(onChanged);
    if (m_onChanged) {
        setOnTap([this] {
            if (m_onChanged) m_onChanged(!m_value);
        });
    } else {
        setOnTap(nullptr);
    }
}

// Track and knob shrink together in compact windows (22 and 18, or 18 and 14), which keeps a
// margin of 2 above and below the knob in both cases.
double MvSwitch::trackHeight() const { return MvTokens::px(this, MvTokens::compact(this) ? 18 : 22); }
double MvSwitch::knobDiameter() const { return MvTokens::px(this, MvTokens::compact(this) ? 14 : 18); }
double MvSwitch::trackWidth() const { return MvTokens::px(this, 32); }

// Maps the animated position, 0 for off and 1 for on, to the knob's left edge. At scale 1 a
// compact knob travels 32 - 4 - 14 = 14, from 2 to 16; the larger one travels 10, from 2 to 12.
// Either way the knob ends 2 short of the track's right edge.
double MvSwitch::knobOffset() const {
    const double inset = MvTokens::px(this, 2);
    const double travel = trackWidth() - 2 * inset - knobDiameter();
    return inset + travel * m_position.value();
}

// Rounds up so that a fractional track is not cut off: at scale 1.1 a width of 35.2 asks for 36.
QSize MvSwitch::sizeHint() const {
    return QSize(static_cast<int>(std::ceil(trackWidth())), static_cast<int>(std::ceil(trackHeight())));
}

void MvSwitch::paintSurface(QPainter& painter, const QRectF& rect, const MvPressState& state) {
    const ZidurezPalette p = ZidurezPalette::of(this);
    const Duration d = MvMotion::d(this, k150);
    const QColor track = m_track.resolve(m_value ? p.text : p.borderStrong(), d, MvCurve::easeInOut);
    const QColor knob = m_knob.resolve(m_value ? p.inverseText() : p.surface, d, MvCurve::easeInOut);
    const double h = trackHeight();
    const QRectF box(rect.left(), rect.center().y() - h / 2, trackWidth(), h);
    painter.setPen(Qt::NoPen);
    painter.setBrush(track);
    painter.drawRoundedRect(box, h / 2, h / 2);
    mvFocusRing(painter, box, h / 2, state.focusVisible);
    const double k = knobDiameter();
    painter.setBrush(knob);
    painter.drawEllipse(QRectF(box.left() + knobOffset(), box.top() + (h - k) / 2, k, k));
}

} // namespace zidurez
