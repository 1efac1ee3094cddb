// Workflow suggestions as the user meets them: the button's presence, count and refreshes, the
// notices list, and the suggestion dialog with its reordering, preview, apply and failures, over
// real sockets.

#include "state/struct_rig.h"
#include "ui/ui_test_env.h"

#include "support/gallery_output.h"

#include "app/core/prefs_file.h"
#include "app/l10n/localization.h"
#include "app/data/fixture_repository.h"
#include "app/presentation/flow/workflow_suggestions_view.h"
#include "app/state/task_tools/workflow_suggestions.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_select.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_toggle.h"

#include <QUrlQuery>

using namespace zidurez;
using namespace zidurez::test;

namespace workflow_suggestions_tests {

namespace {

// Stands in for the real controller so that its own loads send nothing: refresh() is only counted
// and loadShares() does nothing. The using-declaration makes the realtime handler public, so a
// test can feed it events without a socket.
class SuggestionsController : public OpenController {
public:
    using OpenController::OpenController;
    using ZidurezController::_onRealtimeEvent;
    // Calls to refresh(), so a test can tell that a failed apply fell back on a full reload.
    int refreshes = 0;
    // Read at each canMutateWorkflow() call, so a test can flip it while a dialog is open.
    bool mayChangeFlow = true;
    QCoro::Task<> refresh() override {
        ++refreshes;
        co_return;
    }
    QCoro::Task<> loadShares() override { co_return; }
    bool canMutateWorkflow() const override { return mayChangeFlow; }
};

// Builds the server's answer for one group's suggestion. Revision 4 over applied revision 1 makes
// it pending, which is what lets the dismiss button show. Members are u1 up to uN, and there are
// three tasks whatever the arguments.
Json suggestionJson(bool manage, int members, const QString &recipient = QStringLiteral("u1"), bool enabled = true,
                    bool configure = false) {
    // Starts as an array so that zero members gives [] and not null.
    Json people = Json::array();
    for (int i = 1; i <= members; ++i)
        people.push_back(Json{{"id", QStringLiteral("u%1").arg(i).toStdString()}, {"name", "Person"}, {"email", ""}});
    // The order (taskIds) and the rows (tasks) are separate lists, so a test can change one
    // without the other.
    return Json{{"groupId", "g1"},
                {"groupTitle", "Launch"},
                {"recipientId", recipient.toStdString()},
                {"enabled", enabled},
                {"canManage", manage},
                {"canConfigure", configure},
                {"revision", 4},
                {"appliedRevision", 1},
                {"taskIds", {"t1", "t2", "t3"}},
                {"tasks", {{{"id", "t1"}, {"title", "One"}}, {{"id", "t2"}, {"title", "Two"}}, {{"id", "t3"}, {"title", "Three"}}}},
                {"members", people}};
}

// A signed-in controller talking to a local HTTP server over real sockets, with timers on a fake
// clock. The server's handler reads notices, suggestion and post anew for each request, so a test
// changes later answers by assigning to them.
struct Rig {
    // Declared first so that it is destroyed last: the repository and the controller hold pointers
    // to its clock.
    std::unique_ptr<UiTestEnv> t;
    FakeHttpServer server;
    // A fresh folder for each rig, so a dismissal stored by one test can't hide a notice in
    // another.
    QTemporaryDir prefs;
    std::shared_ptr<PrefsFolder> folder = std::make_shared<AppPrefsFolder>(prefs.path());
    std::shared_ptr<MemorySecureSecretStore> secrets = std::make_shared<MemorySecureSecretStore>();
    std::shared_ptr<HttpZidurezRepository> repo;
    std::unique_ptr<SuggestionsController> controller;
    Json notices = Json::array();
    Json suggestion = suggestionJson(true, 2);
    // Answers POSTs. While it is empty, a POST gets a 500.
    std::function<FakeResponse(const RecordedRequest &)> post;

