// The group settings dialog (credits, statuses, roles and people), the advanced-permissions section
// and the switch back to simple sharing, against the scriptable server.

#include "../state/sharing_rig.h"
#include "../ui/ui_test_env.h"

#include "app/core/detach.h"
#include "app/data/realtime_stream.h"
#include "app/presentation/governance/advanced_permissions_ui.h"
#include "app/presentation/governance/group_governance_dialogs.h"
#include "app/presentation/governance/group_performance_dialog.h"
#include "app/presentation/governance/group_share_dialog.h"
#include "app/presentation/governance/shared_screen.h"
#include "app/l10n/localization.h"
#include "app/ui/mv_list.h"
#include "app/ui/mv_plain_label.h"
#include "gallery_output.h"
#include "theme_check.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include "app/ui/mv_button.h"
#include "app/ui/mv_chip.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_expansion.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_popup.h"
#include "app/ui/mv_segmented.h"
#include "app/ui/mv_select.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_toast.h"
#include "app/ui/mv_toggle.h"

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Runs the group dialogs in a test window against a server with queued replies, then checks the
// requests sent, the texts shown and the working copy the dialogs keep. The two JSON builders give
// the starting configuration, and a test alters it before opening a dialog. The fixture then loads
// the dialog and clears the recorded requests, so later counts cover what the test itself caused.
// Replies must be queued before the press that needs them, and a save or load must be waited for
// before its result is read. The sharing tests use a second fixture that adds a loaded list of
// shares.
Json governanceDocument(Json config, Json extra = Json::object()) {
    // Fixed cast of the tests: u1 owns the group, u2 has an e-mail and a name, and u3 has an empty
    // name. Revision 7 is what a first save must send back as the expected one.
    Json doc{{"groupId", "g1"},
             {"revision", 7},
             {"canManage", true},
             {"ownerId", "u1"},
             {"canDelegateLifecycle", true},
             {"users", Json::array({Json{{"id", "u1"}, {"name", "Ana"}, {"email", "ana@example.com"}},
                                    Json{{"id", "u2"}, {"name", "Bea"}, {"email", "bea@example.com"}},
                                    Json{{"id", "u3"}, {"name", ""}, {"email", "cid@example.com"}}})},
             {"statuses", Json::array({Json{{"id", "s1"}, {"name", "Todo"}, {"category", "pending"}},
                                       Json{{"id", "s2"}, {"name", "Done"}, {"category", "completed"}},
                                       Json{{"id", "trash"}, {"name", "Trash"}, {"category", "trash"}}})},
             {"sprints", Json::array({Json{{"id", "sp1"}, {"name", "Sprint one"}}})},
             {"advancedPermissions", Json{{"groupId", "g1"}, {"enabled", true}}}};
    // A null config leaves the key out altogether, which is how a test gets a document with
    // nothing to configure.
    if (!config.is_null())
        doc["config"] = std::move(config);
    // Copied last, so an extra key replaces a fixed one: Json{{"revision", 8}} turns revision 7
    // into 8, while a key such as "scopes" is simply added.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        doc[it.key()] = it.value();
    return doc;
}

// Gives one person with rules and one without: u2 holds role r1, which raises the default "editor"
// to "admin", and denies s2 as a personal exception. u3 has no entry in the members, so tests on
// u3 show what the defaults alone give and how a first entry is created.
Json baseConfig() {
    return Json{{"credits", Json{{"enabled", true}, {"defaultValue", 5}, {"timeZone", "UTC"}}},
                {"defaults", Json{{"role", "editor"}}},
                {"roles", Json::array({Json{{"id", "r1"}, {"name", "Lead"}, {"rules", Json{{"role", "admin"}, {"states", Json{{"s1", true}}}}}}})},
                {"members", Json::array({Json{{"userId", "u2"}, {"roleIds", Json::array({"r1"})},
                                              {"overrides", Json{{"states", Json{{"s2", false}}}}}}})},
                {"statusEnabled", true},
                {"statusMode", "targets"}};
}

// The member order matters: members are destroyed in reverse, so the window and the dialogs in it
// go before the rig that owns their controller. The QPointer turns null once the dialog is
// deleted, and the tests read that as "the dialog closed".
struct GovFixture {
    SharingRig rig;
    UiTestEnv ui{{1000, 900}};
    QPointer<GroupConfigDialog> dialog;

    // The session is activated before the groups are set, and both are in place before a dialog
    // can ask the controller for them.
    explicit GovFixture(const TaskGroup &group = groupRow(QStringLiteral("g1"))) {
        rig.activate();
        rig.setGroups({group});
        ui.showRoot();
    }

    // Opens the settings dialog on the given document and returns it loaded, or null if loading
    // has not ended within five seconds. The reply is queued for g1, whatever group is passed.
    GroupConfigDialog *open(const Json &document, const TaskGroup &group = groupRow(QStringLiteral("g1"))) {
        rig.server.enqueueFor("GET", "/api/groups/g1/configuration", ok(document));
        ZidurezController *controller = rig.controller.get();
        // The builder captures this function's locals by reference, so it must have run before
        // open() returns. The wait below makes sure of it by asking for a dialog that exists.
        MvDialogRoute::open(ui.root.get(), [&](MvDialogRoute &) -> QWidget * {
            dialog = new GroupConfigDialog(controller, group);
            return dialog;
        });
        const bool loaded = QTest::qWaitFor([&] { ui.settle(); return dialog && !dialog->loading(); }, 5000);
        // The route's opening animation runs on the fake clock; the page shows itself once it ends.
        ui.advanceMs(400);
        // Drops the loading request from the record. Without this a test that expects zero
        // requests after a save with no changes would count the GET of the opening.
        rig.server.clearRequests();
        return loaded ? dialog.data() : nullptr;
    }

    // Searches below the dialog and gives null once it is closed. Menus and confirmations lie
    // outside the dialog, so they have to be looked up from the window's root.
    template <typename T = QWidget>
    T *find(const QString &name) const { return dialog ? dialog->findChild<T *>(name) : nullptr; }

    // Activates the control directly, without a mouse event, so its position on screen plays no
    // part. The search starts at the root and therefore also reaches the buttons of confirmations.
    // A failed check here leaves this helper and not the test function that called it.
    void press(const QString &name) {
        auto *pressable = ui.root->findChild<MvPressable *>(name);
        QVERIFY2(pressable, qPrintable(name));
        pressable->activate();
        ui.settle();
    }

    // Opens the select and clicks the row of `value`, as a user does.
    void choose(const QString &name, const QVariant &value) {
        // The select belongs to the dialog, but its list of entries opens as a popup of the root,
        // which is why the two are looked up in different places.
        auto *select = find<MvSelect>(name);
        QVERIFY2(select, qPrintable(name));
        QTest::mouseClick(select->field(), Qt::LeftButton);
        // Lets the popup's opening run on the fake clock before its rows are looked for and
        // clicked.
        ui.advanceMs(250);
        auto *popup = ui.root->findChild<MvPopupRoute *>(QStringLiteral("mv-popup-barrier"));
        QVERIFY(popup);
        for (MvMenuRow *row : popup->findChildren<MvMenuRow *>()) {
            // Entries are matched by value and not by their text, so this works in any language.
            // The rule selects use the strings "true" and "false", and an empty string for "no
            // rule".
            if (row->item().value == value) {
                QTest::mouseClick(row, Qt::LeftButton);
                ui.advanceMs(250);
                // Leaves at once, because the choice closes the popup and the remaining pointers
                // of the list may then belong to deleted rows.
                return;
            }
        }
        // Reached when no row carried the value, so a misspelt value fails the test instead of
        // leaving the setting unchanged.
        QFAIL("no such entry");
    }

    // Unfolds a card through its own setter. Tests do this before they use the selects and chips
    // inside it.
    void openCard(const QString &name) {
        auto *card = find<MvExpansion>(name);
        QVERIFY2(card, qPrintable(name));
        card->setOpen(true);
        ui.settle();
    }

    // Waits for the save to end (the dialog closed or saving over).
    void settleSave() {
        // The null test comes first because a successful save deletes the dialog, and asking it
        // for saving() would then read freed memory.
        QVERIFY(QTest::qWaitFor([&] { ui.settle(); return !dialog || !dialog->saving(); }, 5000));
        // Gives the route time to finish closing, so that a test can check right afterwards that
        // the dialog is gone.
        ui.advanceMs(400);
    }

    // Gives an empty string when no toast is up, so a comparison fails with a readable difference
    // instead of a null access.
    QString toast() const {
        MvToast *toast = MvToast::current(ui.root.get());
        return toast ? toast->message() : QString();
    }

    // Bodies of the configuration writes in the order they were sent. The group's own write goes
    // to another path and is not part of this list.
    QList<Json> puts() const {
        QList<Json> out;
        for (const RecordedRequest &request : rig.requestsTo("PUT", "/api/groups/g1/configuration"))
            out.append(parseJson(request.body));
        return out;
    }
};

// Lists the keys in the order the object holds them. The expected lists are not alphabetical, so
// this relies on a Json type that keeps the order of insertion.
QStringList keysOf(const Json &object) {
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

} // namespace

// The class holds no state: each test builds its fixture or widgets as locals, so none depends on
// what another left behind. Qt Test calls the private slots in the order declared and uses a slot
// ending in _data as the table of rows for the slot of the same name.
class TestGroupGovernance : public QObject {
    Q_OBJECT

private slots:
    void saveBody_data();
    void saveBody();
    void refusedSaveKeepsEdits();
    void remoteChangesOfThisGroupOnly();
    void statusModeChangeClearsEveryState();
    void deleteRoleStripsItsId();
    void ownerWithoutManageSendsGroupWriteOnly();
    void storedConfigurationThenFailedGroupWrite();
    void documentWithoutCredits();
    void rolesMadeInOneTickGetTheirOwnIds();
    void personCardsRebuildOnlyWhenTheyChange();
    void scopeLinesFollowEveryChange();
    void statesTabEditsTheScopeRules();
    void simpleSharingFlow();
    void simpleSharingStaleKeepsChoices();
    void advancedSection();
    void performanceQueryAndLatestReply();
    void dailyCreditBars_data();
    void dailyCreditBars();
    void dailyCreditLabels();
    void shareGroupLimits();
    void shareDocumentAndResharing();
    void sharedTabsSearchAndOpeners();
    void sharedAnswersInvitations();
    void sharedTabsScrollSideways();
    void gallery();
};

