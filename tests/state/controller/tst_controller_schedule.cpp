// Schedule blocks, schedule receipts, conflict review and the withdrawal of local task rights.

#include "../task_peek.h"

#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// The entry always has a custom status, so that a test can see it disappear when access is
// withdrawn.
CalendarItem entryFor(const QString &id, bool canEdit) {
    return CalendarItem::fromJson(Json{{"id", id},
                                       {"userId", "u1"},
                                       {"title", "Task"},
                                       {"status", "pending"},
                                       {"customStatusId", "cs1"},
                                       {"canEdit", canEdit}});
}

bool scheduleHasTask(const ZidurezController &c, const QString &id) {
    const std::vector<TaskItem> &tasks = c.tasks();
    return std::any_of(tasks.begin(), tasks.end(), [&](const TaskItem &t) { return t.id() == id; });
}

// Two versions one day apart, kT1 being the older. The receipt tests compare them as the updatedAt
// of the row and of the receipt.
const char *kT1 = "2026-03-01T10:00:00.000Z";
const char *kT2 = "2026-03-02T10:00:00.000Z";

// The rig's controller made again over `store`, so the queue and the snapshots write through it.
void replaceStore(StructRig &rig, std::shared_ptr<EncryptedWorkspaceStore> store) {
    ZidurezController::Options options;
    options.workspaceStore = store;
    options.workspaceOrigin = rig.server.url();
    options.clock = &rig.clock;
    // The old controller is disposed before its successor is made, so the two never work on the
    // same repository side by side.
    rig.controller->dispose();
    rig.controller = std::make_unique<OpenController>(rig.repo, options);
    // The rig has to know the new store as well, because helpers such as activateWith write the
    // journal through rig.store and the controller must find it there.
    rig.store = std::move(store);
}

// A store that runs a hook after every read, to change the controller between a read and a write.
class HookStore : public EncryptedWorkspaceStore {
public:
    using EncryptedWorkspaceStore::EncryptedWorkspaceStore;
    // Gets the slot that was read. It may be left empty, in which case reads pass straight
    // through.
    std::function<void(const QString &)> afterRead;
    // The value is already fetched when the hook runs, so the hook can't alter what is returned,
    // but it does act before the caller continues. That is the gap between a read and the write
    // that follows it.
    QCoro::Task<std::optional<Json>> read(WorkspaceScope scope, QString slot) override {
        auto base = EncryptedWorkspaceStore::read(scope, slot);
        std::optional<Json> value = co_await std::move(base);
        // Calling an empty std::function would throw, so the hook is checked first.
        if (afterRead)
            afterRead(slot);
        co_return value;
    }
};

// A store whose journal writes wait, while `held`, until the gate opens.
class HeldJournalStore : public EncryptedWorkspaceStore {
public:
    using EncryptedWorkspaceStore::EncryptedWorkspaceStore;
    // Looked at once, when a write starts. Clearing it lets later writes through but doesn't
    // release those already waiting; for that the gate has to be completed.
    bool held = false;
    SharedCompletion<void> gate;
    QCoro::Task<void> writeAtomicChecked(WorkspaceScope scope, QString slot, QByteArray jsonText, ReadBackCheck check) override {
        if (held) {
            SharedCompletion<void> wait = gate;
            co_await wait;
        }
        // The arguments can be moved on, since nothing here uses them after this point. The real
        // write starts only once the gate is open, so until then the stored journal is unchanged.
        auto base = EncryptedWorkspaceStore::writeAtomicChecked(std::move(scope), std::move(slot), std::move(jsonText),
                                                                std::move(check));
        co_await std::move(base);
    }
};

// The stored and shown task t1 (and its calendar entry, editable) with the given schedule.
struct ReceiptFixture {
    // The rig comes before the store, whose folder and secrets belong to it, and so it also
    // outlives the fixture's own hold on the store.
    StructRig rig;
    std::shared_ptr<HookStore> store;

    ReceiptFixture() {
        store = std::make_shared<HookStore>(rig.folder.path(), rig.secrets);
        // The controller is exchanged before signing in, because the session has to live in the
        // controller that the tests go on to use.
        replaceStore(rig, store);
        rig.signIn();
    }

    OpenController &c() { return *rig.controller; }

    // Lays the schedule over a plain t1 row. Fields the schedule doesn't mention stay as taskJson
    // gives them, and updatedAt is set last so that it wins over anything in the schedule.
    static Json row(const Json &schedule, const char *updatedAt) {
        Json r = TaskPeek::taskJson(taskRow(QStringLiteral("t1")));
        for (auto it = schedule.begin(); it != schedule.end(); ++it)
            r[it.key()] = it.value();
        r["updatedAt"] = updatedAt;
        return r;
    }

