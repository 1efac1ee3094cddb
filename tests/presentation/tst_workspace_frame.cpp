// The workspace frame: widths against the bars, insets, the view table, the top links and the
// compact navigation, the drain of outside actions, the shared-timer share and unsaved work.

#include "shell_rig.h"

#include "app/core/shared_completion.h"
#include "app/data/realtime_stream.h"
#include "engine/encodable_value.h"
#include "features/agents/agents_feature.h"
#include "app/presentation/zidurez_app/compact_nav.h"
#include "app/presentation/zidurez_app/top_bar.h"
#include "app/presentation/zidurez_app/views.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/state/external_actions.h"
#include "app/state/shared_timer_share.h"
#include "app/state/unsaved_work.h"

#include <QTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// A signed-in demo frame in a root window that carries the design kit's environment.
struct FrameRig {
    // Declared first so that it is destroyed last: the window and the frame under it go while the
    // context and the controller they were given still exist.
    ShellRig shell;
    std::unique_ptr<QWidget> window;
    // Not owned here. The window is passed as the frame's parent and takes it along when it is
    // destroyed.
    WorkspaceFrame *frame = nullptr;

    // Signs in before the frame is built, installs the environment on the window before anything
    // is created under it, and sets the size before showing, so the first visible layout already
    // has the width under test.
    explicit FrameRig(int width)
    {
        ZidurezController &controller = shell.demo();
        shell.run(controller.login(QString(), QString()));
        window = std::make_unique<QWidget>();
        shell.context->environment().install(window.get());
        frame = new WorkspaceFrame(shell.context.get(), &controller, true, window.get());
        resize(width);
        window->show();
        shell.settle();
    }
    // The window has no layout, so the frame does not follow it and both are resized by hand.
    // Settling afterwards lets the bars react before a test reads them.
    void resize(int width)
    {
        window->resize(width, 800);
        frame->resize(width, 800);
        shell.settle();
    }
    ExternalActions &actions() { return shell.context->externalActions(); }
    // Builds a message as an outside source would send it. Without a text the key is left out
    // altogether, which differs from an empty text. The result is what the queue's submit
    // returned, so a test can verify acceptance apart from execution.
    bool submit(const char *id, const char *kind, std::optional<QString> text = std::nullopt)
    {
        zengine::ValueMap message;
        message.insert(QStringLiteral("id"), QString::fromLatin1(id));
        message.insert(QStringLiteral("kind"), QString::fromLatin1(kind));
        if (text) message.insert(QStringLiteral("text"), *text);
        return actions().submit(message);
    }
};

// Stands in for the shared timer and writes each call into a log that lives outside it, so the
// order of calls can be read, "dispose" included, after the timer itself is gone.
class FakeTimer : public SharedTimerService {
public:
    explicit FakeTimer(QList<QString> *log) : m_log(log) {}
    void setLifecycle(zengine::AppLifecycleState state) override { *m_log << "lifecycle:" + zengine::lifecycleStateName(state); }
    void applyRemote(const ApiEvent &event) override { *m_log << "event:" + event.event; }
    // The co_return makes this a coroutine that finishes without suspending. A QCoro task starts
    // running when it is called, so "start" is in the log by the time the call returns.
    QCoro::Task<> start() override
    {
        *m_log << QStringLiteral("start");
        co_return;
    }
    void dispose() override { *m_log << QStringLiteral("dispose"); }

private:
    // Borrowed from the test, which must keep the list alive longer than the timer.
    QList<QString> *m_log;
};

} // namespace

