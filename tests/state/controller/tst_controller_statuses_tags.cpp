// Custom statuses, shared settings and workspace tags through the controller, over real sockets.

#include "../demo_controller_rig.h"
#include "../struct_rig.h"

#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Color and icon are fixed, so callers vary just the values under test. The default owner "u1"
// matches the fixture's own rows; passing "u2" makes a row that belongs to somebody else.
CustomStatus status(const QString &id, const QString &name, const QString &category, qint64 order,
                    bool isDefault = false, const QString &owner = QStringLiteral("u1")) {
    CustomStatus::Fields f;
    f.id = id;
    f.userId = owner;
    f.name = name;
    f.category = category;
    f.color = QStringLiteral("#112233");
    f.icon = QStringLiteral("dot");
    f.order = order;
    f.isDefault = isDefault;
    return CustomStatus(std::move(f));
}

// Flattens the list in stored sequence, for example "a/b=Doing c=Review", so one string comparison
// covers ids, names and positions. The order field isn't part of the text, so a test that cares
// about it has to read order() itself.
QString statusNames(const ZidurezController &c) {
    QStringList out;
    for (const CustomStatus &s : c.customStatuses()) out << s.id() + QLatin1Char('=') + s.name();
    return out.join(QLatin1Char(' '));
}

// Same form as statusNames. For tags the position in this text is how a test sees the result of a
// reorder.
QString tagNames(const ZidurezController &c) {
    QStringList out;
    for (const FocusTag &t : c.tags()) out << t.id() + QLatin1Char('=') + t.name();
    return out.join(QLatin1Char(' '));
}

// A signed-in controller holding two own statuses ("a/b" has a slash in its id), a default one and
// another user's, and tags "x/y" (own), "free" (no owner) and "theirs" (another user's).
struct Fixture {
    StructRig rig;
    Fixture() {
        // Signing in comes before the lists are filled in. The lists are then written straight
        // into m_data, which sends nothing, so the tests can count requests from zero and take
        // requests().at(0) as their own first write.
        rig.signIn();
        auto &c = *rig.controller;
        // The positions matter, because tests index this list. The own "in_progress" rows have
        // orders 0 and 1, while the foreign row in the same category has 5, so a calculation that
        // forgets to filter by owner gives a visibly different number.
        c.m_data.customStatuses = std::vector<CustomStatus>{
            status(QStringLiteral("a/b"), QStringLiteral("Doing"), QStringLiteral("in_progress"), 0),
            status(QStringLiteral("c"), QStringLiteral("Review"), QStringLiteral("in_progress"), 1),
            status(QStringLiteral("def"), QStringLiteral("Done"), QStringLiteral("completed"), 0, true),
            status(QStringLiteral("other"), QStringLiteral("Theirs"), QStringLiteral("in_progress"), 5, false,
                   QStringLiteral("u2"))};
        // Tests address these by index: 0 is "x/y", 1 is "free" and 2 is "theirs". "free" passes
        // no owner, and the tests below rename and delete it successfully, whereas the same calls
        // on "theirs" are refused.
        c.m_data.tags = std::vector<FocusTag>{FocusTag(QStringLiteral("x/y"), QStringLiteral("Red"), QStringLiteral("#f00"),
                                                       QStringLiteral("u1")),
                                              FocusTag(QStringLiteral("free"), QStringLiteral("Free"), QStringLiteral("#0f0")),
                                              FocusTag(QStringLiteral("theirs"), QStringLiteral("Blue"),
                                                       QStringLiteral("#00f"), QStringLiteral("u2"))};
    }
    OpenController &c() { return *rig.controller; }
};

} // namespace

// Apart from the demo case, a test builds its own Fixture, scripts the server's answers, starts a
// controller write and compares its result, the lists, the error text and the recorded requests.
// The writes return QCoro tasks, which begin running when called, so several can be in flight
// before waitResult collects the first one. Status and settings failures are read from
// settingsError(), tag failures from errorMessage().
class TestControllerStatusesTags : public QObject {
    Q_OBJECT
private slots:
    void statusInputIsCheckedBeforeAnyRequest_data();
    void statusInputIsCheckedBeforeAnyRequest();
    void createdStatusTakesTheNextOrderAndTheServersRecord();
    void createReplyThatIsNoStatusFails();
    void statusIdsAreEncodedInPaths();
    void overlappingStatusWritesUndoOnlyTheFailedOne();
    void deletingAUsedStatusRefreshes();
    void sharedSettingsAreCheckedAndWrittenInOrder_data();
    void sharedSettingsAreCheckedAndWrittenInOrder();
    void themeWritesRunOneAfterAnother();

