// The Sync section of the settings over a signed-in server account whose queue is restored from a
// journal (real sockets to the scriptable server): the status line, the realtime label, the choice of
// review card, the log, the denied and parked changes, the conflict card and the schedule review.

#include "../shell_rig.h"
#include "../window_pointer.h"
#include "state/struct_rig.h"

#include "app/core/detach.h"
#include "app/presentation/settings/settings_screen.h"
#include "app/presentation/settings/settings_sync.h"
#include "app/presentation/zidurez_app/quit_guard.h"
#include "app/ui/zidurez_palette.h"
#include "app/state/task_tools/task_schedule.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "support/gallery_output.h"
#include "support/theme_check.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QWindow>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Builds the complete journal document that SyncRig writes to disk. Both arguments have to be
// arrays: one element is one restored row or one log entry. The remaining parts are present but
// empty, so a restored queue starts with no receipts, confirmed revisions or focus sessions.
Json journal(Json operations, Json syncLog = Json::array()) {
    return Json{{"version", 1}, {"operations", std::move(operations)}, {"receipts", Json::array()},
                {"confirmedDocumentRevisions", Json::object()}, {"focusSessions", Json::object()},
                {"syncLog", std::move(syncLog)}};
}

// Describes a saved request as the journal holds it: the body goes under "patch", while path and
// method go under "base". With the default phase, "uncertain", the restored row is counted by
// uncertainActions() and gets a review card. extraBase carries what certain cards read from the
// base, such as focusGroupId or the schedule's form receipt.
Json actionRow(const char *id, const char *resource, const char *path, Json body, const char *method = "POST",
               const char *phase = "uncertain", Json extraBase = Json::object()) {
    // The extra keys are copied first and path and method are set afterwards, so the explicit
    // arguments win if extraBase holds the same names.
    Json base = extraBase;
    base["path"] = path;
    base["method"] = method;
    return Json{{"id", id}, {"resourceId", resource}, {"kind", "action"}, {"patch", std::move(body)}, {"base", base}, {"phase", phase}};
}

// For edits rather than requests: the patch holds the new values and the base the values they
// replace, as in {"title":"New"} over {"title":"Old"}. Kind and phase have no default because the
// tests use it both for queued and for parked rows.
Json contentRow(const char *id, const char *resource, const char *kind, const char *phase, Json patch, Json base) {
    return Json{{"id", id}, {"resourceId", resource}, {"kind", kind}, {"patch", std::move(patch)}, {"base", std::move(base)}, {"phase", phase}};
}

// Makes an operation in memory, without a journal or a queue, for the panel's static functions
// that take one as an argument. The id is "op1" each time, so the controller's queue does not know
// it; a test that has to release or discard something needs a row in the journal instead.
PendingOperation operation(const QString &resource, Json base, Json patch = Json::object(),
                           PendingKind kind = PendingKind::action, PendingPhase phase = PendingPhase::uncertain) {
    PendingOperation::Fields fields;
    fields.id = QStringLiteral("op1");
    fields.resourceId = resource;
    fields.kind = kind;
    fields.base = std::move(base);
    fields.patch = std::move(patch);
    fields.phase = phase;
    return PendingOperation(std::move(fields));
}

// Flattens the items of a card in display order. A row of buttons contributes one string per
// label, so a card that ends in a row with "Copy text" and "Discard" yields both, and last() is
// then "Discard". Tests use this to read a card's final button without building any widget.
QStringList textsOf(const QList<SyncItem> &items) {
    QStringList out;
    for (const SyncItem &item : items) {
        if (item.kind == SyncItem::Kind::buttons)
            for (const SyncButton &b : item.buttons) out << b.label;
        else out << item.text;
    }
    return out;
}

// A signed-in account whose queue was restored from `journal`, with the kit installed on a window.
struct SyncRig {
    // Declaration order matters here: members are destroyed in reverse, so the window and the
    // panel inside it go first, then the controller the panel points at, and the shell last.
    ShellRig shell;
    StructRig rig;
    std::unique_ptr<QWidget> window;
    // Not owned here: the window is its parent and deletes it. It is null until open() has run, so
    // refresh() and notify() need open() before them.
    SyncSettingsPanel *panel = nullptr;

    // Restores the account in a fixed order: journal on disk, then activation, then window. Tests
    // that need tasks, groups or flags on the controller set them after this constructor and
    // before open(), so that the panel's first build already sees them.
    explicit SyncRig(Json operations = Json::array(), Json syncLog = Json::array(), QStringList languages = {QStringLiteral("en")})
        : shell(std::move(languages)) {
        // The write is awaited before activation, because the queue takes its operations from this
        // file. Activating first would start it without the rows under test.
        waitResult(rig.store->writeAtomic(rig.scope(), QStringLiteral("journal"), journal(std::move(operations), std::move(syncLog))));
        rig.activate();
        window = std::make_unique<QWidget>();
        // The environment is installed on the window before a panel is created in it, so the
        // panel's widgets find their palette and text settings from the start.
        shell.context->environment().install(window.get());
        window->resize(900, 1400);
        window->show();
    }
    OpenController &c() { return *rig.controller; }
    // Builds the panel from the controller's present state. Later writes to the controller's
    // members are not assumed to reach it by themselves: the tests call refresh() after such a
    // change and settle() to let the widgets catch up.
    SyncSettingsPanel *open() {
        panel = new SyncSettingsPanel(rig.controller.get(), window.get());
        panel->resize(860, 1380);
        panel->show();
        settle();
        return panel;
    }
    // Writes the current error message back through the session's member and then makes the panel
    // read the controller again. It uses the panel pointer, so it is for tests that have called
    // open().
    void notify() {
        c().m_session.errorMessage = c().errorMessage();
        panel->refresh();
        settle();
    }
    void settle() { spinFor(30); }
    // Searches the whole window and not just the panel, so it also reaches a confirmation dialog
    // shown over it. It gives null when nothing matches, and a null name matches any object of the
    // type.
    template <typename T> T *find(const QString &name) { return window->findChild<T *>(name); }
    // A missing block gives a one-element list, so first() and last() on the result stay valid and
    // a failed comparison prints "<missing>" instead of stopping the program.
    QStringList blockTexts(const QString &name) {
        auto *block = find<SyncBlock>(name);
        return block ? block->texts() : QStringList{QStringLiteral("<missing>")};
    }
};

// A task edit the server refuses with a conflict: the operation "c1" on "t1", as the journal holds it.
Json conflictOnT1() {
    // The row is "queued" so that the next flush sends it. Its patch has two keys, title and
    // content, and the comparison later shows those same two keys for the server's side.
    return Json::array({contentRow("c1", "t1", "task", "queued", Json{{"title", "Mine"}, {"content", "<p>Mine</p>"}},
                                   Json{{"title", "Old"}})});
}

// Sends it to a server that refuses it and then answers the comparison; `moved` says whether the
// server's copy changed again since the last read.
void makeConflictOnT1(SyncRig &s, std::function<bool()> moved) {
    // Expects a rig built from conflictOnT1(). A failed check at the end returns from this helper
    // only, so the calling test would go on with an operation that is not in conflict.
    OpenController &c = s.c();
    // Puts t1 in the task list and grants the right to edit it, so that the controller treats it
    // as a loaded, editable task when it sends the change and later compares versions.
    c.m_data.tasks = std::vector<TaskItem>{taskRow(QStringLiteral("t1"), QStringLiteral("Old"))};
    c.m_access.capabilitiesLoaded = true;
    c.m_access.taskCapabilities.insert(QStringLiteral("t1"), Json{{"id", "t1"}, {"canEdit", true}, {"canAssign", true}});
    // The handler keeps its own copy of "moved", but what that closure captures by reference still
    // belongs to the caller and has to outlive the requests.
    s.rig.server.setDefaultHandler([moved](const RecordedRequest &r) {
        if (r.method == "PUT" && r.path() == "/api/tasks/t1") return failure(409, QStringLiteral("Changed elsewhere"));
        if (r.method == "GET" && r.path() == "/api/tasks/t1") {
            Json row = Json{{"id", "t1"}, {"userId", "u1"}, {"title", "Theirs"}, {"status", "pending"},
                            {"content", "<p>Theirs</p>"}, {"priority", "high"}, {"updatedAt", "2026-03-02T10:00:00.000Z"}};
            // Called once for each read of the task, so a caller can count reads inside it. When
            // it returns true, the same row comes back with a later updatedAt, which is how a
            // further change elsewhere looks to the client.
            if (moved()) row["updatedAt"] = "2026-03-03T10:00:00.000Z";
            return ok(row);
        }
        return failure(500, QStringLiteral("unexpected"));
    });
    // The flush is awaited, so the PUT has been answered with 409 before the phase is checked. The
    // check keeps a setup that never reached the conflict apart from a fault in the card itself.
    waitResult(c._flushDurable(c.sessionEpoch()));
    QCOMPARE(c.pendingOperations().front().phase(), PendingPhase::conflict);
}

} // namespace