// An empty toast marks a row whose save must go through. In the other rows sentValue and sentZone
// are placeholders that are not compared, because the test ends before it reaches them.
void TestGroupGovernance::saveBody_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<qint64>("sentValue");
    QTest::addColumn<QString>("sentZone");
    const QString badValue = QStringLiteral("The default value must be a whole number between 0 and 1,000,000");
    const QString badZone = QStringLiteral("Enter a valid time zone, for example America/Bogota");
    // The upper limit itself is accepted, and the row with 1000001 shows that the next number is
    // not.
    QTest::newRow("top of the range") << "1000000" << "UTC" << "" << qint64(1000000) << "UTC";
    // Read with base 8 the text would give 8; the request must carry 10.
    QTest::newRow("leading zeros are decimal") << "0010" << "UTC" << "" << qint64(10) << "UTC";
    QTest::newRow("past the range") << "1000001" << "UTC" << badValue << qint64(0) << "";
    QTest::newRow("empty value") << "" << "UTC" << badValue << qint64(0) << "";
    // Too many digits for a 64-bit integer. The conversion must fail with the range message and
    // not wrap round to some number inside the range.
    QTest::newRow("beyond an integer") << "99999999999999999999999" << "UTC" << badValue << qint64(0) << "";
    QTest::newRow("three parts") << "1" << "America/Argentina/Buenos_Aires" << "" << qint64(1)
                                 << "America/Argentina/Buenos_Aires";
    // The blanks around the name are cut before it is checked and sent, whereas a blank inside, as
    // in "a b", makes it invalid.
    QTest::newRow("sign and digits") << "1" << " Etc/GMT+5 " << "" << qint64(1) << "Etc/GMT+5";
    // An emptied field is no error: the zone of the loaded document, "UTC" in the base
    // configuration, goes out in its place.
    QTest::newRow("empty zone sends the stored one") << "1" << "" << "" << qint64(1) << "UTC";
    QTest::newRow("leading slash") << "1" << "/x" << badZone << qint64(0) << "";
    QTest::newRow("trailing slash") << "1" << "Europe/" << badZone << qint64(0) << "";
    QTest::newRow("blank inside") << "1" << "a b" << badZone << qint64(0) << "";
}

// Types a value and a zone, saves, and follows one of two paths: refused in the dialog with a
// message and no request, or sent, stored and closed.
void TestGroupGovernance::saveBody() {
    QFETCH(QString, value);
    QFETCH(QString, zone);
    QFETCH(QString, toast);
    QFETCH(qint64, sentValue);
    QFETCH(QString, sentZone);
    GovFixture f;
    QVERIFY(f.open(governanceDocument(baseConfig())));
    f.dialog->defaultValueField()->setText(value);
    f.dialog->timeZoneField()->setText(zone);
    // A successful save is a PUT followed by a fresh GET of the configuration, so both replies are
    // queued before the press. For the refused rows they stay unused.
    f.rig.server.enqueueFor("PUT", "/api/groups/g1/configuration", ok(Json{{"groupId", "g1"}, {"revision", 8}}));
    f.rig.server.enqueueFor("GET", "/api/groups/g1/configuration", ok(governanceDocument(baseConfig(), Json{{"revision", 8}})));
    f.press(QStringLiteral("config-save"));
    f.settleSave();
    if (!toast.isEmpty()) {
        QCOMPARE(f.toast(), toast);
        // The check happens before anything is sent, the dialog stays open, and the typed text is
        // left as it was so that it can be corrected.
        QVERIFY(f.puts().isEmpty());
        QVERIFY(f.dialog && !f.dialog->saving());
        QCOMPARE(f.dialog->defaultValueField()->text(), value);
        return;
    }
    QCOMPARE(f.puts().size(), 1);
    const Json body = f.puts().front();
    // The full list of keys is compared, so an added or missing key fails too. Fields of the
    // loaded document that are not settings, such as users or sprints, must not be sent back.
    QCOMPARE(keysOf(body), (QStringList{"expectedRevision", "credits", "defaults", "roles", "members", "statusEnabled",
                                        "statusMode"}));
    // The revision that was loaded goes along, which lets the server notice that someone else
    // saved in between.
    QCOMPARE(body["expectedRevision"], Json(7));
    QCOMPARE(jsonQText(body["credits"]),
             jsonQText(Json{{"enabled", true}, {"defaultValue", sentValue}, {"timeZone", sentZone}}));
    // Settings the test did not touch must go back exactly as they came.
    QCOMPARE(jsonQText(body["roles"]), jsonQText(baseConfig()["roles"]));
    QCOMPARE(body["statusMode"], Json("targets"));
    QCOMPARE(f.toast(), QStringLiteral("Settings saved"));
    // The pointer is null because the dialog was deleted after the save, not merely hidden.
    QVERIFY(!f.dialog);
}

// Starts from a configuration with gaps, edits one person and has the server refuse the save. The
// body shows how the gaps are filled, and the working copy shows that the edit survives the
// refusal.
void TestGroupGovernance::refusedSaveKeepsEdits() {
    GovFixture f;
    Json config = baseConfig();
    // Leaves two keys out and sets a mode other than the two the dialog edits, to see what a save
    // makes of them.
    config.erase("defaults");
    config.erase("statusEnabled");
    config["statusMode"] = "simple";
    QVERIFY(f.open(governanceDocument(config)));
    f.dialog->selectTab(QStringLiteral("roles"));
    f.openCard(QStringLiteral("person-u3"));
    // u3 has no member entry yet, so this one choice has to create it, with an empty list of roles
    // and a single exception.
    f.choose(QStringLiteral("rule-user-u3-createTasks"), QStringLiteral("false"));
    f.rig.server.enqueueFor("PUT", "/api/groups/g1/configuration",
                            failure(409, QStringLiteral("The configuration changed on the server")));
    f.press(QStringLiteral("config-save"));
    f.settleSave();
    QVERIFY(f.dialog);
    // The message joins a fixed opening with the text the server sent, so the reason for the
    // refusal reaches the user.
    QCOMPARE(f.toast(), QStringLiteral("Couldn't save the settings: The configuration changed on the server"));
    const Json body = f.puts().front();
    // Missing keys go as their empty forms; another mode as "targets"; the edited person went last.
    QCOMPARE(body["defaults"], Json::object());
    QCOMPARE(body["statusEnabled"], Json(false));
    QCOMPARE(body["statusMode"], Json("targets"));
    // u2's stored entry comes first and the new entry of u3 follows it.
    QCOMPARE(body["members"].size(), std::size_t(2));
    QCOMPARE(jsonQText(body["members"][1]),
             jsonQText(Json{{"userId", "u3"}, {"roleIds", Json::array()}, {"overrides", Json{{"createTasks", false}}}}));
    // What was sent is still in the working copy, so the user can save again without repeating the
    // edits.
    QCOMPARE(jsonQText(f.dialog->workingCopy()["members"]), jsonQText(body["members"]));
}

// A change made elsewhere is announced, not loaded by itself, since loading would throw away
// unsaved edits. The event must name this dialog's group: g2 leaves it alone, g1 raises the flag
// and shows the notice.
void TestGroupGovernance::remoteChangesOfThisGroupOnly() {
    GovFixture f;
    QVERIFY(f.open(governanceDocument(baseConfig())));
    auto &c = *f.rig.controller;
    c._onRealtimeEvent(ApiEvent{QStringLiteral("group-policy:updated"), Json{{"groupId", "g2"}}, std::nullopt}, c.sessionEpoch());
    f.ui.settle();
    QVERIFY(!f.dialog->remoteChanges());
    QVERIFY(!f.find(QStringLiteral("config-remote-changed")));
    c._onRealtimeEvent(ApiEvent{QStringLiteral("group-policy:updated"), Json{{"groupId", "g1"}}, std::nullopt}, c.sessionEpoch());
    f.ui.settle();
    QVERIFY(f.dialog->remoteChanges());
    QVERIFY(f.find(QStringLiteral("config-remote-changed")));
    // "Reload" drops the edits and the flag; typed credits give way to the reloaded ones.
    f.dialog->defaultValueField()->setText(QStringLiteral("42"));
    f.dialog->selectTab(QStringLiteral("states"));
    // Switches the status rules off in the working copy. Together with the typed 42 this gives the
    // reload two edits to discard, one in the copy and one still in a text field.
    f.press(QStringLiteral("config-status"));
    QCOMPARE(f.dialog->workingCopy()["statusEnabled"], Json(false));
    f.rig.server.enqueueFor("GET", "/api/groups/g1/configuration", ok(governanceDocument(baseConfig(), Json{{"revision", 8}})));
    f.press(QStringLiteral("config-reload"));
    QVERIFY(QTest::qWaitFor([&] { f.ui.settle(); return !f.dialog->loading(); }, 5000));
    QVERIFY(!f.dialog->remoteChanges());
    // Both edits are gone: the switch is back to the stored value and the field shows 5 in place
    // of 42.
    QCOMPARE(f.dialog->workingCopy()["statusEnabled"], Json(true));
    QCOMPARE(f.dialog->defaultValueField()->text(), QStringLiteral("5"));
    // The reloaded revision replaces the old one, so the next save is measured against 8 and not
    // 7.
    QCOMPARE((*f.dialog->document())["revision"], Json(8));
}

// The two modes name their rules differently: a target rule by a status, such as s1, and a
// transition rule by a pair, such as $new>s2. Rules of one mode mean nothing in the other, so a
// confirmed change empties them for the defaults, the roles and the people, while a declined one
// leaves all as it was.
void TestGroupGovernance::statusModeChangeClearsEveryState() {
    GovFixture f;
    QVERIFY(f.open(governanceDocument(baseConfig())));
    f.dialog->selectTab(QStringLiteral("states"));
    // Declined: nothing changes.
    auto declined = f.dialog->_changeStatusMode(QStringLiteral("transitions"));
    f.ui.advanceMs(300);
    f.press(QStringLiteral("mv-confirm-cancel"));
    f.ui.advanceMs(300);
    QCOMPARE(f.dialog->workingCopy()["statusMode"], Json("targets"));
    // The call is not waited for: it cannot end before the confirmation is answered, and that
    // happens with the press below.
    auto confirmed = f.dialog->_changeStatusMode(QStringLiteral("transitions"));
    f.ui.advanceMs(300);
    f.press(QStringLiteral("mv-confirm-ok"));
    f.ui.advanceMs(300);
    const Json &w = f.dialog->workingCopy();
    QCOMPARE(w["statusMode"], Json("transitions"));
    // The defaults had no "states" before and now hold an empty one. The role next to it stays, as
    // do the other rules of the role and the person.
    QCOMPARE(jsonQText(w["defaults"]), jsonQText(Json{{"role", "editor"}, {"states", Json::object()}}));
    QCOMPARE(jsonQText(w["roles"][0]["rules"]), jsonQText(Json{{"role", "admin"}, {"states", Json::object()}}));
    QCOMPARE(jsonQText(w["members"][0]["overrides"]), jsonQText(Json{{"states", Json::object()}}));
    // Transitions: "New task" and each status, each with a row per status.
    QVERIFY(f.find(QStringLiteral("state-from-$new")));
    QVERIFY(f.find(QStringLiteral("state-from-s1")));
    QVERIFY(f.find(QStringLiteral("state-from-s2")));
    // The trash status is no starting point for a transition, so it gets no heading.
    QVERIFY(!f.find(QStringLiteral("state-from-trash")));
    // The card of "New task" is opened first, then the row for its step to s2 is looked up.
    f.openCard(QStringLiteral("state-from-$new"));
    QVERIFY(f.find(QStringLiteral("state-rule-defaults-$new>s2")));
}