    void tagWritesAreCheckedAndApplied();
    void tagWritesMarkTheirEchoes();
    void deletedTagLeavesTasksAndDocuments();
    void tagFailuresChangeNothing();
    void reorderPutsOmittedTagsLast();
    void demoTagWritesOutliveTheNextLoad();
};

// The op column picks the controller call, and name changes meaning with it: a status name for
// create and update, a comma-separated id list for reorder, an id for delete. Color is used by
// create alone. An empty message means the call is expected to succeed.
void TestControllerStatusesTags::statusInputIsCheckedBeforeAnyRequest_data() {
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("color");
    QTest::addColumn<QString>("message");
    const QString bad = QStringLiteral("Check the status name, color and icon.");
    // One character over the limit: the creation test below gets 40 through. Its color is
    // mixed-case hex of the accepted form, so the length is what causes the refusal.
    QTest::newRow("41 characters") << "create" << QString(41, QLatin1Char('n')) << "#aBcDeF" << bad;
    QTest::newRow("only spaces") << "create" << "   " << "#abcdef" << bad;
    QTest::newRow("three digits") << "create" << "Ok" << "#abc" << bad;
    QTest::newRow("no hash") << "create" << "Ok" << "abcdef" << bad;
    // A default status refuses a new name with the same message as malformed input, so the text
    // alone doesn't tell the two apart.
    QTest::newRow("rename a default") << "update-def" << "New" << "" << bad;
    // A reorder must name the user's own statuses of the category exactly once, here "a/b" and
    // "c". This list leaves out "c".
    QTest::newRow("reorder missing id") << "reorder" << "a/b" << "" << "Invalid status order.";
    // Two entries for two statuses, so comparing the counts alone would let this through although
    // "c" is missing.
    QTest::newRow("reorder repeated id") << "reorder" << "a/b,a/b" << "" << "Invalid status order.";
    // Also the right count, and "other" really is in this category, but it belongs to "u2".
    QTest::newRow("reorder foreign id") << "reorder" << "a/b,other" << "" << "Invalid status order.";
    QTest::newRow("delete default") << "delete" << "def" << "" << "Default statuses can't be deleted.";
    // "Doing" is the name "a/b" already has. An update that changes nothing reports success, sets
    // no error and still sends no request.
    QTest::newRow("unchanged update") << "update-same" << "Doing" << "" << "";
}

void TestControllerStatusesTags::statusInputIsCheckedBeforeAnyRequest() {
    QFETCH(QString, op);
    QFETCH(QString, name);
    QFETCH(QString, color);
    QFETCH(QString, message);
    Fixture f;
    // The lambda is called on the spot and contains no co_await, so it is an ordinary function
    // that hands back the task of the chosen call. Its reference captures are therefore used just
    // during this statement.
    QCoro::Task<bool> task = [&]() -> QCoro::Task<bool> {
        if (op == QLatin1String("create"))
            return f.c().createCustomStatus(QStringLiteral("pending"), color, QStringLiteral("dot"), name);
        if (op == QLatin1String("update-def")) return f.c().updateCustomStatus(QStringLiteral("def"), name);
        if (op == QLatin1String("update-same")) return f.c().updateCustomStatus(QStringLiteral("a/b"), name);
        if (op == QLatin1String("reorder"))
            return f.c().reorderCustomStatuses(QStringLiteral("in_progress"), name.split(QLatin1Char(',')));
        return f.c().deleteCustomStatus(name);
    }();
    QCOMPARE(waitResult(task), message.isEmpty());
    QCOMPARE(f.c().settingsError().value_or(QString()), message);
    // Leaves time for a request sent late to arrive. Reading the count straight away could give 0
    // while one was still on its way.
    spinFor(50);
    QCOMPARE(f.rig.server.requestCount(), 0);
}