    explicit Rig(const QString &palette = QStringLiteral("light"))
        : t(std::make_unique<UiTestEnv>(QSize(1000, 800), palette)) {
        // Throws because QVERIFY would only return from the constructor, and the test would go on
        // with a half-built rig.
        if (!server.listen())
            throw std::runtime_error("no server");
        repo = std::make_shared<HttpZidurezRepository>(server.url().toString(), secrets, false, nullptr, &t->clock);
        ZidurezController::Options options;
        options.clock = &t->clock;
        controller = std::make_unique<SuggestionsController>(repo, options);
        // Captures this, so the rig has to stay where it was built for as long as the server may
        // answer.
        server.setDefaultHandler([this](const RecordedRequest &r) {
            if (r.path() != "/api/workflow/suggestions")
                return failure(404, QStringLiteral("Not found"));
            if (r.method == "POST")
                return post ? post(r) : failure(500, QStringLiteral("Boom"));
            // One path serves two loads: with a groupId it returns that group's suggestion,
            // without one the list of notices.
            if (QUrlQuery(QString::fromUtf8(r.query())).hasQueryItem(QStringLiteral("groupId"))) {
                // Works on a copy, so asking for another recipient doesn't change the suggestion
                // later requests get.
                Json s = suggestion;
                const QString recipient = QUrlQuery(QString::fromUtf8(r.query())).queryItemValue(QStringLiteral("recipientId"));
                // Echoes the recipient asked for: recipientId=u2 comes back as u2, while a request
                // without one keeps the value in suggestion.
                if (!recipient.isEmpty())
                    s["recipientId"] = recipient.toStdString();
                return ok(s);
            }
            return ok(notices);
        });
        signInAna(server, *repo, *controller);
        // g1 is the group that the notices and the suggestion are about. g2 never has a notice,
        // which leaves the list a group to offer in its select.
        controller->m_data.groups = std::vector<TaskGroup>{
            TaskGroup::fromJson(Json{{"id", "g1"}, {"userId", "u1"}, {"title", "Launch"}}),
            TaskGroup::fromJson(Json{{"id", "g2"}, {"userId", "u1"}, {"title", ""}})};
        t->showRoot();
    }
    // The body runs before any member is destroyed, so the controller is disposed of and the
    // requests are ended while the clock they use still exists.
    ~Rig() {
        controller->dispose();
        endRequestsBeforeClock(server);
    }