// Deletes one of two roles held by the same person and checks that its id leaves the person's list
// while the other role and the personal exceptions stay. An id left behind would point to a role
// that no longer exists.
void TestGroupGovernance::deleteRoleStripsItsId() {
    GovFixture f;
    Json config = baseConfig();
    config["roles"].push_back(Json{{"id", "r2"}, {"name", "Guest"}, {"rules", Json::object()}});
    // r2 stands before r1 here but after it in the list of roles, so a removal by position instead
    // of by id would take the wrong one.
    config["members"][0]["roleIds"] = Json::array({"r2", "r1"});
    QVERIFY(f.open(governanceDocument(config)));
    f.dialog->selectTab(QStringLiteral("roles"));
    QVERIFY(f.find(QStringLiteral("role-card-r1")));
    // The argument is the position in the list of roles, so 0 is r1. The role is deleted only once
    // the confirmation below is accepted.
    auto remove = f.dialog->_deleteRole(0);
    f.ui.advanceMs(300);
    f.press(QStringLiteral("mv-confirm-ok"));
    f.ui.advanceMs(300);
    const Json &w = f.dialog->workingCopy();
    QCOMPARE(w["roles"].size(), std::size_t(1));
    QCOMPARE(w["roles"][0]["id"], Json("r2"));
    QCOMPARE(jsonQText(w["members"][0]["roleIds"]), jsonQText(Json::array({"r2"})));
    QCOMPARE(jsonQText(w["members"][0]["overrides"]), jsonQText(baseConfig()["members"][0]["overrides"]));
    QVERIFY(!f.find(QStringLiteral("role-card-r1")));
}

// Settings and group are stored by two separate writes. An owner who may not manage the
// configuration sees no tabs, and a save sends the group's write alone, and only if the switch was
// changed.
void TestGroupGovernance::ownerWithoutManageSendsGroupWriteOnly() {
    GovFixture f;
    // The demo's kind of document: no config, so nothing but the owner's switch can change.
    QVERIFY(f.open(governanceDocument(Json(), Json{{"canManage", false}, {"credits", Json{{"enabled", false}, {"defaultValue", 0}, {"timeZone", "America/Bogota"}}}})));
    QVERIFY(!f.dialog->canManage());
    QVERIFY(!f.find(QStringLiteral("config-tabs")));
    f.press(QStringLiteral("config-save"));
    f.settleSave();
    // Nothing was changed, so a save sends nothing at all. The dialog stays open, which the next
    // press depends on.
    QCOMPARE(f.rig.server.requestCount(), 0);
    f.press(QStringLiteral("config-subcategories"));
    // The value is optional, so it can tell a switch that was set from one without a value.
    QCOMPARE(f.dialog->subcategories(), std::optional<bool>(true));
    f.rig.server.enqueueFor("PUT", "/api/groups/g1", ok(Json{{"id", "g1"}, {"userId", "u1"}, {"title", "Group"},
                                                            {"focusSubcategoriesEnabled", true},
                                                            {"updatedAt", "2026-01-02T00:00:00.000Z"}}));
    f.press(QStringLiteral("config-save"));
    f.settleSave();
    // The write of the configuration must be absent, since this user has no right to it.
    QVERIFY(f.puts().isEmpty());
    const QList<RecordedRequest> writes = f.rig.requestsTo("PUT", "/api/groups/g1");
    QCOMPARE(writes.size(), 1);
    QCOMPARE(parseJson(writes.front().body)["focusSubcategoriesEnabled"], Json(true));
}

// A save with both kinds of change stores the configuration, reads it again and then writes the
// group. Here the last step fails, so half of the save is already on the server. The dialog must
// keep the other half and take over the new revision, or the second attempt would be refused.
void TestGroupGovernance::storedConfigurationThenFailedGroupWrite() {
    GovFixture f;
    QVERIFY(f.open(governanceDocument(baseConfig())));
    f.press(QStringLiteral("config-subcategories"));
    // The replies follow the order of a save: the configuration is stored as revision 8, read
    // again, and then the group's write fails.
    f.rig.server.enqueueFor("PUT", "/api/groups/g1/configuration", ok(Json{{"groupId", "g1"}, {"revision", 8}}));
    f.rig.server.enqueueFor("GET", "/api/groups/g1/configuration", ok(governanceDocument(baseConfig(), Json{{"revision", 8}})));
    f.rig.server.enqueueFor("PUT", "/api/groups/g1", failure(422, QStringLiteral("Group write failed")));
    f.press(QStringLiteral("config-save"));
    f.settleSave();
    QVERIFY(f.dialog);
    QVERIFY(f.toast().startsWith(QStringLiteral("Couldn't save the settings")));
    // The stored revision is held, the switch stays on: saving again is not refused as stale.
    QCOMPARE((*f.dialog->document())["revision"], Json(8));
    QCOMPARE(f.dialog->subcategories(), std::optional<bool>(true));
    // Replies for the second attempt, in which all three steps succeed and the revision goes from
    // 8 to 9.
    f.rig.server.enqueueFor("PUT", "/api/groups/g1/configuration", ok(Json{{"groupId", "g1"}, {"revision", 9}}));
    f.rig.server.enqueueFor("GET", "/api/groups/g1/configuration", ok(governanceDocument(baseConfig(), Json{{"revision", 9}})));
    f.rig.server.enqueueFor("PUT", "/api/groups/g1", ok(Json{{"id", "g1"}, {"userId", "u1"}, {"title", "Group"},
                                                            {"focusSubcategoriesEnabled", true},
                                                            {"updatedAt", "2026-01-02T00:00:00.000Z"}}));
    f.press(QStringLiteral("config-save"));
    f.settleSave();
    // Prints the toast on failure, because the message there says why the second save did not go
    // out.
    QVERIFY2(f.puts().size() == 2, qPrintable(f.toast()));
    // Revision 7 would be stale now: the first attempt raised the stored one to 8 before it
    // failed.
    QCOMPARE(f.puts().at(1)["expectedRevision"], Json(8));
    // One failed and one successful group write. The two configuration writes go to a longer path
    // and are not counted here.
    QCOMPARE(f.rig.requestsTo("PUT", "/api/groups/g1").size(), 2);
    QVERIFY(!f.dialog);
}

// A document may come without credits. The fields then show 0 and America/Bogota, and a save sends
// these together with "enabled" off, so the stored configuration becomes complete.
void TestGroupGovernance::documentWithoutCredits() {
    GovFixture f;
    Json config = baseConfig();
    config.erase("credits");
    QVERIFY(f.open(governanceDocument(config)));
    QCOMPARE(f.dialog->defaultValueField()->text(), QStringLiteral("0"));
    QCOMPARE(f.dialog->timeZoneField()->text(), QStringLiteral("America/Bogota"));
    f.rig.server.enqueueFor("PUT", "/api/groups/g1/configuration", ok(Json{{"groupId", "g1"}, {"revision", 8}}));
    f.rig.server.enqueueFor("GET", "/api/groups/g1/configuration", ok(governanceDocument(config, Json{{"revision", 8}})));
    f.press(QStringLiteral("config-save"));
    f.settleSave();
    QCOMPARE(f.puts().size(), 1);
    QCOMPARE(jsonQText(f.puts().front()["credits"]),
             jsonQText(Json{{"enabled", false}, {"defaultValue", 0}, {"timeZone", "America/Bogota"}}));
}

// An id made from the clock alone would be the same for both new roles. Roles are assigned and
// removed by id, so a shared one would make the two impossible to tell apart.
void TestGroupGovernance::rolesMadeInOneTickGetTheirOwnIds() {
    GovFixture f;
    QVERIFY(f.open(governanceDocument(baseConfig())));
    f.dialog->selectTab(QStringLiteral("roles"));
    // The rig's clock does not move between the two presses.
    f.press(QStringLiteral("role-add"));
    f.press(QStringLiteral("role-add"));
    // A copy of the list, with the stored role r1 at index 0 and the two new ones after it.
    const Json roles = f.dialog->workingCopy()["roles"];
    QCOMPARE(roles.size(), std::size_t(3));
    QVERIFY(roles[1]["id"] != roles[2]["id"]);
    QVERIFY(roles[1]["id"].get<std::string>().starts_with("role-"));
    QCOMPARE(roles[2]["name"], Json("New role"));
}

// Follows the counter of built person cards through three changes: a default that no summary
// mentions, a default that alters one summary, and a role given to a person. A card must be built
// again when its content changes and left alone otherwise.
void TestGroupGovernance::personCardsRebuildOnlyWhenTheyChange() {
    GovFixture f;
    QVERIFY(f.open(governanceDocument(baseConfig())));
    f.dialog->selectTab(QStringLiteral("roles"));
    const int built = f.dialog->personCardBuilds();
    QCOMPARE(built, 2); // u2 and u3; the owner is never listed
    auto *scope = f.find<MvTextLabel>(QStringLiteral("person-u3-scope"));
    QVERIFY(scope);
    // u3 has no entry of its own, so this line comes from the defaults alone: the role "editor",
    // and no status allowed while the status rules are on.
    QCOMPARE(scope->text(), QStringLiteral("sees all tasks · can create · edits all · statuses: none · sprints: all"));
    // A default the summaries do not show: no person card is built again.
    f.openCard(QStringLiteral("rules-defaults"));
    f.choose(QStringLiteral("rule-defaults-manageTaskTrash"), QStringLiteral("true"));
    // Still 2: the rule is stored in the working copy, but no person's line mentions it.
    QCOMPARE(f.dialog->personCardBuilds(), built);
    QCOMPARE(f.dialog->workingCopy()["defaults"]["manageTaskTrash"], Json(true));
    // The default access level shows on both people.
    f.choose(QStringLiteral("rule-defaults-role"), QStringLiteral("viewer"));
    QCOMPARE(f.dialog->personCardBuilds(), built + 1); // u2 takes "admin" from the role
    QCOMPARE(f.find<MvTextLabel>(QStringLiteral("person-u3-scope"))->text(),
             QStringLiteral("sees all tasks · can't create tasks · can't edit · sprints: sees all, can't work in them"));
    // A role chip edits the member entry and moves it last.
    f.openCard(QStringLiteral("person-u3"));
    // Gives r1 to u3, who had no member entry. The entry is created at the end of the list with
    // this one role.
    f.press(QStringLiteral("person-u3-role-r1"));
    const Json members = f.dialog->workingCopy()["members"];
    QCOMPARE(members.back()["userId"], Json("u3"));
    QCOMPARE(jsonQText(members.back()["roleIds"]), jsonQText(Json::array({"r1"})));
}

