// The schedule holder: validation, loading with and without a draft or a connection, the proposed
// day, the guarded write with its version and confirmation, the review guards, archiving while a
// write is sent, the quick date writes, and the task window's relayed save.

#include "schedule_rig.h"
#include "task_tools_rig.h"

#include "app/data/durable_queue.h"

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Builds the four keys that make up a schedule. The tests use it as a server row, as a draft's
// base and as a request body, so these all agree on names and types. An empty time means all day.
Json schedule(const char *day, const char *time, const char *zone, Json minutes) {
    return Json{{"dueDate", day}, {"dueTime", time}, {"dueTimeZone", zone}, {"calendarDurationMinutes", minutes}};
}

// The starting schedule of the server tests. Their edits change the day, time or duration, so a
// value from kOld left over after a save shows up.
const Json kOld = schedule("2026-03-10", "09:00", "Europe/Madrid", 45);

// Without a day this is a plain load. With one, the day is a proposal that is used only if it is a
// real date and no draft is stored yet.
bool load(TaskScheduleController &holder, std::optional<QString> day = std::nullopt) {
    auto run = holder.load(std::move(day));
    return waitResult(run);
}

// Empty when no draft of that kind is stored. The kind matters: the full form uses "task-schedule"
// and the quick date writes use "task-date", so looking under one says nothing about the other.
std::optional<Json> draftOf(ZidurezController &c, const char *kind, const QString &id) {
    auto read = c.getEntityFormDraftOrThrow(QString::fromLatin1(kind), id);
    return waitResult(read);
}

} // namespace

// The demo rig covers what the holder does without a server. The schedule rig adds a fake server,
// the main window's queue and, where needed, a task window. Each slot starts from a fresh rig.
class TestTaskSchedule : public QObject {
    Q_OBJECT
private slots:
    // Each refused row has one thing wrong and is otherwise like an accepted row, so a failure
    // points at a single rule. The zone "x" passes in the 09:30 row, so it is not what makes the
    // later rows fail.
    void valid_data() {
        QTest::addColumn<QString>("map");
        QTest::addColumn<bool>("expected");
        // 2024 is a leap year, so February 29 exists; the same day in 2025 is refused two rows
        // down. The empty time is valid and stands for an all-day date.
        QTest::newRow("all day") << R"({"dueDate":"2024-02-29","dueTime":"","dueTimeZone":"UTC","calendarDurationMinutes":30})" << true;
        QTest::newRow("no February 30") << R"({"dueDate":"2025-02-30","dueTime":"","dueTimeZone":"UTC","calendarDurationMinutes":30})" << false;
        QTest::newRow("no February 29 in 2025") << R"({"dueDate":"2025-02-29","dueTime":"","dueTimeZone":"UTC","calendarDurationMinutes":30})" << false;
        // 1440 minutes are 24 times 60, one full day, and the longest duration accepted. 1441 is
        // refused below, and so is 0.
        QTest::newRow("09:30") << R"({"dueDate":"2025-03-05","dueTime":"09:30","dueTimeZone":"x","calendarDurationMinutes":1440})" << true;
        // Hours need two digits: 09:30 passes just above and 9:30 does not.
        QTest::newRow("9:30") << R"({"dueDate":"2025-03-05","dueTime":"9:30","dueTimeZone":"x","calendarDurationMinutes":30})" << false;
        QTest::newRow("24:00") << R"({"dueDate":"2025-03-05","dueTime":"24:00","dueTimeZone":"x","calendarDurationMinutes":30})" << false;
        QTest::newRow("0 minutes") << R"({"dueDate":"2025-03-05","dueTime":"","dueTimeZone":"x","calendarDurationMinutes":0})" << false;
        QTest::newRow("1441 minutes") << R"({"dueDate":"2025-03-05","dueTime":"","dueTimeZone":"x","calendarDurationMinutes":1441})" << false;
        // The minutes must be a JSON integer. Neither the text "30" nor the floating-point 30.0 of
        // the next row is converted, though both read as thirty.
        QTest::newRow("minutes as text") << R"({"dueDate":"2025-03-05","dueTime":"","dueTimeZone":"x","calendarDurationMinutes":"30"})" << false;
        QTest::newRow("fractional minutes") << R"({"dueDate":"2025-03-05","dueTime":"","dueTimeZone":"x","calendarDurationMinutes":30.0})" << false;
        QTest::newRow("empty zone") << R"({"dueDate":"2025-03-05","dueTime":"","dueTimeZone":"","calendarDurationMinutes":30})" << false;
        QTest::newRow("day and month swapped") << R"({"dueDate":"05/03/2025","dueTime":"","dueTimeZone":"x","calendarDurationMinutes":30})" << false;
    }
    void valid() {
        QFETCH(QString, map);
        QFETCH(bool, expected);
        QCOMPARE(TaskScheduleController::valid(parseJson(map)), expected);
    }