    // Counts loads of the notices list only. A dialog's load carries a query and is left out.
    int gets() const {
        int n = 0;
        for (const RecordedRequest &r : server.requests())
            n += r.method == "GET" && r.path() == "/api/workflow/suggestions" && r.query().isEmpty() ? 1 : 0;
        return n;
    }
    // Counts requests to the path whatever their query, so GETs include both the notices and
    // single suggestions. Compare it with an earlier value when only new requests matter.
    int requests(const QByteArray &method) const {
        int n = 0;
        for (const RecordedRequest &r : server.requests())
            n += r.method == method && r.path() == "/api/workflow/suggestions" ? 1 : 0;
        return n;
    }
    // Lets the sockets and the fake clock's due timers run until `done`.
    template <typename P> bool until(P done) {
        // Five seconds of real time, not of the fake clock: socket traffic takes real time, and a
        // condition that never holds must still end the wait.
        QDeadlineTimer deadline(5000);
        while (!done() && !deadline.hasExpired()) {
            t->settle();
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        }
        // Settles once more and then asks again, so a condition that held only for a moment counts
        // as not met.
        t->settle();
        return done();
    }
    // Hands a named event with an empty body to the handler under the current session epoch, as if
    // it had just arrived for this session.
    void event(const char *name) {
        controller->_onRealtimeEvent(ApiEvent{QString::fromLatin1(name), Json::object(), std::nullopt},
                                     controller->sessionEpoch());
    }
    WorkflowSuggestionsButton *button() {
        // Owned by the root widget, which is also where find() and press() look for its parts.
        auto *b = new WorkflowSuggestionsButton(controller.get(), false, folder, t->root.get());
        b->move(20, 20);
        return b;
    }
    template <typename W = QWidget> W *find(const QString &name) { return t->root->findChild<W *>(name); }
    void press(const QString &name) {
        auto *p = find<MvPressable>(name);
        // On failure this returns from press() only: the test is marked as failed, but its next
        // lines still run.
        QVERIFY2(p, qPrintable(name));
        p->activate();
        t->settle();
    }
    // Opens the dialog for g1 without a shared suggestions controller and waits for its first
    // load. It returns on an answer or on an error, so callers that need a suggestion must check
    // for one.
    WorkflowSuggestionDialog *openDialog() {
        MvDialogRoute::open(t->root.get(), [this](MvDialogRoute &) -> QWidget * {
            return new WorkflowSuggestionDialog(controller.get(), QStringLiteral("g1"), nullptr);
        });
        auto *dialog = find<WorkflowSuggestionDialog>(QStringLiteral("workflow-suggestion-dialog"));
        until([dialog] { return dialog->suggestion() || dialog->error(); });
        return dialog;
    }
    // A missing button counts as inactive. Where absence and being disabled must be told apart,
    // use find() as well.
    bool active(const QString &name) {
        auto *p = find<MvPressable>(name);
        return p && p->isActive();
    }
};

// Gives a readable text for a missing label, so QCOMPARE reports a mismatch instead of the test
// crashing on null.
QString label(MvTextLabel *l) { return l ? l->text() : QStringLiteral("<none>"); }

} // namespace

// Each test builds its own rig, so no server, controller or stored dismissal carries over from one
// to the next.
class TestWorkflowSuggestions : public QObject {
    Q_OBJECT
private slots:
    // Two ways to have nothing to ask: a fixture repository with no server behind it, and a real
    // repository with no user. In both the button makes no suggestions controller, and the
    // signed-out one must send no request either.
    void noButtonWithoutAServerOrAUser() {
        UiTestEnv t;
        FakeClock clock;
        auto demo = std::make_shared<FixtureZidurezRepository>(&clock);
        ZidurezController demoController(demo);
        WorkflowSuggestionsButton inDemo(&demoController, false);
        QVERIFY(!inDemo.suggestions());
        QVERIFY(inDemo.isHidden());
        QCOMPARE(inDemo.sizeHint(), QSize(0, 0));

        Rig rig;
        // The rig signs in while it is built, so the user is taken away before the button is
        // created.
        rig.controller->m_session.user.reset();
        WorkflowSuggestionsButton signedOut(rig.controller.get(), false, rig.folder);
        QVERIFY(!signedOut.suggestions());
        rig.t->settle();
        QCOMPARE(rig.gets(), 0);
    }

    void countsNoticesWithItsLook() {
        Rig rig;
        WorkflowSuggestionsButton *button = rig.button();
        QVERIFY(button->isHidden()); // until the first load answers
        // An empty list is still an answer: the button shows, with its plain label and the
        // secondary look.
        QVERIFY(rig.until([&] { return !button->isHidden(); }));
        QCOMPARE(button->button()->label(), QStringLiteral("Suggested workflows"));
        QCOMPARE(button->button()->variant(), MvButtonVariant::secondary);

        // The notice says count 2, yet the label must read "1 suggested workflow": it counts
        // notices, that is groups, not the tasks in them.
        rig.notices = Json::array({Json{{"groupId", "g1"}, {"groupTitle", "Launch"}, {"revision", 3}, {"count", 2}}});
        rig.t->advance(WorkflowSuggestionsButton::refreshInterval);
        QVERIFY(rig.until([&] { return button->button()->label() == QStringLiteral("1 suggested workflow"); }));
        QCOMPARE(button->button()->variant(), MvButtonVariant::soft);
        // One load when the button was made and one when the interval ran out.
        QCOMPARE(rig.gets(), 2);

        // A 404 takes the feature away.
        rig.server.setDefaultHandler([](const RecordedRequest &) { return failure(404, QStringLiteral("No")); });
        rig.t->advance(WorkflowSuggestionsButton::refreshInterval);
        QVERIFY(rig.until([&] { return button->isHidden(); }));
    }

