/*
 * Shows completed subtasks as a bar that moves from the old value to the new one. `setValues`
 * decides between jumping and animating. One animation runs `t` linearly from 0 to 1, and its
 * steps call `refresh`; the shown fraction, count and bar height are all computed from that `t`,
 * so they stay in step. The inner `Bar` holds no values and reads them from its owner when it
 * paints. A builder, if set, supplies a widget to show in place of the plain bar and is handed the
 * bar to put in it.
 */
#include "app/ui/mv_subtask_progress.h"

#include "app/ui/mv_environment.h"
#include "app/ui/mv_shadow.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zidurez {

// ---- curves and colours --------------------------------------------------------------------------

double MvProgressMotion::fillAt(double t) { return mvCurve(MvCurve::easeInOutCubic, std::clamp(t / 0.85, 0.0, 1.0)); }

// Swells from 4 to 6 pixels, holds, then sinks back. The pieces meet at 6 on both borders and end
// at 4, the resting height, so the bar does not jump when the animation finishes.
double MvProgressMotion::heightAt(double t) {
    if (t < 0.18) return 4 + 2 * mvCurve(MvCurve::easeOutCubic, t / 0.18);
    if (t > 0.72) return 4 + 2 * (1 - mvCurve(MvCurve::easeInOutCubic, (t - 0.72) / 0.28));
    return 6;
}

QColor MvAiProgressColors::glow(bool dark) {
    return dark ? mvWithOpacity(QColor::fromRgba(0xFFB1A6FF), 0.55) : mvWithOpacity(QColor::fromRgba(0xFF5B4BD6), 0.3);
}

// Start, middle and end colour. The painter reads indices 0 to 2, so both lists need three
// entries.
QList<QColor> MvAiProgressColors::gradient(bool dark) {
    if (dark) return {QColor::fromRgba(0xFF7F6DFF), QColor::fromRgba(0xFFB1A6FF), QColor::fromRgba(0xFFD9D2FF)};
    return {QColor::fromRgba(0xFF5B4BD6), QColor::fromRgba(0xFF7D6CF0), QColor::fromRgba(0xFFA597F7)};
}

void mvPaintSubtaskProgress(QPainter& p, QSizeF size, const MvProgressPaint& paint) {
    const double w = size.width();
    const double h = size.height();
    if (w <= 0 || h <= 0) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Half the height gives round ends: radius 2 at rest (height 4) and 3 at the full swell
    // (height 6).
    const double r = std::min(h / 2, 3.0);
    p.setBrush(paint.track);
    p.drawRoundedRect(QRectF(0, 0, w, h), r, r);
    const double fill = w * std::clamp(paint.fraction, 0.0, 1.0);
    // Leaves before the glow, whose rectangle is grown by a pixel on each side and would show even
    // for an empty fill.
    if (fill <= 0) {
        p.restore();
        return;
    }
    const QRectF fillRect(0, 0, fill, h);
    if (!paint.ai) {
        p.setBrush(paint.fill);
        p.drawRoundedRect(fillRect, r, r);
        p.restore();
        return;
    }
    // Glow: the fill grown by a pixel, blurred (sigma 2.5).
    mvPaintShadows(p, fillRect.adjusted(-1, -1, 1, 1), r + 1, {{MvAiProgressColors::glow(paint.dark), {0, 0}, 5, 0}});
    const QList<QColor> colors = MvAiProgressColors::gradient(paint.dark);
    // Keeps the gradient's two ends apart when the fill is narrower than a pixel.
    QLinearGradient gradient(0, 0, std::max(fill, 1.0), 0);
    gradient.setColorAt(0, colors[0]);
    gradient.setColorAt(0.5, colors[1]);
    gradient.setColorAt(1, colors[2]);
    p.setBrush(gradient);
    p.drawRoundedRect(fillRect, r, r);
    // Shimmer: a white band that sweeps across twice and fades over the last quarter.
    const double fade = mvCurve(MvCurve::easeInCubic, std::clamp((paint.t - 0.75) / 0.25, 0.0, 1.0));
    if (1 - fade > 0) {
        // The band reaches `g` to either side of its centre. For a fill of 100, `g` is 35 and the
        // centre runs from -35 to 135, so the band lies just outside the fill at both ends and the
        // wrap between sweeps is not seen. At t = 0.25 the sweep is 0.5 and the centre is at 50.
        const double g = std::max(0.35 * fill, 18.0);
        const double sweep = 2 * paint.t - std::floor(2 * paint.t);
        const double centre = -g + (fill + 2 * g) * sweep;
        QPainterPath clip;
        clip.addRoundedRect(fillRect, r, r);
        // Set after the glow, which has to reach outside the fill; the final restore lifts it.
        p.setClipPath(clip);
        QLinearGradient band(centre - g, 0, centre + g, 0);
        const double alpha = (paint.dark ? 0.85 : 0.65) * (1 - fade);
        band.setColorAt(0, QColor(255, 255, 255, 0));
        band.setColorAt(0.5, mvWithOpacity(Qt::white, alpha));
        band.setColorAt(1, QColor(255, 255, 255, 0));
        p.setBrush(band);
        p.drawRect(QRectF(centre - g, 0, 2 * g, h));
    }
    p.restore();
}