// Qt Test runs the private slots one by one, and a slot whose name ends in _data supplies the rows
// for the slot of the same name. The class has no fields, so a test gets its state from the rig it
// builds, and the tests fill the controller's members directly instead of loading them from a
// server.
class TestSettingsReview : public QObject {
    Q_OBJECT

private slots:
    // Each row lists the conditions that hold together, and each row after the first drops the
    // strongest one of the row before. That fixes the precedence: message, offline, uncertain
    // action, pending change, nothing. A new state for the status line needs a row with the weaker
    // ones beside it.
    void statusLineTakesTheFirstThatApplies_data() {
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<QString>("line");
        QTest::newRow("message over everything") << QStringList{"message", "offline", "uncertain", "pending"} << "Server down";
        QTest::newRow("offline over review") << QStringList{"offline", "uncertain", "pending"}
                                            << "You are offline. Saved changes will wait for a connection.";
        QTest::newRow("review over pending") << QStringList{"uncertain", "pending"} << "Some actions are waiting for review.";
        QTest::newRow("pending") << QStringList{"pending"} << "Some changes are waiting to sync.";
        QTest::newRow("nothing") << QStringList{} << "No pending changes.";
    }
    // Checks the static function against the controller alone, so no panel is opened.
    void statusLineTakesTheFirstThatApplies() {
        QFETCH(QStringList, parts);
        QFETCH(QString, line);
        Json ops = Json::array();
        // The rows have to be collected before the rig exists, because the queue is filled from
        // the journal during construction. Either kind may be absent, and the "nothing" row
        // restores an empty queue.
        if (parts.contains("uncertain")) ops.push_back(actionRow("a1", "group:g1", "/api/groups/g1", Json{{"title", "G"}}, "PUT"));
        // The pending case uses a parked row: a change set aside still counts as waiting to sync
        // for the status line, and having no request in line it does not change while the test
        // runs.
        if (parts.contains("pending"))
            ops.push_back(contentRow("p1", "t1", "task", "parked", Json{{"title", "New"}}, Json{{"title", "Old"}}));
        SyncRig s(ops);
        // Message and connection state live in the controller and not in the journal, so they are
        // set once activation is over.
        if (parts.contains("message")) s.c().m_sync.syncError = QStringLiteral("Server down");
        s.c().m_sync.offline = parts.contains("offline");
        QCOMPARE(SyncSettingsPanel::statusLine(s.c()), line);
    }

    // Uses its own rigs instead of SyncRig, since SyncRig activates a queue. Here the account is
    // signed in and nothing else, so the panel has to cope with a controller whose queue is null.
    void withoutAQueueNothingIsListed() {
        ShellRig shell;
        StructRig rig(false);
        rig.signIn();
        auto window = std::make_unique<QWidget>();
        shell.context->environment().install(window.get());
        auto *panel = new SyncSettingsPanel(rig.controller.get(), window.get());
        window->show();
        spinFor(20);
        QCOMPARE(window->findChild<SettingsText *>(QStringLiteral("sync-status"))->text(), QStringLiteral("No pending changes."));
        QCOMPARE(window->findChild<SyncBlock *>(QStringLiteral("sync-no-actions"))->texts(),
                 QStringList{QStringLiteral("There are no actions to review.")});
        // The blocks exist but are hidden when they have nothing to show, which is why the lookups
        // are used without a null check. isVisibleTo() asks about the block's own state relative
        // to the panel, whether or not the panel itself is on screen.
        QVERIFY(!window->findChild<QWidget *>(QStringLiteral("sync-saved"))->isVisibleTo(panel));
        QVERIFY(!window->findChild<QWidget *>(QStringLiteral("sync-log"))->isVisibleTo(panel));
    }

    // The label has two parts: the link state, and a suffix about the last event that depends on
    // its time being set. The steps change one thing after another on the same controller, so
    // their order matters.
    void realtimeLabelShowsTheLastEvent() {
        SyncRig s;
        s.c().m_realtime.linkState = WsLinkState::connected;
        QCOMPARE(SyncSettingsPanel::wsLabel(s.c()), QStringLiteral("Real time: connected"));
        // Hour 9, minute 5 and second 3 are chosen to show the padding: each part gets two digits,
        // giving 09:05:03.
        s.c().m_realtime.lastEventAt = DateTime::local(2026, 3, 4, 9, 5, 3);
        s.c().m_realtime.lastEventName = QStringLiteral("task:updated");
        QCOMPARE(SyncSettingsPanel::wsLabel(s.c()), QStringLiteral("Real time: connected · last event task:updated at 09:05:03"));
        s.c().m_realtime.linkState = WsLinkState::reconnecting;
        // With the name gone but the time still set, the suffix stays and the name is simply
        // empty, which leaves the two spaces between "event" and "at" in the expected text.
        s.c().m_realtime.lastEventName.reset();
        QCOMPARE(SyncSettingsPanel::wsLabel(s.c()), QStringLiteral("Real time: reconnecting… · last event  at 09:05:03"));
    }

    // Base and body are JSON text, parsed in the test, and the card is stored as an int so that it
    // can be a plain table column. Structure is the fallback, and several rows come in pairs: one
    // that meets a card's condition, and one that just misses it and falls back.
    void reviewCardFollowsTheAction_data() {
        using Card = SyncSettingsPanel::ReviewCard;
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QByteArray>("base");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("card");
        QTest::newRow("focus time") << "focus:1" << QByteArray(R"({"path":"/api/focus","focusGroupId":"fg1"})") << QByteArray("{}") << int(Card::focusTime);
        // An empty focusGroupId counts as no group, so the focus card, which needs a group to
        // open, is not chosen.
        QTest::newRow("empty focus group") << "focus:1" << QByteArray(R"({"path":"/api/focus","focusGroupId":""})") << QByteArray("{}") << int(Card::structure);
        QTest::newRow("schedule") << "schedule:t1" << QByteArray(R"({"path":"/api/tasks/t1/schedule"})") << QByteArray("{}") << int(Card::schedule);
        // The "schedule:" resource is not enough for the schedule card. The path has to be the
        // task's schedule address as well, and a plain "/api/tasks/t1" falls back to structure.
        QTest::newRow("schedule elsewhere") << "schedule:t1" << QByteArray(R"({"path":"/api/tasks/t1"})") << QByteArray("{}") << int(Card::structure);
        QTest::newRow("tag") << "create-tag" << QByteArray(R"({"path":"/api/tags"})") << QByteArray("{}") << int(Card::tagCreation);
        QTest::newRow("task creation") << "create-task" << QByteArray(R"({"path":"/api/tasks"})") << QByteArray("{}") << int(Card::taskCreation);
        QTest::newRow("card review") << "c1" << QByteArray(R"({"path":"/api/flashcards"})") << QByteArray(R"({"action":"review"})") << int(Card::cardReview);
        // Path and resource equal those of the row above, so the body's "action" alone decides:
        // "review" gets the card review, "create-deck" the structure card.
        QTest::newRow("other card action") << "c1" << QByteArray(R"({"path":"/api/flashcards"})") << QByteArray(R"({"action":"create-deck"})") << int(Card::structure);
        QTest::newRow("group") << "group:g1" << QByteArray(R"({"path":"/api/groups/g1"})") << QByteArray("{}") << int(Card::structure);
    }
    void reviewCardFollowsTheAction() {
        QFETCH(QString, resource);
        QFETCH(QByteArray, base);
        QFETCH(QByteArray, body);
        QFETCH(int, card);
        QCOMPARE(int(SyncSettingsPanel::reviewCardFor(operation(resource, parseJson(base), parseJson(body)))), card);
    }

    // The delta is in milliseconds. 59000 is 59 seconds and gives 00:59; 3723000 is 3723 seconds,
    // that is 3600 + 120 + 3, and gives 1:02:03. The hour appears once there is one and is not
    // padded. An unusable value gives no duration line at all instead of a zero or a rounded one.
    void focusTimeDurationOnlyForAWholeNonNegativeDelta_data() {
        QTest::addColumn<QByteArray>("delta");
        QTest::addColumn<QString>("line");
        // An empty byte array means that the test leaves deltaMs out of the base; it is not parsed
        // as JSON.
        QTest::newRow("absent") << QByteArray() << QString();
        QTest::newRow("negative") << QByteArray("-5") << QString();
        QTest::newRow("fraction") << QByteArray("59000.5") << QString();
        // The inner quotes make this a JSON string. A number held as text is not converted, even
        // though its digits would give a valid duration.
        QTest::newRow("text") << QByteArray("\"59000\"") << QString();
        QTest::newRow("under an hour") << QByteArray("59000") << "Duration: 00:59";
        QTest::newRow("hours") << QByteArray("3723000") << "Duration: 1:02:03";
    }
    void focusTimeDurationOnlyForAWholeNonNegativeDelta() {
        QFETCH(QByteArray, delta);
        QFETCH(QString, line);
        SyncRig s;
        Json base = {{"path", "/api/focus-time"}, {"focusGroupId", "fg1"}};
        if (!delta.isEmpty()) base["deltaMs"] = parseJson(delta);
        const QStringList texts = textsOf(SyncSettingsPanel::focusTimeItems(s.c(), operation("focus:1", base), s.window.get()));
        QCOMPARE(texts.first(), QStringLiteral("Focus time to review"));
        // value(0) on the filtered list gives an empty string when no line mentions a duration,
        // which matches the empty expectation. The checks around it show that the title and the
        // button are there whatever the delta is.
        QCOMPARE(texts.filter(QStringLiteral("Duration")).value(0), line);
        QCOMPARE(texts.last(), QStringLiteral("Review focus time"));
    }

