/*
 * Maps a signal kind or group to a style of labels, glyph and colours, and shows that style as an
 * icon widget that can turn. `of` and `group` end in `make`, which derives the three colours from
 * one hue. In the widget, `sync` alone starts and stops the ticker; showing, hiding, painting,
 * restyling and environment changes all lead to it. The angle is worked out from the clock at each
 * paint, so late or dropped frames do not slow the turn.
 */
#include "app/ui/mv_signal_style.h"

#include "app/ui/mv_environment.h"
#include "app/ui/mv_motion.h"
#include "app/ui/mv_text_run.h"

#include <QEvent>
#include <QPainter>

namespace zidurez {

namespace {

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

QColor MvSignalStyle::hueColor(Hue hue, bool dark) {
    switch (hue) {
    case Hue::orange: return QColor::fromRgba(dark ? 0xFFFFA264 : 0xFFC2550A);
    case Hue::amber: return QColor::fromRgba(dark ? 0xFFF2C14E : 0xFF946500);
    case Hue::red: return QColor::fromRgba(dark ? 0xFFFF8E98 : 0xFFBE3445);
    case Hue::violet: return QColor::fromRgba(dark ? 0xFFB7ADFF : 0xFF5B4BD6);
    case Hue::green: return QColor::fromRgba(dark ? 0xFF72D39C : 0xFF2B8553);
    }
    return {};
}

MvSignalStyle::Hue MvSignalStyle::hueOf(TaskSignalKind kind) {
    switch (kind) {
    case TaskSignalKind::needsReview: return Hue::orange;
    case TaskSignalKind::waitingReply: return Hue::amber;
    case TaskSignalKind::working: return Hue::violet;
    case TaskSignalKind::blocked: return Hue::red;
    case TaskSignalKind::doneFyi: return Hue::green;
    }
    return Hue::orange;
}

MvSignalStyle MvSignalStyle::make(const ZidurezPalette &palette, Hue hue, MvGlyph icon, QString label,
                                  QString shortLabel, bool emphasis, bool spins) {
    MvSignalStyle style;
    style.label = std::move(label);
    style.shortLabel = std::move(shortLabel);
    style.icon = icon;
    style.color = hueColor(hue, palette.isDark);
    const bool dark = palette.isDark;
    // Fill and border are the icon's colour at lower alpha, so they tint what lies behind them.
    // Dark palettes and emphasis both raise the alpha: the fill goes from 0.09 (light, plain) to
    // 0.20 (dark, emphasised).
    style.background = withAlpha(style.color, dark ? (emphasis ? 0.20 : 0.14) : (emphasis ? 0.13 : 0.09));
    style.border = withAlpha(style.color, dark ? (emphasis ? 0.55 : 0.30) : (emphasis ? 0.42 : 0.22));
    style.emphasis = emphasis;
    style.spins = spins;
    return style;
}

MvSignalStyle MvSignalStyle::of(const ZidurezPalette &palette, TaskSignalKind kind) {
    MvGlyph icon;
    switch (kind) {
    case TaskSignalKind::needsReview: icon = MvGlyph{0xE0BA}; break;
    case TaskSignalKind::waitingReply: icon = MvGlyph{0xE565}; break;
    case TaskSignalKind::working: icon = MvGlyph{0xE10A}; break;
    case TaskSignalKind::blocked: icon = MvGlyph{0xE10B}; break;
    case TaskSignalKind::doneFyi: icon = MvGlyph{0xE226}; break;
    }
    const bool emphasis = kind == TaskSignalKind::needsReview || kind == TaskSignalKind::waitingReply;
    return make(palette, hueOf(kind), icon, kind.label(), kind.shortLabel(), emphasis,
                kind == TaskSignalKind::working);
}

// Apart from `needsYou`, a group borrows the whole style of one kind, so it shows that kind's
// labels and not its own. `needsYou` uses the group's label for both the long and the short text.
MvSignalStyle MvSignalStyle::group(const ZidurezPalette &palette, TaskSignalGroup group) {
    switch (group) {
    case TaskSignalGroup::needsYou: return make(palette, Hue::orange, MvGlyph{0xE1D7}, group.label(), group.label(), true);
    case TaskSignalGroup::blocked: return of(palette, TaskSignalKind::blocked);
    case TaskSignalGroup::working: return of(palette, TaskSignalKind::working);
    case TaskSignalGroup::done: return of(palette, TaskSignalKind::doneFyi);
    }
    return of(palette, TaskSignalKind::doneFyi);
}

void MvSignalStyle::paintIcon(QPainter &painter, const QRectF &box, double degrees) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (degrees != 0) {
        // QPainter rotates about its origin, so the origin moves to the box centre for the
        // rotation and back again; otherwise the icon would swing around the corner of the widget.
        painter.translate(box.center());
        painter.rotate(degrees);
        painter.translate(-box.center());
    }
    painter.setFont(mvIconFont(box.height()));
    painter.setPen(color);
    mvDrawGlyph(painter, box, icon);
    painter.restore();
}

double mvTurnAngle(Duration start, Duration now, Duration period) {
    // Guards the modulo below against a zero period. A `now` before `start` counts as no time
    // elapsed. With a period of 1800 ms, 2250 ms after the start leaves 450 ms of the current
    // turn, which is 90 degrees.
    if (period <= Duration{0}) return 0;
    const qint64 elapsed = std::max<qint64>(0, (now - start).count());
    return 360.0 * double(elapsed % period.count()) / double(period.count());
}

MvAiSignalIcon::MvAiSignalIcon(const MvSignalStyle &style, double size, QWidget *parent)
    : QWidget(parent), m_style(style), m_size(size), m_ticker(this) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
}

