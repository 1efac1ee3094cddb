// Merging remote rows into the shown workspace, per entity kind: recency, full and partial rows,
// trash and tombstones, queued and unsent local changes laid over, and the server copy of this
// user's own creation told apart from a teammate's item of the same title.

#include "../realtime_rig.h"

#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;
using namespace std::chrono_literals;

namespace {

// The two stamps lie one second apart. kDay1 is what taskJson gives a row by default, so a row
// stamped kDay0 is older by a small step and one stamped kDay1 ties with the local copy.
const char *kDay1 = "2026-01-01T10:00:00.000Z";
const char *kDay0 = "2026-01-01T09:59:59.000Z";

// The result holds the same fields as the row that taskRows_data calls full, so merging one over
// an existing task clears optional fields it leaves out, such as a due date. Write a shorter row
// by hand to test a partial update.
Json taskJson(const QString &id, const QString &title, const char *updatedAt = kDay1, const QString &userId = "u1") {
    return Json{{"id", id}, {"userId", userId}, {"title", title}, {"status", "pending"}, {"updatedAt", updatedAt}};
}

// With no revision the contentRevision key is left out altogether rather than written as null,
// which is how documentRows gets a row that names none.
Json documentJson(const QString &id, const QString &title, std::optional<int> revision) {
    Json row = {{"id", id}, {"userId", "u1"}, {"title", title}, {"content", ""}};
    if (revision)
        row["contentRevision"] = *revision;
    return row;
}

// Hands the event straight to the controller's merge step and returns its verdict, so a test can
// check the state on the next line without spinning the event loop.
RemoteOutcome send(LinkController &c, const char *name, const Json &data) {
    return c._applyRemoteEvent(ApiEvent{QString::fromLatin1(name), data, std::nullopt});
}

// The pointer leads into the list's own storage and is null when the id is absent. Look the task
// up again after another event instead of keeping the pointer across a merge.
const TaskItem *mergeFindTask(const LinkController &c, const QString &id) {
    for (const TaskItem &task : c.tasks()) {
        if (task.id() == id)
            return &task;
    }
    return nullptr;
}

// Keeps the controller's order, so comparing the result checks the position of the tags as well as
// which ones are there.
QStringList tagIds(const LinkController &c) {
    QStringList ids;
    for (const FocusTag &tag : c.tags())
        ids << tag.id();
    return ids;
}

// The operations are the one part that varies. The other sections are present but empty, so
// nothing besides the given operations can influence a merge.
Json journalWith(Json operations) {
    return Json{{"version", 1},           {"operations", operations},  {"receipts", Json::array()},
                {"confirmedDocumentRevisions", Json::object()}, {"focusSessions", Json::object()},
                {"syncLog", Json::array()}};
}

// The journal is written, and the write waited for, before sign-in and activation, so the
// operations are already stored when the queue comes up. Both activation and the write are
// asynchronous, hence the two waits.
void remoteMergeActivateWith(LinkRig &rig, const Json &operations) {
    auto write = rig.store->writeAtomic(rig.scope(), QStringLiteral("journal"), journalWith(operations));
    waitResult(write);
    rig.signIn();
    auto activation = rig.controller->_activateQueue(rig.controller->sessionEpoch());
    waitResult(activation);
    // A QVERIFY here would return from this helper alone and let the test carry on without a
    // queue, so a missing queue is thrown instead.
    if (!rig.controller->queue())
        throw std::runtime_error("the queue did not activate");
}

} // namespace

// Each test builds its own rig, so no tombstone, mark or queue carries over to the next. Starting
// state is mostly written straight into the controller's fields, then events are sent and both the
// outcome and the resulting lists are checked. A slot ending in _data supplies the rows for the
// slot of the same name, which Qt Test runs once per row.
class TestRemoteMerge : public QObject {
    Q_OBJECT

private slots:
    void taskRows_data();
    void taskRows();
    void aDeletedTaskStaysDeleted();
    void sameTitleAsAnUnconfirmedCreation_data();
    void sameTitleAsAnUnconfirmedCreation();
    void queuedEditsStayOverARemoteRow();
    void documentRows_data();
    void documentRows();
    void unsentDocumentEditsStayShown();
    void tags();
    void flowList();
    void configuration();
    void columns();
    void groupAndSprintRows();
};