// Scope lines are kept from one rebuild to the next while what they are read from stays; after each
// kind of change every person's line is the one worked out afresh.
void TestGroupGovernance::scopeLinesFollowEveryChange() {
    GovFixture f;
    Json config = baseConfig();
    // The first entry for u3 limits the person to their own tasks. The repeated entry and the
    // plain string added next are there to be tolerated when the list is read.
    config["members"].push_back(Json{{"userId", "u3"}, {"roleIds", Json::array()}, {"overrides", Json{{"viewOwnTasksOnly", true}}}});
    config["members"].push_back(Json{{"userId", "u3"}, {"overrides", Json{{"editOwnTasksOnly", true}}}}); // never read
    config["members"].push_back("not an entry");
    QVERIFY(f.open(governanceDocument(config)));
    f.dialog->selectTab(QStringLiteral("roles"));
    // Reads the lines as the cards show them. A label that is not there gives "missing", so the
    // comparison fails with both texts instead of stopping on a null pointer.
    const auto lines = [&] {
        QStringList shown;
        for (const QString &id : {QStringLiteral("u2"), QStringLiteral("u3")}) {
            auto *scope = f.find<MvTextLabel>(QStringLiteral("person-") + id + QStringLiteral("-scope"));
            shown << (scope ? scope->text() : QStringLiteral("missing"));
        }
        return shown;
    };
    // Works the lines out from the current working copy at the moment of the call, as the measure
    // for what the cards show.
    const auto fresh = [&] {
        return QStringList{f.dialog->_scopeSummary(QStringLiteral("u2")), f.dialog->_scopeSummary(QStringLiteral("u3"))};
    };
    QCOMPARE(lines(), fresh());
    QVERIFY(lines()[1].contains(QStringLiteral("own")));

    // One person's exception: that line changes, the other card stays, the extra entries go.
    const int built = f.dialog->personCardBuilds();
    // Empties u3's exceptions. The list held four entries (u2, u3 twice, and a string) and is
    // written back with two, one for each person.
    f.dialog->_updateMember(QStringLiteral("u3"), Json{{"overrides", Json::object()}});
    f.ui.settle();
    QCOMPARE(lines(), fresh());
    // The same line as for a person with no entry at all: empty exceptions change nothing.
    QCOMPARE(lines()[1], QStringLiteral("sees all tasks · can create · edits all · statuses: none · sprints: all"));
    // One card more than before: u3's was built again and u2's was kept.
    QCOMPARE(f.dialog->personCardBuilds(), built + 1);
    QCOMPARE(f.dialog->workingCopy()["members"].size(), std::size_t(2));

    // A role's rules: the person holding it follows.
    const QString before = lines()[0];
    // Changes the rules inside r1 and not u2's own entry. The line of u2 must follow anyway,
    // because u2 holds that role.
    Json roles = f.dialog->_roles();
    roles[0]["rules"] = Json{{"role", "editor"}, {"viewOwnTasksOnly", true}};
    f.dialog->_setRoles(roles);
    f.ui.settle();
    QCOMPARE(lines(), fresh());
    QVERIFY(lines()[0] != before);

    // The statuses a line names, and the server's own line for a person.
    f.dialog->setWorking("statusEnabled", Json(false));
    f.ui.settle();
    QCOMPARE(lines(), fresh());
    // The current working copy serves as the configuration, so the scopes list is the one new
    // source for the lines.
    Json document = governanceDocument(f.dialog->workingCopy(),
                                       Json{{"scopes", Json::array({Json{{"userId", "u3"}, {"groupMember", false}, {"summary", "Left"}}})}});
    f.dialog->applyLoaded(document, 0, false);
    f.ui.settle();
    QCOMPARE(lines(), fresh());
    // The server's summary takes the place of the line worked out here.
    QCOMPARE(lines()[1], QStringLiteral("Left"));
}

// The same rows edit the defaults, a role or a person, depending on the scope picked. The scope is
// a string, "defaults", "role:<id>" or "user:<id>", and is part of the row names, so after a
// change of scope a row has to be looked up by its new name.
void TestGroupGovernance::statesTabEditsTheScopeRules() {
    GovFixture f;
    QVERIFY(f.open(governanceDocument(baseConfig())));
    f.dialog->selectTab(QStringLiteral("states"));
    // Targets: one heading per category with statuses; the trash status has no row.
    QVERIFY(f.find(QStringLiteral("state-rule-defaults-s1")));
    QVERIFY(!f.find(QStringLiteral("state-rule-defaults-trash")));
    f.choose(QStringLiteral("state-scope"), QStringLiteral("role:r1"));
    QCOMPARE(f.dialog->rulesScope(), QStringLiteral("role:r1"));
    // The stored rule of r1 allows s1, so the select of that row starts at "true".
    QCOMPARE(f.find<MvSelect>(QStringLiteral("state-rule-role:r1-s1"))->value().toString(), QStringLiteral("true"));
    // The empty value means "no rule": the key is removed, so the role has no opinion on s1.
    // Storing false would deny it instead.
    f.choose(QStringLiteral("state-rule-role:r1-s1"), QString());
    QVERIFY(!f.dialog->workingCopy()["roles"][0]["rules"]["states"].contains("s1"));
    // A person without an entry gets one with no roles.
    f.choose(QStringLiteral("state-scope"), QStringLiteral("user:u3"));
    // The first rule for u3 creates the member entry, with an empty list of roles next to the
    // exception.
    f.choose(QStringLiteral("state-rule-user:u3-s2"), QStringLiteral("false"));
    QCOMPARE(jsonQText(f.dialog->workingCopy()["members"].back()),
             jsonQText(Json{{"userId", "u3"}, {"roleIds", Json::array()}, {"overrides", Json{{"states", Json{{"s2", false}}}}}}));
    // The owner is never a scope; a deleted role's scope falls back to the default.
    auto *scopes = f.find<MvSelect>(QStringLiteral("state-scope"));
    f.dialog->setRulesScope(QStringLiteral("role:gone"));
    // A scope that names no existing role must not stay selected, because its rows would have
    // nowhere to write.
    QCOMPARE(f.dialog->rulesScope(), QStringLiteral("defaults"));
    Q_UNUSED(scopes);
}

// The shortest way through the switch back to simple sharing: load a group with no people to
// decide on, review, confirm. It checks the request sent and that the flow reports true to its
// caller.
void TestGroupGovernance::simpleSharingFlow() {
    GovFixture f;
    f.rig.server.enqueueFor("GET", "/api/groups/g1/advanced-permissions",
                            ok(Json{{"groupId", "g1"}, {"enabled", true}, {"simple", Json{{"members", Json::array()}}}}));
    // Held by a shared pointer because the flow ends later, during the waits below, and writes its
    // answer then.
    auto result = std::make_shared<bool>(false);
    // Started without waiting: the flow ends only when its dialog is confirmed, which this same
    // function does further down.
    detach(captureInto(showSimpleSharingFlow(f.ui.root.get(), f.rig.controller.get(), groupRow(QStringLiteral("g1"))), result));
    QVERIFY(QTest::qWaitFor([&] { f.ui.settle(); auto *d = f.ui.root->findChild<SimpleSharingDialog *>(); return d && !d->loading(); }, 5000));
    f.ui.advanceMs(400);
    auto *dialog = f.ui.root->findChild<SimpleSharingDialog *>();
    QVERIFY(dialog && !dialog->loadFailed());
    // With no people there is nothing left to decide, so an empty list counts as fully chosen and
    // the review can be opened.
    QVERIFY(dialog->allChosen());
    f.press(QStringLiteral("simple-review-button"));
    QCOMPARE(f.ui.root->findChild<MvTextLabel *>(QStringLiteral("simple-summary"))->text(), QStringLiteral("Staying 0 · Leaving 0"));
    f.rig.server.enqueueFor("POST", "/api/groups/g1/advanced-permissions",
                            ok(Json{{"groupId", "g1"}, {"enabled", false}}));
    f.press(QStringLiteral("simple-confirm"));
    // Becomes true when the flow has ended with success. A flow that was cancelled would leave it
    // false and let the wait run out.
    QVERIFY(QTest::qWaitFor([&] { f.ui.settle(); return *result; }, 5000));
    QVERIFY(*result);
    const QList<RecordedRequest> posts = f.rig.requestsTo("POST", "/api/groups/g1/advanced-permissions");
    QCOMPARE(posts.size(), 1);
    // The list of decisions is sent even when it is empty, together with the explicit
    // confirmation.
    QCOMPARE(jsonQText(parseJson(posts.front().body)),
             jsonQText(Json{{"action", "simple"}, {"confirm", true}, {"decisions", Json::array()}}));
}