QSize MvAiSignalIcon::sizeHint() const {
    // Rounded up to whole pixels: a size of 13.5 gives a 14-pixel square, and the icon is painted
    // to fill it.
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void MvAiSignalIcon::setStyle(const MvSignalStyle &style) {
    // Compared before the style is overwritten. Going from one spinning style to another skips
    // `sync` and keeps the start time, so the turn carries on without a jump.
    const bool spinsChanged = style.spins != m_style.spins;
    m_style = style;
    if (spinsChanged) sync();
    update();
}

double MvAiSignalIcon::angle() const {
    if (!spinning()) return 0;
    MvEnvironment *env = MvEnvironment::of(this);
    return env ? mvTurnAngle(m_startedAt, env->clock().monotonic(), kTurn) : 0;
}

void MvAiSignalIcon::sync() {
    // Safe to repeat: nothing happens while the wanted and the running state agree, so the start
    // time is set once per run. On stopping, `angle` falls to 0 and the extra update repaints the
    // icon upright.
    const bool wanted = m_style.spins && !MvMotion::reduced(this) && isVisible();
    if (wanted && !spinning()) {
        if (MvEnvironment *env = MvEnvironment::of(this)) m_startedAt = env->clock().monotonic();
        m_ticker.setRunning(true);
    } else if (!wanted && spinning()) {
        m_ticker.setRunning(false);
        update();
    }
}

void MvAiSignalIcon::paintEvent(QPaintEvent *) {
    sync();
    QPainter painter(this);
    m_style.paintIcon(painter, QRectF(rect()), angle());
}

void MvAiSignalIcon::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Switching reduced motion while shown starts or stops the turn at once.
    if (MvEnvironment *env = MvEnvironment::of(this))
        connect(env, &MvEnvironment::changed, this, &MvAiSignalIcon::sync, Qt::UniqueConnection);
    sync();
}

void MvAiSignalIcon::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    // The widget already counts as not visible here, so the ticker stops while hidden; the next
    // show starts a new turn from 0.
    sync();
}

bool MvAiSignalIcon::event(QEvent *event) {
    // The kit's restyle notice also carries a change of the reduced-motion setting.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) sync();
    return QWidget::event(event);
}

} // namespace zidurez
