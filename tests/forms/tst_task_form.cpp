/*
 * Checks the task form over a demo workspace whose controller records edits instead of writing
 * them. TaskFormRig builds that controller and a window, adds tasks the user may edit and opens
 * forms. A test then fills fields by their object names, calls save, and reads the form's state,
 * the recorded patches or the controller's tasks. Only updates are intercepted; a creation goes
 * through the normal controller. What the form starts may finish later, so tests let the rig
 * settle or advance its time before they look at results.
 */
#include "forms_rig.h"

#include "app/core/shared_completion.h"
#include "app/presentation/forms/task_form.h"
#include "app/ui/mv_combobox.h"
#include "app/ui/mv_text_field.h"

#include <QLineEdit>
#include <QTest>
#include <QWindow>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// The title and status are the same for every task; the tests vary the rest. A nullopt leaves the
// field absent, which is not the same as an empty text: the edit tests depend on a task that has
// no urgency at all.
TaskItem makeTask(const QString &id, const std::optional<QString> &urgency, const std::optional<QString> &due,
                  const std::optional<QString> &groupId, const std::optional<QString> &sprintId,
                  const std::optional<QString> &description = std::nullopt) {
    TaskItem::Fields f;
    f.id = id;
    f.userId = QStringLiteral("owner");
    f.title = QStringLiteral("Write plan");
    f.status = QStringLiteral("pending");
    f.urgency = urgency;
    f.dueDate = due;
    f.groupId = groupId;
    f.sprintId = sprintId;
    f.description = description;
    return TaskItem(f);
}

// Records every edit the form sends instead of writing it.
struct EditLog {
    // The task's id and the fields of its patch, in the order of the calls.
    std::vector<std::pair<QString, Json>> writes;
};

// Reports success, so the form takes its edit as saved and closes.
QCoro::Task<bool> noWrite() { co_return true; }

// Takes the completion by value, so the waiting coroutine holds its own handle to the shared
// state. A reference into the test's vector of loads would dangle as soon as another load made
// that vector grow.
QCoro::Task<std::vector<FocusAssignee>> awaitCandidates(SharedCompletion<std::vector<FocusAssignee>> done) {
    co_return co_await done;
}

void setText(QWidget *form, const QString &name, const QString &text) {
    // findChild gives null for a name the form does not have. Throwing here reports the wrong name
    // instead of crashing on the next line.
    auto *field = form->findChild<MvTextField *>(name);
    if (!field)
        throw std::runtime_error("no such field");
    field->setText(text);
}

} // namespace

// The controller of these tests: the demo workspace, with edits recorded rather than written.
class RecordingController : public OpenController {
public:
    using OpenController::OpenController;
    std::shared_ptr<EditLog> log = std::make_shared<EditLog>();
    // The base version is not called, so the controller's own tasks stay as they were after a
    // save. Tests must look for the result in the log, not in tasks().
    QCoro::Task<bool> updateTask(TaskItem task, TaskPatch patch) override {
        log->writes.push_back({task.id(), patch.fields()});
        return noWrite();
    }
};

// The controller belongs to the base and the window is a member, so the controller is built first
// and destroyed last. Forms left in the window by a test that stopped early therefore go before
// the controller they use.
struct TaskFormRig : DemoControllerRigOf<RecordingController> {
    UiTestEnv env{QSize(900, 760)};

    TaskFormRig() {
        // Waits until the demo workspace is loaded and copies its sprints into the controller,
        // before any form is opened.
        controller->m_data.sprints = waitResult(repo->loadWorkspace()).sprints();
        // Several tests check isVisible(), which would fail for the wrong reason in a window that
        // never showed.
        if (!env.showRoot())
            throw std::runtime_error("the test window never showed");
    }

    // Adds the task as one of the signed-in user's own.
    TaskItem addTask(const TaskItem &given) {
        // The given owner is replaced by the signed-in user, so callers should go on with the
        // returned task and not with the one they passed.
        TaskItem::Fields f = given.fields();
        f.userId = controller->user()->id();
        const TaskItem task(f);
        std::vector<TaskItem> tasks = controller->m_data.tasks.toVector();
        tasks.push_back(task);
        controller->m_data.tasks = tasks;
        // Its edit right confirmed, as a capability load would.
        controller->m_access.capabilitiesLoaded = true;
        // The right is stored under the task's id, so each added task needs its own entry, also
        // when it stands for the same task under a new id.
        controller->m_access.taskCapabilities.insert(task.id(), Json{{"canEdit", true}});
        return task;
    }

