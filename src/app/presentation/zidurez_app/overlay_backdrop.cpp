#include "app/presentation/zidurez_app/overlay_backdrop.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>

#include <algorithm>

namespace zidurez {

OverlayBackdrop::OverlayBackdrop(QWidget *overlay, Painter painter, SolidParts solid)
    : QWidget(overlay->parentWidget()), m_overlay(overlay), m_painter(std::move(painter)), m_solid(std::move(solid))
{
    setObjectName(overlay->objectName() + QStringLiteral("-backdrop"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    overlay->installEventFilter(this);
    // Made again with its overlay, never left behind it.
    connect(overlay, &QObject::destroyed, this, &QObject::deleteLater);
    sync();
}

void OverlayBackdrop::sync()
{
    if (!m_overlay || m_syncing) return;
    m_syncing = true;
    const QRect before = geometry();
    const bool wasVisible = isVisible();
    setGeometry(m_overlay->geometry());
    setVisible(m_overlay->isVisibleTo(parentWidget()));
    // Restacking repaints the whole backdrop, and with it everything over it: only when it moved.
    if (!directlyUnderOverlay()) stackUnder(m_overlay);
    QRegion solid;
    for (QWidget *part : m_solid()) {
        if (!part) continue;
        if (!m_watched.contains(part)) {
            m_watched.insert(part);
            part->installEventFilter(this);
            QObject::connect(part, &QObject::destroyed, this, [this, part] { m_watched.remove(part); });
        }
        if (!part->isVisibleTo(m_overlay)) continue;
        solid += QRect(part->mapTo(m_overlay, QPoint(0, 0)), part->size());
    }
    // An empty region would lift the mask and make the whole overlay take the pointer again: a
    // rectangle outside the overlay leaves nothing of it that does.
    m_overlay->setMask(solid.isEmpty() ? QRegion(-1, -1, 1, 1) : solid);
    // The backdrop is painted from its size and the palette (a theme change repaints every widget):
    // the same place keeps what it shows, and repainting it would repaint everything over it.
    if (!m_synced || geometry() != before || isVisible() != wasVisible) update();
    m_synced = true;
    m_syncing = false;
}

bool OverlayBackdrop::directlyUnderOverlay() const
{
    if (!parentWidget() || m_overlay->parentWidget() != parentWidget()) return false;
    const QObjectList &siblings = parentWidget()->children();
    const qsizetype self = siblings.indexOf(this);
    const qsizetype overlay = siblings.indexOf(m_overlay.data());
    if (self < 0 || overlay < 0 || self > overlay) return false;
    for (qsizetype i = self + 1; i < overlay; ++i)
        if (siblings.at(i)->isWidgetType()) return false;
    return true;
}

void OverlayBackdrop::fade(double opacity, bool passive)
{
    if (!m_overlay) return;
    opacity = std::clamp(opacity, 0.0, 1.0);
    m_overlay->setAttribute(Qt::WA_TransparentForMouseEvents, passive);
    // Each solid part fades on its own: an effect on the masked overlay is drawn out of place. The
    // effect draws its part off screen, so it is there only while the part is see-through.
    for (QWidget *part : m_solid()) {
        if (!part) continue;
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(part->graphicsEffect());
        if (!effect && part->graphicsEffect()) continue;
        if (!effect && opacity < 1) {
            effect = new QGraphicsOpacityEffect(part);
            part->setGraphicsEffect(effect);
        }
        if (effect) {
            effect->setOpacity(opacity);
            effect->setEnabled(opacity < 1);
        }
    }
    if (opacity == m_opacity) return;
    m_opacity = opacity;
    update();
}

void OverlayBackdrop::paintEvent(QPaintEvent *)
{
    if (!m_overlay || !m_painter || m_opacity <= 0) return;
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    m_painter(painter, rect());
}

bool OverlayBackdrop::eventFilter(QObject *watched, QEvent *event)
{
    // The overlay or one of its solid parts moved, grew, appeared, went or changed places.
    const QEvent::Type type = event->type();
    if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide
        || type == QEvent::ZOrderChange)
        sync();
    return QWidget::eventFilter(watched, event);
}

} // namespace zidurez
