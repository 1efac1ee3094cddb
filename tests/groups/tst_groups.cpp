// The group widgets over the demo workspace: the card and settings menus and their rights, the
// complete-all and clear reports, invitations, the document tag filter and the documents strip.

#include "task_tools/task_tools_rig.h"
#include "ui/ui_test_env.h"

#include "app/models/workspace.h"
#include "app/presentation/forms/entity_form.h"
#include "app/state/documents/group_document_tags.h"
#include "app/presentation/groups/canvas_group_menu.h"
#include "app/presentation/groups/group_document_tags.h"
#include "app/presentation/groups/group_documents_strip.h"
#include "app/presentation/groups/group_host.h"
#include "app/presentation/groups/group_settings.h"
#include "app/presentation/groups/invitations.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_toast.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Refuses the status change of one task the way a failed write does: a message and no change.
class RefusingController : public OpenController {
public:
    using OpenController::OpenController;
    // Id of the task whose status write is to fail. Tests set it before they start an action; a
    // write for a different id goes through to the base controller.
    QString refuse;

    // The parameters are taken by value so that they live in the coroutine's frame and stay valid
    // while the write is suspended.
    QCoro::Task<bool> updateStatus(TaskItem task, QString status, std::optional<QString> customStatusId) override {
        if (task.id() == refuse) {
            // The reason goes into the session before false is returned: completeAllReports
            // expects this very text at the end of the toast, so a change here must be made there
            // too.
            m_session.errorMessage = QStringLiteral("The server refused the change.");
            co_return false;
        }
        // The arguments are moved away here and must not be read afterwards, so the id check has
        // to come first.
        auto write = ZidurezController::updateStatus(std::move(task), std::move(status), std::move(customStatusId));
        co_return co_await std::move(write);
    }
};

// Stands in for the screen that hosts the group widgets. Navigation requests are written to calls
// as short strings in the order they arrive, and questions about the state are answered from
// public fields that a test may change at any moment.
class FakeHost : public GroupHost {
public:
    // tags is declared above m_controller and so is built before it; it therefore takes the
    // parameter, not the member, which has no value yet at that point.
    FakeHost(ZidurezController *controller, QWidget *root) : tags(controller), m_controller(controller), m_root(root) {}

    ZidurezController *controller() const override { return m_controller; }
    bool demo() const override { return isDemo; }
    // m_root is a QPointer, so once the root widget is destroyed this turns false and context()
    // returns null instead of a dangling pointer.
    bool shown() const override { return m_root != nullptr; }
    bool inlineBusy() const override { return busy; }
    QWidget *context() const override { return m_root; }
    void openFocus(const QString &id) override { calls << QStringLiteral("focus:") + id; }
    void openSettings() override { calls << QStringLiteral("settings"); }
    void reviewActions() override { calls << QStringLiteral("review"); }
    void showNotesThread(const QString &type, const QString &id, const std::optional<QString> &) override {
        // The kind and the id are joined into one entry, for example "notes:group:group-1"; the
        // optional third argument is not recorded.
        calls << QStringLiteral("notes:%1:%2").arg(type, id);
    }
    void showSharedWithMe() override { calls << QStringLiteral("shared"); }
    void clickDocument(const TaskDocument &document) override { calls << QStringLiteral("doc:") + document.id(); }
    std::vector<WorkflowNote> replyNotices() const override { return replies; }
    // Handed out by reference, so the widgets and the test work on the same memory: documentsStrip
    // sets a search here and sees the strip follow.
    GroupDocumentsMemory &documentsMemory() override { return memory; }
    GroupDocumentTagsSource &documentTags() override { return tags; }

    // Starts as the demo. Tests turn it off to reach the rules that look at the group's last
    // update time.
    bool isDemo = true;
    bool busy = false;
    QStringList calls;
    std::vector<WorkflowNote> replies;
    GroupDocumentsMemory memory;
    ControllerGroupDocumentTags tags;

private:
    ZidurezController *m_controller;
    QPointer<QWidget> m_root;
};

// A signed-in controller over the fixture repository with the demo workspace loaded, plus a fake
// host and a visible root widget. Members are built in the order declared and destroyed in
// reverse, so a new member belongs after whatever it uses.
struct GroupsRig {
    // First, so that its clock exists before the repository and the controller that read it, and
    // outlives them.
    UiTestEnv env{QSize(900, 700)};
    // Refers to the clock inside env, so it has to be declared after env.
    FakeClock &clock;
    std::shared_ptr<FixtureZidurezRepository> repo;
    std::unique_ptr<RefusingController> controller;
    std::shared_ptr<FakeHost> host;

