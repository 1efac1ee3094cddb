/*
 * Draws a small status pill that can be tapped or pressed and held to dismiss, and widens the area
 * in which a wrapped widget takes the mouse. The options decide style, size and handlers; the
 * paint routine then combines them with three timelines: entry, hold and exit. Timers from the
 * environment's clock end each of these phases, while a ticker is switched on when the spinner or
 * a hold needs it. The hold has its own pointer tracking beside the press handling of the base
 * class, and flags from that tracking decide whether a release still counts as a tap. The wrapper
 * at the end filters its parent's mouse events and passes nearby ones to its child.
 */
#include "app/ui/mv_ai_signal.h"

#include "app/ui/mv_environment.h"
#include "app/ui/mv_text_run.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <cmath>

namespace zidurez {

namespace {

// Sets the opacity outright; an alpha the colour already had is replaced, not multiplied.
QColor alpha(QColor color, double a) {
    color.setAlphaF(float(std::clamp(a, 0.0, 1.0)));
    return color;
}

// Puts one colour over another where either may be translucent. With a top alpha of 0.08 over an
// opaque bottom, the result is opaque and each channel is 0.08 of the top plus 0.92 of the bottom.
QColor over(const QColor &top, const QColor &bottom) {
    const double ta = top.alphaF(), ba = bottom.alphaF();
    const double a = ta + ba * (1 - ta);
    // Two fully transparent colours would otherwise divide by zero below.
    if (a <= 0) return QColor(0, 0, 0, 0);
    auto mix = [&](double t, double b) { return (t * ta + b * ba * (1 - ta)) / a; };
    return QColor::fromRgbF(float(mix(top.redF(), bottom.redF())), float(mix(top.greenF(), bottom.greenF())),
                            float(mix(top.blueF(), bottom.blueF())), float(a));
}

const QColor kWarning = QColor::fromRgba(0xFFC98A1B);

// The icon-only padding ignores compact. A count needs more room at the rounded ends, hence 5
// instead of 3 from two upwards.
double padOf(bool compact, bool iconOnly, int count) {
    if (iconOnly) return count < 2 ? 3 : 5;
    return compact ? 6 : 7;
}

} // namespace

// ---- painters -----------------------------------------------------------------------------------

void MvAiShimmerPainter::paint(QPainter &painter, const QRectF &box, double value) const {
    // The sweep is over at 0.8 of the run; during the last fifth v stays at 1 and nothing visible
    // is left.
    const double v = std::clamp(value / 0.8, 0.0, 1.0);
    const double radius = box.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(shape);
    painter.fillRect(box, alpha(color, (dark ? 0.14 : 0.08) * (1 - v)));
    const double w = std::max(box.width(), 1.0);
    const double e = mvCurve(MvCurve::easeInOutCubic, v);
    // The centre travels from 0.4 w before the box to 0.4 w past it, with 0.3 w of band on each
    // side, so the band enters and leaves completely. On a box 100 wide starting at 0 it goes from
    // -40 to 140.
    const double c = box.left() - 0.4 * w + 1.8 * w * e;
    QLinearGradient band(QPointF(c - 0.3 * w, 0), QPointF(c + 0.3 * w, 0));
    band.setColorAt(0, alpha(color, 0));
    band.setColorAt(0.5, alpha(color, (dark ? 0.55 : 0.35) * std::sqrt(1 - v)));
    band.setColorAt(1, alpha(color, 0));
    painter.fillRect(QRectF(c - 0.3 * w, box.top(), 0.6 * w, box.height()), band);
    // The outline is drawn without the clip, which would otherwise cut into its smoothed edge.
    painter.setClipping(false);
    if (1 - v > 0) {
        painter.setPen(QPen(alpha(color, (dark ? 0.8 : 0.55) * (1 - v)), 1));
        painter.setBrush(Qt::NoBrush);
        const QRectF inset = box.adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(inset, inset.height() / 2, inset.height() / 2);
    }
    painter.restore();
}

void MvAiHoldFill::paint(QPainter &painter, const QRectF &box) const {
    const double radius = box.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(shape);
    // Grows from the left: progress 0.5 on a box 100 wide fills 50. The value is used as it comes,
    // so the caller keeps it within 0 to 1, as holdProgress() does.
    painter.fillRect(QRectF(box.left(), box.top(), box.width() * progress, box.height()), alpha(color, dark ? 0.3 : 0.2));
    painter.setClipping(false);
    painter.setPen(QPen(alpha(color, (dark ? 0.7 : 0.55) * progress), 1));
    painter.setBrush(Qt::NoBrush);
    const QRectF inset = box.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(inset, inset.height() / 2, inset.height() / 2);
    painter.restore();
}

// ---- the pill -----------------------------------------------------------------------------------

MvAiSignalPill::MvAiSignalPill(Options options, QWidget *parent)
    : MvPressable(parent), m_options(std::move(options)), m_enter(this), m_ticker(this), m_exit(this) {
    setObjectName(QStringLiteral("ai-signal-pill"));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setMouseTracking(false);
    refresh();
}

MvAiSignalPill::~MvAiSignalPill() = default;

void MvAiSignalPill::setOptions(Options options) {
    // Compared before the move below, which overwrites the old options.
    const bool freshTurnedOn = !m_options.fresh && options.fresh;
    m_options = std::move(options);
    refresh();
    // Before the first show nothing is started here; showEvent() plays the entry then, if the
    // options are still fresh.
    if (freshTurnedOn && m_primed) startEnter();
}

void MvAiSignalPill::refresh() {
    const bool dismissable = static_cast<bool>(m_options.onDismiss);
    // Without a tap action the pill is inert: no hover look, plain cursor, no press handling.
    std::function<void()> tap = m_options.onTap;
    setOnTap(tap);
    // A pill that can be dismissed but not tapped must still be enabled, or the press that begins
    // a hold would be ignored.
    setActionEnabled(static_cast<bool>(tap) || dismissable);
    setCursorShape(tap ? std::optional<Qt::CursorShape>(Qt::PointingHandCursor) : std::optional<Qt::CursorShape>(Qt::ArrowCursor));
    if (dismissable) {
        // The long press itself does nothing, since the dismissal runs on the timer started in
        // pointerDown(). Its release matters, because that is where a press too short to dismiss
        // can still become a tap.
        setOnLongPress([] {});
        QPointer<MvAiSignalPill> self(this);
        setOnLongPressUp([self] {
            if (self) self->onLongPressUp();
        });
    } else {
        // Clears handlers left from earlier options when the pill can no longer be dismissed.
        setOnLongPress({});
        setOnLongPressUp({});
    }
    setSemanticsLabel(description());
    updateGeometry();
    update();
}

MvSignalStyle MvAiSignalPill::styleOf(const ZidurezPalette &palette) const {
    // A group takes precedence over a single signal; with neither, the pill looks like a working
    // task.
    if (m_options.group) return MvSignalStyle::group(palette, *m_options.group);
    if (m_options.signal) return MvSignalStyle::of(palette, m_options.signal->kind());
    return MvSignalStyle::of(palette, TaskSignalKind::working);
}

// Uses the full label even where the pill shows a short one or the icon alone. With a count of 3
// the text reads as the prefix, the label, a comma and 3; a count below 2 is left out.
QString MvAiSignalPill::description() const {
    const MvSignalStyle s = style();
    QString text = m_options.count < 2 ? s.label : s.label + QStringLiteral(", ") + QString::number(m_options.count);
    QString out = QCoreApplication::translate("MvAiSignalPill", "AI alert: ") + text;
    if (m_options.onDismiss) out += QCoreApplication::translate("MvAiSignalPill", ". Press and hold to dismiss");
    return out;
}

MvTextStyle MvAiSignalPill::textStyle(const MvSignalStyle &style, bool compact) {
    MvTextStyle t = MvText::caption(style.color, style.emphasis ? 600 : 500);
    t.size = compact ? 10.5 : 11;
    t.lineHeight = 1.2;
    return t;
}

MvTextStyle MvAiSignalPill::countStyle(const MvSignalStyle &style, bool compact) {
    MvTextStyle t = textStyle(style, compact);
    t.weight = 600;
    return t;
}

// Adds up the same paddings and gaps that paintSurface() steps through, so a change to one has to
// be made in the other. The fixed 2 is a pixel of border on each side. A compact icon-only pill
// without count or warning comes to 6 + 2 + 10 = 18, returned as 19.
int MvAiSignalPill::widthOf(const QWidget *context, const MvSignalStyle &style, bool compact, int count,
                            bool hasError, bool iconOnly) {
    const QFont base = context ? context->font() : QFont();
    const double icon = compact ? 10 : 11;
    double w = 2 * padOf(compact, iconOnly, count) + 2 + icon;
    if (!iconOnly) {
        const QFontMetricsF metrics(textStyle(style, compact).font(context, base));
        w += (compact ? 3 : 4) + metrics.horizontalAdvance(style.label);
    }
    if (count >= 2) {
        const QFontMetricsF metrics(countStyle(style, compact).font(context, base));
        w += 3 + metrics.horizontalAdvance(QString::number(count));
    }
    if (hasError) w += (iconOnly ? 2 : 4) + icon;
    // Rounded up with a pixel to spare, so fractions in the text widths do not cause the label to
    // be elided.
    return int(std::ceil(w)) + 1;
}

double MvAiSignalPill::bodyHeight() const { return m_options.compact ? 18 : 20; }

QSize MvAiSignalPill::sizeHint() const {
    const MvSignalStyle s = style();
    const int w = widthOf(this, s, m_options.compact, m_options.count, m_options.errorText.has_value(), m_options.iconOnly);
    // At least as wide as it is high, so the rounded ends always have room for a full circle.
    return {std::max(w, int(bodyHeight())), int(bodyHeight())};
}

QSize MvAiSignalPill::minimumSizeHint() const {
    const MvSignalStyle s = style();
    // A compact pill may be squeezed by its layout down to the icon-only width, at which point its
    // label disappears. Any other pill with a label keeps its full width as the minimum.
    const bool shrinks = m_options.compact || m_options.iconOnly;
    const int w = shrinks ? widthOf(this, s, m_options.compact, m_options.count, m_options.errorText.has_value(), true)
                          : sizeHint().width();
    return {std::max(w, int(bodyHeight())), int(bodyHeight())};
}

bool MvAiSignalPill::showsIconOnly() const {
    if (m_options.iconOnly) return true;
    // Follows the current width, so a compact pill gains or loses its label as the layout resizes
    // it, without new options.
    return m_options.compact && width() < kCompactLabelWidth;
}

QRectF MvAiSignalPill::warningRect() const {
    if (!m_options.errorText) return {};
    const double icon = m_options.compact ? 10 : 11;
    const double pad = padOf(m_options.compact, showsIconOnly(), m_options.count);
    // Measured inwards from the right edge: a pixel of border, the padding, then the icon. It
    // serves as the hover area for the failure text.
    return {width() - 1 - pad - icon, (height() - icon) / 2, icon, icon};
}

void MvAiSignalPill::paintSurface(QPainter &painter, const QRectF &rect, const MvPressState &state) {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    const MvSignalStyle s = styleOf(palette);
    const bool iconOnly = showsIconOnly();
    const bool compact = m_options.compact;
    painter.save();

    // Entry: fade and grow in over the first 30 % of the sweep. Exit: fade and shrink away.
    double opacity = 1, scale = 1;
    if (m_entering) {
        // Complete at 0.3 of the entry, while the shimmer goes on. The size grows from 0.86 to 1.
        const double t = mvCurve(MvCurve::easeOutCubic, std::clamp(m_enter.value() / 0.3, 0.0, 1.0));
        opacity *= t;
        scale *= 0.86 + 0.14 * t;
    }
    if (m_exiting) {
        const double e = mvCurve(MvCurve::easeInCubic, m_exit.value());
        // Shrinks to 0.6 of the size while fading to nothing. Both factors multiply with those of
        // the entry, so a pill dismissed while still entering does not jump.
        opacity *= 1 - e;
        scale *= 1 - 0.4 * e;
    }
    // Multiplied with the opacity the painter came with, so that a fade set by the caller is kept.
    painter.setOpacity(painter.opacity() * opacity);
    if (scale != 1) {
        // Moves the origin to the centre and back, so the pill scales about its middle instead of
        // its top left corner.
        painter.translate(rect.center());
        painter.scale(scale, scale);
        painter.translate(-rect.center());
    }

    const QRectF body = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = body.height() / 2;
    QColor fill = s.background;
    // Hover and press tint the background with 8 percent of the signal's own colour.
    if (state.hovered || state.pressed) fill = over(alpha(s.color, 0.08), s.background);
    painter.setPen(QPen(s.border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(body, radius, radius);
    mvFocusRing(painter, rect, rect.height() / 2, state.focusVisible);

    const double icon = compact ? 10 : 11;
    const double pad = padOf(compact, iconOnly, m_options.count);
    double x = rect.left() + 1 + pad;
    const double cy = rect.center().y();
    double angle = 0;
    // The angle comes from the time elapsed since the pill was shown, so missed or uneven frames
    // do not change the speed. It stays at 0 under reduced motion.
    if (s.spins && !MvMotion::reduced(this)) {
        if (MvEnvironment *env = MvEnvironment::of(this))
            angle = mvTurnAngle(m_spinStart, env->clock().monotonic(), MvAiSignalIcon::kTurn);
    }
    s.paintIcon(painter, QRectF(x, cy - icon / 2, icon, icon), angle);
    x += icon;
    const double right = rect.right() - 1 - pad;
    // The width that count and warning will take is set aside first, so a long label is elided
    // instead of pushing them out. A full-size pill with a count 7 wide and a warning reserves 3 +
    // 7 + 4 + 11 = 25.
    double tail = 0;
    const QString countText = m_options.count >= 2 ? QString::number(m_options.count) : QString();
    const QFont countFont = countStyle(s, compact).font(this, font());
    if (!countText.isEmpty()) tail += 3 + QFontMetricsF(countFont).horizontalAdvance(countText);
    if (m_options.errorText) tail += (iconOnly ? 2 : 4) + icon;
    if (!iconOnly) {
        x += compact ? 3 : 4;
        const MvTextStyle ts = textStyle(s, compact);
        const QFont font = ts.font(this, this->font());
        const QFontMetricsF metrics(font);
        // Not below zero when the pill is narrower than its fixed parts.
        const double room = std::max(0.0, right - tail - x);
        const QString text = metrics.elidedText(compact ? s.shortLabel : s.label, Qt::ElideRight, room);
        painter.setFont(font);
        painter.setPen(ts.color);
        // Measured on the elided text, so the count follows directly after what is really drawn.
        const double w = metrics.horizontalAdvance(text);
        painter.drawText(QRectF(x, rect.top(), w + 1, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
        x += w;
    }
    if (!countText.isEmpty()) {
        x += 3;
        painter.setFont(countFont);
        painter.setPen(s.color);
        const double w = QFontMetricsF(countFont).horizontalAdvance(countText);
        painter.drawText(QRectF(x, rect.top(), w + 1, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, countText);
        x += w;
    }
    if (m_options.errorText) {
        x += iconOnly ? 2 : 4;
        painter.setFont(mvIconFont(icon));
        painter.setPen(kWarning);
        mvDrawGlyph(painter, QRectF(x, cy - icon / 2, icon, icon), MvGlyphs::alertTriangle);
    }

    const double hold = holdProgress();
    // Hidden once the exit begins, and under reduced motion, where the hold still works but shows
    // no progress.
    if (m_options.onDismiss && !MvMotion::reduced(this) && hold > 0 && !m_exiting)
        MvAiHoldFill{hold, s.color, palette.isDark}.paint(painter, rect);
    // Painted last so the light passes over icon and text. It shares the opacity and scale set
    // above.
    if (m_entering) MvAiShimmerPainter{palette.accent, palette.isDark}.paint(painter, rect, m_enter.value());
    painter.restore();
}

bool MvAiSignalPill::event(QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        // Hover tips only: the label of an icon-only pill, the failure over the warning mark.
        auto *help = static_cast<QHelpEvent *>(event);
        QString tip;
        // The error is tested first because warningRect() is empty without one, and the widened
        // empty rectangle would still cover points near the top left corner.
        if (m_options.errorText && warningRect().adjusted(-2, -4, 2, 4).contains(help->pos())) tip = *m_options.errorText;
        else if (showsIconOnly()) tip = style().label;
        // Also clears a tip left over from another part of the pill when the pointer moves to
        // where there is none.
        if (tip.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    return MvPressable::event(event);
}

void MvAiSignalPill::showEvent(QShowEvent *event) {
    MvPressable::showEvent(event);
    // Each show starts the icon from its upright position.
    if (MvEnvironment *env = MvEnvironment::of(this)) m_spinStart = env->clock().monotonic();
    const bool spin = style().spins && !MvMotion::reduced(this);
    // A hold or an exit under way needs the ticker or has its own plans for it, so it is left
    // alone then.
    if (!m_exiting && !holding()) m_ticker.setRunning(spin);
    // The entry belongs to the first show; hiding and showing the pill again does not replay it.
    if (m_primed) return;
    m_primed = true;
    if (m_options.fresh) startEnter();
}

void MvAiSignalPill::startEnter() {
    if (MvMotion::reduced(this)) return;
    MvEnvironment *env = MvEnvironment::of(this);
    if (!env) return;
    // Drops the timer of an earlier entry, which would otherwise end the new one too soon.
    m_enterTimer.reset();
    m_entering = true;
    m_enter.jumpTo(0);
    // Linear, because the paint routine and the shimmer each apply their own curve to the value.
    m_enter.animateTo(1, kEnter, MvCurve::linear);
    QPointer<MvAiSignalPill> self(this);
    // The flag is cleared by the clock and not by the animation, so the entry look lasts exactly
    // as long as this timer. The guarded pointer covers a pill deleted in the meantime.
    m_enterTimer = env->clock().singleShot(kEnter, [self] {
        if (!self) return;
        self->m_entering = false;
        self->m_enterTimer.reset();
        self->update();
    });
}

// ---- hold to dismiss ----------------------------------------------------------------------------

double MvAiSignalPill::holdProgress() const {
    // An existing timer is what marks a hold as running, so resetting it also removes the fill.
    if (!m_holdTimer) return 0;
    MvEnvironment *env = MvEnvironment::of(this);
    if (!env) return 0;
    const double elapsed = double((env->clock().monotonic() - m_holdStart).count());
    return std::clamp(elapsed / double(kHold.count()), 0.0, 1.0);
}

void MvAiSignalPill::pointerDown(int id, const QPointF &position) {
    // One pointer at a time: a second press is ignored until the first has ended, and a pill on
    // its way out takes none.
    if (!m_options.onDismiss || m_exiting || m_pointer) return;
    MvEnvironment *env = MvEnvironment::of(this);
    if (!env) return;
    m_pointer = id;
    m_downAt = position;
    // Both flags are cleared here and not at the release, because onLongPressUp() reads them after
    // the hold has already been cancelled.
    m_moved = false;
    m_held = false;
    m_holdStart = env->clock().monotonic();
    QPointer<MvAiSignalPill> self(this);
    m_holdTimer = env->clock().singleShot(kHold, [self] {
        if (self) self->onHold();
    });
    // The fill is worked out from the clock during painting, so the ticker has to run even for a
    // pill whose icon does not spin.
    m_ticker.setRunning(true);
}

void MvAiSignalPill::pointerMove(int id, const QPointF &position) {
    if (!m_pointer || *m_pointer != id || !m_downAt) return;
    if (QLineF(*m_downAt, position).length() > kMoveSlop) {
        // Moving too far ends the hold for good: cancelling forgets the pointer, so coming back
        // does not resume it. The flag remains and keeps the release from counting as a tap.
        m_moved = true;
        cancelHold();
    }
}

void MvAiSignalPill::pointerEnd(int id) {
    if (!m_pointer || *m_pointer != id) return;
    cancelHold();
}

void MvAiSignalPill::cancelHold() {
    m_pointer.reset();
    m_downAt.reset();
    // The pointer is forgotten in any case, but an exit that has begun runs to its end and keeps
    // its ticker state.
    if (m_exiting) return;
    m_holdTimer.reset();
    // Back to what the icon needs: running for a spinning one, stopped otherwise.
    m_ticker.setRunning(style().spins && !MvMotion::reduced(this));
    update();
}

void MvAiSignalPill::onHold() {
    m_holdTimer.reset();
    if (m_exiting) return;
    MvEnvironment *env = MvEnvironment::of(this);
    if (!env) return;
    m_pointer.reset();
    m_downAt.reset();
    m_exiting = true;
    // Remembers that this press has dismissed the pill, so letting go afterwards does not also
    // trigger the tap.
    m_held = true;
    // Desktop platforms give no haptic feedback; the exit itself marks the dismissal.
    const Duration exit = MvMotion::d(this, kExit);
    m_exit.jumpTo(0);
    m_exit.animateTo(1, exit, MvCurve::linear);
    QPointer<MvAiSignalPill> self(this);
    m_exitTimer = env->clock().singleShot(exit, [self] {
        if (!self) return;
        self->m_exitTimer.reset();
        // Copied first, since the callback may replace the options, and with them the function
        // being run, or delete the pill.
        const std::function<void()> dismiss = self->m_options.onDismiss;
        if (dismiss) dismiss();
        // The callback may have deleted the pill, so the pointer is tested again before any member
        // is used.
        if (!self) return;
        MvEnvironment *env = MvEnvironment::of(self);
        // For a pill that survives its dismissal. Until this has run, m_exiting stays set, so the
        // pill remains invisible and accepts no new hold.
        auto reset = [self] {
            if (!self) return;
            self->m_exit.jumpTo(0);
            self->m_exiting = false;
            self->m_ticker.setRunning(self->style().spins && !MvMotion::reduced(self));
            self->update();
        };
        // A pill its owner still shows stands again at full size one frame later.
        if (env) self->m_exitTimer = env->clock().singleShot(Duration{0}, reset);
        else reset();
    });
    update();
}

void MvAiSignalPill::onLongPressUp() {
    // A press let go after it became long but before the hold was complete still acts as a tap.
    // Dragging away or completing the hold rules that out.
    if (m_exiting || m_held || m_moved) return;
    if (m_options.onTap) m_options.onTap();
}

void MvAiSignalPill::mousePressEvent(QMouseEvent *event) {
    // The hold tracking sees each mouse event before the base class does, so its state is up to
    // date when the base class calls its handlers. The mouse counts as pointer 0.
    if (event->button() == Qt::LeftButton) pointerDown(0, event->position());
    MvPressable::mousePressEvent(event);
}

void MvAiSignalPill::mouseMoveEvent(QMouseEvent *event) {
    pointerMove(0, event->position());
    MvPressable::mouseMoveEvent(event);
}

void MvAiSignalPill::mouseReleaseEvent(QMouseEvent *event) {
    // Cancels a hold still running before the base class reports the release.
    if (event->button() == Qt::LeftButton) pointerEnd(0);
    MvPressable::mouseReleaseEvent(event);
}

// ---- hit slop -----------------------------------------------------------------------------------

MvHitSlop::MvHitSlop(QWidget *child, QMargins slop, QWidget *parent) : QWidget(parent), m_child(child), m_slop(slop) {
    if (m_child) {
        m_child->setParent(this);
        m_child->move(0, 0);
        // Qt hides a widget when its parent changes, so it has to be shown again.
        m_child->show();
    }
    // Layouts see the wrapper in place of the child, so it takes over the child's policy and,
    // below, its size hints.
    setSizePolicy(child ? child->sizePolicy() : QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed));
    watchParent();
}

QSize MvHitSlop::sizeHint() const { return m_child ? m_child->sizeHint() : QSize(); }
QSize MvHitSlop::minimumSizeHint() const { return m_child ? m_child->minimumSizeHint() : QSize(); }

void MvHitSlop::resizeEvent(QResizeEvent *) {
    // The child fills the wrapper exactly. The extra margin lies outside both, over the parent,
    // which is why it is caught by a filter there.
    if (m_child) m_child->setGeometry(rect());
}

bool MvHitSlop::event(QEvent *event) {
    if (event->type() == QEvent::ParentChange) watchParent();
    // There is no layout to pass on a change of the child's size hint, so the wrapper announces it
    // to its own parent.
    if (event->type() == QEvent::LayoutRequest) updateGeometry();
    return QWidget::event(event);
}

void MvHitSlop::watchParent() {
    if (m_watched == parentWidget()) return;
    // The old parent is released first, so that no more than one widget is filtered at a time.
    if (m_watched) m_watched->removeEventFilter(this);
    m_watched = parentWidget();
    if (m_watched) m_watched->installEventFilter(this);
}

bool MvHitSlop::catches(const QPoint &inParent) const {
    // In the parent's coordinates. A wrapper at (10, 10) of size 40 by 20 with margins of 8 reacts
    // from 2 to 57 across and from 2 to 37 down. A hidden one catches nothing.
    return isVisible() && geometry().marginsAdded(m_slop).contains(inParent);
}

bool MvHitSlop::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_watched || !m_child) return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonDblClick)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint inParent = mouse->position().toPoint();
    // The press decides who owns the whole gesture. Moves and the release are then forwarded even
    // outside the area, and a gesture begun elsewhere is left to the parent.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        if (!catches(inParent)) return false;
        m_forwarding = true;
    } else if (!m_forwarding) {
        return false;
    }
    // Cleared before the event is sent, so the state is already settled if the child's handler
    // causes further mouse events.
    if (type == QEvent::MouseButtonRelease) m_forwarding = false;
    // Into the child, at the nearest point inside it while within the widened area.
    QPointF local = m_child->mapFrom(m_watched, mouse->position());
    // Within the margin the point is pulled onto the child, so for a child 40 wide an x of -5
    // becomes 0 and 44 becomes 39. Beyond it the true position is kept, so the child can tell that
    // the pointer was dragged away.
    if (catches(inParent)) {
        local.setX(std::clamp(local.x(), 0.0, double(m_child->width() - 1)));
        local.setY(std::clamp(local.y(), 0.0, double(m_child->height() - 1)));
    }
    // The global position is derived from the adjusted local one, so that the two agree for the
    // child.
    QMouseEvent forwarded(type, local, m_child->mapToGlobal(local), mouse->button(), mouse->buttons(),
                          mouse->modifiers());
    QCoreApplication::sendEvent(m_child, &forwarded);
    // Consumes the event, so the parent does not react to the same click as well.
    return true;
}

} // namespace zidurez