// Covers two ways the final request can fail. If the list of people has changed, the dialog loads
// it again, returns to the choices and keeps those already made. On another failure it stays on
// the review, so that the user can confirm again.
void TestGroupGovernance::simpleSharingStaleKeepsChoices() {
    GovFixture f;
    // Builds a person whose access would widen, with the key that ties a choice to that person
    // across a reload.
    const auto member = [](const char *key, const char *role) {
        return Json{{"key", key}, {"email", std::string(key) + "@example.com"}, {"currentRole", role},
                    {"after", "sees everything"}, {"widens", true}};
    };
    f.rig.server.enqueueFor("GET", "/api/groups/g1/advanced-permissions",
                            ok(Json{{"simple", Json{{"members", Json::array({member("a", "editor"), member("b", "owner")})}}}}));
    detach(showSimpleSharingFlow(f.ui.root.get(), f.rig.controller.get(), groupRow(QStringLiteral("g1"))));
    QVERIFY(QTest::qWaitFor([&] { f.ui.settle(); auto *d = f.ui.root->findChild<SimpleSharingDialog *>(); return d && !d->loading(); }, 5000));
    f.ui.advanceMs(400);
    auto *dialog = f.ui.root->findChild<SimpleSharingDialog *>();
    // The select cannot show "owner", so the weakest level is proposed and not a stronger one.
    QCOMPARE(dialog->level(QStringLiteral("b")), QStringLiteral("viewer")); // not one of the four
    QVERIFY(f.ui.root->findChild<QWidget *>(QStringLiteral("simple-widens-a")));
    f.press(QStringLiteral("simple-keep-a"));
    f.press(QStringLiteral("simple-remove-b"));
    // A person who leaves gets no wider access, so the warning goes with the choice. For the one
    // who stays, the select for the level appears.
    QVERIFY(!f.ui.root->findChild<QWidget *>(QStringLiteral("simple-widens-b")));
    QVERIFY(f.ui.root->findChild<MvSelect *>(QStringLiteral("simple-level-a")));
    f.press(QStringLiteral("simple-review-button"));
    QVERIFY(dialog->reviewing());
    // An earlier message of the controller is not this failure's.
    f.rig.server.enqueueFor("POST", "/api/groups/g1/advanced-permissions",
                            FakeResponse::json(409, jsonBytes(Json{{"success", false}, {"error", "Members changed"},
                                                                   {"code", "ADVANCED_SIMPLE_STALE"}})));
    // The list as loaded again: the same two people and a new one, c.
    f.rig.server.enqueueFor("GET", "/api/groups/g1/advanced-permissions",
                            ok(Json{{"simple", Json{{"members", Json::array({member("a", "editor"), member("b", "owner"), member("c", "viewer")})}}}}));
    f.press(QStringLiteral("simple-confirm"));
    // All three conditions are needed: the request has ended, the reload has ended, and the new
    // list has arrived.
    QVERIFY(QTest::qWaitFor([&] { f.ui.settle(); return !dialog->applying() && !dialog->loading() && dialog->members().size() == 3; }, 5000));
    QVERIFY(!dialog->reviewing());
    QCOMPARE(dialog->notice(), std::optional<QString>(QStringLiteral("The list of people changed. We reloaded it: please review it again.")));
    // Choices are found again by key, so a and b keep theirs. c has none, and until one is made
    // the choice is not complete.
    QCOMPARE(dialog->decision(QStringLiteral("a")), std::optional(SimpleSharingDialog::Decision::keep));
    QCOMPARE(dialog->decision(QStringLiteral("b")), std::optional(SimpleSharingDialog::Decision::remove));
    QVERIFY(!dialog->decision(QStringLiteral("c")));
    QVERIFY(!dialog->allChosen());
    f.press(QStringLiteral("simple-remove-c"));
    f.press(QStringLiteral("simple-review-button"));
    f.rig.server.enqueueFor("POST", "/api/groups/g1/advanced-permissions", failure(422, QStringLiteral("Server down")));
    f.press(QStringLiteral("simple-confirm"));
    QVERIFY(QTest::qWaitFor([&] { f.ui.settle(); return !dialog->applying(); }, 5000));
    const QList<RecordedRequest> posts = f.rig.requestsTo("POST", "/api/groups/g1/advanced-permissions");
    // A person who stays is sent with a role, and one who leaves without. The last request is
    // read, since the refused one is in the record too.
    QCOMPARE(jsonQText(parseJson(posts.back().body)["decisions"]),
             jsonQText(Json::array({Json{{"key", "a"}, {"keep", true}, {"role", "editor"}}, Json{{"key", "b"}, {"keep", false}},
                                    Json{{"key", "c"}, {"keep", false}}})));
    QCOMPARE(f.toast(), QStringLiteral("Could not switch to simple sharing: Server down"));
    // No return to the choices here: the list did not change, so the review is still valid.
    QVERIFY(dialog->reviewing());
}

// The section decides nothing itself: its switch calls one of two callbacks, and the caller builds
// it anew with the resulting state. The two flags say whether this user may switch and whether a
// change is under way, and both can lock the switch.
void TestGroupGovernance::advancedSection() {
    bool on = false, off = false;
    // Declared before the sections, so they are destroyed first and take themselves off this root.
    // In the other order the root would delete widgets that live on the stack.
    UiTestEnv ui;
    const AdvancedPermissionsState enabled = *AdvancedPermissionsState::fromJson(Json{{"enabled", true}}, QStringLiteral("g1"));
    const AdvancedPermissionsState disabled = *AdvancedPermissionsState::fromJson(Json{{"enabled", false}}, QStringLiteral("g1"));
    AdvancedPermissionsSection owner(enabled, true, false, [&] { on = true; }, [&] { off = true; }, ui.root.get());
    owner.findChild<MvSwitch *>(QStringLiteral("advanced-switch"))->activate();
    QVERIFY(off && !on);
    // Turning it off only asks the caller: the section still shows "on".
    QVERIFY(owner.findChild<MvSwitch *>(QStringLiteral("advanced-switch"))->value());
    // A running change locks the switch for the owner too, but the note about the owner is not
    // shown, since that is not the reason.
    AdvancedPermissionsSection busy(disabled, true, true, [&] { on = true; }, {}, ui.root.get());
    QVERIFY(!busy.switchEnabled());
    QVERIFY(!busy.findChild<QWidget *>(QStringLiteral("advanced-owner-note")));
    AdvancedPermissionsSection other(disabled, false, false, [&] { on = true; }, {}, ui.root.get());
    QVERIFY(!other.switchEnabled());
    QVERIFY(other.findChild<QWidget *>(QStringLiteral("advanced-owner-note")));
    // The note belongs to the "off" state. With the feature already on, a user who may not switch
    // it does not get the note.
    AdvancedPermissionsSection otherOn(enabled, false, false, {}, {}, ui.root.get());
    QVERIFY(!otherOn.findChild<QWidget *>(QStringLiteral("advanced-owner-note")));
    QVERIFY(!on);
}

// Checks how the period and the chosen people become a query, and that a late reply to an older
// query does not replace the newer result.
void TestGroupGovernance::performanceQueryAndLatestReply() {
    GovFixture f;
    // One id is a number and its person has no name. Ids are handled as text, so this person
    // appears as "2" in the control's name and in the query.
    const Json filters{{"people", Json::array({Json{{"id", "p1"}, {"name", "Pia"}}, Json{{"id", 2}, {"email", "two@example.com"}}})},
                       {"sprints", Json::array({Json{{"id", "sp1"}, {"name", "Sprint one"}}})}};
    f.rig.server.enqueueFor("GET", "/api/groups/g1/performance",
                            ok(Json{{"summary", Json{{"completedTasks", 0}}}, {"filters", filters}}));
    QPointer<GroupPerformanceDialog> dialog;
    ZidurezController *controller = f.rig.controller.get();
    MvDialogRoute::open(f.ui.root.get(), [&](MvDialogRoute &) -> QWidget * {
        dialog = new GroupPerformanceDialog(controller, groupRow(QStringLiteral("g1")));
        return dialog;
    });
    QVERIFY(QTest::qWaitFor([&] { f.ui.settle(); return dialog && !dialog->loading(); }, 5000));
    f.ui.advanceMs(400);
    // Start before end: the period runs from 30 days ago up to now.
    const QList<RecordedRequest> first = f.rig.requestsTo("GET", "/api/groups/g1/performance");
    QCOMPARE(first.size(), 1);
    const DateTime now = f.rig.clock.now();
    // The dates are whole days in UTC, taken from the first ten characters of the ISO text. With
    // the clock at 2026-03-31 the start would be 2026-03-01.
    const QString end = now.toUtc().toIso8601String().left(10);
    const QString start = now.add(-std::chrono::hours(24 * 30)).toUtc().toIso8601String().left(10);
    QVERIFY2(first.front().target.endsWith(("?start=" + start + "&end=" + end).toUtf8()), first.front().target);
    // No completed task shows the empty message, and the filters are offered all the same, since
    // they came with the reply.
    QVERIFY(dialog->findChild<QWidget *>(QStringLiteral("performance-empty")));
    QVERIFY(dialog->findChild<MvSelect *>(QStringLiteral("performance-sprint")));
    // No filter is set yet, so there is nothing to clear.
    QVERIFY(!dialog->findChild<QWidget *>(QStringLiteral("performance-clear")));
    // The same period again: no request.
    dialog->setDays(30);
    QCOMPARE(f.rig.requestsTo("GET", "/api/groups/g1/performance").size(), 1);
    // An older filter's reply arriving last is dropped.
    FakeResponse slow = ok(Json{{"summary", Json{{"completedTasks", 1}}}});
    // Holds the first reply back for half a second, so the second request, sent right after it, is
    // answered first.
    slow.headDelayMs = 500;
    f.rig.server.enqueueFor("GET", "/api/groups/g1/performance", slow);
    f.rig.server.enqueueFor("GET", "/api/groups/g1/performance",
                            ok(Json{{"summary", Json{{"completedTasks", 2}}}, {"people", Json::array({Json{{"name", "Pia"}, {"count", 2.7}, {"credits", 1}}})},
                                    {"unassigned", Json::array({1, 2})}}));
    f.press(QStringLiteral("performance-person-p1"));
    f.press(QStringLiteral("performance-person-2"));
    QVERIFY(QTest::qWaitFor([&] { f.ui.settle(); return f.rig.requestsTo("GET", "/api/groups/g1/performance").size() == 3 && !dialog->loading(); }, 5000));
    // Waits in real time, longer than the delay of the slow reply. Without this the check below
    // would pass simply because that reply had not arrived yet.
    QTest::qWait(700);
    f.ui.settle();
    // 2 comes from the second query. A value of 1 would mean that the late reply had overwritten
    // it.
    QCOMPARE((*dialog->data())["summary"]["completedTasks"], Json(2));
    QCOMPARE(dialog->selectedPeople(), (QStringList{"p1", "2"}));
    // The ids are joined with a comma, which appears as %2C in the query.
    QVERIFY(f.rig.requestsTo("GET", "/api/groups/g1/performance").back().target.contains("people=p1%2C2"));
    // The list of unassigned work is shown by its length, here two.
    QCOMPARE(dialog->findChild<MvTextLabel *>(QStringLiteral("performance-unassigned"))->text(), QStringLiteral("Unassigned · 2 closures"));
    // The label has no name to look it up by, so the texts are searched. The count 2.7 must show
    // as 2, and a single credit takes the singular.
    bool stats = false;
    for (MvTextLabel *label : dialog->findChildren<MvTextLabel *>())
        stats = stats || label->text() == QStringLiteral("2 closures · 1 credit");
    QVERIFY(stats);
    // Clearing keeps the period.
    f.rig.server.enqueueFor("GET", "/api/groups/g1/performance", ok(Json::object()));
    f.press(QStringLiteral("performance-clear"));
    QVERIFY(QTest::qWaitFor([&] { f.ui.settle(); return !dialog->loading(); }, 5000));
    // The chosen people are gone, while the period of 30 days is not part of what is cleared.
    QVERIFY(dialog->selectedPeople().isEmpty());
    QCOMPARE(dialog->days(), 30);
}