    // Each event starts the 800 ms wait anew. The loop sends twenty events over 500 ms; at 749 ms
    // after it, 1249 ms have passed since the first event but only 799 since the last, so nothing
    // may have been sent yet.
    void eventsAreFoldedIntoOneRefresh() {
        Rig rig;
        WorkflowSuggestionsButton *button = rig.button();
        QVERIFY(rig.until([&] { return !button->isHidden(); }));
        // Forgets the button's first load, so the counts below start at zero.
        rig.server.clearRequests();
        for (int i = 0; i < 10; ++i) {
            rig.event("share:updated");
            rig.event("task:updated");
            rig.t->advanceMs(50);
        }
        rig.t->advanceMs(749); // 799 ms after the last one
        QCOMPARE(rig.gets(), 0);
        rig.t->advanceMs(1);
        QVERIFY(rig.until([&] { return rig.gets() == 1; }));
        // Well past another 800 ms: the other nineteen events must not leave a refresh of their
        // own behind.
        rig.t->advanceMs(2000);
        QCOMPARE(rig.gets(), 1);
    }

    // A refresh asked for while one is running must be neither lost nor run alongside it: it
    // follows once the first has ended.
    void anEventDuringARefreshLoadsOnceMore() {
        Rig rig;
        WorkflowSuggestionsButton *button = rig.button();
        QVERIFY(rig.until([&] { return !button->isHidden(); }));
        rig.server.clearRequests();
        // Queues a single slow answer for the next load. The lambda is called on the spot, because
        // the queue takes a response and not a handler.
        rig.server.enqueueFor("GET", "/api/workflow/suggestions", [] {
            FakeResponse slow = ok(Json::array());
            slow.headDelayMs = 400;
            return slow;
        }());
        rig.t->advance(WorkflowSuggestionsButton::refreshInterval);
        QVERIFY(rig.until([&] { return rig.gets() == 1; }));
        // Without this check the test could pass with the first load already over, and then it
        // would say nothing about overlapping ones.
        QVERIFY(button->suggestions()->loading());
        rig.event("suggestions:updated");
        rig.t->advanceMs(800); // the event's refresh comes while the slow one still runs
        QVERIFY(rig.until([&] { return rig.gets() == 2 && !button->suggestions()->loading(); }));
        rig.t->advanceMs(1000);
        // Two in all: the slow load and the one that followed it, with no third.
        QCOMPARE(rig.gets(), 2);
    }

    void listDismissesAndOffersOtherGroups() {
        Rig rig;
        rig.notices = Json::array({Json{{"groupId", "g1"}, {"groupTitle", "Launch"}, {"revision", 3}, {"count", 1}}});
        WorkflowSuggestionsButton *button = rig.button();
        QVERIFY(rig.until([&] { return button->button()->label() == QStringLiteral("1 suggested workflow"); }));
        rig.press(QStringLiteral("workflow-suggestions"));
        QVERIFY(rig.until([&] { return rig.find(QStringLiteral("workflow-suggestion-notice-g1")) != nullptr; }));
        QVERIFY(rig.find(QStringLiteral("workflow-suggestions-group"))); // g2 has no notice

        // The server goes on listing this notice at revision 3, so its disappearance and the plain
        // label on the button come from the dismissal kept on the client.
        rig.press(QStringLiteral("workflow-suggestion-notice-dismiss-g1"));
        QVERIFY(rig.until([&] { return rig.find(QStringLiteral("workflow-suggestions-empty")) != nullptr; }));
        QVERIFY(!rig.find(QStringLiteral("workflow-suggestion-notice-g1")));
        QCOMPARE(button->button()->label(), QStringLiteral("Suggested workflows"));
        // Waits for the file, since it need not be written yet when the list has already changed.
        QVERIFY(rig.until([&] { return QFile::exists(rig.prefs.filePath("workflow_suggestions.json")); }));

        // "Close" opens no suggestion dialog.
        rig.press(QStringLiteral("workflow-suggestions-close"));
        rig.t->advanceMs(500);
        QVERIFY(!rig.find(QStringLiteral("workflow-suggestion-dialog")));
    }

