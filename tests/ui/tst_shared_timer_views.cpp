// The shared timer's floating button and panel, on a device-only or scripted controller.

#include "app/core/shared_completion.h"
#include "app/data/realtime_stream.h"
#include "app/l10n/localization.h"
#include "app/models/structure.h"
#include "app/platform/local_notifications.h"
#include "app/platform/local_timer_notifications.h"
#include "app/presentation/timers/shared_timer_views.h"
#include "app/state/timers/shared_timer_controller.h"
#include "app/state/timers/timer_sound_prefs.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_chip.h"
#include "app/ui/mv_combobox.h"
#include "app/ui/mv_route.h"
#include "app/ui/mv_text_label.h"
#include "support/gallery_output.h"
#include "app/ui/mv_plain_label.h"
#include "support/theme_check.h"
#include "support/task_result.h"
#include "ui_test_env.h"

#include <QTemporaryDir>
#include <QTest>

using namespace zidurez;
using namespace zidurez::test;
using namespace Qt::StringLiterals;

namespace shared_timer_views_test {

// Runs a real timer controller under the floating button and the panel, with silent notifications,
// a mute player and the environment's clock, and checks what the views show and send. ViewsRig
// holds these parts together. Without a server a test pushes states in through put(); with one,
// each request stays open until answerLast() completes it, which lets a test act while a call is
// in flight. The views hold a raw controller pointer but are children of the environment's root,
// which outlives the rig, so tests delete them before the rig goes.
class ViewsSilentNotifications : public LocalNotifications {
public:
    void show(int, const QString &, const QString &, const TimerNotificationDetails &) override {}
    void schedule(int, DateTime, const QString &, const QString &, const TimerNotificationDetails &) override {}
    void cancel(int) override {}
    void unschedule(int) override {}
    void cancelAll() override {}
};

// Both coroutines finish at once, so a sound can't hold up whatever awaits it.
class ViewsQuietPlayer : public TimerSoundPlayer {
public:
    QCoro::Task<> preload() override { co_return; }
    QCoro::Task<> play(TimerSound, double) override { co_return; }
};

// The completion is taken by value so that the suspended coroutine keeps its own handle. It shares
// its state with the copy kept in the rig, and completing that copy resumes this one.
QCoro::Task<Json> timerViewsReply(SharedCompletion<Json> answer) {
    Json value = co_await answer;
    co_return value;
}

// The order of the members matters: prefs is built from the path of dir, and the controller gets a
// pointer to prefs, so it is declared later and destroyed earlier. The callbacks capture this, so
// the rig has to stay at one address.
struct ViewsRig {
    UiTestEnv &env;
    QTemporaryDir dir;
    TimerSoundPrefs prefs{std::make_shared<AppPrefsFolder>(dir.path())};
    std::vector<TaskItem> tasks;
    QList<Json> posts;
    // One entry for each request of whatever method, while posts records POST bodies alone. The
    // two lists therefore don't share indexes: the request made by start() lands here but not in
    // posts.
    QList<SharedCompletion<Json>> answers;
    std::unique_ptr<SharedTimerController> controller;
    bool withServer = false;