// The server echoes the sent body and adds the id and owner, so the new row can get "srv-1" from
// the reply alone. The name goes in as two spaces plus 40 letters, 42 characters, and is accepted
// because trimming comes before the length check.
void TestControllerStatusesTags::createdStatusTakesTheNextOrderAndTheServersRecord() {
    Fixture f;
    f.rig.server.setDefaultHandler([](const RecordedRequest &r) {
        Json row = bodyOf(r);
        row["id"] = "srv-1";
        row["userId"] = "u1";
        return ok(row);
    });
    auto create = f.c().createCustomStatus(QStringLiteral("in_progress"), QStringLiteral("#A0b1C2"),
                                           QStringLiteral("dot"), QStringLiteral("  ") + QString(40, QLatin1Char('n')));
    QVERIFY(waitResult(create));
    const Json sent = bodyOf(f.rig.server.requests().at(0));
    // The own orders 0 and 1 lead to 2. Including the foreign row would give 6 from its order 5,
    // or 3 from a plain count.
    QCOMPARE(sent["order"], Json(2)); // after the own statuses of the category, not the other user's
    QCOMPARE(sent["name"].get<std::string>().size(), size_t(40));
    // Four seeded rows plus the new one, which is appended, so it sits at index 4.
    QCOMPARE(f.c().customStatuses().size(), size_t(5));
    QCOMPARE(f.c().customStatuses()[4].id(), QStringLiteral("srv-1"));

    auto first = f.c().createCustomStatus(QStringLiteral("pending"), QStringLiteral("#000000"), QStringLiteral("i"),
                                          QStringLiteral("New"));
    QVERIFY(waitResult(first));
    // Numbering is per category. "pending" has no own status yet, so it starts at 0 instead of
    // continuing from the other categories.
    QCOMPARE(bodyOf(f.rig.server.requests().at(1))["order"], Json(0));
}

// The request itself succeeds, but its payload is the value true and not a status record. The
// controller has to treat that as a failure, keep the list as it was and supply its own message,
// since the server gave none.
void TestControllerStatusesTags::createReplyThatIsNoStatusFails() {
    Fixture f;
    const QString before = statusNames(f.c());
    f.rig.server.setDefaultHandler([](const RecordedRequest &) { return ok(Json(true)); });
    auto create = f.c().createCustomStatus(QStringLiteral("pending"), QStringLiteral("#000000"), QStringLiteral("i"),
                                           QStringLiteral("New"));
    QVERIFY(!waitResult(create));
    QCOMPARE(statusNames(f.c()), before);
    QCOMPARE(f.c().settingsError(), std::optional<QString>(QStringLiteral("Couldn't create the status.")));
}

// An unencoded "a/b" would split into two path segments and address a different route. Both the
// update and the delete must send it as "a%2Fb".
void TestControllerStatusesTags::statusIdsAreEncodedInPaths() {
    Fixture f;
    f.rig.server.setDefaultHandler([](const RecordedRequest &) { return ok(Json::object()); });
    auto update = f.c().updateCustomStatus(QStringLiteral("a/b"), QStringLiteral("Busy"), QStringLiteral("#123456"));
    QVERIFY(waitResult(update));
    auto remove = f.c().deleteCustomStatus(QStringLiteral("a/b"));
    QVERIFY(waitResult(remove));
    const auto &requests = f.rig.server.requests();
    QCOMPARE(int(requests.size()), 2);
    QCOMPARE(QByteArray(requests[0].method + ' ' + requests[0].target), QByteArray("PUT /api/custom-statuses/a%2Fb"));
    // Just the supplied fields are sent. The icon was not passed, so it must be absent from the
    // body and not sent as an empty value.
    QCOMPARE(bodyOf(requests[0]), (Json{{"name", "Busy"}, {"color", "#123456"}}));
    QCOMPARE(QByteArray(requests[1].method + ' ' + requests[1].target), QByteArray("DELETE /api/custom-statuses/a%2Fb"));
}

