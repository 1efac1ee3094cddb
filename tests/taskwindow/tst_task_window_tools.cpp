// The task tools working in a real task window: its engine, its mirror and the hub of a main
// engine whose controller talks to the fake server with a durable queue. A schedule save, a repeat
// change and two tag or assignee edits in a row all succeed from the window and leave nothing
// behind that blocks the next write; dismissals made in two engines both stay on the device.

#include "task_tools/schedule_rig.h"
#include "taskwindow/window_engines.h"

#include "app/core/prefs_file.h"
#include "app/data/durable_queue.h"
#include "app/features/workflow_suggestions_repository.h"
#include "app/state/task_tools/task_assignees.h"
#include "app/state/task_tools/task_recurrence.h"
#include "app/state/task_tools/task_tags.h"
#include "app/state/task_tools/workflow_suggestions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

Json tagJson(const char *id, const char *name) {
    return Json{{"id", id}, {"name", name}, {"color", "#22c55e"}, {"userId", "u1"}};
}
Json personJson(const char *id) { return Json{{"id", id}, {"name", id}, {"email", std::string(id) + "@x.io"}}; }

// The schedule rig's main controller behind a hub, and the window of its task "t1" on screen.
struct WindowRig {
    ScheduleRig s;
    QTemporaryDir prefs;
    std::unique_ptr<WindowEngines> engines;
    TaskWindowMirror *mirror = nullptr;

    explicit WindowRig(const Json &schedule) {
        s.setUp(schedule);
        engines = std::make_unique<WindowEngines>(s.rig.clock, prefs.path());
        engines->installHub(s.main);
        if (!engines->run(engines->hub->open(QStringLiteral("t1"))))
            throw std::runtime_error("the task window did not open");
        mirror = engines->shownMirror(QStringLiteral("t1"));
        if (!mirror)
            throw std::runtime_error("the task window was not shown");
    }

    template <typename T> T run(QCoro::Task<T> task) { return engines->run(std::move(task)); }
    TaskItem windowTask() const { return mirror->tasks()[0]; }
    // The window's copy follows the main window's a moment after each change.
    bool windowSees(const std::function<bool(const TaskItem &)> &check) {
        QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired()) {
            if (!mirror->tasks().empty() && check(windowTask()))
                return true;
            engines->pump();
        }
        return false;
    }
    std::optional<Json> windowDraft(const char *kind) {
        return run(mirror->getEntityFormDraftOrThrow(QString::fromLatin1(kind), QStringLiteral("t1")));
    }
    // The window's task page reads the same lists as the holders under test, so each read is
    // answered a few times over.
    void answer(const char *method, const char *path, const Json &data) {
        for (int i = 0; i < 4; ++i)
            s.rig.server.enqueueFor(method, path, ok(data));
    }
};

const char *kAssigneesPath = "/api/shares/assignees";

} // namespace

class TestTaskWindowTools : public QObject {
    Q_OBJECT
private slots:
    void scheduleSaveFreesTheTaskInBothWindows() {
        WindowRig w(Json{{"dueDate", "2026-03-10"}, {"dueTime", "09:00"}, {"dueTimeZone", "Europe/Madrid"},
                         {"calendarDurationMinutes", 45}});
        TaskScheduleController holder(w.mirror, QStringLiteral("t1"));
        QVERIFY(w.run(holder.load()));
        QVERIFY(w.run(holder.saveDraft(QStringLiteral("2026-06-01"), 30, QStringLiteral("30"), QStringLiteral("08:00"),
                                       QStringLiteral("Europe/Madrid"))));
        QVERIFY2(w.run(holder.saveSchedule()), qPrintable(holder.message().value_or(QString())));
        // The main window applied and consumed the confirmation at once: nothing blocks the task.
        QVERIFY(w.s.main->queue()->scheduleReceipts(QStringLiteral("t1")).empty());
        QVERIFY(!w.s.main->scheduleTaskBlocked(QStringLiteral("t1")));
        QCOMPARE(w.s.main->tasks()[0].dueTime(), std::optional<QString>(QStringLiteral("08:00")));
        QVERIFY(!holder.draft());
        QVERIFY(!w.windowDraft("task-schedule"));
        QVERIFY(w.windowSees([](const TaskItem &t) { return t.dueTime() == QStringLiteral("08:00"); }));
        QVERIFY(!w.mirror->scheduleTaskBlocked(QStringLiteral("t1")));
        // So the task's next write from the window goes through.
        QVERIFY(w.run(w.mirror->updateTaskText(QStringLiteral("t1"), Json{{"title", "After the schedule"}})));
        QCOMPARE(w.s.main->tasks()[0].title(), QStringLiteral("After the schedule"));
    }