    // With g1 as the only group and a notice for it, there is no other group to choose, so the
    // select is left out.
    void everyGroupNoticedMeansNoSelectAndReviewNeedsTheButton() {
        Rig rig;
        rig.controller->m_data.groups = std::vector<TaskGroup>{
            TaskGroup::fromJson(Json{{"id", "g1"}, {"userId", "u1"}, {"title", "Launch"}})};
        rig.notices = Json::array({Json{{"groupId", "g1"}, {"groupTitle", "Launch"}, {"revision", 3}, {"count", 4}}});
        // Guarded pointer, because the button is deleted below while its list is still open.
        QPointer<WorkflowSuggestionsButton> button = rig.button();
        QVERIFY(rig.until([&] { return button->button()->label() == QStringLiteral("1 suggested workflow"); }));
        rig.press(QStringLiteral("workflow-suggestions"));
        QVERIFY(rig.until([&] { return rig.find(QStringLiteral("workflow-suggestion-notice-g1")) != nullptr; }));
        QVERIFY(!rig.find(QStringLiteral("workflow-suggestions-group")));
        // The list outlives the button that opened it. Pressing review must then neither open the
        // suggestion dialog nor crash.
        delete button.data();
        rig.press(QStringLiteral("workflow-suggestion-notice-review-g1"));
        rig.t->advanceMs(500);
        QVERIFY(!rig.find(QStringLiteral("workflow-suggestion-dialog")));
    }

    // The last three columns say which controls are expected. The recipient select needs a manager
    // and more than one member, the arrows need a manager, and mode and preview need the
    // suggestion to be the user's own.
    void dialogShowsWhatTheUserMayDo_data() {
        QTest::addColumn<bool>("manage");
        QTest::addColumn<int>("members");
        QTest::addColumn<bool>("other");
        QTest::addColumn<bool>("person");
        QTest::addColumn<bool>("arrows");
        QTest::addColumn<bool>("mode");
        QTest::newRow("member") << false << 3 << false << false << false << true;
        QTest::newRow("manager") << true << 3 << false << true << true << true;
        // Still a manager, so the arrows stay, but with one member there is nobody else to pick.
        QTest::newRow("manager of a single-member group") << true << 1 << false << false << true << true;
        QTest::newRow("another member's suggestion") << true << 3 << true << true << true << false;
    }
    void dialogShowsWhatTheUserMayDo() {
        QFETCH(bool, manage);
        QFETCH(int, members);
        QFETCH(bool, other);
        QFETCH(bool, person);
        QFETCH(bool, arrows);
        QFETCH(bool, mode);
        Rig rig;
        rig.suggestion = suggestionJson(manage, members);
        WorkflowSuggestionDialog *dialog = rig.openDialog();
        QVERIFY(dialog->suggestion());
        if (other) {
            // The old suggestion has to go at once; otherwise the dialog would show one person's
            // order under another's name while loading.
            dialog->setRecipient(QStringLiteral("u2"));
            QVERIFY(!dialog->suggestion()); // "Loading…" until the other person's arrives
            QVERIFY(rig.until([&] { return dialog->suggestion().has_value(); }));
            QCOMPARE(dialog->suggestion()->recipientId, QStringLiteral("u2"));
        }
        QCOMPARE(rig.find(QStringLiteral("workflow-suggestion-recipient")) != nullptr, person);
        QCOMPARE(rig.find(QStringLiteral("workflow-suggestion-up-t2")) != nullptr, arrows);
        QCOMPARE(rig.find(QStringLiteral("workflow-suggestion-mode")) != nullptr, mode);
        QCOMPARE(rig.find(QStringLiteral("workflow-suggestion-preview-button")) != nullptr, mode);
        // Dismissing is for one's own suggestion, so it goes away when a manager looks at another
        // member's.
        QCOMPARE(rig.find(QStringLiteral("workflow-suggestion-dismiss")) != nullptr, !other);
        // With t1, t2 and t3 in order, the first can't go up and the last can't go down; those
        // arrows are shown but inactive.
        if (arrows) {
            QVERIFY(!rig.active(QStringLiteral("workflow-suggestion-up-t1")));
            QVERIFY(rig.active(QStringLiteral("workflow-suggestion-down-t1")));
            QVERIFY(!rig.active(QStringLiteral("workflow-suggestion-down-t3")));
        }
        QCOMPARE(label(rig.find<MvTextLabel>(QStringLiteral("workflow-suggestion-status"))),
                 QStringLiteral("3 tasks · order saved"));
    }