// Column names and types must match the QFETCH calls in taskRows. The outcome travels as an int
// and is compared as one.
void TestRemoteMerge::taskRows_data() {
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("keepsDueDate");
    // When this is false, title and keepsDueDate are not looked at; the trash row fills them with
    // placeholders.
    QTest::addColumn<bool>("present");
    // The local task: "Local", due 2026-02-01, updated at kDay1.
    QTest::newRow("older is ignored") << QByteArray(R"({"id":"t1","title":"Old","updatedAt":"2026-01-01T09:59:59.000Z"})")
                                      << int(RemoteOutcome::ignored) << "Local" << true << true;
    // The row has no dueDate, yet the local one survives: without userId and status it counts as
    // partial, and a partial row says nothing about fields it leaves out.
    QTest::newRow("equal time is merged") << QByteArray(R"({"id":"t1","title":"Same time","updatedAt":"2026-01-01T10:00:00.000Z"})")
                                          << int(RemoteOutcome::applied) << "Same time" << true << true;
    // Here userId and status are present, so the missing dueDate is read as "there is none" and
    // the local date goes.
    QTest::newRow("a full row clears what it omits")
        << QByteArray(R"({"id":"t1","userId":"u1","status":"pending","title":"Full","updatedAt":"2026-01-02T00:00:00.000Z"})")
        << int(RemoteOutcome::applied) << "Full" << false << true;
    // Without updatedAt there is no time to compare, so the row is merged whatever the local stamp
    // says.
    QTest::newRow("a partial row keeps the rest") << QByteArray(R"({"id":"t1","status":"completed"})")
                                                  << int(RemoteOutcome::applied) << "Local" << true << true;
    // The title already matches, so the merge finds no difference and must not raise the local
    // revision.
    QTest::newRow("the same state changes nothing") << QByteArray(R"({"id":"t1","title":"Local"})")
                                                    << int(RemoteOutcome::ignored) << "Local" << true << true;
    // The status alone is enough to remove the task; the row needs neither a title nor a time.
    QTest::newRow("trash drops it") << QByteArray(R"({"id":"t1","status":"trash"})") << int(RemoteOutcome::applied)
                                    << QString() << false << false;
    // Nothing is taken from such a row: the title stays "Local" rather than becoming "S", and the
    // caller is told to refresh instead.
    QTest::newRow("shared with me asks the refresh") << QByteArray(R"({"id":"t1","title":"S","sharedWithMe":true})")
                                                     << int(RemoteOutcome::refresh) << "Local" << true << true;
}

void TestRemoteMerge::taskRows() {
    QFETCH(QByteArray, row);
    QFETCH(int, outcome);
    QFETCH(QString, title);
    QFETCH(bool, keepsDueDate);
    QFETCH(bool, present);
    LinkRig rig;
    rig.signIn();
    auto &c = *rig.controller;
    Json local = taskJson("t1", "Local");
    // The due date is the probe that tells a full merge from a partial one, since no row in the
    // table mentions it.
    local["dueDate"] = "2026-02-01";
    local["dueDateKnown"] = true;
    local["recurrenceKnown"] = true;
    c.m_data.tasks = std::vector<TaskItem>{TaskItem::fromJson(local)};
    const qint64 revision = c.localRevision();

    QCOMPARE(int(send(c, "task:updated", parseJson(row))), outcome);
    const TaskItem *task = mergeFindTask(c, QStringLiteral("t1"));
    QCOMPARE(task != nullptr, present);
    if (task) {
        QCOMPARE(task->title(), title);
        QCOMPARE(task->dueDate().has_value(), keepsDueDate);
    }
    // The revision must rise exactly when the outcome is applied. For an ignored row or a refresh
    // both sides are false, which passes; a rise there would fail. The trash row skips this check.
    if (present)
        QCOMPARE(c.localRevision() > revision, outcome == int(RemoteOutcome::applied));
    // A trashed task that is not here changes nothing.
    QCOMPARE(send(c, "task:updated", Json{{"id", "t7"}, {"status", "trash"}}), RemoteOutcome::ignored);
}