    GroupsRig() : clock(env.clock), repo(std::make_shared<FixtureZidurezRepository>(&env.clock)) {
        // The login goes straight to the repository and is waited for, so the user is known before
        // the controller exists. The controller takes no part in it, which is why its session is
        // filled in by hand below.
        const ZidurezUser user = waitResult(repo->login(QStringLiteral("demo"), QStringLiteral("demo")));
        ZidurezController::Options options;
        options.clock = &clock;
        // The options are complete before the controller is constructed from them. This factory
        // supplies the document tag service that documentsStrip later reaches through
        // groupDocumentTags().
        options.services.makeDocumentTags = [](ZidurezController &c) { return makeGroupDocumentTags(c, nullptr); };
        controller = std::make_unique<RefusingController>(repo, options);
        controller->m_session.user = user;
        controller->m_session.phase = ZidurezPhase::ready;
        TaskPeek::apply(*controller, waitResult(repo->loadWorkspace()));
        // The host gets a plain pointer and does not own the controller, so the controller has to
        // outlive it.
        host = std::make_shared<FakeHost>(controller.get(), env.root.get());
        env.showRoot();
    }
    // The rig lets go of the host first, because the host points at the controller. The controller
    // is then disposed of while the repository, the clock and the root widget still exist.
    ~GroupsRig() {
        host.reset();
        controller->dispose();
    }

    // Reads the controller's groups anew and returns a copy, so a test must call it again after a
    // write to see the new values. An unknown id throws instead of yielding an empty group that
    // later checks might accept.
    TaskGroup group(const QString &id) const {
        for (const TaskGroup &g : controller->groups())
            if (g.id() == id)
                return g;
        throw std::runtime_error("no such group");
    }
    // Makes a variant of a group by going through JSON and overwriting the given top-level keys,
    // so {{"archived", true}} changes that one key. A null value is stored as null; the key is not
    // removed. The controller's own group stays as it was.
    static TaskGroup with(const TaskGroup &group, Json changes) {
        Json map = group.toJson();
        for (auto &[key, value] : changes.items())
            map[key] = value;
        return TaskGroup::fromJson(map);
    }
    // Returns an empty string when no toast is up, so comparing with a non-empty text also proves
    // that a toast was shown.
    QString toast() const {
        MvToast *current = MvToast::current(env.root.get());
        return current ? current->message() : QString();
    }
    // Searches the whole tree below the root and returns null when nothing has that name. Tests
    // rely on the null to show that a widget is absent; otherwise the name must exist before the
    // result is used.
    template <typename T>
    T *find(const QString &name) const {
        return env.root->findChild<T *>(name);
    }
};

// Reduces a menu to the values of its items, with "-" for a divider, so that presence and order
// can be checked on a plain string list.
QStringList values(const QList<MvMenuItem> &items) {
    QStringList out;
    for (const MvMenuItem &item : items)
        out << (item.kind == MvMenuKind::divider ? QStringLiteral("-") : item.value.toString());
    return out;
}

// Builds a document linked to group-1 and owned by demo-user. The update time is written to the
// JSON when one is given and is otherwise left out, not set to null.
TaskDocument document(const QString &id, const QString &title, const QString &content = {},
                      const QStringList &tagIds = {}, std::optional<QString> updatedAt = std::nullopt) {
    // Starts as an explicit array so that a document without tags still carries an empty list
    // instead of null.
    Json tags = Json::array();
    for (const QString &tag : tagIds)
        tags.push_back(tag);
    Json map{{"id", id}, {"userId", "demo-user"}, {"title", title}, {"content", content},
             {"linkedGroupIds", {"group-1"}}, {"tagIds", tags}};
    if (updatedAt)
        map["updatedAt"] = *updatedAt;
    return TaskDocument::fromJson(map);
}

// Presses the confirm button of the dialog now open.
void confirmDialog(GroupsRig &rig) {
    // The dialog may still be waiting for the event loop, so it has to settle before the button
    // can be found.
    rig.env.settle();
    auto *ok = rig.find<MvButton>(QStringLiteral("mv-confirm-ok"));
    // By default a failed check returns from this helper alone; the calling test continues with
    // its next line.
    QVERIFY(ok);
    ok->activate();
    // Lets the action that was waiting for the answer run on, as far as it can without the clock
    // being advanced.
    rig.env.settle();
}

} // namespace

// Private slots are the test cases, and a slot ending in _data supplies the rows for the one of
// the same name. Tests that need application state build their own GroupsRig, so a change to the
// host or the controller does not reach the next test.
class TestGroups : public QObject {
    Q_OBJECT
private slots:
    void cardMenuFollowsTheGroup() {
        GroupsRig rig;
        const TaskGroup open = rig.group(QStringLiteral("group-1"));
        const QStringList full = values(groupCardMenuItems(*rig.host, open));
        for (const char *value : {"focus", "notes", "config", "performance", "due", "duplicate", "ai", "complete", "clear",
                                  "archive", "title", "description", "color"})
            QVERIFY2(full.contains(QLatin1String(value)), value);
        QVERIFY(!full.contains(QStringLiteral("unarchive")));
        // No due date yet: it can be set but not removed.
        QVERIFY(!full.contains(QStringLiteral("clear-due")));
        // The date is set on a copy passed to the menu. The items thus follow from the group
        // handed in, not from the one the controller holds.
        QVERIFY(values(groupCardMenuItems(*rig.host, GroupsRig::with(open, {{"dueDate", "2026-05-01"}})))
                    .contains(QStringLiteral("clear-due")));

        // An archived group keeps only what does not change its tasks, and offers to unarchive it.
        const QStringList archived = values(groupCardMenuItems(*rig.host, GroupsRig::with(open, {{"archived", true}})));
        for (const char *value : {"due", "clear-due", "complete", "clear", "archive"})
            QVERIFY2(!archived.contains(QLatin1String(value)), value);
        for (const char *value : {"focus", "notes", "config", "performance", "duplicate", "ai", "unarchive"})
            QVERIFY2(archived.contains(QLatin1String(value)), value);
        QVERIFY(archived.indexOf(QStringLiteral("focus")) < archived.indexOf(QStringLiteral("unarchive")));

        // A group shared with the user is never duplicated.
        QVERIFY(!values(groupCardMenuItems(*rig.host, GroupsRig::with(open, {{"sharedWithMe", true}})))
                     .contains(QStringLiteral("duplicate")));
        // Outside the demo an unreadable last update takes away the metadata and delete items.
        rig.host->isDemo = false;
        // "soon" cannot be read as a time, which leaves the group with a last update that is
        // present but unusable.
        const QStringList undated = values(groupCardMenuItems(*rig.host, GroupsRig::with(open, {{"updatedAt", "soon"}})));
        for (const char *value : {"title", "description", "color", "delete"})
            QVERIFY2(!undated.contains(QLatin1String(value)), value);
    }