    // Covers two suggestions that can't be applied: one switched off, and one with no tasks.
    void disabledAndEmptySuggestions() {
        Rig rig;
        // Manager rights are left on, so the missing arrows below are due to the suggestion being
        // off and not to a lack of rights.
        rig.suggestion = suggestionJson(true, 2, QStringLiteral("u1"), false, true);
        WorkflowSuggestionDialog *dialog = rig.openDialog();
        QVERIFY(rig.find(QStringLiteral("workflow-suggestion-disabled")));
        QVERIFY(!rig.find(QStringLiteral("workflow-suggestion-up-t2")));
        QVERIFY(!rig.find(QStringLiteral("workflow-suggestion-mode")));
        QVERIFY(!rig.find(QStringLiteral("workflow-suggestion-preview-button")));
        QVERIFY(rig.find(QStringLiteral("workflow-suggestion-dismiss"))); // pending, even when off
        auto *check = rig.find<MvCheckbox>(QStringLiteral("workflow-suggestion-enabled"));
        QVERIFY(check && !check->value());

        Json none = suggestionJson(true, 1);
        // Ids and rows are both emptied; with only one of them cleared the two lists would
        // disagree.
        none["taskIds"] = Json::array();
        none["tasks"] = Json::array();
        rig.suggestion = none;
        // Loads again in the open dialog, so the controls of the first answer must also be taken
        // down.
        QCoro::Task<> reload = dialog->load();
        waitResult(reload);
        QCOMPARE(label(rig.find<MvTextLabel>(QStringLiteral("workflow-suggestion-status"))),
                 QStringLiteral("0 tasks · order saved"));
        QVERIFY(rig.find(QStringLiteral("workflow-suggestion-no-tasks")));
        QVERIFY(!rig.find(QStringLiteral("workflow-suggestion-preview-button")));
        // Revision 4 is still ahead of applied revision 1, but without tasks there is nothing to
        // dismiss.
        QVERIFY(!rig.find(QStringLiteral("workflow-suggestion-dismiss")));
    }

    void previewModeAndConflicts() {
        Rig rig;
        rig.controller->mayChangeFlow = false;
        // Previews succeed and any other action gets a 409. The preview names a group "zz" that
        // the controller doesn't know.
        rig.post = [](const RecordedRequest &r) {
            const Json body = bodyOf(r);
            if (body["action"] == "preview")
                return ok(Json{{"items", {{{"type", "task"}, {"itemId", "t2"}}, {{"type", "group"}, {"itemId", "zz"}}}},
                               {"expectedWorkflow", "w1"}, {"revision", 4}});
            return failure(409, QStringLiteral("Changed"));
        };
        WorkflowSuggestionDialog *dialog = rig.openDialog();
        rig.press(QStringLiteral("workflow-suggestion-preview-button"));
        QVERIFY(rig.until([&] { return dialog->preview().has_value(); }));
        QVERIFY(rig.find(QStringLiteral("workflow-suggestion-preview")));
        // An unknown group falls back to a generic title instead of an empty row or its raw id.
        QCOMPARE(dialog->_title("group", "zz"), QStringLiteral("Group"));
        // Offline: the apply stays disabled even with a preview.
        QVERIFY(!rig.active(QStringLiteral("workflow-suggestion-apply")));
        // A preview holds for the mode it was made with, so changing the mode drops it and brings
        // back the preview button.
        dialog->setMode(QStringLiteral("top"));
        QVERIFY(!dialog->preview());
        QVERIFY(rig.find(QStringLiteral("workflow-suggestion-preview-button")));

        // An apply answered 409 loads the suggestion again, with no message.
        rig.controller->mayChangeFlow = true;
        rig.press(QStringLiteral("workflow-suggestion-preview-button"));
        QVERIFY(rig.until([&] { return dialog->preview().has_value(); }));
        // Taken just before the apply, so exactly one further GET proves the reload.
        const int loads = rig.requests("GET");
        rig.press(QStringLiteral("workflow-suggestion-apply"));
        QVERIFY(rig.until([&] { return !dialog->busy() && rig.requests("GET") == loads + 1; }));
        QVERIFY(!dialog->error());
        QVERIFY(!dialog->preview());
        QVERIFY(rig.find(QStringLiteral("workflow-suggestion-preview-button")));
    }