void TestRemoteMerge::aDeletedTaskStaysDeleted() {
    LinkRig rig;
    rig.signIn();
    auto &c = *rig.controller;
    // The task was never here, so the outcome is ignored, but the deletion is still remembered for
    // the id.
    QCOMPARE(send(c, "task:deleted", Json{{"id", "t5"}}), RemoteOutcome::ignored);
    // Events can arrive out of order. A creation that comes after the deletion of the same id must
    // not bring the task back, even as a full row with a time.
    QCOMPARE(send(c, "task:created", taskJson("t5", "Back again")), RemoteOutcome::ignored);
    QVERIFY(c.tasks().empty());
    // The payload is a bare string instead of an object with an id, so the merge cannot tell what
    // was deleted and asks for a refresh.
    QCOMPARE(send(c, "task:deleted", Json("t5")), RemoteOutcome::refresh);
}

// Suppression needs both conditions at once: the row is by this user and the creation has gone out
// without an answer. The other two rows break one condition each.
void TestRemoteMerge::sameTitleAsAnUnconfirmedCreation_data() {
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("phase");
    QTest::addColumn<bool>("suppressed");
    // The request may have reached the server, so this row may well be its result. Showing it
    // beside the temporary task would give the user two copies.
    QTest::newRow("own row, creation unanswered") << "u1" << "uncertain" << true;
    // A creation still waiting to be sent cannot have produced a server row, so the equal title is
    // a coincidence and the row is a separate task.
    QTest::newRow("own row, creation not sent yet") << "u1" << "queued" << false;
    QTest::newRow("a teammate's task") << "u2" << "uncertain" << false;
}

void TestRemoteMerge::sameTitleAsAnUnconfirmedCreation() {
    QFETCH(QString, author);
    QFETCH(QString, phase);
    QFETCH(bool, suppressed);
    LinkRig rig;
    // The patch title is what the incoming "Plan" row is matched on, and tmpId ties the operation
    // to the temporary task placed in the list below.
    const Json create = {{"id", "c1"},
                         {"resourceId", "create-task"},
                         {"kind", "action"},
                         {"patch", Json{{"title", "Plan"}}},
                         {"base", Json{{"path", "/api/tasks"}, {"meta", Json{{"tmpId", "tmp_1"}, {"kind", "task"}}}}},
                         {"phase", toStdString(phase)}};
    remoteMergeActivateWith(rig, Json::array({create}));
    auto &c = *rig.controller;
    c.m_data.tasks = std::vector<TaskItem>{TaskItem::fromJson(taskJson("tmp_1", "Plan"))};

    const RemoteOutcome outcome = send(c, "task:created", taskJson("t9", "Plan", kDay1, author));
    QCOMPARE(outcome, suppressed ? RemoteOutcome::ignored : RemoteOutcome::applied);
    QCOMPARE(mergeFindTask(c, QStringLiteral("t9")) != nullptr, !suppressed);
    // The temporary task stays in all three cases. The merge either holds the remote row back or
    // adds it alongside; it does not swap one for the other.
    QVERIFY(mergeFindTask(c, QStringLiteral("tmp_1")));
}