    void settingsMenu() {
        GroupsRig rig;
        // Without a group the menu shrinks to the application settings.
        GroupSettingsButton none(rig.host, std::nullopt, rig.env.root.get());
        QCOMPARE(none.objectName(), QStringLiteral("focus-settings"));
        QCOMPARE(values(none.items()), QStringList{QStringLiteral("app")});
        // Choosing "group" with no group present must do nothing: the list compared below holds
        // just the "settings" entry left by "app".
        none.choose(QStringLiteral("group"));
        none.choose(QStringLiteral("app"));
        QCOMPARE(rig.host->calls, QStringList{QStringLiteral("settings")});

        GroupSettingsButton button(rig.host, rig.group(QStringLiteral("group-1")), rig.env.root.get());
        const QStringList items = values(button.items());
        QCOMPARE(items.mid(0, 3), (QStringList{QStringLiteral("group"), QStringLiteral("share"), QStringLiteral("notes")}));
        // The group menu's own "Group settings" is the first item here, never listed twice.
        QVERIFY(!items.contains(QStringLiteral("config")));
        QVERIFY(items.contains(QStringLiteral("performance")) && items.contains(QStringLiteral("color")));
        QCOMPARE(items.last(), QStringLiteral("app"));
        // While an inline form is busy only the application settings open.
        rig.host->busy = true;
        // This choice is dropped, not queued for later. The size check below proves it: "settings"
        // from the first button plus one "notes" entry makes 2, while a late replay would make 3.
        button.choose(QStringLiteral("notes"));
        rig.host->busy = false;
        button.choose(QStringLiteral("notes"));
        QCOMPARE(rig.host->calls.last(), QStringLiteral("notes:group:group-1"));
        QCOMPARE(rig.host->calls.size(), 2);
    }

    // Two rights are told apart here: changing the metadata at once, and opening the form that
    // edits it. They agree for a group without an update time and differ when offline.
    void metadataRights() {
        GroupsRig rig;
        const TaskGroup group = rig.group(QStringLiteral("group-1"));
        QVERIFY(canEditGroupMetadata(*rig.host, group));
        rig.host->isDemo = false;
        // Outside the demo a group whose update time is null can neither be edited nor have its
        // form opened.
        const TaskGroup undated = GroupsRig::with(group, {{"updatedAt", nullptr}});
        QVERIFY(!canEditGroupMetadata(*rig.host, undated));
        QVERIFY(!canOpenGroupForm(*rig.host, undated));
        // Offline, the form still opens on its draft; the colour does not change.
        rig.controller->m_sync.offline = true;
        // The unchanged group is used again, so the refusal comes from being offline and not from
        // a missing update time.
        QVERIFY(!canEditGroupMetadata(*rig.host, group));
        QVERIFY(canOpenGroupForm(*rig.host, group));
        // The base names the group and carries its update time and column position; the test
        // requires both keys to be there, whatever their values.
        const Json base = groupBase(group);
        QCOMPARE(base["id"], Json("group-1"));
        QVERIFY(base.contains("updatedAt") && base.contains("positionInColumn"));
    }