    // `withEntry`: the stored snapshot has the task's calendar entry.
    void setUp(const Json &taskRowJson, bool withEntry, bool entryEditable = true) {
        // The task and its calendar entry are made from one row, so they agree on the schedule
        // before a receipt is applied.
        const TaskItem task = TaskItem::fromJson(taskRowJson);
        Json entry = CalendarItem::fromJson(taskRowJson).toJson();
        entry["canEdit"] = entryEditable;
        Json snapshot = {{"tasks", Json::array({taskRowJson})},
                         {"calendarItems", withEntry ? Json::array({entry}) : Json::array()},
                         {"calendarError", nullptr}};
        auto write = store->writeAtomic(rig.scope(), QStringLiteral("snapshot"), snapshot);
        waitResult(write);
        // The shown lists are filled by hand to match the stored copy. The shown calendar always
        // has the entry; withEntry only decides whether the stored one does.
        c().m_data.tasks = std::vector<TaskItem>{task};
        c().m_data.calendarItems = std::vector<CalendarItem>{CalendarItem::fromJson(entry)};
    }

    // Reads through the same store as the controller, so an afterRead hook that is still set runs
    // here too. A missing snapshot comes back as null JSON.
    Json stored() {
        auto read = store->read(rig.scope(), QStringLiteral("snapshot"));
        return waitResult(read).value_or(Json());
    }

    // The schedule serves both as the fields the user sent and as the state the server confirmed.
    // `base` is the schedule the draft started from, which decides when the two versions have the
    // same time.
    static Json receipt(const Json &schedule, const char *updatedAt, const Json &base) {
        Json server = schedule;
        server["id"] = "t1";
        server["userId"] = "u1";
        server["updatedAt"] = updatedAt;
        return Json{{"opId", "op1"}, {"resourceId", "schedule-ack"}, {"taskId", "t1"},
                    {"formDraft", Json{{"fields", schedule}, {"base", base}}}, {"serverReceipt", server}};
    }

    // The failure text of the application, or empty when it succeeded.
    QString apply(const Json &receiptJson) {
        // Always applies to t1, whatever task the receipt itself names, so a receipt for another
        // task can be tried as well. Errors other than ZidurezError pass through and fail the
        // test.
        auto applying = c().applyScheduleReceipt(QStringLiteral("t1"), receiptJson);
        try {
            waitResult(applying);
            return QString();
        } catch (const ZidurezError &error) {
            return error.message();
        }
    }
};

// The old and new schedules share the time zone and differ in the rest. The tests tell them apart
// by dueDate: 2026-03-10 means nothing was written, 2026-04-20 means the receipt was.
const Json kOld = {{"dueDate", "2026-03-10"}, {"dueTime", "09:00"}, {"dueTimeZone", "Europe/Madrid"}, {"calendarDurationMinutes", 45}};
const Json kNew = {{"dueDate", "2026-04-20"}, {"dueTime", "16:30"}, {"dueTimeZone", "Europe/Madrid"}, {"calendarDurationMinutes", 60}};

// A complete journal in which only the operations and receipts vary; the other sections are
// present but empty.
Json scheduleJournal(Json operations, Json receipts = Json::array()) {
    return Json{{"version", 1}, {"operations", operations}, {"receipts", receipts},
                {"confirmedDocumentRevisions", Json::object()}, {"focusSessions", Json::object()},
                {"syncLog", Json::array()}};
}

// One queued operation: `patch` holds the fields to write, `base` the values they were edited
// from, and `phase` the state it is restored in.
Json opRow(const char *id, const char *resource, const char *kind, const char *phase, Json patch, Json base) {
    return Json{{"id", id}, {"resourceId", resource}, {"kind", kind}, {"patch", patch}, {"base", base}, {"phase", phase}};
}

// Activates a queue restored from `journalJson`, shows t1 and t2 and loads their capabilities.
void activateWith(StructRig &rig, const Json &journalJson) {
    // The journal has to be on disk before activate(), which restores the queue from it.
    // Operations written later wouldn't be in the queue.
    auto write = rig.store->writeAtomic(rig.scope(), QStringLiteral("journal"), journalJson);
    waitResult(write);
    rig.activate();
    auto &c = *rig.controller;
    // The lists and capabilities are set after activation. t1 is titled "Old", the title that the
    // operations in these tests give as their base.
    c.m_data.tasks = std::vector<TaskItem>{taskRow(QStringLiteral("t1"), QStringLiteral("Old")), taskRow(QStringLiteral("t2"))};
    c.m_access.capabilitiesLoaded = true;
    for (const char *id : {"t1", "t2"})
        c.m_access.taskCapabilities.insert(QString::fromLatin1(id), Json{{"id", id}, {"canEdit", true}, {"canAssign", true}});
}

