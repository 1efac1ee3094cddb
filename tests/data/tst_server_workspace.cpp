/*
 * Runs workspace loads and task, flashcard, contact and settings calls through a repository
 * against a fake HTTP server, checking both the result and what was sent. A handler gives every
 * known path a default reply, and a test overrides just the paths it is about before it starts the
 * call. Loads are judged by which part failed: an optional one normally leaves an error text in
 * the workspace, a required one makes the load throw, and a lost session ends it in either case.
 * Each rig starts signed in with an empty request list, so counts and the last request belong to
 * the test itself.
 */
#include "server_test_rig.h"

#include "app/data/read_timeouts.h"
#include "app/data/repository.h"

#include <QUrlQuery>
#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Answers every workspace path; `overrides` replaces the answer of one path (without query).
struct WorkspaceServer {
    // Consulted before the defaults and whatever the method, so an entry for /api/tasks answers
    // both GET and POST, and one for /api/calendar answers both windows.
    QHash<QByteArray, FakeResponse> overrides;
    QList<QByteArray> calendarReplies; // per window, in order; default: empty list for u1

    // Called for each request that reaches the default handler. The path is compared as it was
    // sent, still percent-encoded, so keys in `overrides` must be written the same way.
    FakeResponse answer(const RecordedRequest &request) {
        const QByteArray path = request.path();
        if (overrides.contains(path))
            return overrides.value(path);
        if (path == "/api/tasks")
            return ok(R"([{"id":"t1","userId":"u1","title":"One","status":"pending"}])");
        if (path == "/api/groups")
            return ok(R"([{"id":"g1","userId":"u1","title":"Group"}])");
        if (path == "/api/sprints" || path == "/api/custom-statuses" || path == "/api/documents" ||
            path == "/api/columns")
            return ok("[]");
        if (path == "/api/tags")
            return ok(R"([{"id":"tag1","name":"Red","color":"#f00"}])");
        if (path == "/api/config")
            return ok(R"({"theme":"dark","config":{"a":1}})");
        // The number and the repeated id are there to be filtered: loadsEverything() expects the
        // single entry d1.
        if (path == "/api/flashcards")
            return ok(R"({"decks":[],"cards":[],"hiddenDeckIds":["d1",3,"d1"],"hasMore":true})");
        if (path == "/api/calendar") {
            // Counts only requests answered from here; an override for this path returns earlier
            // and leaves the count alone.
            ++calendarCalls;
            // The windows are requested together and may arrive in any order: each is answered by
            // its place among the windows, not by when it came.
            const QUrlQuery query(QString::fromUtf8(request.query()));
            const QString from = query.queryItemValue(QStringLiteral("from"));
            qsizetype index = 0;
            // Finds the window by its start date. A request for the second window stops at index 1
            // and gets the second reply; a date that matches no window runs to the end of the
            // list.
            while (index < qsizetype(calendarWindows.size()) && calendarWindows[index].from != from)
                ++index;
            // With fewer replies than windows, the remaining windows get the empty list below.
            if (index < calendarReplies.size())
                return ok(calendarReplies.at(index));
            return ok(R"({"userId":"u1","truncated":false,"items":[]})");
        }
        if (path == "/api/workflow/widget")
            return ok(R"({"userId":"u1","items":[]})");
        // A path without a route gets a 404, so an unexpected request shows up as a failure
        // instead of passing unnoticed.
        return FakeResponse::json(404, R"({"error":"Not found"})");
    }

    static FakeResponse ok(const QByteArray &data) { return FakeResponse::json(200, okBody(data)); }
    static FakeResponse fail(int status) {
        // The raw string stops after the space, so 500 gives {"error":"Server error 500"}, the
        // message that requiredFailureWithOptionalLoaded() compares.
        return FakeResponse::json(status, R"({"error":"Server error )" + QByteArray::number(status) + "\"}");
    }

    std::vector<CalendarWindow> calendarWindows; // the windows the load asks for, in order
    int calendarCalls = 0;
};

// A signed-in rig whose server answers by path instead of from a queue. The handler captures
// `this`, so a rig must stay where it was built and not be copied or moved.
struct WorkspaceRig : ServerRig {
    WorkspaceServer paths;
    WorkspaceRig() {
        signIn();
        // Drops the sign-in traffic, which lets tests expect a request count of 0 when a call is
        // refused locally.
        server.clearRequests();
        // Taken from the rig's clock, since answer() finds a window only if the load asks for
        // these same start dates.
        paths.calendarWindows = calendarWindowRanges(clock.now());
        server.setDefaultHandler([this](const RecordedRequest &r) { return paths.answer(r); });
    }
};

