// The whole program over the benchmarks' own workspace (support/bench_workspace.h), served by the
// fake server on a thread of its own (support/bench_server.h):
// - sign-in (the load and every card's latest-note answer) to a settled canvas at 5,000 and 20,000
//   tasks: 20k / 5k at most 5 (linear), and the cards built again per latest-note answer, at most 1;
// - one "task:updated" applied at 20,000 tasks: at most 2 ms of CPU; a click while 50 events a
//   second arrive: answered (painted) within 100 ms;
// - an offline start from the stored snapshot to a settled canvas at 20,000 tasks: at most 2 s of
//   CPU, and at most 3 times decoding the snapshot alone;
// - sign-in at 20,000 tasks to a settled canvas: at most 2 s;
// - quitting at 50,000 tasks, settled and just after a sign-in showed the canvas (the account's
//   language replacing the device's): at most 1 s.

#include "support/app_rig.h"
#include "support/bench_server.h"
#include "support/bench_workspace.h"
#include "support/finish_task.h"
#include "support/first_paint.h"
#include "support/ratio_reporter.h"

#include "app/data/encrypted_workspace_store.h"
#include "app/data/session_store.h"
#include "app/data/workspace_codec.h"
#include "app/presentation/canvas/group_card.h"

#include <QMouseEvent>
#include <QTcpServer>
#include <QWindow>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>

using namespace zidurez;
using namespace zidurez::bench;

namespace {

struct Figures {
    std::map<int, double> signInMs;
    std::map<int, double> signInCpuMs;
    double cardsPerAnswer = -1;
    int answers = 0;
    double taskUpdatedCpuMs = -1;
    double taskUpdatedWorstMs = -1;
    double clickWorstMs = -1;
    double clickMedianMs = -1;
    int clickEvents = 0;
    double restartCpuMs = -1;
    double restartMs = -1;
    double decodeCpuMs = -1;
    double quitMs = -1;
    double quitAfterSignInMs = -1;
} figures;

// One generated workspace at a time (the 50,000-task one takes a few hundred megabytes).
const BenchWorkspace &workspaceOf(int tasks)
{
    static std::unique_ptr<BenchWorkspace> current;
    if (!current || current->shape.tasks != tasks) {
        current.reset();
        BenchShape shape;
        shape.tasks = tasks;
        current = std::make_unique<BenchWorkspace>(makeBenchWorkspace(shape));
    }
    return *current;
}

// A signed-in program over a served workspace, settled.
struct Online {
    const BenchWorkspace &workspace;
    BenchServer server;
    AppRig rig;
    explicit Online(const BenchWorkspace &ws) : workspace(ws), server(ws), rig(server.origin(), ws.shape.today) {}
    std::function<qint64()> requests() const
    {
        return [this] { return qint64(server.requestsTo("/api/notes") + server.requestsTo("/api/client-capabilities")); };
    }
    bool signIn(const std::function<void()> &pass = {})
    {
        rig.signIn(workspace.shape.userEmail);
        return rig.settleUntil([this] { return rig.canvasSettled() && server.linkOpen(); }, 50, requests(), 900000, pass);
    }
};

void BM_SignIn(benchmark::State &state)
{
    const int tasks = int(state.range(0));
    const BenchWorkspace &ws = workspaceOf(tasks);
    double wall = 0, cpu = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto online = std::make_unique<Online>(ws);
        state.ResumeTiming();
        const Stopwatch watch;
        if (!online->signIn()) {
            state.SkipWithError("the canvas did not settle");
            break;
        }
        wall += watch.wallMs();
        cpu += watch.cpuMs();
        ++runs;
        state.PauseTiming();
        online.reset();
        state.ResumeTiming();
    }
    if (runs) {
        figures.signInMs[tasks] = wall / runs;
        figures.signInCpuMs[tasks] = cpu / runs;
    }
}
BENCHMARK(BM_SignIn)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(2);