// A restart turns a conflict back into an unconfirmed write, so a conflict under test comes from a
// send the server refuses: the operations are restored queued and flushed against a 409.
void activateInConflict(StructRig &rig, const Json &operations) {
    // Only the PUT of t1 is refused as a conflict. Every other request gets a 500, so an operation
    // on another task doesn't end up in conflict by accident.
    rig.server.setDefaultHandler([](const RecordedRequest &r) {
        if (r.method == "PUT" && r.path() == "/api/tasks/t1")
            return failure(409, QStringLiteral("Changed elsewhere"));
        return failure(500, QStringLiteral("unexpected"));
    });
    activateWith(rig, scheduleJournal(operations));
    auto &c = *rig.controller;
    // Sends the queue and waits for it, so the 409 has been dealt with before the phases are
    // looked at.
    auto flushing = c._flushDurable(c.sessionEpoch());
    waitResult(flushing);
    // Checks that the operation c1 really is in conflict and throws otherwise. A test built on
    // this then stops at its setup and not at some later, misleading comparison.
    bool conflict = false;
    for (const PendingOperation &op : c.queue()->operations())
        conflict = conflict || (op.id() == u"c1" && op.phase() == PendingPhase::conflict);
    if (!conflict)
        throw std::runtime_error("the write did not end in a conflict");
}

// The server's present version of t1, with a title and a time chosen by the test so that it
// differs from the queued draft.
Json remoteT1(const char *title, const char *updatedAt) {
    Json row = TaskPeek::taskJson(taskRow(QStringLiteral("t1"), QString::fromLatin1(title)));
    row["updatedAt"] = updatedAt;
    return row;
}

// Returns the message the view fails with, or an empty string if a view was given.
QString viewFailure(OpenController &c, const QString &opId) {
    auto viewing = c.conflictViewFor(opId);
    try {
        waitResult(viewing);
        return QString();
    } catch (const ZidurezException &error) {
        return error.message();
    }
}

// No value means that the operation is no longer in the queue, which is how the tests see that it
// has been dropped.
std::optional<PendingPhase> phaseOf(const OpenController &c, const QString &opId) {
    for (const PendingOperation &op : c.queue()->operations()) {
        if (op.id() == opId)
            return op.phase();
    }
    return std::nullopt;
}

} // namespace

class TestControllerSchedule : public QObject {
    Q_OBJECT
private slots:
    void scheduleBlocksAndTheirBracket();
    void conflictViewAndReload();
    void reloadRefusesAWriteCommittedAfterTheCheck();
    void reapplyChecksTheAssigneeCatalogue();
    void reapplyForATaskGoneFromTheCatalogueDropsIt();
    void receiptsWriteOnlyWhatIsNewer_data();
    void receiptsWriteOnlyWhatIsNewer();
    void receiptAddsACalendarEntryOnlyForACompleteCalendar();
    void receiptForALostTaskQuarantinesTheStoredCopy();
    void receiptGivesUpAfterFourInterruptions();
    void invalidReceiptsFailAtOnce();
    void withdrawingRightsKeepsOrDropsTheTask();
};

void TestControllerSchedule::withdrawingRightsKeepsOrDropsTheTask() {
    StructRig rig;
    rig.signIn();
    auto &c = *rig.controller;
    // Both tasks start out the same, so each of the three kinds of withdrawal below can be seen
    // against a task that had full rights.
    c.m_data.tasks = std::vector<TaskItem>{taskRow(QStringLiteral("t1")), taskRow(QStringLiteral("t2"))};
    c.m_data.calendarItems = std::vector<CalendarItem>{entryFor(QStringLiteral("t1"), true), entryFor(QStringLiteral("t2"), true)};
    for (const char *id : {"t1", "t2"})
        c.m_access.taskCapabilities.insert(QString::fromLatin1(id), Json{{"id", id}, {"canEdit", true}, {"canAssign", true}});

    // Not gone: only assigning is switched off; the task stays editable.
    c.invalidateTaskAssignment(QStringLiteral("t1"), false);
    // The default is null JSON, which isn't equal to false. A missing key would therefore fail
    // here and not pass for a withdrawn right.
    QCOMPARE(c.taskCapabilities()[QStringLiteral("t1")].value("canAssign", Json()), Json(false));
    QCOMPARE(c.taskCapabilities()[QStringLiteral("t1")].value("canEdit", Json()), Json(true));
    QVERIFY(scheduleHasTask(c, QStringLiteral("t1")));

    // Access withdrawn without removal: the capability goes, the calendar entry turns read-only and
    // loses its custom status.
    c.invalidateFocusTaskAccess(QStringLiteral("t1"), false);
    QVERIFY(!c.taskCapabilities().contains(QStringLiteral("t1")));
    // t1's entry was put in first and nothing has been removed yet, so the front one is the one
    // that has just lost its access.
    const CalendarItem &entry = static_cast<const std::vector<CalendarItem> &>(c.calendarItems()).front();
    QVERIFY(!entry.canEdit());
    QCOMPARE(entry.customStatusId(), std::nullopt);
    QVERIFY(scheduleHasTask(c, QStringLiteral("t1")));

    // Gone: the task leaves every local list.
    const qint64 revision = c.localRevision();
    c.invalidateTaskAssignment(QStringLiteral("t2"), true);
    QVERIFY(!scheduleHasTask(c, QStringLiteral("t2")));
    // The entry that remains is t1's; only t2's went along with its task.
    QCOMPARE(c.calendarItems().size(), size_t(1));
    QVERIFY(!c.taskCapabilities().contains(QStringLiteral("t2")));
    // The task leaves the tasks, the calendar and the capabilities, yet this counts as one local
    // change and not three.
    QCOMPARE(c.localRevision(), revision + 1);
}

