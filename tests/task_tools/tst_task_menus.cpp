// The task menus: what the menu of one task enables, its position submenu, the urgency it leaves
// alone, the anchor it leaves behind on no path, the move to the trash with undo, the region that
// opens it; and the bulk menu's headings, toasts with undo, date dialog and trash callback.

#include "task_tools_rig.h"
#include "ui/ui_test_env.h"

#include "app/presentation/task_tools/notes_thread.h"
#include "app/presentation/task_tools/task_bulk_menu.h"
#include "app/presentation/task_tools/task_context_menu.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_popup.h"
#include "app/ui/mv_toast.h"

#include <QCalendarWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// The demo controller, counting the task updates it is asked for.
class CountingController : public OpenController {
public:
    using OpenController::OpenController;
    // Counts calls, not successful writes: it goes up before the base update runs, so a refused
    // update would count too. Tests compare it with 0 or 1 to tell "nothing was sent" from "one
    // write".
    int updates = 0;
    QCoro::Task<bool> updateTask(TaskItem task, TaskPatch patch) override {
        ++updates;
        // Both arguments are moved on, so neither may be read after this line. The base task stays
        // in a local of this coroutine's frame until its result is returned.
        auto write = OpenController::updateTask(std::move(task), std::move(patch));
        co_return co_await std::move(write);
    }
};

// Joins the demo controller to a widget tree in which a menu can be opened and worked. A test
// calls open() or openBulk(), then choose() once per menu level, and only then checks the returned
// flag, the controller and the toast.
struct MenuRig : DemoToolsRigOf<CountingController> {
    // The root must be large enough for the points the tests use: at() defaults to (200, 150), and
    // the region test puts a 400 by 40 row at (10, 300).
    UiTestEnv ui{QSize(900, 700)};
    // The widget that menus are opened from. The root owns it as its Qt parent; a test that
    // deletes it must set a new one before it calls open() again.
    QWidget *context = nullptr;

    MenuRig() {
        context = new QWidget(ui.root.get());
        context->setGeometry(20, 20, 300, 40);
        ui.showRoot();
    }
    // Takes root coordinates and gives global ones, which is what the menu options expect.
    QPoint at(int x = 200, int y = 150) const { return ui.root->mapToGlobal(QPoint(x, y)); }

    // Advances the time in three steps and runs due clock work after each, so that work queued by
    // one step gets its turn in a later one. The division is whole: 300 gives three steps of 100
    // ms, 400 would give 399 ms in all.
    void settle(int ms = 300) {
        for (int i = 0; i < 3; ++i) {
            ui.advanceMs(ms / 3);
            clock.runDue();
        }
    }
    // The search covers the whole tree below the root, so rows of several menus come back together
    // if more than one is still there.
    QList<MvMenuRow *> rows() const { return ui.root->findChildren<MvMenuRow *>(); }
    // The label must match exactly, including case and the "…" character. Null means that no such
    // row exists, which tests also use as proof that a menu is closed.
    MvMenuRow *row(const QString &label) const {
        for (MvMenuRow *r : rows()) {
            if (r->item().label == label)
                return r;
        }
        return nullptr;
    }
    // Activates the row directly instead of through the mouse. It returns false for a missing row,
    // so a wrong label fails the QVERIFY around it and doesn't crash. The row isn't touched after
    // activate(), as that may close the menu holding it.
    bool choose(const QString &label) {
        MvMenuRow *r = row(label);
        if (!r)
            return false;
        r->activate();
        settle();
        return true;
    }
    QWidget *anchorBox() const { return ui.root->findChild<QWidget *>(QStringLiteral("task-menu-anchor")); }
    // Gives an empty string when there is no toast, so a comparison with the expected text fails
    // cleanly.
    QString toastText() const {
        MvToast *toast = MvToast::current(ui.root.get());
        return toast ? toast->message() : QString();
    }
    // Presses the first button found in the current toast, or returns false if there is no toast
    // or it has no button. After the settle, toastText() can already show the toast of the undo
    // itself.
    bool pressToastAction() {
        MvToast *toast = MvToast::current(ui.root.get());
        MvButton *button = toast ? toast->findChild<MvButton *>() : nullptr;
        if (!button)
            return false;
        button->activate();
        settle();
        return true;
    }
    // Opens the menu of one task at a pointer position, without waiting for it to finish.
    std::shared_ptr<bool> open(const TaskItem &task, TaskContextMenuOptions options = {},
                               std::function<void()> onToggleSelect = {}) {
        // A position set by the caller is kept; otherwise the menu opens at the default point of
        // at().
        if (!options.globalPosition)
            options.globalPosition = at();
        // The flag lives on the heap because the menu is still open when this function returns. It
        // starts false, and tests expect it to be true once the choice has run to its end.
        auto done = std::make_shared<bool>(false);
        captureDone(showTaskContextMenu(context, controller.get(), std::move(onToggleSelect), task, std::move(options)),
                    done);
        // Rows are looked up right after this call, so the menu needs time to appear first.
        settle();
        return done;
    }
    // Goes through the same open() as a single task; what makes it a bulk menu is the selection in
    // the options. The task under the pointer is still passed along.
    std::shared_ptr<bool> openBulk(TaskBulkSelection selection, const TaskItem &under) {
        TaskContextMenuOptions options;
        options.bulk = std::move(selection);
        return open(under, std::move(options));
    }
    // The second argument is the number of selected items that aren't tasks; they show up only as
    // a count. The trash callback stays unset, and a test that needs it adds it.
    TaskBulkSelection selectionOf(const QStringList &ids, int others = 0) const {
        TaskBulkSelection selection;
        selection.tasks = tasks(ids);
        selection.others = others;
        return selection;
    }
};