// A status change shows in the list before the server has answered, and a failure takes back that
// change alone. Restoring a snapshot of the whole list would also wipe out the rename of "c" and
// the reorder, both of which finished in the meantime.
void TestControllerStatusesTags::overlappingStatusWritesUndoOnlyTheFailedOne() {
    Fixture f;
    // The rename of "a/b" is slow and fails; the rename of "c" and the reorder succeed meanwhile.
    f.rig.server.setDefaultHandler([](const RecordedRequest &r) {
        if (r.target.endsWith("a%2Fb")) {
            FakeResponse slow = failure(409, QStringLiteral("Server trouble."));
            // The delay is what creates the overlap: the other two writes are answered without one
            // and complete while this one is pending.
            slow.headDelayMs = 300;
            return slow;
        }
        return ok(Json::object());
    });
    // Started but not awaited until the end of the test, so its failure arrives last.
    auto slow = f.c().updateCustomStatus(QStringLiteral("a/b"), QStringLiteral("Busy"));
    auto fast = f.c().updateCustomStatus(QStringLiteral("c"), QStringLiteral("Check"));
    QVERIFY(waitResult(fast));
    // "c" becomes order 0 and "a/b" order 1, the reverse of the seeded values.
    auto reorder = f.c().reorderCustomStatuses(QStringLiteral("in_progress"), {QStringLiteral("c"), QStringLiteral("a/b")});
    QVERIFY(waitResult(reorder));
    // "a/b" already reads "Busy" although its request is unanswered. It also still comes first:
    // the reorder changes the order fields, not the positions in the list.
    QCOMPARE(statusNames(f.c()), QStringLiteral("a/b=Busy c=Check def=Done other=Theirs"));
    QVERIFY(!waitResult(slow));
    QCOMPARE(statusNames(f.c()), QStringLiteral("a/b=Doing c=Check def=Done other=Theirs"));
    QCOMPARE(f.c().customStatuses()[0].order(), qint64(1)); // the reorder that succeeded stays
    QCOMPARE(f.c().settingsError(), std::optional<QString>(QStringLiteral("Server trouble.")));
}

// One task uses status "c", so deleting the status also affects a task the controller holds. That
// is why a second request follows the delete.
void TestControllerStatusesTags::deletingAUsedStatusRefreshes() {
    Fixture f;
    TaskItem::Fields t = taskRow(QStringLiteral("t1")).fields();
    t.customStatusId = QStringLiteral("c");
    f.c().m_data.tasks = std::vector<TaskItem>{TaskItem(t)};
    f.rig.server.setDefaultHandler([](const RecordedRequest &r) {
        if (r.method == "DELETE") return ok(Json{{"deleted", true}});
        // The refresh is made to fail on purpose. The delete must still return true and the status
        // must stay removed.
        return failure(503, QStringLiteral("Later."));
    });
    auto remove = f.c().deleteCustomStatus(QStringLiteral("c"));
    QVERIFY(waitResult(remove));
    QCOMPARE(statusNames(f.c()), QStringLiteral("a/b=Doing def=Done other=Theirs"));
    QVERIFY(f.rig.server.waitForRequests(2)); // the refresh that brings the tasks' new state
    QVERIFY(f.rig.requestsTo("DELETE", "/api/custom-statuses/c").size() == 1);
}

// Thresholds 0 and 31 lie just outside the accepted range and 30 is accepted. The text "7" is
// refused and not converted, even though the number would be in range.
void TestControllerStatusesTags::sharedSettingsAreCheckedAndWrittenInOrder_data() {
    QTest::addColumn<QString>("changes");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("threshold 0") << R"({"urgencyDaysThreshold":0})" << false;
    QTest::newRow("threshold 31") << R"({"urgencyDaysThreshold":31})" << false;
    QTest::newRow("threshold as text") << R"({"urgencyDaysThreshold":"7"})" << false;
    QTest::newRow("threshold 1 and 30") << R"({"urgencyDaysThreshold":30,"defaultCalendarViewMode":"agenda"})" << true;
    // "title" can't be hidden, while the next row shows that an empty list is a valid value and
    // not a missing one.
    QTest::newRow("hidden field title") << R"({"focusCardHiddenFields":["title"]})" << false;
    QTest::newRow("empty field list") << R"({"focusCardHiddenFields":[],"countOwnAgentNotes":true})" << true;
    QTest::newRow("unknown key") << R"({"colour":"red"})" << false;
    // An empty change set is refused here, unlike the status update above, where a change without
    // effect counts as success.
    QTest::newRow("nothing") << "{}" << false;
}