    // The title and description forms keep the group's local draft: a title of spaces is not sent,
    // a typed title kept on dismissal comes back on reopening (offline too, without a write) and is
    // then saved, and an empty description clears it.
    void groupForm() {
        GroupsRig rig;
        const TaskGroup group = rig.group(QStringLiteral("group-1"));
        // Returns the pending dialog, which the caller has to keep: it becomes ready when the
        // dialog closes. The clock moves on by 400 ms so that the opened form can be searched.
        const auto open = [&rig](const TaskGroup &shown, bool description) {
            auto showing = groupFormDialog(rig.host, shown, description);
            rig.env.advance(std::chrono::milliseconds(400));
            return showing;
        };
        // A disabled button counts as a failure here, so each use also asserts that the action is
        // on offer at that step.
        const auto press = [&rig](const QString &name) {
            auto *button = rig.find<MvButton>(name);
            QVERIFY2(button && button->isButtonEnabled(), qPrintable(name));
            button->activate();
            rig.env.advance(std::chrono::milliseconds(400));
        };
        auto title = open(group, false);
        QVERIFY(rig.find<QWidget>(QStringLiteral("focus-group-form-group-1-false")));
        MvTextField *field = rig.find<MvTextField>(QStringLiteral("entity-form-input"));
        QCOMPARE(field->text(), group.title());
        field->lineEdit()->setText(QStringLiteral("   "));
        rig.env.settle();
        QVERIFY(!rig.find<MvButton>(QStringLiteral("entity-form-primary"))->isButtonEnabled());
        // Submitting directly goes round the disabled button and shows that the form itself turns
        // the blank title down. After a further second the dialog is still open and the group
        // keeps its title.
        rig.find<EntityForm>(QStringLiteral("entity-form"))->submit();
        rig.env.advance(std::chrono::seconds(1));
        QVERIFY(!title.isReady());
        QCOMPARE(rig.group(QStringLiteral("group-1")).title(), group.title());

        // The refused submit left the same dialog open, so the field found earlier is still the
        // right one.
        field->lineEdit()->setText(QStringLiteral("Fresh title"));
        rig.env.settle();
        // Cancelling with unsaved text raises a question about the changes; the second press
        // answers it by keeping them. The dialog closes, yet the group's title must not change.
        press(QStringLiteral("entity-form-cancel"));
        press(QStringLiteral("entity-form-changes-keep"));
        QVERIFY(title.isReady());
        QCOMPARE(rig.group(QStringLiteral("group-1")).title(), group.title());

        // Offline the form still opens on that draft, and nothing can be written.
        rig.controller->m_sync.offline = true;
        QVERIFY(canOpenGroupForm(*rig.host, group));
        auto offline = open(group, false);
        // The group passed in still has its old title, so "Fresh title" can come from nowhere but
        // the kept draft.
        QCOMPARE(rig.find<MvTextField>(QStringLiteral("entity-form-input"))->text(), QStringLiteral("Fresh title"));
        QVERIFY(!rig.find<MvButton>(QStringLiteral("entity-form-primary"))->isButtonEnabled());
        press(QStringLiteral("entity-form-cancel"));
        press(QStringLiteral("entity-form-changes-keep"));
        QVERIFY(offline.isReady());
        // The connection has to be back before the next opening, since the primary button is
        // disabled offline and press would fail on it.
        rig.controller->m_sync.offline = false;

        auto again = open(group, false);
        // The earlier field belonged to a dialog that has closed, so it must be looked up again.
        field = rig.find<MvTextField>(QStringLiteral("entity-form-input"));
        QCOMPARE(field->text(), QStringLiteral("Fresh title"));
        press(QStringLiteral("entity-form-primary"));
        QVERIFY(again.isReady());
        QCOMPARE(rig.group(QStringLiteral("group-1")).title(), QStringLiteral("Fresh title"));

        // The written title took its draft along, so the description form opens free.
        auto description = open(GroupsRig::with(rig.group(QStringLiteral("group-1")), {{"description", "Old words"}}), true);
        QVERIFY(rig.find<QWidget>(QStringLiteral("focus-group-form-group-1-true")));
        field = rig.find<MvTextField>(QStringLiteral("entity-form-input"));
        QCOMPARE(field->text(), QStringLiteral("Old words"));
        // The description is typed into the multi-line editor, whereas the title used the line
        // edit of the same kind of field.
        field->textEdit()->setPlainText(QString());
        rig.env.settle();
        press(QStringLiteral("entity-form-primary"));
        QVERIFY(description.isReady());
        // value_or tells the two outcomes apart: a description that is missing would read "none"
        // and fail, while one stored as empty passes.
        QCOMPARE(rig.group(QStringLiteral("group-1")).description().value_or(QStringLiteral("none")), QString());
    }

    // Each row names the task whose write is refused and the toast that must follow. Group-1 has
    // two tasks to complete, so the rows cover no failure, a failure after one success and a
    // failure at the first write.
    void completeAllReports_data() {
        QTest::addColumn<QString>("refuse");
        QTest::addColumn<QString>("toast");
        QTest::newRow("finished") << QString() << QStringLiteral("2 tasks completed");
        // task-1 is written first, then task-2 fails: the count stays and the failure shows.
        QTest::newRow("stopped") << QStringLiteral("task-2")
                                 << QStringLiteral("1 task completed, then it stopped: The server refused the change.");
        QTest::newRow("refused at once") << QStringLiteral("task-1")
                                         << QStringLiteral("Couldn't complete the tasks: The server refused the change.");
    }
    void completeAllReports() {
        QFETCH(QString, refuse);
        QFETCH(QString, toast);
        GroupsRig rig;
        // Has to be set before the action starts, because the controller compares it at the moment
        // of each write.
        rig.controller->refuse = refuse;
        // The action waits for the confirmation, so its pending result is kept in run and checked
        // once the dialog has been answered and the clock moved on.
        auto run = runGroupMenu(rig.host, QStringLiteral("complete"), rig.group(QStringLiteral("group-1")));
        confirmDialog(rig);
        rig.env.advance(std::chrono::seconds(1));
        QVERIFY(run.isReady());
        QCOMPARE(rig.toast(), toast);
    }