// A newer remote row is merged field by field with the queue laid on top: the field with a queued
// change keeps the local value, the rest follows the server.
void TestRemoteMerge::queuedEditsStayOverARemoteRow() {
    LinkRig rig;
    const Json edit = {{"id", "e1"},
                       {"resourceId", "t1"},
                       {"kind", "task"},
                       {"patch", Json{{"title", "Queued title"}}},
                       {"base", Json{{"title", "Local"}}},
                       {"phase", "queued"}};
    remoteMergeActivateWith(rig, Json::array({edit}));
    auto &c = *rig.controller;
    c.m_data.tasks = std::vector<TaskItem>{TaskItem::fromJson(taskJson("t1", "Queued title"))};
    // The stamp is later than the local kDay1, so the row passes the recency check and the kept
    // title can be put down to the queued patch alone.
    Json row = taskJson("t1", "Server title", "2026-01-03T00:00:00.000Z");
    row["description"] = "From the server";
    QCOMPARE(send(c, "task:updated", row), RemoteOutcome::applied);
    const TaskItem *task = mergeFindTask(c, QStringLiteral("t1"));
    QVERIFY(task);
    QCOMPARE(task->title(), QStringLiteral("Queued title"));
    QCOMPARE(task->description(), std::optional<QString>(QStringLiteral("From the server")));
}

// Documents are ordered by contentRevision instead of by time. Only a lower number is refused; a
// tie or a missing number is merged.
void TestRemoteMerge::documentRows_data() {
    QTest::addColumn<int>("localRevision");
    QTest::addColumn<int>("rowRevision"); // -1: the row names none
    QTest::addColumn<int>("outcome");
    QTest::newRow("older revision ignored") << 5 << 4 << int(RemoteOutcome::ignored);
    QTest::newRow("equal revision merged") << 5 << 5 << int(RemoteOutcome::applied);
    QTest::newRow("newer revision merged") << 5 << 6 << int(RemoteOutcome::applied);
    QTest::newRow("no revision is merged") << 5 << -1 << int(RemoteOutcome::applied);
}

void TestRemoteMerge::documentRows() {
    QFETCH(int, localRevision);
    QFETCH(int, rowRevision);
    QFETCH(int, outcome);
    LinkRig rig;
    rig.signIn();
    auto &c = *rig.controller;
    c.m_data.documents = std::vector<TaskDocument>{TaskDocument::fromJson(documentJson("d1", "Local", localRevision))};
    const std::optional<int> revision = rowRevision < 0 ? std::nullopt : std::optional<int>(rowRevision);
    QCOMPARE(int(send(c, "document:updated", documentJson("d1", "Remote", revision))), outcome);
    const QString shown = c.documents().items()[0].title();
    QCOMPARE(shown, outcome == int(RemoteOutcome::applied) ? QStringLiteral("Remote") : QStringLiteral("Local"));
    // The shown revision never goes back. Local 5 with row 4 stays 5, with row 6 becomes 6, and
    // with -1 (none named) stays 5 although the title is replaced.
    QCOMPARE(c.documents().items()[0].contentRevision(), qint64(std::max(localRevision, rowRevision)));

    // A deletion removes it from the shown list, the server copies and the Flow list.
    c.m_data.workflowItems = std::vector<WorkflowItem>{
        WorkflowItem::fromJson(Json{{"workflowType", "document"}, {"id", "d1"}, {"title", "Local"}, {"section", "focus"}})};
    QCOMPARE(send(c, "document:deleted", Json{{"id", "d1"}}), RemoteOutcome::applied);
    QVERIFY(c.documents().empty() && c.serverDocuments().empty() && c.workflowItems().empty());
    // With the document already gone the second deletion has nothing to remove, so a repeated
    // event is harmless.
    QCOMPARE(send(c, "document:deleted", Json{{"id", "d1"}}), RemoteOutcome::ignored);
}