// The version times decide first: an older receipt is ignored and a newer one is written. Only
// when both times are equal does the draft's base count, which then has to match the schedule in
// the row.
void TestControllerSchedule::receiptsWriteOnlyWhatIsNewer_data() {
    QTest::addColumn<Json>("rowSchedule");
    QTest::addColumn<QString>("rowTime");
    QTest::addColumn<QString>("receiptTime");
    QTest::addColumn<Json>("draftBase");
    QTest::addColumn<bool>("written");
    // This row lacks a time zone and a duration. The base beside it names America/Bogota and 30
    // minutes, the values that missing fields are taken to have.
    const Json bogotaDefaults = {{"dueDate", "2026-03-10"}, {"dueTime", "09:00"}};
    Json defaultsBase = bogotaDefaults;
    defaultsBase["dueTimeZone"] = "America/Bogota";
    defaultsBase["calendarDurationMinutes"] = 30;
    QTest::newRow("older receipt, other base") << kOld << kT2 << kT1 << Json{{"dueDate", "2026-01-01"}} << false;
    // A matching base doesn't rescue an older receipt: the row is from 2 March and the receipt
    // from 1 March, so the row stays.
    QTest::newRow("older receipt, matching base") << kOld << kT2 << kT1 << kOld << false;
    QTest::newRow("same time, matching base") << kOld << kT1 << kT1 << kOld << true;
    // The row is due on 2026-03-10 but the draft started from 2026-03-11, so at equal times the
    // receipt isn't taken to follow on from this row.
    QTest::newRow("same time, other base") << kOld << kT1 << kT1 << Json{{"dueDate", "2026-03-11"}} << false;
    // The base has 2026-03-10T00:00:00Z and the row 2026-03-10. They count as the same day, so the
    // bases match and the receipt is written.
    QTest::newRow("same time, base with full timestamp date") << kOld << kT1 << kT1
                                                           << Json{{"dueDate", "2026-03-10T00:00:00Z"}, {"dueTime", "09:00"},
                                                                   {"dueTimeZone", "Europe/Madrid"}, {"calendarDurationMinutes", 45}}
                                                           << true;
    QTest::newRow("missing zone and duration take the defaults") << bogotaDefaults << kT1 << kT1 << defaultsBase << true;
    // With a newer time the base isn't asked: even an empty one, which matches nothing in the row,
    // lets the receipt through.
    QTest::newRow("newer receipt") << kOld << kT1 << kT2 << Json::object() << true;
}

void TestControllerSchedule::receiptsWriteOnlyWhatIsNewer() {
    QFETCH(Json, rowSchedule);
    QFETCH(QString, rowTime);
    QFETCH(QString, receiptTime);
    QFETCH(Json, draftBase);
    QFETCH(bool, written);
    ReceiptFixture f;
    const std::string rowAt = rowTime.toStdString();
    const std::string receiptAt = receiptTime.toStdString();
    f.setUp(ReceiptFixture::row(rowSchedule, rowAt.c_str()), true);
    const qint64 revision = f.c().localRevision();

    // A receipt that is too old isn't an error. Applying it succeeds in every row of the table,
    // and only the content shows whether it was written.
    QCOMPARE(f.apply(ReceiptFixture::receipt(kNew, receiptAt.c_str(), draftBase)), QString());

    const Json storedRow = f.stored()["tasks"][0];
    const Json storedEntry = f.stored()["calendarItems"][0];
    // The same date is expected in four places: the task and the calendar entry, each in the
    // stored snapshot and in the shown lists. One left behind would make the copies disagree.
    const QString expected = written ? QStringLiteral("2026-04-20") : QStringLiteral("2026-03-10");
    QCOMPARE(jsonString(storedRow["dueDate"]), expected);
    QCOMPARE(jsonString(storedEntry["dueDate"]), expected);
    QCOMPARE(f.c().tasks().items().front().dueDate(), expected);
    QCOMPARE(f.c().calendarItems().items().front().dueDate(), expected);
    // The receipt has no canEdit field, so the entry has to keep the one it had.
    QVERIFY(f.c().calendarItems().items().front().canEdit());
    // The revision goes up by one whether or not the receipt changed the schedule, so an unchanged
    // date doesn't mean an unchanged revision.
    QCOMPARE(f.c().localRevision(), revision + 1);
}

