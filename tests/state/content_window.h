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
#include "app/presentation/documents/document_reader.h"
#include "app/presentation/task_detail/task_detail.h"
#include "app/presentation/zidurez_app/tab_navigator.h"
#include "app/presentation/zidurez_app/view_pages.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/presentation/zidurez_app/zidurez_app.h"

#include <QApplication>

#include <functional>

namespace zidurez::test {

// Types `keys` into the native editor's first paragraph after its first character, in `window`; the
// editor holds the typing until its pause ends (the test's clock does not move).
inline void typeIntoNativeEditor(QWidget *window, ResourceEditor &editor, const QString &keys,
                                 const std::function<void()> &settle) {
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    NativeEditorHost *host = editor.host();
    QVERIFY(host);
    host->editor().focusBlock(host->editor().index().textIds().first(), 1);
    settle();
    QTest::keyClicks(QApplication::focusWidget(), keys);
    QVERIFY(editor.session()->hostDirty());
}

// The controller is moved into the context once `prepare` has set it up.
struct ContentWindow {
    ContentRig content;
    ShellRig shell;
    ContentController *c = nullptr;
    std::unique_ptr<ZidurezApp> window;
    QPointer<WorkspaceFrame> frame;

    // `store`: the controllers' workspace store (none: an encrypted one in the rig's folder).
    ContentWindow(bool web, const std::function<void(ContentRig &)> &prepare, std::shared_ptr<WorkspaceStore> store = nullptr)
        : content(true, std::move(store)) {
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
    // Opens the workspace's first document ("reader dialog", "document tab") or task ("task detail",
    // "task tab") as a person does, and gives the screen that shows it.
    QWidget *openSurface(const QString &surface) {
        WorkspaceTabNavigator &tabs = frame->tabs();
        if (surface == QLatin1String("reader dialog")) tabs.showDocument(c->documents().at(0));
        else if (surface == QLatin1String("document tab")) tabs.openDocumentTab(c->documents().at(0));
        else if (surface == QLatin1String("task detail")) tabs.openTask(c->tasks().at(0));
        else tabs.openTaskTab(c->tasks().at(0));
        shell.advance(std::chrono::milliseconds(400));
        if (surface.startsWith(QLatin1String("task"))) return window->findChild<TaskDetail *>();
        return window->findChild<DocumentReader *>();
    }
    // The content editor of a screen openSurface() gave, or null.
    static ResourceEditor *editorOf(QWidget *screen) {
        if (auto *detail = qobject_cast<TaskDetail *>(screen)) return detail->contentEditor();
        if (auto *reader = qobject_cast<DocumentReader *>(screen)) return reader->editor();
        return nullptr;
    }
    void typeInto(ResourceEditor &editor, const QString &keys) {
        typeIntoNativeEditor(window.get(), editor, keys, [this] { shell.settle(); });
    }
};

} // namespace zidurez::test