void TestControllerStatusesTags::sharedSettingsAreCheckedAndWrittenInOrder() {
    QFETCH(QString, changes);
    QFETCH(bool, accepted);
    Fixture f;
    f.rig.server.setDefaultHandler([](const RecordedRequest &) { return ok(Json::object()); });
    const Json given = parseJson(changes);
    auto save = f.c().updateSharedConfig(given);
    QCOMPARE(waitResult(save), accepted);
    if (!accepted) {
        QCOMPARE(f.c().settingsError(), std::optional<QString>(QStringLiteral("Invalid preference.")));
        QCOMPARE(f.rig.server.requestCount(), 0);
        // The fixture loads no settings, so the starting point is the default set, and a refused
        // change must leave exactly that.
        QCOMPARE(f.c().sharedConfig(), OpenController::defaultSharedConfig());
        return;
    }
    // The changes travel under "config" and hold just the given keys, not the whole merged
    // settings.
    QCOMPARE(bodyOf(f.rig.server.requests().at(0)), (Json{{"config", given}}));
    for (auto it = given.begin(); it != given.end(); ++it) QCOMPARE(f.c().sharedConfig()[it.key()], it.value());
    // A key that wasn't in the change keeps its default, which shows that the changes are merged
    // in and don't replace the settings.
    QCOMPARE(f.c().sharedConfig()["defaultView"], Json("canvas"));
}

// The second write has to wait for the first. Because it then fails, the theme must end on the
// value the first write stored, "light", and not on whatever was set before both.
void TestControllerStatusesTags::themeWritesRunOneAfterAnother() {
    Fixture f;
    f.rig.server.setDefaultHandler([](const RecordedRequest &r) {
        // The answer depends on the theme in the body, not on a call counter, so the expected
        // outcome of each write holds whatever order they arrive in.
        FakeResponse answer = bodyOf(r)["theme"] == "light" ? ok(Json::object()) : failure(400, QStringLiteral("Nope."));
        answer.headDelayMs = 100;
        return answer;
    });
    auto first = f.c().updateTheme(QStringLiteral("light"));
    auto second = f.c().updateTheme(QStringLiteral("dark-github"));
    // An unknown theme is refused without a request, which is why the count at the end is 2 for
    // three calls.
    auto invalid = f.c().updateTheme(QStringLiteral("neon"));
    QVERIFY(!waitResult(invalid));
    // The refused call has finished, but it must not clear the saving state that belongs to the
    // two real writes.
    QVERIFY(f.c().settingsSaving());
    QVERIFY(waitResult(first));
    QCOMPARE(f.c().theme(), QStringLiteral("light"));
    QVERIFY(f.c().settingsSaving()); // the second write still runs
    QVERIFY(!waitResult(second));
    QVERIFY(!f.c().settingsSaving());
    QCOMPARE(f.c().theme(), QStringLiteral("light"));
    // The last failure wins: the server's text for the second write is shown, not the refusal of
    // "neon".
    QCOMPARE(f.c().settingsError(), std::optional<QString>(QStringLiteral("Nope.")));
    QCOMPARE(f.rig.server.requestCount(), 2);
    QCOMPARE(bodyOf(f.rig.server.requests().at(0))["theme"], Json("light"));
}

void TestControllerStatusesTags::tagWritesAreCheckedAndApplied() {
    Fixture f;
    f.rig.server.setDefaultHandler([](const RecordedRequest &r) {
        // Whatever is posted, the reply carries the id "x/y", which the fixture's list already
        // contains.
        if (r.method == "POST") return ok(Json{{"id", "x/y"}, {"name", "Red"}, {"color", "#f00"}, {"userId", "u1"}});
        return ok(Json::object());
    });
    // Refused before any request: blank name, another user's tag.
    auto blank = f.c().createWorkspaceTag(QStringLiteral("   "), QStringLiteral("#fff"));
    QVERIFY(!waitResult(blank));
    auto foreign = f.c().updateWorkspaceTag(f.c().tags()[2], QStringLiteral("#fff"), QStringLiteral("Mine"));
    QVERIFY(!waitResult(foreign));
    auto foreignDelete = f.c().deleteWorkspaceTag(f.c().tags()[2]);
    QVERIFY(!waitResult(foreignDelete));
    // Checked before the first valid write, so all three refusals are shown to have stayed local.
    QCOMPARE(f.rig.server.requestCount(), 0);

    // The server answers with a tag a realtime event already brought: no duplicate.
    auto create = f.c().createWorkspaceTag(QStringLiteral("  Red  "), QStringLiteral("#f00"));
    QVERIFY(waitResult(create));
    // The surrounding spaces are removed before sending, so "  Red  " goes out as "Red".
    QCOMPARE(bodyOf(f.rig.server.requests().at(0)), (Json{{"name", "Red"}, {"color", "#f00"}}));
    QCOMPARE(tagNames(f.c()), QStringLiteral("x/y=Red free=Free theirs=Blue"));

    // One applied rename must raise the revision by exactly one. The tag used here is the one
    // without an owner, so it also shows that such a tag may be edited.
    const qint64 revision = f.c().localRevision();
    auto rename = f.c().updateWorkspaceTag(f.c().tags()[1], QStringLiteral("#0f0"), QStringLiteral(" Green "));
    QVERIFY(waitResult(rename));
    QCOMPARE(tagNames(f.c()), QStringLiteral("x/y=Red free=Green theirs=Blue"));
    QCOMPARE(f.c().localRevision(), revision + 1);

    // Offline every write is denied with the structure message.
    f.c().m_sync.offline = true;
    auto offline = f.c().createWorkspaceTag(QStringLiteral("Late"), QStringLiteral("#fff"));
    QVERIFY(!waitResult(offline));
    QCOMPARE(f.c().errorMessage(),
             std::optional<QString>(QStringLiteral("Permission or data for this action hasn't been confirmed.")));
    // Still the creation and the rename from above. The offline attempt added nothing.
    QCOMPARE(f.rig.server.requestCount(), 2);
}