    // The tasks are deliberately not in date order. By last update they run b, a, c, x, the order
    // the picker is expected to use. The ids are what the timer states in the tests refer to.
    explicit ViewsRig(UiTestEnv &e, bool server = false) : env(e), withServer(server) {
        for (const auto &[id, title, updated] : {std::tuple{"a", "Write the release notes", "2026-03-02T10:00:00Z"},
                                                 std::tuple{"b", "Review the budget", "2026-03-04T10:00:00Z"},
                                                 std::tuple{"c", "Call the printer", "2026-03-01T10:00:00Z"},
                                                 std::tuple{"x", "Plan the offsite", "2026-02-01T10:00:00Z"}})
            tasks.push_back(TaskItem::fromJson(
                Json{{"id", id}, {"userId", "u1"}, {"title", title}, {"status", "pending"}, {"updatedAt", updated}}));
        SharedTimerController::Options o;
        // With no request function set, the controller runs on this device alone, which the panel
        // reports as "This device only".
        if (withServer) {
            o.request = [this](QString method, QString, std::optional<Json> body) -> QCoro::Task<Json> {
                if (method == u"POST") posts << body.value_or(Json());
                // The lambda is not a coroutine itself: it files the completion and returns the
                // task of timerViewsReply, so a test can answer later through the filed copy.
                SharedCompletion<Json> answer;
                answers << answer;
                return timerViewsReply(answer);
            };
        }
        o.clock = &env.clock;
        o.notifications = std::make_shared<LocalTimerNotifications>(std::make_shared<ViewsSilentNotifications>());
        o.player = std::make_shared<ViewsQuietPlayer>();
        o.soundPrefs = &prefs;
        controller = std::make_unique<SharedTimerController>(std::move(o));
    }
    // Disposes while prefs and the clock still exist, since the controller holds pointers to both.
    // One test has already disposed by then, so dispose() has to accept a second call.
    ~ViewsRig() { controller->dispose(); }

    // The tasks callback reads the rig's list whenever it is called, so a test can change
    // rig.tasks under a live panel. Statuses and groups are empty.
    SharedTimerViewInputs inputs() {
        SharedTimerViewInputs in;
        in.tasks = [this] { return tasks; };
        in.statuses = [] { return std::vector<CustomStatus>(); };
        in.groups = [] { return std::vector<TaskGroup>(); };
        return in;
    }
    qint64 now() const { return env.clock.now().millisecondsSinceEpoch(); }
    // Puts the device-only controller in a state of the test's choosing.
    void put(Json timer) {
        // The state goes in as a remote timer:updated event, so it passes through the controller
        // as a real change would. A test that then reads widgets already on screen settles first.
        controller->applyRemote(ApiEvent{u"timer:updated"_s, Json{{"timer", std::move(timer)}}, std::nullopt});
    }
    // Answers the latest server call with `timer` as the state.
    void answerLast(Json timer) {
        // At least one request must have been made, as last() needs an entry. serverNow is the
        // test's own clock, so server and device time agree and the clock texts come out exact.
        answers.last().complete(Json{{"timer", std::move(timer)}, {"serverNow", now()}});
        env.settle();
    }
};

// Times are in milliseconds. A running state needs startedAt, for which the tests pass rig.now();
// idle and paused ones leave it null and carry their elapsed time in accumulated alone.
Json viewsTimerJson(qint64 version, const char *mode, const char *status, qint64 accumulated, Json config = Json::object(),
               Json taskIds = Json::array(), std::optional<qint64> startedAt = std::nullopt) {
    return Json{{"version", version},
                {"mode", mode},
                {"status", status},
                {"startedAt", startedAt ? Json(*startedAt) : Json(nullptr)},
                {"accumulatedMs", accumulated},
                {"config", std::move(config)},
                {"taskIds", std::move(taskIds)},
                {"stopReason", nullptr}};
}

// Searches the whole subtree and gives null when the name or the type doesn't match. Tests also
// use that null to prove that a row is gone.
template <typename T>
T *viewsChild(QWidget *root, const QString &name) {
    return root->findChild<T *>(name);
}

} // namespace shared_timer_views_test

using namespace shared_timer_views_test;

// There are no shared members: each test that needs widgets declares its environment first and its
// rig second, so the rig is destroyed while the clock it refers to still exists.
class TestSharedTimerViews : public QObject {
    Q_OBJECT
private slots:
    void init();
    void idlePomodoro();
    void pausedStopwatch();
    void steppers();
    void taskSelectionWaitsForTheController();
    void placementAndPicker();
    void openPickerFollowsTheController();
    void gallery();
};

// Runs before each test, because the tests compare English words such as "Start" and "Paused".
void TestSharedTimerViews::init() {
    Localization english({u"en"_s});
    english.apply();
}