    // Works on its own copy of the options, so a test can open a second form from the same ones.
    // The form has settled when it is returned, and the caller deletes it.
    TaskForm *open(TaskFormOptions options) {
        options.controller = controller.get();
        auto *form = new TaskForm(std::move(options), env.root.get());
        form->resize(670, 700);
        form->show();
        env.settle();
        return form;
    }
};

// Rigs are built inside the test functions, so each row of a table starts with a fresh workspace
// and an empty log.
class TestTaskForm : public QObject {
    Q_OBJECT

private slots:
    // A day must have the exact YYYY-MM-DD shape and exist in the calendar. "2024-2-5" is a real
    // day in the wrong shape, "2024-02-30" the right shape with no such day.
    void dayFormat_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("leap day") << "2024-02-29" << true;
        QTest::newRow("February 30") << "2024-02-30" << false;
        QTest::newRow("no leap day in 2023") << "2023-02-29" << false;
        QTest::newRow("unpadded") << "2024-2-5" << false;
        QTest::newRow("month 13") << "2024-13-01" << false;
        QTest::newRow("trailing text") << "2024-01-01x" << false;
        QTest::newRow("year 1900") << "1900-01-01" << true;
    }
    void dayFormat() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(isTaskFormDay(text), valid);
    }

    // A refused date or a blank title is reported and nothing is created.
    void createValidation_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("error");
        // Each row has a single mistake, so the message shows which check refused it. The empty
        // date here also shows that a date is not required, as only the title is complained about.
        QTest::newRow("spaces only") << "   " << "" << "Enter a title.";
        QTest::newRow("February 30") << "Plan" << "2024-02-30" << "Use a valid date in YYYY-MM-DD format.";
    }
    void createValidation() {
        QFETCH(QString, title);
        QFETCH(QString, date);
        QFETCH(QString, error);
        TaskFormRig rig;
        // The demo workspace has tasks of its own, so the test compares with the earlier count and
        // not with zero.
        const std::size_t before = rig.controller->tasks().size();
        TaskFormOptions options;
        options.groupId = QStringLiteral("group-1");
        TaskForm *form = rig.open(options);
        setText(form, QStringLiteral("task-form-title"), title);
        setText(form, QStringLiteral("task-form-date"), date);
        form->save();
        rig.env.settle();
        QCOMPARE(form->formError(), std::optional<QString>(error));
        QCOMPARE(rig.controller->tasks().size(), before);
        delete form;
    }

    // A valid creation goes to the controller and hands the new task over after closing.
    void createsTheTask() {
        TaskFormRig rig;
        std::optional<TaskItem> created;
        TaskFormOptions options;
        options.groupId = QStringLiteral("group-1");
        // Keeps a copy of the task, which stays readable after the form has closed.
        options.onCreated = [&created](const TaskItem &task) { created = task; };
        TaskForm *form = rig.open(options);
        bool closed = false;
        QObject::connect(form, &TaskForm::closed, [&closed] { closed = true; });
        // The outer spaces must be gone from the created task.
        setText(form, QStringLiteral("task-form-title"), QStringLiteral("  Leap task  "));
        setText(form, QStringLiteral("task-form-date"), QStringLiteral("2024-02-29"));
        form->save();
        rig.env.advanceMs(200);
        QVERIFY(closed);
        QVERIFY(created);
        QCOMPARE(created->title(), QStringLiteral("Leap task"));
        // Only the first ten characters are compared, as the stored date may carry a time after
        // the day. A missing date becomes an empty text and fails the comparison.
        QCOMPARE(created->dueDate().value_or(QString()).left(10), QStringLiteral("2024-02-29"));
        QCOMPARE(created->groupId(), std::optional<QString>(QStringLiteral("group-1")));
        delete form;
    }

    // An edit sends only what changed, with the task as it was opened.
    void editPatch_data() {
        QTest::addColumn<QString>("change");
        // The exact JSON text expected, so the order of the keys counts too. An empty text means
        // that no write may happen at all.
        QTest::addColumn<QString>("patch");
        QTest::newRow("nothing changed") << "none" << "";
        // The form shows "medium" for a task without urgency and sends it along, which is why
        // every patch in this table contains it.
        QTest::newRow("title of a task without urgency") << "title" << R"({"title":"New title","urgency":"medium"})";
        // A cleared date is sent as an empty text, whereas a cleared group is sent as null.
        QTest::newRow("cleared due date") << "date" << R"({"urgency":"medium","dueDate":""})";
        // The sprint is cleared together with the group, although the test touches only the group.
        QTest::newRow("no group") << "group" << R"({"urgency":"medium","groupId":null,"sprintId":null})";
    }
    void editPatch() {
        QFETCH(QString, change);
        QFETCH(QString, patch);
        TaskFormRig rig;
        // Has a due date, a group and a sprint, so that each row has something to clear, and no
        // urgency.
        const TaskItem task = rig.addTask(makeTask(QStringLiteral("task-x"), std::nullopt,
                                                   QStringLiteral("2024-05-01T00:00:00.000Z"), QStringLiteral("group-1"),
                                                   QStringLiteral("sprint-x")));
        TaskFormOptions options;
        options.task = task;
        TaskForm *form = rig.open(options);
        bool closed = false;
        QObject::connect(form, &TaskForm::closed, [&closed] { closed = true; });
        if (change == QLatin1String("title"))
            setText(form, QStringLiteral("task-form-title"), QStringLiteral("New title"));
        else if (change == QLatin1String("date"))
            setText(form, QStringLiteral("task-form-date"), QString());
        else if (change == QLatin1String("group"))
            form->setGroup(QString());
        if (change == QLatin1String("none")) {
            // The urgency shown for a task without one is "medium"; leaving it alone still counts as
            // a change, so this row uses a task that has one.
            delete form;
            // With the urgency already "high", the form has no default to add. The first form was
            // deleted without saving, so the log is still empty here.
            const TaskItem plain = rig.addTask(makeTask(QStringLiteral("task-y"), QStringLiteral("high"), std::nullopt,
                                                        QStringLiteral("group-1"), std::nullopt));
            options.task = plain;
            form = rig.open(options);
            // The earlier connection ended with the deleted form, so the new one needs its own.
            QObject::connect(form, &TaskForm::closed, [&closed] { closed = true; });
        }
        form->save();
        rig.env.settle();
        // The form closes after a save even when there was nothing to send.
        QVERIFY(closed);
        if (patch.isEmpty()) {
            QVERIFY(rig.controller->log->writes.empty());
        } else {
            QCOMPARE(rig.controller->log->writes.size(), std::size_t(1));
            QCOMPARE(QString::fromStdString(jsonText(rig.controller->log->writes[0].second)), patch);
        }
        delete form;
    }

    // A description holding HTML is not shown and never sent.
    void richDescriptionIsLeftAlone() {
        TaskFormRig rig;
        // Has an urgency, so the form adds none of its own and the rename is the only change.
        const TaskItem task = rig.addTask(makeTask(QStringLiteral("task-r"), QStringLiteral("low"), std::nullopt,
                                                   QStringLiteral("group-1"), std::nullopt, QStringLiteral("<p>rich</p>")));
        TaskFormOptions options;
        options.task = task;
        TaskForm *form = rig.open(options);
        QVERIFY(!form->findChild<MvTextField *>(QStringLiteral("task-form-description")));
        // Something has to change, or nothing would be written and the missing description would
        // prove nothing.
        setText(form, QStringLiteral("task-form-title"), QStringLiteral("Renamed"));
        form->save();
        rig.env.settle();
        QCOMPARE(rig.controller->log->writes.size(), std::size_t(1));
        QVERIFY(!rig.controller->log->writes[0].second.contains("description"));
        delete form;
    }

    // A form opened on a task's temporary id follows it to its server id and keeps what was typed;
    // a task deleted meanwhile turns the form into "Access unavailable".
    void followsTheConfirmedIdAndNoticesDeletion() {
        TaskFormRig rig;
        const TaskItem pending = rig.addTask(makeTask(QStringLiteral("tmp_1"), QStringLiteral("low"), std::nullopt,
                                                      QStringLiteral("group-1"), std::nullopt));
        TaskFormOptions options;
        options.task = pending;
        TaskForm *form = rig.open(options);
        // Typed before the id changes, so this unsaved text is what the switch could lose.
        setText(form, QStringLiteral("task-form-title"), QStringLiteral("Typed meanwhile"));

        // Plays a creation confirmed by the server: the temporary task goes, the server's task
        // comes, and the old id is mapped to the new one. The signal follows only when all three
        // are done, because a form that looked in between would find its task gone, just as after
        // a deletion.
        std::vector<TaskItem> tasks;
        for (const TaskItem &task : rig.controller->tasks())
            if (task.id() != QLatin1String("tmp_1"))
                tasks.push_back(task);
        rig.controller->m_data.tasks = tasks;
        rig.addTask(makeTask(QStringLiteral("srv-1"), QStringLiteral("low"), std::nullopt, QStringLiteral("group-1"),
                             std::nullopt));
        rig.controller->m_creates.tmpIds.insert(QStringLiteral("tmp_1"), QStringLiteral("srv-1"));
        emit rig.controller->changed();
        rig.env.settle();
        QVERIFY(!form->isUnavailable());
        QCOMPARE(form->findChild<MvTextField *>(QStringLiteral("task-form-title"))->text(),
                 QStringLiteral("Typed meanwhile"));
        form->save();
        rig.env.settle();
        QCOMPARE(rig.controller->log->writes.size(), std::size_t(1));
        // The form was opened on tmp_1, but the edit must go to the id the server knows.
        QCOMPARE(rig.controller->log->writes[0].first, QStringLiteral("srv-1"));

        delete form;
        // The options still hold the task as tmp_1, which is no longer in the list, so the new
        // form too has to reach it through the mapping to srv-1.
        form = rig.open(options);
        // Now srv-1 goes as well, with no newer id to follow, and that is what makes it a
        // deletion.
        std::vector<TaskItem> without;
        for (const TaskItem &task : rig.controller->tasks())
            if (task.id() != QLatin1String("srv-1"))
                without.push_back(task);
        rig.controller->m_data.tasks = without;
        emit rig.controller->changed();
        rig.env.settle();
        QVERIFY(form->isUnavailable());
        QVERIFY(form->findChild<QWidget *>(QStringLiteral("task-form-unavailable"))->isVisible());
        delete form;
    }

    // A person picked in the assignee pop-up shows as a chip under the field, which grows: the Sprint
    // field beside it in the row stays where it was.
    void pickingAnAssigneeMovesNoOtherField() {
        TaskFormRig rig;
        TaskFormOptions options;
        options.groupId = QStringLiteral("group-1");
        const FocusAssignee ana(QStringLiteral("u-ana"), QStringLiteral("Ana Ruiz"), QStringLiteral("ana@x.test"));
        // Answers at once with the same person for any destination. The return type has to be
        // written out, since a lambda that is a coroutine cannot have it deduced.
        options.candidates = [ana](std::optional<QString>, std::optional<QString>) -> QCoro::Task<std::vector<FocusAssignee>> {
            co_return std::vector<FocusAssignee>{ana};
        };
        TaskForm *form = rig.open(options);
        // Positions are compared below, so the form first gets time to come to rest.
        rig.env.advanceMs(400);
        QWidget *window = rig.env.root.get();
        QWidget *sprint = form->findChild<QWidget *>(QStringLiteral("task-form-sprint"));
        QWidget *assignees = form->findChild<QWidget *>(QStringLiteral("task-form-assignees"));
        QVERIFY(sprint && assignees && sprint->isVisible() && assignees->isVisible());
        // Both fields must start in one row, or the growth of one could not push the other and the
        // test would show nothing.
        QCOMPARE(sprint->mapTo(window, QPoint()).y(), assignees->mapTo(window, QPoint()).y());
        // Measured in the window and not in the parent, so a shift of the whole row or form is
        // noticed too.
        const QPoint before = sprint->mapTo(window, QPoint());
        // Sends the mouse to the window at the widget's centre, as a real click would come, so
        // whatever lies on top there receives it. The wait afterwards gives the pop-up time to
        // open or close.
        const auto click = [&](QWidget *w) {
            QVERIFY(w && w->isVisible());
            const QPoint at = w->mapTo(window, w->rect().center());
            QTest::mouseMove(window->windowHandle(), at);
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
            rig.env.advanceMs(400);
        };
        click(form->findChild<MvMultiCombobox *>(QStringLiteral("task-form-assignees-picker")));
        MvComboRow *row = nullptr;
        // Searches the whole window, as the pop-up's rows need not be children of the form. With
        // one candidate there is one person to pick; if no row is visible, row stays null and the
        // click reports it.
        for (MvComboRow *r : window->findChildren<MvComboRow *>())
            if (r->isVisible()) row = r;
        click(row);
        QCOMPARE(form->chosenAssignees(), QStringList{ana.id()});
        QVERIFY(form->findChild<QWidget *>(QStringLiteral("task-form-assignee-u-ana"))->isVisible());
        // Confirms that the field did grow, since otherwise the unchanged position below would
        // mean little.
        QVERIFY(assignees->height() > sprint->height());
        QCOMPARE(sprint->mapTo(window, QPoint()), before);
        delete form;
    }

    // Two quick destination changes: only the newer candidate load applies; the primary button waits
    // for it while people are chosen; a person without access is dropped with a notice.
    void onlyTheNewestCandidateLoadApplies() {
        TaskFormRig rig;
        // One request for candidates, left open until the test completes it. This lets the test
        // answer requests in any order it likes.
        struct Load {
            std::optional<QString> groupId;
            SharedCompletion<std::vector<FocusAssignee>> done;
        };
        auto loads = std::make_shared<std::vector<Load>>();
        TaskFormOptions options;
        options.groupId = QStringLiteral("group-1");
        // The request is stored before its coroutine starts to wait, so its place in the list is
        // the order of the calls: 0 for opening the form, then one for each change of group.
        options.candidates = [loads](std::optional<QString> groupId, std::optional<QString>) {
            loads->push_back({groupId, {}});
            return awaitCandidates(loads->back().done);
        };
        TaskForm *form = rig.open(options);
        QCOMPARE(loads->size(), std::size_t(1));
        const FocusAssignee ana(QStringLiteral("u-ana"), QStringLiteral("Ana Ruiz"), QStringLiteral("ana@x.test"));
        const FocusAssignee bo(QStringLiteral("u-bo"), QString(), QStringLiteral("bo@x.test"));
        (*loads)[0].done.complete({ana, bo});
        rig.env.settle();
        // People can be chosen once the first answer has arrived, so this comes after the
        // settling.
        form->toggleAssignee(ana.id());
        form->toggleAssignee(bo.id());
        auto *save = form->findChild<MvPressable *>(QStringLiteral("task-form-save"));
        // Active before the change, so that the inactive button below can be put down to the open
        // load.
        QVERIFY(save->isActive());

        // No settling between the two calls, so load 1, for group-2, is still open when load 2,
        // for group-1, begins.
        form->setGroup(QStringLiteral("group-2"));
        form->setGroup(QStringLiteral("group-1"));
        // (group-2 then group-1: the answer for group-2 comes last and must be dropped)
        rig.env.settle();
        QCOMPARE(loads->size(), std::size_t(3));
        QVERIFY(form->loadingCandidates());
        QVERIFY(!save->isActive());
        (*loads)[2].done.complete({bo});
        // The newest load is answered first and without Ana, which removes her from the chosen
        // people.
        rig.env.settle();
        (*loads)[1].done.complete({});
        // The late answer to load 1 was an empty list. Had it been applied, there would be no
        // candidates and Bo would have been dropped too.
        rig.env.settle();
        QVERIFY(!form->loadingCandidates());
        QCOMPARE(form->candidates().size(), std::size_t(1));
        QCOMPARE(form->chosenAssignees(), QStringList{bo.id()});
        QCOMPARE(form->assigneeNotice(),
                 std::optional<QString>(QStringLiteral("Ana Ruiz was removed: they don't have access to this destination.")));
        // Bo is still chosen, but no load is open any more, so the form can be saved again.
        QVERIFY(save->isActive());
        delete form;
    }
};

// Returns the number of failed tests, which main adds to those of the other two classes.
int runTaskFormTests(int argc, char **argv) {
    TestTaskForm tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_task_form.moc"
