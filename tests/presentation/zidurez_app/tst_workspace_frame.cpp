// The workspace frame: widths against the bars and the tab strip, insets, the view table, the top
// links and the compact navigation, the tabs in the frame, the window reports and guards, the
// floating buttons, the drain of outside actions, the new-task form preset by the page that asks,
// the shared-timer share and unsaved work.

#include "../shell_rig.h"
#include "../window_pointer.h"
#include "support/language_check.h"

#include "app/core/detach.h"
#include "app/core/shared_completion.h"
#include "app/data/realtime_stream.h"
#include "engine/encodable_value.h"
#include "features/agents/agents_feature.h"
#include "app/data/fixture_repository.h"
#include "app/presentation/canvas/canvas_state.h"
#include "app/presentation/signals/ai_signals_fab.h"
#include "app/presentation/timers/shared_timer_views.h"
#include "app/state/signals/task_signals.h"
#include "app/presentation/canvas/canvas_view.h"
#include "app/presentation/focus/focus_board.h"
#include "app/presentation/quick_open/quick_open.h"
#include "app/presentation/canvas/group_card.h"
#include "app/presentation/focus/focus_column.h"
#include "app/presentation/forms/frame_forms.h"
#include "app/presentation/forms/task_form.h"
#include "app/presentation/flashcards/flashcards_screen.h"
#include "app/presentation/calendar/calendar_screen.h"
#include "app/presentation/documents/documents_screen.h"
#include "app/presentation/signals/archive_screen.h"
#include "app/presentation/signals/blockers_screen.h"
#include "app/presentation/zidurez_app/compact_nav.h"
#include "app/presentation/zidurez_app/frame_window.h"
#include "app/presentation/zidurez_app/tab_layer.h"
#include "app/presentation/task_tools/workspace_tab_bar.h"
#include "app/presentation/zidurez_app/top_bar.h"
#include "app/presentation/zidurez_app/view_pages.h"
#include "app/presentation/zidurez_app/views.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_mac_title_strip.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_popup.h"
#include "app/ui/mv_page.h"
#include "app/ui/mv_pressable.h"
#include "app/ui/mv_route.h"
#include "app/ui/mv_zoom_dock.h"
#include "app/ui/mv_select.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_label.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/state/task_tools/workflow_zen_prefs.h"
#include "app/state/external_actions.h"
#include "app/state/timers/shared_timer_share.h"
#include "app/state/timers/timer_platform_bridges.h"
#include "app/state/unsaved_work.h"
#include "app/l10n/app_locale_prefs.h"
#include "app/l10n/localization.h"

#include <QDir>
#include <QTextEdit>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWindow>
#include <QGraphicsOpacityEffect>
#include <QSignalSpy>
#include <QTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// A signed-in demo frame in a root window that carries the design kit's environment.
struct FrameRig {
    // Declared before window, so it is destroyed after it: the frame, a child of window, goes
    // while the context it was built with still exists. Changing the order of these two fields
    // would tear the context down under a living frame.
    ShellRig shell;
    std::unique_ptr<QWidget> window;
    // Owned by window as its Qt child, never by this struct. A test may delete it early; window
    // then no longer lists it as a child, so it is not deleted twice. Set it to null after such a
    // delete if the rig is used further.
    WorkspaceFrame *frame = nullptr;

    // The order matters: the controller signs in first, then the environment and the frame window
    // are attached to the root widget, and the frame comes last, so that it finds them when it is
    // built. A frameWindow passed in must outlive the rig, because the frame takes its close hooks
    // off it on the way out; tests therefore declare the fake before the rig.
    explicit FrameRig(int width, FrameWindow *frameWindow = nullptr)
    {
        ZidurezController &controller = shell.demo();
        shell.run(controller.login(QString(), QString()));
        window = std::make_unique<QWidget>();
        shell.context->environment().install(window.get());
        FrameWindow::attach(window.get(), frameWindow);
        frame = new WorkspaceFrame(shell.context.get(), &controller, true, window.get());
        resize(width);
        window->show();
        shell.settle();
    }
    ZidurezController &controller() { return *shell.context->controller(); }
    // Builds the frame again over the same engine, as after a restart of the window.
    void rebuildFrame()
    {
        // The old frame is gone and the loop has settled before the new one is made, so the two
        // never exist side by side, and what the first one saved is there for the second to read.
        delete frame;
        shell.settle();
        frame = new WorkspaceFrame(shell.context.get(), &controller(), true, window.get());
        // No layout joins the frame to its window, so the new frame has to be given the size by
        // hand. It also needs its own show call, since a child made after its parent was shown
        // stays hidden.
        frame->resize(window->size());
        frame->show();
        shell.settle();
    }
    int stripBoxHeight()
    {
        // The clock moves on 400 ms before the height is read, so callers compare a height at rest
        // and not one on its way.
        shell.advance(std::chrono::milliseconds(400));
        // The box is used without a null check: it has to exist even when no strip is shown, and
        // then simply has height 0.
        return frame->findChild<QWidget *>(QStringLiteral("tab-strip-box"))->height();
    }
    // Opens the focus tab of the first demo group and makes it the active one. Tests that need the
    // home view with two tabs have to select the home tab again afterwards.
    void openGroupTab() { frame->tabs().openTab(WorkspaceTabKind::focus, controller().groups().at(0).id()); }
    void openTaskTab() { frame->tabs().openTaskTab(controller().tasks().at(0)); }
    void resize(int width)
    {
        // Window and frame are resized separately because nothing ties their sizes together. The
        // height stays 800 throughout, and floatingColumnInTheFrame counts on that when it works
        // out where the timer button stands.
        window->resize(width, 800);
        frame->resize(width, 800);
        shell.settle();
    }
    ExternalActions &actions() { return shell.context->externalActions(); }
    bool submit(const char *id, const char *kind, std::optional<QString> text = std::nullopt)
    {
        // The text key is left out when there is no text, which is different from sending an empty
        // one. For create_task this picks the path: without text the task form opens, with text
        // quick open receives it.
        zengine::ValueMap message;
        message.insert(QStringLiteral("id"), QString::fromLatin1(id));
        message.insert(QStringLiteral("kind"), QString::fromLatin1(kind));
        if (text) message.insert(QStringLiteral("text"), *text);
        return actions().submit(message);
    }
};

// A window as the view-window manager gives it to a frame.
class FakeFrameWindow : public FrameWindow {
public:
    explicit FakeFrameWindow(bool viewWindow) : m_viewWindow(viewWindow) {}
    // A fixed id is enough here, as a test has one such window at a time.
    int viewId() const override { return 3; }
    bool isViewWindow() const override { return m_viewWindow; }
    bool isKey() const override { return key; }
    // Null stands for a window that has no tabs store of its own to offer; the frame has to be
    // able to work with that answer.
    std::shared_ptr<WorkspaceTabsStore> tabsStore() override { return nullptr; }
    std::optional<int> seedPage() const override { return seed; }
    EntityWindows *entityWindows() override { return nullptr; }
    // Each report is appended rather than kept as the latest value, so a test can tell a title
    // sent once from the same title sent twice.
    void reportTitle(const QString &title) override { titles << title; }
    void reportPage(int page) override { pages << page; }
    void installCloseHooks(const void *owner, CloseGuard canClose, CloseGuard closeActiveTab) override
    {
        // The owner is remembered so that removeCloseHooks can check who is asking. The two guards
        // need "this->" because the parameters have the same names as the fields and would
        // otherwise be moved into themselves.
        hookOwner = owner;
        this->canClose = std::move(canClose);
        this->closeActiveTab = std::move(closeActiveTab);
    }
    void removeCloseHooks(const void *owner) override
    {
        // A caller that is not the present owner changes nothing. If a new frame has already put
        // its hooks in, the late removal by the old one leaves them in place.
        if (owner != hookOwner) return;
        hookOwner = nullptr;
        canClose = {};
        closeActiveTab = {};
    }

    // Read again at every isKey call, so a test can take the key status away from a frame that is
    // already running.
    bool key = true;
    // Has to be filled in before the rig is built to have an effect on the first view; left empty,
    // the frame starts on its own default.
    std::optional<int> seed;
    QStringList titles;
    QList<int> pages;
    const void *hookOwner = nullptr;
    CloseGuard canClose;
    CloseGuard closeActiveTab;

private:
    bool m_viewWindow;
};

// Writes each call as a line into a list that belongs to the test. The list lives outside the
// timer on purpose: "dispose" is written at the end of the timer's life and must still be readable
// once the timer is gone.
class FakeTimer : public SharedTimerService {
public:
    explicit FakeTimer(QList<QString> *log) : m_log(log) {}
    // The state's name goes behind a prefix, so a hidden state is logged as "lifecycle:hidden",
    // the very string sharedTimerLivesWhileAFrameHoldsIt compares with.
    void setLifecycle(zengine::AppLifecycleState state) override { *m_log << "lifecycle:" + zengine::lifecycleStateName(state); }
    void applyRemote(const ApiEvent &event) override { *m_log << "event:" + event.event; }
    QCoro::Task<> start() override
    {
        *m_log << QStringLiteral("start");
        // Makes this function a coroutine, which is what lets it return a QCoro task without
        // building one. The task is complete as soon as the line above has been logged.
        co_return;
    }
    void dispose() override { *m_log << QStringLiteral("dispose"); }

private:
    // Not owned; it has to stay valid until dispose has been called.
    QList<QString> *m_log;
};

// A page that counts the pointer events that reach it.
class PointerLog : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;
    int wheels = 0;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        ++presses;
        // Accepting ends the event here. Left ignored, a mouse press would travel on to the parent
        // widget, and the count would no longer show who took it.
        event->accept();
    }
    void wheelEvent(QWheelEvent *event) override
    {
        ++wheels;
        event->accept();
    }
};

// The demo controller with the server's confirmation of an offline creation in the test's hands.
class ConfirmingController : public ZidurezController {
public:
    using ZidurezController::ZidurezController;
    void confirm(const QString &tmpId, const QString &serverId)
    {
        // The id pair is stored before the listeners are told, because they look it up during the
        // notification. With the two lines swapped they would find nothing under the temporary id.
        m_creates.tmpIds.insert(tmpId, serverId);
        _notify();
    }
};

// Types `text` as the keyboard would: through the window to whatever has its focus.
void typeInto(QWidget *window, const QString &text)
{
    // The keys go to the native window, so Qt itself picks the widget with the focus, and a field
    // that failed to take it shows up as missing text. The text has to be Latin-1: toLatin1 turns
    // other characters into 0.
    for (const QChar c : text) QTest::keyClick(window->windowHandle(), c.toLatin1());
}

} // namespace

