/*
 * Sizes, colours and paints the kit's text button and square icon button, along with the spinner
 * and the ticker that animates it. Setters store a value and ask for a repaint, and also for a new
 * layout where the value can change the size. Painting then derives everything afresh: a static
 * look function picks target colours from the state, the animation members ease towards them, and
 * the content is laid out from the same metrics that the size hint used. Size hint and painting
 * must therefore keep the same rules for what stands before and after the label.
 */
#include "app/ui/mv_button.h"

#include "app/ui/mv_async.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_shadow.h"
#include "app/ui/mv_text_run.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace zidurez {

namespace {
// Shared duration of the colour and scale transitions of both buttons.
constexpr auto kFixed = std::chrono::milliseconds(120);

// Halves the existing alpha rather than setting it to 0.5, so a fully transparent fill or border
// stays transparent.
QColor halfOpacity(const QColor& c) {
    QColor r = c;
    r.setAlphaF(c.alphaF() * 0.5);
    return r;
}
} // namespace

// The enum value is the index into the table, so the names must stay in the order of the enum's
// declaration; green, the seventh, reads index 6. A new variant needs its entry here at the same
// position.
QString mvButtonVariantName(MvButtonVariant v) {
    static constexpr const char* names[] = {"primary", "secondary", "soft", "ghost",
                                            "danger", "dangerSoft", "green"};
    return QStringLiteral("MvButtonVariant.") + QLatin1String(names[static_cast<int>(v)]);
}

// Indexed by enum value like the variant names, so both orders must match.
QString mvButtonSizeName(MvButtonSize s) {
    static constexpr const char* names[] = {"sm", "md", "lg"};
    return QStringLiteral("MvButtonSize.") + QLatin1String(names[static_cast<int>(s)]);
}

// Draws a three-quarter arc whose start angle depends on the phase alone, one turn per second. A
// phase of 1250 ms leaves 250 ms, which gives 250 * 360 / 1000 = 90 degrees. No state is kept
// between frames, so the caller has to repaint for the arc to move.
void mvPaintSpinner(QPainter& painter, const QRectF& box, const QColor& color, double strokeWidth,
                    Duration phase) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, strokeWidth);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the arc's outline, so half its width is taken off each side to keep
    // the stroke inside the box.
    const double inset = strokeWidth / 2;
    const QRectF arc = box.adjusted(inset, inset, -inset, -inset);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(phase).count();
    const int start = static_cast<int>((ms % 1000) * 360 / 1000);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock; the
    // negated start makes the arc turn clockwise.
    painter.drawArc(arc, -start * 16, 270 * 16);
    painter.restore();
}

// Starts or stops the periodic repaint. A call that asks for the present state returns at once, so
// repeated calls don't stack timers.
void MvTicker::setRunning(bool running) {
    if (running == isRunning()) return;
    if (!running) {
        mvRetireTimer(m_timer);
        return;
    }
    MvEnvironment* env = MvEnvironment::of(m_owner);
    // Without an environment there is no clock: no timer is made, isRunning() stays false, and a
    // later call with true tries again.
    if (!env) return;
    // The callback holds a guarded pointer instead of the ticker, so a tick that arrives after the
    // widget is destroyed does nothing.
    QPointer<QWidget> owner = m_owner;
    m_timer = env->clock().periodic(std::chrono::milliseconds(33), [owner] {
        if (owner) owner->update();
    });
}

// ---- MvButton ---------------------------------------------------------------------------------

MvButton::MvButton(const QString& label, QWidget* parent)
    : MvPressable(parent), m_label(label), m_fill(this), m_border(this), m_labelColor(this),
      m_boxScale(this, 1), m_spinner(this) {
    setSemanticsLabel(label);
    // Maximum makes the size hint the upper limit of the width: a layout may squeeze the button,
    // and the label is then elided, but it won't stretch it unless setExpand changes the policy.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void MvButton::setLabel(const QString& label) {
    m_label = label;
    setSemanticsLabel(label);
    updateGeometry();
    update();
}

void MvButton::setOnPressed(std::function<void()> onPressed) { setOnTap(std::move(onPressed)); }