void TestControllerSchedule::receiptAddsACalendarEntryOnlyForACompleteCalendar() {
    for (const bool truncated : {false, true}) {
        ReceiptFixture f;
        // The stored snapshot has no entry for the task, although the shown calendar does.
        f.setUp(ReceiptFixture::row(kOld, kT1), false);
        f.c().m_data.calendarTruncated = truncated;
        QCOMPARE(f.apply(ReceiptFixture::receipt(kNew, kT2, Json::object())), QString());
        // A truncated calendar may lack the entry because it was cut off, so none is added to the
        // stored copy. In a complete one the missing entry is created.
        QCOMPARE(f.stored()["calendarItems"].size(), truncated ? size_t(0) : size_t(1));
        // Either way the shown entry follows the task, so the two never disagree.
        QCOMPARE(f.c().tasks().items().front().dueDate(), QStringLiteral("2026-04-20"));
        QCOMPARE(f.c().calendarItems().size(), size_t(1));
        QCOMPARE(f.c().calendarItems().items().front().dueDate(), QStringLiteral("2026-04-20"));
    }
}

void TestControllerSchedule::receiptForALostTaskQuarantinesTheStoredCopy() {
    // The task is gone here: its stored rows go.
    {
        ReceiptFixture f;
        f.setUp(ReceiptFixture::row(kOld, kT1), true);
        // Only the shown task goes; the stored snapshot still has both rows. They are removed by
        // applying the receipt, which fails and cleans up in the same call.
        f.c().m_data.tasks = std::vector<TaskItem>{};
        QCOMPARE(f.apply(ReceiptFixture::receipt(kNew, kT2, Json::object())), QStringLiteral("Acceso cambiado."));
        QVERIFY(f.stored()["tasks"].empty());
        QVERIFY(f.stored()["calendarItems"].empty());
    }
    // Same owner, no longer editable: the rows stay and the calendar row turns read-only.
    {
        ReceiptFixture f;
        // The last argument makes the calendar entry read-only. Nothing else differs from a setup
        // in which the same receipt is accepted, so this alone causes the refusal.
        f.setUp(ReceiptFixture::row(kOld, kT1), true, false);
        QCOMPARE(f.apply(ReceiptFixture::receipt(kNew, kT2, Json::object())), QStringLiteral("Acceso cambiado."));
        QCOMPARE(f.stored()["tasks"].size(), size_t(1));
        // The row is kept but the receipt isn't applied to it, so both the stored and the shown
        // task still have the old date.
        QCOMPARE(jsonString(f.stored()["tasks"][0]["dueDate"]), QStringLiteral("2026-03-10"));
        QCOMPARE(f.stored()["calendarItems"][0]["canEdit"], Json(false));
        QCOMPARE(f.c().tasks().items().front().dueDate(), QStringLiteral("2026-03-10"));
    }
}

void TestControllerSchedule::receiptGivesUpAfterFourInterruptions() {
    ReceiptFixture f;
    f.setUp(ReceiptFixture::row(kOld, kT1), true);
    int reads = 0;
    // Raises the revision after every read of the snapshot, so the application finds each time
    // that the local state has moved on since it read. Reads of other slots don't count.
    f.store->afterRead = [&](const QString &slot) {
        if (slot == QLatin1String("snapshot")) {
            ++reads;
            ++f.c().m_data.localRevision; // a local edit while the snapshot is read
        }
    };
    QCOMPARE(f.apply(ReceiptFixture::receipt(kNew, kT2, Json::object())),
             QStringLiteral("La copia local cambió durante la confirmación."));
    // One read for each attempt: after the fourth interrupted one it gives up and reports that the
    // local copy changed.
    QCOMPARE(reads, 4);
    // The hook is removed before the checks, because stored() reads the snapshot too and would
    // raise the count and the revision again.
    f.store->afterRead = nullptr;
    QCOMPARE(jsonString(f.stored()["tasks"][0]["dueDate"]), QStringLiteral("2026-03-10"));
    QCOMPARE(f.c().tasks().items().front().dueDate(), QStringLiteral("2026-03-10"));

    // One interruption: the next attempt reads again and succeeds.
    int interruptions = 1;
    // Starting from 1, the first read finds 1 > 0 and interrupts, leaving 0. The second finds 0 >
    // 0 false, so that attempt goes through.
    f.store->afterRead = [&](const QString &slot) {
        if (slot == QLatin1String("snapshot") && interruptions-- > 0)
            ++f.c().m_data.localRevision;
    };
    // The same receipt that was given up on above can be applied later. The failure left nothing
    // behind that stands in its way.
    QCOMPARE(f.apply(ReceiptFixture::receipt(kNew, kT2, Json::object())), QString());
    QCOMPARE(f.c().tasks().items().front().dueDate(), QStringLiteral("2026-04-20"));
}

