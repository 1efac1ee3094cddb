#pragma once

// A main engine with the task-window hub over a controller of the test's choosing, and the task
// windows' own engines beside it in one process, all on one fake clock. Each task window runs the
// real application: its context, its mirror and its link to the hub.

#include "app/core/detach.h"
#include "app/core/fake_clock.h"
#include "app/data/bootstrap.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/taskwindow/task_window_app.h"
#include "app/taskwindow/task_window_hub.h"
#include "app/taskwindow/task_window_mirror.h"
#include "engine/engine.h"
#include "engine/engine_view.h"
#include "engine/multi_window_service.h"
#include "support/task_result.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <memory>

namespace zidurez::test {

// What the task windows' entry point reads: the clock and preferences folder of the running test.
struct WindowEnginesShared {
    FakeClock *clock = nullptr;
    QString prefsRoot;
};

inline WindowEnginesShared &windowEnginesShared()
{
    static WindowEnginesShared shared;
    return shared;
}

inline void taskWindowTestEntry(zengine::Engine *engine)
{
    const std::optional<TaskWindowArgs> args = parseTaskWindowArgs(engine->arguments());
    if (!args) return;
    AppContext::Options options;
    options.clock = windowEnginesShared().clock;
    options.prefsRoot = windowEnginesShared().prefsRoot;
    options.systemLanguages = {QStringLiteral("en")};
    auto *context = new AppContext(engine, options);
    detach(runTaskWindowApplication(context, *args));
}

struct WindowEngines {
    FakeClock &clock;
    std::unique_ptr<zengine::MultiWindowService> service;
    std::unique_ptr<zengine::Engine> main;
    TaskWindowHub *hub = nullptr;

    WindowEngines(FakeClock &fakeClock, const QString &prefsRoot) : clock(fakeClock)
    {
        windowEnginesShared() = {&clock, prefsRoot};
        service = std::make_unique<zengine::MultiWindowService>(&taskWindowTestEntry);
        main = std::make_unique<zengine::Engine>(zengine::Engine::Options{{}, {}, service.get()});
    }
    ~WindowEngines()
    {
        service.reset();
        main.reset();
        windowEnginesShared() = {};
    }

    TaskWindowHub *installHub(ZidurezController *controller, std::shared_ptr<AppLocalePrefs> localePrefs = nullptr)
    {
        TaskWindowHub::Options options;
        options.clock = &clock;
        options.localePrefs = std::move(localePrefs);
        hub = installTaskWindowHub(main.get(), controller, options);
        return hub;
    }

    // Runs the event loop and the clock until the task finishes. The clock moves with the wall
    // clock, so replies from real sockets are not overtaken by time-outs of the fake one.
    template <typename T>
    T run(QCoro::Task<T> task, int limitMs = 10000)
    {
        QDeadlineTimer deadline(limitMs);
        while (!task.isReady() && !deadline.hasExpired()) pump();
        return takeResult(task);
    }

    // One turn: waits at most 2 ms for events, handles them, then moves the clock by 2 ms.
    void pump()
    {
        QTimer wake;
        wake.setSingleShot(true);
        wake.start(2);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        clock.advance(std::chrono::milliseconds(2));
    }

    void settle(int rounds = 20)
    {
        for (int i = 0; i < rounds; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            clock.advance(std::chrono::milliseconds(5));
        }
    }

    QString windowOf(const QString &taskId) const
    {
        if (!hub) return {};
        for (const QString &id : hub->windowIds())
            if (hub->windowTask(id) == taskId) return id;
        return {};
    }
    TaskWindowMirror *mirror(const QString &windowId) const
    {
        AppContext *taskContext = AppContext::of(service->engine(windowId));
        return taskContext ? static_cast<TaskWindowMirror *>(taskContext->controller()) : nullptr;
    }
    TaskWindowApp *app(const QString &windowId) const
    {
        zengine::Engine *engine = service->engine(windowId);
        return engine ? engine->implicitView()->findChild<TaskWindowApp *>() : nullptr;
    }
    // Waits (at most 5 s) until the task's window is on screen; its mirror, or null.
    TaskWindowMirror *shownMirror(const QString &taskId)
    {
        QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired()) {
            const QString w = windowOf(taskId);
            if (!w.isEmpty() && app(w) && app(w)->shown()) return mirror(w);
            pump();
        }
        return nullptr;
    }
};

} // namespace zidurez::test
