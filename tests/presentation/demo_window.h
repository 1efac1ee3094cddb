#pragma once

// The demo in a window of its own as a user meets it, for the walks made with the pointer and the
// keyboard on the window (window_pointer.h): entered from the sign-in card, every view installed.

#include "demo_entry.h"

#include "app/presentation/zidurez_app/view_pages.h"
#include "app/ui/mv_menu.h"
#include "app/ui/ui_scale.h"

#include <memory>

namespace zidurez::test {

struct DemoWindow {
    // `languages`: the system's languages, which pick the interface's language; `scale`: the
    // interface scale the device starts at.
    explicit DemoWindow(QSize size = {1400, 860}, QStringList languages = {QStringLiteral("en")}, double scale = 1.0)
        : rig(std::move(languages)), controller(rig.demo())
    {
        rig.context->uiScale().setInterface(scale);
        installViewPages(rig.context.get());
        app = std::make_unique<ZidurezApp>(rig.context.get(), &controller, true, nullptr);
        app->resize(size);
        frame = enterDemo(rig, *app);
        rig.advance(std::chrono::milliseconds(500));
    }

    const TaskItem *task(const QString &id) const
    {
        for (const TaskItem &t : controller.tasks())
            if (t.id() == id) return &t;
        return nullptr;
    }
    // The rows of the menu open in the window; 0 when none is.
    int openMenuRows() const
    {
        int shown = 0;
        for (MvMenuRow *row : app->findChildren<MvMenuRow *>()) shown += row->isVisible();
        return shown;
    }

    ShellRig rig;
    ZidurezController &controller;
    std::unique_ptr<ZidurezApp> app;
    WorkspaceFrame *frame = nullptr;
};

} // namespace zidurez::test
