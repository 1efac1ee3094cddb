#include "engine/engine.h"
#include "engine/engine_view.h"
#include "engine/method_channel.h"
#include "engine/view_window.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <qcoro/qcorotimer.h>

#include <memory>

using namespace zengine;

Q_DECLARE_METATYPE(zengine::AppLifecycleState)

namespace {

// What a test application hangs on its engine: a counter answered on a channel of that engine.
class Counter : public QObject {
    Q_OBJECT

public:
    explicit Counter(Engine *engine)
        : QObject(engine), m_channel(engine->messenger(), QStringLiteral("test/counter"))
    {
        m_channel.setMethodCallHandler([this](const MethodCall &call) {
            if (call.method == QLatin1String("add")) {
                m_count += call.arguments ? call.arguments->toInt() : 1;
            }
            return MethodResult::success(Value(std::int64_t{m_count}));
        });
    }

private:
    MethodChannel m_channel;
    qint64 m_count = 0;
};

int g_entryRuns = 0;

void testEntry(Engine *engine)
{
    ++g_entryRuns;
    new Counter(engine);
    auto *label = new QLabel(engine->arguments().join(QLatin1Char(' ')));
    label->setObjectName(QStringLiteral("root"));
    engine->implicitView()->setContent(label);
}

void failingEntry(Engine *)
{
    throw std::runtime_error("broken");
}

// Makes no windows and refuses dialog windows.
class RefusingOwner final : public WindowingOwner {
public:
    ViewWindow *createRegularWindow(const QSize &, const QString &) override { return nullptr; }
    ViewWindow *createDialogWindow(QWidget *, const QSize &, const QString &) override
    {
        throw std::runtime_error("no dialog windows");
    }
};

qint64 add(Engine &engine, int amount)
{
    MethodChannel channel(engine.hostMessenger(), QStringLiteral("test/counter"));
    return QCoro::waitFor(channel.invokeMethod(QStringLiteral("add"), Value(amount))).valueOrThrow().toInt();
}

} // namespace

class TestEngine : public QObject {
    Q_OBJECT

private slots:
    void init() { g_entryRuns = 0; }

    void runsTheEntryPointOnce()
    {
        Engine engine(Engine::Options{{QStringLiteral("a"), QStringLiteral("b")}, {}, nullptr});
        QVERIFY(!engine.run(nullptr));
        QVERIFY(engine.run(&testEntry));
        QVERIFY(!engine.run(&testEntry));
        QCOMPARE(g_entryRuns, 1);
        auto *root = engine.implicitView()->findChild<QLabel *>(QStringLiteral("root"));
        QVERIFY(root);
        QCOMPARE(root->text(), QStringLiteral("a b"));
        QCOMPARE(Engine::of(root), &engine);
        QCOMPARE(engine.implicitView()->viewId(), 0);

        engine.shutdown();
        Engine late;
        late.shutdown();
        QVERIFY(!late.run(&testEntry));
    }

    void enginesKeepTheirStateApart()
    {
        Engine first;
        Engine second;
        first.run(&testEntry);
        second.run(&testEntry);
        QCOMPARE(g_entryRuns, 2);
        QCOMPARE(add(first, 5), 5);
        QCOMPARE(add(first, 2), 7);
        QCOMPARE(add(second, 1), 1);
        QCOMPARE(add(first, 0), 7);

        // What the application hung on an engine goes with it; the other engine is untouched.
        QPointer<Counter> counter = first.findChild<Counter *>();
        QVERIFY(counter);
        auto third = std::make_unique<Engine>();
        third->run(&testEntry);
        QPointer<Counter> thirdCounter = third->findChild<Counter *>();
        third.reset();
        QVERIFY(!thirdCounter);
        QCOMPARE(add(second, 1), 2);
    }