// What each latest-note answer builds again: cards and latest-note boxes, counted between one
// answer and the next (the median, so a rebuild that other sign-in work asks for once is not
// charged to the notes).
void BM_LastNoteAnswers(benchmark::State &state)
{
    const BenchWorkspace &ws = workspaceOf(int(state.range(0)));
    for (auto _ : state) {
        Online online(ws);
        std::vector<double> perAnswer;
        int loaded = -1;
        qint64 before = 0;
        const auto touched = [&online]() -> qint64 {
            CanvasView *view = online.rig.canvas();
            if (!view) return 0;
            qint64 n = view->cardBuilds();
            for (GroupLastNote *box : view->findChildren<GroupLastNote *>()) n += box->refreshes();
            return n;
        };
        const auto pass = [&] {
            ZidurezController *c = online.rig.controller();
            CanvasView *view = online.rig.canvas();
            if (!c || !view || c->groups().empty()) return;
            int now = 0;
            for (const TaskGroup &group : c->groups()) now += c->groupLastNoteLoaded(group.id()) ? 1 : 0;
            if (now == loaded) return;
            const qint64 count = touched();
            if (loaded >= 0 && now > loaded) perAnswer.push_back(double(count - before) / (now - loaded));
            loaded = now;
            before = count;
        };
        if (!online.signIn(pass)) {
            state.SkipWithError("the canvas did not settle");
            break;
        }
        figures.answers = online.server.requestsTo("/api/notes");
        if (!perAnswer.empty()) {
            std::sort(perAnswer.begin(), perAnswer.end());
            figures.cardsPerAnswer = perAnswer[perAnswer.size() / 2];
        }
    }
}
BENCHMARK(BM_LastNoteAnswers)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The signed-in 20,000-task program the realtime benchmarks share; gone before the application.
std::unique_ptr<Online> shared20k;
Online *online20k()
{
    if (!shared20k) {
        shared20k = std::make_unique<Online>(workspaceOf(20000));
        if (!shared20k->signIn()) shared20k.reset();
    }
    return shared20k.get();
}

// The n-th task a teammate changes: any task of the workspace (a prime stride spreads them over
// every group and place), but none of the first group's, whose card the click benchmark uses.
int taskOutsideFirstGroup(const BenchWorkspace &ws, int n)
{
    const int groups = ws.groupCount();
    const int tasks = int(ws.rows.tasks.size());
    int index = int((qint64(n) * 7919 + 13) % tasks);
    if (index % groups == 0) index = (index + 1) % tasks;
    return index;
}

BenchEvent titleChange(const BenchWorkspace &ws, int n)
{
    const int index = taskOutsideFirstGroup(ws, n);
    return BenchEvent{QStringLiteral("task:updated"),
                      ws.updatedTask(index, Json{{"title", QStringLiteral("Changed elsewhere %1").arg(n).toStdString()}}, n + 1)};
}

void BM_TaskUpdated(benchmark::State &state)
{
    Online *online = online20k();
    if (!online) {
        state.SkipWithError("the 20,000-task canvas did not settle");
        return;
    }
    int n = 0;
    std::vector<double> costs;
    for (auto _ : state) {
        const BenchEvent event = titleChange(online->workspace, n);
        const QString id = jsonString(event.data["id"]);
        const QString title = jsonString(event.data["title"]);
        ZidurezController *c = online->rig.controller();
        const double start = threadCpuSeconds();
        online->server.sendEvent(event.name, event.data);
        const bool applied = online->rig.settleUntil([c, &id, &title] {
            const TaskItem *task = c->tasks().findById(id);
            return task && task->title() == title;
        }, 15);
        if (!applied) {
            state.SkipWithError("the event was not applied");
            break;
        }
        costs.push_back((online->rig.lastBusyCpu() - start) * 1000);
        ++n;
    }
    // The median: one event that meets the machine's other work does not stand for the others.
    if (n) {
        std::sort(costs.begin(), costs.end());
        figures.taskUpdatedCpuMs = costs[costs.size() / 2];
        figures.taskUpdatedWorstMs = costs.back();
    }
}
BENCHMARK(BM_TaskUpdated)->Unit(benchmark::kMillisecond)->Iterations(60);