void TestSharedTimerViews::idlePomodoro() {
    UiTestEnv env(QSize(900, 700));
    QVERIFY(env.showRoot());
    ViewsRig rig(env);
    // Without a server nothing has to answer, so the start can be awaited directly.
    waitResult(rig.controller->start());
    auto *panel = new SharedTimerPanel(rig.controller.get(), rig.inputs(), env.root.get());
    panel->show();
    env.settle();
    auto *ring = viewsChild<QWidget>(panel, u"shared-timer-ring"_s);
    QVERIFY(ring);
    QVERIFY(ring->grab().toImage().pixelColor(74, 3).alpha() > 0); // the track is drawn
    // The texts of the ring are painted; the panel reports them through the preview helpers.
    QCOMPARE(timerPreview(rig.controller->timer(), rig.controller->serverNow()).clock, u"25:00"_s);
    QVERIFY(viewsChild<QWidget>(panel, u"shared-timer-caption"_s)->isHidden());
    auto *primary = viewsChild<MvButton>(panel, u"shared-timer-primary"_s);
    QCOMPARE(primary->label(), u"Start"_s);
    QVERIFY(!viewsChild<MvIconButton>(panel, u"shared-timer-reset"_s)->isActive());
    QCOMPARE(viewsChild<MvTextLabel>(panel, u"shared-timer-sync"_s)->text(), u"This device only"_s);
    // No task of the timer is in the workspace: nothing is listed.
    rig.put(viewsTimerJson(3, "pomodoro", "idle", 0, Json::object(), Json::array({"gone"})));
    env.settle();
    QVERIFY(viewsChild<QWidget>(panel, u"shared-timer-no-tasks"_s));

    // Start from the panel: the button turns into the pill and the ring counts down.
    auto *button = new SharedTimerButton(rig.controller.get(), rig.inputs(), nullptr, env.root.get());
    button->show();
    // Idle, the button is a 62 by 62 square and its description is the bare name. Once the timer
    // runs it widens to 148 and adds the clock and the caption.
    QCOMPARE(button->sizeHint(), QSize(62, 62));
    QCOMPARE(button->description(), u"Timer"_s);
    primary->activate();
    env.settle();
    QCOMPARE(rig.controller->timer().status(), SharedTimerStatus::running);
    QCOMPARE(primary->label(), u"Pause"_s);
    env.advanceMs(61'000);
    QCOMPARE(button->sizeHint(), QSize(148, 62));
    // 25:00 less 61 seconds leaves 23:59, and the caption rounds the minutes up to 24.
    QCOMPARE(button->description(), u"Timer, 23:59, Break in 24 min"_s);
    delete button;
    delete panel;
}

void TestSharedTimerViews::pausedStopwatch() {
    UiTestEnv env(QSize(900, 700));
    QVERIFY(env.showRoot());
    ViewsRig rig(env);
    waitResult(rig.controller->start());
    rig.put(viewsTimerJson(5, "stopwatch", "paused", 3'900'000));
    const TimerPreview preview = timerPreview(rig.controller->timer(), rig.controller->serverNow());
    QCOMPARE(preview.clock, u"1:05:00"_s);
    QCOMPARE(preview.caption, u"Paused"_s);
    // A stopwatch has no end, so the ring fills once an hour: 3,900,000 ms is 65 minutes, 5 past
    // the hour, and 5 / 60 = 1 / 12.
    QVERIFY(qAbs(preview.progress - 1.0 / 12) < 1e-9);
    auto *button = new SharedTimerButton(rig.controller.get(), rig.inputs(), nullptr, env.root.get());
    // Uses the wide form's 148, as a paused timer with time on it already shows the pill; its
    // right edge is 16 from the window's.
    button->move(900 - 16 - 148, 700 - 80);
    button->show();
    env.settle();
    QVERIFY(button->activeLook());
    QCOMPARE(button->description(), u"Timer, 1:05:00, Paused"_s);
    button->open();
    // Lets the opening animation finish before the panel is inspected.
    env.advanceMs(300);
    QVERIFY(button->isOpen());
    SharedTimerPanel *panel = button->panel();
    QVERIFY(panel);
    QCOMPARE(viewsChild<MvButton>(panel, u"shared-timer-primary"_s)->label(), u"Resume"_s);
    // The work stepper exists but is hidden for a stopwatch, which offers the adjust stepper
    // instead. isVisibleTo leaves out whether the panel's own ancestors are shown.
    QVERIFY(!viewsChild<QWidget>(panel, u"shared-timer-stepper-work"_s)->isVisibleTo(panel));
    QVERIFY(viewsChild<QWidget>(panel, u"shared-timer-stepper-adjust"_s)->isVisibleTo(panel));
    // Opening again while open does nothing; Escape closes it.
    button->open();
    // A second route would have brought a second barrier.
    QCOMPARE(env.root->findChildren<MvRouteBarrier *>().size(), 1);
    QTest::keyClick(env.root->findChild<MvRouteBarrier *>(), Qt::Key_Escape);
    env.advanceMs(400);
    QVERIFY(!button->isOpen());
    delete button;
}

void TestSharedTimerViews::steppers() {
    UiTestEnv env(QSize(900, 700));
    QVERIFY(env.showRoot());
    ViewsRig rig(env);
    waitResult(rig.controller->start());
    rig.put(viewsTimerJson(2, "pomodoro", "idle", 0, Json{{"workMs", 420'000}, {"breakMs", 300'000}, {"sessions", 4}}));
    auto *panel = new SharedTimerPanel(rig.controller.get(), rig.inputs(), env.root.get());
    panel->show();
    env.settle();
    QCOMPARE(viewsChild<MvTextLabel>(panel, u"shared-timer-value-work"_s)->text(), u"7 min"_s);
    viewsChild<MvIconButton>(panel, u"shared-timer-decrease-work"_s)->activate();
    env.settle();
    // A step is five minutes counted from the current value, not a move to a multiple of five: 7 -
    // 5 = 2 minutes, or 120,000 ms. The break must come through unchanged.
    QCOMPARE(rig.controller->timer().config().workMs(), 120'000);
    QCOMPARE(rig.controller->timer().config().breakMs(), 300'000);

    // Work at 180 minutes and 12 sessions are upper limits, and a break of 1 minute is the lower
    // one. The button that would pass a limit goes inactive, while the one leading away from it
    // stays usable, as checked for the sessions.
    rig.put(viewsTimerJson(9, "pomodoro", "idle", 0, Json{{"workMs", 10'800'000}, {"breakMs", 60'000}, {"sessions", 12}}));
    env.settle();
    QVERIFY(!viewsChild<MvIconButton>(panel, u"shared-timer-increase-sessions"_s)->isActive());
    QVERIFY(!viewsChild<MvIconButton>(panel, u"shared-timer-increase-work"_s)->isActive());
    QVERIFY(!viewsChild<MvIconButton>(panel, u"shared-timer-decrease-break"_s)->isActive());
    QVERIFY(viewsChild<MvIconButton>(panel, u"shared-timer-decrease-sessions"_s)->isActive());
    delete panel;
}

void TestSharedTimerViews::taskSelectionWaitsForTheController() {
    UiTestEnv env(QSize(900, 700));
    QVERIFY(env.showRoot());
    ViewsRig rig(env, true);
    // Not awaited yet: start() can't finish until the request is answered on the next line, so
    // waiting here would hang.
    auto started = rig.controller->start();
    rig.answerLast(viewsTimerJson(1, "pomodoro", "idle", 0, Json::object(), Json::array({"x"})));
    waitResult(started);
    QVERIFY(rig.controller->synced());
    auto *panel = new SharedTimerPanel(rig.controller.get(), rig.inputs(), env.root.get());
    panel->show();
    env.settle();
    QVERIFY(viewsChild<QWidget>(panel, u"shared-timer-task-x"_s));

    // An action in flight: three quick toggles wait and go out as one list.
    viewsChild<MvButton>(panel, u"shared-timer-primary"_s)->activate();
    env.settle();
    QVERIFY(rig.controller->busy());
    panel->toggleTask(u"a"_s);
    panel->toggleTask(u"b"_s);
    panel->toggleTask(u"c"_s);
    // The panel shows the wanted selection at once, with new ids after the existing x in the order
    // they were toggled, although nothing about it has been sent.
    QCOMPARE(panel->selectedTaskIds(), QStringList({u"x"_s, u"a"_s, u"b"_s, u"c"_s}));
    QCOMPARE(rig.posts.size(), 1);
    rig.answerLast(viewsTimerJson(2, "pomodoro", "running", 0, Json::object(), Json::array({"x"}), rig.now()));
    QCOMPARE(rig.posts.size(), 2);
    // The answer to the start action sets off the flush. It carries version 2 from that answer,
    // not the version known when the toggles were made.
    QCOMPARE(QString::fromStdString(jsonText(rig.posts[1])),
             uR"({"action":"setTasks","expectedVersion":2,"taskIds":["x","a","b","c"]})"_s);
    // While that one is in flight, more toggles and a remove of a listed task wait; the list that
    // finally goes out lacks the removed task.
    panel->toggleTask(u"c"_s);
    panel->removeTask(u"x"_s);
    // The server still reports x and c here, and the waiting edits have to survive that: the third
    // post must come from the local selection, not from this answer.
    rig.answerLast(viewsTimerJson(3, "pomodoro", "running", 0, Json::object(), Json::array({"x", "a", "b", "c"}), rig.now()));
    QCOMPARE(rig.posts.size(), 3);
    QCOMPARE(QString::fromStdString(jsonText(rig.posts[2]["taskIds"])), uR"(["a","b"])"_s);
    rig.answerLast(viewsTimerJson(4, "pomodoro", "running", 0, Json::object(), Json::array({"a", "b"}), rig.now()));
    // The answer matches the selection, so there is nothing left to send and no further post
    // follows.
    QCOMPARE(rig.posts.size(), 3);
    QCOMPARE(panel->selectedTaskIds(), QStringList({u"a"_s, u"b"_s}));
    QVERIFY(viewsChild<QWidget>(panel, u"shared-timer-task-a"_s));
    QVERIFY(!viewsChild<QWidget>(panel, u"shared-timer-task-x"_s));

    // A flush waiting on a controller that goes away ends instead of hanging.
    viewsChild<MvButton>(panel, u"shared-timer-primary"_s)->activate();
    env.settle();
    panel->toggleTask(u"c"_s);
    // One action is in flight and the toggle of c waits behind it when the controller is disposed.
    rig.controller->dispose();
    env.settle();
    // The late answer lets the suspended request end. It is completed directly with an empty
    // object, as a disposed controller should take no state from it.
    rig.answers.last().complete(Json::object());
    env.settle();
    QVERIFY(!rig.controller->busy());
    QCOMPARE(rig.posts.size(), 4);
    // The waiting toggle is dropped: c was never sent, so the selection falls back to the last
    // list the server confirmed.
    QCOMPARE(panel->selectedTaskIds(), QStringList({u"a"_s, u"b"_s}));
    delete panel;
}

void TestSharedTimerViews::placementAndPicker() {
    // A narrow window: 276 wide, 12 from the edges, opening 8 above the button.
    const QRect narrow = sharedTimerPanelBounds(QSize(300, 700), 0, 0, QRectF(222, 600, 62, 62), false);
    QCOMPARE(narrow.width(), 276);
    QCOMPARE(narrow.left(), 12);
    QVERIFY(narrow.right() + 1 <= 300 - 12);
    QCOMPARE(narrow.bottom() + 1, 592);
    // The button starts at 4, but the panel is held at 12 from the window's edge.
    const QRect left = sharedTimerPanelBounds(QSize(1000, 800), 0, 0, QRectF(4, 700, 62, 62), true);
    QCOMPARE(left.left(), 12);
    QCOMPARE(left.width(), 340);
    // With room enough, the panel's right edge lines up with the button's: 922 + 62 = 984.
    const QRect right = sharedTimerPanelBounds(QSize(1000, 800), 0, 0, QRectF(922, 700, 62, 62), false);
    QCOMPARE(right.right() + 1, 984);
    // Never lower than 240, even with no room above.
    QCOMPARE(sharedTimerPanelBounds(QSize(1000, 300), 0, 0, QRectF(922, 100, 62, 62), false).height(), 240);
    // It opens growing from 86 % of its size; the animation's overshoot does not enlarge it.
    QCOMPARE(sharedTimerPanelOpeningScale(0), 0.86);
    // Halfway is 0.86 + 0.5 × 0.14 = 0.93.
    QCOMPARE(sharedTimerPanelOpeningScale(0.5), 0.93);
    QCOMPARE(sharedTimerPanelOpeningScale(1.2), 1.0);

    // The picker offers open tasks, the most recently updated first; completed ones are left out.
    std::vector<TaskItem> tasks;
    for (const auto &[id, status, updated] : {std::tuple{"1", "pending", "2026-03-02T10:00:00Z"},
                                              std::tuple{"2", "completed", "2026-03-09T10:00:00Z"},
                                              std::tuple{"3", "in_progress", "bad"},
                                              std::tuple{"4", "pending", "2026-03-05T10:00:00Z"},
                                              std::tuple{"5", "pending", ""}})
        tasks.push_back(TaskItem::fromJson(Json{{"id", id}, {"userId", "u"}, {"status", status}, {"updatedAt", updated}}));
    QStringList order;
    for (const TaskItem &task : timerPickerTasks(tasks)) order << task.id();
    // Task 2 is the newest but completed, so it is missing, while the one in progress counts as
    // open. Dates that can't be read, malformed or empty, sort last and keep their given order, 3
    // before 5.
    QCOMPARE(order, QStringList({u"4"_s, u"1"_s, u"3"_s, u"5"_s}));
}

// The list of an open picker is the workspace's as of the controller's last change, not as of its
// opening.
void TestSharedTimerViews::openPickerFollowsTheController() {
    UiTestEnv env(QSize(900, 700));
    QVERIFY(env.showRoot());
    ViewsRig rig(env);
    waitResult(rig.controller->start());
    auto *panel = new SharedTimerPanel(rig.controller.get(), rig.inputs(), env.root.get());
    panel->show();
    env.settle();
    viewsChild<MvMultiCombobox>(panel, u"shared-timer-add-tasks"_s)->open();
    env.advanceMs(300);
    auto *list = env.root->findChild<MvComboPanel *>(u"mv-multi-combo-panel"_s);
    QVERIFY(list);
    // Reads the same list object afresh on each call. The open pop-up therefore has to take new
    // items in place; if it were rebuilt, this pointer would dangle.
    const auto titles = [list] {
        QStringList out;
        for (const MvMenuItem &item : list->filtered()) out << item.label;
        return out;
    };
    QCOMPARE(titles().size(), 4);

    // Renamed and added tasks, and one completed, show once the controller changes.
    rig.tasks[0] = TaskItem::fromJson(Json{{"id", "a"}, {"userId", "u1"}, {"title", "Send the release notes"},
                                           {"status", "pending"}, {"updatedAt", "2026-03-02T10:00:00Z"}});
    rig.tasks[2] = TaskItem::fromJson(Json{{"id", "c"}, {"userId", "u1"}, {"title", "Call the printer"},
                                           {"status", "completed"}, {"updatedAt", "2026-03-01T10:00:00Z"}});
    rig.tasks.push_back(TaskItem::fromJson(Json{{"id", "d"}, {"userId", "u1"}, {"title", "Book the room"},
                                                {"status", "pending"}, {"updatedAt", "2026-03-08T10:00:00Z"}}));
    // Editing rig.tasks tells nobody. This state change is what makes the open picker read the
    // workspace again.
    rig.put(viewsTimerJson(2, "pomodoro", "idle", 0, Json::object(), Json::array({"d"})));
    env.settle();
    // Newest first: d of 8 March, b of the 4th, a of the 2nd under its new title, then x from
    // February. The completed c is gone.
    QCOMPARE(titles(), QStringList({u"Book the room"_s, u"Review the budget"_s, u"Send the release notes"_s,
                                    u"Plan the offsite"_s}));
    // The session's tasks show as chips by their titles, never by their ids; a completed task the
    // timer still holds keeps its title too.
    rig.put(viewsTimerJson(3, "pomodoro", "idle", 0, Json::object(), Json::array({"d", "c"})));
    env.settle();
    QStringList chips;
    // The chips the pop-up holds now (those it replaced are on their way out).
    for (MvChip *chip : env.root->findChildren<MvChip *>(QRegularExpression(u"^combo-chip-"_s)))
        if (chip->parentWidget() && chip->parentWidget()->layout() && chip->parentWidget()->layout()->indexOf(chip) >= 0)
            chips << chip->label();
    // Sorted because the check is about which titles appear, not about the order in which the
    // chips are found.
    chips.sort();
    QCOMPARE(chips, QStringList({u"Book the room"_s, u"Call the printer"_s}));
    delete panel;
}

// Saves the button and the open panel in both languages and both palettes, which makes eight
// pictures. Each pass builds its own environment after the language is applied, so the widgets are
// created with the right texts.
void TestSharedTimerViews::gallery() {
    for (const QString &language : {u"en"_s, u"es"_s}) {
        Localization localization({language});
        localization.apply();
        for (const QString &paletteName : {u"light"_s, u"dark"_s}) {
            UiTestEnv env(QSize(900, 760), paletteName);
            QVERIFY(env.showRoot());
            ViewsRig rig(env);
            waitResult(rig.controller->start());
            // 21 of the default 25 minutes are used up and the run starts now, so the pictures
            // show 4:00 left whenever they are made.
            rig.put(viewsTimerJson(4, "pomodoro", "running", 1'260'000, Json::object(), Json::array({"a", "b"}), rig.now()));
            auto *page = new QWidget(env.root.get());
            page->setGeometry(0, 0, 900, 760);
            // The fill is given as a function of the palette, so the background follows the theme
            // switch tested below.
            mvFollowFill(page, [](const ZidurezPalette &p) { return p.background; });
            page->show();
            auto *button = new SharedTimerButton(rig.controller.get(), rig.inputs(), nullptr, page);
            // The running state is already set, so the hint is the wide form's. The resize has to
            // come before the move, which uses the width.
            button->resize(button->sizeHint());
            button->move(900 - 16 - button->width(), 760 - 24 - 62);
            button->show();
            env.settle();
            const QString suffix = language + u'-' + paletteName;
            saveToGallery(env.root.get(), u"shared-timer-button-"_s + suffix);
            // The switch is checked from the dark palette, once for each language and view.
            if (paletteName == u"dark") ZIDUREZ_VERIFY_THEME_SWITCH(env.root.get(), env.env, [&](int ms) { env.advanceMs(ms); }, u"shared-timer-button-"_s + suffix);
            button->open();
            env.advanceMs(400);
            saveToGallery(env.root.get(), u"shared-timer-panel-"_s + suffix);
            if (paletteName == u"dark") ZIDUREZ_VERIFY_THEME_SWITCH(env.root.get(), env.env, [&](int ms) { env.advanceMs(ms); }, u"shared-timer-panel-"_s + suffix);
            // The button goes while its panel is still open; settling afterwards lets pending work
            // finish while the controller exists.
            delete button;
            env.settle();
        }
    }
    // The loop ends with Spanish applied, so English is put back.
    Localization english({u"en"_s});
    english.apply();
}

QTEST_MAIN(TestSharedTimerViews)
#include "tst_shared_timer_views.moc"