// Two copies are kept apart: the shown document with the unsent edit on top, and the server copy
// exactly as received. The row is applied to both, but the pending title hides "Theirs" from the
// user.
void TestRemoteMerge::unsentDocumentEditsStayShown() {
    LinkRig rig;
    rig.signIn();
    auto &c = *rig.controller;
    c.m_data.documents = std::vector<TaskDocument>{TaskDocument::fromJson(documentJson("d1", "Mine", 2))};
    auto edits = std::make_shared<DocumentEdits>();
    edits->pending = Json{{"title", "Mine"}};
    // The edit carries the epoch of the running session, marking it as belonging to this sign-in.
    edits->epoch = c.sessionEpoch();
    c.m_content.documentEdits.insert(QStringLiteral("d1"), edits);
    QCOMPARE(send(c, "document:updated", documentJson("d1", "Theirs", 3)), RemoteOutcome::applied);
    QCOMPARE(c.documents().items()[0].title(), QStringLiteral("Mine"));
    // The shown revision moves from 2 to 3 even though the shown title stays local, so title and
    // revision come from different sources here.
    QCOMPARE(c.documents().items()[0].contentRevision(), qint64(3));
    QCOMPARE(c.serverDocuments().size(), std::size_t(1));
    QCOMPARE(c.serverDocuments().items()[0].title(), QStringLiteral("Theirs"));
}

void TestRemoteMerge::tags() {
    LinkRig rig;
    rig.signIn();
    auto &c = *rig.controller;
    c.m_data.tags = std::vector<FocusTag>{FocusTag(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("red")),
                                          FocusTag(QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("blue")),
                                          FocusTag(QStringLiteral("c"), QStringLiteral("C"), QStringLiteral("green"))};
    // Unknown ids are skipped; local tags the list omits follow in their order.
    QCOMPARE(send(c, "tags:reordered", Json{{"tagIds", Json::array({"c", "x", "a"})}}), RemoteOutcome::applied);
    // From a, b, c and the list c, x, a: c and a are taken in that order, x is unknown and
    // dropped, and b, which the list omits, goes last.
    QCOMPARE(tagIds(c), (QStringList{"c", "a", "b"}));
    // Filling in the omitted b gives c, a, b again, so the order does not change and the event
    // counts as ignored.
    QCOMPARE(send(c, "tags:reordered", Json{{"tagIds", Json::array({"c", "a"})}}), RemoteOutcome::ignored);
    // A string where a list of ids belongs cannot be read as an order, so the merge asks for a
    // refresh.
    QCOMPARE(send(c, "tags:reordered", Json{{"tagIds", "c"}}), RemoteOutcome::refresh);
    // This client's own reorder within its window is its echo.
    c._markLocal(QStringLiteral("tags-reorder"));
    // If merged, this would have moved b to the front. The assertions on positions further down
    // rely on the order still being c, a, b.
    QCOMPARE(send(c, "tags:reordered", Json{{"tagIds", Json::array({"b"})}}), RemoteOutcome::ignored);
    rig.clock.setNow(rig.clock.now() + 4s);

    QCOMPARE(send(c, "tag:updated", Json{{"id", "a"}, {"name", "A2"}}), RemoteOutcome::applied);
    // Index 1 is tag a, because the order is now c, a, b.
    QCOMPARE(c.tags().items()[1].name(), QStringLiteral("A2"));
    QCOMPARE(send(c, "tag:updated", Json{{"id", "a"}, {"name", "A2"}}), RemoteOutcome::ignored);
    QCOMPARE(send(c, "tag:created", Json{{"id", "d"}, {"name", "D"}, {"color", "pink"}}), RemoteOutcome::applied);
    // Creating a known id with the same values adds no second entry.
    QCOMPARE(send(c, "tag:created", Json{{"id", "d"}, {"name", "D"}, {"color", "pink"}}), RemoteOutcome::ignored);

    // Tasks refer to tags by id, so deleting a tag has to reach into the tasks too. The second id,
    // d, shows that just the deleted one is taken out.
    Json carrying = taskJson("t1", "Tagged");
    carrying["tagIds"] = Json::array({"b", "d"});
    c.m_data.tasks = std::vector<TaskItem>{TaskItem::fromJson(carrying)};
    const qint64 revision = c.localRevision();
    QCOMPARE(send(c, "tag:deleted", Json{{"id", "b"}}), RemoteOutcome::applied);
    // Tag d was appended on creation, so removing b from c, a, b, d leaves this order.
    QCOMPARE(tagIds(c), (QStringList{"c", "a", "d"}));
    QCOMPARE(c.tasks().items()[0].tagIds(), QStringList{"d"});
    QVERIFY(c.localRevision() > revision);
    QCOMPARE(send(c, "tag:deleted", Json{{"id", "b"}}), RemoteOutcome::ignored);
}

