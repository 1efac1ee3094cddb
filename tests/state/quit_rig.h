#pragma once

// The main engine as the host runs it (a window-service engine, the hub answering the host's
// window-lifecycle questions, the quit guard), its application context on the content rig's clock,
// and a window holding the engine's view; the test plays the host's end of the window-lifecycle
// channel. A document reader is placed in the view after it was made, as the workspace places its
// pages.

#include "content_rig.h"

#include "app/core/detach.h"
#include "app/editor/native/editor_flag.h"
#include "app/editor/resource_editor.h"
#include "app/presentation/documents/document_reader.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/zidurez_app/quit_guard.h"
#include "app/taskwindow/task_window_hub.h"
#include "app/taskwindow/task_window_protocol.h"
#include "app/ui/mv_environment.h"
#include "engine/engine.h"
#include "engine/engine_view.h"
#include "engine/method_channel.h"
#include "engine/multi_window_service.h"

#include <QTemporaryDir>
#include <QVBoxLayout>

#include <csignal>

#include <sys/resource.h>

namespace zidurez::test {

inline void quitRigEntry(zengine::Engine *) {}

struct QuitRig {
    ContentRig content;
    QTemporaryDir prefs;
    std::unique_ptr<zengine::MultiWindowService> service = std::make_unique<zengine::MultiWindowService>(&quitRigEntry);
    std::unique_ptr<zengine::Engine> engine =
        std::make_unique<zengine::Engine>(zengine::Engine::Options{{}, {}, service.get()});
    AppContext *context = nullptr;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    std::unique_ptr<zengine::MethodChannel> hostLife;
    QStringList hostCalls;

    // `web`: the web editor is the one chosen.
    explicit QuitRig(bool web)
    {
        AppContext::Options options;
        options.prefsRoot = prefs.path();
        options.clock = &content.clock;
        options.systemLanguages = {QStringLiteral("en")};
        context = new AppContext(engine.get(), options);
        context->environment().install(window.get());
        waitResult(context->editorFlag().set(!web));
        auto *guard = new QuitGuard(context);
        TaskWindowHub::Options hub;
        hub.clock = &content.clock;
        hub.shouldQuit = [guard]() { return guard->shouldQuit(); };
        installTaskWindowHub(engine.get(), content.controller.get(), hub);
        hostLife = std::make_unique<zengine::MethodChannel>(engine->hostMessenger(),
                                                            QString::fromLatin1(kWindowLifeChannelName));
        hostLife->setMethodCallHandler([this](const zengine::MethodCall &call) {
            hostCalls << call.method;
            return zengine::MethodResult::success();
        });
        (new QVBoxLayout(window.get()))->addWidget(engine->implicitView());
        window->resize(1000, 760);
        content.activate();
        content.grant({QStringLiteral("d1")});
    }
    ~QuitRig()
    {
        engine->implicitView()->setContent(nullptr);
        hostLife.reset();
        content.controller->dispose();
    }

    // The reader of the document in its dialog over the window, as the workspace opens it: the
    // dialog sits beside the engine's view, not in it.
    DocumentReader *openReader(const QString &documentId)
    {
        std::optional<TaskDocument> document;
        for (const TaskDocument &d : content.controller->documents())
            if (d.id() == documentId) document = d;
        auto *page = new QWidget;
        engine->implicitView()->setContent(page);
        window->show();
        (void)QTest::qWaitForWindowExposed(window.get());
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window.get(), 2000);
        detach(showDocumentReaderDialog(page, content.controller.get(), *document, {}, {}));
        DocumentReader *reader = nullptr;
        QElapsedTimer waited;
        waited.start();
        // The dialog comes in on the rig's clock.
        while (!(reader && reader->isVisible()) && waited.elapsed() < 5000) {
            reader = window->findChild<DocumentReader *>();
            content.clock.advance(std::chrono::milliseconds(50));
            QTest::qWait(10);
        }
        return reader;
    }

    // The host's "shouldQuit", answered.
    std::optional<zengine::Value> askShouldQuit()
    {
        auto ask = zengine::MethodChannel::invoke(engine->hostMessenger(), QString::fromLatin1(kWindowLifeChannelName),
                                                  QStringLiteral("shouldQuit"), std::nullopt);
        QElapsedTimer waited;
        waited.start();
        while (!ask.isReady() && waited.elapsed() < 20000) QTest::qWait(10);
        if (!ask.isReady()) return std::nullopt;
        const zengine::MethodResult result = takeResult(ask);
        return result.value();
    }
};

// Every file this process writes stops growing: a full disk, as the store's writes meet it.
struct FullDisk {
    rlimit before{};
    FullDisk()
    {
        // Past the limit a write fails with an error, as in the program, instead of a signal.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &before);
        rlimit none = before;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~FullDisk() { setrlimit(RLIMIT_FSIZE, &before); }
};

} // namespace zidurez::test
