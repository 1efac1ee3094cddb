/*
 * Keeps a feedback object as a direct child of a host widget and finds it from below by walking up
 * the parents. A haptic request is appended to the list of the nearest one, or dropped when there
 * is none.
 */
#include "app/ui/mv_haptics.h"

#include <QAccessible>
#include <QWidget>

namespace zidurez {

MvPlatformFeedback::MvPlatformFeedback(QWidget *host) : QObject(host) {
    setObjectName(QStringLiteral("mv-platform-feedback"));
}

MvPlatformFeedback *MvPlatformFeedback::attach(QWidget *host) {
    if (!host) return nullptr;
    if (auto *own = host->findChild<MvPlatformFeedback *>(QString(), Qt::FindDirectChildrenOnly)) return own;
    return new MvPlatformFeedback(host);
}

MvPlatformFeedback *MvPlatformFeedback::find(const QWidget *context) {
    for (const QWidget *w = context; w; w = w->parentWidget())
        if (auto *own = w->findChild<MvPlatformFeedback *>(QString(), Qt::FindDirectChildrenOnly)) return own;
    return nullptr;
}

void MvPlatformFeedback::haptic(const QWidget *context, MvHapticKind kind) {
    if (MvPlatformFeedback *feedback = find(context)) feedback->m_haptics.append(kind);
}

bool MvPlatformFeedback::accessibleNavigation(const QWidget *context) {
    // A found object with no override set ends the search: objects farther up are not asked, and
    // Qt's accessibility state decides.
    if (MvPlatformFeedback *feedback = find(context); feedback && feedback->m_accessibleNavigation)
        return *feedback->m_accessibleNavigation;
    return QAccessible::isActive();
}

} // namespace zidurez