    // The first argument holds the number of tasks done, whether the action failed and the reason;
    // the second is true for completing and false for clearing. The text depends on the count and
    // the failure together, so {3, true, "No."} reports both the 3 and the reason.
    void bulkToastTexts() {
        // Every group task already done: a neutral note, not a failure.
        auto toast = groupBulkToast({0, false, {}}, true);
        QCOMPARE(toast.first, QStringLiteral("There were no tasks to complete"));
        QVERIFY(toast.second == MvTone::neutral);
        // Refused while another group action runs: the failure, never "no tasks".
        toast = groupBulkToast({0, true, QStringLiteral("Another group action is running.")}, false);
        QCOMPARE(toast.first, QStringLiteral("Couldn't clear the tasks: Another group action is running."));
        QVERIFY(toast.second == MvTone::danger);
        QCOMPARE(groupBulkToast({3, true, QStringLiteral("No.")}, false).first,
                 QStringLiteral("3 tasks cleared, then it stopped: No."));
        // A failure without a reason falls back to a general sentence, so the text does not end
        // after the colon.
        QCOMPARE(groupBulkToast({0, true, {}}, true).first, QStringLiteral("Couldn't complete the tasks: The action was refused."));
        toast = groupBulkToast({1, false, {}}, false);
        // A count of one takes the singular "task".
        QCOMPARE(toast.first, QStringLiteral("1 task cleared"));
        QVERIFY(toast.second == MvTone::success);
    }

    void completeAllWhileAnotherRuns() {
        GroupsRig rig;
        // The flag is set by hand to stand for another action in progress. The confirmation still
        // appears, and the refusal comes after it, without the clock having to move.
        rig.controller->m_content.groupBulkActionRunning = true;
        auto run = runGroupMenu(rig.host, QStringLiteral("complete"), rig.group(QStringLiteral("group-1")));
        confirmDialog(rig);
        QVERIFY(run.isReady());
        QCOMPARE(rig.toast(), QStringLiteral("Couldn't complete the tasks: Another group action is running."));
    }

    void invitations() {
        GroupsRig rig;
        // Taken from the signed-in user, because whether an invitation may be answered depends on
        // this address.
        const QString email = rig.controller->user()->email();
        const auto invitation = [](const char *id, const QString &grantee, std::optional<ShareOwner> owner) {
            ShareInvitation::Fields f;
            f.id = QString::fromLatin1(id);
            f.ownerId = QStringLiteral("someone");
            f.granteeEmail = grantee;
            f.resourceType = QStringLiteral("group");
            f.resourceId = QStringLiteral("g-x");
            f.role = QStringLiteral("commenter");
            f.owner = std::move(owner);
            return ShareInvitation(std::move(f));
        };
        // Built while there is nothing pending, so the plain tooltip and the hidden badge are
        // checked before the counts change.
        InvitationsButton button(rig.host, rig.env.root.get());
        QCOMPARE(button.objectName(), QStringLiteral("canvas-invitations"));
        QCOMPARE(button.tooltipText(), QStringLiteral("Shared invitations"));
        QVERIFY(!button.badgeShown());

        rig.controller->m_access.receivedShares = std::vector<ShareInvitation>{
            invitation("inv-case", email.toUpper(), ShareOwner(QStringLiteral("o"), QStringLiteral("  "), QStringLiteral(" ana@x.org "))),
            invitation("inv-other", QStringLiteral("someone-else@example.com"), std::nullopt)};
        rig.host->replies = {WorkflowNote::fromJson(Json{{"id", "n1"}, {"ownerId", "o"}, {"authorUserId", "o"},
                                                         {"resourceType", "task"}, {"resourceId", "task-1"}, {"content", "Hi"}})};
        // The shares and replies were assigned directly, without a changed signal, so the button
        // has to be told to count again.
        button.refresh();
        // Two received invitations plus one reply notice make 3; the invitation addressed to
        // somebody else is counted although it cannot be answered.
        QCOMPARE(button.count(), 3);
        QCOMPARE(button.tooltipText(), QStringLiteral("Pending invitations: 3"));
        QVERIFY(button.badgeShown());

        auto dialog = showInvitations(rig.host);
        rig.env.settle();
        // The e-mail differing only in letter case may answer; another person's invitation may not.
        QVERIFY(rig.find<MvButton>(QStringLiteral("invitation-accept-inv-case"))->isButtonEnabled());
        QVERIFY(!rig.find<MvButton>(QStringLiteral("invitation-decline-inv-other"))->isButtonEnabled());
        const QLabel *line = rig.find<QWidget>(QStringLiteral("invitation-inv-other"))->findChild<QLabel *>(QStringLiteral("invitation-line"));
        // With no owner given, the line says "another user"; the stored "group" and "commenter"
        // are shown as capitalised words.
        QCOMPARE(line->text(), QStringLiteral("Group from another user · Commenter"));
        QCOMPARE(invitationOwnerLabel(rig.controller->receivedShares()[0]), QStringLiteral("ana@x.org"));
        // Offline nothing can be answered.
        rig.controller->m_sync.offline = true;
        // Writing the field does not notify anyone, so the signal is sent by hand for the open
        // dialog to update its buttons.
        emit rig.controller->changed();
        rig.env.settle();
        QVERIFY(!rig.find<MvButton>(QStringLiteral("invitation-accept-inv-case"))->isButtonEnabled());

        // Showing the full list still works offline. It closes the dialog and asks the host for
        // the shared view, the one call recorded in this test.
        rig.find<MvButton>(QStringLiteral("invitations-show-all"))->activate();
        rig.env.settle();
        QVERIFY(dialog.isReady());
        QCOMPARE(rig.host->calls, QStringList{QStringLiteral("shared")});
    }

