#include "app/presentation/canvas/embedded_pieces.h"

#include "app/core/detach.h"
#include "app/presentation/groups/group_glyphs.h"
#include "app/presentation/task_tools/notes_thread.h"
#include "app/state/note_summary.h"
#include "app/state/zidurez_controller.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/zidurez_palette.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace zidurez {

namespace {

constexpr int kBubbleHeight = 20;
constexpr int kIconSize = 12;
// Icon, gap, the two paddings and the border around the label.
constexpr int kChrome = kIconSize + 4 + 6 + 7 + 2;

QFont labelFont(const QWidget *widget)
{
    QFont font = widget->font();
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    return font;
}

QString newLabel(int unread)
{
    return unread == 1 ? NotesBubbleButton::tr("1 new") : NotesBubbleButton::tr("%1 new").arg(unread);
}

} // namespace

NotesBubbleButton::NotesBubbleButton(ZidurezController *controller, QString resourceType, QString resourceId,
                                     int maxWidth, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_type(std::move(resourceType)), m_id(std::move(resourceId)),
      m_maxWidth(maxWidth)
{
    setObjectName(QStringLiteral("notes-bubble-%1-%2").arg(m_type, m_id));
    setMaximumWidth(maxWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    NoteSummaryStore *summary = controller ? controller->noteSummary() : nullptr;
    if (summary) {
        NoteCountsHolder *holder = summary->listen(m_type, m_id);
        connect(holder, &NoteCountsHolder::changed, this, &NotesBubbleButton::follow);
    }
    follow();
}

void NotesBubbleButton::follow()
{
    NoteSummaryStore *summary = m_controller ? m_controller->noteSummary() : nullptr;
    const NoteCounts counts = summary ? summary->of(m_type, m_id) : NoteCounts{};
    if (counts.total == m_total && counts.unread == m_unread) return;
    m_total = counts.total;
    m_unread = counts.unread;
    if (m_total == 0) setAccessibleName(QString());
    else if (m_unread == 0) setAccessibleName(m_total == 1 ? tr("1 note") : tr("%1 notes").arg(m_total));
    else if (m_unread == 1) setAccessibleName(tr("1 new note of %1").arg(m_total));
    else setAccessibleName(tr("%1 new notes of %2").arg(m_unread).arg(m_total));
    setCursor(m_total > 0 && m_enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    updateGeometry();
    update();
    emit contentChanged();
}

QString NotesBubbleButton::label() const
{
    if (m_total == 0) return QString();
    if (m_unread == 0) return QString::number(m_total);
    // The long label when it fits, else the bare number, else the icon alone.
    const QFontMetrics metrics(labelFont(this));
    const QString full = newLabel(m_unread);
    if (metrics.horizontalAdvance(full) + kChrome <= m_maxWidth) return full;
    const QString compact = QString::number(m_unread);
    if (metrics.horizontalAdvance(compact) + kChrome <= m_maxWidth) return compact;
    return QString();
}

QSize NotesBubbleButton::sizeHint() const
{
    if (m_total == 0) return QSize(0, 0);
    const QString text = label();
    const int width = text.isEmpty() ? kIconSize + 6 + 7 + 2
                                     : QFontMetrics(labelFont(this)).horizontalAdvance(text) + kChrome;
    return QSize(std::min(width, m_maxWidth), kBubbleHeight);
}

void NotesBubbleButton::paintEvent(QPaintEvent *)
{
    if (m_total == 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    const bool fresh = m_unread > 0;
    const QColor ink = fresh ? palette.accent : palette.textFaint;
    const QSize size = sizeHint();
    const QRectF pill(0.5, (height() - size.height()) / 2.0 + 0.5, size.width() - 1.0, size.height() - 1.0);
    QColor fill = fresh ? mvBlendOver(mvWithOpacity(palette.accent, 0.12), palette.surface) : QColor(Qt::transparent);
    if (m_hover) fill = mvBlendOver(palette.hover, fill.alpha() ? fill : palette.surface);
    p.setPen(fresh ? QPen(mvWithOpacity(palette.accent, 0.35), 1) : Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    p.setPen(ink);
    p.setFont(mvIconFont(kIconSize));
    const QRectF icon(pill.left() + 6, pill.top(), kIconSize, pill.height());
    p.drawText(icon, Qt::AlignCenter, GroupGlyphs::notes.text());
    const QString text = label();
    if (text.isEmpty()) return;
    p.setFont(labelFont(this));
    p.drawText(QRectF(icon.right() + 4, pill.top(), pill.right() - icon.right() - 4, pill.height()),
               Qt::AlignLeft | Qt::AlignVCenter, text);
}

void NotesBubbleButton::mousePressEvent(QMouseEvent *event)
{
    if (m_total == 0 || !m_enabled || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
}

void NotesBubbleButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_total == 0 || !m_enabled || event->button() != Qt::LeftButton ||
        !rect().contains(event->position().toPoint())) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    detach(showNotesThread(this, m_controller, m_type, m_id));
}

void NotesBubbleButton::enterEvent(QEnterEvent *)
{
    m_hover = true;
    update();
}

void NotesBubbleButton::leaveEvent(QEvent *)
{
    m_hover = false;
    update();
}

NotesBubbleButton::NotesBubbleButton(ZidurezController *controller, QString resourceType, QString resourceId,
                                     NoteBubbleStyle style, QString tooltip, bool enabled, QWidget *parent)
    : NotesBubbleButton(controller, std::move(resourceType), std::move(resourceId), 96, parent)
{
    m_style = style;
    m_enabled = enabled;
    setToolTip(tooltip);
}

AdvancedPermissionsCrown::AdvancedPermissionsCrown(ZidurezController *, QString groupId, double, QWidget *parent)
    : QWidget(parent), m_groupId(std::move(groupId))
{
    setObjectName(QStringLiteral("advanced-permissions-crown"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

} // namespace zidurez