// Leaves out dividers, headings and entries without a label. If two entries share a label, the
// later one wins. The order is lost, so tests of order use labelsOf() instead.
QHash<QString, bool> enabledByLabel(const QList<MvMenuItem> &items) {
    QHash<QString, bool> out;
    for (const MvMenuItem &item : items) {
        if (item.kind == MvMenuKind::item && !item.label.isEmpty())
            out.insert(item.label, item.enabled);
    }
    return out;
}

// Keeps the menu's order and puts "-" for a divider, so an entry, a divider and "Move to trash"
// give three strings with "-" in the middle.
QStringList labelsOf(const QList<MvMenuItem> &items) {
    QStringList out;
    for (const MvMenuItem &item : items)
        out << (item.kind == MvMenuKind::divider ? QStringLiteral("-") : item.label);
    return out;
}

} // namespace

// Each slot builds its own rig as a local, so a changed task list or sync flag ends with the test
// that made it.
class TestTaskMenus : public QObject {
    Q_OBJECT
private slots:
    void temporaryIdDisablesEditsOnly() {
        DemoToolsRig rig;
        Json row = rig.task("task-1").toJson();
        // Only the id differs from task-1, whose entries are checked as enabled further down, so
        // the disabled ones here come from the "tmp_" id alone.
        row["id"] = "tmp_1";
        const TaskItem temporary = TaskItem::fromJson(row);
        const TaskMenuFacts facts = taskMenuFacts(*rig.controller, temporary);
        QVERIFY(facts.busy);
        const QList<MvMenuItem> items = taskContextMenuItems(*rig.controller, temporary, facts, {}, false);
        // Without tab, window and selection the menu starts with the status change.
        QCOMPARE(labelsOf(items).first(), QStringLiteral("Complete"));
        const QHash<QString, bool> enabled = enabledByLabel(items);
        // The default of true matters: a label missing from the menu then fails the check, where
        // the plain default of false would let it pass as disabled.
        for (const char *edit : {"Complete", "Status", "Urgency", "Set date…", "Position in group", "Move to trash"})
            QVERIFY2(!enabled.value(QString::fromUtf8(edit), true), edit);
        QVERIFY(enabled.value("Add note"));
        QVERIFY(enabled.value("Copy for AI"));
        // Duplicating depends on whether a task may be created in this group and sprint, not on
        // the temporary id, so the expected value is asked of the controller.
        QCOMPARE(enabled.value("Duplicate"), rig.controller->canCreateTaskIn(temporary.groupId(), temporary.sprintId()));

        // The confirmed task has them all, and a completed one offers "Reopen".
        const TaskMenuFacts live = taskMenuFacts(*rig.controller, rig.task("task-1"));
        // Here the lookup uses the plain default of false, so a missing entry fails just like a
        // disabled one.
        const QHash<QString, bool> all =
            enabledByLabel(taskContextMenuItems(*rig.controller, rig.task("task-1"), live, {}, false));
        for (const char *edit : {"Complete", "Status", "Urgency", "Set date…", "Position in group", "Move to trash"})
            QVERIFY2(all.value(QString::fromUtf8(edit)), edit);
        const TaskItem &done = rig.task("task-4");
        QVERIFY(labelsOf(taskContextMenuItems(*rig.controller, done, taskMenuFacts(*rig.controller, done), {}, false))
                    .contains("Reopen"));

        // A guarded action makes every task busy.
        rig.controller->m_sync.guardedActionRunning = true;
        // This comes last because the flag would make all facts taken after it busy. The same task
        // gave enabled entries just above, so the flag alone makes the difference.
        QVERIFY(taskMenuFacts(*rig.controller, rig.task("task-1")).busy);
    }