// A variant changes colours only, so a repaint is enough and the layout is left alone.
void MvButton::setVariant(MvButtonVariant variant) {
    m_variant = variant;
    update();
}

void MvButton::setSize(MvButtonSize size) {
    m_size = size;
    updateGeometry();
    update();
}

void MvButton::setLeading(QWidget* leading) {
    mvAdoptChild(this, m_leading, leading);
    updateGeometry();
    update();
}

void MvButton::setIcon(std::optional<MvGlyph> icon) {
    m_icon = icon;
    updateGeometry();
    update();
}

void MvButton::setTrailingIcon(std::optional<MvGlyph> icon) {
    m_trailing = icon;
    updateGeometry();
    update();
}

// Being busy blocks the action, which also gives the button its disabled colours, and starts the
// repaint timer. The layout is refreshed because the spinner takes up the leading slot even when
// there is no icon or leading widget, which makes the button wider.
void MvButton::setBusy(bool busy) {
    m_busy = busy;
    setActionEnabled(!busy);
    m_spinner.setRunning(busy);
    updateGeometry();
    update();
}

void MvButton::setExpand(bool expand) {
    m_expand = expand;
    setSizePolicy(expand ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Fixed);
    updateGeometry();
}

void MvButton::setPill(bool pill) {
    m_pill = pill;
    update();
}

MvButton::Metrics MvButton::metrics() const {
    // Heights come from the tokens; the rest is scaled here. The font size stays at its design
    // value: the label's text style scales it.
    const double f = MvTokens::interfaceScale(this);
    // Height and font pass through unchanged while the other four are multiplied. At a scale of
    // 1.25 the medium size gets padding 15, gap 7.5, icon 18.75 and spinner 16.25.
    const auto scaled = [f](double height, double font, double padding, double gap, double icon, double spinner) {
        return Metrics{height, font, padding * f, gap * f, icon * f, spinner * f};
    };
    switch (m_size) {
    case MvButtonSize::sm: return scaled(MvTokens::hSm(this), 12.5, 10, 6, 14, 12);
    case MvButtonSize::md: return scaled(MvTokens::hMd(this), 13, 12, 6, 15, 13);
    case MvButtonSize::lg: return scaled(MvTokens::hLg(this), 14, 16, 8, 16, 14);
    }
    // Reached only by a value outside the enum, which is treated as medium.
    return scaled(MvTokens::hMd(this), 13, 12, 6, 15, 13);
}

// Used for both measuring and painting, so the width reserved in sizeHint() fits the text drawn
// later.
QFont MvButton::labelFont() const {
    MvTextStyle style{QColor(), metrics().font, 500, 0, 1.2};
    QFont base = font();
    base.setFamily(mvTextFontFamily());
    return style.font(this, base);
}

// Adds up the row that paintSurface() lays out, plus 2 for a one-pixel edge on each side. At scale
// 1, a medium button with an icon and a label 50 wide needs 2 + 24 + 50 + 15 + 6 = 97. The width
// is rounded up so that a fraction of a pixel doesn't cause the label to be elided.
QSize MvButton::sizeHint() const {
    const Metrics m = metrics();
    double width = 2 + 2 * m.padding + m_labelRun.set(m_label, labelFont()).width();
    if (m_busy || m_leading || m_icon) {
        // While busy the spinner replaces the leading widget, so the slot is as wide as an icon
        // whatever that widget's size.
        const double lead = (!m_busy && m_leading) ? m_leading->sizeHint().width() : m.icon;
        width += lead + m.gap;
    }
    if (m_trailing) width += m.gap + m.icon;
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(m.height));
}

// Leaves out the label and the icons: only the edges and padding are guaranteed, and the label
// gives way first.
QSize MvButton::minimumSizeHint() const {
    const Metrics m = metrics();
    return QSize(static_cast<int>(2 * m.padding + 2), static_cast<int>(m.height));
}

