/*
 * Builds three group dialogs on top of MvDialog, each with a translated heading, an icon, an
 * object name and the group's title as body text. The constructors keep the controller and the
 * group or resource they were given as members.
 */
#include "app/presentation/groups/group_dialogs.h"

#include "app/presentation/groups/group_glyphs.h"
#include "app/state/zidurez_controller.h"

namespace zidurez {

GroupConfigDialog::GroupConfigDialog(ZidurezController *controller, TaskGroup group, QWidget *parent)
    : MvDialog(QCoreApplication::translate("GroupDialogs", "Group settings"), parent), m_controller(controller), m_group(std::move(group)) {
    setObjectName(QStringLiteral("group-config-dialog"));
    setIcon(GroupGlyphs::settings);
    // Reads the title from m_group because the `group` parameter has already been moved from in
    // the initializer list.
    setBodyText(m_group.title());
}

GroupPerformanceDialog::GroupPerformanceDialog(ZidurezController *controller, TaskGroup group, QWidget *parent)
    : MvDialog(QCoreApplication::translate("GroupDialogs", "Performance"), parent), m_controller(controller), m_group(std::move(group)) {
    setObjectName(QStringLiteral("group-performance-dialog"));
    setIcon(GroupGlyphs::performance);
    setBodyText(m_group.title());
}

GroupShareDialog::GroupShareDialog(ZidurezController *controller, QString resourceType, QString resourceId,
                                   QString title, QWidget *parent)
    : MvDialog(QCoreApplication::translate("GroupDialogs", "Share group"), parent), m_controller(controller), m_resourceType(std::move(resourceType)),
      m_resourceId(std::move(resourceId)) {
    setObjectName(QStringLiteral("group-share-dialog"));
    setIcon(GroupGlyphs::share);
    // The title is only shown, not kept: the dialog stores the resource type and id.
    setBodyText(title);
}

} // namespace zidurez
