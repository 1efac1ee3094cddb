#include "app/presentation/canvas/embedded_pieces.h"

#include "app/core/detach.h"
#include "app/presentation/features/note_bubble.h"
#include "app/presentation/task_tools/notes_thread.h"
#include "app/state/note_summary.h"
#include "app/state/zidurez_controller.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace zidurez {

NotesBubbleButton::NotesBubbleButton(ZidurezController *controller, QString resourceType, QString resourceId,
                                     int maxWidth, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_type(std::move(resourceType)), m_id(std::move(resourceId)),
      m_maxWidth(maxWidth), m_motion(std::make_unique<NoteBubbleMotion>(this))
{
    setObjectName(QStringLiteral("note-bubble-%1-%2").arg(m_type, m_id));
    m_motion->onStep = [this] {
        updateGeometry();
        update();
    };
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    NoteSummaryStore *summary = controller ? controller->noteSummary() : nullptr;
    if (summary) {
        NoteCountsHolder *holder = summary->listen(m_type, m_id);
        connect(holder, &NoteCountsHolder::changed, this, &NotesBubbleButton::follow);
    }
    m_total = -1;
    follow();
}

NotesBubbleButton::~NotesBubbleButton() = default;

void NotesBubbleButton::follow()
{
    NoteSummaryStore *summary = m_controller ? m_controller->noteSummary() : nullptr;
    const NoteCounts counts = summary ? summary->of(m_type, m_id) : NoteCounts{};
    if (counts.total == m_total && counts.unread == m_unread) return;
    m_total = counts.total;
    m_unread = counts.unread;
    refreshLook();
}

void NotesBubbleButton::refreshLook()
{
    const std::optional<int> bound = m_style == NoteBubbleStyle::inlined ? std::optional<int>(m_maxWidth) : std::nullopt;
    const NoteBubbleLook look = noteBubbleLook(m_style, m_total, m_unread, bound, this);
    m_motion->follow(look, m_unread > 0);
    setAccessibleName(look.hidden ? QString() : noteBubbleAccessibleName(m_total, m_unread, toolTip()));
    setCursor(!look.hidden && m_enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    updateGeometry();
    update();
    emit contentChanged();
}

QString NotesBubbleButton::label() const
{
    const std::optional<int> bound = m_style == NoteBubbleStyle::inlined ? std::optional<int>(m_maxWidth) : std::nullopt;
    return noteBubbleLook(m_style, m_total, m_unread, bound, this).label;
}

QSize NotesBubbleButton::sizeHint() const
{
    const std::optional<int> bound = m_style == NoteBubbleStyle::inlined ? std::optional<int>(m_maxWidth) : std::nullopt;
    const NoteBubbleLook look = noteBubbleLook(m_style, m_total, m_unread, bound, this);
    if (look.hidden) return QSize(0, 0);
    return m_motion->size() + QSize(m_padding.left() + m_padding.right(), m_padding.top() + m_padding.bottom());
}

void NotesBubbleButton::paintEvent(QPaintEvent *)
{
    const std::optional<int> bound = m_style == NoteBubbleStyle::inlined ? std::optional<int>(m_maxWidth) : std::nullopt;
    NoteBubbleLook look = noteBubbleLook(m_style, m_total, m_unread, bound, this);
    if (look.hidden) return;
    look.size = m_motion->size();
    QPainter p(this);
    p.translate(m_padding.left(), (height() - look.size.height()) / 2.0 + (m_padding.top() - m_padding.bottom()) / 2.0);
    paintNoteBubble(p, this, m_style, m_total, m_unread, look, m_hover && m_enabled, m_motion->frame());
}

bool NotesBubbleButton::tappable() const
{
    const std::optional<int> bound = m_style == NoteBubbleStyle::inlined ? std::optional<int>(m_maxWidth) : std::nullopt;
    return m_enabled && !noteBubbleLook(m_style, m_total, m_unread, bound, this).hidden;
}

void NotesBubbleButton::mousePressEvent(QMouseEvent *event)
{
    if (!tappable() || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
}

void NotesBubbleButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (!tappable() || event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    open();
}

void NotesBubbleButton::open()
{
    if (!m_enabled) return;
    if (m_onOpen) {
        const auto run = m_onOpen;
        run();
        return;
    }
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
    refreshLook();
}

void NotesBubbleButton::setOnOpen(std::function<void()> onOpen) { m_onOpen = std::move(onOpen); }

void NotesBubbleButton::setPadding(QMargins padding)
{
    m_padding = padding;
    updateGeometry();
}

} // namespace zidurez
