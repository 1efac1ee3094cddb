/*
 * Lays a cover widget over an editor and fades it with a graphics opacity effect. setShown() picks
 * the target value, the animation calls stepped() as it moves, and stepped() copies the value to
 * the effect and hides the layer once a fade-out has ended. place() sizes the cover after a resize
 * or a change of alignment.
 */
#include "app/editor/editor_cover_layer.h"

#include "app/ui/mv_motion.h"
#include "app/ui/zidurez_palette.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>

namespace zidurez {

EditorCoverLayer::EditorCoverLayer(QWidget *cover, bool shown, QWidget *parent)
    : QWidget(parent), m_cover(cover), m_shown(shown) {
    setObjectName(QStringLiteral("editor-cover"));
    if (m_cover) m_cover->setParent(this);
    m_effect = new QGraphicsOpacityEffect(this);
    m_effect->setOpacity(shown ? 1 : 0);
    setGraphicsEffect(m_effect);
    m_fade = std::make_unique<MvValueAnim>(this, shown ? 1 : 0);
    m_fade->onStep = [this] { stepped(); };
    setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    setVisible(shown);
}

EditorCoverLayer::~EditorCoverLayer() = default;

// isHidden() tells only of this widget's own hiding: a shown layer under a hidden parent still
// reports the effect's value.
double EditorCoverLayer::opacity() const { return isHidden() ? 0 : m_effect->opacity(); }

void EditorCoverLayer::setShown(bool shown, bool fade) {
    // Taps reach the editor as soon as the cover starts to go.
    setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    const double target = shown ? 1 : 0;
    // A repeated request is dropped so that it does not restart a running fade. With `fade` false
    // during a fade it goes through, to jump to the end.
    if (shown == m_shown && m_fade->target() == target && (fade || !m_fade->isRunning())) return;
    m_shown = shown;
    if (shown) show();
    if (fade) m_fade->animateTo(target, MvMotion::d(this, std::chrono::milliseconds(150)), MvCurve::easeInOutCubic);
    else m_fade->jumpTo(target);
    // Called here too, so that a jump does not depend on a step callback for its opacity or for
    // hiding the layer.
    stepped();
}

void EditorCoverLayer::stepped() {
    const double value = m_fade->value();
    m_effect->setOpacity(value);
    // A faded-out cover costs nothing to draw.
    if (!m_shown && value <= 0 && !m_fade->isRunning()) hide();
}

void EditorCoverLayer::setTopAligned(bool topAligned) {
    if (topAligned == m_topAligned) return;
    m_topAligned = topAligned;
    place();
}

void EditorCoverLayer::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), ZidurezPalette::of(this).surface);
}

void EditorCoverLayer::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    place();
}

void EditorCoverLayer::place() {
    if (!m_cover) return;
    const int h = m_topAligned ? m_cover->sizeHint().height() : height();
    m_cover->setGeometry(0, 0, width(), h);
}

} // namespace zidurez