    void positionEntries() {
        DemoToolsRig rig;
        const QStringList order = rig.orderOf("group-1");
        // The checks below index the first, middle and last task, so they need exactly three.
        QCOMPARE(order.size(), 3);
        // The facts are taken anew on each call, so the same lambda also sees the shortened task
        // list further down.
        auto enabled = [&](const QString &id) {
            return enabledByLabel(taskPositionMenuItems(taskMenuFacts(*rig.controller, rig.task(id))));
        };
        QVERIFY(!enabled(order[0]).value("Move to top"));
        QVERIFY(enabled(order[0]).value("Move to bottom"));
        QVERIFY(enabled(order[2]).value("Move to top"));
        QVERIFY(!enabled(order[2]).value("Move to bottom"));
        // The only task of a group can go nowhere.
        rig.controller->m_data.tasks = std::vector<TaskItem>{rig.task(order[1])};
        // The order was copied before the list was replaced, so its middle id still names the one
        // task left.
        const QHash<QString, bool> alone = enabled(order[1]);
        QVERIFY(!alone.value("Move to top"));
        QVERIFY(!alone.value("Move to bottom"));
        // Adding below needs no neighbour, so it stays enabled where both moves are off.
        QVERIFY(alone.value("Add task below"));
    }

    void addTaskBelowTheThirdLandsFourth() {
        MenuRig rig;
        const QStringList order = rig.orderOf("group-1");
        // Empty until the callback runs, which tells "never opened" from an opened task. The
        // callback holds it by reference, so it has to outlive the menu.
        std::optional<TaskItem> opened;
        TaskContextMenuOptions options;
        options.onOpenTask = [&opened](TaskItem task) { opened = task; };
        auto done = rig.open(rig.task(order[2]), options);
        QWidget *box = rig.anchorBox();
        QVERIFY(box);
        // The anchor's top left corner must lie exactly on the requested point.
        QCOMPARE(box->mapToGlobal(QPoint(0, 0)), rig.at());
        // The first choice only opens the submenu, whose rows the second one then looks for. The
        // flag is therefore checked after both.
        QVERIFY(rig.choose("Position in group"));
        QVERIFY(rig.choose("Add task below"));
        QVERIFY(*done);
        QVERIFY(opened);
        const QStringList after = rig.orderOf("group-1");
        QCOMPARE(after.size(), 4);
        // With the old order [a, b, c] the new one must be [a, b, c, new]: the first three are
        // compared whole, so a task that changed places would be noticed.
        QCOMPARE(after.mid(0, 3), order);
        QCOMPARE(rig.task(after[3]).title(), QStringLiteral("New task"));
        // The task handed to the callback must be the one now in the list, not some other copy
        // with its own id.
        QCOMPARE(opened->id(), after[3]);
        QVERIFY(!rig.anchorBox());
    }

    void currentUrgencySendsNothing() {
        MenuRig rig;
        // task-1 is "high": choosing it again sends nothing; another value writes once.
        auto same = rig.open(rig.task("task-1"));
        QVERIFY(rig.choose("Urgency"));
        // The row shows "High" while the task stores "high"; the current value is marked as
        // selected in the submenu.
        QVERIFY(rig.row("High")->isSelected());
        QVERIFY(rig.choose("High"));
        QVERIFY(*same);
        // A count of 0 means something only because the menu's task is known to have finished by
        // now.
        QCOMPARE(rig.controller->updates, 0);
        auto other = rig.open(rig.task("task-1"));
        QVERIFY(rig.choose("Urgency"));
        QVERIFY(rig.choose("Low"));
        QVERIFY(*other);
        // The count runs from the start of the rig, so 1 covers both menus: none from the first,
        // one from this.
        QCOMPARE(rig.controller->updates, 1);
        QCOMPARE(*rig.task("task-1").urgency(), QStringLiteral("low"));
    }