void TestControllerSchedule::invalidReceiptsFailAtOnce() {
    ReceiptFixture f;
    f.setUp(ReceiptFixture::row(kOld, kT1), true);
    // The receipt is applied to t1 but the server's part names t2. This has to be refused before
    // anything is written.
    Json otherTask = ReceiptFixture::receipt(kNew, kT2, Json::object());
    otherTask["serverReceipt"]["id"] = "t2";
    QCOMPARE(f.apply(otherTask), QStringLiteral("Recibo de horario inválido."));
    // Here the server's part is a string and not an object, and gets the same answer as the wrong
    // task.
    QCOMPARE(f.apply(Json{{"serverReceipt", "nope"}}), QStringLiteral("Recibo de horario inválido."));
    // The rest of the receipt is in order. Only its time can't be read, and without one it can't
    // be compared with the row, so it has a message of its own.
    QCOMPARE(f.apply(ReceiptFixture::receipt(kNew, "yesterday", Json::object())), QStringLiteral("Versión de horario inválida."));
    // The stored row now belongs to u2 while the shown task is unchanged, so t1 is there by id but
    // isn't accepted as this user's task.
    Json noRow = ReceiptFixture::row(kOld, kT1);
    noRow["userId"] = "u2";
    auto write = f.store->writeAtomic(f.rig.scope(), QStringLiteral("snapshot"),
                                      Json{{"tasks", Json::array({noRow})}, {"calendarItems", Json::array()}});
    waitResult(write);
    QCOMPARE(f.apply(ReceiptFixture::receipt(kNew, kT2, Json::object())), QStringLiteral("Tarea no disponible en copia local."));
    // This snapshot has no calendarItems at all. It is turned down as a whole, with a different
    // message from a snapshot that only lacks the right task.
    auto broken = f.store->writeAtomic(f.rig.scope(), QStringLiteral("snapshot"), Json{{"tasks", Json::array()}});
    waitResult(broken);
    QCOMPARE(f.apply(ReceiptFixture::receipt(kNew, kT2, Json::object())), QStringLiteral("Copia local no disponible."));
}

void TestControllerSchedule::scheduleBlocksAndTheirBracket() {
    StructRig rig;
    // A receipt for t2 that was received but not yet applied, as a restart would find it in the
    // journal.
    const Json receipts = Json::array({Json{{"opId", "s1"}, {"resourceId", "schedule-ack"}, {"taskId", "t2"}}});
    activateWith(rig, scheduleJournal(Json::array({opRow("e1", "t1", "task", "queued", Json{{"title", "B"}}, Json{{"title", "Old"}})}),
                              receipts));
    auto &c = *rig.controller;
    c.m_sync.offline = true; // nothing is sent meanwhile
    // A receipt left in the queue blocks the task, with no schedule edit open.
    QVERIFY(c.scheduleTaskBlocked(QStringLiteral("t2")));
    // A block counts for starting an edit too: as long as the receipt waits, no new schedule edit
    // of t2 may open.
    QVERIFY(!c.beginTaskSchedule(taskRow(QStringLiteral("t2"))));
    // A queued field edit of the task keeps a schedule edit from starting on top of it.
    c.m_sync.offline = false;
    // The queued title edit doesn't block the task as such. It only keeps a schedule edit from
    // beginning, so the two questions have different answers for t1.
    QVERIFY(!c.scheduleTaskBlocked(QStringLiteral("t1")));
    c.m_sync.guardedActionRunning = true;
    QVERIFY(!c.beginTaskSchedule(taskRow(QStringLiteral("t1"))));
    c.m_sync.guardedActionRunning = false;
    // With no guarded action running, the queued edit e1 is still there and is enough for a
    // refusal.
    QVERIFY(!c.beginTaskSchedule(taskRow(QStringLiteral("t1"))));

    // t3 is new here and has neither a receipt nor a queued operation, so nothing stands in the
    // way of its schedule edit.
    c.m_data.tasks = std::vector<TaskItem>{taskRow(QStringLiteral("t1")), taskRow(QStringLiteral("t2")), taskRow(QStringLiteral("t3"))};
    c.m_access.taskCapabilities.insert(QStringLiteral("t3"), Json{{"id", "t3"}, {"canEdit", true}});
    QVERIFY(c.beginTaskSchedule(taskRow(QStringLiteral("t3"))));
    QVERIFY(c.scheduleTaskBlocked(QStringLiteral("t3")));
    // An open schedule edit blocks its own task, so a second one can't begin until the first has
    // ended.
    QVERIFY(!c.beginTaskSchedule(taskRow(QStringLiteral("t3"))));
    // The end is given with the session epoch, which ties it to the session in which the edit was
    // begun.
    c.endTaskSchedule(QStringLiteral("t3"), c.sessionEpoch());
    QVERIFY(!c.scheduleTaskBlocked(QStringLiteral("t3")));
    // Without edit permission no schedule edit opens.
    c.m_access.taskCapabilities[QStringLiteral("t3")]["canEdit"] = false;
    QVERIFY(!c.beginTaskSchedule(taskRow(QStringLiteral("t3"))));
}