    void repeatChangeGoesThroughTheMainWindow() {
        WindowRig w(Json::object());
        TaskRecurrenceController holder(w.mirror, QStringLiteral("t1"));
        QVERIFY(w.run(holder.load()));
        const RecurrenceRule rule(5, QStringLiteral("day"), true);
        QVERIFY(w.run(holder.enqueue(rule)));
        QVERIFY(!holder.error());
        bool queued = false;
        for (const PendingOperation &op : w.s.main->queue()->operations())
            queued = queued || (op.isTask() && op.resourceId() == u"t1" &&
                                jsonText(op.patch()["recurrence"]) == jsonText(rule.toJson()));
        QVERIFY(queued);
        QVERIFY(!w.windowDraft("task-recurrence"));
    }

    void tagsAndAssigneesSaveTwiceInARow() {
        WindowRig w(Json::object());
        // Writes stay queued in the main window.
        w.s.main->m_sync.offline = true;
        const Json catalog = Json::array({tagJson("a", "Alpha"), tagJson("b", "Beta")});
        w.answer("GET", "/api/tags", catalog);
        TaskTagsController tags(w.mirror, QStringLiteral("t1"));
        QVERIFY2(w.run(tags.load()), qPrintable(tags.error().value_or(QString())));
        for (const QStringList &choice : {QStringList{"a"}, QStringList{"a", "b"}}) {
            w.answer("GET", "/api/tags", catalog);
            QVERIFY(w.run(tags.saveDraft(choice)));
            QVERIFY2(w.run(tags.save()), qPrintable(tags.error().value_or(QString())));
            QCOMPARE(w.s.main->tasks()[0].tagIds(), choice);
            QVERIFY(!w.windowDraft("task-tags"));
            QVERIFY(w.windowSees([&](const TaskItem &t) { return t.tagIds() == choice; }));
        }

        const Json people = Json::array({personJson("u1"), personJson("u2")});
        w.answer("GET", kAssigneesPath, people);
        TaskAssigneesController assignees(w.mirror, QStringLiteral("t1"));
        QVERIFY2(w.run(assignees.load()), qPrintable(assignees.error().value_or(QString())));
        for (const QStringList &choice : {QStringList{"u2"}, QStringList{"u2", "u1"}}) {
            w.answer("GET", kAssigneesPath, people);
            QVERIFY(w.run(assignees.saveDraft(choice)));
            QVERIFY2(w.run(assignees.save()), qPrintable(assignees.error().value_or(QString())));
            QCOMPARE(w.s.main->tasks()[0].assigneeUserIds(), choice);
            QVERIFY(!w.windowDraft("task-assignees"));
            QVERIFY(w.windowSees([&](const TaskItem &t) { return t.assigneeUserIds() == choice; }));
        }
    }

    void dismissalsOfBothEnginesStayOnTheDevice() {
        WindowRig w(Json::object());
        // The two engines read the same device folder through folder objects of their own.
        AppContext *windowContext = AppContext::of(w.engines->service->engine(w.engines->windowOf(QStringLiteral("t1"))));
        QVERIFY(windowContext);
        auto mainFolder = std::make_shared<AppPrefsFolder>(w.prefs.path());
        auto client = w.s.main->guardedApiClient();
        auto repository = std::make_shared<WorkflowSuggestionsRepository>(client);
        WorkflowSuggestionsController inMain(repository, QStringLiteral("u1"), mainFolder);
        WorkflowSuggestionsController inWindow(repository, QStringLiteral("u1"), windowContext->prefsFolder());
        const WorkflowSuggestionNotice first{QStringLiteral("g1"), QStringLiteral("One"), 3, 1};
        const WorkflowSuggestionNotice second{QStringLiteral("g2"), QStringLiteral("Two"), 4, 1};
        const WorkflowSuggestionNotice third{QStringLiteral("g3"), QStringLiteral("Three"), 5, 1};
        // The writes interleave: the window read the file before the main window's dismissal, so
        // its second write keeps that dismissal only by merging with the file.
        w.run(inWindow.dismiss(first));
        w.run(inMain.dismiss(second));
        w.run(inWindow.dismiss(third));
        QFile file(QDir(w.prefs.path()).filePath(QStringLiteral("workflow_suggestions.json")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const Json stored = parseJson(QString::fromUtf8(file.readAll()));
        QVERIFY(stored.contains("u1"));
        const Json &account = stored["u1"];
        QCOMPARE(account.value("g1", -1), 3);
        QCOMPARE(account.value("g2", -1), 4);
        QCOMPARE(account.value("g3", -1), 5);
    }
};

QTEST_MAIN(TestTaskWindowTools)
#include "tst_task_window_tools.moc"