// Presses and releases the left button at `widget`'s centre: both queued to its window, as the
// window system delivers them, behind whatever is already waiting.
void postClick(QWidget *widget)
{
    QWidget *top = widget->window();
    QWindow *window = top->windowHandle();
    const QPointF local = widget->mapTo(top, QPointF(widget->rect().center()));
    const QPointF global = top->mapToGlobal(local);
    QCoreApplication::postEvent(window, new QMouseEvent(QEvent::MouseButtonPress, local, local, global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(window, new QMouseEvent(QEvent::MouseButtonRelease, local, local, global, Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
}

// The first paint of the card after the click's release was handled.
class ClickAnswer : public QObject {
public:
    explicit ClickAnswer(QString cardName) : m_card(std::move(cardName)) { qApp->installEventFilter(this); }
    ~ClickAnswer() override { qApp->removeEventFilter(this); }
    bool answered() const { return m_answered; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && qobject_cast<QWindow *>(watched)) m_released = true;
        if (m_released && event->type() == QEvent::Paint && watched->isWidgetType()) {
            for (QObject *o = watched; o; o = o->parent())
                if (o->objectName() == m_card) m_answered = true;
        }
        return false;
    }

private:
    QString m_card;
    bool m_released = false;
    bool m_answered = false;
};

void BM_ClickDuringEvents(benchmark::State &state)
{
    Online *online = online20k();
    if (!online) {
        state.SkipWithError("the 20,000-task canvas did not settle");
        return;
    }
    const BenchWorkspace &ws = online->workspace;
    const QString group = jsonString(ws.rows.groups[0]["id"]);
    const QString cardName = QStringLiteral("canvas-card-") + group;
    std::vector<double> latencies;
    const int sentBefore = online->server.eventsSent();
    online->server.startEventStream(50, [&ws](int n) { return titleChange(ws, 100000 + n); });
    // A second of events before the first click.
    QElapsedTimer warm;
    warm.start();
    while (warm.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    for (auto _ : state) {
        CanvasView *view = online->rig.canvas();
        GroupCard *card = view ? view->card(group) : nullptr;
        QWidget *toggle = card ? card->findChild<QWidget *>(QStringLiteral("canvas-card-show-all")) : nullptr;
        if (!toggle || !toggle->isVisible()) {
            state.SkipWithError("the card's show-all button is not on screen");
            break;
        }
        ClickAnswer answer(cardName);
        QElapsedTimer clock;
        clock.start();
        postClick(toggle);
        while (!answer.answered() && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        latencies.push_back(double(clock.nsecsElapsed()) / 1e6);
        // The card shown short again for the next click (its button is then in view once more), which
        // comes half a second later, events still arriving. No event touches this card: only the
        // click can paint it.
        if (card->model().expanded) static_cast<CanvasCardHost *>(view)->toggleExpanded(group);
        QElapsedTimer gap;
        gap.start();
        while (gap.elapsed() < 500) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    online->server.stopEventStream();
    figures.clickEvents = online->server.eventsSent() - sentBefore;
    online->rig.settle(50);
    if (!latencies.empty()) {
        std::sort(latencies.begin(), latencies.end());
        figures.clickWorstMs = latencies.back();
        figures.clickMedianMs = latencies[latencies.size() / 2];
    }
    shared20k.reset();
}
BENCHMARK(BM_ClickDuringEvents)->Unit(benchmark::kMillisecond)->Iterations(10);

// An address nobody answers at: the program starts offline.
QString unreachableOrigin()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

// A program that last ran signed in as the workspace's owner, with the workspace's snapshot stored,
// started with no server to reach; settled on its cached canvas.
struct Offline {
    std::shared_ptr<MemorySecureSecretStore> secrets = std::make_shared<MemorySecureSecretStore>();
    std::unique_ptr<AppRig> rig;
    double startMs = -1, startCpuMs = -1;

    Offline(const BenchWorkspace &ws, const Json &snapshot)
    {
        const QString origin = unreachableOrigin();
        const ZidurezUser user = ZidurezUser::fromJson(Json{{"id", ws.shape.userId.toStdString()},
                                                            {"name", ws.shape.userName.toStdString()},
                                                            {"email", ws.shape.userEmail.toStdString()}});
        secrets->setValue(sessionCredentialKey(QUrl(origin)),
                          encodeStoredSession(StoredSession{QStringLiteral("tok1"), QStringLiteral("e1"), user}));
        rig = std::make_unique<AppRig>(origin, ws.shape.today, secrets, [&](const QString &storeFolder) {
            EncryptedWorkspaceStore store(storeFolder, secrets);
            finish(store.writeAtomic(WorkspaceScope{QUrl(origin), ws.shape.userId}, QStringLiteral("snapshot"), snapshot));
        });
    }
    bool settle()
    {
        return rig->settleUntil([this] { return rig->canvasSettled() && rig->controller()->offline(); }, 50);
    }
};

void BM_DecodeSnapshot(benchmark::State &state)
{
    const QByteArray text = workspaceOf(int(state.range(0))).snapshotText();
    double cpu = 0;
    int n = 0;
    for (auto _ : state) {
        const double start = processCpuSeconds();
        benchmark::DoNotOptimize(decodeWorkspace(parseJson(text)));
        cpu += processCpuSeconds() - start;
        ++n;
    }
    figures.decodeCpuMs = cpu * 1000 / n;
}
BENCHMARK(BM_DecodeSnapshot)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OfflineRestart(benchmark::State &state)
{
    const BenchWorkspace &ws = workspaceOf(int(state.range(0)));
    const Json snapshot = parseJson(ws.snapshotText());
    double wall = 0, cpu = 0;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Offline offline(ws, snapshot);
        state.ResumeTiming();
        if (!offline.settle()) {
            state.SkipWithError("the cached canvas did not settle");
            break;
        }
        wall += offline.rig->startedMs();
        cpu += offline.rig->startedCpuMs();
        ++n;
        state.PauseTiming();
        offline.rig.reset();
        state.ResumeTiming();
    }
    if (n) {
        figures.restartMs = wall / n;
        figures.restartCpuMs = cpu / n;
    }
}
BENCHMARK(BM_OfflineRestart)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Quit(benchmark::State &state)
{
    const BenchWorkspace &ws = workspaceOf(int(state.range(0)));
    const Json snapshot = parseJson(ws.snapshotText());
    double wall = 0;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Offline offline(ws, snapshot);
        if (!offline.settle()) {
            state.SkipWithError("the cached canvas did not settle");
            break;
        }
        state.ResumeTiming();
        const Stopwatch watch;
        if (!offline.rig->quit()) {
            state.SkipWithError("the quit did not end");
            break;
        }
        wall += watch.wallMs();
        ++n;
    }
    if (n) figures.quitMs = wall / n;
}
BENCHMARK(BM_Quit)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(2);

// Quitting at 50,000 tasks as soon as a sign-in has shown the canvas, while the cards' latest notes
// are still being answered and the account's language (Spanish) replaces the device's (English):
// what is left of the sign-in must not hold the quit.
void BM_QuitAfterSignIn(benchmark::State &state)
{
    const BenchWorkspace &ws = workspaceOf(int(state.range(0)));
    const QString first = jsonString(ws.rows.groups[0]["id"]);
    double wall = 0;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto online = std::make_unique<Online>(ws);
        online->server.setAccountLanguage(QStringLiteral("es"));
        online->rig.signIn(ws.shape.userEmail);
        const auto shown = [&] {
            ZidurezController *c = online->rig.controller();
            CanvasView *view = online->rig.canvas();
            return c && c->phase() == ZidurezPhase::ready && view && view->card(first) && view->card(first)->isVisible();
        };
        QDeadlineTimer deadline(900000);
        while (!shown() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        if (!shown()) {
            state.SkipWithError("the canvas was not shown");
            break;
        }
        state.ResumeTiming();
        const Stopwatch watch;
        if (!online->rig.quit()) {
            state.SkipWithError("the quit did not end");
            break;
        }
        wall += watch.wallMs();
        ++n;
        state.PauseTiming();
        online.reset();
        state.ResumeTiming();
    }
    if (n) figures.quitAfterSignInMs = wall / n;
}
BENCHMARK(BM_QuitAfterSignIn)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

void report(const RatioReporter &)
{
    shared20k.reset();
    const auto at = [](const std::map<int, double> &m, int k) { return m.count(k) ? m.at(k) : -1.0; };
    const double small = at(figures.signInMs, 5000), large = at(figures.signInMs, 20000);
    std::printf("sign-in to a settled canvas: 5k %.0f ms (cpu %.0f), 20k %.0f ms (cpu %.0f)\n", small,
                at(figures.signInCpuMs, 5000), large, at(figures.signInCpuMs, 20000));
    printFigure("sign-in to settled canvas 20k / 5k", small > 0 && large > 0 ? large / small : -1, "", 5);
    printFigure("sign-in to settled canvas at 20k", large, "ms", 2000);
    printFigure("cards rebuilt per last-note answer", figures.cardsPerAnswer, "cards", 1);
    std::printf("last-note answers at 5k: %d\n", figures.answers);
    printFigure("task:updated applied at 20k", figures.taskUpdatedCpuMs, "ms cpu", 2);
    std::printf("task:updated at 20k: the slowest of the events %.2f ms cpu\n", figures.taskUpdatedWorstMs);
    printFigure("click answered during 50 events a second at 20k", figures.clickWorstMs, "ms", 100);
    std::printf("click median %.1f ms over %d events\n", figures.clickMedianMs, figures.clickEvents);
    printFigure("offline restart to settled canvas at 20k", figures.restartCpuMs, "ms cpu", 2000);
    printFigure("offline restart / decoding the snapshot alone at 20k",
                figures.restartCpuMs > 0 && figures.decodeCpuMs > 0 ? figures.restartCpuMs / figures.decodeCpuMs : -1, "",
                3);
    std::printf("offline restart wall %.0f ms, snapshot decode %.0f ms cpu\n", figures.restartMs, figures.decodeCpuMs);
    printFigure("quit at 50k", figures.quitMs, "ms", 1000);
    printFigure("quit at 50k just after the sign-in showed the canvas", figures.quitAfterSignInMs, "ms", 1000);
}

} // namespace

int main(int argc, char **argv) { return runStartupBenchmarks(argc, argv, [] {}, report); }