// Each row gives the credits per day, the day to look at and the bar expected for it. Every day
// has an equal slot of the width, and its bar is centred in it. A null rectangle means that no bar
// is drawn.
void TestGroupGovernance::dailyCreditBars_data() {
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<int>("index");
    QTest::addColumn<QRectF>("bar");
    // 100 wide, 96 high: the drawing area of the dialog is 96 high.
    QTest::newRow("one day: at most 10 wide, full height") << QList<double>{5} << 0 << QRectF(45, 1, 10, 94);
    // The slots are 100 / 50 = 2 wide, so day 1 reaches from 2 to 4 and the smallest width fills
    // it completely.
    QTest::newRow("fifty days: at least 2 wide") << QList<double>(50, 4) << 1 << QRectF(2, 1, 2, 94);
    // Two slots of 50: the second has its centre at 75, and a bar 10 wide starts at 70. Its share
    // of the height, 94 / 1000 = 0.094, is raised to 2 and stands on 95, so it starts at 93.
    QTest::newRow("tiny value against a large peak: 2 high") << QList<double>{1000, 1} << 1 << QRectF(70, 93, 10, 2);
    QTest::newRow("zero draws nothing") << QList<double>{3, 0} << 1 << QRectF();
    QTest::newRow("negative draws nothing") << QList<double>{3, -2} << 1 << QRectF();
    // The peak never falls below 1, so the heights are not divided by zero.
    QTest::newRow("all zero: peak 1, no bar") << QList<double>{0, 0} << 0 << QRectF();
}

