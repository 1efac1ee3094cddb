// The home canvas: the column list, the navigation dots, drop slots and bars of a group drag, the
// place of a group created next to another, overdue days, and the page over the demo workspace
// (layouts by width, cards built only when their inputs change, group and task drops, column
// headers, inline forms whose card goes away).

#include "presentation/shell_rig.h"
#include "presentation/window_pointer.h"
#include "support/gallery_output.h"
#include "support/language_check.h"
#include "app/l10n/app_locale_prefs.h"
#include "app/presentation/zidurez_app/view_pages.h"

#include "app/presentation/canvas/canvas_columns.h"
#include "app/presentation/canvas/canvas_model.h"
#include "app/presentation/canvas/canvas_state.h"
#include "app/presentation/canvas/canvas_view.h"
#include "app/presentation/canvas/group_card.h"
#include "app/presentation/canvas/group_last_note.h"
#include "app/presentation/common/create_failure_notice.h"
#include "app/presentation/signals/urgent_tasks_fab.h"
#include "app/presentation/task_tools/task_drag.h"
#include "app/presentation/zidurez_app/entity_state.h"
#include "app/presentation/zidurez_app/views.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/data/fixture_repository.h"
#include "app/data/realtime_stream.h"
#include "app/models/task_draft.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_popup.h"
#include "app/ui/mv_reorder.h"
#include "app/ui/mv_route.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/zidurez_palette.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>

#include <functional>
#include <QTest>

using namespace zidurez;
using namespace zidurez::test;

Q_DECLARE_METATYPE(std::function<void(zidurez::TaskItem::Fields &)>)

namespace {

TaskGroup group(const QString &id, std::optional<qint64> column, std::optional<qint64> position = std::nullopt,
                bool shared = false)
{
    TaskGroup::Fields f;
    f.id = id;
    f.userId = shared ? QStringLiteral("someone") : QStringLiteral("me");
    f.title = id;
    f.columnIndex = column;
    f.positionInColumn = position;
    f.sharedWithMe = shared;
    return TaskGroup(f);
}

TaskItem task(const QString &status, const std::optional<QString> &due)
{
    TaskItem::Fields f;
    f.id = QStringLiteral("t");
    f.userId = QStringLiteral("me");
    f.title = QStringLiteral("T");
    f.status = status;
    f.dueDate = due;
    return TaskItem(f);
}

// The demo controller with a local draft store that refuses every save: a form typed into keeps
// holding its work.
class DraftlessController : public ZidurezController {
public:
    using ZidurezController::ZidurezController;
    QCoro::Task<bool> saveEntityFormDraft(QString, QString, Json, Json) override { co_return false; }
};

// The demo controller with its creations reachable, to stand for one the server refused.
class CreatesController : public ZidurezController {
public:
    using ZidurezController::ZidurezController;
    using ZidurezController::_notify;
    using ZidurezController::_notifyTasksReplaced;
    using ZidurezController::_onRealtimeEvent;
    using ZidurezController::m_access;
    using ZidurezController::m_creates;
    using ZidurezController::m_data;
    using ZidurezController::m_notes;
};

// A signed-in demo frame showing the canvas.
struct CanvasRig {
    ShellRig shell;
    std::unique_ptr<QWidget> window;
    WorkspaceFrame *frame = nullptr;
    CreatesController *creates = nullptr;

    explicit CanvasRig(int width, bool draftless = false, bool reachableCreates = false)
    {
        if (reachableCreates) {
            ZidurezController::Options options;
            options.clock = &shell.context->clock();
            options.agents = &shell.context->agents();
            options.services.recentItems = shell.context->sharedRecentItems();
            auto repository = std::make_shared<FixtureZidurezRepository>(&shell.context->clock());
            auto controller = std::make_unique<CreatesController>(std::move(repository), std::move(options));
            creates = controller.get();
            shell.context->setController(std::move(controller), true);
        } else if (draftless) {
            ZidurezController::Options options;
            options.clock = &shell.context->clock();
            options.agents = &shell.context->agents();
            options.services.recentItems = shell.context->sharedRecentItems();
            auto repository = std::make_shared<FixtureZidurezRepository>(&shell.context->clock());
            shell.context->setController(std::make_unique<DraftlessController>(std::move(repository), std::move(options)), true);
        }
        ZidurezController &controller = draftless || reachableCreates ? *shell.context->controller() : shell.demo();
        shell.run(controller.login(QString(), QString()));
        installCanvasPage(shell.context.get());
        window = std::make_unique<QWidget>();
        shell.context->environment().install(window.get());
        frame = new WorkspaceFrame(shell.context.get(), &controller, true, window.get());
        resize(width);
        window->show();
        shell.settle();
    }
    ZidurezController &controller() { return *shell.context->controller(); }
    CanvasView *view() { return qobject_cast<CanvasView *>(frame->page()); }
    void resize(int width, int height = 800)
    {
        window->resize(width, height);
        frame->resize(width, height);
        shell.settle();
    }
    TaskItem taskById(const QString &id)
    {
        for (const TaskItem &t : controller().tasks())
            if (t.id() == id) return t;
        qFatal("no task");
    }
    TaskGroup groupById(const QString &id)
    {
        for (const TaskGroup &g : controller().groups())
            if (g.id() == id) return g;
        qFatal("no group");
    }
};

// Drags a column's scroll bar by its handle from one end of its track to the other.
void dragScrollBar(WindowPointer &pointer, QScrollBar *bar, bool down)
{
    const int x = bar->width() / 2;
    pointer.press(pointer.at(bar, QPoint(x, down ? 6 : bar->height() - 6)));
    pointer.moveTo(pointer.at(bar, QPoint(x, down ? bar->height() - 2 : 2)));
    pointer.release();
}

// More groups (twenty-four) at the end of the first column (or of `column`), taller together than
// the window. With `described`, groups carry descriptions of none to nine lines, so no card is as
// tall as the one before it.
bool addLongColumn(CanvasRig &rig, bool described = false, int count = 24, int column = 0)
{
    FixtureZidurezRepository *repository = rig.controller().repository().fixtureRepository();
    if (!repository) return false;
    for (int i = 0; i < count; ++i) {
        GroupDraft draft;
        draft.title = QStringLiteral("Long column %1").arg(i);
        draft.columnIndex = column;
        draft.positionInColumn = 100 + i;
        if (described && i % 4)
            draft.description = QStringList(i % 4 * 3, QStringLiteral("A line of the group's description.")).join(u'\n');
        rig.shell.run(repository->mutateStructure(QStringLiteral("POST"), QStringLiteral("/api/groups"), draft.toJson()));
    }
    rig.shell.run(rig.controller().refresh());
    return true;
}


// A window of its own with a workspace frame over the rig's controller: a canvas made from nothing,
// as a sign-in or an offline start makes it.
std::unique_ptr<QWidget> canvasMadeAnew(CanvasRig &rig, WorkspaceFrame *&frame)
{
    auto window = std::make_unique<QWidget>();
    rig.shell.context->environment().install(window.get());
    frame = new WorkspaceFrame(rig.shell.context.get(), &rig.controller(), true, window.get());
    window->resize(1400, 800);
    frame->resize(1400, 800);
    window->show();
    rig.shell.settle();
    rig.shell.advance(std::chrono::milliseconds(400));
    return window;
}

} // namespace

class TestCanvas : public QObject {
    Q_OBJECT

private slots:
    void columnList_data()
    {
        QTest::addColumn<QList<qint64>>("records");
        QTest::addColumn<QList<qint64>>("groupColumns");
        QTest::addColumn<bool>("sharedOnly");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("records 0,1 and a group at 5") << QList<qint64>{0, 1} << QList<qint64>{0, 5} << false << QList<qint64>{0, 1, 5};
        QTest::newRow("only shared groups, no records") << QList<qint64>{} << QList<qint64>{3} << true << QList<qint64>{0};
        QTest::newRow("nothing at all") << QList<qint64>{} << QList<qint64>{} << false << QList<qint64>{0};
        QTest::newRow("a record without groups stays") << QList<qint64>{4} << QList<qint64>{2} << false << QList<qint64>{2, 4};
        QTest::newRow("an absent column counts as 0") << QList<qint64>{} << QList<qint64>{-1} << false << QList<qint64>{0};
    }
    void columnList()
    {
        QFETCH(QList<qint64>, records);
        QFETCH(QList<qint64>, groupColumns);
        QFETCH(bool, sharedOnly);
        QFETCH(QList<qint64>, expected);
        std::vector<CanvasColumn> columns;
        for (qint64 i : records) columns.emplace_back(QStringLiteral("c%1").arg(i), QString(), i);
        std::vector<TaskGroup> groups;
        int n = 0;
        for (qint64 c : groupColumns)
            groups.push_back(group(QStringLiteral("g%1").arg(n++), c < 0 ? std::nullopt : std::optional<qint64>(c), std::nullopt, sharedOnly));
        const CanvasTables tables = buildCanvasTables(groups, {}, {}, {});
        QCOMPARE(canvasColumnList(columns, tables.own), expected);
    }