void TestControllerSchedule::conflictViewAndReload() {
    StructRig rig;
    // Content is never merged on its own, so the refused write stays a conflict to review.
    activateInConflict(rig, Json::array({
                                opRow("c1", "t1", "task", "queued", Json{{"title", "Mine"}, {"content", "<p>Mine</p>"}},
                                      Json{{"title", "Old"}}),
                                opRow("u1", "t2", "task", "uncertain", Json{{"title", "X"}}, Json{{"title", "Task"}}),
                            }));
    auto &c = *rig.controller;
    // Replaces the handler that produced the conflict. From now on the server shows its version of
    // t1, dated kT2, and would answer a write with a 500.
    rig.server.setDefaultHandler([](const RecordedRequest &r) {
        if (r.method == "GET" && r.path() == "/api/tasks/t1")
            return ok(remoteT1("Theirs", kT2));
        return failure(500, QStringLiteral("unexpected"));
    });

    // u1 is in the queue, but as an unconfirmed write and not a conflict. It gets the same answer
    // as an id that doesn't exist.
    QCOMPARE(viewFailure(c, QStringLiteral("u1")), QStringLiteral("The conflict isn't available."));
    QCOMPARE(viewFailure(c, QStringLiteral("nope")), QStringLiteral("The conflict isn't available."));
    auto viewing = c.conflictViewFor(QStringLiteral("c1"));
    const Json view = waitResult(viewing);
    // The version in the view is the updatedAt of the server's row. resolveConflict has to be
    // given it back, as proof of which version the user looked at.
    QCOMPARE(view["version"], Json(kT2));
    QCOMPARE(view["kind"], Json("task"));
    QCOMPARE(view["draft"].value("title", Json()), Json("Mine"));

    // The user reviewed another version: nothing changes.
    QVERIFY(!waitResult(c.resolveConflict(QStringLiteral("c1"), Json(kT1), QStringLiteral("reload"))));
    QCOMPARE(c.errorMessage().value_or(QString()), QStringLiteral("The resource changed; review it again."));
    QCOMPARE(phaseOf(c, QStringLiteral("c1")), PendingPhase::conflict);
    // The version is right this time but the choice isn't one that is known. It fails with another
    // message, and c1 stays in the queue for the calls below.
    QVERIFY(!waitResult(c.resolveConflict(QStringLiteral("c1"), Json(kT2), QStringLiteral("merge"))));
    QCOMPARE(c.errorMessage().value_or(QString()), QStringLiteral("There's no conflict available."));

    // The draft the user was shown is no longer the queued one: neither answer may act on it.
    for (const char *choice : {"reload", "reapply"}) {
        // The last argument is the draft the user saw. The queue holds the title "Mine" and the
        // argument says "Older typing", so both choices are refused although the version is right.
        QVERIFY(!waitResult(c.resolveConflict(QStringLiteral("c1"), Json(kT2), QString::fromLatin1(choice),
                                              Json{{"title", "Older typing"}})));
        QCOMPARE(c.errorMessage().value_or(QString()), QStringLiteral("The resource changed; review it again."));
        QCOMPARE(phaseOf(c, QStringLiteral("c1")), PendingPhase::conflict);
    }

    // Version and draft both come from the view that was shown, so the reload is allowed: the
    // queued write is dropped and the server's row takes its place.
    QVERIFY(waitResult(c.resolveConflict(QStringLiteral("c1"), Json(kT2), QStringLiteral("reload"), view["draft"])));
    QCOMPARE(phaseOf(c, QStringLiteral("c1")), std::nullopt);
    QCOMPARE(c.tasks().items().front().title(), QStringLiteral("Theirs"));
    QCOMPARE(c.calendarItems().items().front().title(), QStringLiteral("Theirs"));
}

// A title typed while "Use server version" is on its way is committed after the controller compared
// the drafts but before the queue drops them: the queue refuses, and the title stays queued.
void TestControllerSchedule::reloadRefusesAWriteCommittedAfterTheCheck() {
    StructRig rig;
    // The store has to be exchanged before the conflict is set up, because that writes the journal
    // and activates the queue over whatever store the rig has then.
    auto store = std::make_shared<HeldJournalStore>(rig.folder.path(), rig.secrets);
    replaceStore(rig, store);
    activateInConflict(rig, Json::array({opRow("c1", "t1", "task", "queued", Json{{"content", "<p>Mine</p>"}},
                                               Json{{"content", "<p>Old</p>"}})}));
    auto &c = *rig.controller;
    rig.server.setDefaultHandler([](const RecordedRequest &r) {
        if (r.method == "GET" && r.path() == "/api/tasks/t1")
            return ok(remoteT1("Theirs", kT2));
        return failure(503, QStringLiteral("later"));
    });
    auto viewing = c.conflictViewFor(QStringLiteral("c1"));
    const Json view = waitResult(viewing);
    // Opening the view has already asked the server for t1, so the wait below looks for one
    // request more than this count.
    const qsizetype reads = rig.requestsTo("GET", "/api/tasks/t1").size();

    store->held = true;
    // The title is typed first, but its journal write waits at the gate. The draft passed below
    // therefore still matches what is queued when the controller compares them.
    auto typing = c.updateTaskText(QStringLiteral("t1"), Json{{"title", "Later"}});
    auto resolving = c.resolveConflict(QStringLiteral("c1"), Json(kT2), QStringLiteral("reload"), view["draft"]);
    // The controller's own look at the server and its comparison are through; the title waits.
    QTRY_VERIFY(rig.requestsTo("GET", "/api/tasks/t1").size() > reads);
    // Gives the controller time to get past its comparison after the request has reached the
    // server. Opening the gate too early would let the title in before that check.
    QTest::qWait(100);
    // Cleared before the gate opens, so that journal writes that start from now on go straight
    // through.
    store->held = false;
    store->gate.complete();
    QVERIFY(!waitResult(resolving));
    // The title has to be committed before the queue is looked at.
    waitResult(typing);
    const std::vector<PendingOperation> ops = c.queue()->operations();
    QVERIFY(std::any_of(ops.begin(), ops.end(), [](const PendingOperation &op) {
        return op.resourceId() == u"t1" && op.patch().value("title", Json()) == Json("Later");
    }));
    // The refused reload leaves the conflict as it was, so the user can review it again with the
    // later title in mind.
    QCOMPARE(phaseOf(c, QStringLiteral("c1")), PendingPhase::conflict);
}