    void anchorGoesOnEveryPath() {
        MenuRig rig;
        // Dismissed: the barrier closes the menu.
        auto dismissed = rig.open(rig.task("task-1"));
        QVERIFY(rig.anchorBox());
        auto *barrier = rig.ui.root->findChild<MvPopupRoute *>(QStringLiteral("mv-popup-barrier"));
        QVERIFY(barrier);
        // Popping the route closes the menu without a choice; its task must still finish and take
        // the anchor with it.
        barrier->pop();
        rig.settle();
        QVERIFY(*dismissed);
        QVERIFY(!rig.anchorBox());

        // The screen that opened it goes away while it is open: nothing runs afterwards.
        auto gone = rig.open(rig.task("task-1"));
        // Only the opening widget goes. The menu's rows hang below the root, so they can still be
        // found and chosen.
        delete rig.context;
        rig.context = nullptr;
        // Trashing leaves a visible trace: had the action run after its screen was gone, task-1
        // would be missing below.
        QVERIFY(rig.choose("Move to trash"));
        QVERIFY(*gone);
        QVERIFY(!rig.anchorBox());
        QVERIFY(rig.has("task-1"));

        // An extra entry runs its own action.
        rig.context = new QWidget(rig.ui.root.get());
        // The action holds the counter by shared pointer, so the count stays valid for as long as
        // the menu keeps the action.
        auto ran = std::make_shared<int>(0);
        TaskContextMenuOptions options;
        options.extras.push_back(TaskMenuExtra{QStringLiteral("Move to Later"), MvGlyph{57418},
                                               [ran]() -> QCoro::Task<> {
                                                   ++*ran;
                                                   co_return;
                                               },
                                               true});
        auto extra = rig.open(rig.task("task-1"), options);
        QVERIFY(rig.choose("Move to Later"));
        QVERIFY(*extra);
        QCOMPARE(*ran, 1);
        QVERIFY(!rig.anchorBox());
    }

    void trashWithUndo() {
        MenuRig rig;
        auto done = rig.open(rig.task("task-2"));
        QVERIFY(rig.choose("Move to trash"));
        QVERIFY(*done);
        QVERIFY(!rig.has("task-2"));
        QCOMPARE(rig.toastText(), QStringLiteral("Moved to trash"));
        // The undo must bring the task back under the same id, which the next check looks up.
        QVERIFY(rig.pressToastAction());
        QVERIFY(rig.has("task-2"));
    }

    void copyForAiAndNotes() {
        MenuRig rig;
        QStringList opened;
        // Stands in for the notes thread and has to be set before "Add note" is chosen. It records
        // "type:id" and returns at once, so the menu's task can finish.
        setNotesThreadOpener(rig.ui.env, [&opened](QWidget *, ZidurezController *, QString type, QString id,
                                                   std::optional<QString>) -> QCoro::Task<> {
            opened << type + QLatin1Char(':') + id;
            co_return;
        });
        auto note = rig.open(rig.task("task-2"));
        QVERIFY(rig.choose("Add note"));
        QVERIFY(*note);
        QCOMPARE(opened, QStringList{"task:task-2"});

        auto copy = rig.open(rig.task("task-2"));
        QVERIFY(rig.choose("Copy for AI"));
        QVERIFY(*copy);
        // Looks only for the title, which leaves the rest of the copied text free to change.
        QVERIFY(QGuiApplication::clipboard()->text().contains(rig.task("task-2").title()));
        QCOMPARE(rig.toastText(), QStringLiteral("Copied for AI"));
    }