// The parts a load can do without. Of the paths answer() knows, that leaves tasks, groups, sprints
// and custom statuses as the four required ones.
const QStringList kOptionalPaths = {"/api/tags",      "/api/config",  "/api/flashcards",
                                    "/api/documents", "/api/calendar", "/api/columns",
                                    "/api/workflow/widget"};

} // namespace

class TestServerWorkspace : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_l10n.setChoice(LanguageChoice::english); }
    void calendarWindows();
    void loadsEverything();
    void optionalPartsFailAlone_data();
    void optionalPartsFailAlone();
    void requiredFailureWithOptionalLoaded();
    void requiredFailureWithNothingLoaded();
    void requiredConflictAndLostSession_data();
    void requiredConflictAndLostSession();
    void malformedRequiredReply();
    void sessionChangeDuringLoad();
    void calendarMergeAndAccountCheck();
    void flowSections();
    void flashcardsAndSettingsShapes();

    void draftValidationAndBody();
    void patchBodies_data();
    void patchBodies();
    void taskWrites();
    void flashcardReview();
    void contactSuggestions();
    void settingsAndGroupTags();

private:
    Localization m_l10n{QStringList{QStringLiteral("en")}};
};

// The windows depend on the local day and not on the hour, so the first, a middle and the last
// hour of one day must give the same dates.
void TestServerWorkspace::calendarWindows() {
    for (int hour : {0, 13, 23}) {
        const auto windows = calendarWindowRanges(DateTime::local(2024, 3, 10, hour, 59));
        QCOMPARE(windows.size(), size_t(2));
        // Counted from 10 March 2024, a leap year, the range runs from 45 days before to 120 days
        // after. The first window spans 93 days with both ends included and the second 73,
        // starting the day after the first one ends, so no day is missed or asked for twice.
        QCOMPARE(windows[0], (CalendarWindow{"2024-01-25", "2024-04-26"}));
        QCOMPARE(windows[1], (CalendarWindow{"2024-04-27", "2024-07-08"}));
    }
    // A list read counts as large even with a query; a write to a list and the read of a single
    // task don't.
    QVERIFY(isLargeRead(u"GET", u"/api/calendar?from=1"));
    QVERIFY(!isLargeRead(u"POST", u"/api/tasks"));
    QVERIFY(!isLargeRead(u"GET", u"/api/tasks/1"));
}

// The undisturbed load, with every part answered by its default reply. The other load tests change
// single parts of this picture.
void TestServerWorkspace::loadsEverything() {
    WorkspaceRig rig;
    auto task = rig.repo->loadWorkspace();
    const Workspace w = waitResult(task);
    QCOMPARE(w.tasks().size(), size_t(1));
    // The reply has neither field, yet both count as known after a load. That matters for later
    // edits, because a patch to a due date that isn't known is refused.
    QVERIFY(w.tasks()[0].dueDateKnown() && w.tasks()[0].recurrenceKnown());
    QCOMPARE(w.groups().size(), size_t(1));
    QCOMPARE(w.tags().size(), size_t(1));
    QCOMPARE(w.settingsTheme().value_or(QString()), QStringLiteral("dark"));
    QCOMPARE(jsonText(w.settingsConfig()), std::string(R"({"a":1})"));
    QCOMPARE(w.hiddenDeckIds(), QStringList{"d1"});
    QVERIFY(w.flashcardsHasMore());
    QVERIFY(!w.tagsError() && !w.calendarError() && !w.workflowError() && !w.settingsError());
    // Two calendar windows; the four required parts requested first.
    QCOMPARE(rig.paths.calendarCalls, 2);
    QStringList order;
    for (const RecordedRequest &r : rig.server.requests())
        order << QString::fromUtf8(r.path());
    // Four required parts, six optional ones that take one request each, and two calendar windows
    // make 12.
    QCOMPARE(order.size(), 12);
    QVERIFY(!order.contains("/api/workflow")); // empty widget list: no enrichment
}