    // The dialog builds its list again on every change: the keys stay with it, on the same button
    // when it is still there, else on the dialog, whose Escape then still closes it.
    void invitationsKeepTheKeysAcrossAChange() {
        GroupsRig rig;
        const QString email = rig.controller->user()->email();
        // Both invitations go to the signed-in user, so their buttons are enabled and can take the
        // focus; the id also makes each resource distinct.
        const auto invitation = [&email](const char *id) {
            ShareInvitation::Fields f;
            f.id = QString::fromLatin1(id);
            f.ownerId = QStringLiteral("someone");
            f.granteeEmail = email;
            f.resourceType = QStringLiteral("group");
            f.resourceId = QString::fromLatin1(id) + QStringLiteral("-group");
            f.role = QStringLiteral("viewer");
            return ShareInvitation(std::move(f));
        };
        rig.controller->m_access.receivedShares = std::vector<ShareInvitation>{invitation("inv-a"), invitation("inv-b")};
        auto dialog = showInvitations(rig.host);
        rig.env.settle();
        QWindow *window = rig.env.root->windowHandle();
        rig.env.root->activateWindow();
        // Qt reports no focus widget while the window is inactive, so the checks below depend on
        // the activation having arrived.
        QVERIFY(QTest::qWaitForWindowActive(rig.env.root.get()));
        rig.find<MvButton>(QStringLiteral("invitation-decline-inv-b"))->setFocus(Qt::TabFocusReason);
        rig.env.settle();
        QCOMPARE(QApplication::focusWidget(), rig.find<QWidget>(QStringLiteral("invitation-decline-inv-b")));

        // Another change: the same button keeps the focus.
        emit rig.controller->changed();
        rig.env.settle();
        // The button is looked up again by name, since the rebuilt list may hold a new object
        // under the old name.
        QCOMPARE(QApplication::focusWidget(), rig.find<QWidget>(QStringLiteral("invitation-decline-inv-b")));

        // Its invitation is answered elsewhere: its button goes, Escape still closes the dialog.
        rig.controller->m_access.receivedShares = std::vector<ShareInvitation>{invitation("inv-a")};
        emit rig.controller->changed();
        rig.env.settle();
        QVERIFY(!rig.env.root->findChild<QWidget *>(QStringLiteral("invitation-decline-inv-b")));
        // Losing the focused button must not close the dialog by itself; otherwise the Escape
        // check below would prove nothing.
        QVERIFY(!dialog.isReady());
        // The key goes to the window, not to a chosen widget, so it travels to wherever the focus
        // really is.
        QTest::keyClick(window, Qt::Key_Escape);
        rig.env.settle();
        QVERIFY(dialog.isReady());
    }

    void noInvitations() {
        GroupsRig rig;
        // Neither invitations nor replies were set, so the dialog opens with its empty message
        // instead of a list.
        auto dialog = showInvitations(rig.host);
        rig.env.settle();
        QCOMPARE(rig.find<QLabel>(QStringLiteral("invitations-empty"))->text(), QStringLiteral("You have no pending invitations."));
    }

    void tagPickerAndMenu() {
        const std::vector<FocusTag> tags{FocusTag(QStringLiteral("t1"), QStringLiteral("draft"), QStringLiteral("#112233")),
                                         FocusTag(QStringLiteral("t2"), QStringLiteral("Design"), QStringLiteral("#445566")),
                                         FocusTag(QStringLiteral("t3"), QStringLiteral("Ops"), QStringLiteral("#778899"))};
        QSet<QString> chosen;
        // The choice holds the tags, a test for being selected and a toggle. Both functions
        // capture chosen by reference, so what a menu picks is at once visible to the label.
        GroupDocumentTagsChoice choice{tags, [&](const FocusTag &t) { return chosen.contains(t.id()); },
                                       [&](const FocusTag &t) {
                                           // remove returns false when the id was not in the set,
                                           // and in that case the tag is added: one call switches
                                           // it either way.
                                           if (!chosen.remove(t.id()))
                                               chosen.insert(t.id());
                                       }};
        QCOMPARE(groupDocumentTagsLabel(choice), QStringLiteral("Filter by tags…"));
        GroupDocumentTagsMenu menu(choice);
        menu.searchField()->lineEdit()->setText(QStringLiteral("  DRAFT "));
        // Neither the spaces around the query nor its capitals matter: "  DRAFT " finds the tag
        // named "draft" and no other.
        QCOMPARE(matchingDocumentTags(tags, menu.query()).size(), std::size_t(1));
        menu.searchField()->lineEdit()->setText(QStringLiteral("nothing"));
        QVERIFY(menu.findChild<QLabel *>(QStringLiteral("group-document-tags-none")));
        // Picked out of order, named in the list's order; the query starts over after each pick.
        menu.tapTag(QStringLiteral("t3"));
        QVERIFY(menu.query().isEmpty() && menu.searchField()->text().isEmpty());
        menu.tapTag(QStringLiteral("t1"));
        QCOMPARE(groupDocumentTagsLabel(choice), QStringLiteral("draft, Ops"));
        // A choice with no tags and no callbacks must still build a menu, which shows the same
        // label as a search without a match.
        GroupDocumentTagsMenu empty(GroupDocumentTagsChoice{{}, {}, {}});
        QVERIFY(empty.findChild<QLabel *>(QStringLiteral("group-document-tags-none")));
    }