MvButton::Look MvButton::look(MvButtonVariant variant, const ZidurezPalette& p, bool hovered,
                              bool pressed, bool enabled) {
    const QColor danger = MvToneColors::color(MvTone::danger);
    const QColor dangerHover = MvToneColors::hoverColor(MvTone::danger);
    const QColor green = MvToneColors::color(MvTone::success);
    const QColor greenHover = MvToneColors::hoverColor(MvTone::success);
    const QColor white = QColor::fromRgba(0xFFFFFFFF);
    const QColor clear = QColor(0, 0, 0, 0);
    Look l;
    switch (variant) {
    case MvButtonVariant::primary: {
        // The secondary text colour at 8% over the main one gives a slight shift that follows the
        // palette. Primary, danger and green use their active fill for hover or press; the other
        // variants react to hover alone.
        const QColor active = mvBlendOver(mvWithOpacity(p.textSecondary, 0.08), p.text);
        l = {(hovered || pressed) ? active : p.text, p.inverseText(), clear};
        break;
    }
    case MvButtonVariant::secondary:
        l = {hovered ? p.hover : p.surface, p.text, p.border};
        break;
    case MvButtonVariant::soft:
        l = {hovered ? p.hover : p.surfaceAlt, p.text, clear};
        break;
    case MvButtonVariant::ghost:
        l = {hovered ? p.hover : clear, hovered ? p.text : p.textSecondary, clear};
        break;
    case MvButtonVariant::danger:
        l = {(hovered || pressed) ? dangerHover : danger, white, clear};
        break;
    case MvButtonVariant::dangerSoft:
        l = {mvWithOpacity(danger, hovered ? 0.16 : 0.10), danger, clear};
        break;
    case MvButtonVariant::green:
        l = {(hovered || pressed) ? greenHover : green, white, clear};
        break;
    }
    // Applied last, so it works on whatever the variant chose. A dangerSoft fill of 0.10 alpha
    // drops to 0.05, while its label goes from 1.0 to 0.4.
    if (!enabled) {
        l.fill = halfOpacity(l.fill);
        l.border = halfOpacity(l.border);
        QColor label = l.label;
        label.setAlphaF(label.alphaF() * 0.4);
        l.label = label;
    }
    return l;
}

// Gives the colours the button is heading for, not the blend on screen during a transition.
MvButton::Look MvButton::currentLook() const {
    const MvPressState s = pressState();
    return look(m_variant, ZidurezPalette::of(this), s.hovered, s.pressed, isActive());
}