void TestServerWorkspace::optionalPartsFailAlone_data() {
    QTest::addColumn<bool>("spanish");
    QTest::addColumn<QStringList>("texts"); // tags, settings, cards, documents, calendar, columns, Flow
    QTest::newRow("English") << false
                             << QStringList{"Couldn't load the tags.",
                                            "Couldn't load the settings.",
                                            "Couldn't load the cards. Refresh to try again.",
                                            "Couldn't load the documents. Refresh to try again.",
                                            "Couldn't load the calendar. Refresh to try again.",
                                            "Couldn't load the columns. Refresh to try again.",
                                            "Couldn't load the Flow. Refresh to try again."};
    QTest::newRow("Spanish") << true
                             << QStringList{"No se pudieron cargar las etiquetas.",
                                            "No se pudo cargar la configuración.",
                                            "No se pudieron cargar las tarjetas. Actualiza para intentarlo de nuevo.",
                                            "No se pudieron cargar los documentos. Actualiza para intentarlo de nuevo.",
                                            "No se pudo cargar el calendario. Actualiza para intentarlo de nuevo.",
                                            "No se pudieron cargar las columnas. Actualiza para intentarlo de nuevo.",
                                            "No se pudo cargar el flujo. Actualiza para intentarlo de nuevo."};
}

// Fails all optional parts at once and expects the required ones to load regardless, with one text
// per failed part in the chosen language.
void TestServerWorkspace::optionalPartsFailAlone() {
    QFETCH(bool, spanish);
    QFETCH(QStringList, texts);
    // Has to happen before the load, because the workspace comes back with its error texts already
    // worded.
    m_l10n.setChoice(spanish ? LanguageChoice::spanish : LanguageChoice::english);
    QVERIFY(m_l10n.apply());
    WorkspaceRig rig;
    for (const QString &path : kOptionalPaths)
        rig.paths.overrides.insert(path.toUtf8(), WorkspaceServer::fail(500));
    auto task = rig.repo->loadWorkspace();
    const Workspace w = waitResult(task);
    // Restored right after the load and before the comparisons, which leave the slot when they
    // fail. Otherwise a failed Spanish row would upset the English texts in later slots.
    m_l10n.setChoice(LanguageChoice::english);
    QCOMPARE(w.tasks().size(), size_t(1));
    // The order must match `texts`. A part without an error becomes an empty string, so it shows
    // up as a mismatch in the list.
    const QStringList errors{w.tagsError().value_or(QString()),      w.settingsError().value_or(QString()),
                             w.flashcardsError().value_or(QString()), w.documentsError().value_or(QString()),
                             w.calendarError().value_or(QString()),   w.columnsError().value_or(QString()),
                             w.workflowError().value_or(QString())};
    QCOMPARE(errors, texts);
    QVERIFY(w.tags().empty() && !w.calendarTruncated());
}

// When a required part fails but optional ones arrived, the exception carries them along, so the
// caller can still show something.
void TestServerWorkspace::requiredFailureWithOptionalLoaded() {
    WorkspaceRig rig;
    rig.paths.overrides.insert("/api/tasks", WorkspaceServer::fail(500));
    auto task = rig.repo->loadWorkspace();
    try {
        waitResult(task);
        QFAIL("the load succeeded");
    } catch (const PartialWorkspaceException &e) {
        QCOMPARE(e.status(), std::optional<int>(500));
        QCOMPARE(e.message(), QStringLiteral("Server error 500"));
        QVERIFY(!e.outcomeUnknown() && !e.notDelivered());
        // The groups are empty although their request succeeded: required parts are handed over
        // together or not at all.
        QVERIFY(e.workspace().tasks().empty() && e.workspace().groups().empty());
        QCOMPARE(e.workspace().tags().size(), size_t(1));
    }
}

// With nothing to salvage, the load must throw the plain failure and not a partial workspace that
// is empty.
void TestServerWorkspace::requiredFailureWithNothingLoaded() {
    WorkspaceRig rig;
    rig.paths.overrides.insert("/api/tasks", WorkspaceServer::fail(500));
    // 502 differs from the 500 of the required part, so the status checked below tells which
    // failure was reported.
    for (const QString &path : kOptionalPaths)
        rig.paths.overrides.insert(path.toUtf8(), WorkspaceServer::fail(502));
    auto task = rig.repo->loadWorkspace();
    try {
        waitResult(task);
        QFAIL("the load succeeded");
    } catch (const PartialWorkspaceException &) {
        QFAIL("a partial workspace without any loaded part");
    } catch (const ZidurezException &e) {
        QCOMPARE(e.status(), std::optional<int>(500));
    }
}

// A conflict on a required part, and a lost session reported once by an optional part and once by
// a required one.
void TestServerWorkspace::requiredConflictAndLostSession_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("status");
    QTest::newRow("groups 409") << QByteArray("/api/groups") << 409;
    // Tags are optional and a 500 there would only leave an error text, but a 401 concerns the
    // whole session and must end the load.
    QTest::newRow("tags 401") << QByteArray("/api/tags") << 401;
    QTest::newRow("tasks 401") << QByteArray("/api/tasks") << 401;
}