// ---- MvSubtaskProgress ---------------------------------------------------------------------------

class MvSubtaskProgress::Bar : public QWidget {
public:
    explicit Bar(MvSubtaskProgress* owner) : QWidget(owner), m_owner(owner) {
        setObjectName(QStringLiteral("mv-subtask-progress-bar"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(QCoreApplication::translate("MvSubtaskProgress", "Progress"));
    }
    QSize sizeHint() const override { return QSize(80, static_cast<int>(std::ceil(m_owner->barHeight()))); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const ZidurezPalette pal = ZidurezPalette::of(this);
        MvProgressPaint paint;
        paint.fraction = m_owner->shownFraction();
        // A colour that `setColors` left invalid falls back to the palette, which is looked up at
        // each paint and so follows the theme.
        paint.fill = m_owner->m_fill.isValid() ? m_owner->m_fill : pal.accent;
        paint.track = m_owner->m_track.isValid() ? m_owner->m_track : pal.border;
        paint.ai = m_owner->aiLook();
        paint.t = m_owner->t();
        paint.dark = pal.isDark;
        // The bar is centred in its row while it swells.
        const double h = m_owner->barHeight();
        // The widget's height is whole but the bar's is not: a bar of 5.2 in a widget of 6 moves
        // down by 0.4.
        p.translate(0, (height() - h) / 2);
        mvPaintSubtaskProgress(p, QSizeF(width(), h), paint);
    }

private:
    MvSubtaskProgress* m_owner;
};

MvSubtaskProgress::MvSubtaskProgress(QWidget* parent) : QWidget(parent), m_anim(this, 1) {
    setObjectName(QStringLiteral("mv-subtask-progress"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Has to exist before the first `refresh`, which uses it unchecked.
    m_bar = new Bar(this);
    m_anim.onStep = [this] { refresh(); };
    refresh();
}

MvSubtaskProgress::~MvSubtaskProgress() = default;

QWidget* MvSubtaskProgress::bar() const { return m_bar; }

double MvSubtaskProgress::targetFraction() const {
    return m_total > 0 ? static_cast<double>(m_completed) / m_total : 0;
}

double MvSubtaskProgress::shownFraction() const {
    if (!isAnimating()) return targetFraction();
    // The target is read live, so a total that changes midway bends the running animation towards
    // the new target. From 0.2 to 0.6 with the curve at 0.5 shows 0.4.
    return m_fromFraction + (targetFraction() - m_fromFraction) * MvProgressMotion::fillAt(t());
}

int MvSubtaskProgress::shownCount() const {
    if (!isAnimating()) return m_completed;
    return static_cast<int>(std::lround(m_fromCount + (m_completed - m_fromCount) * MvProgressMotion::fillAt(t())));
}

double MvSubtaskProgress::barHeight() const { return isAnimating() ? MvProgressMotion::heightAt(t()) : 4; }

QString MvSubtaskProgress::valueText() const {
    // Built from the target and not the shown fraction, so the accessible description gives the
    // final value at once: 1 of 3 reads 33% from the first frame.
    return QString::number(std::lround(targetFraction() * 100)) + QStringLiteral("%");
}

void MvSubtaskProgress::setColors(const QColor& fill, const QColor& track) {
    m_fill = fill;
    m_track = track;
    m_bar->update();
}

void MvSubtaskProgress::setEffects(MvProgressEffects* effects, std::optional<QString> effectKey) {
    m_effects = effects;
    m_effectKey = std::move(effectKey);
}

void MvSubtaskProgress::setBuilder(Builder builder) {
    m_builder = std::move(builder);
    refresh();
}

void MvSubtaskProgress::stop() {
    m_anim.jumpTo(1);
    m_ai = false;
}

void MvSubtaskProgress::setValues(const QString& identity, int completed, int total) {
    const bool first = !m_hasValues;
    const QString oldIdentity = m_identity;
    const int oldCompleted = m_completed;
    const int oldTotal = m_total;
    m_hasValues = true;
    m_identity = identity;
    m_completed = completed;
    m_total = total;
    // Values of another identity are unrelated to the old ones, so the bar jumps instead of moving
    // between them.
    if (first || identity != oldIdentity) {
        stop();
        refresh();
        return;
    }
    // With just the total changed, no new animation starts: a resting bar at 2 of 4 goes straight
    // to 2 of 5.
    if (completed == oldCompleted) {
        refresh();
        return;
    }
    bool aiMade = false;
    if (m_effects && m_effectKey)
        aiMade = m_effects->take(*m_effectKey) == AiEffectKind::subtaskProgress;
    if (MvMotion::reduced(this)) {
        stop();
        refresh();
        return;
    }
    // Worked out from the saved numbers, because `targetFraction` already answers for the new
    // ones.
    const double oldTarget = oldTotal > 0 ? static_cast<double>(oldCompleted) / oldTotal : 0;
    if (isAnimating()) {
        // An interrupted run hands over at the point it had reached, so the bar does not leap.
        // This must come before `jumpTo(0)` below, which resets the `t` it reads.
        const double f = MvProgressMotion::fillAt(t());
        m_fromFraction = m_fromFraction + (oldTarget - m_fromFraction) * f;
        m_fromCount = static_cast<int>(std::lround(m_fromCount + (oldCompleted - m_fromCount) * f));
    } else {
        m_fromFraction = oldTarget;
        m_fromCount = oldCompleted;
    }
    m_ai = aiMade;
    m_anim.jumpTo(0);
    // Linear because `MvProgressMotion` applies its own curves to `t`; easing here would bend them
    // twice.
    m_anim.animateTo(1, duration, MvCurve::linear);
    refresh();
}

void MvSubtaskProgress::refresh() {
    m_bar->setAccessibleDescription(valueText());
    m_bar->setFixedHeight(static_cast<int>(std::ceil(barHeight())));
    // The AI look lasts for one animation and is dropped on the first refresh after it ends.
    if (!isAnimating()) m_ai = false;
    if (m_builder) {
        // The builder gets its previous widget and may return it updated. If it returns another,
        // the old one is deleted later with its children, so the bar must have been moved out of
        // it by then.
        QWidget* built = m_builder(m_bar, shownCount(), shownFraction(), m_built);
        if (built != m_built) {
            if (m_built) m_built->deleteLater();
            m_built = built;
            if (built) {
                // Reparenting hides a widget, hence the `show` after it.
                built->setParent(this);
                built->setGeometry(rect());
                built->show();
            }
        }
    } else {
        m_bar->setParent(this);
        m_bar->setGeometry(0, (height() - m_bar->height()) / 2, width(), m_bar->height());
        m_bar->show();
    }
    m_bar->update();
    updateGeometry();
}

QSize MvSubtaskProgress::sizeHint() const {
    if (m_built) return m_built->sizeHint();
    // 6 is the bar's height at full swell, so the row keeps its size while the bar grows and
    // shrinks.
    return QSize(80, 6);
}

void MvSubtaskProgress::resizeEvent(QResizeEvent*) {
    // No layout manages these children, so a resize repeats the placement done in `refresh`.
    if (m_built) m_built->setGeometry(rect());
    else m_bar->setGeometry(0, (height() - m_bar->height()) / 2, width(), m_bar->height());
}

} // namespace zidurez