// Paints from back to front: fill, outline, focus ring, then the content row. The targets are
// worked out on each paint, so a state or palette change needs just a repaint to start easing.
void MvButton::paintSurface(QPainter& painter, const QRectF& rect, const MvPressState& state) {
    const Metrics m = metrics();
    const Look target = look(m_variant, ZidurezPalette::of(this), state.hovered, state.pressed,
                             isActive());
    const QColor fill = m_fill.resolve(target.fill, kFixed, MvCurve::easeInOut);
    const QColor border = m_border.resolve(target.border, kFixed, MvCurve::easeInOut);
    const QColor labelColor = m_labelColor.resolve(target.label, kFixed, MvCurve::easeInOut);
    const double boxScale = m_boxScale.resolve(state.pressed ? 0.98 : 1.0, kFixed, MvCurve::easeInOut);

    // Scales about the centre by moving it to the origin and back. The transform stays on for the
    // rest of the method, so box, ring and painted content shrink together; a box 100 wide loses 1
    // at each side.
    if (boxScale != 1.0) {
        painter.translate(rect.center());
        painter.scale(boxScale, boxScale);
        painter.translate(-rect.center());
    }
    // A widget taller than its token height keeps the box at that height, centred: in 48 pixels a
    // 36 high box starts 6 down.
    const double h = std::min(rect.height(), m.height);
    QRectF box(rect.left(), rect.center().y() - h / 2, rect.width(), h);
    const double radius = m_pill ? h / 2 : MvTokens::px(this, 8);
    if (!mvLeavesNoTrace(painter, fill)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(box, radius, radius);
    }
    mvPaintOutlinedBox(painter, box, border, Qt::NoBrush, radius);
    mvFocusRing(painter, box, radius, state.focusVisible);

    // Content row, centred; the label shrinks first.
    const QFont font = labelFont();
    const QFontMetricsF fm(font);
    // The order of precedence is busy, leading widget, icon, as in sizeHint(); if the two differ,
    // the label gets the wrong amount of room.
    const bool hasLead = m_busy || m_leading || m_icon;
    const double leadWidth = hasLead ? ((!m_busy && m_leading) ? m_leading->sizeHint().width() : m.icon) : 0;
    const double fixed = (hasLead ? leadWidth + m.gap : 0) + (m_trailing ? m.gap + m.icon : 0);
    const QRectF inner = box.adjusted(1 + m.padding, 1, -1 - m.padding, -1);
    // What is left after the fixed parts, never negative. A medium box 100 wide at scale 1 has 74
    // inside its padding; an icon and gap take 21, so a label of 70 is elided to fit 53.
    const double labelRoom = std::max(0.0, inner.width() - fixed);
    const MvTextRun& run = m_labelRun.set(m_label, font);
    // A label that fits is drawn from the shaped run it was measured with. Only an elided one goes
    // through the font metrics and plain drawText, since its text differs from the run's.
    const bool whole = run.width() <= labelRoom;
    const QString text = whole ? m_label : fm.elidedText(m_label, Qt::ElideRight, labelRoom);
    const double labelWidth = std::min(labelRoom, whole ? run.width() : fm.horizontalAdvance(text));
    const double total = fixed + labelWidth;
    // Clamped so that a row too wide for the box starts at the left padding and runs over on the
    // right.
    double x = inner.left() + std::max(0.0, (inner.width() - total) / 2);
    const double cy = inner.center().y();

    if (hasLead) {
        if (m_busy) {
            if (m_leading) m_leading->hide();
            // The spinner is smaller than an icon, so it is centred in an icon-wide slot: 13
            // within 15 leaves 1 on each side, and the label stays put when a spinner replaces an
            // icon.
            const QRectF sb(x + (m.icon - m.spinner) / 2, cy - m.spinner / 2, m.spinner, m.spinner);
            MvEnvironment* env = MvEnvironment::of(this);
            // Without an environment the arc is drawn still, at phase zero.
            mvPaintSpinner(painter, sb, labelColor, 2, env ? env->clock().monotonic() : Duration{0});
        } else if (m_leading) {
            if (m_busy) m_leading->hide();
            const QSize ls = m_leading->sizeHint();
            // Passes on the eased label colour, so a nested icon fades together with the text.
            mvSetChildLook(m_leading, "mvIconColor", labelColor);
            mvPlaceChild(m_leading, QRectF(x, cy - ls.height() / 2.0, ls.width(), ls.height()));
        } else {
            painter.setFont(mvIconFont(m.icon));
            painter.setPen(labelColor);
            mvDrawGlyph(painter, QRectF(x, cy - m.icon / 2, m.icon, m.icon), *m_icon);
        }
        x += leadWidth + m.gap;
    }
    painter.setFont(font);
    painter.setPen(labelColor);
    // One spare pixel keeps rounding from cutting the end of the text.
    const QRectF labelBox(x, inner.top(), labelWidth + 1, inner.height());
    if (whole) run.draw(painter, labelBox, Qt::AlignVCenter | Qt::AlignLeft);
    else painter.drawText(labelBox, Qt::AlignVCenter | Qt::AlignLeft, text);
    x += labelWidth;
    if (m_trailing) {
        x += m.gap;
        painter.setFont(mvIconFont(m.icon));
        // Uses the pen set for the label, so the trailing glyph has the label's colour.
        mvDrawGlyph(painter, QRectF(x, cy - m.icon / 2, m.icon, m.icon), *m_trailing);
    }
}

// ---- MvIconButton -----------------------------------------------------------------------------

MvIconButton::MvIconButton(MvGlyph icon, QWidget* parent)
    : MvPressable(parent), m_icon(icon), m_fill(this) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void MvIconButton::setIcon(MvGlyph icon) {
    m_icon = icon;
    update();
}

