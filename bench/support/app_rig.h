#pragma once
// The whole program in the benchmark's process: the host with its main window and engine, running
// the application's main start against a given server address, with its data folder, preferences
// and secret store of its own and a virtual clock (so no retry, snapshot or refresh timer runs
// unless the benchmark moves time on). The quit goes through the host's own sequence.
//
//   BenchServer server(workspace);
//   AppRig rig(server.origin(), workspace.shape.today);
//   rig.signIn(workspace.shape.userEmail);
//   rig.settleUntil([&] { return rig.canvasSettled(); });
//
// A benchmark that includes this header compiles the host's sources in (see scale.cmake).

#include "app/core/detach.h"
#include "app/core/fake_clock.h"
#include "app/platform/secure_secret_store.h"
#include "app/presentation/canvas/canvas_view.h"
#include "app/presentation/canvas/group_last_note.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/zidurez_app/startup.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_environment.h"
#include "host/host.h"

#include "engine/engine.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <ctime>
#include <functional>
#include <memory>

namespace zidurez::bench {

// CPU seconds of the process so far (every thread: a worker's sealing counts too).
inline double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// CPU seconds of the calling thread so far.
inline double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Wall and CPU time of one stretch.
struct Stopwatch {
    QElapsedTimer wall;
    double cpuStart = processCpuSeconds();
    Stopwatch() { wall.start(); }
    double wallMs() const { return double(wall.nsecsElapsed()) / 1e6; }
    double cpuMs() const { return (processCpuSeconds() - cpuStart) * 1000; }
};

// Counts every event the application delivers: a pass of the event loop that delivers none
// found nothing to do. Events of `ignored` (the benchmark's own wake-up timer) are not counted.
class EventCounter : public QObject {
public:
    explicit EventCounter(const QObject *ignored = nullptr) : m_ignored(ignored)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~EventCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    quint64 count() const { return m_count; }

protected:
    bool eventFilter(QObject *watched, QEvent *) override
    {
        if (watched != m_ignored) ++m_count;
        return false;
    }

private:
    const QObject *m_ignored;
    quint64 m_count = 0;
};

class AppRig {
public:
    struct Start {
        QString baseUrl;
        QString data;
        QString prefs;
        std::shared_ptr<MemorySecureSecretStore> secrets;
        Clock *clock = nullptr;
    };

    // `secrets` may already hold a stored session (an offline restart); `today` is the day the
    // virtual clock starts on, at 09:00. `prepare` runs before the program starts, with the folder
    // of its encrypted store (a snapshot a previous run left).
    AppRig(QString baseUrl, const QDate &today, std::shared_ptr<MemorySecureSecretStore> secrets = nullptr,
           const std::function<void(const QString &)> &prepare = {})
        : m_clock(DateTime::local(today.year(), today.month(), today.day(), 9)),
          m_secrets(secrets ? std::move(secrets) : std::make_shared<MemorySecureSecretStore>())
    {
        start() = Start{std::move(baseUrl), m_dir.filePath(QStringLiteral("data")), m_dir.filePath(QStringLiteral("prefs")),
                        m_secrets, &m_clock};
        if (prepare) {
            const QString store = QDir(start().data).filePath(QStringLiteral("zidurez"));
            QDir().mkpath(store);
            prepare(store);
        }
        m_started = Stopwatch();
        host::HostOptions options;
        options.settingsFile = m_dir.filePath(QStringLiteral("settings.ini"));
        options.exit = [this] { m_exited = true; };
        m_host = std::make_unique<host::Host>(QString(), options);
        m_host->start(&entry);
        m_host->mainWindow()->resize(1400, 900);
        settle();
    }
    ~AppRig()
    {
        if (m_host) quit();
    }
    AppRig(const AppRig &) = delete;
    AppRig &operator=(const AppRig &) = delete;

    const QString &dataFolder() const { return start().data; }
    FakeClock &clock() { return m_clock; }
    host::Host &host() { return *m_host; }
    AppContext *context() const { return m_host ? AppContext::of(m_host->mainEngine()) : nullptr; }
    ZidurezController *controller() const { return context() ? context()->controller() : nullptr; }
    // Looked for once and kept while it lives: a search of the window's widgets on every pass of a
    // benchmark's loop would be measured with it.
    WorkspaceFrame *frame() const
    {
        if (!m_frame && m_host && m_host->mainWindow()) m_frame = m_host->mainWindow()->findChild<WorkspaceFrame *>();
        return m_frame;
    }
    CanvasView *canvas() const { return frame() ? qobject_cast<CanvasView *>(frame()->page()) : nullptr; }