// The remaining parts load normally, so a partial workspace would be possible. The failure has to
// come through by itself all the same.
void TestServerWorkspace::requiredConflictAndLostSession() {
    QFETCH(QByteArray, path);
    QFETCH(int, status);
    WorkspaceRig rig;
    rig.paths.overrides.insert(path, WorkspaceServer::fail(status));
    auto task = rig.repo->loadWorkspace();
    try {
        waitResult(task);
        QFAIL("the load succeeded");
    } catch (const PartialWorkspaceException &) {
        QFAIL("a partial workspace instead of the failure itself");
    } catch (const ZidurezException &e) {
        QCOMPARE(e.status(), std::optional<int>(status));
    }
}

// A single object where a list is expected, sent with status 200. It counts as a failed required
// part, with a general message and no status, since the HTTP exchange itself succeeded.
void TestServerWorkspace::malformedRequiredReply() {
    WorkspaceRig rig;
    rig.paths.overrides.insert("/api/tasks", WorkspaceServer::ok(R"({"id":"t1"})"));
    auto task = rig.repo->loadWorkspace();
    try {
        waitResult(task);
        QFAIL("the load succeeded");
    } catch (const PartialWorkspaceException &e) {
        QCOMPARE(e.message(), QStringLiteral("The request couldn't be completed."));
        QVERIFY(!e.status());
    }
}

// Signs out while a load is under way. What has been loaded belongs to the ended session, so the
// load must fail and not deliver it.
void TestServerWorkspace::sessionChangeDuringLoad() {
    WorkspaceRig rig;
    FakeResponse slow = WorkspaceServer::ok("[]");
    // The delay holds the load open long enough for the logout to finish first; without it the
    // load could complete before the session changes.
    slow.headDelayMs = 300;
    rig.paths.overrides.insert("/api/columns", slow);
    auto task = rig.repo->loadWorkspace();
    // A full load makes 12 requests, so at 11 it is well under way and not yet complete.
    QVERIFY(rig.server.waitForRequests(11));
    auto out = rig.repo->logout();
    waitResult(out);
    const auto failure = failureOf(task);
    QVERIFY(failure);
    QCOMPARE(failure->status(), std::optional<int>(409));
    QCOMPARE(failure->message(), QStringLiteral("Your session changed."));
}

// The two calendar windows are merged into one list by id, and each reply must name the signed-in
// account.
void TestServerWorkspace::calendarMergeAndAccountCheck() {
    const QByteArray item1 = R"({"id":"c1","userId":"u1","title":"First"})";
    const QByteArray item1b = R"({"id":"c1","userId":"u1","title":"Second"})";
    const QByteArray item2 = R"({"id":"c2","userId":"u1","title":"Other"})";
    {
        WorkspaceRig rig;
        // c1 appears in both windows: the entry from the earlier window is kept, so c1 and c2 make
        // 2 items and the title stays "First". One truncated window is enough to mark the whole
        // calendar, even though the second reply leaves the flag out.
        rig.paths.calendarReplies = {
            R"({"userId":"u1","truncated":true,"items":[)" + item1 + "]}",
            R"({"userId":"u1","items":[)" + item1b + "," + item2 + "]}"};
        auto task = rig.repo->loadWorkspace();
        const Workspace w = waitResult(task);
        QCOMPARE(w.calendarItems().size(), size_t(2));
        QCOMPARE(w.calendarItems()[0].title(), QStringLiteral("First"));
        QVERIFY(w.calendarTruncated());
        QVERIFY(!w.calendarError());
    }
    {
        WorkspaceRig rig;
        // The second reply belongs to u2. The whole calendar is then dropped, including the good
        // item and the truncated flag of the first window, while the tasks stay.
        rig.paths.calendarReplies = {R"({"userId":"u1","truncated":true,"items":[)" + item1 + "]}",
                                     R"({"userId":"u2","items":[]})"};
        auto task = rig.repo->loadWorkspace();
        const Workspace w = waitResult(task);
        QVERIFY(w.calendarItems().empty());
        QVERIFY(!w.calendarTruncated());
        QCOMPARE(w.calendarError().value_or(QString()),
                 QStringLiteral("Couldn't load the calendar. Refresh to try again."));
        QCOMPARE(w.tasks().size(), size_t(1));
    }
}