// Qt Test runs the private slots as tests in the order of their declaration. A slot whose name
// ends in _data is no test: it fills the table for the slot of the same name, which then runs once
// per row. The class has no fields, so no test hands state to the next through it; those that need
// a frame build a rig of their own.
class TestWorkspaceFrame : public QObject {
    Q_OBJECT

private slots:
    void widthsAgainstTheBars_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("bottom");
        // The page keeps clear of the shared timer's button too (above the compact bar when narrow).
        QTest::addColumn<double>("inset");
        // The rows sit on both sides of two limits. Between 639 and 640 the compact bar goes, and
        // its 90 at the bottom with it; between 1023 and 1024 the top bar grows from 60 to 68. The
        // inset drops from 158 to 138 at the first limit and does not move at the second.
        QTest::newRow("639") << 639 << true << 60.0 << 90.0 << 158.0;
        QTest::newRow("640") << 640 << false << 60.0 << 0.0 << 138.0;
        QTest::newRow("1023") << 1023 << false << 60.0 << 0.0 << 138.0;
        QTest::newRow("1024") << 1024 << false << 68.0 << 0.0 << 138.0;
    }
    void widthsAgainstTheBars()
    {
        QFETCH(int, width);
        FrameRig rig(width);
        QFETCH(bool, compact);
        QFETCH(double, top);
        QFETCH(double, bottom);
        QCOMPARE(rig.frame->compactOverlay()->isVisible(), compact);
        QCOMPARE(rig.frame->tabsEnabled(), width >= 640);
        QCOMPARE(rig.frame->topBarHeight(), top);
        QFETCH(double, inset);
        QCOMPARE(rig.frame->bottomReserve(), bottom);
        QCOMPARE(rig.frame->pageBottomInset(), inset);
        // The zoom pill of the view keeps above what the compact bar takes.
        MvNumber *lift = UiZoomDock::registry(rig.frame)->liftOf(MvMacWindow::viewIdOf(rig.frame));
        QCOMPARE(lift->value(), bottom);
        // isVisibleTo asks whether the link would show if the frame did, so the answer depends on
        // the layout for this width and not on the state of the window.
        QCOMPARE(rig.frame->topOverlay()->bar()->moreLink()->isVisibleTo(rig.frame), width >= 640);
        // The canvas shows its own invitations button from 768 wide; below, the top bar carries it.
        QCOMPARE(rig.frame->topOverlay()->bar()->invitationsButton()->isVisibleTo(rig.frame), width < 768);

        // One tab: no strip at any width; a second tab shows it from 640 wide, 40 high.
        QVERIFY(!rig.frame->tabBarVisible());
        // The strip needs both a second tab and the width. At 639 the box therefore still has
        // height 0 after the group tab is opened, while from 640 on it goes from 0 to 40.
        QCOMPARE(rig.stripBoxHeight(), 0);
        rig.openGroupTab();
        // selectTab takes the uid of a tab, not its position; 0 is the home tab here. The group
        // tab stays open in the background, so the count below is 2.
        rig.frame->tabs().selectTab(0);
        QCOMPARE(rig.frame->tabs().tabs().count(), 2);
        QCOMPARE(rig.frame->tabBarVisible(), width >= 640);
        QCOMPARE(rig.stripBoxHeight(), width >= 640 ? 40 : 0);
        QCOMPARE(rig.frame->tabs().tabBar()->isVisibleTo(rig.frame), width >= 640);
        // With the strip shown, the top overlay begins below it: its y equals the 40 of the strip,
        // so the two do not overlap.
        if (width >= 640) QCOMPARE(rig.frame->topOverlay()->y(), 40);

        // A frame that goes lets the pill down again.
        delete rig.frame;
        // Cleared so that nothing reaches the deleted frame through the rig while the loop
        // settles.
        rig.frame = nullptr;
        rig.shell.settle();
        // The number was fetched while the frame was alive and is read after its end, so it has to
        // belong to the registry and not to the frame. If the frame forgot to put it back, the
        // zoom pill would keep hovering above a bar that no longer exists: at 639 it would stay 90
        // up.
        QCOMPARE(lift->value(), 0.0);
    }

    void focusBoardHasNoBars()
    {
        // A narrow width is chosen because the compact bar would normally show there and take 90
        // at the bottom. Both reserves come out as 0, so the focus view wins over the width.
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
            // The name carries the number of the view whose page is shown, and 0 is the canvas.
            // The current view stays agents or graph all the same, which is why no top link, not
            // even "More", may light up for it.
            QCOMPARE(rig.frame->page()->objectName(), QStringLiteral("view-page-0"));
            for (TopLink *link : rig.frame->topOverlay()->bar()->links()) QVERIFY(!link->active());
            QVERIFY(!rig.frame->topOverlay()->bar()->moreLink()->active());
        }
        // The agents feature notifying takes the frame back to the canvas itself.
        rig.frame->setCurrentView(WorkspaceView::graph);
        // Notifying is enough, nothing about the feature has changed. The frame listens to it and
        // answers by setting the current view to the canvas, not merely by showing the canvas page
        // under another view as above.
        rig.shell.context->agents().notifyListeners();
        QCOMPARE(rig.frame->currentView(), WorkspaceView::canvas);

        rig.resize(600);
        rig.frame->setCurrentView(WorkspaceView::agents);
        CompactNavBar *bar = rig.frame->compactOverlay()->bar();
        // An empty slot is the compact bar's counterpart to the inactive links: there is nothing
        // to point at, so the highlight is also made fully transparent instead of resting on the
        // last item.
        QVERIFY(!bar->highlightedSlot());
        QCOMPARE(bar->pillOpacity(), 0.0);
    }

    void aSuppliedPageTakesItsViewWithTheInsets()
    {
        FrameRig rig(1200);
        int made = 0;
        // The factory gets the parent the page must have, and that parent owns it. The counter
        // shows how often the frame really asks for a page, which cannot be seen from the page
        // alone.
        ViewPages::of(rig.shell.context.get())->set(WorkspaceView::canvas, [&made](WorkspaceFrame *frame, QWidget *parent) {
            ++made;
            auto *page = new QWidget(parent);
            page->setObjectName(QStringLiteral("supplied-page"));
            // The frame is stored as a plain QObject pointer so that the property can be read back
            // and compared without registering a type for it.
            page->setProperty("frame", QVariant::fromValue(static_cast<QObject *>(frame)));
            return page;
        });
        // The frame started on the canvas and built that page before the factory was set. Leaving
        // and coming back makes it ask the table again; without the detour the old page would
        // still be there.
        rig.frame->setCurrentView(WorkspaceView::flow);
        rig.frame->setCurrentView(WorkspaceView::canvas);
        QWidget *page = rig.frame->page();
        QCOMPARE(page->objectName(), QStringLiteral("supplied-page"));
        QCOMPARE(page->property("frame").value<QObject *>(), static_cast<QObject *>(rig.frame));
        // The page carries its insets as values it can read, so it can lay its content out beneath
        // the bars. They are checked again after the resize below, since the same page must follow
        // the bars from 1200 down to 600.
        QCOMPARE(MvTopInset::of(page), rig.frame->topBarHeight());
        // Views nobody supplies keep their title page; a rebuild keeps the page it made.
        rig.frame->setCurrentView(WorkspaceView::flow);
        QCOMPARE(rig.frame->page()->objectName(), QStringLiteral("view-page-1"));
        rig.frame->setCurrentView(WorkspaceView::canvas);
        rig.frame->rebuild();
        // The count is 1 after the first arrival on the canvas and 2 after the second, because
        // this plain page was not kept while the flow was shown. The rebuild adds none; it would
        // be 3 if rebuilding asked the factory again.
        QCOMPARE(made, 2);
        rig.resize(600);
        QCOMPARE(MvTopInset::of(rig.frame->page()), rig.frame->topBarHeight());
        QCOMPARE(MvTopInset::bottomOf(rig.frame->page()), rig.frame->pageBottomInset());
    }

    void aPageAskedForWhileItIsMadeIsMadeOnce()
    {
        FrameRig rig(1200);
        int made = 0;
        // Work to be done in the middle of making the page. It stands in for a notification that
        // arrives while the factory is still running and calls back into the frame.
        std::function<void(WorkspaceFrame *)> during;
        ViewPages::of(rig.shell.context.get())->set(WorkspaceView::canvas, [&](WorkspaceFrame *frame, QWidget *parent) {
            ++made;
            // The hook is emptied before it runs. It calls back into the frame, and if that led to
            // the factory again, a hook still in place would start itself over without end.
            if (during) std::exchange(during, nullptr)(frame);
            auto *page = new QWidget(parent);
            page->setObjectName(QStringLiteral("supplied-page"));
            return page;
        });
        // Counts in the whole frame rather than looking at page(), so a second page left behind
        // somewhere in the widget tree is found as well.
        const auto pages = [&] { return rig.frame->findChildren<QWidget *>(QStringLiteral("supplied-page")).size(); };
        // A notification rebuilds the frame while its page is being made: one page.
        rig.frame->setCurrentView(WorkspaceView::flow);
        during = [](WorkspaceFrame *frame) { frame->rebuild(); };
        rig.frame->setCurrentView(WorkspaceView::canvas);
        // The rebuild came while the frame had no finished canvas page yet. It must neither start
        // a second one nor drop the one in progress: one call of the factory, one widget.
        QCOMPARE(made, 1);
        QCOMPARE(pages(), 1);
        QCOMPARE(rig.frame->page()->objectName(), QStringLiteral("supplied-page"));
        // Another view asked for meanwhile wins once the page is made.
        rig.frame->setCurrentView(WorkspaceView::flow);
        during = [](WorkspaceFrame *frame) { frame->setCurrentView(WorkspaceView::calendar); };
        rig.frame->setCurrentView(WorkspaceView::canvas);
        // The factory has run a second time, yet no supplied page remains. The page made for the
        // canvas is dropped when it is finished, because the calendar was asked for in the
        // meantime, and the page of the first round went when the flow was shown.
        QCOMPARE(made, 2);
        QCOMPARE(pages(), 0);
        QCOMPARE(rig.frame->currentView(), WorkspaceView::calendar);
        QCOMPARE(rig.frame->page()->objectName(), QStringLiteral("view-page-%1").arg(int(WorkspaceView::calendar)));
    }

    void topLinkLabelsAndSearchByWidth()
    {
        FrameRig rig(700);
        rig.frame->setCurrentView(WorkspaceView::calendar);
        // At 700 there is room for one label, and the link of the current view gets it; the others
        // show no text. At 900 every link has its label.
        for (TopLink *link : rig.frame->topOverlay()->bar()->links())
            QCOMPARE(link->labelShown(), link->view() == WorkspaceView::calendar);
        QCOMPARE(rig.frame->topOverlay()->bar()->searchControl()->objectName(), QStringLiteral("search-button"));
        rig.resize(900);
        for (TopLink *link : rig.frame->topOverlay()->bar()->links()) QVERIFY(link->labelShown());
        rig.resize(1000);
        // The search control has its own limit, apart from that of the labels: at 1000 it is still
        // a button while all labels show, and at 1100 it is a field 196 wide. It is asked for
        // again after each resize because it may be a different widget.
        QCOMPARE(rig.frame->topOverlay()->bar()->searchControl()->objectName(), QStringLiteral("search-button"));
        rig.resize(1100);
        QCOMPARE(rig.frame->topOverlay()->bar()->searchControl()->objectName(), QStringLiteral("search-field"));
        QCOMPARE(rig.frame->topOverlay()->bar()->searchControl()->width(), 196);

        // A secondary view is what the "More" link stands for.
        rig.frame->setCurrentView(WorkspaceView::archive);
        // The same link object is held through all the changes below, so the label has to change
        // on it in place: Archive, People and then back to More, which is active only while it
        // stands for a view.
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
        // The expected letter is taken from the trimmed name, so blanks in front of a name do not
        // count as its initial.
        QCOMPARE(rig.frame->topOverlay()->bar()->avatar()->initial(), name.left(1).toUpper());
    }

    void compactMoreStandsForItsView()
    {
        FrameRig rig(500);
        rig.frame->setCurrentView(WorkspaceView::documents);
        CompactNavBar *bar = rig.frame->compactOverlay()->bar();
        // Item 4 is the last of the compact bar and plays the part of "More". It takes on the
        // short label of the view it stands for and is highlighted like a normal item.
        QCOMPARE(bar->items().at(4)->label(), QStringLiteral("Docs"));
        QVERIFY(bar->items().at(4)->active());
        QCOMPARE(bar->highlightedSlot(), std::optional<int>(4));
        QTest::mouseClick(bar->items().at(0), Qt::LeftButton);
        QCOMPARE(rig.frame->currentView(), WorkspaceView::canvas);
        QCOMPARE(bar->highlightedSlot(), std::optional<int>(0));
        // The label has to fall back once a view with an item of its own is shown; otherwise two
        // items would seem to name the current place.
        QCOMPARE(bar->items().at(4)->label(), QStringLiteral("More"));

        // While the canvas's inline form is busy the items do not react; search still does.
        rig.frame->setInlineFormBusy(true);
        // The click is delivered to the item itself, and the view still does not change. So it is
        // the item that holds still while the form is busy, and nothing lying over it that catches
        // the click.
        QTest::mouseClick(bar->items().at(1), Qt::LeftButton);
        QCOMPARE(rig.frame->currentView(), WorkspaceView::canvas);
        QVERIFY(rig.frame->compactOverlay()->searchButton()->isActive());
        // The canvas's page keeps at least the compact bar's room at the bottom.
        QVERIFY(rig.frame->pageBottomInset() >= 90);
    }

    void narrowWindowWithATaskTabGoesHome()
    {
        FrameRig rig(1200);
        rig.openTaskTab();
        rig.shell.settle();
        WorkspaceTabNavigator &nav = rig.frame->tabs();
        QVERIFY(nav.tabs().active().isEntity());
        // Two separate things are watched from here on: what the tabs say is active, and whether
        // the frame shows an entity tab. They agree now and part for a moment after the resize.
        QVERIFY(rig.frame->entityTabShown());
        QVERIFY(nav.entityLayer()->isVisibleTo(rig.frame));
        QVERIFY(!rig.frame->topOverlay()->isVisibleTo(rig.frame));
        // A guarded pointer turns null if the page is deleted, so the comparison at the end cannot
        // be fooled by a new page.
        QPointer<QWidget> page = rig.frame->page();

        // The narrow frame shows the home view at once and selects the home tab one frame later.
        rig.frame->resize(600, 800);
        // The frame was resized directly and not through rig.resize, which would also settle the
        // loop and so skip the state checked here: the home view already shows while the task tab
        // is still the active one.
        QVERIFY(!rig.frame->entityTabShown());
        QVERIFY(!nav.entityLayer()->isVisibleTo(rig.frame));
        QVERIFY(nav.tabs().active().isEntity());
        rig.shell.settle();
        QVERIFY(nav.tabs().active().isHome());
        // Only the choice of tab changed. The task tab stays in the list, so its place is kept for
        // a wider window.
        QCOMPARE(nav.tabs().count(), 2);
        QVERIFY(rig.frame->compactOverlay()->isVisibleTo(rig.frame));
        // The view stack stayed built under the task tab: the same page is still there.
        QCOMPARE(rig.frame->page(), page.data());
    }

    void tabKeysReachTheNavigator()
    {
        FrameRig rig(1200);
        rig.openGroupTab();
        rig.openTaskTab();
        rig.shell.settle();
        WorkspaceTabs &tabs = rig.frame->tabs().tabs();
        QCOMPARE(tabs.count(), 3);
        // The order is home, group, task, and a newly opened tab becomes the active one, hence
        // index 2.
        QCOMPARE(tabs.activeIndex(), 2);
        QTest::keyClick(rig.frame, Qt::Key_Tab, Qt::ControlModifier);
        // Ctrl+Tab on the last of three tabs wraps round: from 2 to 0, not to 3.
        QCOMPARE(tabs.activeIndex(), 0);
        QTest::keyClick(rig.frame, Qt::Key_2, Qt::ControlModifier);
        // The number keys count from one, while the index counts from zero: Ctrl+2 selects index
        // 1, the group's tab.
        QCOMPARE(tabs.activeIndex(), 1);
        // The focus tab loads its group's board into the view state.
        QCOMPARE(rig.frame->currentView(), WorkspaceView::focus);
        QCOMPARE(rig.frame->focusGroupId(), std::optional<QString>(rig.controller().groups().at(0).id()));
        QTest::keyClick(rig.frame, Qt::Key_W, Qt::ControlModifier);
        rig.shell.settle();
        QCOMPARE(tabs.count(), 2);
        // Closing the active focus tab does not only remove it: the view state it had loaded is
        // replaced as well, so the frame is on the canvas and not on a board without a tab.
        QCOMPARE(rig.frame->currentView(), WorkspaceView::canvas);
        // Ctrl+O still reaches quick open after the tab keys.
        int quick = 0;
        // Replaces the real quick open with a counter that finishes at once. What matters is that
        // the shortcut arrives, not what opens.
        rig.frame->setQuickOpenPresenter([&](WorkspaceFrame *, std::optional<QString>) -> QCoro::Task<> {
            ++quick;
            co_return;
        });
        QTest::keyClick(rig.frame, Qt::Key_O, Qt::ControlModifier);
        rig.shell.settle();
        QCOMPARE(quick, 1);
    }

    void aTabSurvivesARestart()
    {
        FrameRig rig(1200);
        // Copied out before the frame is rebuilt, so the restored tab is compared with a value
        // that does not depend on it.
        const QString taskId = rig.controller().tasks().at(0).id();
        rig.openTaskTab();
        rig.shell.settle();
        // Shows that the tabs were really written to disk. Without this, tabs restored from
        // something still in memory could pass for ones that had been saved.
        QVERIFY(!QDir(rig.shell.dir.filePath(QStringLiteral("workspace_tabs"))).isEmpty());
        rig.rebuildFrame();
        WorkspaceTabs &tabs = rig.frame->tabs().tabs();
        QCOMPARE(tabs.count(), 2);
        QCOMPARE(tabs.tabs().at(1).kind, WorkspaceTabKind::task);
        QCOMPARE(tabs.tabs().at(1).entityId, taskId);
        QVERIFY(tabs.active().isEntity());
        // Restoring covers the active tab too: the new frame comes up with the task tab in front,
        // not with the home tab and a task tab behind it.
        QVERIFY(rig.frame->entityTabShown());
    }

    void viewWindowReportsTitleAndPage()
    {
        FakeFrameWindow window(true);
        // Set before the rig is built, because the frame picks its first view while it is made.
        // The lists below then have one entry each, so the default view was not reported on the
        // way.
        window.seed = WorkspaceView::calendar;
        FrameRig rig(1200, &window);
        QCOMPARE(rig.frame->currentView(), WorkspaceView::calendar);
        QCOMPARE(window.titles, QStringList{QStringLiteral("Calendar")});
        QCOMPARE(window.pages, QList<int>{WorkspaceView::calendar});
        // A focus tab reports its group's title and no page.
        rig.openGroupTab();
        rig.shell.settle();
        QCOMPARE(window.titles.last(), rig.controller().groups().at(0).title());
        // The list has not grown: a focus tab has a title worth showing but is not a page a view
        // window could be opened on again.
        QCOMPARE(window.pages, QList<int>{WorkspaceView::calendar});
        // Back home on another view: both change once.
        rig.frame->tabs().selectTab(0);
        rig.frame->setCurrentView(WorkspaceView::blockers);
        rig.shell.settle();
        QCOMPARE(window.titles.last(), QStringLiteral("Blockers"));
        // Two moves in a row, from the group tab to home and from there to another view, add a
        // single page. What counts is the state after the loop has settled, compared with the last
        // report.
        QCOMPARE(window.pages, (QList<int>{WorkspaceView::calendar, WorkspaceView::blockers}));
        const qsizetype reported = window.titles.size();
        // A rebuild without any change must send nothing, or every notification from the
        // controller would set the window title again.
        rig.frame->rebuild();
        rig.shell.settle();
        QCOMPARE(window.titles.size(), reported);

        // Keys act only in the key window.
        window.key = false;
        // The tab at index 1 is made active by its uid first, so that Ctrl+1 would have something
        // to change. The index stays 1 because the fake window now says it is not the key window.
        rig.frame->tabs().selectTab(rig.frame->tabs().tabs().tabs().at(1).uid);
        QTest::keyClick(rig.frame, Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(rig.frame->tabs().tabs().activeIndex(), 1);
    }

    void mainWindowReportsNothingAndGuardsItsClose()
    {
        FakeFrameWindow window(false);
        {
            FrameRig rig(1200, &window);
            rig.openGroupTab();
            rig.shell.settle();
            QVERIFY(window.titles.isEmpty());
            QVERIFY(window.pages.isEmpty());
            // The hooks are registered under the frame's own address, which is what later allows
            // the frame, and no one else, to take them off.
            QCOMPARE(window.hookOwner, static_cast<const void *>(rig.frame));
            QVERIFY(window.canClose());
            rig.frame->setInlineFormBusy(true);
            // A busy inline form makes the guard refuse the close, and the user is told why: the
            // refusal puts up a toast in the same step.
            QVERIFY(!window.canClose());
            QVERIFY(rig.shell.context->environment().toastSlot().widget);
            rig.frame->setInlineFormBusy(false);
            // The window menu's close command closes the active focus tab, then the window.
            QVERIFY(window.closeActiveTab());
            QCOMPARE(rig.frame->tabs().tabs().count(), 1);
            QVERIFY(!window.closeActiveTab());
            delete rig.frame;
            // The frame removes its hooks while it is being deleted. The guards belong to the
            // frame, so calling one afterwards would reach into a destroyed object.
            QVERIFY(!window.hookOwner);
            QVERIFY(!window.canClose);
        }
    }

    void floatingSlotAndReserve_data()
    {
        QTest::addColumn<bool>("tabsWide");
        QTest::addColumn<int>("view");
        QTest::addColumn<bool>("zen");
        QTest::addColumn<bool>("zenTimer");
        QTest::addColumn<bool>("ai");
        QTest::addColumn<bool>("urgent");
        QTest::addColumn<double>("bottom");
        QTest::addColumn<bool>("timer");
        QTest::addColumn<double>("reserve");
        // The reserves add up as bottom, plus 62 for the timer, 44 for each other button, 10
        // between buttons and 12 on top. Timer only: 64 + 62 + 12 = 138. All three: 64 + 62 + 10 +
        // 44 + 10 + 44 + 12 = 246. Nothing shown: 64 + 12 = 76.
        QTest::newRow("wide, timer only") << true << 0 << false << false << false << false << 64.0 << true << 138.0;
        QTest::newRow("wide, all three") << true << 0 << false << false << true << true << 64.0 << true << 246.0;
        QTest::newRow("wide, zen hides the timer") << true << 1 << true << false << false << false << 64.0 << false << 76.0;
        QTest::newRow("wide, zen keeps the timer") << true << 1 << true << true << false << false << 64.0 << true << 138.0;
        // The narrow focus board has no compact bar and no timer, so the column starts at 12: 12 +
        // 44 + 12 = 68. On the narrow canvas it starts at 84, above the bar, and the sum is 84 +
        // 62 + 10 + 44 + 12 = 212.
        QTest::newRow("narrow focus, urgent") << false << 2 << false << false << false << true << 12.0 << false << 68.0;
        QTest::newRow("narrow canvas, ai") << false << 0 << false << false << true << false << 84.0 << true << 212.0;
    }
    void floatingSlotAndReserve()
    {
        QFETCH(bool, tabsWide);
        QFETCH(int, view);
        QFETCH(bool, zen);
        QFETCH(bool, zenTimer);
        QFETCH(bool, ai);
        QFETCH(bool, urgent);
        const FloatingSlot slot = floatingSlot(tabsWide, view, zen, zenTimer);
        QTEST(slot.bottom, "bottom");
        QTEST(slot.timer, "timer");
        QCOMPARE(slot.side, 16.0);
        // The second argument is true in every row, also where the slot gives the timer no place.
        // The reserve of 76 for the row in which zen hides the timer shows that the slot has the
        // last word.
        QTEST(floatingReserve(slot, true, ai, urgent), "reserve");
    }

    void zenModeHoldsOnlyOnTheFlowsHomeTab()
    {
        FrameRig rig(1200);
        // A second tab is opened so that there is a strip for zen mode to hide; with one tab it
        // would be absent anyway and the check would prove nothing.
        rig.openGroupTab();
        rig.frame->tabs().selectTab(rig.frame->tabs().tabs().home().uid);
        rig.frame->setCurrentView(WorkspaceView::flow);
        QVERIFY(rig.frame->tabBarVisible());
        rig.frame->setZenMode(true);
        QVERIFY(rig.frame->zenActive());
        QVERIFY(!rig.frame->tabBarVisible());
        // The height is 0 at once, although the bar itself is still fading: the page gets its room
        // at the start of the change and not at the end.
        QCOMPARE(rig.frame->topBarHeight(), 0.0);
        // The bar fades out over 300 ms.
        rig.shell.advance(std::chrono::milliseconds(320));
        QVERIFY(!rig.frame->topOverlay()->isVisible());
        // The zen preference decides whether the timer keeps its place.
        QVERIFY(rig.frame->floatingSlotNow().timer);
        rig.shell.context->workflowZen().setShowTimer(false);
        QVERIFY(!rig.frame->floatingSlotNow().timer);

        // Another view takes zen out of force and keeps the mode for the way back.
        rig.frame->setCurrentView(WorkspaceView::calendar);
        // zenActive and zenMode are two things. The mode is what the user switched on and survives
        // the visit to the calendar; it is active only while the flow is shown on the home tab.
        QVERIFY(!rig.frame->zenActive());
        QVERIFY(rig.frame->topBarHeight() > 0);
        rig.frame->setCurrentView(WorkspaceView::flow);
        QVERIFY(rig.frame->zenActive());

        // Escape first clears the Flow's selection, then leaves zen mode.
        bool selected = true;
        // The clearer tells whether it had anything to clear. Here std::exchange returns true the
        // first time and false from then on, so the first Escape is spent on the selection and the
        // second one reaches the mode.
        rig.frame->setZenSelectionClearer([&selected] { return std::exchange(selected, false); });
        QTest::keyClick(rig.frame, Qt::Key_Escape);
        QVERIFY(!selected);
        QVERIFY(rig.frame->zenMode());
        QTest::keyClick(rig.frame, Qt::Key_Escape);
        QVERIFY(!rig.frame->zenMode());
        QVERIFY(rig.frame->tabBarVisible());
    }

    // Zen mode fades the bars out while they slide off the page's edge, the top bar up and the
    // compact bar down; from the first moment a click where a bar fades reaches the page under it,
    // and leaving zen brings the bars back the same way, taking the pointer at once.
    void zenFadesTheBarsOutAndBack_data()
    {
        QTest::addColumn<int>("width");
        // With reduced motion there is no fade to wait for, so that row takes a path of its own in
        // the test: no time passes between the switch and the checks.
        QTest::addColumn<bool>("reduced");
        QTest::newRow("wide: top bar") << 1200 << false;
        QTest::newRow("narrow: top and compact bars") << 500 << false;
        QTest::newRow("reduced motion: at once") << 500 << true;
    }
    void zenFadesTheBarsOutAndBack()
    {
        QFETCH(int, width);
        QFETCH(bool, reduced);
        FrameRig rig(width);
        rig.shell.context->environment().setReducedMotion(reduced);
        PointerLog *log = nullptr;
        // The factory hands the page it makes to the test by writing to the captured pointer. That
        // pointer is null until the flow is first shown, which is why the view is switched before
        // it is used.
        ViewPages::of(rig.shell.context.get())->set(WorkspaceView::flow, [&log](WorkspaceFrame *, QWidget *parent) {
            log = new PointerLog(parent);
            return log;
        });
        rig.frame->setCurrentView(WorkspaceView::flow);
        rig.shell.settle();
        QVERIFY(log);
        TopOverlay *top = rig.frame->topOverlay();
        CompactOverlay *compact = rig.frame->compactOverlay();
        const bool narrow = width < 640;
        QCOMPARE(compact->isVisible(), narrow);
        const int topY = top->y();
        const int compactY = compact->y();
        const auto opacity = [](QWidget *overlay) {
            // Gives the lowest opacity among the enabled effects inside an overlay, and 1 when
            // there are none. An overlay at rest may have its effects switched off or missing, and
            // both count as fully visible.
            double least = 1;
            for (auto *effect : overlay->findChildren<QGraphicsOpacityEffect *>())
                if (effect->isEnabled()) least = std::min(least, effect->opacity());
            return least;
        };
        QWidget *avatar = top->bar()->avatar();
        // Both points are taken before zen starts, in window coordinates. The bars move as they
        // fade, so a position worked out later would follow the bar instead of marking where the
        // user saw it.
        const QPoint onAvatar = avatar->mapTo(rig.window.get(), avatar->rect().center());
        QWidget *compactSearch = compact->searchButton();
        const QPoint onCompactSearch = compactSearch->mapTo(rig.window.get(), compactSearch->rect().center());

        if (reduced) {
            rig.frame->setZenMode(true);
            QVERIFY(!top->isVisible());
            QVERIFY(!compact->isVisible());
            rig.frame->setZenMode(false);
            QVERIFY(top->isVisible());
            QVERIFY(compact->isVisible());
            QCOMPARE(opacity(top), 1.0);
            // The search button must be found at its old place straight away, which shows that an
            // overlay brought back without a fade also takes the pointer again.
            QCOMPARE(rig.window->childAt(onCompactSearch), compactSearch);
            return;
        }
        rig.frame->setZenMode(true);
        // Halfway through the 300 ms fade. The wide range from 0.1 to 0.9 leaves room for the
        // shape of the easing; it only has to be neither the start nor the end.
        rig.shell.advance(std::chrono::milliseconds(150));
        QVERIFY(top->isVisible());
        QVERIFY(opacity(top) > 0.1 && opacity(top) < 0.9);
        QVERIFY(top->y() < topY);
        // The click goes to the native window so that Qt looks for the widget under the point.
        // Sent to the avatar or to the page directly, it would say nothing about which of them
        // lies in the pointer's way.
        QTest::mouseClick(rig.window->windowHandle(), Qt::LeftButton, {}, onAvatar);
        QCOMPARE(log->presses, 1);
        if (narrow) {
            QVERIFY(compact->isVisible());
            QVERIFY(opacity(compact) > 0.1 && opacity(compact) < 0.9);
            QVERIFY(compact->y() > compactY);
            QTest::mouseClick(rig.window->windowHandle(), Qt::LeftButton, {}, onCompactSearch);
            QCOMPARE(log->presses, 2);
        }
        // 150 and 200 make 350 ms, past the end of the fade. Only then may the overlays be hidden;
        // earlier they would vanish in mid-movement.
        rig.shell.advance(std::chrono::milliseconds(200));
        QVERIFY(!top->isVisible());
        QVERIFY(!compact->isVisible());

        rig.frame->setZenMode(false);
        rig.shell.advance(std::chrono::milliseconds(150));
        QVERIFY(top->isVisible());
        QVERIFY(opacity(top) > 0.1 && opacity(top) < 0.9);
        QWidget *hit = rig.window->childAt(onAvatar);
        // The widget found may be the avatar or a part inside it; either means the bar has the
        // pointer again, although it is still only half faded in.
        QVERIFY(hit == avatar || avatar->isAncestorOf(hit));
        QCOMPARE(compact->isVisible(), narrow);
        if (narrow) QCOMPARE(rig.window->childAt(onCompactSearch), compactSearch);
        rig.shell.advance(std::chrono::milliseconds(200));
        QCOMPARE(opacity(top), 1.0);
        // The overlay has to land exactly where it started. A small rest from the slide would add
        // up each time zen mode is switched on and off.
        QCOMPARE(top->y(), topY);
        if (narrow) {
            QCOMPARE(opacity(compact), 1.0);
            QCOMPARE(compact->y(), compactY);
        }
    }

    void floatingColumnInTheFrame()
    {
        FrameRig rig(1200);
        // The frame installs the shared timer's button; the column and the page keep room for it.
        FloatingButtons *column = rig.frame->floatingButtons();
        auto *timer = qobject_cast<SharedTimerButton *>(column->button(FloatingButtons::Button::timer));
        QVERIFY(timer);
        QCOMPARE(rig.frame->pageBottomInset(), 138.0);
        // The timer stands alone in the column: left edge 1200 - 16 - 62 = 1122, top edge 800 - 64
        // - 62 = 674. The same numbers give the inset of 138 above, which is 64 + 62 and 12 of
        // air.
        QCOMPARE(column->geometry(), QRect(1200 - 16 - 62, 800 - 64 - 62, 62, 62));
        // A left-handed user has the column on the left.
        column->place(rig.frame->floatingSlotNow(), false, false, true, rig.frame->rect());
        // The distance of 16 is kept to the other edge: the column changes sides, and the slot it
        // is given stays the same.
        QCOMPARE(column->x(), 16);
        // The timer widget's request reaches the button as a raised counter, and the button opens
        // its panel; a second request while it is open does nothing.
        QSignalSpy opens(rig.frame, &WorkspaceFrame::openTimerSignalChanged);
        rig.frame->requestOpenTimer();
        // A counter and not a flag: each request changes its value, so a request is noticed even
        // if the one before it was never reset.
        QCOMPARE(rig.frame->openTimerSignal(), 1);
        QCOMPARE(opens.count(), 1);
        rig.shell.advance(std::chrono::milliseconds(300));
        QVERIFY(timer->isOpen());
        QVERIFY(timer->panel());
        rig.frame->requestOpenTimer();
        rig.shell.advance(std::chrono::milliseconds(300));
        // Looked for in the whole window, since the panel need not be a child of the frame. One
        // match means the second request neither opened another panel nor left an old one behind.
        QCOMPARE(rig.window->findChildren<QWidget *>(QStringLiteral("shared-timer-panel")).size(), 1);
    }

    // A change of language reaches the texts the frame keeps across it: the tabs' close tooltips,
    // the drop hint and the floating buttons' tooltips.
    void aLanguageChangeReachesTheKeptTexts()
    {
        FrameRig rig(1200);
        rig.openTaskTab();
        rig.shell.settle();
        // Finds by the start of the name, because a tab's close button has something of its own
        // after the common part. The first match is enough with one closable tab open.
        const auto named = [&rig](const QString &prefix) -> QWidget * {
            for (QWidget *w : rig.window->findChildren<QWidget *>())
                if (w->objectName().startsWith(prefix)) return w;
            return nullptr;
        };
        // The widgets are confirmed to exist before the language changes. The later checks use the
        // result directly and rely on the widgets still being there under the same names.
        QVERIFY(named(QStringLiteral("workspace-tab-close-")));
        QVERIFY(named(QStringLiteral("urgent-tasks-fab")));
        QVERIFY(named(QStringLiteral("shared-timer-button")));
        rig.shell.context->localePrefs()->setLanguage(AppLanguage::spanish);
        rig.shell.settle();
        rig.shell.advance(std::chrono::milliseconds(400));
        QVERIFY(rig.shell.context->localization().isSpanish());
        QVERIFY(named(QStringLiteral("workspace-tab-close-"))->toolTip().startsWith(QStringLiteral("Cerrar pestaña")));
        // The expected text comes from the translator and is not written out here, so a better
        // wording in the translation file does not break the test.
        QCOMPARE(static_cast<QLabel *>(named(QStringLiteral("workspace-tab-drop-hint")))->text(),
                 QCoreApplication::translate("WorkspaceTabs", "Drop to open in a new window"));
        QCOMPARE(named(QStringLiteral("urgent-tasks-fab"))->toolTip(),
                 QCoreApplication::translate("UrgentTasksFab", "Urgent tasks"));
        QCOMPARE(named(QStringLiteral("shared-timer-button"))->toolTip(),
                 QCoreApplication::translate("SharedTimerPanel", "Timer"));
        // If a translation were missing, translate would return the English source and the
        // comparisons above would hold between two English texts. These two lines rule that out.
        QVERIFY(named(QStringLiteral("shared-timer-button"))->toolTip() != QLatin1String("Timer"));
        QVERIFY(named(QStringLiteral("urgent-tasks-fab"))->toolTip() != QLatin1String("Urgent tasks"));
    }

    // A change of language while a dialog is open over the flashcards: the dialog and the page behind
    // it speak the new language at once, and the group, the deck and the edit mode chosen on the page
    // stay.
    void aLanguageChangeReachesAnOpenDialogAndKeepsThePage()
    {
        FrameRig rig(1200);
        // Puts the real screens into the view table. It has to come before the switch to the
        // flashcards, or that view would get its plain title page and no FlashcardsScreen would be
        // found.
        installViewPages(rig.shell.context.get());
        rig.frame->setCurrentView(WorkspaceView::flashcards);
        rig.shell.advance(std::chrono::milliseconds(400));
        QPointer<FlashcardsScreen> screen = rig.window->findChild<FlashcardsScreen *>();
        QVERIFY(screen);
        screen->chooseGroup(QStringLiteral("group-1"));
        screen->chooseDeck(QStringLiteral("deck-1"));
        screen->setEditing(true);
        // The form's coroutine ends only when its dialog closes, so awaiting it here would block
        // the test. It is let go, and the dialog is found in the window instead.
        detach(screen->cardForm(QStringLiteral("group-1"), QStringLiteral("deck-1"), std::nullopt));
        rig.shell.advance(std::chrono::milliseconds(600));
        QPointer<MvDialogRoute> route = rig.window->findChild<MvDialogRoute *>();
        QVERIFY(route && route->page());

        rig.shell.context->localePrefs()->setLanguage(AppLanguage::spanish);
        rig.shell.advance(std::chrono::milliseconds(600));
        QVERIFY(rig.shell.context->localization().isSpanish());
        // The same pointer as before means the screen was kept, not made again and filled with the
        // old choices. A guarded pointer is needed for that, since it turns null when the object
        // goes.
        QCOMPARE(rig.window->findChild<FlashcardsScreen *>(), screen.data());
        QCOMPARE(screen->chosenGroup(), std::optional<QString>(QStringLiteral("group-1")));
        QCOMPARE(screen->chosenDeck(), std::optional<QString>(QStringLiteral("deck-1")));
        QVERIFY(screen->editing());
        QVERIFY(route && !route->isPopped() && route->page());
        const QSet<QString> englishOnly = language_check::englishOnlyWords();
        // With no words to look for, the search for English texts would find nothing and pass on
        // any screen.
        QVERIFY(!englishOnly.isEmpty());
        const auto describe = [](const QWidget *w) { return QString::fromLatin1(w->metaObject()->className()) + u'#' + w->objectName(); };
        QStringList faults = language_check::languageFaults(route->page(), englishOnly, {}, describe);
        faults << language_check::languageFaults(screen, englishOnly, {}, describe);
        // Each fault is written to the log because the failure message itself carries only their
        // number.
        for (const QString &fault : faults) qWarning().noquote() << fault;
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 texts in English").arg(faults.size())));
        // Closing the dialog lets the form's coroutine run to its end while the frame and its
        // window still exist.
        route->pop();
        rig.shell.advance(std::chrono::milliseconds(400));
    }

    // A menu open when the language changes closes as a tap beside it would: no text of the old
    // language stays on screen, and nothing was chosen in it.
    void aLanguageChangeClosesAnOpenMenu()
    {
        FrameRig rig(1200);
        // Two layers tell three cases apart. The outer one is empty while the menu is still open;
        // once it is filled, an empty inner one means closed without a choice, and a filled one
        // holds the chosen value.
        std::optional<std::optional<QString>> chosen;
        // The result pointer is passed as a parameter and not captured: parameters are kept in the
        // coroutine's own frame, while captures stay in the lambda object and are gone with it.
        auto ask = [](QWidget *context, std::optional<std::optional<QString>> *out) -> QCoro::Task<> {
            *out = co_await showMvMenu<QString>(context, {MvMenuItem::of(QStringLiteral("a"), QStringLiteral("Archive"))});
        };
        detach(ask(rig.frame, &chosen));
        rig.shell.advance(std::chrono::milliseconds(400));
        QPointer<MvPopupRoute> route = rig.window->findChild<MvPopupRoute *>();
        QVERIFY(route && !route->isPopped());
        rig.shell.context->localePrefs()->setLanguage(AppLanguage::spanish);
        rig.shell.advance(std::chrono::milliseconds(600));
        // Either is fine after the change: the route may have been deleted already, or it may
        // still exist and be marked as popped.
        QVERIFY(!route || route->isPopped());
        QVERIFY(chosen.has_value());
        QVERIFY(!chosen->has_value());
    }

    // A change of language while the user is typing in a dialog: the dialog's own texts are in the
    // new language, and what was typed stays in its field, which keeps the focus.
    void aLanguageChangeKeepsWhatTheUserTypedInADialog()
    {
        FrameRig rig(1200);
        installViewPages(rig.shell.context.get());
        // The keyboard focus checked below belongs to the active window. Without activation
        // QApplication::focusWidget would return null, so the test waits for it.
        rig.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));
        rig.frame->setCurrentView(WorkspaceView::flashcards);
        rig.shell.advance(std::chrono::milliseconds(400));
        QPointer<FlashcardsScreen> screen = rig.window->findChild<FlashcardsScreen *>();
        QVERIFY(screen);
        detach(screen->cardForm(QStringLiteral("group-1"), QStringLiteral("deck-1"), std::nullopt));
        rig.shell.advance(std::chrono::milliseconds(600));
        QPointer<MvDialogRoute> route = rig.window->findChild<MvDialogRoute *>();
        QVERIFY(route && route->page());
        QWidget *field = nullptr;
        // Takes the first visible text input of the dialog, whichever of the three Qt classes it
        // is built on, so the test does not depend on how the form makes its fields.
        for (QWidget *w : route->page()->findChildren<QWidget *>())
            if (!field && w->isVisible() && (qobject_cast<QLineEdit *>(w) || qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w)))
                field = w;
        QVERIFY(field);
        QTest::mouseClick(rig.window->windowHandle(), Qt::LeftButton, {}, field->mapTo(rig.window.get(), field->rect().center()));
        rig.shell.advance(std::chrono::milliseconds(100));
        // The keys go to the widget that really has the focus, which need not be the one that was
        // clicked: a field can pass its focus on to another widget.
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        QTest::keyClicks(focused, QStringLiteral("Hola mundo"));
        const auto typedIn = [](QWidget *w) {
            if (auto *line = qobject_cast<QLineEdit *>(w)) return line->text();
            if (auto *rich = qobject_cast<QTextEdit *>(w)) return rich->toPlainText();
            if (auto *plain = qobject_cast<QPlainTextEdit *>(w)) return plain->toPlainText();
            return QString();
        };
        QVERIFY(typedIn(focused).contains(QStringLiteral("Hola mundo")));
        // The complete text is remembered, not just the words typed, so text lost or added around
        // them by the change of language is noticed as well.
        const QString typed = typedIn(focused);

        rig.shell.context->localePrefs()->setLanguage(AppLanguage::spanish);
        rig.shell.advance(std::chrono::milliseconds(600));
        QVERIFY(route && !route->isPopped() && route->page());
        // Asked for anew, because the widget that had the focus before may have been replaced.
        // What has to hold is that the focus is inside the same dialog and that its text is
        // unchanged.
        QWidget *now = QApplication::focusWidget();
        QVERIFY(now && route->page()->isAncestorOf(now));
        QCOMPARE(typedIn(now), typed);
        const QSet<QString> englishOnly = language_check::englishOnlyWords();
        const auto describe = [](const QWidget *w) { return QString::fromLatin1(w->metaObject()->className()) + u'#' + w->objectName(); };
        const QStringList faults = language_check::languageFaults(route->page(), englishOnly, {}, describe);
        for (const QString &fault : faults) qWarning().noquote() << fault;
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 texts in English").arg(faults.size())));
        route->pop();
        rig.shell.advance(std::chrono::milliseconds(400));
    }

    // Back on a view left for another, the screen is the one the user left, with what was chosen on
    // it; a change made meanwhile shows on it as soon as it is back, and while away it did no work.
    void goingBackShowsTheScreenAsItWasLeft_data()
    {
        QTest::addColumn<int>("view");
        QTest::newRow("canvas") << WorkspaceView::canvas;
        QTest::newRow("documents") << WorkspaceView::documents;
        QTest::newRow("calendar") << WorkspaceView::calendar;
    }
    void goingBackShowsTheScreenAsItWasLeft()
    {
        QFETCH(int, view);
        FrameRig rig(1200);
        installViewPages(rig.shell.context.get());
        // The first frame was built before the real screens were installed and shows a plain page
        // for the canvas. A new frame starts with the real one.
        rig.rebuildFrame();
        WindowPointer pointer(rig.shell, *rig.window);
        // Goes to a view as the user does, through its link in the top bar with the pointer, and
        // gives the switch 400 ms to finish before the view is checked.
        const auto go = [&](int to) {
            QWidget *link = rig.window->findChild<QWidget *>(QStringLiteral("nav-link-%1").arg(to));
            QVERIFY(link && link->isVisible());
            pointer.click(pointer.centre(link));
            rig.shell.advance(std::chrono::milliseconds(400));
            QCOMPARE(rig.frame->currentView(), to);
        };
        if (view != WorkspaceView::canvas) go(view);
        // Guarded, so a page thrown away on leaving makes the check after the switch fail instead
        // of leaving a pointer to freed memory.
        QPointer<QWidget> left = rig.frame->page();
        QVERIFY(left);
        ZidurezController &c = rig.controller();
        // What the screen shows of the change, and the work it does: checked away and back.
        std::function<void()> change;
        std::function<bool()> shown;
        std::function<int()> work;
        if (view == WorkspaceView::canvas) {
            auto *canvas = qobject_cast<CanvasView *>(left.data());
            QVERIFY(canvas);
            const QString group = c.groups().at(0).id();
            QVERIFY(canvas->card(group) && !canvas->card(group)->rows().isEmpty());
            // A copy of the task as it was before the change. The rows are looked up again at each
            // call of shown, since the card may have made new ones by then.
            const TaskItem task = canvas->card(group)->rows().at(0)->task();
            change = [&c, task] { detach(c.updateTask(task, TaskPatch(Json{{"title", "Renamed while away"}}))); };
            shown = [canvas, group] {
                for (CanvasTaskRow *row : canvas->card(group)->rows())
                    if (row->task().title() == QLatin1String("Renamed while away")) return true;
                return false;
            };
            // Counts how often cards were built. The number must stand still while the canvas is
            // away and rise once it is back, which separates a late update from one done out of
            // sight.
            work = [canvas] { return canvas->cardBuilds(); };
        } else if (view == WorkspaceView::documents) {
            auto *documents = left->findChild<DocumentsScreen *>() ? left->findChild<DocumentsScreen *>()
                                                                   : qobject_cast<DocumentsScreen *>(left.data());
            QVERIFY(documents);
            // This is the choice the user left on the screen; shown checks it together with the
            // new title, so coming back with the title but in the other layout fails.
            documents->setListLayout(true);
            const QString id = c.documents().at(0).id();
            DocumentPatch patch;
            patch.title = QStringLiteral("Renamed while away");
            change = [&c, id, patch] { detach(c.updateDocumentFields(id, patch)); };
            const auto titled = [documents, id] {
                auto *title = documents->findChild<MvTextLabel *>(QStringLiteral("document-tile-title-") + id);
                return title && title->text() == QLatin1String("Renamed while away");
            };
            shown = [documents, titled] { return titled() && documents->listLayout(); };
            // The tile is made again for the new title only once the screen is back.
            work = [titled] { return int(titled()); };
        } else {
            auto *calendar = qobject_cast<CalendarScreen *>(left.data());
            QVERIFY(calendar);
            // The filter and the month moved on by next() are what the user left here. The renamed
            // task is not looked for by its title; the number of builds shows that the calendar
            // took the change in.
            calendar->setStatusFilter(QStringLiteral("in_progress"));
            calendar->next();
            const QDate month = calendar->month();
            const TaskItem task = c.tasks().at(0);
            change = [&c, task] { detach(c.updateTask(task, TaskPatch(Json{{"title", "Renamed while away"}}))); };
            shown = [calendar, month] {
                return calendar->month() == month && calendar->statusFilter() == QLatin1String("in_progress");
            };
            work = [calendar] { return calendar->builds(); };
        }
        // Lets the work caused by the choices above finish first. Otherwise it could fall after
        // the count is taken and look like work done while away.
        rig.shell.settle();

        go(WorkspaceView::blockers);
        QVERIFY(left && !left->isVisible());
        // For the documents this is 0, because the tile still has its old title, and only 1 can
        // satisfy the last check. For the canvas and the calendar it is a running total from which
        // only the difference matters.
        const int before = work();
        change();
        rig.shell.advance(std::chrono::milliseconds(400));
        QCOMPARE(work(), before);

        go(view);
        // The very same widget is shown again. A new page with equal content would not do, as it
        // would have lost whatever this test does not look at.
        QCOMPARE(rig.frame->page(), left.data());
        QVERIFY(left->isVisible());
        QVERIFY(shown());
        QVERIFY(work() > before);
    }

    // A change of language while a page is shown: the page stays the one the user worked on, with
    // the filters and the mode chosen on it, and every text it shows is in the new language.
    void aLanguageChangeKeepsWhatTheUserChoseOnThePage_data()
    {
        QTest::addColumn<int>("view");
        QTest::newRow("calendar") << WorkspaceView::calendar;
        QTest::newRow("blockers") << WorkspaceView::blockers;
        QTest::newRow("documents") << WorkspaceView::documents;
        QTest::newRow("archive") << WorkspaceView::archive;
    }
    void aLanguageChangeKeepsWhatTheUserChoseOnThePage()
    {
        QFETCH(int, view);
        FrameRig rig(1200);
        installViewPages(rig.shell.context.get());
        rig.frame->setCurrentView(view);
        rig.shell.advance(std::chrono::milliseconds(400));
        QWidget *page = nullptr;
        // Each view fills in the same two steps: choose makes the user's settings, kept checks
        // them after the change of language. The rest of the test does not need to know the view.
        std::function<void()> choose, kept;
        if (view == WorkspaceView::calendar) {
            auto *calendar = rig.window->findChild<CalendarScreen *>();
            QVERIFY(calendar);
            page = calendar;
            // Worked out before anything is chosen: in the week mode next() moves on by one week,
            // so the day expected later is the one selected now plus 7.
            const QDate day = calendar->selectedDay().addDays(7);
            choose = [calendar] {
                calendar->chooseMode(QStringLiteral("week"));
                calendar->setStatusFilter(QStringLiteral("in_progress"));
                calendar->next();
            };
            kept = [calendar, day] {
                QCOMPARE(calendar->mode(), QStringLiteral("week"));
                QCOMPARE(calendar->statusFilter(), QStringLiteral("in_progress"));
                QCOMPARE(calendar->selectedDay(), day);
            };
        } else if (view == WorkspaceView::blockers) {
            auto *blockers = rig.window->findChild<BlockersScreen *>();
            QVERIFY(blockers);
            page = blockers;
            choose = [blockers] {
                BlockerFilters filters;
                filters.date = BlockerDateScope::overdue;
                blockers->setFilters(filters);
            };
            kept = [blockers] { QVERIFY(blockers->filters().date == BlockerDateScope::overdue); };
        } else if (view == WorkspaceView::documents) {
            auto *documents = rig.window->findChild<DocumentsScreen *>();
            QVERIFY(documents);
            page = documents;
            choose = [documents] { documents->setListLayout(!documents->listLayout()); };
            // Read while the layout is still untouched, since choose runs further down. The value
            // is thus the opposite of the starting one, and a screen that fell back to its start
            // would be caught.
            const bool list = !documents->listLayout();
            kept = [documents, list] { QCOMPARE(documents->listLayout(), list); };
        } else {
            auto *archive = rig.window->findChild<ArchiveScreen *>();
            QVERIFY(archive);
            page = archive;
            choose = [archive] { archive->setTab(ArchiveScreen::Tab::groups); };
            kept = [archive] { QVERIFY(archive->tab() == ArchiveScreen::Tab::groups); };
        }
        // The closures hold plain pointers to the screen. The check of this guarded one comes
        // before kept() is called, so they are not used on a screen that has gone.
        QPointer<QWidget> shown(page);
        choose();
        rig.shell.advance(std::chrono::milliseconds(400));
        // Where the user scrolled to stays too.
        QPointer<QScrollBar> scroll;
        for (QScrollArea *area : page->findChildren<QScrollArea *>())
            if (!scroll && area->isVisible() && area->verticalScrollBar()->maximum() > 0) scroll = area->verticalScrollBar();
        int scrolled = 0;
        if (scroll) {
            // Halfway, so that a jump to the top and a jump to the end would both be seen. The
            // check is left out where nothing on the page can scroll, as the content may simply
            // fit.
            scrolled = scroll->maximum() / 2;
            scroll->setValue(scrolled);
        }

        rig.shell.context->localePrefs()->setLanguage(AppLanguage::spanish);
        rig.shell.advance(std::chrono::milliseconds(600));
        QVERIFY(rig.shell.context->localization().isSpanish());
        QVERIFY(shown);
        kept();
        if (scroll) QCOMPARE(scroll->value(), scrolled);
        const QSet<QString> englishOnly = language_check::englishOnlyWords();
        const auto describe = [](const QWidget *w) { return QString::fromLatin1(w->metaObject()->className()) + u'#' + w->objectName(); };
        const QStringList faults = language_check::languageFaults(shown, englishOnly, {}, describe);
        for (const QString &fault : faults) qWarning().noquote() << fault;
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 texts in English").arg(faults.size())));
    }

    // The language changed in Settings while another view than the canvas is shown: once Settings
    // closes, no control of the remade top bar shows a focus ring the user did not ask for.
    void aLanguageChangeLeavesNoStrayFocusRing()
    {
        FrameRig rig(1200);
        // A focus ring needs an active window to show in; in an inactive one the test would find
        // none for the wrong reason.
        rig.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));
        auto *flow = rig.window->findChild<MvPressable *>(QStringLiteral("nav-link-1"));
        QVERIFY(flow);
        QTest::mouseClick(flow, Qt::LeftButton, {}, flow->rect().center());
        rig.shell.advance(std::chrono::milliseconds(400));
        QCOMPARE(rig.frame->currentView(), 1);
        // Settings stays open until its route is popped, so its coroutine is let go and the test
        // works on the open dialog.
        detach(rig.frame->tabs().openSettings(0));
        rig.shell.advance(std::chrono::milliseconds(600));
        MvRouteBarrier *route = nullptr;
        // The last visible barrier found is taken, and this is the route the test later pops to
        // close Settings.
        for (MvRouteBarrier *r : rig.window->findChildren<MvRouteBarrier *>())
            if (r->isVisible()) route = r;
        QVERIFY(route);
        rig.shell.context->localePrefs()->setLanguage(AppLanguage::spanish);
        rig.shell.advance(std::chrono::milliseconds(600));
        route->pop();
        rig.shell.advance(std::chrono::milliseconds(600));
        // Looks at every pressable in the window and not just at the top bar, because the focus
        // given back on closing could land on a control somewhere else. The name in the message
        // says which one it was.
        for (MvPressable *control : rig.window->findChildren<MvPressable *>())
            QVERIFY2(!control->isVisible() || !control->pressState().focusVisible, qPrintable(control->objectName()));
    }

    void aiButtonFadesOutBeforeItLeaves()
    {
        FrameRig rig(1200);
        ZidurezController &c = rig.controller();
        TaskSignalsController *table = TaskSignalsController::of(&c);
        QVERIFY(table);
        QVERIFY(!c.tasks().empty());
        const std::string taskId = (*c.tasks().begin()).id().toStdString();
        // A single signal on an existing task is enough to bring the button in. It is fed in as an
        // event from the server would be, so the frame learns of it through the table and not by a
        // direct call.
        table->applyEvent(Json{{"taskId", taskId},
                               {"signal", Json{{"id", "s1"}, {"taskId", taskId}, {"kind", "blocked"}, {"message", "x"}}}});
        rig.shell.advance(std::chrono::milliseconds(400));
        auto *fab = qobject_cast<AiSignalsFab *>(rig.frame->floatingButtons()->button(FloatingButtons::Button::aiSignals));
        QVERIFY(fab);
        QVERIFY(rig.frame->aiFabShown());
        QVERIFY(fab->isVisible());
        QCOMPARE(fab->visibility(), 1.0);

        // The last signal goes: the button stays on screen while it fades, then leaves.
        table->clear();
        rig.shell.advance(std::chrono::milliseconds(60));
        // The frame's decision and the button's appearance part here: the count of signals is
        // already 0 after 60 ms and the frame no longer wants the button, while the button itself
        // is still on its way out.
        QVERIFY(!rig.frame->aiFabShown());
        QVERIFY(fab->visibility() > 0);
        QVERIFY(fab->isVisible());
        rig.shell.advance(std::chrono::milliseconds(400));
        QCOMPARE(fab->visibility(), 0.0);
        // Hidden as well as transparent: a button left visible with opacity 0 would still catch
        // clicks.
        QVERIFY(!fab->isVisible());
    }

    void contentScrollingFlag_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<double>("delta");
        QTest::addColumn<double>("after");
        QTest::addColumn<int>("result"); // -1 unchanged, 0 false, 1 true
        // Only a clear vertical movement changes the flag. Down by 4 sets it, provided content is
        // left below; up by 4 clears it. A movement of 0.3 either way leaves it as it was, which
        // keeps the flag from flickering on tiny steps.
        QTest::newRow("down with content left") << 0 << true << 4.0 << 100.0 << 1;
        QTest::newRow("down at the end") << 0 << true << 4.0 << 0.0 << -1;
        QTest::newRow("up") << 0 << true << -4.0 << 100.0 << 0;
        QTest::newRow("small down") << 0 << true << 0.3 << 100.0 << -1;
        QTest::newRow("small up") << 0 << true << -0.3 << 100.0 << -1;
        QTest::newRow("horizontal") << 0 << false << 10.0 << 100.0 << -1;
        QTest::newRow("end") << 1 << true << 0.0 << 100.0 << 0;
        QTest::newRow("other") << 2 << true << 9.0 << 100.0 << -1;
    }
    void contentScrollingFlag()
    {
        QFETCH(int, kind);
        QFETCH(bool, vertical);
        QFETCH(double, delta);
        QFETCH(double, after);
        QFETCH(int, result);
        ContentScrollNotice notice;
        // The table stores the kind as a number, which must follow the order of the enum: 0 is a
        // movement, 1 the end of scrolling and 2 a kind that the flag ignores.
        notice.kind = ContentScrollNotice::Kind(kind);
        notice.axis = vertical ? Qt::Vertical : Qt::Horizontal;
        notice.delta = delta;
        notice.extentAfter = after;
        const std::optional<bool> next = contentScrollingAfter(notice);
        // An empty result means "leave the flag alone", which is not the same as false. The table
        // writes it as -1, so a value is expected from 0 upwards.
        QCOMPARE(next.has_value(), result >= 0);
        if (next) QCOMPARE(*next, result == 1);
    }

    void drainCarriesOutOneActionAtATime()
    {
        FrameRig rig(1200);
        QList<std::optional<QString>> quickOpens;
        int forms = 0;
        std::shared_ptr<SharedCompletion<void>> closeQuick;
        // Stands in for quick open and stays open until the test completes its gate. Each opening
        // makes a new gate; the coroutine holds its own share of it, so it stays valid even when
        // closeQuick has moved on to the next.
        rig.frame->setQuickOpenPresenter([&](WorkspaceFrame *, std::optional<QString> text) -> QCoro::Task<> {
            quickOpens << text;
            auto gate = std::make_shared<SharedCompletion<void>>();
            closeQuick = gate;
            co_await *gate;
        });
        rig.frame->setTaskFormPresenter([&](WorkspaceFrame *, NewTaskPreset) -> QCoro::Task<> {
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
        // The action was taken in but not carried out: it is still pending, and no form has opened
        // over quick open. It must not be dropped either, as the line after shows.
        QCOMPARE(forms, 0);
        QVERIFY(rig.actions().hasPending());
        closeQuick->complete();
        rig.shell.settle();
        // Closing quick open is itself what starts the next round; no further action or
        // notification is needed to get the waiting one going.
        QCOMPARE(forms, 1);
        QVERIFY(!rig.actions().hasPending());

        // A task text from outside goes to quick open for the user to choose; nothing is created.
        const qsizetype tasks = rig.frame->controller()->tasks().size();
        QVERIFY(rig.submit("a3", "create_task", QStringLiteral("Call the bank")));
        rig.shell.settle();
        QCOMPARE(quickOpens.size(), 2);
        QCOMPARE(quickOpens.at(1), std::optional<QString>(QStringLiteral("Call the bank")));
        // Text from another program must not create anything by itself, so the number of tasks
        // stays the same until the user picks something in quick open.
        QCOMPARE(rig.frame->controller()->tasks().size(), tasks);
        closeQuick->complete();
        rig.shell.settle();

        // Command-O while quick open shows does nothing.
        QVERIFY(rig.submit("a4", "search"));
        rig.shell.settle();
        QCOMPARE(quickOpens.size(), 3);
        QTest::keyClick(rig.frame, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(quickOpens.size(), 3);
        closeQuick->complete();
        rig.shell.settle();
        QTest::keyClick(rig.frame, Qt::Key_O, Qt::ControlModifier);
        rig.shell.settle();
        // One more than before, not two: the shortcut pressed while quick open was showing was
        // thrown away and not saved up for later, as an action from outside would have been.
        QCOMPARE(quickOpens.size(), 4);
        // The shortcut opens quick open with no text at all, while an action from outside can
        // bring some along.
        QCOMPARE(quickOpens.at(3), std::nullopt);
        closeQuick->complete();
        rig.shell.settle();
    }

    // A page that asks for a new task opens the form with its destination already chosen (and the
    // status of a board column), and the task created from it lands there.
    void newTaskFormStartsFromThePage_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("sprint");
        QTest::addColumn<QString>("status");
        // An empty sprint in the table means none and is turned into an empty optional by the
        // helper in the test. The status is the one the form should start with: pending, unless a
        // board column gives its own.
        QTest::newRow("group card") << "card" << "group-2" << "" << "pending";
        QTest::newRow("focus board header") << "board" << "group-1" << "sprint-1" << "pending";
        QTest::newRow("focus board column") << "column" << "group-1" << "sprint-1" << "in_progress";
    }
    void newTaskFormStartsFromThePage()
    {
        QFETCH(QString, from);
        QFETCH(QString, group);
        QFETCH(QString, sprint);
        QFETCH(QString, status);
        const auto optional = [](const QString &text) { return text.isEmpty() ? std::nullopt : std::optional<QString>(text); };
        FrameRig rig(1400);
        installViewPages(rig.shell.context.get());
        rig.rebuildFrame();
        // After the rebuild and not before it: the forms are installed on one particular frame,
        // and the rebuild has just replaced it.
        installFrameForms(rig.frame);
        QWidget *button = nullptr;
        // A board column hands over its own custom status when the group's owner has them.
        std::optional<QString> customStatus;
        if (from == QLatin1String("card")) {
            auto *view = qobject_cast<CanvasView *>(rig.frame->page());
            QVERIFY(view && view->card(group));
            button = view->card(group)->findChild<MvPressable *>(QStringLiteral("canvas-card-add-task"));
        } else {
            rig.frame->tabs().openFocus(group, optional(sprint), true);
            rig.shell.settle();
            if (from == QLatin1String("board")) {
                button = rig.frame->page()->findChild<MvButton *>(QStringLiteral("focus-new-task"));
            } else {
                for (FocusColumn *column : rig.frame->page()->findChildren<FocusColumn *>()) {
                    // Passes over the columns of other statuses and stops at the first match;
                    // several columns may share a category when the group has custom statuses.
                    if (button || column->column().category != status) continue;
                    button = column->findChild<MvButton *>(QStringLiteral("focus-col-add"));
                    customStatus = column->column().customStatusId;
                }
            }
        }
        QVERIFY(button && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        rig.shell.settle();

        auto *form = rig.window->findChild<TaskForm *>();
        QVERIFY(form && form->isCreating());
        // The form's own state and the values its selects show are both checked, since a preset
        // could reach one without the other.
        QCOMPARE(form->groupId(), optional(group));
        QCOMPARE(form->sprintId(), optional(sprint));
        QCOMPARE(form->findChild<MvSelect *>(QStringLiteral("task-form-group"))->value().toString(), group);
        QCOMPARE(form->findChild<MvSelect *>(QStringLiteral("task-form-status"))->value().toString(), status);
        form->findChild<MvTextField *>(QStringLiteral("task-form-title"))->setText(QStringLiteral("From the page"));
        form->save();
        rig.shell.settle();
        std::optional<TaskItem> created;
        // Found by its title, because the id is given out when the task is created. The title
        // appears nowhere else in this test.
        for (const TaskItem &task : rig.controller().tasks())
            if (task.title() == QLatin1String("From the page")) created = task;
        QVERIFY(created);
        QCOMPARE(created->groupId(), optional(group));
        QCOMPARE(created->sprintId(), optional(sprint));
        QCOMPARE(created->status(), status);
        // For the card and the board header this compares with an empty value: no custom status
        // may slip in where the page did not offer one.
        QCOMPARE(created->customStatusId(), customStatus);
        // The new task opened at once in its dialog; the user closes it.
        const QList<MvDialogRoute *> routes = rig.window->findChildren<MvDialogRoute *>();
        QVERIFY(!routes.isEmpty());
        // Every open dialog is closed, so none is left waiting when the rig is taken down.
        for (MvDialogRoute *route : routes) route->pop();
        rig.shell.settle();
    }

    // Outside the bars themselves the gradients let the pointer through: a click or a wheel step
    // over page content under either overlay reaches the page.
    void barsLetThePointerThroughTheirGradients_data()
    {
        QTest::addColumn<bool>("top");
        QTest::newRow("top overlay") << true;
        QTest::newRow("compact overlay") << false;
    }
    void barsLetThePointerThroughTheirGradients()
    {
        QFETCH(bool, top);
        // Each overlay is tested at a width at which it shows: at 1200 the compact one is hidden,
        // at 500 it is there.
        FrameRig rig(top ? 1200 : 500);
        PointerLog *log = nullptr;
        ViewPages::of(rig.shell.context.get())->set(WorkspaceView::flow, [&log](WorkspaceFrame *, QWidget *parent) {
            log = new PointerLog(parent);
            log->setObjectName(QStringLiteral("pointer-page"));
            return log;
        });
        rig.frame->setCurrentView(WorkspaceView::flow);
        rig.shell.settle();
        QVERIFY(log && rig.frame->page() == log);
        QWidget *overlay = top ? static_cast<QWidget *>(rig.frame->topOverlay()) : rig.frame->compactOverlay();
        QVERIFY(overlay->isVisible());
        // On the gradient, clear of the bar: below the top bar, or above the compact bar.
        const QPoint onGradient = top ? QPoint(overlay->width() / 2, overlay->height() - 4) : QPoint(overlay->width() / 2, 8);
        const QPoint at = overlay->mapTo(rig.window.get(), onGradient);
        QWidget *hit = rig.window->childAt(at);
        // Found by position from the window, as Qt does it for a real pointer. The overlay covers
        // this point, so the page is only found if the overlay leaves its transparent part out.
        QVERIFY2(hit == log || log->isAncestorOf(hit), qPrintable(hit ? hit->objectName() : QStringLiteral("nothing")));
        QTest::mouseClick(rig.window->windowHandle(), Qt::LeftButton, {}, at);
        QCOMPARE(log->presses, 1);
        // One wheel step, 120 units downwards. It is sent to the native window for the same reason
        // as the click: the target has to be found, not given.
        QWheelEvent wheel(at, rig.window->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(rig.window->windowHandle(), &wheel);
        QCOMPARE(log->wheels, 1);
        // The bar's own parts still take the pointer.
        QWidget *solid = top ? rig.frame->topOverlay()->bar()->searchControl()
                             : static_cast<QWidget *>(rig.frame->compactOverlay()->searchButton());
        const QPoint onSolid = solid->mapTo(rig.window.get(), solid->rect().center());
        QWidget *solidHit = rig.window->childAt(onSolid);
        // The hole for the pointer must not reach the controls. The widget found may be a part
        // inside the control, which is just as good.
        QVERIFY(solidHit == solid || solid->isAncestorOf(solidHit));
        // Still one press from before: the last check only asked which widget lies there and did
        // not click.
        QCOMPARE(log->presses, 1);
    }

    // Actions from outside are for the main window: a view window leaves them waiting for it.
    void viewWindowsLeaveOutsideActionsToTheMain()
    {
        FakeFrameWindow window(true);
        FrameRig rig(1200, &window);
        int shown = 0;
        rig.frame->setQuickOpenPresenter([&shown](WorkspaceFrame *, std::optional<QString>) -> QCoro::Task<> {
            ++shown;
            co_return;
        });
        rig.frame->setTaskFormPresenter([&shown](WorkspaceFrame *, NewTaskPreset) -> QCoro::Task<> {
            ++shown;
            co_return;
        });
        // Both kinds of action are sent, since each has a presenter of its own that could be
        // reached by mistake.
        QVERIFY(rig.submit("v1", "search", QStringLiteral("budget")));
        QVERIFY(rig.submit("v2", "create_task"));
        rig.shell.settle();
        // Even a direct request to drain does nothing here, so the refusal sits in the draining
        // itself and not in whatever usually triggers it. The actions have to stay pending, or
        // they would be lost to the main window.
        rig.frame->drainExternal();
        rig.shell.settle();
        QCOMPARE(shown, 0);
        QVERIFY(rig.actions().hasPending());
    }

    // A group created offline keeps the canvas's choices about it under the id the server gives it.
    void offlineGroupKeepsItsCanvasChoices()
    {
        ShellRig shell;
        ZidurezControllerOptions options;
        options.clock = &shell.clock;
        // The rig's demo() is not used because the test needs its own controller class. The plain
        // pointer is taken before the ownership moves to the context and is valid as long as the
        // context keeps it.
        auto owned = std::make_unique<ConfirmingController>(std::make_shared<FixtureZidurezRepository>(&shell.clock), options);
        ConfirmingController *controller = owned.get();
        shell.context->setController(std::move(owned), true);
        shell.run(controller->login(QString(), QString()));
        QWidget window;
        shell.context->environment().install(&window);
        auto *frame = new WorkspaceFrame(shell.context.get(), controller, true, &window);
        frame->resize(1200, 800);
        window.show();
        shell.settle();
        CanvasState *canvas = CanvasState::of(frame);
        const QString tmp = QStringLiteral("tmp-group-1");
        const QString kept = controller->groups().at(0).id();
        // The temporary id is put into all four places the canvas keeps ids in, and once next to
        // an ordinary one. The ordinary id must come through unchanged, so the set is adjusted and
        // not simply replaced.
        canvas->expanded = {tmp, kept};
        canvas->documentsOpened = {tmp};
        canvas->documentsCollapsed = {tmp};
        canvas->inlineGroupId = tmp;
        // Set up after the fields are filled, so it counts only what the confirmation causes.
        QSignalSpy notified(canvas, &CanvasState::changed);
        controller->confirm(tmp, QStringLiteral("g-server-1"));
        shell.settle();
        QCOMPARE(canvas->expanded, (QSet<QString>{QStringLiteral("g-server-1"), kept}));
        QCOMPARE(canvas->documentsOpened, QSet<QString>{QStringLiteral("g-server-1")});
        QCOMPARE(canvas->documentsCollapsed, QSet<QString>{QStringLiteral("g-server-1")});
        QCOMPARE(canvas->inlineGroupId, std::optional<QString>(QStringLiteral("g-server-1")));
        // One signal for four changed fields: listeners see them all changed together and never a
        // canvas that is half on the old id.
        QCOMPARE(notified.count(), 1);
    }

    // While the tab strip stands at the top of the window, the window's title strip folds away.
    void tabStripFoldsTheTitleStrip()
    {
        FrameRig rig(1200);
        auto *strip = new MvMacTitleStrip(new QWidget(), rig.window.get());
        strip->show();
        rig.shell.settle();
        // The flag is kept per view in the environment and is the link between the two strips: the
        // frame sets it, and the title strip folds when it does. It is read once more after the
        // frame has gone.
        MvFlag *embedded = rig.shell.context->environment().macWindow().embeddedBarOf(MvMacWindow::viewIdOf(rig.frame));
        QVERIFY(!rig.frame->tabBarVisible());
        QVERIFY(!embedded->value());
        QCOMPARE(strip->currentStripHeight(), double(MvMacTitleStrip::stripHeight));
        rig.openGroupTab();
        rig.shell.advance(std::chrono::milliseconds(400));
        QVERIFY(rig.frame->tabBarVisible());
        QVERIFY(embedded->value());
        QCOMPARE(strip->currentStripHeight(), 0.0);
        // Gone with the frame.
        delete rig.frame;
        rig.frame = nullptr;
        // Checked without settling first: the flag is taken back while the frame is being deleted.
        // If it stayed set, the window would be left with neither strip.
        QVERIFY(!embedded->value());
    }

    // The focus board keeps its sideways place per group across view switches.
    void focusBoardKeepsItsSidewaysPlace()
    {
        // Narrow enough for the columns to be wider than the window. The check that the scroll bar
        // has somewhere to go makes sure of it, for without that the place would be 0 before and
        // after.
        FrameRig rig(700);
        installViewPages(rig.shell.context.get());
        rig.rebuildFrame();
        const QString group = rig.controller().groups().at(0).id();
        rig.frame->tabs().openFocus(group, std::nullopt, true);
        rig.shell.settle();
        // Looks the board up again at each call, as the current page changes with the tabs. It
        // returns null when the page holds no board.
        const auto board = [&]() -> FocusBoard * { return rig.frame->page() ? rig.frame->page()->findChild<FocusBoard *>() : nullptr; };
        QVERIFY(board() && board()->boardArea());
        QScrollBar *bar = board()->boardArea()->horizontalScrollBar();
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        const int offset = bar->value();
        QVERIFY(offset > 0);
        // To the home tab and back: the group's board, put aside meanwhile, is shown again where the
        // user left it.
        QPointer<FocusBoard> first = board();
        WorkspaceTabs &tabs = rig.frame->tabs().tabs();
        // The uid is kept and not the index, because selectTab asks for it and it stays with the
        // tab.
        const int focusTab = tabs.activeUid();
        rig.frame->tabs().selectTab(tabs.home().uid);
        rig.shell.settle();
        QVERIFY(first && !first->isVisible());
        rig.frame->tabs().selectTab(focusTab);
        rig.shell.settle();
        // The same board as before and not one built anew with the old offset, which the place
        // alone would not tell.
        QCOMPARE(board(), first.data());
        QVERIFY(board()->boardArea());
        QCOMPARE(board()->boardArea()->horizontalScrollBar()->value(), offset);
    }

    // A task that quick open may not create (a group shared with the user to read) is refused: the
    // banner says why and offers no Retry, which would only load the workspace again.
    void aRefusedCreateFromQuickOpenOffersNoRetry()
    {
        FrameRig rig(1400);
        installViewPages(rig.shell.context.get());
        rig.rebuildFrame();
        installFrameForms(rig.frame);
        const auto shared = std::find_if(rig.controller().groups().begin(), rig.controller().groups().end(),
                                         [&rig](const TaskGroup &g) { return !rig.controller().canCreateTaskIn(g.id()); });
        // The demo data has to hold a group in which the user may not create; without one there
        // would be nothing to refuse.
        QVERIFY(shared != rig.controller().groups().end());
        const int before = int(rig.controller().tasks().size());
        // Sent to the native window, so the shortcut takes the way of a real key press, and the
        // text typed next goes to the field that has the focus.
        QTest::keyClick(rig.window->windowHandle(), Qt::Key_O, Qt::ControlModifier);
        rig.shell.settle();
        typeInto(rig.window.get(), QStringLiteral("Call the printer"));
        QTest::keyClick(rig.window->windowHandle(), Qt::Key_Return);
        rig.shell.settle();
        auto *quick = rig.window->findChild<QuickOpen *>();
        QVERIFY(quick);
        // Return on a text that is to become a task does not create it yet: quick open first asks
        // for the group.
        QCOMPARE(quick->step(), QuickStep::group);
        // Five letters of the title narrow the list down. The next check makes sure the shared
        // group is first, since Return takes the option at the top.
        typeInto(rig.window.get(), shared->title().left(5).toLatin1());
        rig.shell.settle();
        QCOMPARE(quick->stepOptions().front().id, shared->id());
        QTest::keyClick(rig.window->windowHandle(), Qt::Key_Return);
        rig.shell.advance(std::chrono::milliseconds(400));
        QCOMPARE(int(rig.controller().tasks().size()), before);
        auto *banner = rig.frame->topOverlay()->findChild<QWidget *>(QStringLiteral("workspace-error-banner"));
        QVERIFY(banner && banner->isVisible());
        QCOMPARE(rig.frame->topOverlay()->findChild<MvTextLabel *>(QStringLiteral("workspace-error-text"))->text(),
                 QStringLiteral("Permission to create here hasn't been confirmed."));
        // The button is there in the banner but hidden, so its visibility is asked for and not its
        // absence.
        QVERIFY(!rig.frame->topOverlay()->findChild<QWidget *>(QStringLiteral("workspace-error-retry"))->isVisible());
    }

    // A field that opens with the focus takes the very next keys: the search of quick open after
    // its shortcut, the title of a new task after the card's "Add task".
    void typingRightAfterOpeningReachesTheField_data()
    {
        QTest::addColumn<bool>("quickOpen");
        QTest::newRow("quick open") << true;
        QTest::newRow("new task") << false;
    }
    void typingRightAfterOpeningReachesTheField()
    {
        QFETCH(bool, quickOpen);
        FrameRig rig(1400);
        installViewPages(rig.shell.context.get());
        rig.rebuildFrame();
        installFrameForms(rig.frame);
        if (quickOpen) {
            QTest::keyClick(rig.window->windowHandle(), Qt::Key_O, Qt::ControlModifier);
        } else {
            auto *view = qobject_cast<CanvasView *>(rig.frame->page());
            const QString group = rig.controller().groups().at(0).id();
            QVERIFY(view && view->card(group));
            auto *add = view->card(group)->findChild<MvPressable *>(QStringLiteral("canvas-card-add-task"));
            QVERIFY(add);
            QTest::mouseClick(add, Qt::LeftButton);
        }
        // No settling between opening and typing, and that is the point: the field has to hold the
        // focus before the event loop runs again, or the first letters would be lost.
        typeInto(rig.window.get(), QStringLiteral("Plan"));
        rig.shell.settle();
        if (quickOpen) {
            auto *quick = rig.window->findChild<QuickOpen *>();
            QVERIFY(quick);
            QCOMPARE(quick->inputText(), QStringLiteral("Plan"));
        } else {
            auto *form = rig.window->findChild<TaskForm *>();
            QVERIFY(form && form->isCreating());
            QCOMPARE(form->findChild<MvTextField *>(QStringLiteral("task-form-title"))->text(), QStringLiteral("Plan"));
        }
        for (MvDialogRoute *route : rig.window->findChildren<MvDialogRoute *>()) route->pop();
        rig.shell.settle();
    }

    void actionsBeforeSignInWaitForTheFrame()
    {
        ShellRig shell;
        ZidurezController &controller = shell.demo();
        zengine::ValueMap message{{QStringLiteral("id"), QStringLiteral("early")}, {QStringLiteral("kind"), QStringLiteral("search")},
                                  {QStringLiteral("text"), QStringLiteral("x")}};
        // Sent before the sign-in and before any frame exists, so there is no one to carry it out.
        // It is accepted all the same and has to be kept.
        QVERIFY(shell.context->externalActions().submit(message));
        shell.run(controller.login(QString(), QString()));
        QWidget window;
        shell.context->environment().install(&window);
        QList<std::optional<QString>> opened;
        auto *frame = new WorkspaceFrame(shell.context.get(), &controller, true, &window);
        // The presenter is put in after the frame is built but before the loop runs. This works
        // because the waiting action is taken up when the loop settles, not inside the
        // constructor.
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
        // Set before the first acquire to show that a new timer is told the present state of the
        // app, not only later changes. It stands first in the log, so the timer knows it is hidden
        // before it does anything else.
        shares.setLifecycleForTesting(zengine::AppLifecycleState::Hidden);
        QList<QString> log;
        int made = 0;
        const auto factory = [&]() -> std::unique_ptr<SharedTimerService> {
            ++made;
            return std::make_unique<FakeTimer>(&log);
        };
        SharedTimerShare *first = shares.acquire(controller, factory);
        SharedTimerShare *second = shares.acquire(controller, factory);
        // The second request for the same controller gets the share that already exists, and the
        // factory is not called again. Two timers on one controller would each count by
        // themselves.
        QCOMPARE(first, second);
        QCOMPARE(made, 1);
        QCOMPARE(log.value(0), QStringLiteral("lifecycle:hidden"));
        QVERIFY(log.contains(QStringLiteral("start")));
        // Each acquire needs a release of its own. After the first one the share still has a
        // holder, so the timer runs on; the second one disposes it and takes it off the list.
        first->release();
        QVERIFY(!log.contains(QStringLiteral("dispose")));
        QCOMPARE(shares.size(), 1);
        second->release();
        QVERIFY(log.contains(QStringLiteral("dispose")));
        QCOMPARE(shares.size(), 0);
        // A later acquire makes a fresh timer.
        SharedTimerShare *again = shares.acquire(controller, factory);
        QCOMPARE(made, 2);
        // The last timer must go here: shares is declared before log and so outlives it, and a
        // timer still held at the end could write its "dispose" into a list that has already been
        // destroyed.
        again->release();
    }

    // Each frame, in the main window and in a view window, makes its own timer-widget bridge and
    // disposes it as it goes; the desktop has no timer widget, so the bridge stays off and follows
    // no timer.
    void aFrameOwnsItsTimerWidgetBridge_data()
    {
        QTest::addColumn<bool>("viewWindow");
        QTest::newRow("main window") << false;
        QTest::newRow("view window") << true;
    }
    void aFrameOwnsItsTimerWidgetBridge()
    {
        QFETCH(bool, viewWindow);
        FakeFrameWindow window(viewWindow);
        FrameRig rig(1200, &window);
        // A share of the bridge is kept past the life of its frame, so that it can be asked
        // afterwards whether it was disposed.
        std::shared_ptr<const TimerWidgetBridge> bridge = rig.frame->timerWidget();
        QVERIFY(bridge);
        QVERIFY(rig.frame->timerShare());
        QVERIFY(!bridge->enabled());
        QVERIFY(!bridge->attached());
        QVERIFY(!bridge->disposed());
        rig.rebuildFrame();
        QVERIFY(bridge->disposed());
        // The new frame must have a bridge of its own. Taking over the old one would leave it with
        // a bridge that is already disposed.
        QVERIFY(rig.frame->timerWidget() && rig.frame->timerWidget() != bridge);
        QVERIFY(!rig.frame->timerWidget()->disposed());
    }

    void unsavedWorkKeepsOneEntryPerOwner()
    {
        UnsavedWork work;
        int a = 0;
        int b = 0;
        auto first = work.registerOwner(&a);
        // A second registration by the same owner takes the place of the first, so the size stays
        // 1 and unregistering gives back the later entry.
        auto second = work.registerOwner(&a);
        QCOMPARE(work.size(), 1);
        QCOMPARE(work.unregister(&a), second);
        QVERIFY(first != second);
        // An owner that never registered is no error: the answer is empty and nothing else
        // changes.
        QVERIFY(!work.unregister(&b));
        QCOMPARE(work.size(), 0);
    }
};

// Supplies main with an application object for the widgets. The moc file has to be included after
// the class because a class with Q_OBJECT defined in a source file gets its generated code from
// there.
QTEST_MAIN(TestWorkspaceFrame)
#include "tst_workspace_frame.moc"