void TestRemoteMerge::flowList() {
    LinkRig rig;
    rig.signIn();
    auto &c = *rig.controller;
    c.m_data.workflowItems = std::vector<WorkflowItem>{
        WorkflowItem::fromJson(Json{{"workflowType", "task"}, {"id", "t1"}, {"title", "T1"}, {"section", "focus"}}),
        WorkflowItem::fromJson(Json{{"workflowType", "note"}, {"id", "n1"}, {"title", "N"}, {"section", "focus"}})};
    // The entries name a type, an id and a section but no title, so the merge has to build what it
    // shows from items the controller already holds.
    auto items = [](std::initializer_list<std::pair<const char *, const char *>> refs) {
        Json list = Json::array();
        for (const auto &[id, section] : refs)
            list.push_back(Json{{"type", "task"}, {"itemId", id}, {"section", section}});
        return Json{{"items", list}};
    };
    // A reference that cannot be built here asks for a refresh once.
    QCOMPARE(send(c, "workflow:updated", items({{"t1", "focus"}, {"t9", "focus"}})), RemoteOutcome::refresh);
    // The same unresolved reference must not trigger another refresh, or an item the server cannot
    // deliver would cause one with every event.
    QCOMPARE(send(c, "workflow:updated", items({{"t1", "focus"}, {"t9", "focus"}})), RemoteOutcome::ignored);
    // The reference to t1 now resolves from the entry already in the list, and just its section
    // changes.
    QCOMPARE(send(c, "workflow:updated", items({{"t1", "watch"}})), RemoteOutcome::applied);
    QCOMPARE(c.workflowItems().items()[0].section(), QStringLiteral("watch"));
    // Items of other types stay at the end.
    QCOMPARE(c.workflowItems().items()[1].id(), QStringLiteral("n1"));
    // An entry this client removed 10 s ago stays hidden from remote copies.
    c.m_realtime.workflowTombstones.insert(WorkflowRef(QStringLiteral("task"), QStringLiteral("t1")), rig.clock.now() + 20s);
    // The stored time lies 20 s ahead of the clock, so the removal still holds. The event repeats
    // what is shown, yet t1 is now filtered out; that changes the list, so the outcome is applied
    // and n1 remains.
    QCOMPARE(send(c, "workflow:updated", items({{"t1", "watch"}})), RemoteOutcome::applied);
    QCOMPARE(c.workflowItems().size(), std::size_t(1));
    // The list itself is an array, but its entry is a bare string instead of an object, so it
    // cannot be read as a reference.
    QCOMPARE(send(c, "workflow:updated", Json{{"items", Json::array({"t1"})}}), RemoteOutcome::refresh);
}

void TestRemoteMerge::configuration() {
    LinkRig rig;
    rig.signIn();
    auto &c = *rig.controller;
    const Json change = {{"theme", "light"}, {"config", Json{{"urgencyDaysThreshold", 3}}}};
    // A local write is on its way: the foreign change is read back by a refresh, not dropped.
    c.m_settings.settingsSaving = true;
    // The refresh outcome goes with an untouched state: the theme is still dark afterwards, so no
    // part of the event was merged early.
    QCOMPARE(send(c, "config:updated", change), RemoteOutcome::refresh);
    QCOMPARE(c.theme(), QStringLiteral("dark"));
    c.m_settings.settingsSaving = false;
    const qint64 revision = c.m_settings.settingsRevision;
    QCOMPARE(send(c, "config:updated", change), RemoteOutcome::applied);
    QCOMPARE(c.theme(), QStringLiteral("light"));
    // The nested config is merged key by key. The event names one key, and defaultView, which it
    // omits, keeps its value.
    QCOMPARE(c.sharedConfig()["urgencyDaysThreshold"], Json(3));
    QCOMPARE(c.sharedConfig()["defaultView"], Json("canvas"));
    // The theme and the config value change together but count as one step of the revision.
    QCOMPARE(c.m_settings.settingsRevision, revision + 1);
    QCOMPARE(send(c, "config:updated", change), RemoteOutcome::ignored);
}