    // The card hands the registration's group to the focus timer's private review and settles
    // nothing itself: the action is still waiting once the review closes.
    void focusTimeReviewOpensThePrivateReviewOfItsGroup() {
        // The group and the delta travel in the base, not in the body, so they go in through
        // extraBase and the patch stays empty.
        SyncRig s(Json::array({actionRow("op-focus", "focus:1", "/api/focus-time", Json::object(), "POST", "uncertain",
                                         Json{{"focusGroupId", "fg1"}, {"deltaMs", 59000}})}));
        // Takes the operation from the queue instead of building one, so that the final count says
        // something about the same action. The vector also keeps front() alive while the card's
        // items are built from it.
        const std::vector<PendingOperation> waiting = s.c().uncertainActions();
        QCOMPARE(int(waiting.size()), 1);
        const QList<SyncItem> items = SyncSettingsPanel::focusTimeItems(s.c(), waiting.front(), s.window.get());
        // value(0) gives a default button if the row has none, so a missing button shows up as a
        // wrong label and not as an access outside the list.
        const SyncButton review = items.last().buttons.value(0);
        QCOMPARE(review.label, QStringLiteral("Review focus time"));
        // The action is checked before it is called, because calling an empty function object
        // would throw and hide the real cause.
        QVERIFY(review.enabled && review.action);
        review.action();
        // Gives the dialog 400 ms to open before it is looked up; the same step follows its
        // closing.
        s.shell.advance(std::chrono::milliseconds(400));
        auto find = [&](const char *name) { return s.window->findChild<QWidget *>(QLatin1String(name)); };
        QVERIFY(find("private-focus-review") && find("private-focus-review")->isVisible());
        QVERIFY(find("private-focus-review-close") && find("private-focus-review-close")->isVisible());
        qobject_cast<MvPressable *>(find("private-focus-review-close"))->activate();
        s.shell.advance(std::chrono::milliseconds(400));
        // Looks the dialog up again on each try, because its deletion may need further turns of
        // the event loop. A pointer kept from before could by then be dangling.
        QTRY_VERIFY(!find("private-focus-review"));
        QCOMPARE(int(s.c().uncertainActions().size()), 1);
    }

    void creationCardsNameWhatTheyConcern() {
        SyncRig s;
        OpenController &c = s.c();
        c.m_data.groups = std::vector<TaskGroup>{TaskGroup::fromJson(Json{{"id", "g1"}, {"userId", "u1"}, {"title", "Home"}})};
        c.m_data.tasks = std::vector<TaskItem>{TaskItem::fromJson(Json{{"id", "t1"}, {"userId", "u1"}, {"title", "Buy"}, {"status", "pending"}, {"groupId", "g1"}})};
        const Json base = {{"path", "/api/tasks"}};
        // Rebuilds the card from the controller on each call, so the changes to refreshConfirmed
        // further down take effect without any refresh step.
        auto creation = [&](Json body) { return textsOf(SyncSettingsPanel::creationItems(c, operation("create-task", base, body))); };
        QVERIFY(creation(Json::object()).contains("Untitled task"));
        QVERIFY(creation(Json{{"title", "Buy"}}).contains("Group: No group"));
        // An explicit null group is treated like an absent one. That differs from the next case,
        // where an id that is not among the loaded groups is reported as "Unavailable" so that the
        // user can tell the two apart.
        QVERIFY(creation(Json{{"title", "Buy"}, {"groupId", nullptr}}).contains("Group: No group"));
        QVERIFY(creation(Json{{"title", "Buy"}, {"groupId", "g9"}}).contains("Group: Unavailable"));
        // Before a refresh: no count and the refresh button; after it, the count and the release.
        c.m_sync.refreshConfirmed = false;
        QStringList texts = creation(Json{{"title", "Buy"}, {"groupId", "g1"}});
        QVERIFY(texts.contains("Group: Home"));
        QCOMPARE(texts.last(), QStringLiteral("Refresh and review"));
        // The count is left out before a refresh, as the local list may be out of date and could
        // suggest that no duplicate exists.
        QVERIFY(texts.filter("visible").isEmpty());
        c.m_sync.refreshConfirmed = true;
        texts = creation(Json{{"title", "Buy"}, {"groupId", "g1"}});
        // Title and group both have to match: "Buy" in g1 finds the one loaded task. "Sell" in the
        // same group finds none, and the line then still appears, with 0 and the plural form.
        QVERIFY(texts.contains("1 visible task with the same title and group"));
        QCOMPARE(texts.last(), QStringLiteral("I reviewed it; allow another attempt"));
        QVERIFY(creation(Json{{"title", "Sell"}, {"groupId", "g1"}}).contains("0 visible tasks with the same title and group"));

        const Json cards = {{"path", "/api/flashcards"}};
        // The same function also builds the card for a flashcard review; the path and the body's
        // action lead it there. No cards are loaded, so "card-1" is reported as unavailable.
        auto review = [&](Json body) { return textsOf(SyncSettingsPanel::creationItems(c, operation("card-1", cards, body))); };
        // A grade without a known name is shown as "No data", just like an absent one, while 3 is
        // shown as "Good". The number itself does not appear in either case.
        QStringList card = review(Json{{"action", "review"}, {"grade", 7}});
        QCOMPARE(card.first(), QStringLiteral("Card review to check"));
        QVERIFY(card.contains("Card unavailable"));
        QVERIFY(card.contains("Rating sent: No data"));
        QVERIFY(review(Json{{"action", "review"}}).contains("Rating sent: No data"));
        QVERIFY(review(Json{{"action", "review"}, {"grade", 3}}).contains("Rating sent: Good"));
    }

