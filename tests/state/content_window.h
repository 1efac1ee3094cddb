#pragma once

// Ana's window over the content rig's controller, as the application shows it: the application's root
// (and in it the workspace frame) of an engine context on a top-level window, every view installed,
// the mouse and keys going through that window.

#include "content_rig.h"

#include "../presentation/shell_rig.h"
#include "app/editor/editor_session.h"
#include "app/editor/native/editor_flag.h"
#include "app/editor/native/engine/editor_controller.h"
#include "app/editor/native/ui/native_editor_host.h"
#include "app/editor/resource_editor.h"
#include "app/editor/synthetic_editor.h"
#include "app/presentation/zidurez_app/view_pages.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/presentation/zidurez_app/zidurez_app.h"

#include <QApplication>

#include <functional>

namespace zidurez::test {

// The controller is moved into the context once `prepare` has set it up.
struct ContentWindow {
    ContentRig content;
    ShellRig shell;
    ContentController *c = nullptr;
    std::unique_ptr<ZidurezApp> window;
    QPointer<WorkspaceFrame> frame;

    ContentWindow(bool web, const std::function<void(ContentRig &)> &prepare) {
        content.activate();
        prepare(content);
        c = content.controller.get();
        shell.context->setController(std::move(content.controller), false);
        shell.run(shell.context->editorFlag().set(!web));
        setWebEditorAvailableForTest(web);
        installViewPages(shell.context.get());
        open();
    }
    // Quits and starts again: the window and the controller go, and a new controller over the same
    // store, signed in to the same account, restores its queue and shows a new window.
    void restart() {
        window.reset();
        c->dispose();
        std::unique_ptr<ContentController> next = content.makeController();
        next->m_session.user = userU1();
        next->m_session.phase = ZidurezPhase::ready;
        activateQueueOf(*next);
        c = next.get();
        shell.context->setController(std::move(next), false);
        open();
    }
    void open() {
        window = std::make_unique<ZidurezApp>(shell.context.get(), c, false, nullptr);
        window->resize(1200, 800);
        window->show();
        (void)QTest::qWaitForWindowExposed(window.get());
        shell.settle();
        frame = window->findChild<WorkspaceFrame *>();
        if (!frame) throw std::runtime_error("the workspace is not shown");
    }
    ~ContentWindow() {
        window.reset();
        setWebEditorAvailableForTest(false);
    }
    // A click of the mouse at the middle of `target`, through the window.
    void click(QWidget *target) {
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, target->mapTo(window.get(), target->rect().center()));
        shell.settle();
    }
    // Types `keys` into the native editor's first paragraph after its first character.
    void typeInto(ResourceEditor &editor, const QString &keys) {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        NativeEditorHost *host = editor.host();
        QVERIFY(host);
        host->editor().focusBlock(host->editor().index().textIds().first(), 1);
        shell.settle();
        QTest::keyClicks(QApplication::focusWidget(), keys);
        QVERIFY(editor.session()->hostDirty());
    }
};

} // namespace zidurez::test