void TestRemoteMerge::columns() {
    LinkRig rig;
    rig.signIn();
    auto &c = *rig.controller;
    c.m_columns.confirmedColumns = std::vector<CanvasColumn>{CanvasColumn(QStringLiteral("c0"), QStringLiteral("Zero"), 0),
                                                             CanvasColumn(QStringLiteral("c2"), QStringLiteral("Two"), 2)};
    // An update for an unknown id inserts the column. It is placed by its index, so c1 with index
    // 1 lands between c0 at 0 and c2 at 2 rather than at the end.
    QCOMPARE(send(c, "column:updated", Json{{"id", "c1"}, {"index", 1}, {"title", "One"}}), RemoteOutcome::applied);
    QStringList order;
    for (const CanvasColumn &column : c.m_columns.confirmedColumns)
        order << column.id();
    QCOMPARE(order, (QStringList{"c0", "c1", "c2"}));
    // The shown columns follow the confirmed ones in the same call.
    QCOMPARE(c.canvasColumns().size(), std::size_t(3));
    QCOMPARE(send(c, "column:updated", Json{{"id", "c1"}, {"index", 1}, {"title", "One"}}), RemoteOutcome::ignored);
}

void TestRemoteMerge::groupAndSprintRows() {
    LinkRig rig;
    rig.signIn();
    auto &c = *rig.controller;
    const std::vector<TaskGroup> groups = {
        TaskGroup::fromJson(Json{{"id", "g1"}, {"userId", "u1"}, {"title", "G"}, {"updatedAt", kDay1}})};
    c.m_columns.confirmedGroups = groups;
    c.m_data.groups = groups;
    const auto before = c.m_columns.confirmedGroups;
    // MergeOutcome reads differently from RemoteOutcome: applied means the id was known, even if
    // the older row was passed over. The check that follows is what shows the list was left alone.
    QCOMPARE(c._mergeGroupJson(Json{{"id", "g1"}, {"title", "Older"}, {"updatedAt", kDay0}}), MergeOutcome::applied);
    QVERIFY(before.sameAs(c.m_columns.confirmedGroups));
    // With no updatedAt the recency check does not apply, so the title is taken.
    QCOMPARE(c._mergeGroupJson(Json{{"id", "g1"}, {"title", "Newer"}}), MergeOutcome::applied);
    QCOMPARE(c.groups().items()[0].title(), QStringLiteral("Newer"));
    QCOMPARE(c._mergeGroupJson(Json{{"id", "g2"}, {"userId", "u2"}, {"title", "New"}}), MergeOutcome::added);
    // Without an id there is nothing to match or add under.
    QCOMPARE(c._mergeGroupJson(Json{{"title", "No id"}}), MergeOutcome::failed);
    QCOMPARE(c._mergeSprintJson(Json{{"id", "s1"}, {"groupId", "g1"}, {"name", "S"}}), MergeOutcome::added);
    // An identical row for a known sprint is applied as well, where a remote event would report
    // ignored.
    QCOMPARE(c._mergeSprintJson(Json{{"id", "s1"}, {"groupId", "g1"}, {"name", "S"}}), MergeOutcome::applied);
    c._removeSprintLocal(QStringLiteral("s1"));
    c._removeGroupLocal(QStringLiteral("g2"));
    QVERIFY(c.sprints().empty());
    // Group g2 is gone and g1, which the removals did not name, is still confirmed.
    QCOMPARE(c.m_columns.confirmedGroups.size(), std::size_t(1));
}

// Runs the slots on a QCoreApplication, so the tests need no display. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestRemoteMerge)
#include "tst_remote_merge.moc"