// When the widget reply has items without a section, a second request to /api/workflow supplies
// the sections.
void TestServerWorkspace::flowSections() {
    WorkspaceRig rig;
    rig.paths.overrides.insert(
        "/api/workflow/widget",
        WorkspaceServer::ok(R"({"userId":"u1","items":[
            {"workflowType":"task","id":"t1","title":"A"},
            {"workflowType":"task","id":"t2","title":"B"}]})"));
    // Listed in the opposite order to the widget reply. Sections must be joined by type and id:
    // joining by position would give t1 "watch". The result keeps the order of the widget.
    rig.paths.overrides.insert(
        "/api/workflow",
        WorkspaceServer::ok(R"({"items":[{"type":"task","itemId":"t2","section":"watch"},
                                          {"type":"task","itemId":"t1","section":"focus"}]})"));
    auto task = rig.repo->loadWorkspace();
    const Workspace w = waitResult(task);
    QCOMPARE(w.workflowItems().size(), size_t(2));
    QCOMPARE(w.workflowItems()[0].section(), QStringLiteral("focus"));
    QCOMPARE(w.workflowItems()[1].section(), QStringLiteral("watch"));

    // With a section in the widget reply there is no second request.
    WorkspaceRig other;
    other.paths.overrides.insert(
        "/api/workflow/widget",
        WorkspaceServer::ok(R"({"userId":"u1","items":[{"workflowType":"task","id":"t1","title":"A","section":"focus"}]})"));
    auto second = other.repo->loadWorkspace();
    waitResult(second);
    for (const RecordedRequest &r : other.server.requests())
        QVERIFY(r.path() != "/api/workflow");
}

void TestServerWorkspace::flashcardsAndSettingsShapes() {
    WorkspaceRig rig;
    // The decks are well formed but `cards` is an object instead of a list. The decks are kept,
    // the cards stay empty, and the error is set.
    rig.paths.overrides.insert(
        "/api/flashcards",
        WorkspaceServer::ok(R"({"decks":[{"id":"d1","groupId":"g1","title":"Deck"}],"cards":{},"hiddenDeckIds":[]})"));
    // Settings are more lenient: a null theme reads as no theme and a config that isn't an object
    // as null, without an error.
    rig.paths.overrides.insert("/api/config", WorkspaceServer::ok(R"({"theme":null,"config":"text"})"));
    auto task = rig.repo->loadWorkspace();
    const Workspace w = waitResult(task);
    QCOMPARE(w.decks().size(), size_t(1));
    QVERIFY(w.cards().empty());
    QVERIFY(w.flashcardsError());
    QVERIFY(w.settingsConfig().is_null());
    QVERIFY(!w.settingsTheme());
    QVERIFY(!w.settingsError());
}

// ---- task writes ------------------------------------------------------------------------------

namespace {

// A minimal task for the write tests. `extra` is raw JSON for further members, without a leading
// comma. The id contains a space so that request paths have to encode it. Unless `extra` says
// otherwise, due date, recurrence, tags and subtasks are unknown, and the patch rules depend on
// that.
TaskItem sampleTask(const QByteArray &extra = QByteArray()) {
    QByteArray text = R"({"id":"t 1","userId":"u1","title":"A","status":"pending")";
    if (!extra.isEmpty())
        text += "," + extra;
    text += "}";
    return TaskItem::fromJson(parseJson(text));
}

} // namespace

void TestServerWorkspace::draftValidationAndBody() {
    // Folds the result into one string for comparison: "message|status" for a refusal, empty for
    // an accepted draft.
    const auto refusalOf = [](const TaskDraft &draft) -> QString {
        try {
            validateTaskDraft(draft);
        } catch (const ZidurezException &e) {
            return e.message() + u'|' + QString::number(e.status().value_or(0));
        }
        return {};
    };
    TaskDraft draft;
    // Title and status are both wrong here, which shows that the title is checked first. Once it
    // is set, the status is refused next.
    draft.title = QStringLiteral("  ");
    draft.status = QStringLiteral("trash");
    QCOMPARE(refusalOf(draft), QStringLiteral("The task needs a title.|400"));
    draft.title = QStringLiteral("Write");
    QCOMPARE(refusalOf(draft), QStringLiteral("Invalid task status.|400"));
    draft.status = QStringLiteral("in_progress");
    QCOMPARE(refusalOf(draft), QString());
    // A null string goes out as "", while the urgency that was never set goes out as null. Unset
    // group and assignees are left out.
    draft.description = QString();
    QCOMPARE(jsonText(draft.toJson()),
             std::string(R"({"title":"Write","description":"","urgency":null,"status":"in_progress"})"));
    draft.groupId = QStringLiteral("g1");
    draft.assigneeUserIds = {QStringLiteral("u2")};
    // The assignee objects don't appear in the body; only the ids in assigneeUserIds are sent.
    draft.assignees = {FocusAssignee(QStringLiteral("u2"))};
    QCOMPARE(jsonText(draft.toJson()),
             std::string(R"({"title":"Write","description":"","urgency":null,"status":"in_progress","groupId":"g1","assigneeUserIds":["u2"]})"));
}