    void tagsSource() {
        GroupsRig rig;
        // The same object that the host hands to widgets, so loading here goes through the
        // controller's tag service.
        ControllerGroupDocumentTags &tags = rig.host->tags;
        // Before the first load the view says that it has no source; after the load settles, the
        // tags count as current and come from the server.
        QCOMPARE(tags.view(QStringLiteral("group-1")).source, QStringLiteral("none"));
        tags.load(QStringLiteral("group-1"));
        rig.env.settle();
        GroupDocumentTagsView view = tags.view(QStringLiteral("group-1"));
        QVERIFY(!view.refreshing && !view.error);
        QCOMPARE(view.source, QStringLiteral("server"));
        QCOMPARE(view.state, QStringLiteral("current"));
    }

    void copyForAi() {
        GroupsRig rig;
        const TaskGroup group = rig.group(QStringLiteral("group-2"));
        auto run = runGroupMenu(rig.host, QStringLiteral("ai"), group);
        // This action asks for no confirmation and is finished as soon as the call returns, so no
        // settling is needed. It replaces the text on the application's clipboard, which is shared
        // by the whole process.
        QVERIFY(run.isReady());
        QVERIFY(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("# ") + group.title()));
        QCOMPARE(rig.toast(), QStringLiteral("Copied for AI"));
    }

    // The count grows with the width from 1 to 3 and stays at 3 however wide the strip is. Zero
    // and not-a-number still give one column, so a layout always has a column to place tiles in.
    void gridColumns_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("400") << 400.0 << 1;
        QTest::newRow("500") << 500.0 << 2;
        QTest::newRow("676") << 676.0 << 3;
        QTest::newRow("2000") << 2000.0 << 3;
        QTest::newRow("0") << 0.0 << 1;
        QTest::newRow("nan") << std::nan("") << 1;
    }
    void gridColumns() {
        QFETCH(double, width);
        QFETCH(int, columns);
        QCOMPARE(documentGridColumns(width), columns);
    }

    // Stored documents the nesting bound cuts: the preview neither stops the program nor reads
    // text as markup.
    void previewsPastTheNestingBound() {
        // The 220 div tags and 60 rounds of math, mi and table open 400 elements without closing
        // one. The <p> inside the CDATA section is text, so it has to appear in the preview as
        // written.
        const QString cdata = QStringLiteral("<div>").repeated(220) + QStringLiteral("<math><mi><![CDATA[<p>]]><table>").repeated(60) + u'x';
        QVERIFY(documentPreview(cdata).contains(QStringLiteral("<p>")));
        // In "<<x>" the first sign is plain text and <x> is a tag. Once the tags are gone,
        // "<<x>/div>" reads "</div>" as text; a preview that parsed its own result again would
        // lose it, along with the img and a texts at the end.
        const QString lessThans = QStringLiteral("<div>").repeated(300) + QStringLiteral("<<x>/div>").repeated(300) +
                                  QStringLiteral("<p>after: <<x>img src=x onerror=alert(1)> and <<x>a href=\"javascript:alert(2)\">link<<x>/a></p>");
        QVERIFY(documentPreview(lessThans)
                    .endsWith(QStringLiteral("after: <img src=x onerror=alert(1)> and <a href=\"javascript:alert(2)\">link</a>")));
    }

    void previews() {
        // Tags vanish, the contents of script and style go with them, and the line break, tab and
        // space shrink to a single space.
        QCOMPARE(documentPreview(QStringLiteral("<p>Hello <b>big</b>\n\t world</p><script>evil()</script><style>p{}</style>")),
                 QStringLiteral("Hello big world"));
        QCOMPARE(documentPreview(QStringLiteral("<script>only()</script>")), QString());
        QCOMPARE(documentPreview(QString()), QString());
        // Non-breaking spaces are folded like ordinary ones.
        QCOMPARE(documentPreview(QStringLiteral("<p>a\u00A0\u00A0b</p>")), QStringLiteral("a b"));
        // Cached per document and last update: new content under the same update time is not read again.
        GroupDocumentsMemory memory;
        QCOMPARE(memory.preview(document("d", "T", "<p>one</p>", {}, QStringLiteral("2026-01-01T00:00:00Z"))), QStringLiteral("one"));
        QCOMPARE(memory.preview(document("d", "T", "<p>two</p>", {}, QStringLiteral("2026-01-01T00:00:00Z"))), QStringLiteral("one"));
        QCOMPARE(memory.preview(document("d", "T", "<p>two</p>", {}, QStringLiteral("2026-01-02T00:00:00Z"))), QStringLiteral("two"));
        // The update time equals that of the first entry, but the id differs, so this document
        // gets its own preview.
        QCOMPARE(memory.preview(document("e", "T", "<p>two</p>", {}, QStringLiteral("2026-01-01T00:00:00Z"))), QStringLiteral("two"));
    }

    void documentsStrip() {
        GroupsRig rig;
        // The user's own tags that the group's documents carry show at once, before any server answer.
        const std::vector<TaskDocument> documents = {document("d1", "Project Plan", "<script>x()</script>", {"t1", "t2"}),
                                                     document("d2", "PLANNING", "<p>Body</p>", {"t1"}),
                                                     document("d3", "Notes", "", {})};
        // The service behind the host's tags, fed directly here so that the test decides what is
        // known before any load.
        GroupDocumentTagsController *service = rig.controller->groupDocumentTags()->views();
        service->view(QStringLiteral("group-1"));
        Workspace::Fields projected;
        projected.groups = rig.controller->groups().toVector();
        // Both tags belong to demo-user, the owner that document() writes, which makes them the
        // user's own.
        projected.tags = {FocusTag(QStringLiteral("t1"), QStringLiteral("Red"), QStringLiteral("#FF0000"), QStringLiteral("demo-user")),
                          FocusTag(QStringLiteral("t2"), QStringLiteral("Blue"), QStringLiteral("#0000FF"), QStringLiteral("demo-user"))};
        projected.documents = documents;
        // Groups, tags and documents arrive together, so the tags of group-1 can be worked out
        // from its documents: d1 carries t1 and t2, d2 carries t1.
        service->updateProjection(Workspace(std::move(projected)));
        GroupDocumentsStrip strip(rig.host, QStringLiteral("group-1"), rig.env.root.get());
        // A fixed width, because the number of columns checked near the end is derived from it.
        strip.resize(600, 800);
        strip.setDocuments(documents);
        rig.env.settle();
        const auto shown = [&] {
            QStringList ids;
            for (const TaskDocument &d : strip.shownDocuments())
                ids << d.id();
            return ids;
        };
        QCOMPARE(shown(), (QStringList{"d1", "d2", "d3"}));
        QCOMPARE(rig.find<QLabel>(QStringLiteral("canvas-documents-count"))->text(), QStringLiteral("3 related documents"));
        // The content of d1 is a script and nothing else, so its preview is empty and the row
        // shows the replacement text.
        QCOMPARE(rig.find<QWidget>(QStringLiteral("canvas-document-d1"))->findChild<QLabel *>(QStringLiteral("document-preview"))->text(),
                 QStringLiteral("No description"));
        QVERIFY(!rig.find<QWidget>(QStringLiteral("canvas-documents-clear-filters")));

        // Spaces alone are no filter; "plan" finds titles only, in any case.
        rig.host->memory.setSearch(QStringLiteral("group-1"), QStringLiteral("   "));
        // The search was changed in the shared memory, not in the field; the strip has to pick it
        // up from there.
        rig.env.settle();
        QCOMPARE(shown().size(), 3);
        QVERIFY(!rig.find<QWidget>(QStringLiteral("canvas-documents-clear-filters")));
        MvTextField *search = rig.find<MvTextField>(QStringLiteral("canvas-document-search-group-1"));
        search->lineEdit()->setText(QStringLiteral("plan"));
        rig.env.settle();
        // "plan" is found in "Project Plan" and in "PLANNING" but not in "Notes".
        QCOMPARE(shown(), (QStringList{"d1", "d2"}));

        // Both tags selected: only the document that carries both stays.
        for (const FocusTag &tag : rig.host->tags.view(QStringLiteral("group-1")).tags)
            rig.host->tags.select(QStringLiteral("group-1"), tag, true);
        rig.env.settle();
        // The search for "plan" is still active, so the tags narrow d1 and d2 further: d2 has t1
        // but lacks t2 and drops out.
        QCOMPARE(shown(), QStringList{"d1"});
        QCOMPARE(rig.find<QLabel>(QStringLiteral("canvas-documents-count"))->text(), QStringLiteral("1 related document"));
        // One press clears the search and the tags together; with either left in place, fewer than
        // three documents would show.
        rig.find<MvButton>(QStringLiteral("canvas-documents-clear-filters"))->activate();
        rig.env.settle();
        QCOMPARE(shown().size(), 3);
        // The field found before the filtering is read again, so it has to survive the refreshes
        // of the strip.
        QVERIFY(search->text().isEmpty());

        // Cards: the switch remembers the choice per group; a tap on a tile opens its document.
        strip.selectView(true);
        rig.env.settle();
        QVERIFY(rig.host->memory.cards(QStringLiteral("group-1")));
        // The grid is 24 narrower than the strip, so the columns are worked out for a width of
        // 576.
        QCOMPARE(strip.columns(), documentGridColumns(600 - 24));
        // The tile is found as a plain QWidget, so the cast depends on it really being an
        // MvPressable.
        static_cast<MvPressable *>(rig.find<QWidget>(QStringLiteral("canvas-document-d2")))->activate();
        QCOMPARE(rig.host->calls, QStringList{QStringLiteral("doc:d2")});

        // With no documents at all the strip shows a message of its own in place of the list.
        strip.setDocuments({});
        rig.env.settle();
        QCOMPARE(rig.find<QLabel>(QStringLiteral("canvas-documents-empty"))->text(),
                 QStringLiteral("There are no documents linked to this group yet."));
    }
};

// Creates the application object that the widgets and the clipboard need, then runs the slots. The
// moc file is included below because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_MAIN(TestGroups)
#include "tst_groups.moc"
