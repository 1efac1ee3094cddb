#pragma once

#include "app/state/workspace_tabs.h"

#include <QStringList>

namespace zidurez::test {

// "home task:a* focus:g": the tabs in order, the active one starred.
inline QString tabShape(const WorkspaceTabs &tabs) {
    QStringList out;
    for (const WorkspaceTab &tab : tabs.tabs()) {
        QString text = tab.isHome() ? QStringLiteral("home") : workspaceTabKindName(tab.kind) + u':' + tab.entityId;
        if (tab.uid == tabs.activeUid())
            text += u'*';
        out << text;
    }
    return out.join(u' ');
}

} // namespace zidurez::test