    void regionOpensOnSecondaryClickAndLongPress() {
        MenuRig rig;
        auto *row = new QWidget;
        TaskContextMenuRegion::Fields fields;
        fields.controller = rig.controller.get();
        auto *region = new TaskContextMenuRegion(rig.task("task-1"), row, fields, rig.ui.root.get());
        region->setGeometry(10, 300, 400, 40);
        // Qt keeps a child hidden when it is added to a parent that is already shown, so the
        // region needs its own show().
        region->show();
        rig.settle();

        // Only the press is sent, so the menu has to open without waiting for a release.
        QTest::mousePress(row, Qt::RightButton, Qt::NoModifier, QPoint(30, 10));
        rig.settle();
        QVERIFY(rig.row("Complete"));
        QCOMPARE(rig.anchorBox()->mapToGlobal(QPoint(0, 0)), row->mapToGlobal(QPoint(30, 10)));
        // The menu must be closed before the next part, or its "Complete" row would still be found
        // there.
        rig.ui.root->findChild<MvPopupRoute *>(QStringLiteral("mv-popup-barrier"))->pop();
        rig.settle();
        QVERIFY(!rig.row("Complete"));

        // A short press opens nothing; a long one does.
        QTest::mousePress(row, Qt::LeftButton, Qt::NoModifier, QPoint(50, 10));
        QTest::mouseRelease(row, Qt::LeftButton, Qt::NoModifier, QPoint(50, 10));
        // Waits 900 ms, longer than the 600 ms that open the menu below, so a long press timer
        // still running after the release would show itself.
        rig.settle(900);
        QVERIFY(!rig.row("Complete"));
        // No release follows, so the button counts as held while the time advances.
        QTest::mousePress(row, Qt::LeftButton, Qt::NoModifier, QPoint(50, 10));
        rig.settle(600);
        QVERIFY(rig.row("Complete"));
    }

    void bulkHeadingsAndEntries() {
        DemoToolsRig rig;
        // Three completed tasks and two other items.
        Json row = rig.task("task-4").toJson();
        row["id"] = "task-9";
        std::vector<TaskItem> all = rig.controller->tasks().toVector();
        all.push_back(TaskItem::fromJson(row));
        rig.controller->m_data.tasks = all;
        TaskBulkSelection selection;
        selection.tasks = rig.tasks({"task-3", "task-4", "task-9"});
        selection.others = 2;
        const QList<MvMenuItem> items = taskBulkMenuItems(*rig.controller, selection, false);
        // The two headings come before the operations; the first counts the tasks, the second the
        // other items.
        QCOMPARE(items[0].label, QStringLiteral("3 tasks selected"));
        QCOMPARE(items[1].label, QStringLiteral("Tasks only · 2 other items left unchanged"));
        const QHash<QString, bool> enabled = enabledByLabel(items);
        // With only completed tasks selected the status entry turns into "Reopen" and replaces
        // "Complete".
        QVERIFY(enabled.contains("Reopen"));
        QVERIFY(!enabled.contains("Complete"));
        QVERIFY(!enabled.value("Add note"));

        // A guarded action disables every operation but not the entries with their own rules.
        rig.controller->m_sync.guardedActionRunning = true;
        // Down to one task: "Add note" is off for three tasks above and on here even with the
        // guarded action, so it follows the size of the selection.
        selection.tasks = rig.tasks({"task-1"});
        selection.others = 0;
        const QHash<QString, bool> busy = enabledByLabel(taskBulkMenuItems(*rig.controller, selection, true));
        for (const char *op : {"Complete", "Status", "Urgency", "Set date…", "Duplicate", "Position in group",
                               "Move to trash"})
            QVERIFY2(!busy.value(QString::fromUtf8(op), true), op);
        QVERIFY(busy.value("Add note"));
        QVERIFY(busy.value("Copy for AI"));
        QVERIFY(busy.value("Remove from selection"));
    }

    void bulkCompleteAndUndoToasts() {
        MenuRig rig;
        // task-4 is completed already.
        auto done = rig.openBulk(rig.selectionOf({"task-1", "task-4"}), rig.task("task-1"));
        // One open task among the two is enough for the entry to read "Complete".
        QVERIFY(rig.choose("Complete"));
        QVERIFY(*done);
        // The two counts add up to the selection: task-1 changes, task-4 does not.
        QCOMPARE(rig.toastText(), QStringLiteral("1 task completed · 1 unchanged"));
        QCOMPARE(rig.task("task-1").status(), QStringLiteral("completed"));
        QVERIFY(rig.pressToastAction());
        // The undo touches only what was changed, so it counts 1 task, not 2.
        QCOMPARE(rig.toastText(), QStringLiteral("1 task reverted"));
        QCOMPARE(rig.task("task-1").status(), QStringLiteral("pending"));
    }