    void postFrameCallbacks()
    {
        Engine engine;
        QStringList order;
        engine.addPostFrameCallback([&]() {
            order << QStringLiteral("first");
            engine.addPostFrameCallback([&]() { order << QStringLiteral("next frame"); });
        });
        engine.addPostFrameCallback([&]() { order << QStringLiteral("second"); });
        QVERIFY(order.isEmpty()); // never inside the call that adds them
        QCoro::waitFor(engine.endOfFrame());
        QCoro::waitFor(engine.endOfFrame());
        QCOMPARE(order, (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("next frame")}));

        // A callback that throws does not stop the others.
        bool ran = false;
        engine.addPostFrameCallback([]() { throw std::runtime_error("boom"); });
        engine.addPostFrameCallback([&]() { ran = true; });
        QCoro::waitFor(engine.endOfFrame());
        QVERIFY(ran);
    }

    void lifecycleDerivation_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<int>("appState");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("active");
        QTest::addColumn<AppLifecycleState>("expected");
        QTest::newRow("not running") << false << int(Qt::ApplicationActive) << true << true << AppLifecycleState::Detached;
        QTest::newRow("front window") << true << int(Qt::ApplicationActive) << true << true << AppLifecycleState::Resumed;
        QTest::newRow("another window in front") << true << int(Qt::ApplicationActive) << true << false << AppLifecycleState::Inactive;
        QTest::newRow("application in background") << true << int(Qt::ApplicationInactive) << true << true << AppLifecycleState::Inactive;
        QTest::newRow("all windows hidden") << true << int(Qt::ApplicationActive) << false << false << AppLifecycleState::Hidden;
        QTest::newRow("application hidden") << true << int(Qt::ApplicationHidden) << true << false << AppLifecycleState::Hidden;
        QTest::newRow("suspended") << true << int(Qt::ApplicationSuspended) << true << true << AppLifecycleState::Paused;
    }

    void lifecycleDerivation()
    {
        QFETCH(bool, running);
        QFETCH(int, appState);
        QFETCH(bool, visible);
        QFETCH(bool, active);
        QFETCH(AppLifecycleState, expected);
        QCOMPARE(deriveLifecycleState(running, Qt::ApplicationState(appState), visible, active), expected);
    }

    void lifecycleFollowsTheWindow()
    {
        QWidget window;
        Engine engine;
        QCOMPARE(engine.lifecycleState(), AppLifecycleState::Detached);
        QSignalSpy changes(&engine, &Engine::lifecycleStateChanged);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(engine.implicitView());
        engine.run(&testEntry);
        QTRY_COMPARE(engine.lifecycleState(), AppLifecycleState::Hidden);

        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_COMPARE(engine.lifecycleState(), AppLifecycleState::Resumed);

        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTRY_COMPARE(engine.lifecycleState(), AppLifecycleState::Inactive);

        window.hide();
        QTRY_COMPARE(engine.lifecycleState(), AppLifecycleState::Hidden);
        engine.shutdown();
        QCOMPARE(engine.lifecycleState(), AppLifecycleState::Detached);
        QVERIFY(changes.count() >= 4);
        QCOMPARE(changes.last().at(0).value<AppLifecycleState>(), AppLifecycleState::Detached);
        QCOMPARE(lifecycleStateName(AppLifecycleState::Paused), QStringLiteral("paused"));
    }

    void viewWindows()
    {
        Engine engine;
        engine.run(&testEntry);
        QVERIFY(!engine.createViewWindow(QSize(640, 480), QStringLiteral("Zidurez")));

        engine.setMultiViewEnabled(true);
        QSignalSpy added(&engine, &Engine::viewAdded);
        QSignalSpy removed(&engine, &Engine::viewRemoved);
        QPointer<ViewWindow> window = engine.createViewWindow(QSize(640, 480), QStringLiteral("Zidurez"));
        QVERIFY(window);
        QCOMPARE(window->viewId(), 1);
        QCOMPARE(added.count(), 1);
        QCOMPARE(engine.view(1), window->view());
        QCOMPARE(window->view()->engine(), &engine);
        QCOMPARE(window->size(), QSize(640, 480));
        window->view()->setContent(new QLabel(QStringLiteral("second view")));
        window->show();

        // The application decides about a close request.
        QSignalSpy closeRequests(window.data(), &ViewWindow::closeRequested);
        window->close();
        QCOMPARE(closeRequests.count(), 1);
        QVERIFY(window->isVisible());
        window->destroyWindow();
        QTRY_VERIFY(!window);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.at(0).at(0).toLongLong(), 1);
        QVERIFY(!engine.view(1));

        // Nobody listening: a close request destroys the window.
        QPointer<ViewWindow> unattended = engine.createViewWindow(QSize(), QStringLiteral("Zidurez"));
        QCOMPARE(unattended->viewId(), 2);
        unattended->show();
        unattended->close();
        QTRY_VERIFY(!unattended);

        // Windows still open when the engine goes are taken down with it.
        QPointer<ViewWindow> leftOpen = engine.createViewWindow(QSize(), QStringLiteral("Zidurez"));
        leftOpen->show();
        engine.shutdown();
        QVERIFY(!engine.createViewWindow(QSize(), QStringLiteral("Zidurez")));
    }

    // The default owner makes dialog windows over their opener; another owner may refuse them, and
    // failures nobody waits for reach the error handler.
    void windowingOwnerAndErrorReports()
    {
        QWidget opener;
        Engine engine;
        QStringList reports;
        engine.setErrorHandler([&reports](const ErrorReport &report) { reports << report.context; });
        QVERIFY(engine.run(&failingEntry));
        QCOMPARE(reports, QStringList{QStringLiteral("the application's entry point failed")});

        QVERIFY(!engine.createDialogWindow(&opener, QSize(300, 200), QStringLiteral("Ask")));
        engine.setMultiViewEnabled(true);
        QPointer<ViewWindow> dialog = engine.createDialogWindow(&opener, QSize(300, 200), QStringLiteral("Ask"));
        QVERIFY(dialog);
        QCOMPARE(dialog->parentWidget(), &opener);
        QCOMPARE(dialog->windowType(), Qt::Dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Ask"));
        QCOMPARE(engine.view(dialog->viewId()), dialog->view());

        engine.setWindowingOwner(std::make_shared<RefusingOwner>());
        QVERIFY(!engine.createDialogWindow(&opener, QSize(300, 200), QStringLiteral("Ask")));
        QVERIFY(!engine.createViewWindow(QSize(300, 200), QStringLiteral("View")));
        QCOMPARE(reports.size(), 2);
        QCOMPARE(reports.last(), QStringLiteral("a dialog window could not be made"));
        // No owner brings back the engine's own.
        engine.setWindowingOwner(nullptr);
        QVERIFY(engine.createViewWindow(QSize(300, 200), QStringLiteral("View")));
    }

    void flushHandlersRunInOrderBeforeShutdown()
    {
        Engine engine;
        QStringList order;
        auto first = std::make_unique<QObject>();
        QObject second;
        QObject third;
        engine.addFlushHandler(first.get(), [&]() -> QCoro::Task<> {
            order.append(QStringLiteral("gone"));
            return QCoro::sleepFor(std::chrono::milliseconds(0));
        });
        engine.addFlushHandler(&second, [&]() -> QCoro::Task<> {
            order.append(QStringLiteral("fails"));
            throw std::runtime_error("disk full");
        });
        engine.addFlushHandler(&third, [&]() -> QCoro::Task<> {
            order.append(QStringLiteral("saves"));
            return QCoro::sleepFor(std::chrono::milliseconds(5));
        });
        first.reset();
        QCoro::waitFor(engine.flushPendingWork());
        QCOMPARE(order, (QStringList{QStringLiteral("fails"), QStringLiteral("saves")}));
    }

    void hostAndApplicationEndsArePaired()
    {
        Engine engine;
        QCOMPARE(engine.messenger()->peer(), engine.hostMessenger());
        QCOMPARE(engine.hostMessenger()->peer(), engine.messenger());
    }
};

QTEST_MAIN(TestEngine)
#include "tst_engine.moc"
