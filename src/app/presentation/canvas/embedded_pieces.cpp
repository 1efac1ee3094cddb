#include "app/presentation/canvas/embedded_pieces.h"

namespace zidurez {

NotesBubbleButton::NotesBubbleButton(ZidurezController *, QString resourceType, QString resourceId, int maxWidth,
                                     QWidget *parent)
    : QWidget(parent), m_type(std::move(resourceType)), m_id(std::move(resourceId))
{
    setObjectName(QStringLiteral("notes-bubble-%1-%2").arg(m_type, m_id));
    setMaximumWidth(maxWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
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

MvAiSignalTitle::MvAiSignalTitle(QString taskId, QWidget *title, QWidget *parent)
    : QWidget(parent), m_taskId(std::move(taskId)), m_title(title)
{
    if (m_title) m_title->setParent(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QSize MvAiSignalTitle::sizeHint() const { return m_title ? m_title->sizeHint() : QSize(); }
QSize MvAiSignalTitle::minimumSizeHint() const { return m_title ? m_title->minimumSizeHint() : QSize(); }

void MvAiSignalTitle::resizeEvent(QResizeEvent *)
{
    if (m_title) m_title->setGeometry(rect());
}

} // namespace zidurez