// Successful tag writes leave marks in recentLocalWrites. Rename and delete mark the tag's id,
// while a reorder, which concerns the list as a whole, uses the fixed key "tags-reorder".
void TestControllerStatusesTags::tagWritesMarkTheirEchoes() {
    Fixture f;
    f.rig.server.setDefaultHandler([](const RecordedRequest &) { return ok(Json::object()); });
    auto rename = f.c().updateWorkspaceTag(f.c().tags()[0], QStringLiteral("#f00"), QStringLiteral("Crimson"));
    QVERIFY(waitResult(rename));
    // Naming just "free" moves it to the front with the others behind it. The delete below
    // therefore hits "free" at index 0, not "x/y", which explains the third request's path.
    auto reorder = f.c().reorderWorkspaceTags({QStringLiteral("free")});
    QVERIFY(waitResult(reorder));
    auto remove = f.c().deleteWorkspaceTag(f.c().tags()[0]);
    QVERIFY(waitResult(remove));
    const auto &marks = f.c().m_realtime.recentLocalWrites;
    QVERIFY(marks.contains(QStringLiteral("x/y")));
    QVERIFY(marks.contains(QStringLiteral("free")));
    QVERIFY(marks.contains(QStringLiteral("tags-reorder")));
    QCOMPARE(f.rig.server.requests().at(0).target, QByteArray("/api/tags/x%2Fy"));
    QCOMPARE(f.rig.server.requests().at(2).target, QByteArray("/api/tags/free"));
}

// The deleted id must disappear from whatever refers to it locally. Task t1 keeps its other tag,
// t2 never had the deleted one and must stay equal to its earlier copy.
void TestControllerStatusesTags::deletedTagLeavesTasksAndDocuments() {
    Fixture f;
    f.c().m_data.tasks = std::vector<TaskItem>{taskRow(QStringLiteral("t1"), QStringLiteral("A"), {QStringLiteral("x/y"), QStringLiteral("free")}),
                                               taskRow(QStringLiteral("t2"), QStringLiteral("B"), {QStringLiteral("free")})};
    f.c().m_data.documents = std::vector<TaskDocument>{TaskDocument::fromJson(
        Json{{"id", "d1"}, {"userId", "u1"}, {"title", "Doc"}, {"tagIds", Json::array({"x/y"})}})};
    const auto untouched = f.c().tasks()[1];
    f.rig.server.setDefaultHandler([](const RecordedRequest &) { return ok(Json{{"deleted", true}}); });
    auto remove = f.c().deleteWorkspaceTag(f.c().tags()[0]);
    QVERIFY(waitResult(remove));
    QCOMPARE(f.rig.server.requestCount(), 1); // no write per task or document
    QCOMPARE(tagNames(f.c()), QStringLiteral("free=Free theirs=Blue"));
    QCOMPARE(f.c().tasks()[0].tagIds(), QStringList{QStringLiteral("free")});
    QCOMPARE(f.c().tasks()[1], untouched);
    // The document's tag list is optional. Removing its last tag leaves a list that is present but
    // empty, which is not the same as no value.
    QCOMPARE(f.c().documents()[0].tagIds(), std::optional<QStringList>(QStringList()));
}