class TestWorkspaceFrame : public QObject {
    Q_OBJECT

private slots:
    // The rows sit on both sides of the two edges. From 639 to 640 the compact bar and its 90 at
    // the bottom go away; from 1023 to 1024 the top bar grows from 60 to 68.
    void widthsAgainstTheBars_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("bottom");
        QTest::newRow("639") << 639 << true << 60.0 << 90.0;
        QTest::newRow("640") << 640 << false << 60.0 << 0.0;
        QTest::newRow("1023") << 1023 << false << 60.0 << 0.0;
        QTest::newRow("1024") << 1024 << false << 68.0 << 0.0;
    }
    void widthsAgainstTheBars()
    {
        QFETCH(int, width);
        FrameRig rig(width);
        QFETCH(bool, compact);
        QFETCH(double, top);
        QFETCH(double, bottom);
        QCOMPARE(rig.frame->compactOverlay()->isVisible(), compact);
        // Tabs and the compact bar exclude each other: at 639 the bar is there and the tabs are
        // off, at 640 it is the other way round.
        QCOMPARE(rig.frame->tabsEnabled(), width >= 640);
        QCOMPARE(rig.frame->topBarHeight(), top);
        QCOMPARE(rig.frame->bottomReserve(), bottom);
        // With no inline form busy, the page's inset is exactly the room reserved for the bar: 90
        // at 639 and 0 in the other rows.
        QCOMPARE(rig.frame->pageBottomInset(), bottom);
        QCOMPARE(rig.frame->topOverlay()->bar()->moreLink()->isVisibleTo(rig.frame), width >= 640);
    }

    // At 600 the other views would have a top bar of 60 and a compact bar with 90 reserved, so the
    // zeros here come from the view and not from the width.
    void focusBoardHasNoBars()
    {
        FrameRig rig(600);
        rig.frame->setCurrentView(WorkspaceView::focus);
        QCOMPARE(rig.frame->topBarHeight(), 0.0);
        QCOMPARE(rig.frame->bottomReserve(), 0.0);
        QVERIFY(!rig.frame->topOverlay()->isVisible());
        QVERIFY(!rig.frame->compactOverlay()->isVisible());
    }

    void agentsAndGraphShowTheCanvas()
    {
        FrameRig rig(1200);
        for (const int view : {WorkspaceView::agents, WorkspaceView::graph}) {
            rig.frame->setCurrentView(view);
            // The view number is agents or graph, yet the page is the one numbered 0, the
            // canvas's, and no link in the bar claims to be the current one.
            QCOMPARE(rig.frame->page()->objectName(), QStringLiteral("view-page-0"));
            for (TopLink *link : rig.frame->topOverlay()->bar()->links()) QVERIFY(!link->active());
            QVERIFY(!rig.frame->topOverlay()->bar()->moreLink()->active());
        }
        // The agents feature notifying takes the frame back to the canvas itself.
        rig.frame->setCurrentView(WorkspaceView::graph);
        // No settling follows, so the frame has to change its view inside the notification itself.
        rig.shell.context->agents().notifyListeners();
        QCOMPARE(rig.frame->currentView(), WorkspaceView::canvas);

        // Below 640, so that the compact bar is the one on show for the next checks.
        rig.resize(600);
        rig.frame->setCurrentView(WorkspaceView::agents);
        CompactNavBar *bar = rig.frame->compactOverlay()->bar();
        // Tests for an empty optional. Slot 0 would be a highlighted slot and would fail here,
        // although its number is zero.
        QVERIFY(!bar->highlightedSlot());
        QCOMPARE(bar->pillOpacity(), 0.0);
    }

    // Walks up through the widths on one frame. At 700 the current view's link alone has its
    // label, at 900 all have; search is a button up to 1000 and a field of 196 at 1100. The exact
    // edges between these widths are not fixed here.
    void topLinkLabelsAndSearchByWidth()
    {
        FrameRig rig(700);
        rig.frame->setCurrentView(WorkspaceView::calendar);
        for (TopLink *link : rig.frame->topOverlay()->bar()->links())
            QCOMPARE(link->labelShown(), link->view() == WorkspaceView::calendar);
        QCOMPARE(rig.frame->topOverlay()->bar()->searchControl()->objectName(), QStringLiteral("search-button"));
        rig.resize(900);
        for (TopLink *link : rig.frame->topOverlay()->bar()->links()) QVERIFY(link->labelShown());
        rig.resize(1000);
        QCOMPARE(rig.frame->topOverlay()->bar()->searchControl()->objectName(), QStringLiteral("search-button"));
        rig.resize(1100);
        QCOMPARE(rig.frame->topOverlay()->bar()->searchControl()->objectName(), QStringLiteral("search-field"));
        QCOMPARE(rig.frame->topOverlay()->bar()->searchControl()->width(), 196);

        // A secondary view is what the "More" link stands for.
        rig.frame->setCurrentView(WorkspaceView::archive);
        // The same link object is read after each change of view below, so it has to be relabelled
        // in place rather than replaced.
        TopLink *more = rig.frame->topOverlay()->bar()->moreLink();
        QCOMPARE(more->label(), QStringLiteral("Archive"));
        QVERIFY(more->active());
        rig.frame->setCurrentView(WorkspaceView::people);
        QCOMPARE(more->label(), QStringLiteral("People"));
        rig.frame->setCurrentView(WorkspaceView::canvas);
        QCOMPARE(more->label(), QStringLiteral("More"));
        QVERIFY(!more->active());

        // The avatar shows the demo user's initial.
        const QString name = rig.frame->controller()->user()->name().trimmed();
        // The name is trimmed first, since a leading space would otherwise become the initial.
        QCOMPARE(rig.frame->topOverlay()->bar()->avatar()->initial(), name.left(1).toUpper());
    }

    // Slot 4 is the last item and takes the label of a view without a slot of its own: "Docs"
    // while documents show, "More" again once slot 0 has brought the canvas back.
    void compactMoreStandsForItsView()
    {
        FrameRig rig(500);
        rig.frame->setCurrentView(WorkspaceView::documents);
        CompactNavBar *bar = rig.frame->compactOverlay()->bar();
        QCOMPARE(bar->items().at(4)->label(), QStringLiteral("Docs"));
        QVERIFY(bar->items().at(4)->active());
        QCOMPARE(bar->highlightedSlot(), std::optional<int>(4));
        QTest::mouseClick(bar->items().at(0), Qt::LeftButton);
        QCOMPARE(rig.frame->currentView(), WorkspaceView::canvas);
        QCOMPARE(bar->highlightedSlot(), std::optional<int>(0));
        QCOMPARE(bar->items().at(4)->label(), QStringLiteral("More"));

        // While the canvas's inline form is busy the items do not react; search still does.
        rig.frame->setInlineFormBusy(true);
        // The view staying on the canvas shows that the click was dropped.
        QTest::mouseClick(bar->items().at(1), Qt::LeftButton);
        QCOMPARE(rig.frame->currentView(), WorkspaceView::canvas);
        QVERIFY(rig.frame->compactOverlay()->searchButton()->isActive());
        // The canvas's page keeps at least the compact bar's room at the bottom.
        QVERIFY(rig.frame->pageBottomInset() >= 90);
    }

    // Quick open is replaced by a presenter that stays open until the test closes it, and the task
    // form by a counter. Four actions and two key presses then show what waits, what is carried
    // out and with which text.
    void drainCarriesOutOneActionAtATime()
    {
        FrameRig rig(1200);
        QList<std::optional<QString>> quickOpens;
        int forms = 0;
        // The gate of the latest quick open. Completing it resumes the presenter, which is how the
        // frame learns that quick open has closed.
        std::shared_ptr<SharedCompletion<void>> closeQuick;
        rig.frame->setQuickOpenPresenter([&](WorkspaceFrame *, std::optional<QString> text) -> QCoro::Task<> {
            quickOpens << text;
            // The coroutine keeps its own reference to the gate, so it stays valid while awaited
            // whatever happens to closeQuick.
            auto gate = std::make_shared<SharedCompletion<void>>();
            closeQuick = gate;
            co_await *gate;
        });
        rig.frame->setTaskFormPresenter([&](WorkspaceFrame *) -> QCoro::Task<> {
            ++forms;
            co_return;
        });

        QVERIFY(rig.submit("a1", "search", QStringLiteral("budget")));
        rig.shell.settle();
        QCOMPARE(quickOpens.size(), 1);
        QCOMPARE(quickOpens.at(0), std::optional<QString>(QStringLiteral("budget")));
        QVERIFY(rig.frame->quickOpenShowing());

        // While quick open shows, an action waits; closing quick open carries it out.
        QVERIFY(rig.submit("a2", "create_task"));
        rig.shell.settle();
        QCOMPARE(forms, 0);
        // Accepted but still queued: the action is not lost while quick open blocks it.
        QVERIFY(rig.actions().hasPending());
        closeQuick->complete();
        rig.shell.settle();
        QCOMPARE(forms, 1);
        QVERIFY(!rig.actions().hasPending());

        // A task text from outside goes to quick open for the user to choose; nothing is created.
        const qsizetype tasks = rig.frame->controller()->tasks().size();
        QVERIFY(rig.submit("a3", "create_task", QStringLiteral("Call the bank")));
        rig.shell.settle();
        QCOMPARE(quickOpens.size(), 2);
        QCOMPARE(quickOpens.at(1), std::optional<QString>(QStringLiteral("Call the bank")));
        // The count from before the action is unchanged, so the text was offered and not turned
        // into a task.
        QCOMPARE(rig.frame->controller()->tasks().size(), tasks);
        closeQuick->complete();
        rig.shell.settle();

        // Command-O while quick open shows does nothing.
        QVERIFY(rig.submit("a4", "search"));
        rig.shell.settle();
        QCOMPARE(quickOpens.size(), 3);
        QTest::keyClick(rig.frame, Qt::Key_O, Qt::ControlModifier);
        // Still 3, the search of "a4" being the third. The same key after closing makes it 4,
        // which shows the key does reach the frame.
        QCOMPARE(quickOpens.size(), 3);
        closeQuick->complete();
        rig.shell.settle();
        QTest::keyClick(rig.frame, Qt::Key_O, Qt::ControlModifier);
        rig.shell.settle();
        QCOMPARE(quickOpens.size(), 4);
        // Opened from the keyboard there is no text at all, not an empty one.
        QCOMPARE(quickOpens.at(3), std::nullopt);
        // Closed like the others, so that no presenter is left suspended when the locals it
        // captured go away.
        closeQuick->complete();
        rig.shell.settle();
    }

    // Does not use FrameRig, which signs in and builds the frame in one go; here the action has to
    // be submitted before either has happened.
    void actionsBeforeSignInWaitForTheFrame()
    {
        ShellRig shell;
        ZidurezController &controller = shell.demo();
        zengine::ValueMap message{{QStringLiteral("id"), QStringLiteral("early")}, {QStringLiteral("kind"), QStringLiteral("search")},
                                  {QStringLiteral("text"), QStringLiteral("x")}};
        QVERIFY(shell.context->externalActions().submit(message));
        shell.run(controller.login(QString(), QString()));
        QWidget window;
        shell.context->environment().install(&window);
        QList<std::optional<QString>> opened;
        auto *frame = new WorkspaceFrame(shell.context.get(), &controller, true, &window);
        // Set right after construction and before events run, so the waiting action meets this
        // presenter while settling.
        frame->setQuickOpenPresenter([&](WorkspaceFrame *, std::optional<QString> text) -> QCoro::Task<> {
            opened << text;
            co_return;
        });
        shell.settle();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.at(0), std::optional<QString>(QStringLiteral("x")));
    }

    void sharedTimerLivesWhileAFrameHoldsIt()
    {
        ShellRig shell;
        ZidurezController &controller = shell.demo();
        SharedTimerShares shares;
        // Set before the first acquire, so that a new timer is told the current state. The log
        // then has to begin with "lifecycle:hidden", ahead of "start".
        shares.setLifecycleForTesting(zengine::AppLifecycleState::Hidden);
        QList<QString> log;
        int made = 0;
        // Counts how often a timer is really made: once for the first two acquires, and a second
        // time after both were released.
        const auto factory = [&]() -> std::unique_ptr<SharedTimerService> {
            ++made;
            return std::make_unique<FakeTimer>(&log);
        };
        SharedTimerShare *first = shares.acquire(controller, factory);
        SharedTimerShare *second = shares.acquire(controller, factory);
        QCOMPARE(first, second);
        QCOMPARE(made, 1);
        QCOMPARE(log.value(0), QStringLiteral("lifecycle:hidden"));
        QVERIFY(log.contains(QStringLiteral("start")));
        // One of two holders lets go, so the timer keeps running and the share stays listed. The
        // second release brings the count to zero and disposes of it.
        first->release();
        QVERIFY(!log.contains(QStringLiteral("dispose")));
        QCOMPARE(shares.size(), 1);
        second->release();
        QVERIFY(log.contains(QStringLiteral("dispose")));
        QCOMPARE(shares.size(), 0);
        // A later acquire makes a fresh timer.
        SharedTimerShare *again = shares.acquire(controller, factory);
        QCOMPARE(made, 2);
        again->release();
    }

    // Owners are told apart by address alone; the values of a and b play no part. Registering a
    // again replaces its entry, so the size stays 1 and unregistering hands back the second one.
    // An owner that was not registered gives an empty result.
    void unsavedWorkKeepsOneEntryPerOwner()
    {
        UnsavedWork work;
        int a = 0;
        int b = 0;
        auto first = work.registerOwner(&a);
        auto second = work.registerOwner(&a);
        QCOMPARE(work.size(), 1);
        QCOMPARE(work.unregister(&a), second);
        QVERIFY(first != second);
        QVERIFY(!work.unregister(&b));
        QCOMPARE(work.size(), 0);
    }
};

// Supplies the main function with the application object that widgets need. The include after it
// is required because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestWorkspaceFrame)
#include "tst_workspace_frame.moc"
