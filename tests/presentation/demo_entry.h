#pragma once

// Entering the demo from the sign-in screen as a user does, for the walks through the application.

#include "shell_rig.h"

#include "app/presentation/zidurez_app/login_screen.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/presentation/zidurez_app/zidurez_app.h"
#include "app/ui/mv_pressable.h"

#include <optional>

namespace zidurez::test {

// Shows `app`, presses the sign-in card's demo button, waits for the workspace and, when given,
// takes `theme`. The workspace's frame, or null when it never came.
inline WorkspaceFrame *enterDemo(ShellRig &rig, ZidurezApp &app, const std::optional<QString> &theme = std::nullopt)
{
    app.show();
    rig.advance(std::chrono::milliseconds(500));
    auto *login = app.findChild<LoginScreen *>();
    if (!login) return nullptr;
    QTest::mouseClick(login->findChild<MvPressable *>(QStringLiteral("login-submit")), Qt::LeftButton);
    for (int i = 0; i < 100 && app.root()->page() != RootPage::workspace; ++i)
        rig.advance(std::chrono::milliseconds(100));
    if (theme && rig.context->controller()) rig.run(rig.context->controller()->updateTheme(*theme));
    return app.findChild<WorkspaceFrame *>();
}

} // namespace zidurez::test