// Covers three ways to fail: a successful reply that isn't a tag, a refusal by the server, and a
// reply for a session that is already over. The first uses the controller's own message, the
// second the server's text.
void TestControllerStatusesTags::tagFailuresChangeNothing() {
    Fixture f;
    const QString before = tagNames(f.c());
    int calls = 0;
    f.rig.server.setDefaultHandler([&](const RecordedRequest &) {
        return ++calls == 1 ? ok(Json::array()) : failure(409, QStringLiteral("That tag changed."));
    });
    auto create = f.c().createWorkspaceTag(QStringLiteral("New"), QStringLiteral("#fff"));
    QVERIFY(!waitResult(create));
    QCOMPARE(f.c().errorMessage(), std::optional<QString>(QStringLiteral("Couldn't save the tag.")));
    auto rename = f.c().updateWorkspaceTag(f.c().tags()[0], QStringLiteral("#fff"), QStringLiteral("Other"));
    QVERIFY(!waitResult(rename));
    QCOMPARE(f.c().errorMessage(), std::optional<QString>(QStringLiteral("That tag changed.")));
    QCOMPARE(tagNames(f.c()), before);

    // A reply that arrives after the session ended is dropped without a message.
    f.c().m_session.errorMessage.reset();
    f.rig.server.setDefaultHandler([](const RecordedRequest &) {
        FakeResponse slow = ok(Json::object());
        slow.headDelayMs = 150;
        return slow;
    });
    auto late = f.c().deleteWorkspaceTag(f.c().tags()[0]);
    // Two requests came before, so the third is this delete. Waiting for it guarantees the epoch
    // changes while the reply is pending and not before the request was sent.
    QVERIFY(f.rig.server.waitForRequests(3));
    // Makes the running write belong to an earlier session. The server accepts the delete, yet the
    // call returns false and the tag stays in the list.
    ++f.c().m_session.sessionEpoch;
    QVERIFY(!waitResult(late));
    QCOMPARE(tagNames(f.c()), before);
    QVERIFY(!f.c().errorMessage());
}

// The request carries the ids exactly as given, including the unknown "nope". Locally that id is
// skipped, "theirs" and "free" take the first two places, and the unmentioned "x/y" follows them.
// The foreign tag can be moved even though it can't be edited.
void TestControllerStatusesTags::reorderPutsOmittedTagsLast() {
    Fixture f;
    f.rig.server.setDefaultHandler([](const RecordedRequest &) { return ok(Json::object()); });
    auto reorder = f.c().reorderWorkspaceTags({QStringLiteral("theirs"), QStringLiteral("nope"), QStringLiteral("free")});
    QVERIFY(waitResult(reorder));
    QCOMPARE(bodyOf(f.rig.server.requests().at(0)),
             (Json{{"tagIds", Json::array({"theirs", "nope", "free"})}}));
    QCOMPARE(tagNames(f.c()), QStringLiteral("theirs=Blue free=Free x/y=Red"));
}

// The demo answers every load from its own tag list: a write that only changed the controller's copy
// would be undone by the next load.
void TestControllerStatusesTags::demoTagWritesOutliveTheNextLoad() {
    DemoControllerRig rig;
    auto &c = *rig.controller;
    c.m_data.tags = waitResult(rig.repo->loadWorkspace()).tags();
    // Guards the index access below, which would be undefined on an empty list.
    QVERIFY(!c.tags().empty());
    // A copy, because the list changes before the id is needed again.
    const FocusTag first = c.tags()[0];
    QVERIFY(waitResult(c.createWorkspaceTag(QStringLiteral("Nueva"), QStringLiteral("#123456"))));
    QVERIFY(waitResult(c.deleteWorkspaceTag(first)));
    const QString shown = tagNames(c);
    QVERIFY(shown.contains(QStringLiteral("=Nueva")));
    QVERIFY(!shown.contains(first.id() + QLatin1Char('=')));
    // Overwrites the controller's list with what the repository now holds. Equality with the
    // earlier text means that both the creation and the deletion reached the repository, in the
    // same sequence.
    c.m_data.tags = waitResult(rig.repo->loadWorkspace()).tags();
    QCOMPARE(tagNames(c), shown);
}

// Runs the tests with a QCoreApplication, which supplies the event loop that sockets need without
// requiring a display. The moc include after it is needed because the Q_OBJECT class is defined in
// this .cpp.
QTEST_GUILESS_MAIN(TestControllerStatusesTags)
#include "tst_controller_statuses_tags.moc"