    void bulkMoveUndoCountsTasks() {
        MenuRig rig;
        // Five tasks over two groups go to the bottom; the undo toast counts tasks, not groups.
        const QStringList first = rig.orderOf("group-1");
        const QStringList second = rig.orderOf("group-2");
        auto done = rig.openBulk(rig.selectionOf(first + second), rig.task(first[0]));
        QVERIFY(rig.choose("Position in group"));
        QVERIFY(rig.choose("Move to bottom"));
        QVERIFY(*done);
        // Whole groups moved together keep their order: nothing is sent and there is no undo.
        QCOMPARE(rig.toastText(), QStringLiteral("5 unchanged"));
        QVERIFY(!MvToast::current(rig.ui.root.get())->hasAction());

        // In group-1, [a, b, c] becomes [c, a, b], and in group-2 the first task goes below the
        // other. That is three moved tasks in two groups, so a count of groups would read 2.
        auto two = rig.openBulk(rig.selectionOf({first[0], first[1], second[0]}), rig.task(first[0]));
        QVERIFY(rig.choose("Position in group"));
        QVERIFY(rig.choose("Move to bottom"));
        QVERIFY(*two);
        QCOMPARE(rig.toastText(), QStringLiteral("3 tasks moved"));
        QVERIFY(rig.pressToastAction());
        QCOMPARE(rig.toastText(), QStringLiteral("3 tasks reverted"));
        // Both whole orders are compared, so the undo must restore each place and not just the
        // groups.
        QCOMPARE(rig.orderOf("group-1"), first);
        QCOMPARE(rig.orderOf("group-2"), second);
    }

    void bulkTrashTellsTheScreen() {
        MenuRig rig;
        QSet<QString> trashed;
        TaskBulkSelection selection = rig.selectionOf({"task-1", "task-2"}, 1);
        // Has to be set before the selection is passed on, as openBulk() takes it by value.
        selection.onTrashed = [&trashed](const QSet<QString> &ids) { trashed = ids; };
        auto done = rig.openBulk(selection, rig.task("task-1"));
        QVERIFY(rig.choose("Move to trash"));
        QVERIFY(*done);
        // Only the ids of trashed tasks are reported, in no set order; the one other item appears
        // only in the toast.
        QCOMPARE(trashed, (QSet<QString>{"task-1", "task-2"}));
        QCOMPARE(rig.toastText(),
                 QStringLiteral("2 tasks moved to trash · 1 item that isn't a task left unchanged"));
        QVERIFY(rig.pressToastAction());
        QVERIFY(rig.has("task-1"));
        QVERIFY(rig.has("task-2"));
    }

    void bulkDateDialog() {
        MenuRig rig;
        // Fixes the current day so that the calendar's starting date can be checked.
        rig.clock.setNow(DateTime::local(2026, 3, 10, 9));
        auto cancelled = rig.openBulk(rig.selectionOf({"task-1", "task-2"}), rig.task("task-1"));
        QVERIFY(rig.choose("Set date…"));
        auto *calendar = rig.ui.root->findChild<QCalendarWidget *>(QStringLiteral("task-bulk-date-calendar"));
        QVERIFY(calendar);
        QCOMPARE(calendar->minimumDate(), QDate(1900, 1, 1));
        QCOMPARE(calendar->maximumDate(), QDate(2100, 1, 1));
        QCOMPARE(calendar->selectedDate(), QDate(2026, 3, 10));
        rig.ui.root->findChild<MvButton *>(QStringLiteral("task-bulk-date-cancel"))->activate();
        rig.settle();
        QVERIFY(*cancelled);
        // Cancelling must end the menu's task without a single update.
        QCOMPARE(rig.controller->updates, 0);

        auto chosen = rig.openBulk(rig.selectionOf({"task-1", "task-2"}), rig.task("task-1"));
        QVERIFY(rig.choose("Set date…"));
        // Looked up again because the second menu opens its own dialog; the pointer from the
        // cancelled one must not be used.
        calendar = rig.ui.root->findChild<QCalendarWidget *>(QStringLiteral("task-bulk-date-calendar"));
        calendar->setSelectedDate(QDate(2026, 4, 2));
        rig.ui.root->findChild<MvButton *>(QStringLiteral("task-bulk-date-ok"))->activate();
        rig.settle();
        QVERIFY(*chosen);
        // Compares the first ten characters, the date itself, so a time after it doesn't matter.
        QCOMPARE(rig.task("task-1").dueDate()->left(10), QStringLiteral("2026-04-02"));
        // "2 tasks updated" is 15 characters long; whatever the toast adds after it is left out.
        QCOMPARE(rig.toastText().left(15), QStringLiteral("2 tasks updated"));
    }
};

QTEST_MAIN(TestTaskMenus)
#include "tst_task_menus.moc"