    // "expected" holds lines that must occur somewhere in the card, not the whole card. A row can
    // therefore aim at one line, such as the requested status, and leave the others open.
    void structureReviewNamesItsResource_data() {
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QByteArray>("base");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("group state") << "group:g1" << QByteArray(R"({"path":"/api/groups/g1/state","method":"POST"})")
                                     << QByteArray(R"({"status":"completed"})")
                                     << QStringList{"To review: Status change for a group", "Home", "Requested status: Completed",
                                                    "Current status: In progress",
                                                    "Refresh and check the current status before allowing another attempt."};
        // The category fits, pending with pending, but the status belongs to u2 and not to the
        // group's owner u1, so its name "Theirs" is not shown.
        QTest::newRow("custom status of another owner") << "group:g1" << QByteArray(R"({"path":"/api/groups/g1/state"})")
                                                        << QByteArray(R"({"status":"pending","customStatusId":"cs-other"})")
                                                        << QStringList{"Requested status: Custom status unavailable"};
        // The opposite case: the owner fits, but cs-mine is in the category pending while the
        // request asks for completed. Owner and category must both match before the custom name
        // replaces the general text, as the next row shows.
        QTest::newRow("custom status of another category") << "group:g1" << QByteArray(R"({"path":"/api/groups/g1/state"})")
                                                           << QByteArray(R"({"status":"completed","customStatusId":"cs-mine"})")
                                                           << QStringList{"Requested status: Custom status unavailable"};
        QTest::newRow("own custom status") << "group:g1" << QByteArray(R"({"path":"/api/groups/g1/state"})")
                                           << QByteArray(R"({"status":"pending","customStatusId":"cs-mine"})")
                                           << QStringList{"Requested status: Waiting"};
        // g-other is not among the loaded groups, so the card cannot name the place and says that
        // the resource is unavailable, although the body does carry the sprint's own name.
        QTest::newRow("sprint in a group not editable") << "create-sprint" << QByteArray(R"({"path":"/api/sprints"})")
                                                        << QByteArray(R"({"groupId":"g-other","name":"S9"})")
                                                        << QStringList{"To review: Creation of a sprint", "Resource unavailable"};
        // With neither a group nor a task in the body, there is nothing to look up, and the title
        // typed for the document identifies it.
        QTest::newRow("document without links") << "create-document" << QByteArray(R"({"path":"/api/documents"})")
                                                << QByteArray(R"({"title":"Notes"})")
                                                << QStringList{"To review: Creation of a document", "Notes"};
        // The path is that of a plain change to the group, so the DELETE method is what turns the
        // title into a deletion.
        QTest::newRow("group deletion") << "group:g1" << QByteArray(R"({"path":"/api/groups/g1","method":"DELETE"})")
                                        << QByteArray("{}") << QStringList{"To review: Deletion of a group", "Home"};
        QTest::newRow("flow") << "workflow" << QByteArray(R"({"path":"/api/workflow/native"})")
                              << QByteArray(R"({"action":"move"})")
                              << QStringList{"To review: Reorder of your Flow", "Personal Flow", "Check current Flow"};
    }
    void structureReviewNamesItsResource() {
        QFETCH(QString, resource);
        QFETCH(QByteArray, base);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, expected);
        SyncRig s;
        OpenController &c = s.c();
        // The one group every row shares: owned by u1 and in progress, which is where "Home" and
        // "Current status: In progress" come from.
        c.m_data.groups = std::vector<TaskGroup>{
            TaskGroup::fromJson(Json{{"id", "g1"}, {"userId", "u1"}, {"title", "Home"}, {"status", "in_progress"}})};
        c.m_data.customStatuses = std::vector<CustomStatus>{
            CustomStatus::fromJson(Json{{"id", "cs-mine"}, {"userId", "u1"}, {"name", "Waiting"}, {"category", "pending"}}),
            CustomStatus::fromJson(Json{{"id", "cs-other"}, {"userId", "u2"}, {"name", "Theirs"}, {"category", "pending"}})};
        c.m_sync.refreshConfirmed = true;
        const QStringList texts = textsOf(SyncSettingsPanel::structureItems(c, operation(resource, parseJson(base), parseJson(body))));
        // On a failure the message prints all the card's lines, since the missing line alone would
        // not show what was there instead.
        for (const QString &line : expected) QVERIFY2(texts.contains(line), qPrintable(texts.join(" | ")));
    }

    // Spanish names a document with its article in a log line and without it in a review's title:
    // the two share the English "a document" and must each keep their own.
    void spanishNamesADocumentInTheTitleAndTheLogEachItsWay() {
        // The language is set through the rig's shell, so the rig has to exist before any text is
        // asked for. logText() receives neither a controller nor a language.
        SyncRig s(Json::array(), Json::array(), {QStringLiteral("es")});
        OpenController &c = s.c();
        const QStringList texts = textsOf(SyncSettingsPanel::structureItems(
            c, operation("create-document", Json{{"path", "/api/documents"}}, Json{{"title", "Notas"}})));
        QCOMPARE(texts.value(0), QStringLiteral("Creación de documento por revisar"));
        QCOMPARE(SyncSettingsPanel::logText(Json{{"kind", "document"}, {"status", 403}}),
                 QStringLiteral("Cambio en un documento retirado: sin acceso."));
        // A second resource type shows that the title without an article is the rule for reviews
        // in Spanish and not a special case for documents.
        const QStringList group = textsOf(SyncSettingsPanel::structureItems(
            c, operation("group:g1", Json{{"path", "/api/groups/g1"}, {"method", "DELETE"}}, Json::object())));
        QCOMPARE(group.value(0), QStringLiteral("Eliminación de grupo por revisar"));
    }

    // A note's send, edit or deletion is named as such, with the item it was on and the text it
    // carried; once the item is gone the review can end, and the text can be copied or let go.
    void noteReviewNamesTheNoteAndShowsItsText_data() {
        // Here "expected" is the whole card in order, buttons included. "present" says whether the
        // task the note was on is still loaded, and "refreshed" whether the user has refreshed
        // since. Together with the body they decide the hint and the last button.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QByteArray>("base");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("present");
        QTest::addColumn<bool>("refreshed");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("note, before a refresh")
            << "en" << QByteArray(R"({"path":"/api/notes","method":"POST"})") << QByteArray(R"({"content":"Kept words"})") << true << false
            << QStringList{"To review: Creation of a note", "Plan", "Kept words",
                           "Check the result and any duplicates before allowing another attempt.", "Copy text", "Refresh and review"};
        // replyToNoteId is what makes a note a reply. After a refresh the hint points at the
        // item's notes, and the release replaces the refresh button.
        QTest::newRow("reply, refreshed")
            << "en" << QByteArray(R"({"path":"/api/notes","method":"POST"})") << QByteArray(R"({"content":"Yes","replyToNoteId":"n1"})")
            << true << true
            << QStringList{"To review: Creation of a reply", "Plan", "Yes",
                           "Open the item's notes and check them before allowing another attempt.", "Copy text",
                           "I reviewed it; allow another attempt"};
        // With the item gone there is nothing left to check the result against, so a note that has
        // text offers "Copy text" and "Discard" in place of another attempt.
        QTest::newRow("edit of an item gone")
            << "en" << QByteArray(R"({"path":"/api/notes/n1","method":"PATCH"})") << QByteArray(R"({"content":"Edited"})") << false << true
            << QStringList{"To review: Change to a note", "Resource unavailable", "Edited",
                           "The item is no longer available, so its notes can't be checked. Copy the text if you still need it.",
                           "Copy text", "Discard"};
        // A deletion carries no text, so there is nothing to copy and no "Copy text" button, and
        // the last button is the release and not "Discard". The query after the note's id must not
        // keep the path from being recognised.
        QTest::newRow("deletion of an item gone")
            << "en" << QByteArray(R"({"path":"/api/notes/n1?expectedUpdatedAt=x","method":"DELETE"})") << QByteArray("{}") << false << true
            << QStringList{"To review: Deletion of a note", "Resource unavailable",
                           "The item is no longer available, so its notes can't be checked. Copy the text if you still need it.",
                           "I reviewed it; allow another attempt"};
        QTest::newRow("note of an item gone, in Spanish")
            << "es" << QByteArray(R"({"path":"/api/notes","method":"POST"})") << QByteArray(R"({"content":"Palabras"})") << false << true
            << QStringList{"Creación de nota por revisar", "Recurso no disponible", "Palabras",
                           "El elemento ya no está disponible, así que sus notas no se pueden revisar. Copia el texto si aún lo necesitas.",
                           "Copiar texto", "Descartar"};
    }
    void noteReviewNamesTheNoteAndShowsItsText() {
        QFETCH(QString, language);
        QFETCH(QByteArray, base);
        QFETCH(QByteArray, body);
        QFETCH(bool, present);
        QFETCH(bool, refreshed);
        QFETCH(QStringList, expected);
        SyncRig s(Json::array(), Json::array(), {language});
        OpenController &c = s.c();
        // When the item is not present the list is left as the rig made it, without t1, so the
        // lookup of "notes:task:t1" fails and the card says that the resource is unavailable.
        if (present) c.m_data.tasks = std::vector<TaskItem>{taskRow(QStringLiteral("t1"), QStringLiteral("Plan"))};
        c.m_sync.refreshConfirmed = refreshed;
        const QStringList texts = textsOf(SyncSettingsPanel::noteItems(c, operation("notes:task:t1", parseJson(base), parseJson(body)), s.window.get()));
        QCOMPARE(texts, expected);
        // Checks that the same operations also lead to the note card, so that the panel shows
        // these items and not the structure fallback.
        QCOMPARE(int(SyncSettingsPanel::reviewCardFor(operation("notes:task:t1", parseJson(base), parseJson(body)))),
                 int(SyncSettingsPanel::ReviewCard::note));
    }

    // A note sent without an answer, on a task then taken away: in Settings → Sync its text is
    // there to copy, and Discard, after asking, ends the review, so other actions may go again.
    void noteOfAGoneItemIsCopiedAndDiscarded() {
        // t9 is not put in the task list, which stands for a task that was taken away. The row
        // comes from the journal because the discard has to remove it from a real queue.
        SyncRig s(Json::array({actionRow("a1", "notes:task:t9", "/api/notes",
                                         Json{{"resourceType", "task"}, {"resourceId", "t9"}, {"content", "Only copy of this"}})}));
        // Set before open(), because the card offers "Discard" once a refresh has been confirmed;
        // before that it would offer "Refresh and review".
        s.c().m_sync.refreshConfirmed = true;
        s.open();
        QWindow *window = s.window->windowHandle();
        // Sends the click to the window at the widget's centre, so it takes the same route as a
        // user's click and would miss a button that is covered or outside the window. A failed
        // check in here returns from the lambda only.
        const auto click = [&](QWidget *w) {
            QVERIFY(w);
            QTest::mouseClick(window, Qt::LeftButton, {}, w->mapTo(s.window.get(), w->rect().center()));
            s.settle();
        };
        // A card's name joins the number of its kind and the operation's id, so this lookup also
        // shows that the note card was the one built for a1.
        const QString card = QStringLiteral("review-%1-a1").arg(int(SyncSettingsPanel::ReviewCard::note));
        QCOMPARE(s.blockTexts(card).first(), QStringLiteral("To review: Creation of a note"));
        // The clipboard is shared by the whole process, so it is emptied first; otherwise text
        // left by an earlier test could satisfy the comparison.
        QGuiApplication::clipboard()->clear();
        click(s.find<MvButton>("note-review-copy-a1"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Only copy of this"));
        click(s.find<MvButton>("note-review-discard-a1"));
        s.shell.advance(std::chrono::milliseconds(400));
        QVERIFY(s.find<MvButton>("mv-confirm-ok") && s.find<MvButton>("mv-confirm-ok")->isVisible());
        QCOMPARE(s.find<MvButton>("mv-confirm-ok")->label(), QStringLiteral("Discard"));
        click(s.find<MvButton>("mv-confirm-ok"));
        // The discard finishes some time after the click, so the test waits for the queue to
        // report it. The check after it makes sure that the action did not leave by way of an
        // error.
        QVERIFY(spinUntil([&] { return s.c().uncertainActions().empty(); }));
        QVERIFY(!s.c().errorMessage());
    }

    void tagReviewMatchesByTrimmedCaseFreeName() {
        SyncRig s;
        OpenController &c = s.c();
        // Both names become "urgent" once trimmed and lowered, as does the requested "URGENT".
        // They differ in their owner, so the check below proves that a tag of u2 is not offered as
        // a match.
        c.m_data.tags = std::vector<FocusTag>{
            FocusTag::fromJson(Json{{"id", "tg1"}, {"name", "  urgent "}, {"color", "#FF0000"}, {"userId", "u1"}}),
            FocusTag::fromJson(Json{{"id", "tg2"}, {"name", "Urgent"}, {"color", "#00FF00"}, {"userId", "u2"}})};
        const Json base = {{"path", "/api/tags"}};
        c.m_sync.refreshConfirmed = false;
        QList<SyncItem> items = SyncSettingsPanel::tagCreationItems(c, operation("create-tag", base, Json{{"name", "URGENT"}, {"color", "#a1B2c3"}}));
        QCOMPARE(textsOf(items).last(), QStringLiteral("Refresh catalog"));
        c.m_sync.refreshConfirmed = true;
        items = SyncSettingsPanel::tagCreationItems(c, operation("create-tag", base, Json{{"name", "URGENT"}, {"color", "#a1B2c3"}}));
        // Matches are recognised by the item keys, which carry the tag's id. The names would not
        // do, since both tags have the same one apart from spaces and case.
        QStringList keys;
        for (const SyncItem &item : items) keys << item.key;
        QVERIFY(keys.contains("tag-review-match-tg1"));
        QVERIFY(!keys.contains("tag-review-match-tg2"));
        QVERIFY(textsOf(items).contains("Account: ana@example.com"));
        QCOMPARE(textsOf(items).last(), QStringLiteral("I reviewed the catalog"));
        // The requested colour: a hash and six hexadecimal digits, else the faint colour (none).
        const QList<QPair<QString, bool>> colors = {{"#a1B2c3", true}, {"A1B2C3", false}, {"#abc", false}, {"", false}};
        // Digits may be in either case, so "#a1B2c3" gives a colour. The others break one rule
        // each: no hash, three digits instead of six, nothing at all.
        for (const auto &[color, filled] : colors) {
            items = SyncSettingsPanel::tagCreationItems(c, operation("create-tag", base, Json{{"name", "x"}, {"color", color.toStdString()}}));
            // Points into "items", so it is valid until the list is assigned again on the next
            // turn of the loop.
            const SyncItem *requested = nullptr;
            for (const SyncItem &item : items)
                if (item.key == QLatin1String("tag-review-requested-color")) requested = &item;
            // The item has to be present even for an unusable colour. What is missing then is the
            // colour inside it, not the line itself.
            QVERIFY2(requested, qPrintable(color));
            QCOMPARE(requested->color.has_value(), filled);
            if (filled) QCOMPARE(requested->color->rgb(), QColor(0xA1, 0xB2, 0xC3).rgb());
        }
    }

    // "known" chooses between the loaded task t1 and the unknown t9, and "status" between a status
    // patch and a title patch, which read as "the status" and "a change". The park code then picks
    // the reason. A known name is wrapped in the invisible marks U+2068 and U+2069, which are part
    // of the expected text.
    void deniedChangeLabel_data() {
        QTest::addColumn<int>("phase");
        QTest::addColumn<bool>("known");
        QTest::addColumn<bool>("status");
        QTest::addColumn<QString>("code"); // the park code
        QTest::addColumn<QString>("sentence");
        QTest::newRow("parked, unknown") << int(PendingPhase::parked) << false << false << ""
                                         << "Could not send a change after several attempts. It is still saved here.";
        QTest::newRow("parked status, known") << int(PendingPhase::parked) << true << true << "http-503"
                                              << "Could not send the status in \"\u2068Plan\u2069\" after several attempts. It is still saved here.";
        // Set aside at the server's first refusal: it was sent once, not several times.
        QTest::newRow("parked at a 422, known") << int(PendingPhase::parked) << true << false << "http-422"
                                                << "The server refused a change in \"\u2068Plan\u2069\". It is still saved here.";
        QTest::newRow("parked at a 400, unknown") << int(PendingPhase::parked) << false << true << "http-400"
                                                  << "The server refused the status. It is still saved here.";
        // A 409 the queue merges and sends again is set aside only when its tries run out.
        QTest::newRow("parked after 409s") << int(PendingPhase::parked) << false << false << "http-409"
                                           << "Could not send a change after several attempts. It is still saved here.";
        QTest::newRow("parked, too large") << int(PendingPhase::parked) << true << false << "http-413"
                                           << "The server can't accept a change in \"\u2068Plan\u2069\": it's too large to send. It is still saved here.";
        QTest::newRow("parked, connection ended") << int(PendingPhase::parked) << false << false << "transport"
                                                  << "Could not send a change: the server ended the connection each time it was sent. It is still saved here.";
        // Set aside at the first check of the task's owner, not after a run of tries.
        QTest::newRow("parked, owner, known") << int(PendingPhase::parked) << true << true << "owner"
                                              << "Could not send the status in \"\u2068Plan\u2069\": the task's owner changed or could not be confirmed. It is still saved here.";
        QTest::newRow("parked, owner, unknown") << int(PendingPhase::parked) << false << false << "owner"
                                                << "Could not send a change: the task's owner changed or could not be confirmed. It is still saved here.";
        // For a denied change the phase alone gives the reason, so there is no code. Without a
        // name the sentence speaks of an item that is no longer accessible.
        QTest::newRow("denied, unknown") << int(PendingPhase::denied) << false << true << ""
                                         << "Could not apply the status to an item you no longer have access to.";
        QTest::newRow("denied, known") << int(PendingPhase::denied) << true << false << ""
                                       << "Could not apply a change in \"\u2068Plan\u2069\": no access or no longer available.";
    }
    void deniedChangeLabel() {
        QFETCH(int, phase);
        QFETCH(bool, known);
        QFETCH(bool, status);
        QFETCH(QString, code);
        QFETCH(QString, sentence);
        SyncRig s;
        s.c().m_data.tasks = std::vector<TaskItem>{taskRow(QStringLiteral("t1"), QStringLiteral("Plan"))};
        const Json patch = status ? Json{{"status", "completed"}} : Json{{"title", "New"}};
        PendingOperation op = operation(known ? "t1" : "t9", Json::object(), patch, PendingKind::task, PendingPhase(phase));
        // copy() returns a new operation with the park code replaced. An empty column leaves the
        // operation without one, which is a case of its own: the sentence about several attempts.
        if (!code.isEmpty()) op = op.copy({.parkCode = code});
        // The namespace is needed: inside the class, the plain name would find this test slot and
        // not the function under test.
        QCOMPARE(zidurez::deniedChangeLabel(s.c(), op), sentence);
    }

    // A change set aside because the server can never take it says so, shows what was typed in it
    // with Copy, and offers Discard but no Retry; one set aside after its sends kept ending without
    // an answer can be retried.
    void aChangeTheServerCannotTakeKeepsItsTextWithoutRetry_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("retry");
        QTest::newRow("too large") << QStringLiteral("http-413") << false;
        QTest::newRow("connection ended each time") << QStringLiteral("transport") << true;
    }
    void aChangeTheServerCannotTakeKeepsItsTextWithoutRetry() {
        QFETCH(QString, code);
        QFETCH(bool, retry);
        const QString typed = QStringLiteral("A very long description");
        // The base holds null because the task had no description before, so the text exists in
        // this change alone.
        Json row = contentRow("p1", "t1", "task", "parked", Json{{"description", typed}}, Json{{"description", nullptr}});
        // The code belongs to the row itself, beside the phase, and not to the patch or the base.
        // It is what separates a change that cannot be accepted from one worth sending again.
        row["parkCode"] = code.toStdString();
        SyncRig s(Json::array({row}));
        s.c().m_data.tasks = std::vector<TaskItem>{taskRow(QStringLiteral("t1"), QStringLiteral("Plan"))};
        s.open();
        const QStringList texts = s.blockTexts("sync-saved-p1");
        QVERIFY2(texts.contains(typed), qPrintable(texts.join(u'|')));
        QVERIFY(s.find<MvButton>("denied-copy-p1") && s.find<MvButton>("denied-discard-p1"));
        // Compares the presence of the button with the row's flag, so one line covers both
        // directions: Retry must be missing after http-413 and must be there after a broken
        // connection.
        QCOMPARE(s.find<MvButton>("denied-retry-p1") != nullptr, retry);
        QGuiApplication::clipboard()->clear();
        s.find<MvButton>("denied-copy-p1")->activate();
        QCOMPARE(QGuiApplication::clipboard()->text(), typed);
    }

    // The item's name goes into the Sync card, the kept-draft notice and the quit question as one
    // piece: its line break does not cut the sentence, its unclosed isolate does not carry the
    // sentence's own full stop away.
    void aNameNeverBreaksTheSentenceItIsIn() {
        // The name starts with a right-to-left isolate, U+2067, that it does not close, and it has
        // a line break in the middle.
        const QString name = QStringLiteral("\u2067Doc\nName");
        // The expected form, from the outside in: U+2068 and U+2069 enclose the name, the line
        // break has become a space, and an additional U+2069 closes the isolate that the name left
        // open. Without that one, the outer mark would close the name's isolate and leave the
        // wrapper open.
        const QString isolated = QStringLiteral("\u2068\u2067Doc Name\u2069\u2069");
        KeptDraft kept;
        kept.id = QStringLiteral("k1");
        kept.kind = PendingKind::document;
        kept.resourceId = QStringLiteral("d1");
        kept.subject = QStringLiteral("document");
        kept.label = name;
        kept.fields = Json{{"content", "<p>x</p>"}};
        // The status selects the reason in the sentence: 404 reads as "it no longer exists".
        kept.status = 404;
        QCOMPARE(keptDraftLabel(kept), QStringLiteral("Couldn't save what you typed in “%1”: it no longer exists.").arg(isolated));
        QCOMPARE(keptDraftNotice({kept}),
                 QStringLiteral("Couldn't save what you typed in “%1”: it no longer exists. It's kept in Settings → Sync.").arg(isolated));
        // Checks the closing quote, the full stop and the space right after the name, which is
        // where an open isolate would disturb the sentence.
        QVERIFY(QuitGuard::questionText({UnsavedWork::Held{name}}).contains(QStringLiteral("“%1”. ").arg(isolated)));
        SyncRig s;
        s.c().m_data.tasks = std::vector<TaskItem>{taskRow(QStringLiteral("t1"), name)};
        const PendingOperation op = operation("t1", Json::object(), Json{{"title", "New"}}, PendingKind::task, PendingPhase::denied);
        QCOMPARE(zidurez::deniedChangeLabel(s.c(), op),
                 QStringLiteral("Could not apply a change in \"%1\": no access or no longer available.").arg(isolated));
    }

    // A journal that does not read leaves the session without a queue, as it must, but not for
    // good: the Sync section says so and offers to set it aside; once confirmed, the file stays in
    // the data folder under a name of its own, a new journal is started, and the section says
    // where the old one went.
    void anUnreadableJournalIsSetAsideFromTheSyncSection() {
        // Built from the separate rigs, because SyncRig writes a well-formed journal and activates
        // it at once.
        ShellRig shell;
        StructRig rig;
        // Valid JSON with a known version, but "operations" is text where an array belongs. The
        // file can thus be read from disk, and it is its content that is refused.
        waitResult(rig.store->writeAtomic(rig.scope(), QStringLiteral("journal"), Json{{"version", 1}, {"operations", "damaged"}}));
        rig.signIn();
        OpenController &c = *rig.controller;
        // Activation is started and awaited by hand, so that the missing queue and the unreadable
        // flag are checked after the attempt has finished.
        waitResult(c._activateQueue(c.sessionEpoch()));
        QVERIFY(!c.queue());
        QVERIFY(c.journalUnreadable());
        QCOMPARE(c.syncError().value_or(QString()), QStringLiteral("Couldn't recover the local changes."));
        auto window = std::make_unique<QWidget>();
        shell.context->environment().install(window.get());
        window->resize(900, 1000);
        window->show();
        auto *panel = new SyncSettingsPanel(&c, window.get());
        panel->resize(860, 980);
        panel->show();
        spinFor(30);
        auto *setAside = window->findChild<MvButton *>(QStringLiteral("sync-journal-set-aside"));
        QVERIFY(setAside && setAside->isVisible());
        const auto click = [&window](QWidget *target) {
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            const QPoint at = target->mapTo(window.get(), target->rect().center());
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
        };
        click(setAside);
        shell.advance(std::chrono::milliseconds(400));
        // It asks first; the confirmation names what it does.
        MvButton *confirm = nullptr;
        // The confirming button has the same label as the one in the section, so that one is
        // excluded by its pointer.
        for (MvButton *b : window->findChildren<MvButton *>())
            if (b != setAside && b->label() == QLatin1String("Set aside and start again")) confirm = b;
        QVERIFY(confirm);
        // The queue is still missing at this point, which shows that the first click did no more
        // than ask.
        QVERIFY(!c.queue());
        click(confirm);
        QVERIFY(spinUntil([&] { return c.queue() != nullptr; }));
        QVERIFY(!c.syncError());
        // The name is relative to the data folder, so it is joined to the folder's path for the
        // check on disk. Finding the file there proves that the old journal was kept and not
        // overwritten.
        const std::optional<QString> name = c.setAsideJournal();
        QVERIFY(name);
        QVERIFY(QFileInfo::exists(rig.folder.path() + QLatin1Char('/') + *name));
        panel->refresh();
        spinFor(30);
        auto *line = window->findChild<SyncBlock *>(QStringLiteral("sync-journal"));
        QVERIFY(line && line->texts().join(u' ').contains(*name));
        // Once the new journal is running the offer has to go. The earlier setAside pointer may no
        // longer be valid here, so the button is searched for again.
        QVERIFY(!window->findChild<MvButton *>(QStringLiteral("sync-journal-set-aside")));
        // The new journal takes writes.
        QVERIFY(waitResult(c.queue()->enqueueTask(QStringLiteral("t1"), Json{{"title", "New"}}, Json{{"title", "Old"}})).size() > 0);
    }

    void parkedChangeIsRetriedOrDiscardedAfterConfirmation() {
        SyncRig s(Json::array({contentRow("p1", "t1", "task", "parked", Json{{"title", "New"}}, Json{{"title", "Old"}})}));
        // Every request is answered with 503, so the retried change cannot succeed, and the test
        // depends on nothing but its leaving the parked phase.
        s.rig.server.setDefaultHandler([](const RecordedRequest &) { return failure(503, QStringLiteral("Busy")); });
        s.open();
        QCOMPARE(s.blockTexts("sync-saved-p1").first(), QStringLiteral("Could not sync"));
        // A declined confirmation changes nothing.
        s.find<MvButton>("denied-discard-p1")->activate();
        s.settle();
        // Starts from some existing button so that the pointer is set, and the loop then replaces
        // it with the one labelled "Cancel".
        auto *cancel = s.window->findChildren<MvButton *>().last();
        for (MvButton *b : s.window->findChildren<MvButton *>())
            if (b->label() == QLatin1String("Cancel")) cancel = b;
        cancel->activate();
        // Accepts a dialog that is deleted or merely hidden, since it may stay in the window for a
        // moment after closing.
        QVERIFY(spinUntil([&] { return !s.window->findChild<MvDialogRoute *>() || !s.window->findChild<MvDialogRoute *>()->isVisible(); }));
        s.settle();
        QCOMPARE(s.c().pendingOperations().size(), size_t(1));
        QCOMPARE(s.c().pendingOperations().front().phase(), PendingPhase::parked);
        // Retry puts it back in line.
        s.find<MvButton>("denied-retry-p1")->activate();
        // Waits for any sign that the change has moved on: an empty queue or a phase other than
        // parked. Which phase it passes through depends on timing.
        QVERIFY(spinUntil([&] { return s.c().pendingOperations().empty() || s.c().pendingOperations().front().phase() != PendingPhase::parked; }));
        s.panel->refresh();
        QVERIFY(!s.find<MvButton>("denied-retry-p1") || s.blockTexts("sync-saved-p1").first() != QLatin1String("Could not sync"));
    }

    void discardConfirmedRemovesTheChange() {
        SyncRig s(Json::array({contentRow("p1", "t1", "task", "parked", Json{{"title", "New"}}, Json{{"title", "Old"}})}));
        s.rig.server.setDefaultHandler([](const RecordedRequest &) { return failure(503, QStringLiteral("Busy")); });
        s.open();
        s.find<MvButton>("denied-discard-p1")->activate();
        s.settle();
        MvButton *confirm = nullptr;
        // The loop keeps the last match, so if several buttons read "Discard", the one latest in
        // the window's child order is activated.
        for (MvButton *b : s.window->findChildren<MvButton *>())
            if (b->label() == QLatin1String("Discard")) confirm = b;
        QVERIFY(confirm);
        confirm->activate();
        QVERIFY(spinUntil([&] { return s.c().pendingOperations().empty(); }));
    }

    void logShowsTheEightNewestAndKeepsTwinEntries() {
        // Thirty entries, one per second and oldest first, as a log grows. Odd ones are documents
        // and even ones tasks; the status is 403 for multiples of three and 404 for the others.
        Json log = Json::array();
        for (int i = 0; i < 30; ++i)
            log.push_back(Json{{"at", QStringLiteral("2026-01-01T00:00:%1.000Z").arg(i, 2, 10, QLatin1Char('0')).toStdString()},
                               {"kind", i % 2 ? "document" : "task"}, {"resourceId", "r" + std::to_string(i)},
                               {"fields", Json::array({"title"})}, {"status", i % 3 ? 404 : 403}});
        std::vector<Json> entries(log.begin(), log.end());
        const QList<SyncSettingsPanel::LogLine> lines = SyncSettingsPanel::logLines(entries);
        // The eight lines are r29 down to r22, newest first. r29 is odd and not a multiple of
        // three, so a document with 404; r28 is a task with 404; r27 is a document and 27 = 3 × 9,
        // so 403, "no access".
        QCOMPARE(lines.size(), 8);
        QCOMPARE(lines.first().key, QStringLiteral("sync-log-2026-01-01T00:00:29.000Z-r29"));
        QCOMPARE(lines.first().text, QStringLiteral("Change to a document was removed: it no longer exists."));
        QCOMPARE(lines.at(1).text, QStringLiteral("Change to a task was removed: it no longer exists."));
        QCOMPARE(lines.at(2).text, QStringLiteral("Change to a document was removed: no access."));

        // Two changes of one resource dropped in the same moment keep a line each.
        Json twins = Json::array();
        // Both entries share time, kind, resource and status and differ in their field alone.
        // Their keys, made of time and resource id, are therefore equal, and a list that merged
        // lines by key would lose one.
        for (int i = 0; i < 2; ++i)
            twins.push_back(Json{{"at", "2026-01-01T00:00:00.000Z"}, {"kind", "task"}, {"resourceId", "t1"},
                                 {"fields", Json::array({i ? "title" : "status"})}, {"status", 403}});
        SyncRig s(Json::array(), twins);
        s.open();
        // Counts widgets by that shared name, which Qt allows to occur more than once, and so
        // proves that the panel kept both lines.
        QCOMPARE(s.window->findChildren<SettingsText *>(QStringLiteral("sync-log-2026-01-01T00:00:00.000Z-t1")).size(), 2);
    }

    void releaseRefusalShowsInRed() {
        SyncRig s(Json::array({actionRow("a1", "group:g1", "/api/groups/g1", Json{{"title", "G"}}, "PUT")}));
        s.c().m_data.groups = std::vector<TaskGroup>{TaskGroup::fromJson(Json{{"id", "g1"}, {"userId", "u1"}, {"title", "Home"}})};
        s.open();
        const QString card = QStringLiteral("review-%1-a1").arg(int(SyncSettingsPanel::ReviewCard::structure));
        QCOMPARE(s.blockTexts(card).first(), QStringLiteral("To review: Change to a group"));
        QCOMPARE(s.blockTexts(card).last(), QStringLiteral("Refresh and review"));
        // The confirmed refresh makes the card offer the release, and being offline is what should
        // get that release refused. The flags are set after open() and so need a refresh() to
        // show.
        s.c().m_sync.refreshConfirmed = true;
        s.c().m_sync.offline = true;
        s.panel->refresh();
        s.settle();
        QCOMPARE(s.blockTexts(card).last(), QStringLiteral("I reviewed it; allow another attempt"));
        // The refusal arrives through the controller's error message, so the test waits for that
        // and then refreshes the panel before reading the red line.
        s.find<MvButton>("sync-release-a1")->activate();
        QVERIFY(spinUntil([&] { return s.c().errorMessage().has_value(); }));
        s.panel->refresh();
        auto *error = s.find<SettingsText>("sync-error");
        QVERIFY(error->isVisibleTo(s.panel));
        QCOMPARE(error->text(), QStringLiteral("Refresh and review the information before confirming."));
        QCOMPARE(error->ink(), SettingsInk::danger);
        QVERIFY(s.find<SyncBlock>(card)); // the card stays
    }

    // Releasing the last reviewed action leaves no sync line about a queue that held it: "changes
    // waiting" or "pending review" give way to what the queue now holds; another message stays.
    void releasedActionTakesItsSyncLineAlong_data() {
        // "before" is put in the controller's sync message ahead of the release, and "after" is
        // what the status line must read once the action has left the queue. The first two texts
        // speak about the queue, the third does not.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("changes waiting") << "There are changes waiting to sync." << "No pending changes.";
        QTest::newRow("pending review") << "An action is pending review; refresh before continuing." << "No pending changes.";
        QTest::newRow("another message") << "Server down" << "Server down";
    }
    void releasedActionTakesItsSyncLineAlong() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        SyncRig s(Json::array({actionRow("a1", "group:g1", "/api/groups/g1", Json{{"title", "G"}}, "PUT")}));
        s.c().m_data.groups = std::vector<TaskGroup>{TaskGroup::fromJson(Json{{"id", "g1"}, {"userId", "u1"}, {"title", "Home"}})};
        s.c().m_sync.refreshConfirmed = true;
        s.c().m_sync.syncError = before;
        s.open();
        // Confirms that the message was on show while the action waited; without this check, the
        // "after" text could be right for the wrong reason.
        QCOMPARE(s.find<SettingsText>("sync-status")->text(), before);
        auto *release = s.find<MvButton>("sync-release-a1");
        QVERIFY(release);
        // Uses a pointer click on the window and not activate(), so the release has to be
        // reachable where it is drawn.
        WindowPointer pointer(s.shell, *s.window);
        pointer.click(pointer.centre(release));
        QVERIFY(spinUntil([&] { return s.c().uncertainActions().empty(); }));
        // The panel reads the controller again before the final comparison, so the line tested is
        // the one for the emptied queue.
        s.notify();
        QCOMPARE(s.find<SettingsText>("sync-status")->text(), after);
    }

    void conflictCardComparesAndResolves() {
        SyncRig s(conflictOnT1());
        OpenController &c = s.c();
        int reads = 0;
        // The first read, for the comparison, makes reads 1, and 1 > 1 is false: revision
        // 2026-03-02. The read for the decision makes it 2, so the server then reports 2026-03-03
        // and the decision rests on an outdated comparison.
        makeConflictOnT1(s, [&reads] { return ++reads > 1; }); // changed again before the decision
        s.open();
        auto *card = s.find<SyncConflictCard>("c1");
        QVERIFY(card);
        QCOMPARE(card->texts().last(), QStringLiteral("Compare versions"));
        // The pending result is kept instead of awaited, so that the loading state can be checked
        // while the request is still open. The disabled button in that state prevents a second
        // comparison from starting.
        auto inspecting = card->inspect();
        QCOMPARE(card->texts().last(), QStringLiteral("Loading…"));
        QVERIFY(!card->findChild<MvButton *>("conflict-compare")->isButtonEnabled());
        waitResult(inspecting);
        QVERIFY(card->view());
        // The server side shows exactly the draft's keys, in the draft's order.
        const Json remote = SyncConflictCard::comparison(card->view(), QStringLiteral("remote"));
        QStringList keys;
        for (auto it = remote.begin(); it != remote.end(); ++it) keys << QString::fromStdString(it.key());
        const Json draft = SyncConflictCard::comparison(card->view(), QStringLiteral("draft"));
        QStringList draftKeys;
        for (auto it = draft.begin(); it != draft.end(); ++it) draftKeys << QString::fromStdString(it.key());
        QCOMPARE(keys, draftKeys);
        QCOMPARE(remote["title"], Json("Theirs"));
        QVERIFY(card->texts().contains(QStringLiteral("Server version · revision 2026-03-02T10:00:00.000Z")));
        card->copyDraft();
        QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("Mine")));
        // The server moved on: the refusal shows the controller's reason and asks for a new comparison.
        waitResult(card->resolve(QStringLiteral("reload")));
        // The loaded comparison is dropped along with the refusal, so the card cannot offer a
        // decision based on the old server version again.
        QVERIFY(!card->view());
        QCOMPARE(card->error().value_or(QString()), c.errorMessage().value_or(QStringLiteral("<none>")));
        QCOMPARE(card->texts().last(), QStringLiteral("Compare versions"));
        // A comparison that cannot be loaded shows the one fixed sentence.
        s.rig.server.setDefaultHandler([](const RecordedRequest &) { return failure(403, QStringLiteral("No access to t1")); });
        waitResult(card->inspect());
        // The server's own words, "No access to t1", must not appear on the card.
        QCOMPARE(card->error().value_or(QString()), QStringLiteral("Could not load an authorized version. Refresh and try again."));
    }

    // Creations the server refused left the queue; they wait here, whatever their kind, with the
    // reason and both answers, until the user settles each.
    void failedCreationsWaitWithRetryAndDiscard() {
        SyncRig s;
        OpenController &c = s.c();
        // Captured by reference in the handler, so setting it to true later changes the answers of
        // a server that is already running.
        bool accept = false;
        s.rig.server.setDefaultHandler([&accept](const RecordedRequest &r) {
            if (r.method != "POST" || (r.path() != "/api/groups" && r.path() != "/api/sprints"))
                return failure(404, QStringLiteral("Not found"));
            if (!accept) return failure(422, QStringLiteral("That name is taken."));
            // Returns the row it was sent, completed with an owner and, if needed, an id. The
            // group is sent without an id of its own, so after a successful retry it appears as
            // "g-srv"; the sprint brings "sprint-new".
            Json row = bodyOf(r);
            if (!row.contains("id")) row["id"] = "g-srv";
            row["userId"] = "u1";
            return ok(row);
        });
        // The id returned here identifies the creation on this device until the server gives its
        // own, and the card and its buttons are named after it.
        const QString group = waitResult(c._enqueueStructureCreate(QStringLiteral("group"), Json{{"title", "Launch"}, {"columnIndex", 0}},
                                                                   c.sessionEpoch())).value_or(QString());
        const QString sprint = waitResult(c._enqueueStructureCreate(QStringLiteral("sprint"),
                                                                    Json{{"id", "sprint-new"}, {"groupId", "g-old"}, {"name", "Week one"}},
                                                                    c.sessionEpoch())).value_or(QString());
        QVERIFY(spinUntil([&] { return c.isCreateFailed(group) && c.isCreateFailed(sprint); }));
        // Refused creations are kept apart from the queue, so an empty queue does not mean that
        // nothing is waiting for the user.
        QVERIFY(c.pendingOperations().empty());
        s.open();
        QCOMPARE(s.blockTexts("failed-create-" + group),
                 (QStringList{"Couldn't create the group \"Launch\"", "That name is taken.", "Retry", "Discard"}));
        QCOMPARE(s.blockTexts("failed-create-" + sprint),
                 (QStringList{"Couldn't create the sprint \"Week one\"", "That name is taken.", "Retry", "Discard"}));

        accept = true;
        s.find<MvButton>("failed-create-retry-" + group)->activate();
        QVERIFY(spinUntil([&] {
            return std::any_of(c.groups().begin(), c.groups().end(), [](const TaskGroup &g) { return g.id() == u"g-srv"; });
        }));
        QVERIFY(!c.isCreateFailed(group));
        s.find<MvButton>("failed-create-discard-" + sprint)->activate();
        QVERIFY(spinUntil([&] { return c.createFailures().isEmpty(); }));
        // Discarding also has to take the sprint out of the local list; otherwise one that the
        // server never accepted would stay on show.
        QVERIFY(std::none_of(c.sprints().begin(), c.sprints().end(), [](const Sprint &sp) { return sp.id() == u"sprint-new"; }));
        s.panel->refresh();
        s.settle();
        // A settled creation may leave no block at all or a hidden one, and the test accepts
        // either.
        for (const QString &id : {group, sprint}) {
            auto *block = s.find<SyncBlock>("failed-create-" + id);
            QVERIFY(!block || block->isHidden());
        }
        QVERIFY(c.syncState() != SyncState::error);
    }

    // "Reload remote" throws the device's draft away: nothing happens until the user agrees.
    void reloadRemoteAsksFirst() {
        SyncRig s(conflictOnT1());
        // The server's copy stays at the same revision on every read, so the agreed reload is not
        // turned down as it is when the task changes again.
        makeConflictOnT1(s, [] { return false; });
        s.open();
        auto *card = s.find<SyncConflictCard>("c1");
        QVERIFY(card);
        waitResult(card->inspect());
        // Runs the question once and answers it with the named button. The dialog's widgets are
        // looked up anew on each run, since those of the first dialog are gone by the second.
        const auto answer = [&](const char *button) {
            card->findChild<MvButton *>("conflict-reload")->activate();
            s.shell.advance(std::chrono::milliseconds(400));
            auto *title = s.find<QLabel>("mv-dialog-title");
            auto *choice = s.find<MvButton>(button);
            QVERIFY(title && choice);
            QCOMPARE(title->text(), QStringLiteral("Discard the draft on this device?"));
            choice->activate();
            s.shell.advance(std::chrono::milliseconds(400));
            // The null name matches a dialog route of any name, so this asserts that none is left
            // open over the window.
            QVERIFY(!s.find<MvDialogRoute>(QString()));
        };
        answer("mv-confirm-cancel");
        s.settle();
        QCOMPARE(s.c().pendingOperations().size(), size_t(1));
        // After "Cancel" both the queued draft and the loaded comparison are still there, so the
        // user can decide again without a new read.
        QVERIFY(card->view());
        answer("mv-confirm-ok");
        QVERIFY(spinUntil([&] { return s.c().pendingOperations().empty(); }));
    }

    void comparisonShowsNullForAMissingKey() {
        // The draft has title and dueDate, the remote side title and x. The result follows the
        // draft: title is "B", dueDate is null because the remote side lacks it, and x is left
        // out.
        const Json view = {{"draft", Json{{"title", "A"}, {"dueDate", "2026-01-01"}}}, {"remote", Json{{"title", "B"}, {"x", 1}}}};
        const Json remote = SyncConflictCard::comparison(view, QStringLiteral("remote"));
        QCOMPARE(SyncConflictCard::show(remote), QStringLiteral("{\n  \"title\": \"B\",\n  \"dueDate\": null\n}"));
        // A plain string is shown as it is, without JSON quotes, whereas objects are indented by
        // two spaces.
        QCOMPARE(SyncConflictCard::show(Json("text")), QStringLiteral("text"));
        QCOMPARE(SyncConflictCard::comparison(std::nullopt, QStringLiteral("draft")), Json());
    }

    void scheduleFieldsAsShown_data() {
        QTest::addColumn<QByteArray>("map");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        // The day is the one written in the value. Converting midnight UTC to a zone west of it
        // would show 2025-03-13 instead.
        QTest::newRow("date-time") << QByteArray(R"({"dueDate":"2025-03-14T00:00:00.000Z"})") << "dueDate" << "2025-03-14";
        QTest::newRow("plain date") << QByteArray(R"({"dueDate":"2025-03-14"})") << "dueDate" << "2025-03-14";
        // An empty time reads the same as a missing one, so a cleared time does not leave a blank
        // after the label.
        QTest::newRow("empty time") << QByteArray(R"({"dueTime":""})") << "dueTime" << "Not specified";
        QTest::newRow("absent zone") << QByteArray("{}") << "dueTimeZone" << "Not specified";
        QTest::newRow("minutes") << QByteArray(R"({"calendarDurationMinutes":45})") << "calendarDurationMinutes" << "45";
    }
    void scheduleFieldsAsShown() {
        QFETCH(QByteArray, map);
        QFETCH(QString, key);
        QFETCH(QString, text);
        // The temporary byte array lives until the end of the whole expression, so the pointer
        // taken from it is valid during the call.
        QCOMPARE(SyncScheduleReview::field(parseJson(map), key.toUtf8().constData()), text);
    }

    void scheduleReviewOfATaskNoLongerAvailableOnlyArchives() {
        // No task is loaded, so t1 counts as unavailable. The row mixes a date with a time part,
        // an empty time and a number, and the card has to show each in its readable form.
        SyncRig s(Json::array({actionRow("s1", "schedule:t1", "/api/tasks/t1/schedule",
                                         Json{{"dueDate", "2025-03-14T00:00:00.000Z"}, {"dueTime", ""}, {"calendarDurationMinutes", 45}})}));
        s.open();
        auto *review = s.find<SyncScheduleReview>("schedule-review-s1");
        QVERIFY(review);
        const QStringList texts = review->texts();
        QVERIFY(texts.contains("Date: 2025-03-14"));
        QVERIFY(texts.contains("Time: Not specified"));
        QVERIFY(texts.contains("Duration (minutes): 45"));
        QVERIFY(texts.contains("Your intent is still saved on this device. The task is not available for review."));
        QCOMPARE(texts.last(), QStringLiteral("Archive review"));
        // Without the task there is no server copy to set beside the saved intent, so that part
        // must be absent and archiving is the last thing offered.
        QVERIFY(!texts.contains("Current schedule"));
    }

    void scheduleReviewReadsTheServerCopy() {
        // The two schedules differ in date, time and duration and agree in the time zone. "wanted"
        // is what the user saved, and "before" is what the form showed when the editing began.
        const Json wanted = {{"dueDate", "2026-04-20"}, {"dueTime", "16:30"}, {"dueTimeZone", "Europe/Madrid"}, {"calendarDurationMinutes", 60}};
        const Json before = {{"dueDate", "2026-03-10"}, {"dueTime", "09:00"}, {"dueTimeZone", "Europe/Madrid"}, {"calendarDurationMinutes", 45}};
        // A schedule save carries the form it came from, so that the review can compare against it.
        const Json receipt = {{"receipt", Json{{"formDraft", Json{{"fields", wanted}, {"base", before}}}}}};
        SyncRig s(Json::array({actionRow("s1", "schedule:t1", "/api/tasks/t1/schedule", wanted, "PUT", "uncertain", receipt)}));
        OpenController &c = s.c();
        c.m_data.tasks = std::vector<TaskItem>{taskRow(QStringLiteral("t1"), QStringLiteral("Plan"))};
        c.m_access.capabilitiesLoaded = true;
        c.m_access.taskCapabilities.insert(QStringLiteral("t1"), Json{{"id", "t1"}, {"canEdit", true}, {"canAssign", true}});
        // The server still holds the values of "before", so nothing changed elsewhere in between.
        // Anything except the read of the task is answered with 503.
        s.rig.server.setDefaultHandler([](const RecordedRequest &r) {
            if (r.method == "GET" && r.path() == "/api/tasks/t1")
                return ok(Json{{"id", "t1"}, {"userId", "u1"}, {"title", "Plan"}, {"status", "pending"}, {"dueDate", "2026-03-10"},
                               {"dueTime", "09:00"}, {"dueTimeZone", "Europe/Madrid"}, {"calendarDurationMinutes", 45},
                               {"updatedAt", "2026-03-02T10:00:00.000Z"}});
            return failure(503, QStringLiteral("Busy"));
        });
        s.open();
        auto *review = s.find<SyncScheduleReview>("schedule-review-s1");
        // Editing is allowed by the capability set above; the choice between schedules is still
        // missing, because the server copy has not been read yet.
        QVERIFY(review->review().canEdit());
        QCOMPARE(review->texts().last(), QStringLiteral("Refresh schedule"));
        s.find<MvButton>("schedule-refresh")->activate();
        // Ends on a message as well as on the copy, so a failed read shows up at once in the
        // checks below instead of using up the whole wait.
        QVERIFY(spinUntil([&] { return review->review().remote().has_value() || review->review().message().has_value(); }));
        s.settle();
        const QStringList texts = review->texts();
        QVERIFY2(texts.contains("Current schedule"), qPrintable(texts.join(" | ")));
        QVERIFY(texts.contains("Date: 2026-03-10"));
        // Looks at the last two labels, which are the two ways to settle the review once both
        // schedules are known.
        QCOMPARE(texts.mid(texts.size() - 2), (QStringList{"Use current schedule", "Apply my schedule"}));
        // Confirms that the schedule shown came from a request to the server and not from the task
        // already in the list.
        QVERIFY(!s.rig.requestsTo("GET", "/api/tasks/t1").isEmpty());
    }

    void gallery_data() { addGalleryRows(); }
    void gallery() {
        QFETCH(QString, theme);
        QFETCH(QString, language);
        // One row for each part of the section: a structure review, a tag review, a parked change
        // and a log entry, so that a single picture shows them together.
        SyncRig s(Json::array({actionRow("a1", "group:g1", "/api/groups/g1", Json{{"title", "G"}}, "PUT"),
                               actionRow("a2", "create-tag", "/api/tags", Json{{"name", "Urgent"}, {"color", "#D0443A"}}),
                               contentRow("p1", "t1", "task", "parked", Json{{"status", "completed"}}, Json{{"status", "pending"}})}),
                  Json::array({Json{{"at", "2026-01-01T00:00:00.000Z"}, {"kind", "task"}, {"resourceId", "t1"},
                                    {"fields", Json::array({"title"})}, {"status", 403}}}),
                  {language});
        s.shell.context->environment().setPalette(zidurezPaletteOrDark(theme));
        s.c().m_data.groups = std::vector<TaskGroup>{TaskGroup::fromJson(Json{{"id", "g1"}, {"userId", "u1"}, {"title", "Home"}})};
        s.c().m_data.tasks = std::vector<TaskItem>{taskRow(QStringLiteral("t1"), QStringLiteral("Plan the week"))};
        s.c().m_realtime.linkState = WsLinkState::connected;
        s.window->resize(1100, 900);
        // The call is detached and not awaited, as the test has to go on while the screen is open.
        // The check below makes sure that it opened on the Sync section.
        detach(showSettingsScreen(s.window.get(), &s.c(), false, SettingsScreen::kSync, s.shell.context.get()));
        s.shell.advance(std::chrono::milliseconds(400));
        QVERIFY(s.window->findChild<SyncSettingsPanel *>());
        saveToGallery(s.window.get(), QStringLiteral("settings-sync-%1-%2").arg(theme, language));
        // The theme switch is checked for the dark rows alone, which avoids repeating it from each
        // starting theme. It is given a way to advance the shell, so that the repaint after a
        // switch can finish.
        if (theme == u"dark") ZIDUREZ_VERIFY_THEME_SWITCH(s.window.get(), s.shell.context->environment(), [&](int ms) { s.shell.advance(std::chrono::milliseconds(ms)); }, QStringLiteral("settings-sync-%1-%2").arg(theme, language));
    }
};

// Creates the application object and runs the class. The include below it is needed because a
// class with Q_OBJECT in a source file gets its meta-object code from the generated .moc file.
QTEST_MAIN(TestSettingsReview)
#include "tst_settings_review.moc"