    void aRefusedLoadOffersReload() {
        Rig rig;
        // Replaced after the rig has signed in, so only the dialog's own load is refused.
        rig.server.setDefaultHandler([](const RecordedRequest &) { return failure(404, QStringLiteral("Group unavailable.")); });
        WorkflowSuggestionDialog *dialog = rig.openDialog();
        QVERIFY(!dialog->suggestion());
        // The server's own message is shown as it came, next to a reload button that works.
        QCOMPARE(label(rig.find<MvTextLabel>(QStringLiteral("workflow-suggestion-error"))),
                 QStringLiteral("Group unavailable."));
        QVERIFY(rig.active(QStringLiteral("workflow-suggestion-reload")));
    }

    // The ids are t1, tx, t2, t3 but the rows are t1, t2, t3. Pressing down on t2 must look it up
    // by id, at index 2, and swap it with t3, giving t1, tx, t3, t2. Using its row index 1 would
    // move tx instead.
    void arrowsMoveThePressedTaskById() {
        Rig rig;
        // The server lists a task without a usable row: rows and ids no longer line up.
        Json s = suggestionJson(true, 1);
        s["taskIds"] = {"t1", "tx", "t2", "t3"};
        rig.suggestion = s;
        QList<Json> sent;
        rig.post = [&](const RecordedRequest &r) {
            sent << bodyOf(r);
            Json reply = rig.suggestion;
            // Sends back the order it was given, as a server that accepted the move would.
            reply["taskIds"] = bodyOf(r)["taskIds"];
            return ok(reply);
        };
        rig.openDialog();
        rig.press(QStringLiteral("workflow-suggestion-down-t2"));
        QVERIFY(rig.until([&] { return sent.size() == 1; }));
        QCOMPARE(sent.at(0)["action"], Json("reorder"));
        QCOMPARE(sent.at(0)["taskIds"], Json({"t1", "tx", "t3", "t2"}));
    }

    // The server says it applied the suggestion, but the flow it returns has an item type the
    // client doesn't take. The dialog must report an error and stay open, and not treat the apply
    // as done.
    void aFlowThatCannotBeTakenIsReported() {
        Rig rig;
        // Made by the test and shared with the dialog, so the notices can be inspected after the
        // apply has failed.
        auto suggestions = std::make_unique<WorkflowSuggestionsController>(rig.controller->workflowSuggestionsRepository(),
                                                                          QStringLiteral("u1"), rig.folder);
        rig.notices = Json::array({Json{{"groupId", "g1"}, {"revision", 4}, {"count", 3}}});
        waitResult(suggestions->refresh());
        QCOMPARE(suggestions->notices().size(), 1);
        rig.post = [](const RecordedRequest &r) {
            if (bodyOf(r)["action"] == "preview")
                return ok(Json{{"items", Json::array()}, {"expectedWorkflow", "w1"}});
            // "applied" is true, so this is no refusal; only the item of type "robot" makes the
            // answer unusable.
            return ok(Json{{"applied", true}, {"items", {{{"type", "robot"}, {"itemId", "t1"}, {"section", "focus"}}}}});
        };
        WorkflowSuggestionsController *shared = suggestions.get();
        MvDialogRoute::open(rig.t->root.get(), [&](MvDialogRoute &) -> QWidget * {
            return new WorkflowSuggestionDialog(rig.controller.get(), QStringLiteral("g1"), shared);
        });
        auto *dialog = rig.find<WorkflowSuggestionDialog>(QStringLiteral("workflow-suggestion-dialog"));
        QVERIFY(rig.until([&] { return dialog->suggestion().has_value(); }));
        rig.press(QStringLiteral("workflow-suggestion-preview-button"));
        QVERIFY(rig.until([&] { return dialog->preview().has_value(); }));
        rig.press(QStringLiteral("workflow-suggestion-apply"));
        QVERIFY(rig.until([&] { return dialog->error().has_value(); }));
        QCOMPARE(*dialog->error(), QStringLiteral("Couldn't save."));
        // The server's flow may have changed even though its answer couldn't be used, so the
        // controller is asked to reload once.
        QCOMPARE(rig.controller->refreshes, 1);
        QCOMPARE(suggestions->notices().size(), 1); // not marked applied
        QVERIFY(rig.find(QStringLiteral("workflow-suggestion-dialog")));
    }