// Each row gives extra task members, a patch and the expected result. An accepted patch is sent
// with expectedFields, which holds the task's old value for each patched key; 400 marks an invalid
// patch and 409 a task that must be reloaded first.
void TestServerWorkspace::patchBodies_data() {
    QTest::addColumn<QByteArray>("taskExtra");
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<QString>("expected"); // the body, or "message|status"

    QString hundred, hundredOne;
    {
        QStringList ids;
        // Ids u0 to u100, cut to the first 100 for the largest accepted list and used whole for
        // the smallest one refused.
        for (int i = 0; i < 101; ++i)
            ids << QStringLiteral("\"u%1\"").arg(i);
        hundred = u'[' + ids.mid(0, 100).join(u',') + u']';
        hundredOne = u'[' + ids.join(u',') + u']';
    }
    QTest::newRow("title") << QByteArray() << QByteArray(R"({"title":"B"})")
                           << R"({"title":"B","expectedFields":{"title":"A"}})";
    QTest::newRow("empty patch") << QByteArray() << QByteArray("{}") << "Invalid task fields.|400";
    QTest::newRow("content") << QByteArray() << QByteArray(R"({"content":"x"})")
                             << "Invalid task fields.|400";
    // The status can't be changed by a patch; updateStatus() sends it in taskWrites().
    QTest::newRow("status") << QByteArray() << QByteArray(R"({"status":"completed"})")
                            << "Invalid task fields.|400";
    // Without a known due date there is no old value to put into expectedFields, so the change is
    // refused.
    QTest::newRow("due date unknown") << QByteArray() << QByteArray(R"({"dueDate":"2024-01-01"})")
                                      << "Invalid task fields.|400";
    // An empty string clears the date, whereas the null in the next row is refused.
    QTest::newRow("due date cleared") << QByteArray(R"("dueDateKnown":true,"dueDate":"2024-01-01")")
                                      << QByteArray(R"({"dueDate":""})")
                                      << R"({"dueDate":"","expectedFields":{"dueDate":"2024-01-01"}})";
    QTest::newRow("due date null") << QByteArray(R"("dueDateKnown":true)")
                                   << QByteArray(R"({"dueDate":null})") << "Pick a valid date.|400";
    // The body would be too long to spell out, so patchBodies() reduces any accepted result of
    // this row to "ok".
    QTest::newRow("100 assignees") << QByteArray() << ("{\"assigneeUserIds\":" + hundred.toUtf8() + "}")
                                   << "ok";
    QTest::newRow("101 assignees") << QByteArray() << ("{\"assigneeUserIds\":" + hundredOne.toUtf8() + "}")
                                   << "Invalid assignees.|400";
    QTest::newRow("repeated assignee") << QByteArray() << QByteArray(R"({"assigneeUserIds":["a","a"]})")
                                       << "Invalid assignees.|400";
    QTest::newRow("empty assignee") << QByteArray() << QByteArray(R"({"assigneeUserIds":[""]})")
                                    << "Invalid assignees.|400";
    // The task knows its tags here, so the refusal is down to the number in the list and not to
    // missing data as in the next row.
    QTest::newRow("numeric tag") << QByteArray(R"("tagIds":["a"])") << QByteArray(R"({"tagIds":[1]})")
                                 << "Invalid tags.|400";
    QTest::newRow("tags unknown") << QByteArray() << QByteArray(R"({"tagIds":["a"]})")
                                  << "Invalid task fields.|400";
    QTest::newRow("bad recurrence") << QByteArray(R"("recurrenceKnown":true)")
                                    << QByteArray(R"({"recurrence":{"interval":0,"unit":"day","resetSubtasks":false}})")
                                    << "Invalid recurrence.|400";
    // Unlike the due date, a recurrence is cleared with null. The old value is null too, since the
    // task has none.
    QTest::newRow("recurrence cleared") << QByteArray(R"("recurrenceKnown":true)")
                                        << QByteArray(R"({"recurrence":null})")
                                        << R"({"recurrence":null,"expectedFields":{"recurrence":null}})";
    QTest::newRow("subtasks absent") << QByteArray() << QByteArray(R"({"subtasks":[]})")
                                     << "Reload the subtasks before editing them.|409";
    // The subtasks are present, but the entry names no parent task, and that also calls for a
    // reload.
    QTest::newRow("subtask without parent")
        << QByteArray(R"("subtasks":[{"id":"s1","title":"x","status":"pending"}])")
        << QByteArray(R"({"subtasks":[]})") << "Reload the subtasks before editing them.|409";
    // Urgency comes before title, which isn't alphabetical, so the order must come from the patch,
    // in the body and in expectedFields alike.
    QTest::newRow("two keys keep the patch order")
        << QByteArray() << QByteArray(R"({"urgency":"high","title":"B"})")
        << R"({"urgency":"high","title":"B","expectedFields":{"urgency":null,"title":"A"}})";
}