// Compares the computed rectangle, then paints for real and probes single pixels for the lines
// that are drawn whatever the values are.
void TestGroupGovernance::dailyCreditBars() {
    QFETCH(QList<double>, values);
    QFETCH(int, index);
    QFETCH(QRectF, bar);
    auto days = std::make_shared<std::vector<DailyCredit>>();
    // Starts at 1 and not at the first value, as the chart does for days without credits.
    double peak = 1;
    for (double v : values) {
        days->push_back(DailyCredit{QStringLiteral("2026-03-09"), v});
        peak = std::max(peak, v);
    }
    const DailyCreditsPainter painter(days, peak, Qt::red, Qt::gray, Qt::black);
    QCOMPARE(painter.barRect(index, QSizeF(100, 96)), bar);
    QImage image(100, 96, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    painter.paint(p, QSizeF(100, 96));
    p.end();
    // The grid at the top and at mid-height, the baseline at the bottom.
    QVERIFY(image.pixelColor(50, 0) != QColor(Qt::white));
    QVERIFY(image.pixelColor(50, 48) != QColor(Qt::white) || !bar.isNull());
    // The bars end at 95, so the last row of pixels is left to the baseline. The right edge lies
    // beyond the bars in these rows.
    QVERIFY(image.pixelColor(99, 95) != QColor(Qt::white));
    // A new peak changes the height of the bars and needs a repaint. The same list with the same
    // peak and colours does not.
    QVERIFY(painter.shouldRepaint(DailyCreditsPainter(days, peak + 1, Qt::red, Qt::gray, Qt::black)));
    QVERIFY(!painter.shouldRepaint(DailyCreditsPainter(days, peak, Qt::red, Qt::gray, Qt::black)));
}

// The labels are the first, the middle and the last day, and fewer when there are fewer days. It
// also checks how days are shortened and how damaged entries are read.
void TestGroupGovernance::dailyCreditLabels() {
    // Makes n days from 1 March 2026 with no credits. The day is written after a fixed zero, so n
    // must not exceed 9.
    const auto chart = [](int n) {
        std::vector<DailyCredit> days;
        for (int i = 1; i <= n; ++i)
            days.push_back(DailyCredit{QStringLiteral("2026-03-0%1").arg(i), 0});
        return std::make_unique<DailyCreditsChart>(days);
    };
    QCOMPARE(chart(1)->labels(), (QStringList{"03-01"}));
    QCOMPARE(chart(2)->labels(), (QStringList{"03-01", "03-02"}));
    // Five days: positions 0, 2 and 4 are labelled.
    QCOMPARE(chart(5)->labels(), (QStringList{"03-01", "03-03", "03-05"}));
    QCOMPARE(chart(3)->peak(), 1.0);
    // The text is not in the ten-character form of a date, so it is shown whole instead of being
    // cut in the wrong place.
    QCOMPARE(DailyCreditsChart::_short(QStringLiteral("2026-3-9")), QStringLiteral("2026-3-9"));
    // Four entries, two results: a day that is not text and an entry that is not an object are
    // dropped, while credits that are not a number count as 0 and the day is kept.
    const std::vector<DailyCredit> parsed = DailyCredit::parse(
        parseJson(QByteArrayLiteral(R"([{"day":"2026-03-09","personCredits":2.5},{"day":5},7,{"day":"2026-03-10","personCredits":"x"}])")));
    QCOMPARE(parsed, (std::vector<DailyCredit>{{QStringLiteral("2026-03-09"), 2.5}, {QStringLiteral("2026-03-10"), 0}}));
}

namespace {

// Adds a list of shares to the group fixture, loaded before the test begins. After that, requests
// with no queued reply get the same list again, so a refresh that follows a write finds the shares
// unchanged unless a test sets another handler.
struct ShareFixture : GovFixture {
    explicit ShareFixture(Json owned, Json received = Json::array()) {
        rig.server.enqueueFor("GET", "/api/shares", ok(sharesReply(owned, received)));
        waitResult(rig.controller->loadShares());
        rig.server.clearRequests();
        // The lists are captured by value because the handler runs long after the constructor's
        // parameters are gone.
        rig.server.setDefaultHandler([owned, received](const RecordedRequest &) { return ok(sharesReply(owned, received)); });
    }
    // Opens a dialog made by the given function, inside the route's builder. A lambda does not let
    // the compiler work out the type, so callers name it, as in show<GroupShareDialog>. Gives null
    // if the dialog was not made or is already gone.
    template <typename Dialog>
    Dialog *show(std::function<Dialog *()> make) {
        QPointer<Dialog> made;
        MvDialogRoute::open(ui.root.get(), [&](MvDialogRoute &) -> QWidget * {
            made = make();
            return made;
        });
        ui.advanceMs(400);
        return made;
    }
    // Waits for the refresh that follows a write. Testing the loading flag alone would succeed
    // before that refresh had even begun, so a counted refresh is required as well.
    void waitIdle() {
        QVERIFY(QTest::qWaitFor([&] { ui.settle(); return !rig.controller->sharesLoading() && rig.controller->refreshes > 0; }, 3000));
        ui.settle();
    }
};

} // namespace

// The group's share dialog lists active shares of this group alone, sends a change of one of them
// at once, and keeps the access level and the "own tasks" switch of a new share consistent.
void TestGroupGovernance::shareGroupLimits() {
    ShareFixture f(Json::array({shareJson("s1", "u1", "bea@example.com", "group", "g1"),
                                shareJson("s2", "u1", "old@example.com", "group", "g1", "revoked"),
                                shareJson("s3", "u1", "cid@example.com", "group", "g2")}));
    ZidurezController *controller = f.rig.controller.get();
    auto *dialog = f.show<GroupShareDialog>([controller] {
        return new GroupShareDialog(controller, QStringLiteral("group"), QStringLiteral("g1"), QStringLiteral("Launch"));
    });
    QVERIFY(dialog);
    // Of the three shares s2 is revoked and s3 belongs to another group, which leaves s1.
    QCOMPARE(dialog->_shares().size(), std::size_t(1));
    QVERIFY(!f.ui.root->findChild<QWidget *>(QStringLiteral("share-row-s2")));
    Json edited = shareJson("s1", "u1", "bea@example.com", "group", "g1", "active", "editor");
    edited["editOwnTasksOnly"] = true;
    f.rig.server.enqueueFor("PUT", "/api/shares/s1", ok(edited));
    // The switch of an existing share has no save button: activating it sends the request. The
    // wait lasts as long as the dialog marks a share as being changed.
    f.ui.root->findChild<MvSwitch *>(QStringLiteral("share-edit-own-s1"))->activate();
    QVERIFY(QTest::qWaitFor([&] { f.ui.settle(); return !dialog->busyShare(); }, 5000));
    const QList<RecordedRequest> puts = f.rig.requestsTo("PUT", "/api/shares/s1");
    QCOMPARE(puts.size(), 1);
    // The request carries the role together with the switch.
    QCOMPARE(jsonQText(parseJson(puts.front().body)), jsonQText(Json{{"role", "editor"}, {"editOwnTasksOnly", true}}));
    // A new share: a read-only role switches "edit own" off; switching it on selects Edit.
    dialog->setEditOwn(true);
    QCOMPARE(dialog->role(), QStringLiteral("editor"));
    dialog->setRole(QStringLiteral("commenter"));
    QVERIFY(!dialog->editOwn());
    // Blank e-mail: nothing; an invalid one: the error and no request.
    QVERIFY(!f.ui.root->findChild<MvButton *>(QStringLiteral("share-submit"))->isButtonEnabled());
    dialog->emailText()->setText(QStringLiteral("not-an-email"));
    // Calls the submission directly and waits for it to end, so the empty record below proves that
    // no request was made.
    waitResult(dialog->_submit());
    QCOMPARE(dialog->error(), std::optional<QString>(QStringLiteral("Enter a valid email address.")));
    QVERIFY(f.rig.requestsTo("POST", "/api/shares").isEmpty());
}

// A document holds no tasks, so the limits to "own tasks" are neither offered nor sent. The second
// half shares it again with a person who already has access.
void TestGroupGovernance::shareDocumentAndResharing() {
    const Json active = shareJson("s1", "u1", "bea@example.com", "document", "d1", "active", "viewer");
    ShareFixture f(Json::array({active}));
    ZidurezController *controller = f.rig.controller.get();
    const TaskDocument document = TaskDocument::fromJson(Json{{"id", "d1"}, {"userId", "u1"}, {"title", ""}});
    auto *dialog = f.show<GroupShareDialog>([controller, document] { return GroupShareDialog::document(controller, document); });
    QVERIFY(dialog);
    QVERIFY(!f.ui.root->findChild<QWidget *>(QStringLiteral("share-view-own")));
    QVERIFY(!f.ui.root->findChild<QWidget *>(QStringLiteral("share-edit-own-s1")));
    Json commenter = active;
    commenter["role"] = "commenter";
    f.rig.server.enqueueFor("PUT", "/api/shares/s1", ok(commenter));
    // Asks for both limits on purpose. The request must contain the role alone.
    waitResult(dialog->_update(ShareInvitation::fromJson(active), QStringLiteral("x"), GroupShareDialog::Change{QStringLiteral("commenter"), true, true}));
    const QList<RecordedRequest> puts = f.rig.requestsTo("PUT", "/api/shares/s1");
    QVERIFY2(puts.size() == 1, qPrintable(f.rig.controller->errorMessage().value_or(QStringLiteral("no message"))));
    QCOMPARE(jsonQText(bodyOf(puts.front())), jsonQText(Json{{"role", "commenter"}}));
    // Lets the refresh of the first change finish, so that it does not run into the request that
    // follows.
    f.waitIdle();
    // Sharing again with an active person typed in other capitals and blanks.
    f.rig.server.enqueueFor("POST", "/api/shares", ok(active));
    // The address is sent without the outer blanks but with its capitals. The comparison with
    // existing people ignores capitals, which is why the notice speaks of updated permissions.
    dialog->emailText()->setText(QStringLiteral("  BEA@Example.com "));
    waitResult(dialog->_submit());
    const QList<RecordedRequest> posts = f.rig.requestsTo("POST", "/api/shares");
    QVERIFY2(posts.size() == 1, qPrintable(f.rig.controller->errorMessage().value_or(QStringLiteral("no message"))));
    const Json body = bodyOf(posts.front());
    QCOMPARE(body["granteeEmail"], Json("BEA@Example.com"));
    QVERIFY(!body.contains("viewOwnTasksOnly") && !body.contains("editOwnTasksOnly"));
    QCOMPARE(dialog->notice(), std::optional<QString>(QStringLiteral("Collaborator permissions updated.")));
    // The field is emptied after a success, ready for the next address.
    QCOMPARE(dialog->emailText()->text(), QString());
}

// Walks through the three tabs of the page: which one opens first, what the search looks at, what
// the counts include, and which shares can be opened, in a wide and in a narrow window.
void TestGroupGovernance::sharedTabsSearchAndOpeners() {
    Json pending = shareJson("i1", "u9", "ana@example.com", "group", "gx", "pending");
    pending["owner"] = Json{{"id", "u9"}, {"name", ""}, {"email", "owner@example.com"}};
    Json named = shareJson("i2", "u8", "ana@example.com", "task", "t9", "pending");
    named["owner"] = Json{{"id", "u8"}, {"name", "Olga"}, {"email", "olga@example.com"}};
    // The three received shares differ in one point each: r1 is a sprint whose group is present,
    // r2 a sprint whose group is not, and r3 has been declined.
    Json sprint = shareJson("r1", "u8", "ana@example.com", "sprint", "sp1", "active");
    Json lone = shareJson("r2", "u8", "ana@example.com", "sprint", "sp2", "active");
    Json declined = shareJson("r3", "u8", "ana@example.com", "group", "g1", "declined");
    ShareFixture f(Json::array({shareJson("o1", "u1", "bea@example.com", "group", "g1"),
                                shareJson("o2", "u1", "cid@example.com", "group", "g1", "pending")}),
                   Json::array({pending, named, sprint, lone, declined}));
    // Written straight into the controller's data. The fixture holds g1, while no group called
    // "gone" exists.
    f.rig.controller->m_data.sprints = std::vector<Sprint>{sprintRow(QStringLiteral("sp1"), QStringLiteral("g1")),
                                                            sprintRow(QStringLiteral("sp2"), QStringLiteral("gone"))};
    // Records the calls of the first callback: the group to open and, for a sprint share, the
    // sprint in it.
    QList<std::pair<QString, std::optional<QString>>> opened;
    auto *screen = new SharedScreen(f.rig.controller.get(),
                                    [&](const QString &id, const std::optional<QString> &sprintId) { opened.append({id, sprintId}); },
                                    {}, {}, {}, f.ui.root.get());
    screen->setGeometry(f.ui.root->rect());
    screen->show();
    f.ui.settle();
    // Pending invitations: the page opens on them.
    QCOMPARE(screen->shownTab(), SharedTab::invitations);
    // The owner's e-mail finds an invitation only when the owner has no name.
    screen->setQuery(QStringLiteral("owner@example"));
    f.ui.settle();
    QVERIFY(f.ui.root->findChild<QWidget *>(QStringLiteral("shared-invitation-i1")));
    // Olga has a name, so the name stands for her and her address is not searched.
    screen->setQuery(QStringLiteral("olga@example"));
    f.ui.settle();
    QVERIFY(!f.ui.root->findChild<QWidget *>(QStringLiteral("shared-invitation-i2")));
    QVERIFY(f.ui.root->findChild<QWidget *>(QStringLiteral("shared-empty")));
    // The tab counts ignore the search: 3 received, 1 owned resource, 2 invitations.
    auto *tabs = f.ui.root->findChild<MvSegmentedBase *>(QStringLiteral("shared-tabs"));
    // The declined share is part of the three. The two people of g1 make one owned entry, because
    // that tab counts resources and not shares.
    QCOMPARE(tabs->segmentAt(0)->label(), QStringLiteral("Shared with me · 3"));
    QCOMPARE(tabs->segmentAt(1)->label(), QStringLiteral("Shared by me · 1"));
    QCOMPARE(tabs->segmentAt(2)->label(), QStringLiteral("Invitations · 2"));
    // A query made of blanks counts as no search.
    screen->setQuery(QStringLiteral("   "));
    f.ui.settle();
    screen->setTab(SharedTab::received);
    f.ui.settle();
    // A sprint share opens only with its group held; a declined one has no button.
    QVERIFY(screen->_opener(QStringLiteral("sprint"), QStringLiteral("sp1")));
    QVERIFY(!screen->_opener(QStringLiteral("sprint"), QStringLiteral("sp2")));
    QVERIFY(f.ui.root->findChild<QWidget *>(QStringLiteral("shared-open-r1")));
    QVERIFY(!f.ui.root->findChild<QWidget *>(QStringLiteral("shared-open-r2")));
    QVERIFY(!f.ui.root->findChild<QWidget *>(QStringLiteral("shared-open-r3")));
    f.press(QStringLiteral("shared-open-r1"));
    QCOMPARE(opened.size(), 1);
    // Opening a sprint means opening its group with the sprint selected.
    QCOMPARE(opened.front(), (std::pair<QString, std::optional<QString>>{QStringLiteral("g1"), QStringLiteral("sp1")}));
    // Owned: one row per resource, revoked left out, people counted.
    screen->setTab(SharedTab::owned);
    f.ui.settle();
    // An active and a pending share of the same group are put together into one row.
    QCOMPARE(screen->_owned().size(), std::size_t(1));
    QVERIFY(f.ui.root->findChild<QWidget *>(QStringLiteral("shared-owned-group-g1")));
    // The group's row is found by the address of a person it is shared with, in any capitals.
    screen->setQuery(QStringLiteral("CID@"));
    f.ui.settle();
    QVERIFY(f.ui.root->findChild<QWidget *>(QStringLiteral("shared-owned-group-g1")));
    screen->setQuery(QString());
    f.ui.settle();
    // Narrow: no Open buttons, the row still opens.
    f.ui.root->resize(600, 700);
    screen->setGeometry(f.ui.root->rect());
    f.ui.settle();
    screen->setTab(SharedTab::received);
    f.ui.settle();
    QVERIFY(!f.ui.root->findChild<QWidget *>(QStringLiteral("shared-open-r1")));
    // The whole row does what the button did, which the second recorded call confirms.
    f.press(QStringLiteral("shared-received-r1"));
    QCOMPARE(opened.size(), 2);
    QCOMPARE(f.ui.root->findChild<MvSegmentedBase *>(QStringLiteral("shared-tabs"))->segmentAt(0)->label(),
             QStringLiteral("With me · 3"));
}

// Accepts the one pending invitation and checks the request, the message and that the page does
// not jump to another tab when the list of invitations becomes empty.
void TestGroupGovernance::sharedAnswersInvitations() {
    const Json pending = shareJson("i1", "u9", "ana@example.com", "group", "gx", "pending");
    ShareFixture f(Json::array(), Json::array({pending}));
    auto *screen = new SharedScreen(f.rig.controller.get(), {}, {}, {}, {}, f.ui.root.get());
    screen->setGeometry(f.ui.root->rect());
    screen->show();
    f.ui.settle();
    QCOMPARE(screen->shownTab(), SharedTab::invitations);
    // The page chose this tab because an invitation was waiting. No choice of the user is
    // recorded.
    QVERIFY(!screen->pickedTab());
    Json accepted = pending;
    accepted["status"] = "active";
    // Set before the press: the refresh after the answer must already see the share as active, or
    // the invitation would come back as pending.
    f.rig.server.setDefaultHandler([accepted](const RecordedRequest &) { return ok(sharesReply(Json::array(), Json::array({accepted}))); });
    f.rig.server.enqueueFor("POST", "/api/shares/i1/respond", ok(Json{{"id", "i1"}, {"status", "active"}}));
    f.press(QStringLiteral("shared-accept-i1"));
    // Holds the invitations whose answer is still on its way.
    QVERIFY(QTest::qWaitFor([&] { f.ui.settle(); return screen->responding().isEmpty(); }, 5000));
    QCOMPARE(jsonQText(bodyOf(f.rig.requestsTo("POST", "/api/shares/i1/respond").front())), jsonQText(Json{{"decision", "accept"}}));
    QCOMPARE(f.toast(), QStringLiteral("Invitation accepted"));
    f.waitIdle();
    // The page stays on the invitations tab with none left.
    QCOMPARE(screen->shownTab(), SharedTab::invitations);
    QVERIFY(f.ui.root->findChild<QWidget *>(QStringLiteral("shared-empty")));
}

// In a very narrow window the tabs keep their full labels and scroll sideways. It checks the drag
// of the scroll bar, that the position survives a rebuild, and that the bar leaves no gap once
// there is room.
void TestGroupGovernance::sharedTabsScrollSideways() {
    ShareFixture f(Json::array({shareJson("o1", "u1", "bea@example.com", "group", "g1")}),
                   Json::array({shareJson("i1", "u9", "ana@example.com", "group", "gx", "pending")}));
    f.ui.root->resize(230, 700);
    auto *screen = new SharedScreen(f.rig.controller.get(), {}, {}, {}, {}, f.ui.root.get());
    screen->setGeometry(f.ui.root->rect());
    screen->show();
    f.ui.settle();
    // Looked up afresh at each use, since the tabs are built again when the lists change and a
    // kept pointer would then be stale.
    auto tabs = [&] { return f.ui.root->findChild<MvSegmentedBase *>(QStringLiteral("shared-tabs")); };
    // Too narrow for the three tabs: each keeps its whole label and the strip scrolls instead.
    for (int i = 0; i < tabs()->segmentCount(); ++i)
        QVERIFY2(tabs()->segmentAt(i)->width() >= tabs()->segmentAt(i)->sizeHint().width(), qPrintable(QString::number(i)));
    auto *strip = f.ui.root->findChild<QScrollArea *>(QStringLiteral("shared-tabs-strip"));
    QVERIFY(strip);
    QScrollBar *bar = strip->horizontalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QVERIFY(bar->isVisible());
    // The bar must not cover the tabs: the area above it is at least as high as they are.
    QVERIFY(strip->viewport()->height() >= tabs()->height());
    // Dragging the bar's handle sideways with the mouse, in steps through the window.
    QWindow *window = f.ui.root->windowHandle();
    // Six pixels from the left end, where the handle stands while nothing is scrolled, in the
    // coordinates of the root.
    const QPoint from = bar->mapTo(f.ui.root.get(), QPoint(6, bar->height() / 2));
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    // Ten moves of 8 pixels lead to the release point at 80. A single jump would not show that the
    // bar follows the pointer.
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(window, from + QPoint(step * 8, 0));
    QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(80, 0));
    f.ui.settle();
    const int scrolled = bar->value();
    QVERIFY(scrolled > 0);
    // A change of the lists rebuilds the tabs; the strip stays where it was scrolled.
    f.rig.controller->notifyListeners();
    f.ui.settle();
    // Without keeping the position a rebuild would put the strip back to 0, and the tabs would
    // jump under the user's hand.
    QCOMPARE(strip->horizontalScrollBar()->value(), scrolled);
    // Wide enough again: no bar, no room kept for one.
    f.ui.root->resize(1000, 700);
    screen->setGeometry(f.ui.root->rect());
    f.ui.settle();
    QCOMPARE(strip->horizontalScrollBar()->maximum(), 0);
    // The height is that of the tabs alone, so no empty band stays where the bar was.
    QCOMPARE(strip->height(), tabs()->sizeHint().height());
}