    // The canvas shows a card for every group, each card's latest note is loaded (or failed) and
    // no load is left.
    bool canvasSettled() const
    {
        ZidurezController *c = controller();
        // The frame is looked for only once the load is in: until it is made, every look walks the
        // window's widgets on the thread whose work is being timed.
        if (!c || c->phase() != ZidurezPhase::ready || c->groups().empty()) return false;
        CanvasView *view = canvas();
        if (!view) return false;
        for (const TaskGroup &group : c->groups())
            if (!view->card(group.id())) return false;
        GroupNoteLoads *loads = GroupNoteLoads::of(c);
        return loads && !loads->running();
    }

    // Runs the event loop until it has had nothing to deliver for `quietMs` on end, and `busy` (the
    // server's request count, say) has not moved in that time either.
    void settle(int quietMs = 20, const std::function<qint64()> &busy = {})
    {
        EventCounter counter;
        QElapsedTimer quiet;
        quiet.start();
        quint64 seen = counter.count();
        qint64 work = busy ? busy() : 0;
        QDeadlineTimer deadline(120000);
        while (quiet.elapsed() < quietMs && !deadline.hasExpired()) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            const qint64 nowWork = busy ? busy() : 0;
            if (counter.count() != seen || nowWork != work) {
                seen = counter.count();
                work = nowWork;
                quiet.restart();
                m_lastBusyCpu = threadCpuSeconds();
            } else {
                QThread::usleep(200);
            }
        }
    }
    // Runs the event loop until `done` holds and then nothing is left to deliver (settle()); false
    // on time-out. `pass` runs after every pass of the loop (a benchmark's sampling).
    bool settleUntil(const std::function<bool()> &done, int quietMs = 20, const std::function<qint64()> &busy = {},
                     int timeoutMs = 900000, const std::function<void()> &pass = {})
    {
        QDeadlineTimer deadline(timeoutMs);
        // The loop sleeps until an event comes, and at least every 5 ms to look at `done`: a
        // processEvents() with a time limit never waits, and a loop of them would spin on the GUI
        // thread whose CPU time the benchmarks read.
        QTimer wake;
        wake.start(5);
        EventCounter counter(&wake);
        while (!deadline.hasExpired()) {
            const quint64 before = counter.count();
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            if (counter.count() != before) m_lastBusyCpu = threadCpuSeconds();
            if (pass) pass();
            if (done()) {
                m_doneMs = m_started.wallMs();
                m_doneCpuMs = m_started.cpuMs();
                // Quiet means no event at all, the wake-up's included.
                wake.stop();
                settle(quietMs, busy);
                if (pass) pass();
                if (done()) return true;
                wake.start(5);
            }
        }
        return false;
    }

    // The GUI thread's CPU time (threadCpuSeconds) at the end of the last pass of settle() that had
    // something to do: the end of the work, without the quiet wait after it.
    double lastBusyCpu() const { return m_lastBusyCpu; }
    // Wall and process CPU time from the program's start to the moment the last settleUntil()
    // found its condition met.
    double startedMs() const { return m_doneMs; }
    double startedCpuMs() const { return m_doneCpuMs; }

    void signIn(const QString &email, const QString &password = QStringLiteral("demo-pass-1"))
    {
        settleUntil([this] { return controller() != nullptr; });
        detach(controller()->login(email, password));
    }

    // The host's quit: "willQuit", the flush of pending work, the end of the loop; then the host
    // and its engine go, as when the program returns from its loop. True once all of it is done.
    bool quit()
    {
        if (!m_host) return true;
        m_host->requestQuit();
        QDeadlineTimer deadline(30000);
        while (!m_exited && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        m_host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        return m_exited;
    }

private:
    static Start &start()
    {
        static Start current;
        return current;
    }
    static void entry(zengine::Engine *engine)
    {
        MvEnvironment::loadFonts();
        AppContext::Options options;
        options.prefsRoot = start().prefs;
        options.clock = start().clock;
        options.systemLanguages = {QStringLiteral("en")};
        auto *context = new AppContext(engine, options);
        StartupOptions startup;
        startup.baseUrl = start().baseUrl;
        startup.applicationData = start().data;
        startup.secretStore = start().secrets;
        detach(runMainApplication(context, startup));
    }

    mutable QPointer<WorkspaceFrame> m_frame;
    double m_lastBusyCpu = 0;
    Stopwatch m_started;
    double m_doneMs = -1;
    double m_doneCpuMs = -1;
    QTemporaryDir m_dir;
    FakeClock m_clock;
    std::shared_ptr<MemorySecureSecretStore> m_secrets;
    std::unique_ptr<host::Host> m_host;
    bool m_exited = false;
};

} // namespace zidurez::bench