// The button owns the child. The old one is deleted from the event loop, and null brings the glyph
// back. Mouse events pass through the child, so a click on it still presses the button; its place
// is set in paintSurface().
void MvIconButton::setChild(QWidget* child) {
    if (m_child) m_child->deleteLater();
    m_child = child;
    if (child) {
        child->setParent(this);
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
        child->hide();
    }
    update();
}

void MvIconButton::setOnPressed(std::function<void()> onPressed) { setOnTap(std::move(onPressed)); }

// The button shows no text, so the tooltip also serves as its accessible label.
void MvIconButton::setTooltip(const QString& tooltip) {
    setToolTip(tooltip);
    setSemanticsLabel(tooltip);
}

void MvIconButton::setTone(MvTone tone) {
    m_tone = tone;
    update();
}

void MvIconButton::setButtonSize(std::optional<double> size) {
    m_size = size;
    updateGeometry();
}

// The side of the square doesn't depend on the icon size, so no new layout is needed.
void MvIconButton::setIconSize(double size) {
    m_iconSize = size;
    update();
}

void MvIconButton::setActive(bool active) {
    m_active = active;
    update();
}

QSize MvIconButton::sizeHint() const {
    // A size that was set is a design value and gets scaled here; the fallback token is used as it
    // comes.
    const int side = static_cast<int>(std::lround(m_size ? MvTokens::px(this, *m_size) : MvTokens::hMd(this)));
    return QSize(side, side);
}

// Active wins over hover. A toned active button still changes its fill on hover, but a neutral one
// keeps the text colour as its fill either way. Being pressed has no look of its own.
MvIconButton::Look MvIconButton::look(MvTone tone, const ZidurezPalette& p, bool hovered,
                                      bool active, bool enabled) {
    const bool toned = tone != MvTone::neutral;
    const QColor toneColor = MvToneColors::color(tone);
    Look l;
    if (active) {
        if (toned) l.fill = hovered ? MvToneColors::hoverColor(tone) : toneColor;
        else l.fill = p.text;
        l.glyph = toned ? QColor::fromRgba(0xFFFFFFFF) : p.inverseText();
    } else if (hovered) {
        l.fill = toned ? mvWithOpacity(toneColor, 0.14) : p.hover;
        l.glyph = toned ? toneColor : p.text;
    } else {
        l.fill = QColor(0, 0, 0, 0);
        l.glyph = toned ? toneColor : p.textSecondary;
    }
    if (!enabled) {
        l.fill = halfOpacity(l.fill);
        l.glyph.setAlphaF(l.glyph.alphaF() * 0.4);
    }
    return l;
}

void MvIconButton::paintSurface(QPainter& painter, const QRectF& rect, const MvPressState& state) {
    const Look target = look(m_tone, ZidurezPalette::of(this), state.hovered, m_active, isActive());
    const QColor fill = m_fill.resolve(target.fill, kFixed, MvCurve::easeInOut);
    // Takes the largest centred square: in a 40 by 32 rectangle the side is 32, with 4 left free
    // at each end.
    const double side = std::min(rect.width(), rect.height());
    const QRectF box(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const double radius = MvTokens::px(this, 8);
    const double iconSize = MvTokens::px(this, m_iconSize);
    painter.drawRoundedRect(box, radius, radius);
    mvFocusRing(painter, box, radius, state.focusVisible);
    if (m_child) {
        // Only the fill is eased; the glyph colour switches at once, for the child as for the
        // painted glyph.
        mvSetChildLook(m_child, "mvIconColor", target.glyph);
        mvSetChildLook(m_child, "mvIconSize", iconSize);
        // Read after the icon size has been passed down, so a child whose size follows that value
        // is centred by its new size.
        const QSize cs = m_child->sizeHint();
        mvPlaceChild(m_child,
                       QRectF(box.center().x() - cs.width() / 2.0, box.center().y() - cs.height() / 2.0,
                              cs.width(), cs.height()));
        return;
    }
    painter.setFont(mvIconFont(iconSize));
    painter.setPen(target.glyph);
    mvDrawGlyph(painter, box, m_icon);
}

} // namespace zidurez