    // The expected value -1 stands for "no number", because the test turns an empty result into -1
    // before comparing.
    void durationText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("digits") << "45" << qint64(45);
        QTest::newRow("blanks around") << " 45 " << qint64(45);
        QTest::newRow("word") << "half an hour" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
        QTest::newRow("fraction") << "4.5" << qint64(-1);
    }
    void durationText() {
        QFETCH(QString, text);
        QFETCH(qint64, expected);
        QCOMPARE(TaskScheduleController::parseDuration(text).value_or(-1), expected);
    }

    // The form's whole path without a server: load from the task, store a draft, refuse a bad one,
    // store a good one again, save, and find the task changed and the draft gone.
    void demoSaveAppliesAtOnceAndDropsTheDraft() {
        DemoToolsRig rig;
        TaskScheduleController holder(rig.controller.get(), QStringLiteral("task-1"));
        QVERIFY(load(holder));
        QCOMPARE(holder.dueDate(), QStringLiteral("2026-11-03"));
        QCOMPARE(holder.dueTimeZone(), QStringLiteral("America/Bogota"));
        // The duration is passed twice, as the number 90 and as the text the user typed. The draft
        // keeps both, so the form can show the typed text again even when it is no number.
        QVERIFY(waitResult(holder.saveDraft(QStringLiteral("2026-12-24"), 90, QStringLiteral("90"), QStringLiteral("18:15"),
                                            QStringLiteral("Europe/Madrid"))));
        QVERIFY(draftOf(*rig.controller, "task-schedule", QStringLiteral("task-1")));
        // A typed duration that is not the number is refused before anything is sent.
        QVERIFY(waitResult(holder.saveDraft(QStringLiteral("2026-12-24"), 0, QStringLiteral("ninety"),
                                            QStringLiteral("18:15"), QStringLiteral("Europe/Madrid"))));
        // saveDraft accepted "ninety" with 0 minutes, because unfinished typing has to survive in
        // the draft. The check comes only here, when the schedule is to be saved.
        QVERIFY(!waitResult(holder.saveSchedule()));
        QCOMPARE(holder.message(), std::optional<QString>(QStringLiteral("Check the date, time, time zone and duration.")));
        QVERIFY(waitResult(holder.saveDraft(QStringLiteral("2026-12-24"), 90, QStringLiteral("90"), QStringLiteral("18:15"),
                                            QStringLiteral("Europe/Madrid"))));
        QVERIFY(waitResult(holder.saveSchedule()));
        const TaskItem &task = rig.task(QStringLiteral("task-1"));
        QCOMPARE(TaskScheduleController::day(task.dueDate()), QStringLiteral("2026-12-24"));
        QCOMPARE(task.dueTime(), std::optional<QString>(QStringLiteral("18:15")));
        QCOMPARE(task.calendarDurationMinutes(), std::optional<qint64>(90));
        // A draft left behind would win over the task at the next load and bring the old form
        // back.
        QVERIFY(!draftOf(*rig.controller, "task-schedule", QStringLiteral("task-1")));
        QVERIFY(!holder.saving());
    }

    void offlineLoadNeedsADraft() {
        DemoToolsRig rig;
        // Set before the holder loads, so that the load finds neither a connection nor a draft and
        // has nothing to show.
        rig.controller->m_sync.offline = true;
        TaskScheduleController holder(rig.controller.get(), QStringLiteral("task-1"));
        QVERIFY(!load(holder));
        QCOMPARE(holder.message(), std::optional<QString>(QStringLiteral("Couldn't read the schedule draft.")));
        QVERIFY(!holder.loaded());

        const Json fields = {{"dueDate", "2027-01-02"}, {"dueTime", "07:45"}, {"dueTimeZone", "UTC"},
                             {"calendarDurationMinutes", 20}, {"durationText", "20"}};
        // Fields and base differ in every value, so the comparisons below prove that the form is
        // filled from the fields.
        QVERIFY(waitResult(rig.controller->saveEntityFormDraft(QStringLiteral("task-schedule"), QStringLiteral("task-1"),
                                                               fields, schedule("2026-11-03", "", "America/Bogota", 30))));
        // This load succeeds and still leaves a message. A true result means the form can be
        // shown, not that it can be saved: saving needs a fresh look at the server.
        QVERIFY(load(holder));
        QCOMPARE(holder.message(),
                 std::optional<QString>(QStringLiteral("Go online and refresh before saving the schedule.")));
        QCOMPARE(holder.dueDate(), QStringLiteral("2027-01-02"));
        QCOMPARE(holder.dueTime(), QStringLiteral("07:45"));
        QCOMPARE(holder.calendarDurationMinutes(), qint64(20));
    }

    // A proposed day becomes a stored draft at once, so it is kept even if the form is closed. An
    // existing draft holds the user's own work and therefore outranks any proposal.
    void proposedDayIsStoredOnlyWithoutADraft() {
        DemoToolsRig rig;
        TaskScheduleController holder(rig.controller.get(), QStringLiteral("task-5"));
        QVERIFY(!load(holder, QStringLiteral("2025-02-30")));
        QCOMPARE(holder.message(), std::optional<QString>(QStringLiteral("Choose a valid date.")));
        QVERIFY(load(holder, QStringLiteral("2025-03-05")));
        QCOMPARE(holder.dueDate(), QStringLiteral("2025-03-05"));
        const std::optional<Json> stored = draftOf(*rig.controller, "task-schedule", QStringLiteral("task-5"));
        QVERIFY(stored);
        QCOMPARE(jsonString((*stored)["fields"]["dueDate"]), QStringLiteral("2025-03-05"));
        // The duration text is filled in along with the day. A draft without it would have a
        // number but nothing to show in the typed field.
        QCOMPARE(jsonString((*stored)["fields"]["durationText"]), QStringLiteral("30"));
        // With a draft stored, another day is ignored.
        const Json fields = {{"dueDate", "2025-03-06"}, {"dueTime", ""}, {"dueTimeZone", "UTC"},
                             {"calendarDurationMinutes", 30}, {"durationText", "30"}};
        QVERIFY(waitResult(rig.controller->saveEntityFormDraft(QStringLiteral("task-schedule"), QStringLiteral("task-5"),
                                                               fields, Json::object())));
        // A second holder, so that the day comes from the stored draft and not from what the first
        // holder remembers.
        TaskScheduleController again(rig.controller.get(), QStringLiteral("task-5"));
        QVERIFY(load(again, QStringLiteral("2025-04-01")));
        QCOMPARE(again.dueDate(), QStringLiteral("2025-03-06"));
    }

    // A review fetches the server's copy into remote(), and resolve must name the version the user
    // looked at together with a choice. Either one being wrong is refused, and the copy stays so
    // that the user can try again.
    void resolveRefusesAStaleVersionOrAnUnknownChoice() {
        DemoToolsRig rig;
        TaskScheduleController holder(rig.controller.get(), QStringLiteral("task-1"));
        QVERIFY(load(holder));
        QVERIFY(waitResult(holder.review()));
        QVERIFY(holder.remote());
        // The version is copied out first because remote() is empty once the review is settled.
        const QString seen = jsonString((*holder.remote())["updatedAt"]);
        const QString before = holder.dueDate();
        // Known choice, wrong version. The next line has the right version and an unknown choice,
        // so each guard is tested alone.
        QVERIFY(!waitResult(holder.resolve(QStringLiteral("2000-01-01T00:00:00.000Z"), QStringLiteral("reload"))));
        QVERIFY(!waitResult(holder.resolve(seen, QStringLiteral("discard"))));
        QVERIFY(holder.remote());
        QVERIFY(!holder.saving());
        QCOMPARE(holder.dueDate(), before);
        // The version looked at settles it.
        QVERIFY(waitResult(holder.resolve(seen, QStringLiteral("reload"))));
        QVERIFY(!holder.remote());
    }

    // The quick writes need no load() and no form. They check the day, write the date alone and
    // keep their own draft kind while the write is under way.
    void quickDates() {
        DemoToolsRig rig;
        TaskScheduleController holder(rig.controller.get(), QStringLiteral("task-1"));
        QVERIFY(!waitResult(holder.setDate(QStringLiteral("2025-02-30"))));
        QVERIFY(waitResult(holder.setDate(QStringLiteral("2024-02-29"))));
        QCOMPARE(TaskScheduleController::day(rig.task(QStringLiteral("task-1")).dueDate()), QStringLiteral("2024-02-29"));
        QVERIFY(waitResult(holder.clearDate()));
        // A task without a date reads as an empty string here, not as an error.
        QCOMPARE(TaskScheduleController::day(rig.task(QStringLiteral("task-1")).dueDate()), QString());
        // Without a server the date draft goes once the write is done.
        QVERIFY(!draftOf(*rig.controller, "task-date", QStringLiteral("task-1")));
    }

    void holderGoesQuietWhenTheSessionEnds() {
        DemoToolsRig rig;
        TaskScheduleController holder(rig.controller.get(), QStringLiteral("task-1"));
        // The session ends as soon as the load has started.
        QObject::connect(&holder, &TaskToolHolder::changed, [&] {
            // The holder reports loading through changed, so the epoch moves in the middle of the
            // load. What comes back then belongs to an ended session, and the holder must drop it
            // without a message or a task.
            if (holder.loading())
                rig.controller->m_session.sessionEpoch += 1;
        });
        QVERIFY(!load(holder));
        QVERIFY(!holder.message());
        QVERIFY(!holder.loaded());
        QVERIFY(!holder.task());
    }

    // Only the server's version differs from what the workspace holds, and the schedule is the
    // same, so the save goes on. It sends the server's 11:00 version, because an older one would
    // no longer match what the server has.
    void guardedWriteCarriesTheVersionAndRecoversItsConfirmation() {
        ScheduleRig s;
        s.setUp(kOld);
        // The server's copy moved on without a schedule change: its version is the one sent.
        s.remote["updatedAt"] = "2026-03-01T11:00:00.000Z";
        TaskScheduleController holder(s.main, QStringLiteral("t1"));
        QVERIFY(load(holder));
        QCOMPARE(holder.dueTime(), QStringLiteral("09:00"));
        QVERIFY(waitResult(holder.saveDraft(QStringLiteral("2026-04-20"), 60, QStringLiteral("60"), QStringLiteral("16:30"),
                                            QStringLiteral("Europe/Madrid"))));
        // Holds the PUT back for 400 ms, long enough for the loop below to see the operation in
        // its sending phase.
        s.putDelayMs = 400;
        // Started but not waited for, so that the test can act while the write is under way.
        auto saving = holder.saveSchedule();
        QVERIFY(spinUntil([&] {
            const std::optional<PendingOperation> op = holder.pendingOperation();
            return op && op->phase() == PendingPhase::sending;
        }));
        // A write on its way cannot be archived.
        QVERIFY(!waitResult(holder.archiveReview()));
        // The running save is moved into the wait, so "saving" must not be used after this line.
        QVERIFY(waitResult(std::move(saving)));

        const QList<RecordedRequest> puts = s.rig.requestsTo("PUT", "/api/tasks/t1/schedule");
        // Exactly one request: neither the refused archive nor the recovery of the confirmation
        // may send the write again.
        QCOMPARE(puts.size(), 1);
        // The typed duration text stays in the draft and does not go to the server. The body holds
        // the four schedule keys and the expected version.
        QCOMPARE(jsonText(bodyOf(puts[0])), jsonText(Json{{"dueDate", "2026-04-20"}, {"dueTime", "16:30"},
                                                          {"dueTimeZone", "Europe/Madrid"}, {"calendarDurationMinutes", 60},
                                                          {"expectedUpdatedAt", "2026-03-01T11:00:00.000Z"}}));
        // A confirmation stays in the queue as a receipt and blocks the task until it is consumed.
        // After a complete save the receipt, the block and the draft must all be gone, or the next
        // edit would be held up.
        QVERIFY(s.main->queue()->scheduleReceipts(QStringLiteral("t1")).empty());
        QVERIFY(!s.main->scheduleTaskBlocked(QStringLiteral("t1")));
        QVERIFY(!draftOf(*s.main, "task-schedule", QStringLiteral("t1")));
        QCOMPARE(s.main->tasks()[0].dueTime(), std::optional<QString>(QStringLiteral("16:30")));
        QCOMPARE(s.main->refreshes, 1);
        QVERIFY(!holder.saving());
    }

    // The counterpart of the guarded write above: here the time itself moved from 09:00 to 10:00,
    // not just the version. The save must stop before any PUT, or it would overwrite the other
    // change.
    void saveRefusedWhenTheServerScheduleMoved() {
        ScheduleRig s;
        s.setUp(kOld);
        TaskScheduleController holder(s.main, QStringLiteral("t1"));
        QVERIFY(load(holder));
        // Changed after the load, so the holder still has 09:00 as its base when it compares.
        s.remote["dueTime"] = "10:00";
        s.remote["updatedAt"] = kT2;
        QVERIFY(!waitResult(holder.saveSchedule()));
        QCOMPARE(holder.message(), std::optional<QString>(QStringLiteral("The schedule changed. Review the current version.")));
        QVERIFY(s.rig.requestsTo("PUT", "/api/tasks/t1/schedule").isEmpty());
        // A save refused this early may not leave the task blocked, since no confirmation will
        // ever come to free it.
        QVERIFY(!s.main->scheduleTaskBlocked(QStringLiteral("t1")));
    }

    // Rebuilds what remains when a write was accepted but its holder never finished: a receipt in
    // the queue, a blocked task and a draft. The next load has to clear all three and take over
    // the confirmed day.
    void loadRecoversAConfirmationLeftInTheQueue() {
        ScheduleRig s;
        s.setUp(kOld);
        const Json fields = {{"dueDate", "2026-05-01"}, {"dueTime", ""}, {"dueTimeZone", "Europe/Madrid"},
                             {"calendarDurationMinutes", 45}, {"durationText", "45"}};
        // Same shape and content as the stored draft, so the receipt can be matched with the draft
        // it settles.
        const Json record = {{"fields", fields}, {"base", kOld}};
        QVERIFY(waitResult(s.main->saveEntityFormDraft(QStringLiteral("task-schedule"), QStringLiteral("t1"), fields, kOld)));
        Json body = schedule("2026-05-01", "", "Europe/Madrid", 45);
        body["expectedUpdatedAt"] = kT1;
        // Sends the write without a holder, so nothing consumes the confirmation. The two checks
        // below make sure that the receipt and the block really exist before the recovery is
        // tested.
        waitResult(s.main->performGuardedAction(QStringLiteral("schedule:t1"), QStringLiteral("/api/tasks/t1/schedule"),
                                                body, QStringLiteral("PUT"),
                                                Json{{"ownerId", "u1"}, {"taskId", "t1"}, {"formDraft", record}}));
        QCOMPARE(s.main->queue()->scheduleReceipts(QStringLiteral("t1")).size(), std::size_t(1));
        QVERIFY(s.main->scheduleTaskBlocked(QStringLiteral("t1")));

        // The server now answers with the accepted schedule under a newer version, which is what
        // the load finds when it recovers the confirmation.
        s.remote = ScheduleRig::row(schedule("2026-05-01", "", "Europe/Madrid", 45), kT2);
        TaskScheduleController holder(s.main, QStringLiteral("t1"));
        QVERIFY(load(holder));
        QVERIFY(s.main->queue()->scheduleReceipts(QStringLiteral("t1")).empty());
        QVERIFY(!s.main->scheduleTaskBlocked(QStringLiteral("t1")));
        QVERIFY(!draftOf(*s.main, "task-schedule", QStringLiteral("t1")));
        QCOMPARE(TaskScheduleController::day(s.main->tasks()[0].dueDate()), QStringLiteral("2026-05-01"));
        QCOMPARE(holder.dueDate(), QStringLiteral("2026-05-01"));
    }

    // The save starts in a task window but goes through the main window's queue. That makes two
    // places to tidy up: the receipt and the block there, the draft here.
    void taskWindowSaveLeavesNoConfirmationOrDraftBehind() {
        ScheduleRig s;
        s.setUp(kOld);
        WindowController &window = s.openWindow();
        TaskScheduleController holder(&window, QStringLiteral("t1"));
        QVERIFY(load(holder));
        QVERIFY(waitResult(holder.saveDraft(QStringLiteral("2026-06-01"), 45, QStringLiteral("45"), QStringLiteral("08:00"),
                                            QStringLiteral("Europe/Madrid"))));
        QVERIFY(waitResult(holder.saveSchedule()));
        // Counts the actions handed to the main window. More than one would mean that a single
        // save was relayed twice.
        QCOMPARE(window.relayedActions, 1);
        // The main window consumed the confirmation, so the task's other writes are free again in
        // both windows, and the window dropped its draft of the save.
        QVERIFY(s.main->queue()->scheduleReceipts(QStringLiteral("t1")).empty());
        QVERIFY(!s.main->scheduleTaskBlocked(QStringLiteral("t1")));
        QVERIFY(window.drafts.isEmpty());
        QVERIFY(!holder.draft());
        QCOMPARE(s.main->tasks()[0].dueTime(), std::optional<QString>(QStringLiteral("08:00")));
    }
};

QTEST_MAIN(TestTaskSchedule)
#include "tst_task_schedule.moc"