void TestServerWorkspace::patchBodies() {
    QFETCH(QByteArray, taskExtra);
    QFETCH(QByteArray, patch);
    QFETCH(QString, expected);
    // Built outside the try block so that a bad sample isn't mistaken for a refused patch.
    const TaskItem task = sampleTask(taskExtra);
    QString got;
    try {
        got = QString::fromStdString(jsonText(taskPatchBody(task, TaskPatch(parseJson(patch)))));
        if (expected == u"ok")
            got = QStringLiteral("ok");
    } catch (const ZidurezException &e) {
        // A failure without a status would appear as 0, which no row expects.
        got = e.message() + u'|' + QString::number(e.status().value_or(0));
    }
    QCOMPARE(got, expected);
}

// Sends status changes, a patch and a new task through the repository, including a refusal made
// locally and a reply that can't be read.
void TestServerWorkspace::taskWrites() {
    WorkspaceRig rig;
    // Allows only pending and completed, so in_progress is refused with 403 before anything is
    // sent.
    const TaskItem task = sampleTask(
        R"("stateCapabilities":{"enabled":true,"allowed":["pending","completed"]})");
    // A status the task does not allow is refused without a request.
    auto refused = rig.repo->updateStatus(task, QStringLiteral("in_progress"), std::nullopt);
    auto failure = failureOf(refused);
    QVERIFY(failure);
    QCOMPARE(failure->status(), std::optional<int>(403));
    QCOMPARE(rig.server.requestCount(), 0);

    // The key holds the encoded form of the id "t 1", because answer() compares paths as sent.
    rig.paths.overrides.insert("/api/tasks/t%201",
                               WorkspaceServer::ok(R"({"id":"t 1","userId":"u1","title":"A","status":"completed"})"));
    auto status = rig.repo->updateStatus(task, QStringLiteral("completed"), std::nullopt);
    const TaskItem updated = waitResult(status);
    QCOMPARE(updated.status(), QStringLiteral("completed"));
    // A write reply counts as complete, like a load: both fields are known although the reply
    // doesn't mention them.
    QVERIFY(updated.dueDateKnown() && updated.recurrenceKnown());
    const RecordedRequest &put = rig.server.requests().last();
    QCOMPARE(put.method, QByteArray("PUT"));
    QCOMPARE(put.target, QByteArray("/api/tasks/t%201"));
    // The status and the custom status travel together, so moving to a plain status sends
    // customStatusId as null, with the old values of both in expectedFields.
    QCOMPARE(jsonText(parseJson(put.body)),
             std::string(R"({"status":"completed","customStatusId":null,"expectedFields":{"status":"pending","customStatusId":null}})"));

    // An unreadable reply after a write is an unknown outcome.
    rig.paths.overrides.insert("/api/tasks/t%201", WorkspaceServer::ok(R"({"title":"no id"})"));
    TaskPatch patch(Json{{"title", "B"}});
    auto update = rig.repo->updateTask(task, patch);
    failure = failureOf(update);
    QVERIFY(failure);
    QVERIFY(failure->outcomeUnknown());
    QCOMPARE(failure->message(),
             QStringLiteral("Couldn't confirm the change. Refresh and review before continuing."));

    TaskDraft draft;
    draft.title = QStringLiteral("New");
    // The override replaces the list reply for this path, since answer() doesn't look at the
    // method.
    rig.paths.overrides.insert("/api/tasks", WorkspaceServer::ok(R"({"id":"t9","userId":"u1","title":"New"})"));
    auto create = rig.repo->createTask(draft);
    QCOMPARE(waitResult(create).id(), QStringLiteral("t9"));
    QCOMPARE(rig.server.requests().last().method, QByteArray("POST"));
}