    void groupsOfAColumnByPosition()
    {
        const std::vector<TaskGroup> own{group("a", 1, 2), group("b", 1, 0), group("c", 0, 0), group("d", 1, 2), group("e", 1)};
        QStringList ids;
        for (const TaskGroup &g : canvasGroupsOfColumn(own, 1)) ids << g.id();
        // Equal positions are both shown, side by side; an absent position counts as 0.
        QCOMPARE(ids, (QStringList{"b", "e", "a", "d"}));
    }

    void dots_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("firstTarget");
        QTest::addColumn<int>("lastTarget");
        QTest::newRow("10 pages on page 9") << 10 << 9 << 3 << 7 << 0 << 9;
        QTest::newRow("10 pages on page 0") << 10 << 0 << 0 << 7 << 0 << 9;
        QTest::newRow("10 pages on page 5") << 10 << 5 << 2 << 7 << 0 << 9;
        QTest::newRow("7 pages show all") << 7 << 6 << 0 << 7 << 0 << 6;
        QTest::newRow("3 pages") << 3 << 1 << 0 << 3 << 0 << 2;
    }
    void dots()
    {
        QFETCH(int, count);
        QFETCH(int, page);
        QFETCH(int, start);
        QFETCH(int, shown);
        QFETCH(int, firstTarget);
        QFETCH(int, lastTarget);
        const CanvasDots dots = canvasDots(count, page);
        QCOMPARE(dots.start, start);
        QCOMPARE(dots.shown, shown);
        QCOMPARE(dots.targetOf(0, count), firstTarget);
        QCOMPARE(dots.targetOf(shown - 1, count), lastTarget);
        QCOMPARE(canvasDotDiameter(0), 12.0);
        QCOMPARE(canvasDotDiameter(1), 8.0);
        QCOMPARE(canvasDotDiameter(3), 6.0);
        QCOMPARE(canvasClampPage(4, 3), 2);
    }

    void dotsBarOnTheLastOfTenPages()
    {
        QWidget host;
        QList<int> moves;
        CanvasDotsBar bar([&](int page) { moves << page; }, &host);
        bar.setPages(10, 9);
        QCOMPARE(bar.shownPages(), (QList<int>{3, 4, 5, 6, 7, 8, 9}));
        QVERIFY(!bar.nextEnabled());
        QVERIFY(bar.previousEnabled());
        bar.tapDot(0);
        bar.tapDot(3);
        QCOMPARE(moves, (QList<int>{0, 6}));
    }

    void dropSlotsAndBars_data()
    {
        QTest::addColumn<double>("pointer");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("slot");
        QTest::addColumn<bool>("bar");
        // Cards with midpoints 100, 200 (no box) and 300; from -1 means another column.
        QTest::newRow("above the first card") << 50.0 << -1 << 0 << true;
        QTest::newRow("a card without a box is skipped") << 250.0 << -1 << 2 << true;
        QTest::newRow("below the last card is slot n") << 350.0 << -1 << 3 << true;
        QTest::newRow("own slot shows no bar") << 50.0 << 0 << 0 << false;
        QTest::newRow("slot under itself shows no bar") << 250.0 << 1 << 2 << false;
        QTest::newRow("elsewhere in its own column") << 350.0 << 0 << 3 << true;
    }
    void dropSlotsAndBars()
    {
        QFETCH(double, pointer);
        QFETCH(int, from);
        QFETCH(int, slot);
        QFETCH(bool, bar);
        const std::vector<std::optional<double>> midpoints{100.0, std::nullopt, 300.0};
        const int found = canvasDropSlot(midpoints, pointer);
        QCOMPARE(found, slot);
        QCOMPARE(canvasDropBarShown(found, from < 0 ? std::nullopt : std::optional<int>(from)), bar);
    }

    void relativeCreatePositions()
    {
        const std::vector<TaskGroup> groups{group("a", 2, 0), group("b", 2, 1), group("c", 2, 4), group("s", 3, 7, true)};
        const CanvasCreateTarget below = canvasRelativeTarget(groups, groups[0], QStringLiteral("below"));
        QCOMPARE(below.column, 2);
        QCOMPARE(below.position, 5);
        // Column 3 holds only a group shared with the user: it counts as empty.
        const CanvasCreateTarget right = canvasRelativeTarget(groups, groups[1], QStringLiteral("right"));
        QCOMPARE(right.column, 3);
        QCOMPARE(right.position, 0);
    }

    void overdue_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("due");
        QTest::addColumn<bool>("overdue");
        QTest::newRow("due today") << "pending" << "2026-03-10" << false;
        QTest::newRow("due yesterday") << "pending" << "2026-03-09" << true;
        QTest::newRow("with a time") << "in_progress" << "2026-03-09T23:00:00.000Z" << true;
        QTest::newRow("yesterday but completed") << "completed" << "2026-03-09" << false;
        QTest::newRow("too short") << "pending" << "2026-03" << false;
        QTest::newRow("no date") << "pending" << "" << false;
    }
    void overdue()
    {
        QFETCH(QString, status);
        QFETCH(QString, due);
        QFETCH(bool, overdue);
        QCOMPARE(canvasTaskOverdue(task(status, due.isEmpty() ? std::nullopt : std::optional<QString>(due)), QStringLiteral("2026-03-10")),
                 overdue);
    }

    void statusLabelsAndInitials()
    {
        QCOMPARE(canvasStatusLabel(QStringLiteral("in-progress")), QStringLiteral("In progress"));
        QCOMPARE(canvasStatusLabel(QStringLiteral("whatever")), QStringLiteral("Pending"));
        QCOMPARE(canvasStatusSemantics(QStringLiteral("blocked")), QStringLiteral("Status: Blocked"));
        TaskItem::Fields f = task(QStringLiteral("pending"), std::nullopt).fields();
        f.assignees = {FocusAssignee(QStringLiteral("u1"))};
        QCOMPARE(canvasAssigneeInitial(TaskItem(f)), std::optional<QString>(QStringLiteral("?")));
        f.assignees = {FocusAssignee(QStringLiteral("u2"), QString(), QStringLiteral("zoe@example.com"))};
        QCOMPARE(canvasAssigneeInitial(TaskItem(f)), std::optional<QString>(QStringLiteral("Z")));
        QCOMPARE(canvasAssigneeInitial(task(QStringLiteral("pending"), std::nullopt)), std::nullopt);
    }

    // A card is built again when any value of one of its tasks changes: the comparison that decides
    // it must see every field, down to a number written as a fraction in carried JSON.
    void cardTasksCompareEveryField_data()
    {
        using Change = std::function<void(TaskItem::Fields &)>;
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("same");
        QTest::newRow("nothing") << Change([](TaskItem::Fields &) {}) << true;
        QTest::newRow("title") << Change([](TaskItem::Fields &f) { f.title = QStringLiteral("T2"); }) << false;
        QTest::newRow("status") << Change([](TaskItem::Fields &f) { f.status = QStringLiteral("completed"); }) << false;
        QTest::newRow("due date") << Change([](TaskItem::Fields &f) { f.dueDate = QStringLiteral("2026-03-11"); }) << false;
        QTest::newRow("due date cleared") << Change([](TaskItem::Fields &f) { f.dueDate.reset(); }) << false;
        QTest::newRow("description") << Change([](TaskItem::Fields &f) { f.description = QStringLiteral("d"); }) << false;
        QTest::newRow("assignee's name")
            << Change([](TaskItem::Fields &f) { f.assignees = {FocusAssignee::fromJson(Json{{"id", "u1"}, {"name", "Bea"}})}; }) << false;
        QTest::newRow("subtask status") << Change([](TaskItem::Fields &f) {
            Subtask::Fields s = f.subtasks->front().fields();
            s.status = QStringLiteral("completed");
            f.subtasks = std::vector<Subtask>{Subtask(s)};
        }) << false;
        QTest::newRow("blocked") << Change([](TaskItem::Fields &f) { f.isBlocked = true; }) << false;
        QTest::newRow("timer 5 as 5.0") << Change([](TaskItem::Fields &f) { f.timerElapsed = 5.0; }) << false;
        QTest::newRow("lifecycle capabilities") << Change([](TaskItem::Fields &f) { f.lifecycleCapabilities = Json{{"archive", false}}; }) << false;
    }
    void cardTasksCompareEveryField()
    {
        QFETCH(std::function<void(TaskItem::Fields &)>, change);
        QFETCH(bool, same);
        TaskItem::Fields f = task(QStringLiteral("pending"), QStringLiteral("2026-03-10")).fields();
        f.assignees = {FocusAssignee::fromJson(Json{{"id", "u1"}, {"name", "Ana"}})};
        Subtask::Fields sub;
        sub.id = QStringLiteral("s1");
        f.subtasks = std::vector<Subtask>{Subtask(sub)};
        f.timerElapsed = 5;
        f.lifecycleCapabilities = Json{{"archive", true}};
        const TaskItem before(f);
        change(f);
        const TaskItem after(f);
        QCOMPARE(canvasSameTask(before, after), same);
        GroupCardModel a;
        a.tasks = {before};
        GroupCardModel b = a;
        b.tasks = {after};
        QCOMPARE(a == b, same);
    }

    void layoutsByWidth()
    {
        CanvasRig rig(1400);
        CanvasView *view = rig.view();
        QVERIFY(view);
        QCOMPARE(view->mode(), CanvasView::Mode::wide);
        QCOMPARE(view->shownColumns(), (QList<qint64>{0, 1}));
        QCOMPARE(view->column(0)->cardIds(), QStringList{"group-1"});
        QCOMPARE(view->column(1)->cardIds(), QStringList{"group-2"});
        QCOMPARE(view->sharedCardIds(), QStringList{"group-shared-1"});
        QVERIFY(view->toolbar()->isVisible());
        QVERIFY(view->newColumnSlot()->isVisible());

        rig.resize(768);
        QCOMPARE(view->mode(), CanvasView::Mode::wide);
        QVERIFY(view->toolbar()->isVisible());

        rig.resize(767);
        QCOMPARE(view->mode(), CanvasView::Mode::narrow);
        QVERIFY(!view->toolbar()->isVisible());
        QCOMPARE(view->pageCount(), 3);
        QVERIFY(view->dots()->isVisible());
        // The cards survived the change of layout, on screen.
        QCOMPARE(view->column(1)->cardIds(), QStringList{"group-2"});
        QVERIFY(view->card(QStringLiteral("group-2"))->isVisible());
        rig.resize(1000);
        QCOMPARE(view->mode(), CanvasView::Mode::wide);
        QVERIFY(view->newColumnSlot()->isVisible());
        QVERIFY(view->card(QStringLiteral("group-2"))->isVisible());
        rig.resize(767);
        view->goToPage(9);
        QCOMPARE(view->page(), 2);
    }

    void theDotsStayClearOfTheCreateControlAfterTheWindowShrinks()
    {
        // A narrow window made shorter: the first column ends at the window's bottom edge, so scrolled
        // to its end the create control rests above the dots, not under them.
        CanvasRig rig(720);
        CanvasView *view = rig.view();
        QCOMPARE(view->mode(), CanvasView::Mode::narrow);
        rig.resize(720, 520);
        CanvasColumnGroups *column = view->column(0);
        const QRect columnInWindow(column->mapTo(rig.window.get(), QPoint(0, 0)), column->size());
        QCOMPARE(columnInWindow.bottom(), view->mapTo(rig.window.get(), QPoint(0, view->height() - 1)).y());
        QScrollBar *bar = column->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        WindowPointer pointer(rig.shell, *rig.window);
        dragScrollBar(pointer, bar, true);
        QCOMPARE(bar->value(), bar->maximum());
        QWidget *create = view->createControl();
        QVERIFY(create && create->isVisible());
        CanvasDotsBar *dots = view->dots();
        QVERIFY(dots->isVisible());
        const QRect createInWindow(create->mapTo(rig.window.get(), QPoint(0, 0)), create->size());
        const QRect dotsInWindow(dots->mapTo(rig.window.get(), QPoint(0, 0)), dots->size());
        QVERIFY2(createInWindow.bottom() < dotsInWindow.top(),
                 qPrintable(QStringLiteral("create ends at %1, dots start at %2").arg(createInWindow.bottom()).arg(dotsInWindow.top())));
    }

    void theFrameShowsAroundTheColumns()
    {
        // Below the new-column slot and inside a column under its cards nothing of the canvas paints:
        // the frame's background and dot grid show there, never the window's stock fill.
        CanvasRig rig(1400);
        CanvasView *view = rig.view();
        const QImage shot = rig.frame->grab().toImage();
        const QColor stock = view->palette().color(QPalette::Window);
        const QColor background = ZidurezPalette::of(view).background;
        QVERIFY(stock != background);
        const QList<QPair<QWidget *, QPoint>> places{
            {view->newColumnSlot(), QPoint(10, view->newColumnSlot()->height() + 200)},
            {view->column(1), QPoint(10, view->column(1)->height() - 60)}};
        for (const auto &[place, at] : places) {
            const QPoint corner = place->mapTo(rig.frame, at);
            bool frameSeen = false;
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x) {
                    const QColor seen = shot.pixelColor(corner + QPoint(x, y));
                    QVERIFY2(seen != stock, qPrintable(place->objectName()));
                    frameSeen = frameSeen || seen == background;
                }
            QVERIFY(frameSeen);
        }
    }

    void refusedTaskCreationOnItsRow_data()
    {
        QTest::addColumn<bool>("retry");
        QTest::newRow("retry") << true;
        QTest::newRow("discard") << false;
    }
    // A creation the server refused stays on its row with the reason, and either answer settles it.
    void refusedTaskCreationOnItsRow()
    {
        QFETCH(bool, retry);
        CanvasRig rig(1400, false, true);
        const QString tmpId = QStringLiteral("tmp_00112233445566ff");
        TaskItem::Fields f = rig.taskById(QStringLiteral("task-3")).fields();
        f.id = tmpId;
        f.title = QStringLiteral("Quarterly plan");
        f.status = QStringLiteral("pending");
        std::vector<TaskItem> tasks = rig.controller().tasks().toVector();
        tasks.push_back(TaskItem(f));
        rig.creates->m_data.tasks = SharedList<TaskItem>(std::move(tasks));
        TaskDraft draft;
        draft.title = f.title;
        draft.groupId = QStringLiteral("group-2");
        rig.creates->m_creates.createDrafts.insert(tmpId, draft);
        rig.creates->m_creates.createFailures.insert(tmpId, QStringLiteral("A task with this title already exists."));
        rig.controller().notifyListeners();
        rig.shell.settle();
        GroupCard *card = rig.view()->card(QStringLiteral("group-2"));
        auto *notice = card->findChild<CreateFailureNotice *>(QStringLiteral("create-failure-") + tmpId);
        QVERIFY(notice && notice->isVisible());
        QCOMPARE(notice->text(), QStringLiteral("Couldn't create: A task with this title already exists."));

        const QString button = (retry ? QStringLiteral("create-failure-retry-") : QStringLiteral("create-failure-discard-")) + tmpId;
        card->findChild<MvButton *>(button)->activate();
        QVERIFY(QTest::qWaitFor([&] {
            rig.shell.advance(std::chrono::milliseconds(50));
            return !rig.controller().isCreateFailed(tmpId) && rig.controller().createFailures().isEmpty() &&
                   std::none_of(rig.controller().tasks().begin(), rig.controller().tasks().end(),
                                [&](const TaskItem &t) { return t.id() == tmpId; });
        }));
        rig.shell.advance(std::chrono::milliseconds(1000)); // the old row's ghost goes
        auto *gone = card->findChild<CreateFailureNotice *>(QStringLiteral("create-failure-") + tmpId);
        QVERIFY(!gone || !gone->isVisibleTo(card));
        const bool kept = std::any_of(rig.controller().tasks().begin(), rig.controller().tasks().end(),
                                      [](const TaskItem &t) { return t.title() == u"Quarterly plan"; });
        QCOMPARE(kept, retry);
        QVERIFY(rig.controller().syncState() != SyncState::error);
    }

    // A status changed on the canvas: only the model of the task's card is made again (the other
    // cards' are not), the card shows the status in its row and its counts in their places, and the
    // urgent count shown follows the task that is no longer open.
    void oneTaskChangeBuildsOneCard()
    {
        CanvasRig rig(1400, false, true);
        CreatesController &c = *rig.creates;
        // Enough cards for a whole build to show in the count of models built.
        std::vector<TaskGroup> groups = c.m_data.groups.toVector();
        const TaskGroup model = *c.m_data.groups.findById(QStringLiteral("group-2"));
        for (int i = 0; i < 6; ++i) {
            TaskGroup::Fields f = model.fields();
            f.id = QStringLiteral("extra-group-%1").arg(i);
            groups.push_back(TaskGroup(std::move(f)));
        }
        c.m_data.groups = std::move(groups);
        c._notify();
        rig.shell.settle();
        CanvasView *view = rig.view();
        auto *urgent = rig.frame->findChild<UrgentTasksFab *>();
        QVERIFY(urgent);
        const int cards = int(view->findChildren<GroupCard *>().size());
        QVERIFY(cards >= 8);
        const TaskItem task = rig.taskById(QStringLiteral("task-1"));
        const bool wasUrgent = urgent->hasTasks() && std::any_of(urgent->tasks().overdue.begin(), urgent->tasks().overdue.end(),
                                                                  [](const TaskItem &t) { return t.id() == u"task-1"; });
        const std::size_t urgentBefore = urgent->hasTasks() ? urgent->tasks().count() : 0;
        const int before = view->card(QStringLiteral("group-2"))->builds();
        const int changed = view->card(QStringLiteral("group-1"))->builds();
        const int models = view->modelBuilds();
        rig.shell.run(rig.controller().updateStatus(task, QStringLiteral("completed")));
        rig.shell.settle();
        QCOMPARE(view->card(QStringLiteral("group-2"))->builds(), before);
        // The card takes the status in place: its row, its count and its statistics.
        GroupCard *card = view->card(QStringLiteral("group-1"));
        QCOMPARE(card->builds(), changed);
        QCOMPARE(card->model().completed, 2);
        const QList<CanvasTaskRow *> rows = card->rows();
        const auto row = std::find_if(rows.begin(), rows.end(), [](CanvasTaskRow *r) { return r->task().id() == u"task-1"; });
        QVERIFY(row != rows.end());
        QCOMPARE((*row)->task().status(), QStringLiteral("completed"));
        QCOMPARE((*row)->accessibleDescription(), canvasStatusSemantics(QStringLiteral("completed")));
        auto *count = card->findChild<MvTextLabel *>(QStringLiteral("canvas-card-count"));
        QVERIFY(count);
        QCOMPARE(count->text(), QStringLiteral("2/%1").arg(card->model().tasks.size()));
        QVERIFY(card->findChild<MvTextLabel *>(QStringLiteral("canvas-card-stats"))->text().contains(QStringLiteral("2 ")));
        QVERIFY(view->modelBuilds() > models);
        QVERIFY2(view->modelBuilds() - models < cards / 2, qPrintable(QString::number(view->modelBuilds() - models)));
        QCOMPARE(urgent->hasTasks() ? urgent->tasks().count() : 0, urgentBefore - (wasUrgent ? 1 : 0));
        view->refresh();
        QCOMPARE(view->lastBuiltCards(), 0);
    }

    // A status picked on a group's card, with the pointer, while a group name is being typed: the
    // card shows the new status, no other card is built or looked at again, the urgent tasks are
    // not counted again, and the canvas keeps its cards, the typed name and where it was scrolled.
    void aGroupsStatusPickedOnItsCardBuildsThatCardAlone()
    {
        CanvasRig rig(1400, false, true);
        // Enough cards for a whole build to show in the count of models built, in a column of
        // their own beside the ones where the name is typed.
        QVERIFY(addLongColumn(rig, false, 6, 3));
        rig.shell.settle();
        rig.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));
        CanvasView *view = rig.view();
        auto *urgent = rig.frame->findChild<UrgentTasksFab *>();
        QVERIFY(view && urgent);
        QPointer<GroupCard> card = view->card(QStringLiteral("group-1"));
        QVERIFY(card);
        WindowPointer pointer(rig.shell, *rig.window);
        auto *createButton = view->findChild<QWidget *>(QStringLiteral("canvas-create-group-button"));
        QVERIFY(createButton && createButton->isVisible());
        pointer.click(pointer.centre(createButton));
        rig.shell.advance(std::chrono::milliseconds(400));
        QPointer<QLineEdit> field;
        for (QLineEdit *line : view->findChildren<QLineEdit *>())
            if (!field && line->isVisible()) field = line;
        QVERIFY(field);
        pointer.click(pointer.centre(field));
        pointer.type(QStringLiteral("Plan de"));
        QScrollBar *scroll = nullptr;
        for (QScrollBar *bar : view->findChildren<QScrollBar *>())
            if (!scroll && bar->isVisible() && bar->maximum() > 0) scroll = bar;
        if (scroll) scroll->setValue(scroll->maximum() / 2);
        const int scrolled = scroll ? scroll->value() : 0;

        QHash<GroupCard *, int> builds;
        const QList<GroupCard *> cards = view->findChildren<GroupCard *>();
        QVERIFY(cards.size() >= 8);
        for (GroupCard *each : cards) builds.insert(each, each->builds());
        const int models = view->modelBuilds();
        QSignalSpy recounted(urgent, &UrgentTasksFab::recounted);

        auto *control = card->findChild<EntityStateControl *>();
        QVERIFY(control && control->isVisible());
        pointer.click(pointer.centre(control));
        rig.shell.advance(std::chrono::milliseconds(300));
        MvMenuRow *completed = nullptr;
        for (MvMenuRow *row : rig.window->findChildren<MvMenuRow *>())
            if (row->isVisible() && row->item().label == u"Completed") completed = row;
        QVERIFY(completed);
        pointer.click(pointer.centre(completed));
        rig.shell.advance(std::chrono::milliseconds(500));

        QCOMPARE(rig.groupById(QStringLiteral("group-1")).status(), std::optional<QString>(QStringLiteral("completed")));
        QCOMPARE(view->card(QStringLiteral("group-1")), card.data());
        auto *shown = card->findChild<EntityStateControl *>();
        QVERIFY(shown && shown->model() && shown->model()->status == u"completed");
        QVERIFY2(view->modelBuilds() - models <= 1, qPrintable(QString::number(view->modelBuilds() - models)));
        QCOMPARE(view->findChildren<GroupCard *>(), cards);
        for (GroupCard *each : cards)
            if (each != card) QCOMPARE(each->builds(), builds.value(each));
        // Its own card is not made again either: the state control beside the title shows the new
        // state by itself.
        QCOMPARE(card->builds(), builds.value(card));
        QCOMPARE(recounted.count(), 0);
        QVERIFY(field && field->isVisible());
        QCOMPARE(field->text(), QStringLiteral("Plan de"));
        if (scroll) QCOMPARE(scroll->value(), scrolled);
        // Nothing was left for a whole build to show.
        view->refresh();
        QCOMPARE(view->lastBuiltCards(), 0);
    }

    // The latest note of a group, answered while the canvas is up (as every card's is after a
    // sign-in): the box of that group shows it, and nothing else is looked at again, neither the
    // other cards with their boxes nor the urgent tasks.
    void aLatestNoteAnswerReachesItsCardAlone()
    {
        CanvasRig rig(1400, false, true);
        CreatesController &c = *rig.creates;
        CanvasView *view = rig.view();
        auto *urgent = rig.frame->findChild<UrgentTasksFab *>();
        QVERIFY(view && urgent);
        FixtureZidurezRepository *repository = c.repository().fixtureRepository();
        repository->addFixtureNote(QStringLiteral("group"), QStringLiteral("group-2"), QStringLiteral("Shipped on Friday"),
                                   std::nullopt, std::nullopt);
        c.m_notes.groupLastNotes.remove(QStringLiteral("group-2"));
        QHash<QString, int> refreshes;
        const QList<GroupLastNote *> boxes = view->findChildren<GroupLastNote *>();
        QVERIFY(boxes.size() >= 2);
        for (GroupLastNote *box : boxes) refreshes.insert(box->objectName(), box->refreshes());
        const int models = view->modelBuilds();
        QSignalSpy recounted(urgent, &UrgentTasksFab::recounted);

        GroupNoteLoads::of(&c)->enqueue(QStringLiteral("group-2"));
        QVERIFY(QTest::qWaitFor([&] { return c.groupLastNoteLoaded(QStringLiteral("group-2")); }));
        rig.shell.settle();

        auto *shown = view->findChild<GroupLastNote *>(QStringLiteral("canvas-last-note-group-2"));
        QVERIFY(shown && shown->isVisibleTo(view));
        QCOMPARE(shown->text(), QStringLiteral("Shipped on Friday"));
        for (GroupLastNote *box : boxes)
            QCOMPARE(box->refreshes(), refreshes.value(box->objectName()) + (box == shown ? 1 : 0));
        QCOMPARE(view->modelBuilds(), models);
        QCOMPARE(recounted.count(), 0);
    }

    // A teammate's change of one task arrives by the realtime link: the canvas builds the model of
    // that task's card alone and shows the change in its row, and the urgent tasks are counted
    // again only when the change touches what makes a task urgent. A task moved to another group
    // builds the canvas whole (its row leaves one card for another).
    void aTeammatesTaskChangeTouchesOnlyThatTask_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("oneCard");
        QTest::addColumn<bool>("recount");
        QTest::newRow("renamed") << "title" << "Renamed by a teammate" << true << false;
        QTest::newRow("described") << "description" << "Longer than before" << true << false;
        QTest::newRow("due yesterday") << "dueDate" << "yesterday" << true << true;
        QTest::newRow("completed") << "status" << "completed" << true << true;
        QTest::newRow("moved to another group") << "groupId" << "group-2" << false << true;
    }
    void aTeammatesTaskChangeTouchesOnlyThatTask()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, oneCard);
        QFETCH(bool, recount);
        CanvasRig rig(1400, false, true);
        CreatesController &c = *rig.creates;
        CanvasView *view = rig.view();
        auto *urgent = rig.frame->findChild<UrgentTasksFab *>();
        QVERIFY(view && urgent);
        // The floating buttons in and the frame laid out around them, as after any resize.
        rig.shell.advance(std::chrono::milliseconds(1000));
        rig.resize(1410);
        rig.resize(1400);
        const int cards = int(view->findChildren<GroupCard *>().size());
        QVERIFY(cards >= 2);
        const int otherBuilds = view->card(QStringLiteral("group-2"))->builds();
        const int models = view->modelBuilds();
        QSignalSpy recounted(urgent, &UrgentTasksFab::recounted);

        Json row = rig.taskById(QStringLiteral("task-1")).toJson();
        row[field.toStdString()] = value == u"yesterday"
                                       ? c.clock().now().toLocal().date().addDays(-1).toString(Qt::ISODate).toStdString()
                                       : value.toStdString();
        row["updatedAt"] = "2030-01-01T00:00:00.000Z";
        c._onRealtimeEvent(ApiEvent{QStringLiteral("task:updated"), row}, c.sessionEpoch());
        rig.shell.settle();

        const TaskItem now = rig.taskById(QStringLiteral("task-1"));
        QCOMPARE(QString::fromStdString(jsonText(now.toJson()[field.toStdString()])),
                 QString::fromStdString(jsonText(row[field.toStdString()])));
        const QString shownIn = now.groupId().value_or(QString());
        const QList<CanvasTaskRow *> rows = view->card(shownIn)->rows();
        const auto row1 = std::find_if(rows.begin(), rows.end(), [](CanvasTaskRow *r) { return r->task().id() == u"task-1"; });
        QVERIFY(row1 != rows.end());
        QCOMPARE((*row1)->task().toJson(), now.toJson());
        if (oneCard) {
            QCOMPARE(view->modelBuilds(), models + 1);
            QCOMPARE(view->card(QStringLiteral("group-2"))->builds(), otherBuilds);
        } else {
            QCOMPARE(view->modelBuilds(), models + cards);
        }
        QCOMPARE(recounted.count() > 0, recount);
        // What was patched is what a whole build makes.
        view->refresh();
        QCOMPARE(view->lastBuiltCards(), 0);
    }

    // Who an overdue task counts for: a change of its assignees or its owner, or the sharing of its
    // group, is counted again and the urgent button shows the new count; a change of
    // none of them keeps the count and counts nothing again.
    void theUrgentCountFollowsWhomATaskIsFor_data()
    {
        QTest::addColumn<QString>("task");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("change"); // a task's fields, or "share" (its group shared)
        QTest::addColumn<int>("delta");
        QTest::addColumn<bool>("recount");
        QTest::newRow("unassigned from a shared task") << "task-shared-1" << R"({"assigneeUserIds":["demo-user"]})"
                                                       << R"({"assigneeUserIds":["demo-rocio"]})" << -1 << true;
        QTest::newRow("assigned on a shared task") << "task-shared-1" << R"({"assigneeUserIds":["demo-rocio"]})"
                                                   << R"({"assigneeUserIds":["demo-rocio","demo-user"]})" << 1 << true;
        QTest::newRow("given to another owner") << "task-1" << R"({"assigneeUserIds":["demo-rocio"]})"
                                                << R"({"userId":"demo-rocio"})" << -1 << true;
        QTest::newRow("its group shared with a teammate") << "task-1" << R"({"assigneeUserIds":["demo-rocio"]})" << "share"
                                                          << -1 << true;
        QTest::newRow("renamed") << "task-1" << R"({"assigneeUserIds":["demo-rocio"]})"
                                 << R"({"title":"Renamed by a teammate"})" << 0 << false;
    }
    void theUrgentCountFollowsWhomATaskIsFor()
    {
        QFETCH(QString, task);
        QFETCH(QString, before);
        QFETCH(QString, change);
        QFETCH(int, delta);
        QFETCH(bool, recount);
        CanvasRig rig(1400, false, true);
        CreatesController &c = *rig.creates;
        auto *urgent = rig.frame->findChild<UrgentTasksFab *>();
        QVERIFY(urgent);
        rig.shell.advance(std::chrono::milliseconds(1000));
        const auto shown = [urgent] { return urgent->hasTasks() ? int(urgent->tasks().overdue.size()) : 0; };
        const auto counted = [urgent, &task] {
            const std::vector<TaskItem> &overdue = urgent->tasks().overdue;
            return urgent->hasTasks() &&
                   std::any_of(overdue.begin(), overdue.end(), [&task](const TaskItem &t) { return t.id() == task; });
        };
        // A teammate's change of the task, told as the realtime link tells one: that task replaced in
        // its place.
        const auto send = [&](const Json &patch) {
            const TaskItem before = rig.taskById(task);
            Json row = before.toJson();
            for (auto it = patch.begin(); it != patch.end(); ++it) row[it.key()] = it.value();
            const TaskItem after = TaskItem::fromJson(row);
            const SharedList<TaskItem>::Identity from = c.m_data.tasks.identity();
            c.m_data.tasks = c.m_data.tasks.replacedAt(c.m_data.tasks.indexOf(task), after);
            c._notifyTasksReplaced({TaskReplacement{before, after}}, from);
            rig.shell.settle();
        };
        Json first = parseJson(before.toUtf8());
        first["dueDate"] = c.clock().now().toLocal().date().addDays(-1).toString(Qt::ISODate).toStdString();
        send(first);
        QVERIFY(rig.taskById(task).dueDate());
        const int overdue = shown();
        const bool wasCounted = counted();
        QCOMPARE(wasCounted, delta <= 0);
        QSignalSpy recounted(urgent, &UrgentTasksFab::recounted);

        if (change == u"share") {
            ShareInvitation::Fields share;
            share.id = QStringLiteral("share-1");
            share.ownerId = c.user()->id();
            share.granteeEmail = QStringLiteral("rocio@example.com");
            share.granteeUserId = QStringLiteral("demo-rocio");
            share.resourceType = QStringLiteral("group");
            share.resourceId = rig.taskById(task).groupId().value_or(QString());
            share.status = QStringLiteral("active");
            c.m_access.ownedShares = std::vector<ShareInvitation>{ShareInvitation(share)};
            c._notify();
            rig.shell.settle();
        } else {
            send(parseJson(change.toUtf8()));
        }

        QCOMPARE(recounted.count() > 0, recount);
        QCOMPARE(shown(), overdue + delta);
        QCOMPARE(counted(), wasCounted ? delta == 0 : true);
        QCOMPARE(int(c.urgentTasks().overdue.size()), shown());
    }

    // A change of language, with the canvas shown or put aside behind another view: the page, its
    // cards and the text typed in its form to create a group stay (nothing is made again but what
    // shows text), and no text of the canvas stays in English.
    void aLanguageChangeKeepsTheCanvasInTheNewLanguage_data()
    {
        QTest::addColumn<bool>("aside");
        QTest::newRow("shown") << false;
        QTest::newRow("put aside") << true;
    }
    void aLanguageChangeKeepsTheCanvasInTheNewLanguage()
    {
        QFETCH(bool, aside);
        CanvasRig rig(1400, false, true);
        installViewPages(rig.shell.context.get());
        rig.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));
        QPointer<CanvasView> view = rig.view();
        QVERIFY(view);
        QPointer<GroupCard> card = view->card(QStringLiteral("group-1"));
        QVERIFY(card);
        auto *createButton = view->findChild<QWidget *>(QStringLiteral("canvas-create-group-button"));
        QVERIFY(createButton && createButton->isVisible());
        WindowPointer pointer(rig.shell, *rig.window);
        pointer.click(pointer.centre(createButton));
        rig.shell.advance(std::chrono::milliseconds(400));
        QLineEdit *field = nullptr;
        for (QLineEdit *line : view->findChildren<QLineEdit *>())
            if (!field && line->isVisible()) field = line;
        QVERIFY(field);
        pointer.click(pointer.centre(field));
        pointer.type(QStringLiteral("Plan de"));
        QCOMPARE(field->text(), QStringLiteral("Plan de"));
        if (aside) {
            rig.frame->setCurrentView(WorkspaceView::documents);
            rig.shell.advance(std::chrono::milliseconds(400));
        }

        rig.shell.context->localePrefs()->setLanguage(AppLanguage::spanish);
        rig.shell.advance(std::chrono::milliseconds(600));
        if (aside) {
            rig.frame->setCurrentView(WorkspaceView::canvas);
            rig.shell.advance(std::chrono::milliseconds(400));
        }

        QVERIFY(rig.shell.context->localization().isSpanish());
        QCOMPARE(rig.view(), view.data());
        QCOMPARE(view->card(QStringLiteral("group-1")), card.data());
        QVERIFY(field && field->isVisible());
        QCOMPARE(field->text(), QStringLiteral("Plan de"));
        const QSet<QString> englishOnly = language_check::englishOnlyWords();
        QVERIFY(!englishOnly.isEmpty());
        const auto describe = [](const QWidget *w) { return QString::fromLatin1(w->metaObject()->className()) + u'#' + w->objectName(); };
        const QStringList faults = language_check::languageFaults(view, englishOnly, {}, describe);
        for (const QString &fault : faults) qWarning().noquote() << fault;
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 texts in English").arg(faults.size())));
    }

    // "Show all" on a card, and "Show less" after it, build that card alone: the canvas around it
    // read nothing that changed (a click while teammates' changes arrive is answered at once).
    void showingAllOfACardBuildsThatCardAlone()
    {
        CanvasRig rig(1400, false, true);
        CreatesController &c = *rig.creates;
        std::vector<TaskItem> tasks = c.tasks().toVector();
        for (int i = 0; i < 5; ++i) {
            TaskItem::Fields f;
            f.id = QStringLiteral("extra-%1").arg(i);
            f.userId = c.user()->id();
            f.title = QStringLiteral("Extra %1").arg(i);
            f.status = QStringLiteral("pending");
            f.groupId = QStringLiteral("group-1");
            tasks.push_back(TaskItem(f));
        }
        c.m_data.tasks = std::move(tasks);
        c._notify();
        rig.shell.settle();
        CanvasView *view = rig.view();
        GroupCard *card = view->card(QStringLiteral("group-1"));
        const int all = int(card->model().tasks.size());
        QVERIFY(all > 3);
        QCOMPARE(card->rows().size(), 3);
        const int otherBuilds = view->card(QStringLiteral("group-2"))->builds();
        const int models = view->modelBuilds();
        WindowPointer pointer(rig.shell, *rig.window);
        for (const int shown : {all, 3}) {
            QWidget *toggle = card->findChild<QWidget *>(QStringLiteral("canvas-card-show-all"));
            QVERIFY(toggle && toggle->isVisible());
            pointer.click(pointer.centre(toggle));
            rig.shell.settle();
            QCOMPARE(card->rows().size(), shown);
        }
        QCOMPARE(view->modelBuilds(), models + 2);
        QCOMPARE(view->card(QStringLiteral("group-2"))->builds(), otherBuilds);
        view->refresh();
        QCOMPARE(view->lastBuiltCards(), 0);
    }

    // The Flow failing to load takes the right to change it from every card (as an offline start
    // learns after showing the cards): the cards are not built again, and their Flow buttons do
    // nothing until the Flow is back.
    void flowRightsChangeKeepsTheCardsAndTheirFlowButtonsFollow()
    {
        CanvasRig rig(1400, false, true);
        CreatesController &c = *rig.creates;
        CanvasView *view = rig.view();
        GroupCard *card = view->card(QStringLiteral("group-2"));
        const int builds = card->builds();
        const auto inFlow = [&c] { return canvasGroupsInFlow(c.workflowItems()).contains(QStringLiteral("group-2")); };
        const bool before = inFlow();
        WindowPointer pointer(rig.shell, *rig.window);
        const auto pressFlow = [&] {
            QWidget *flow = card->findChild<QWidget *>(QStringLiteral("canvas-card-flow"));
            QVERIFY(flow && flow->isVisible());
            pointer.click(pointer.centre(flow));
            rig.shell.advance(std::chrono::milliseconds(400));
        };

        c.m_data.workflowError = QStringLiteral("The Flow could not be loaded.");
        c._notify();
        rig.shell.settle();
        QCOMPARE(card->builds(), builds);
        QVERIFY(!card->model().mayChangeFlow);
        pressFlow();
        QCOMPARE(inFlow(), before);

        c.m_data.workflowError.reset();
        c._notify();
        rig.shell.settle();
        QCOMPARE(card->builds(), builds);
        pressFlow();
        QCOMPARE(inFlow(), !before);
    }

    // A long column holds its cards in their places, but those far from view rest hidden: showing and
    // painting the canvas then costs the cards near the view. Dragging the column's scroll bar brings
    // the last cards into view and lets the first ones rest; a card holding the keyboard stays while
    // the list scrolls away from it.
    void cardsFarFromViewRestInTheirPlaces()
    {
        CanvasRig rig(1400);
        QVERIFY(addLongColumn(rig));
        rig.shell.advance(std::chrono::milliseconds(400));
        CanvasColumnGroups *column = rig.view()->column(0);
        QVERIFY(column);
        const QList<GroupCard *> cards = column->cards();
        QVERIFY(cards.size() >= 24);
        GroupCard *first = cards.first();
        GroupCard *last = cards.last();
        QVERIFY(first->isVisible());
        QVERIFY(!last->isVisible());
        QVERIFY(column->restingCards() > 0);
        // Resting cards keep their room: the column scrolls over all of them.
        MvReorderItem *lastItem = column->itemFor(last->groupId());
        QVERIFY(lastItem && lastItem->height() > 0);
        QVERIFY(column->widget()->height() >= lastItem->geometry().bottom());

        QScrollBar *bar = column->verticalScrollBar();
        QVERIFY(bar->isVisible() && bar->maximum() > 0);
        WindowPointer pointer(rig.shell, *rig.window);
        dragScrollBar(pointer, bar, true);
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(last->isVisible());
        QCOMPARE(last->geometry().topLeft(), lastItem->geometry().topLeft());
        QVERIFY(!first->isVisible());
        dragScrollBar(pointer, bar, false);
        QCOMPARE(bar->value(), 0);
        QVERIFY(first->isVisible());
        QVERIFY(!last->isVisible());

        // The keyboard in the first card keeps it while the list scrolls to its end.
        QWidget *focusable = nullptr;
        for (QWidget *w : first->findChildren<QWidget *>())
            if (!focusable && w->isVisible() && (w->focusPolicy() & Qt::TabFocus)) focusable = w;
        QVERIFY(focusable);
        rig.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(rig.window.get()));
        focusable->setFocus(Qt::TabFocusReason);
        bar->setValue(bar->maximum());
        rig.shell.settle();
        QVERIFY(first->isVisible());
        QVERIFY(!cards.at(1)->isVisible());
        QCOMPARE(QApplication::focusWidget(), focusable);
    }

    // A canvas made from nothing over a long column (a sign-in, an offline start) never shows the cards
    // far from view: they wait hidden in their places until the column is scrolled to them.
    void aCanvasMadeAnewLeavesItsFarCardsUnshown()
    {
        CanvasRig rig(1400);
        QVERIFY(addLongColumn(rig));
        rig.shell.settle();

        struct ShownCards : QObject {
            QSet<QObject *> shown;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (event->type() == QEvent::Show && qobject_cast<GroupCard *>(watched)) shown.insert(watched);
                return false;
            }
        } watch;
        qApp->installEventFilter(&watch);
        WorkspaceFrame *frame = nullptr;
        const std::unique_ptr<QWidget> window = canvasMadeAnew(rig, frame);
        qApp->removeEventFilter(&watch);

        auto *view = qobject_cast<CanvasView *>(frame->page());
        QVERIFY(view);
        CanvasColumnGroups *column = view->column(0);
        QVERIFY(column);
        const QList<GroupCard *> cards = column->cards();
        QVERIFY(cards.size() >= 24);
        GroupCard *first = cards.first();
        GroupCard *last = cards.last();
        QVERIFY(first->isVisible() && watch.shown.contains(first));
        QVERIFY(!watch.shown.contains(last));
        MvReorderItem *lastItem = column->itemFor(last->groupId());
        QVERIFY(lastItem && lastItem->height() > 0);

        QScrollBar *bar = column->verticalScrollBar();
        QVERIFY(bar->isVisible() && bar->maximum() > 0);
        WindowPointer pointer(rig.shell, *window);
        // Never shown, never built either: it is built as it comes into view, as it is.
        QCOMPARE(last->builds(), 0);
        dragScrollBar(pointer, bar, true);
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(last->isVisible());
        QCOMPARE(last->builds(), 1);
        QVERIFY(last->findChild<QWidget *>(QStringLiteral("canvas-card-title")));
        QCOMPARE(last->geometry().topLeft(), lastItem->geometry().topLeft());
    }

    // A jump down a long column made from nothing builds the cards it comes near, whose heights
    // differ from the room they were given: the cards in view do not move after the first frame.
    void cardsBuiltOnAJumpKeepTheViewInPlace()
    {
        CanvasRig rig(1400);
        QVERIFY(addLongColumn(rig, true, 48));
        rig.shell.settle();
        WorkspaceFrame *frame = nullptr;
        const std::unique_ptr<QWidget> window = canvasMadeAnew(rig, frame);
        auto *view = qobject_cast<CanvasView *>(frame->page());
        QVERIFY(view);
        CanvasColumnGroups *column = view->column(0);
        QVERIFY(column);
        const QList<GroupCard *> cards = column->cards();
        QVERIFY(cards.size() >= 24);

        // Where the first card in view is on the screen at each paint of the list.
        struct Painted : QObject {
            CanvasColumnGroups *column;
            QList<GroupCard *> cards;
            QList<std::pair<GroupCard *, int>> seen;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() != QEvent::Paint) return false;
                for (GroupCard *card : std::as_const(cards))
                    if (card->isVisible() && card->geometry().bottom() >= column->verticalScrollBar()->value()) {
                        seen.append({card, card->mapTo(column->viewport(), QPoint(0, 0)).y()});
                        break;
                    }
                return false;
            }
        } painted;
        painted.column = column;
        painted.cards = cards;
        column->viewport()->installEventFilter(&painted);

        QSet<GroupCard *> unbuilt;
        for (GroupCard *card : cards)
            if (card->builds() == 0) unbuilt.insert(card);
        QVERIFY(unbuilt.contains(cards.last()));

        // A middle press on the bar's track jumps there at once.
        QScrollBar *bar = column->verticalScrollBar();
        QVERIFY(bar->isVisible() && bar->maximum() > 0);
        WindowPointer pointer(rig.shell, *window);
        pointer.press(pointer.at(bar, QPoint(bar->width() / 2, bar->height() * 2 / 3)), {}, Qt::MiddleButton);
        pointer.release({}, Qt::MiddleButton);
        rig.shell.settle();
        rig.shell.advance(std::chrono::milliseconds(400));
        column->viewport()->removeEventFilter(&painted);
        QVERIFY(bar->value() > 0);
        QVERIFY(!painted.seen.isEmpty());
        const auto [first, y] = painted.seen.first();
        QCOMPARE(first->mapTo(column->viewport(), QPoint(0, 0)).y(), y);
        QCOMPARE(painted.seen.last().first, first);
        QVERIFY(first->builds() >= 1);
        // The cards the jump passed over are still not built (those it came near grew, and may have
        // pushed the nearest of them farther than the reach of the view).
        const int reach = 3 * std::max(400, column->viewport()->height());
        int far = 0;
        for (GroupCard *card : std::as_const(unbuilt)) {
            if (column->itemFor(card->groupId())->geometry().bottom() < bar->value() - reach) {
                QCOMPARE(card->builds(), 0);
                ++far;
            }
        }
        QVERIFY(far > 0);
    }

    // Every card carries its group's full status badge; a card dragged over another column shows the
    // drop bar, its ends rounded. Saved as a picture in each theme.
    void cardBadgesAndTheDropBar_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("light") << "light";
        QTest::newRow("dark") << "dark";
    }
    void cardBadgesAndTheDropBar()
    {
        QFETCH(QString, theme);
        CanvasRig rig(1400);
        paintAsFrame(rig.shell, rig.window.get(), theme);
        rig.shell.advance(std::chrono::milliseconds(400));
        CanvasView *view = rig.view();
        const QList<GroupCard *> cards = view->findChildren<GroupCard *>();
        QVERIFY(!cards.isEmpty());
        for (GroupCard *card : cards) {
            auto *state = card->findChild<EntityStateControl *>();
            QVERIFY2(state && !state->isCompact(), qPrintable(card->groupId()));
        }
        CanvasColumnGroups *target = view->column(1);
        GroupCard *other = view->card(QStringLiteral("group-2"));
        target->hoverGroup(rig.groupById(QStringLiteral("group-1")), other->mapToGlobal(QPoint(10, 5)));
        rig.shell.settle();
        QVERIFY(target->barShown());
        saveToGallery(rig.window.get(), QStringLiteral("canvas-group-drag-") + theme);
        target->leave();
    }

    void groupDragSlotsAndDrop()
    {
        CanvasRig rig(1400);
        CanvasView *view = rig.view();
        CanvasColumnGroups *target = view->column(1);
        GroupCard *other = view->card(QStringLiteral("group-2"));
        const TaskGroup dragged = rig.groupById(QStringLiteral("group-1"));
        // Over the upper half of the card in another column: slot 0 with its bar.
        target->hoverGroup(dragged, other->mapToGlobal(QPoint(10, 5)));
        QCOMPARE(target->slot(), std::optional<int>(0));
        QVERIFY(target->barShown());
        // Over its own column at its own place: no bar.
        CanvasColumnGroups *own = view->column(0);
        own->hoverGroup(dragged, view->card(QStringLiteral("group-1"))->mapToGlobal(QPoint(10, 5)));
        QVERIFY(!own->barShown());
        own->leave();
        // Below the last card is slot n.
        target->dropGroup(dragged, other->mapToGlobal(QPoint(10, other->height() + 40)));
        rig.shell.settle();
        const TaskGroup moved = rig.groupById(QStringLiteral("group-1"));
        QCOMPARE(moved.columnIndex(), std::optional<qint64>(1));
        QCOMPARE(moved.positionInColumn(), std::optional<qint64>(1));
        QCOMPARE(view->column(1)->cardIds(), (QStringList{"group-2", "group-1"}));
        QVERIFY(!target->barShown());
    }

    // The whole card is the drag source: pressed on its title (which opens the group's form on a
    // click) and moved, it carries the group to another column. A press on one of its task rows
    // drags the task instead, and one in the field of the card's form selects text.
    void aCardDragsByItsTitle()
    {
        CanvasRig rig(1400);
        CanvasView *view = rig.view();
        WindowPointer pointer(rig.shell, *rig.window);
        GroupCard *card = view->card(QStringLiteral("group-1"));
        GroupCard *other = view->card(QStringLiteral("group-2"));
        QVERIFY(card && other && card->model().mayMove);

        CanvasTaskRow *row = card->rows().at(0);
        pointer.press(pointer.at(row, QPoint(row->width() / 3, row->height() / 2)));
        pointer.moveTo(pointer.centre(other), 20);
        QVERIFY(TaskDrag::of(view).active().has_value());
        QVERIFY(!CanvasGroupDrag::of(view).active().has_value());
        pointer.moveTo(pointer.at(row, QPoint(row->width() / 3, row->height() / 2)), 20);
        pointer.release();
        rig.shell.settle();
        QVERIFY(!TaskDrag::of(view).active().has_value());

        QWidget *title = card->findChild<QWidget *>(QStringLiteral("canvas-card-title"));
        QVERIFY(title && title->isVisible());
        pointer.press(pointer.centre(title));
        pointer.moveTo(pointer.centre(other), 20);
        QVERIFY(CanvasGroupDrag::of(view).active().has_value());
        QCOMPARE(CanvasGroupDrag::of(view).active()->id(), QStringLiteral("group-1"));
        pointer.moveTo(pointer.at(other, QPoint(20, other->height() + 40)), 20);
        pointer.release();
        rig.shell.advance(std::chrono::milliseconds(600));
        QVERIFY(!CanvasGroupDrag::of(view).active().has_value());
        QCOMPARE(rig.groupById(QStringLiteral("group-1")).columnIndex(), std::optional<qint64>(1));
        QCOMPARE(view->column(1)->cardIds(), (QStringList{"group-2", "group-1"}));
        // The drag opened no form on its way.
        QVERIFY(!rig.window->findChild<MvRouteBarrier *>());

        // In the card's own form a press and a move select text in its field; the card stays.
        view->editGroup(rig.groupById(QStringLiteral("group-2")), false);
        rig.shell.settle();
        QWidget *form = view->form(QStringLiteral("group-2"));
        QVERIFY(form && view->card(QStringLiteral("group-2"))->isAncestorOf(form));
        QLineEdit *line = form->findChild<MvTextField *>(QStringLiteral("entity-form-input"))->lineEdit();
        QVERIFY(line && !line->text().isEmpty());
        pointer.press(pointer.at(line, QPoint(4, line->height() / 2)));
        pointer.moveTo(pointer.at(line, QPoint(line->width() - 4, line->height() / 2)), 20);
        QVERIFY(!CanvasGroupDrag::of(view).active().has_value());
        pointer.release();
        QVERIFY(line->hasSelectedText());
    }

    // A card that changes column slides there from where it was; the cards it leaves behind close up.
    // While a card is dragged nothing slides.
    void aMovedCardSlidesToItsNewPlace()
    {
        CanvasRig rig(1400);
        CanvasView *view = rig.view();
        GroupCard *card = view->card(QStringLiteral("group-1"));
        const QPoint before = card->mapTo(rig.window.get(), QPoint(0, 0));
        const TaskGroup dragged = rig.groupById(QStringLiteral("group-1"));
        GroupCard *other = view->card(QStringLiteral("group-2"));
        view->column(1)->dropGroup(dragged, other->mapToGlobal(QPoint(10, other->height() + 40)));
        // The page builds on the next turn, the slide starts at the end of that one (the clock stands).
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        QCOMPARE(view->card(QStringLiteral("group-1")), card);
        MvReorderItem *item = view->column(1)->itemFor(QStringLiteral("group-1"));
        QVERIFY(item);
        QCOMPARE(item->row(), card);
        QVERIFY(item->isSliding());
        // The slide starts where the card was seen.
        QCOMPARE(card->mapTo(rig.window.get(), QPoint(0, 0)), before);
        rig.shell.advance(std::chrono::milliseconds(600));
        QVERIFY(!item->isSliding());
        QCOMPARE(card->geometry(), item->geometry());
        QVERIFY(!view->column(0)->itemFor(QStringLiteral("group-1")));

        // Put first in its column while a card drag is under way: it jumps to its place.
        CanvasGroupDrag::of(view).setActive(rig.groupById(QStringLiteral("group-2")));
        view->column(1)->dropGroup(rig.groupById(QStringLiteral("group-1")), other->mapToGlobal(QPoint(10, 5)));
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        QCOMPARE(view->column(1)->cardIds(), (QStringList{"group-1", "group-2"}));
        QVERIFY(!item->isSliding());
        QVERIFY(!view->column(1)->itemFor(QStringLiteral("group-2"))->isSliding());
        CanvasGroupDrag::of(view).setActive(std::nullopt);
        rig.shell.settle();
        QCOMPARE(card->geometry(), item->geometry());
    }

    void deleteDisabledForTheOnlyColumnWithGroups()
    {
        CanvasRig rig(1400);
        CanvasView *view = rig.view();
        QVERIFY(view->column(0)->header()->deleteEnabled());
        QVERIFY(rig.shell.run(rig.controller().deleteColumn(1, 0)));
        rig.shell.settle();
        QCOMPARE(view->shownColumns(), QList<qint64>{0});
        QCOMPARE(view->column(0)->cardIds(), (QStringList{"group-1", "group-2"}));
        QVERIFY(!view->column(0)->header()->deleteEnabled());
    }

    void renameAColumnInline()
    {
        CanvasRig rig(1400);
        CanvasColumnHeader *header = rig.view()->column(1)->header();
        header->edit(false);
        QVERIFY(header->editingTitle());
        header->titleField()->setText(QStringLiteral("  Later  "));
        header->save(false);
        rig.shell.settle();
        QVERIFY(!header->saving());
        QCOMPARE(header->shownTitle(), QStringLiteral("Later"));
        // Escape leaves without saving.
        header->edit(false);
        header->titleField()->setText(QStringLiteral("Never"));
        QTest::keyClick(header->titleField()->editor(), Qt::Key_Escape);
        header->save(false);
        rig.shell.settle();
        QCOMPARE(header->shownTitle(), QStringLiteral("Later"));
    }

    // A task added to a card that already shows rows makes the card taller: the new row is not clipped.
    void aCardGrowsWithItsNewRow()
    {
        CanvasRig rig(1400);
        GroupCard *card = rig.view()->card(QStringLiteral("group-2"));
        const int before = card->height();
        card->dropTask(rig.taskById(QStringLiteral("task-1")));
        rig.shell.advance(std::chrono::milliseconds(1000));
        const QList<CanvasTaskRow *> rows = card->rows();
        QVERIFY(!rows.isEmpty());
        QVERIFY(card->height() > before);
        for (CanvasTaskRow *row : rows) {
            const QRect box(row->mapTo(card, QPoint(0, 0)), row->size());
            QVERIFY2(card->rect().contains(box), qPrintable(row->objectName()));
        }
    }

    void taskDropsOnTheCard()
    {
        CanvasRig rig(1400);
        CanvasView *view = rig.view();
        GroupCard *card = view->card(QStringLiteral("group-1"));
        // A task of the group dropped on its own card changes nothing; another group's is appended.
        card->dropTask(rig.taskById(QStringLiteral("task-1")));
        card->dropTask(rig.taskById(QStringLiteral("task-5")));
        rig.shell.settle();
        QCOMPARE(rig.taskById(QStringLiteral("task-5")).groupId(), std::optional<QString>(QStringLiteral("group-1")));
        QCOMPARE(rig.controller().orderedTasksOf(QStringLiteral("group-1")).back().id(), QStringLiteral("task-5"));
        QCOMPARE(card->model().tasks.size(), std::size_t(4));
        QCOMPARE(card->rows().size(), 3);
        QVERIFY(card->findChild<QWidget *>(QStringLiteral("canvas-card-show-all")));
        // Dropping a row's own task on it changes nothing; on the lower half of the row above keeps the order.
        const auto order = [&] {
            QStringList ids;
            for (const TaskItem &t : rig.controller().orderedTasksOf(QStringLiteral("group-1"))) ids << t.id();
            return ids;
        };
        const QStringList before = order();
        CanvasTaskRow *first = view->card(QStringLiteral("group-1"))->rows().at(0);
        first->dropTask(first->task(), true);
        first->dropTask(rig.taskById(before.at(1)), true);
        rig.shell.settle();
        QCOMPARE(order(), before);
    }

    // A secondary click on a task row opens the task's menu with the frame's ways out: a tab only
    // while the window is wide enough for tabs (as it is when the menu opens), a window, the board.
    void aTaskRowOpensTheTaskMenu()
    {
        CanvasRig rig(1400);
        const auto menuRow = [&](const QString &label) -> MvMenuRow * {
            for (MvMenuRow *r : rig.window->findChildren<MvMenuRow *>())
                if (r->item().label == label && r->isVisible()) return r;
            return nullptr;
        };
        const auto openMenu = [&] {
            CanvasTaskRow *row = rig.view()->card(QStringLiteral("group-1"))->rows().at(0);
            QTest::mousePress(row, Qt::RightButton, Qt::NoModifier, QPoint(20, 10));
            QTest::mouseRelease(row, Qt::RightButton, Qt::NoModifier, QPoint(20, 10));
            rig.shell.advance(std::chrono::milliseconds(400));
            return row->task();
        };
        const auto closeMenu = [&] {
            if (auto *barrier = rig.window->findChild<MvPopupRoute *>(QStringLiteral("mv-popup-barrier"))) barrier->pop();
            rig.shell.advance(std::chrono::milliseconds(400));
        };
        const TaskItem task = openMenu();
        QVERIFY(menuRow(QStringLiteral("Open in new tab")));
        QVERIFY(menuRow(QStringLiteral("Open in new window")));
        QVERIFY(menuRow(QStringLiteral("Complete")));
        // The right click opened no task.
        QVERIFY(!rig.frame->entityTabShown());
        closeMenu();

        rig.resize(600);
        openMenu();
        QVERIFY(!menuRow(QStringLiteral("Open in new tab")));
        QVERIFY(menuRow(QStringLiteral("Open in new window")));
        menuRow(QStringLiteral("Go to Focus"))->activate();
        rig.shell.advance(std::chrono::milliseconds(400));
        QCOMPARE(rig.frame->currentView(), int(WorkspaceView::focus));
        QCOMPARE(rig.frame->focusGroupId(), task.groupId());
    }

    // The form holds work (its draft could not be stored) when its card goes away.
    void aFormWhoseCardVanishesFreesTheCanvas()
    {
        CanvasRig rig(1400, true);
        CanvasView *view = rig.view();
        const TaskGroup target = rig.groupById(QStringLiteral("group-2"));
        view->editGroup(target, false);
        rig.shell.settle();
        QWidget *form = view->form(QStringLiteral("group-2"));
        QVERIFY(form);
        auto *field = form->findChild<MvTextField *>(QStringLiteral("entity-form-input"));
        QVERIFY(field);
        field->lineEdit()->setText(QStringLiteral("Renamed"));
        rig.shell.settle();
        QVERIFY(rig.frame->inlineFormBusy());
        QVERIFY(rig.shell.run(rig.controller().deleteGroup(target)));
        rig.shell.settle();
        QVERIFY(!view->card(QStringLiteral("group-2")));
        QVERIFY(!view->form(QStringLiteral("group-2")));
        QVERIFY(!rig.frame->inlineFormBusy());
        QVERIFY(!view->state()->inlineGroupId);
    }

    // An inline title closed with Escape keeps what was typed as the group's draft, and the next edit
    // of the title starts from it.
    void anInlineTitleComesBackFromItsDraft()
    {
        CanvasRig rig(1400);
        CanvasView *view = rig.view();
        const TaskGroup target = rig.groupById(QStringLiteral("group-2"));
        const auto field = [&]() -> MvTextField * {
            QWidget *form = view->form(QStringLiteral("group-2"));
            return form ? form->findChild<MvTextField *>(QStringLiteral("entity-form-input")) : nullptr;
        };
        view->editGroup(target, false);
        rig.shell.settle();
        QVERIFY(field());
        field()->lineEdit()->setText(QStringLiteral("Half a name"));
        rig.shell.settle();
        QTest::keyClick(field()->editor(), Qt::Key_Escape);
        rig.shell.settle();
        QVERIFY(!view->form(QStringLiteral("group-2")));
        QVERIFY(!view->state()->inlineGroupId);
        QVERIFY(!rig.frame->inlineFormBusy());
        QCOMPARE(rig.groupById(QStringLiteral("group-2")).title(), target.title());

        view->editGroup(rig.groupById(QStringLiteral("group-2")), false);
        rig.shell.settle();
        QVERIFY(field());
        QCOMPARE(field()->text(), QStringLiteral("Half a name"));
    }

    void createAGroupFromTheFirstColumn()
    {
        CanvasRig rig(1400);
        CanvasView *view = rig.view();
        auto *button = view->createControl()->findChild<CanvasBigButton *>(QStringLiteral("canvas-create-group-button"));
        QVERIFY(button && button->isButtonEnabled());
        // Escape in the untouched card closes it.
        button->press();
        rig.shell.settle();
        QWidget *form = view->form(QStringLiteral("create:column:0"));
        QVERIFY(form);
        QTest::keyClick(form->findChild<MvTextField *>(QStringLiteral("entity-form-input"))->editor(), Qt::Key_Escape);
        rig.shell.settle();
        QVERIFY(!view->form(QStringLiteral("create:column:0")));
        QVERIFY(!view->state()->createColumn);
        button = view->createControl()->findChild<CanvasBigButton *>(QStringLiteral("canvas-create-group-button"));
        QVERIFY(button && button->isButtonEnabled());
        button->press();
        rig.shell.settle();
        form = view->form(QStringLiteral("create:column:0"));
        QVERIFY(form);
        form->findChild<MvTextField *>(QStringLiteral("entity-form-input"))->lineEdit()->setText(QStringLiteral("Launch"));
        form->findChild<MvButton *>(QStringLiteral("entity-form-primary"))->activate();
        rig.shell.settle();
        QStringList titles;
        for (GroupCard *card : view->column(0)->cards()) titles << card->model().group.title();
        QCOMPARE(titles, (QStringList{"Proyecto ejemplo", "Launch"}));
        QVERIFY(!view->state()->createColumn);
        QVERIFY(!rig.frame->inlineFormBusy());
    }
};

QTEST_MAIN(TestCanvas)
#include "tst_canvas.moc"