    // Saves pictures of the list and the dialog for each language and palette: four rounds with
    // two pictures each, named with a suffix such as "en-light".
    void gallery() {
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("es")}) {
            Localization localization({language});
            localization.apply();
            for (const QString &palette : {QStringLiteral("light"), QStringLiteral("dark")}) {
                const QString suffix = language + QLatin1Char('-') + palette;
                // Each round needs its own rig, because the palette is given when the environment
                // is built.
                Rig rig(palette);
                rig.notices = Json::array({Json{{"groupId", "g1"}, {"groupTitle", "Launch"}, {"revision", 3}, {"count", 3}}});
                WorkflowSuggestionsButton *button = rig.button();
                QVERIFY(rig.until([&] { return !button->isHidden(); }));
                rig.press(QStringLiteral("workflow-suggestions"));
                QVERIFY(rig.until([&] { return rig.find(QStringLiteral("workflow-suggestion-notice-g1")) != nullptr; }));
                rig.t->advanceMs(400);
                saveToGallery(rig.t->root.get(), QStringLiteral("workflow-suggestions-list-") + suffix);
                rig.press(QStringLiteral("workflow-suggestions-close"));
                rig.t->advanceMs(400);

                // t9 is known to the controller but isn't in the suggestion, so the preview shows
                // an existing task together with the suggested t1 to t3.
                rig.controller->m_data.tasks = std::vector<TaskItem>{taskRow(QStringLiteral("t9"), QStringLiteral("Write the release notes"))};
                // Answers each POST as a preview, which is enough because apply is never pressed
                // here.
                rig.post = [](const RecordedRequest &) {
                    return ok(Json{{"items",
                                    {{{"type", "task"}, {"itemId", "t9"}},
                                     {{"type", "task"}, {"itemId", "t1"}},
                                     {{"type", "task"}, {"itemId", "t2"}},
                                     {{"type", "task"}, {"itemId", "t3"}}}},
                                   {"expectedWorkflow", "w"}});
                };
                WorkflowSuggestionDialog *dialog = rig.openDialog();
                rig.press(QStringLiteral("workflow-suggestion-preview-button"));
                QVERIFY(rig.until([&] { return dialog->preview().has_value(); }));
                rig.t->advanceMs(400);
                saveToGallery(rig.t->root.get(), QStringLiteral("workflow-suggestion-dialog-") + suffix);
            }
        }
        // The last round leaves Spanish applied, while the other tests compare English texts.
        Localization english({QStringLiteral("en")});
        english.apply();
    }
};

} // namespace workflow_suggestions_tests

// The test class is declared in a .cpp file, so the moc output has to be included at the end for
// its Q_OBJECT code to be compiled.
QTEST_MAIN(workflow_suggestions_tests::TestWorkflowSuggestions)
#include "tst_workflow_suggestions.moc"