// Renders eight views for each of two languages and two palettes, 32 pictures in all. Each group
// of views has its own block, so its window and controller are gone before the next begins. The
// pictures are named by view, language and palette, for example group-config-roles-en-dark.
void TestGroupGovernance::gallery() {
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("es")}) {
        Localization localization({language});
        // Applied before any widget is built, so the texts are made in the right language from the
        // start.
        localization.apply();
        for (const QString &palette : {QStringLiteral("light"), QStringLiteral("dark")}) {
            const QString suffix = language + u'-' + palette;
            {
                GovFixture f;
                // The palette is set before the dialog opens, so the picture shows widgets built
                // with it.
                f.ui.env.setPalette(zidurezPaletteOrDark(palette));
                QVERIFY(f.open(governanceDocument(baseConfig())));
                f.ui.advanceMs(400);
                saveToGallery(f.ui.root.get(), QStringLiteral("group-config-credits-") + suffix);
                // Runs in the dark pass alone and after the picture is saved, so the change of
                // theme cannot affect the picture. The lambda lets the check move the fake clock
                // for running transitions.
                if (palette == u"dark") ZIDUREZ_VERIFY_THEME_SWITCH(f.ui.root.get(), f.ui.env, [&](int ms) { f.ui.advanceMs(ms); }, QStringLiteral("group-config-credits-") + suffix);
                f.dialog->selectTab(QStringLiteral("roles"));
                f.openCard(QStringLiteral("person-u2"));
                f.ui.advanceMs(400);
                saveToGallery(f.ui.root.get(), QStringLiteral("group-config-roles-") + suffix);
                if (palette == u"dark") ZIDUREZ_VERIFY_THEME_SWITCH(f.ui.root.get(), f.ui.env, [&](int ms) { f.ui.advanceMs(ms); }, QStringLiteral("group-config-roles-") + suffix);
                f.dialog->selectTab(QStringLiteral("states"));
                f.ui.advanceMs(400);
                saveToGallery(f.ui.root.get(), QStringLiteral("group-config-states-") + suffix);
                if (palette == u"dark") ZIDUREZ_VERIFY_THEME_SWITCH(f.ui.root.get(), f.ui.env, [&](int ms) { f.ui.advanceMs(ms); }, QStringLiteral("group-config-states-") + suffix);
            }
            {
                GovFixture f;
                f.ui.env.setPalette(zidurezPaletteOrDark(palette));
                // The first person is given a choice and shows the widening of access. The second,
                // a guest without a current role, is left undecided, so the picture has both
                // states.
                const Json member = Json{{"key", "a"}, {"email", "bea@example.com"}, {"name", "Bea"}, {"currentRole", "editor"},
                                         {"before", "sees own tasks"}, {"after", "sees every task"}, {"widens", true}};
                f.rig.server.enqueueFor("GET", "/api/groups/g1/advanced-permissions",
                                        ok(Json{{"simple", Json{{"members", Json::array({member, Json{{"key", "b"}, {"email", "guest@example.com"}, {"kind", "guest"}}})}}}}));
                detach(showSimpleSharingFlow(f.ui.root.get(), f.rig.controller.get(), groupRow(QStringLiteral("g1"), QStringLiteral("u1"), QStringLiteral("Launch"))));
                QVERIFY(QTest::qWaitFor([&] { f.ui.settle(); auto *d = f.ui.root->findChild<SimpleSharingDialog *>(); return d && !d->loading(); }, 5000));
                f.press(QStringLiteral("simple-keep-a"));
                f.ui.advanceMs(400);
                saveToGallery(f.ui.root.get(), QStringLiteral("simple-sharing-") + suffix);
                if (palette == u"dark") ZIDUREZ_VERIFY_THEME_SWITCH(f.ui.root.get(), f.ui.env, [&](int ms) { f.ui.advanceMs(ms); }, QStringLiteral("simple-sharing-") + suffix);
            }
            {
                Json owner = shareJson("s1", "u1", "bea@example.com", "group", "g1", "active", "editor");
                owner["editOwnTasksOnly"] = true;
                ShareFixture f(Json::array({owner, shareJson("s2", "u1", "cid@example.com", "group", "g1", "pending")}));
                f.ui.env.setPalette(zidurezPaletteOrDark(palette));
                ZidurezController *controller = f.rig.controller.get();
                f.show<GroupShareDialog>([controller] {
                    return new GroupShareDialog(controller, QStringLiteral("group"), QStringLiteral("g1"), QStringLiteral("Launch"));
                });
                f.ui.advanceMs(400);
                saveToGallery(f.ui.root.get(), QStringLiteral("group-share-") + suffix);
                if (palette == u"dark") ZIDUREZ_VERIFY_THEME_SWITCH(f.ui.root.get(), f.ui.env, [&](int ms) { f.ui.advanceMs(ms); }, QStringLiteral("group-share-") + suffix);
            }
            {
                GovFixture f;
                f.ui.env.setPalette(zidurezPaletteOrDark(palette));
                Json daily = Json::array();
                // Uneven values from a formula, 2, 4, 1, 3, 0, 2, 4, 1, 3, so the chart has high
                // and low bars and one empty day. The day is written after a fixed zero, which
                // holds up to 9.
                for (int d = 1; d <= 9; ++d)
                    daily.push_back(Json{{"day", "2026-03-0" + std::to_string(d)}, {"personCredits", (d * 7) % 5}});
                f.rig.server.enqueueFor("GET", "/api/groups/g1/performance",
                                        ok(Json{{"summary", Json{{"completedTasks", 12}, {"taskCredits", 30}, {"personCredits", 24}}},
                                                {"daily", daily},
                                                {"people", Json::array({Json{{"name", "Bea"}, {"count", 7}, {"credits", 14}},
                                                                        Json{{"email", "cid@example.com"}, {"count", 1}, {"credits", 1}}})},
                                                {"unassigned", Json::array({1})},
                                                {"filters", Json{{"people", Json::array({Json{{"id", "u2"}, {"name", "Bea"}}, Json{{"id", "u3"}, {"name", "Cid"}}})}}}}));
                ZidurezController *controller = f.rig.controller.get();
                MvDialogRoute::open(f.ui.root.get(), [controller](MvDialogRoute &) -> QWidget * {
                    return new GroupPerformanceDialog(controller, groupRow(QStringLiteral("g1"), QStringLiteral("u1"), QStringLiteral("Launch")));
                });
                QVERIFY(QTest::qWaitFor([&] { f.ui.settle(); auto *d = f.ui.root->findChild<GroupPerformanceDialog *>(); return d && !d->loading(); }, 5000));
                f.ui.advanceMs(400);
                saveToGallery(f.ui.root.get(), QStringLiteral("group-performance-") + suffix);
                if (palette == u"dark") ZIDUREZ_VERIFY_THEME_SWITCH(f.ui.root.get(), f.ui.env, [&](int ms) { f.ui.advanceMs(ms); }, QStringLiteral("group-performance-") + suffix);
            }
            {
                // An invitation and an accepted share, so that the page opens on the invitations
                // and also has a received entry to count.
                Json invitation = shareJson("i1", "u9", "ana@example.com", "group", "gx", "pending", "editor");
                invitation["resourceTitle"] = "Quarterly plan";
                invitation["owner"] = Json{{"id", "u9"}, {"name", "Olga"}, {"email", "olga@example.com"}};
                Json received = shareJson("r1", "u9", "ana@example.com", "group", "g1", "active", "admin");
                received["owner"] = Json{{"id", "u9"}, {"name", "Olga"}};
                ShareFixture f(Json::array({shareJson("o1", "u1", "bea@example.com", "group", "g1"),
                                            shareJson("o2", "u1", "cid@example.com", "group", "g1", "pending")}),
                               Json::array({invitation, received}));
                f.ui.env.setPalette(zidurezPaletteOrDark(palette));
                // A page behind the screen that paints the palette's background. It follows the
                // palette, so the change of theme is seen behind the screen as well.
                auto *page = new QWidget(f.ui.root.get());
                page->setGeometry(f.ui.root->rect());
                page->setAutoFillBackground(true);
                mvFollowPalette(page, QPalette::Window, [](const ZidurezPalette &p) { return p.background; });
                auto *screen = new SharedScreen(f.rig.controller.get(), {}, {}, {}, {}, page);
                screen->setGeometry(page->rect());
                page->show();
                f.ui.advanceMs(400);
                saveToGallery(f.ui.root.get(), QStringLiteral("shared-invitations-") + suffix);
                if (palette == u"dark") ZIDUREZ_VERIFY_THEME_SWITCH(f.ui.root.get(), f.ui.env, [&](int ms) { f.ui.advanceMs(ms); }, QStringLiteral("shared-invitations-") + suffix);
                screen->setTab(SharedTab::owned);
                f.ui.settle();
                f.ui.advanceMs(400);
                saveToGallery(f.ui.root.get(), QStringLiteral("shared-owned-") + suffix);
                if (palette == u"dark") ZIDUREZ_VERIFY_THEME_SWITCH(f.ui.root.get(), f.ui.env, [&](int ms) { f.ui.advanceMs(ms); }, QStringLiteral("shared-owned-") + suffix);
            }
        }
    }
    // Puts English back, because the texts compared in the tests are English and the language is
    // shared by the whole program.
    Localization({QStringLiteral("en")}).apply();
}

// Supplies main() with the application object that widgets need. The generated .moc is included
// after it because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestGroupGovernance)
#include "tst_group_governance.moc"