// Ratings run from 0 to 4: -1 and 5, just outside, are refused without a request.
void TestServerWorkspace::flashcardReview() {
    WorkspaceRig rig;
    const FlashcardItem card = FlashcardItem::fromJson(
        parseJson(QByteArray(R"({"id":"c1","groupId":"g","deckId":"d","front":"f","back":"b"})")));
    for (int grade : {-1, 5}) {
        auto task = rig.repo->reviewFlashcard(card, grade);
        const auto failure = failureOf(task);
        QVERIFY(failure);
        QCOMPARE(failure->message(), QStringLiteral("Invalid rating."));
    }
    QCOMPARE(rig.server.requestCount(), 0);
    rig.paths.overrides.insert("/api/flashcards",
                               WorkspaceServer::ok(R"({"cardId":"c1","grade":4,"dueAt":"2024-01-02"})"));
    auto ok = rig.repo->reviewFlashcard(card, 4);
    waitResult(ok);
    QCOMPARE(jsonText(parseJson(rig.server.requests().last().body)),
             std::string(R"({"action":"review","cardId":"c1","grade":4})"));
    // 0 is a valid rating and is sent, but the override still answers with grade 4. A reply that
    // doesn't confirm the rating sent leaves the outcome unknown.
    auto zero = rig.repo->reviewFlashcard(card, 0);
    const auto failure = failureOf(zero);
    QVERIFY(failure);
    QVERIFY(failure->outcomeUnknown());
}

void TestServerWorkspace::contactSuggestions() {
    // The limit is kept between 1 and 20, so 0 becomes 1 and, below, 50 becomes 20. In the query a
    // space turns into + and & into %26, which keeps it from starting a new parameter.
    QCOMPARE(contactSuggestionsPath(QStringLiteral("ana b&c"), 0),
             QStringLiteral("/api/contacts/suggestions?q=ana+b%26c&limit=1"));
    QCOMPARE(contactSuggestionsPath(QStringLiteral("x"), 50),
             QStringLiteral("/api/contacts/suggestions?q=x&limit=20"));
    WorkspaceRig rig;
    // Text that is blank after trimming gives an empty list without asking the server.
    auto blank = rig.repo->contactSuggestions(QStringLiteral("   "));
    QVERIFY(waitResult(blank).empty());
    QCOMPARE(rig.server.requestCount(), 0);
    // Of the three entries only the object is a contact; the text and the number are skipped
    // without an error.
    rig.paths.overrides.insert("/api/contacts/suggestions",
                               WorkspaceServer::ok(R"(["text",5,{"name":"Ana","email":"ana@x.com"}])"));
    auto list = rig.repo->contactSuggestions(QStringLiteral(" ana "));
    QCOMPARE(waitResult(list).size(), size_t(1));
    // The blanks around ana are gone, and 8 is the limit when the caller gives none.
    QCOMPARE(rig.server.requests().last().target,
             QByteArray("/api/contacts/suggestions?q=ana&limit=8"));
    // Suggestions are a convenience while typing, so being rate-limited gives an empty list
    // instead of a failure.
    rig.paths.overrides.insert("/api/contacts/suggestions", WorkspaceServer::fail(429));
    auto limited = rig.repo->contactSuggestions(QStringLiteral("ana"));
    QVERIFY(waitResult(limited).empty());
}

// Saves the two settings separately and reads the document tags of one group.
void TestServerWorkspace::settingsAndGroupTags() {
    WorkspaceRig rig;
    // Neither save needs data in the reply, so null is enough for both.
    rig.paths.overrides.insert("/api/config", WorkspaceServer::ok("null"));
    auto theme = rig.repo->saveTheme(QStringLiteral("dark"));
    waitResult(theme);
    // Only the theme is sent, and below only the config, so saving one doesn't put a stale value
    // of the other into the request.
    QCOMPARE(jsonText(parseJson(rig.server.requests().last().body)), std::string(R"({"theme":"dark"})"));
    auto config = rig.repo->saveSharedConfig(Json{{"k", 1}});
    waitResult(config);
    QCOMPARE(jsonText(parseJson(rig.server.requests().last().body)),
             std::string(R"({"config":{"k":1}})"));
    rig.paths.overrides.insert("/api/tags", WorkspaceServer::ok(R"([{"id":"a","name":"A","color":"#000"}])"));
    auto tags = rig.repo->loadGroupDocumentTags(QStringLiteral("g 1"));
    QCOMPARE(waitResult(tags).size(), size_t(1));
    // In a query the space in the id becomes +, whereas the task path above uses %20.
    QCOMPARE(rig.server.requests().last().target, QByteArray("/api/tags?groupId=g+1"));
    // An object instead of a list must be reported as a format error and not pass for a group
    // without tags.
    rig.paths.overrides.insert("/api/tags", WorkspaceServer::ok(R"({"a":1})"));
    auto bad = rig.repo->loadGroupDocumentTags(QStringLiteral("g"));
    QVERIFY_THROWS_EXCEPTION(FormatError, waitResult(bad));
}

QTEST_GUILESS_MAIN(TestServerWorkspace)
#include "tst_server_workspace.moc"