void TestControllerSchedule::reapplyChecksTheAssigneeCatalogue() {
    StructRig rig;
    activateInConflict(rig, Json::array({opRow("c1", "t1", "task", "queued", Json{{"assigneeUserIds", Json::array({"u9"})}},
                                               Json{{"assigneeUserIds", Json::array()}, {"userId", "u1"}})}));
    auto &c = *rig.controller;
    // The handler holds this list by reference, so adding u9 further down changes what the server
    // answers without setting a new handler.
    Json catalogue = Json::array({Json{{"id", "u1"}}});
    rig.server.setDefaultHandler([&](const RecordedRequest &r) {
        if (r.method == "GET" && r.path() == "/api/tasks/t1")
            return ok(remoteT1("Old", kT2));
        // Compares the whole target with its query, so the list is only given if it is asked for
        // this very task.
        if (r.method == "GET" && r.target == "/api/shares/assignees?taskId=t1")
            return ok(catalogue);
        // Every other request, the repeated write among them, gets a row newer than kT2 that has
        // the assignee u9.
        Json row = remoteT1("Old", "2026-03-03T10:00:00.000Z");
        row["assigneeUserIds"] = Json::array({"u9"});
        return ok(row);
    });

    // The draft assigns u9 but the server lists only u1 as having access, so nothing is sent and
    // the conflict stays open for another choice.
    QVERIFY(!waitResult(c.resolveConflict(QStringLiteral("c1"), Json(kT2), QStringLiteral("reapply"))));
    QCOMPARE(c.errorMessage().value_or(QString()), QStringLiteral("Some assignees don't have access; check your selection."));
    QCOMPARE(phaseOf(c, QStringLiteral("c1")), PendingPhase::conflict);

    catalogue.push_back(Json{{"id", "u9"}});
    // The same call with the same version succeeds now that u9 is in the list, so the refusal
    // before left the draft intact.
    QVERIFY(waitResult(c.resolveConflict(QStringLiteral("c1"), Json(kT2), QStringLiteral("reapply"))));
    QCOMPARE(c.syncError().value_or(QString()), QStringLiteral("Draft saved; waiting to sync."));
    QCOMPARE(c.tasks().items().front().assigneeUserIds(), QStringList{QStringLiteral("u9")});
}

void TestControllerSchedule::reapplyForATaskGoneFromTheCatalogueDropsIt() {
    StructRig rig;
    activateInConflict(rig, Json::array({opRow("c1", "t1", "task", "queued", Json{{"assigneeUserIds", Json::array({"u9"})}},
                                               Json{{"assigneeUserIds", Json::array()}, {"userId", "u1"}})}));
    auto &c = *rig.controller;
    // The task itself can still be read, but the request for its assignees gets a 404, which is
    // taken to mean that the task is no longer available to the user.
    rig.server.setDefaultHandler([](const RecordedRequest &r) {
        if (r.method == "GET" && r.path() == "/api/tasks/t1")
            return ok(remoteT1("Old", kT2));
        return failure(404, QStringLiteral("No such task"));
    });
    QVERIFY(!waitResult(c.resolveConflict(QStringLiteral("c1"), Json(kT2), QStringLiteral("reapply"))));
    // The server's own text reaches the user, not the message about assignees without access.
    QCOMPARE(c.errorMessage().value_or(QString()), QStringLiteral("No such task"));
    QVERIFY(!scheduleHasTask(c, QStringLiteral("t1")));
    // The task leaves the lists but its draft stays in the queue as a conflict, so what the user
    // wrote isn't thrown away with it.
    QCOMPARE(phaseOf(c, QStringLiteral("c1")), PendingPhase::conflict);
}

QTEST_GUILESS_MAIN(TestControllerSchedule)
#include "tst_controller_schedule.moc"
