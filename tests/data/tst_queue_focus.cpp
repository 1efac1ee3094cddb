// Focus time in the durable queue: versioned sessions, registrations sent at most once and settled
// only by a receipt, and time returned at most once to the session it came from.

#include "store_queue_support.h"

#include <QtTest>
#include <limits>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Builds a running session. The version defaults to 0, so a test that goes on from a stored
// session passes the version it expects to find there. Fields not set here keep the defaults of
// FocusSession::Fields.
FocusSession session(qint64 workMs, qint64 version = 0, const QString &task = QStringLiteral("t1")) {
    FocusSession::Fields f;
    f.taskId = task;
    f.workMs = workMs;
    f.running = true;
    f.version = version;
    return FocusSession(f);
}

} // namespace

class QueueFocusTest : public QObject, protected QueueRig {
    Q_OBJECT

    std::shared_ptr<TestQueue> makeQueue(bool synthetic = false) {
        DurableQueue::Options options;
        options.synthetic = synthetic;
        return queueWith(options);
    }
    // Replaces the queue but keeps m_store, so whatever a test still sees afterwards was read back
    // from the journal, not from memory. It builds a queue with synthetic off, which is why
    // demoConfirmation does not use it.
    void restart() {
        m_queue = makeQueue();
        test::waitResult(m_queue->restore());
    }
    // Saves a session with `workMs` of work for g1 and registers it on t1.
    QString registerWork(qint64 workMs, bool web, Json timerElapsed = nullptr) {
        // The expected version 0 holds only while g1 has no stored session, so call this once per
        // store. The save gives version 1 and the registration moves the session to 2. If the
        // registration is refused, the saved session stays behind at version 1.
        const FocusSession saved = test::waitResult(m_queue->saveFocusSession("g1", session(workMs), 0));
        return test::waitResult(m_queue->enqueueFocusTime("g1", "t1", "owner", timerElapsed, saved, web));
    }
    PendingOperation only() const {
        const auto ops = m_queue->operations();
        // Aborts the whole run, because the QtTest macros leave a function with a plain return and
        // cannot be used in one that returns a value.
        if (ops.size() != 1) qFatal("expected one operation, found %d", int(ops.size()));
        return ops.front();
    }
    // Builds the answer of a server that applied the time. The identity fields stand both at the
    // top level and inside the receipt, and the total is the base plus the delta: with 5000 ms it
    // is 100 + 5000 = 5100.
    Json appliedAnswer(const QString &opId, qint64 delta, const char *appliedAt = "2024-03-01T10:00:00.000Z") const {
        const Json identity = {{"operationId", opId.toStdString()}, {"taskId", "t1"}, {"groupId", "g1"}, {"deltaMs", delta}};
        Json receipt = identity;
        receipt["ownerId"] = "owner";
        receipt["baseTimerElapsed"] = 100;
        receipt["totalTimerElapsed"] = 100 + delta;
        receipt["appliedAt"] = appliedAt;
        Json answer = identity;
        answer["status"] = "applied";
        answer["receipt"] = receipt;
        return answer;
    }
    // The newest receipt in the stored journal. It needs at least one settled operation, since
    // back() on an empty array is undefined.
    Json lastReceipt() const { return m_store->journal()["receipts"].back(); }

private Q_SLOTS:
    void init() {
        // QtTest calls init before each test function and each data row, so versions, journal and
        // request log start afresh every time.
        resetRig();
        restart();
    }

    void sessionSavesAreVersionLocked() {
        QVERIFY(!m_queue->focusSession("g1"));
        // The last argument is the version the caller believes is stored, 0 for none. A successful
        // save stores and returns the next one.
        QCOMPARE(test::waitResult(m_queue->saveFocusSession("g1", session(10), 0)).version(), 1);
        // A save made from a stale copy is refused.
        QCOMPARE(errorOf([&] { test::waitResult(m_queue->saveFocusSession("g1", session(20), 0)); }), QStringLiteral("La sesión cambió"));
        QCOMPARE(m_queue->focusSession("g1")->workMs(), 10);
        QCOMPARE(test::waitResult(m_queue->saveFocusSession("g1", session(20), 1)).version(), 2);
        FocusSession::Fields bad = session(1).fields();
        bad.mode = QStringLiteral("stopwatch");
        // Version 2 is the current one here, so the refusal comes from the mode and not from the
        // version lock.
        QCOMPARE(errorOf([&] { test::waitResult(m_queue->saveFocusSession("g1", FocusSession(bad), 2)); }),
                 QStringLiteral("Sesión de enfoque inválida"));
        QCOMPARE(errorOf([&] { test::waitResult(m_queue->saveFocusSession("", session(1), 0)); }), QStringLiteral("Sesión no disponible"));
        restart();
        // The refused saves raised nothing: two accepted saves make version 2, also after a
        // reload.
        QCOMPARE(m_queue->focusSession("g1")->version(), 2);
    }

    void aRegistrationSurvivesARestartIsSentOnceAndItsReceiptIsReadBack() {
        const QString opId = registerWork(5000, false);
        restart();
        const PendingOperation op = only();
        QCOMPARE(op.resourceId(), QStringLiteral("focus-time:g1:t1"));
        // This form sends the delta and the operation id, not a total. The comparison is on
        // serialized text, so the order of the keys counts too.
        QCOMPARE(text(op.patch()), QStringLiteral(R"({"operationId":"%1","groupId":"g1","deltaMs":5000})").arg(opId));
        // sessionVersion is 2, the version the session has after the registration, not the 1 of
        // the copy passed in. A later return can be checked against it. observedBase is null
        // because registerWork passed no elapsed time.
        QCOMPARE(text(op.base()), QStringLiteral(R"({"path":"/api/tasks/t1/time","method":"POST","focusProtocol":1,"observedBase":null,)"
                                                 R"("focusGroupId":"g1","focusTaskId":"t1","ownerId":"owner","deltaMs":5000,"sessionVersion":2})"));
        // The logged time left the session with the registration.
        QCOMPARE(m_queue->focusSession("g1")->workMs(), 0);
        QCOMPARE(m_queue->focusSession("g1")->version(), 2);
        // The helper saved the session as running, so the registration itself stopped it.
        QVERIFY(!m_queue->focusSession("g1")->running());
        QVERIFY(m_queue->hasFocusTimeForTask("t1"));
        QCOMPARE(m_queue->focusTimeForGroup("g1")->id(), opId);

        // Its answer is lost; the registration waits for review and is never sent again.
        m_client->fail("POST /api/tasks/t1/time", ZidurezException("lost", std::nullopt, true));
        QCOMPARE(errorOf([&] { test::waitResult(m_queue->sendAction(opId)); }), QStringLiteral("lost"));
        restart();
        QCOMPARE(only().phase(), PendingPhase::uncertain);
        QCOMPARE(errorOf([&] { test::waitResult(m_queue->sendAction(opId)); }), QStringLiteral("This action needs review. 409"));
        QCOMPARE(errorOf([&] { test::waitResult(m_queue->resolveAction(opId)); }), QStringLiteral("Usa la revisión de tiempo"));
        // Giving the time back now could count it twice, once on the server and once in the
        // session, so an uncertain registration needs proof of cancellation first.
        QCOMPARE(errorOf([&] { test::waitResult(m_queue->resolveFocusTime(opId)); }),
                 QStringLiteral("La devolución requiere un recibo de cancelación"));

        m_client->answer("GET /api/task-time/" + opId, appliedAnswer(opId, 5000));
        const Json answer = test::waitResult(m_queue->inspectFocusReceipt(opId));
        // Settling takes two steps: inspectFocusReceipt fetches the answer, and
        // acknowledgeFocusReceipt takes it, removes the operation and writes the journal receipt.
        test::waitResult(m_queue->acknowledgeFocusReceipt(opId, answer));
        QVERIFY(m_queue->operations().empty());
        QCOMPARE(lastReceipt()["decision"], Json("applied"));
        QCOMPARE(text(lastReceipt()["serverReceipt"]), text(answer["receipt"]));
        // An applied receipt leaves the session alone. Its work was already taken out at
        // registration, so there is nothing to write and the version stays 2.
        QCOMPARE(m_queue->focusSession("g1")->version(), 2);
        // One request in total, although sendAction was called twice: the second call was refused
        // before it reached the client.
        QCOMPARE(m_client->log.count("POST /api/tasks/t1/time"), 1);
    }

    // The worked time left the session when the registration was queued: no failed send may drop it.
    void aFailedSendNeverDropsTheRegisteredTime_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("delivered");
        QTest::addColumn<int>("phase");
        // The status 0 is a filler, as an undelivered request is built without any status.
        QTest::newRow("not delivered") << 0 << false << int(PendingPhase::queued);
        QTest::newRow("400") << 400 << true << int(PendingPhase::conflict);
        QTest::newRow("422") << 422 << true << int(PendingPhase::conflict);
        QTest::newRow("429") << 429 << true << int(PendingPhase::conflict);
        QTest::newRow("409") << 409 << true << int(PendingPhase::conflict);
        QTest::newRow("403") << 403 << true << int(PendingPhase::denied);
    }
    void aFailedSendNeverDropsTheRegisteredTime() {
        QFETCH(int, status);
        QFETCH(bool, delivered);
        QFETCH(int, phase);
        const QString opId = registerWork(4000, false);
        m_client->fail("POST /api/tasks/t1/time",
                       delivered ? ZidurezException("refused", status) : ZidurezException("offline", std::nullopt, false, true));
        // The error is expected and its text does not matter here. errorOf catches it so that the
        // test can go on to the resulting phase.
        errorOf([&] { test::waitResult(m_queue->sendAction(opId)); });
        restart();
        QCOMPARE(int(only().phase()), phase);
        // The 4000 ms now live in the pending operation alone. Holding them in the session as well
        // would let them be logged twice.
        QCOMPARE(m_queue->focusSession("g1")->workMs(), 0);
        if (!delivered) {
            // Queued again under its operation id: sending it once more is safe.
            m_client->answer("POST /api/tasks/t1/time", appliedAnswer(opId, 4000));
            test::waitResult(m_queue->sendAction(opId));
            QVERIFY(m_queue->operations().empty());
            return;
        }
        // A denied registration is checked only up to here: it is still pending and its time is
        // still out of the session.
        if (status == 403) return;
        // A refused registration is returned through its cancellation receipt.
        Json cancelled = {{"operationId", opId.toStdString()}, {"taskId", "t1"}, {"groupId", "g1"}, {"deltaMs", 4000},
                          {"status", "cancelled"}};
        m_client->answer("POST /api/task-time/" + opId + "/cancel", cancelled);
        // True means the time went back to the session. False, as in cancellingReturnsTimeOnce,
        // means the server had already applied it.
        QVERIFY(test::waitResult(m_queue->cancelFocusTime(opId)));
        QCOMPARE(m_queue->focusSession("g1")->workMs(), 4000);
        QVERIFY(m_queue->operations().empty());
    }

    void aProvenSendSettlesTheRegistration() {
        const QString opId = registerWork(5000, false);
        m_client->answer("POST /api/tasks/t1/time", appliedAnswer(opId, 5000));
        // When the answer to the POST carries a valid applied receipt, sendAction settles the
        // operation by itself, without the inspect and acknowledge steps.
        test::waitResult(m_queue->sendAction(opId));
        QVERIFY(m_queue->operations().empty());
        QCOMPARE(lastReceipt()["decision"], Json("applied"));
        QCOMPARE(lastReceipt()["resourceId"], Json("focus-time:g1:t1"));
        // A session can change again once nothing of its group is pending.
        QCOMPARE(test::waitResult(m_queue->saveFocusSession("g1", session(0, 2), 2)).version(), 3);
    }

    void refusalsOfARegistration_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("phase");
        QTest::newRow("403") << 403 << "denied";
        QTest::newRow("404") << 404 << "denied";
        QTest::newRow("409") << 409 << "conflict";
        // Unlike the refusals above, a 500 does not tell whether the time was written, so the
        // outcome counts as unknown.
        QTest::newRow("500") << 500 << "uncertain";
    }
    void refusalsOfARegistration() {
        QFETCH(int, status);
        QFETCH(QString, phase);
        const QString opId = registerWork(5000, false);
        m_client->fail("POST /api/tasks/t1/time", ZidurezException("no", status));
        errorOf([&] { test::waitResult(m_queue->sendAction(opId)); });
        QCOMPARE(pendingPhaseName(only().phase()), phase);
    }

    void theTaskUpdateFormCarriesTheNewTotal() {
        // With web set, the registration becomes a PUT on the task that carries a total instead of
        // a delta. The missing elapsed time counts as 0, so 1 ms of work gives a total of 0 + 1 =
        // 1, and expectedFields holds the 0 it was based on.
        const QString opId = registerWork(1, true);
        QCOMPARE(text(only().patch()), QStringLiteral(R"({"timerElapsed":1,"expectedFields":{"timerElapsed":0}})"));
        QCOMPARE(only().base()["path"], Json("/api/tasks/t1"));
        QCOMPARE(only().base()["focusWeb"], Json(true));
        // This form is answered with the task, not a receipt. The owner and the new total of 1
        // match what was registered, and the operation settles.
        m_client->answer("PUT /api/tasks/t1", Json{{"id", "t1"}, {"userId", "owner"}, {"timerElapsed", 1}});
        test::waitResult(m_queue->sendAction(opId));
        QVERIFY(m_queue->operations().empty());
        QCOMPARE(text(m_client->bodies.back()), QStringLiteral(R"({"timerElapsed":1,"expectedFields":{"timerElapsed":0}})"));
    }

    void registrationChecks() {
        // Zero work is refused, but registerWork had already saved the session. The calls below
        // build on that stored version 1.
        QCOMPARE(errorOf([&] { registerWork(0, false); }), QStringLiteral("Registro inválido"));
        const FocusSession stored = *m_queue->focusSession("g1");
        // The version is right, but the session belongs to t2 while the registration names t1.
        QCOMPARE(errorOf([&] { test::waitResult(m_queue->enqueueFocusTime("g1", "t1", "owner", nullptr, session(5, 1, "t2"), false)); }),
                 QStringLiteral("Registro inválido"));
        QCOMPARE(errorOf([&] { test::waitResult(m_queue->enqueueFocusTime("g1", "t1", "owner", -1, session(5, 1), false)); }),
                 QStringLiteral("Registro inválido"));
        QCOMPARE(errorOf([&] { test::waitResult(m_queue->enqueueFocusTime("g1", "t1", "owner", nullptr, session(5, 0), false)); }),
                 QStringLiteral("La sesión cambió"));
        // The total would be the largest qint64 plus 5, which does not fit, so the registration is
        // refused rather than wrapped.
        QCOMPARE(errorOf([&] { test::waitResult(m_queue->enqueueFocusTime("g1", "t1", "owner", std::numeric_limits<qint64>::max(),
                                                                          session(5, 1), false)); }),
                 QStringLiteral("Total de tiempo inválido"));
        QVERIFY(m_queue->operations().empty());
        QCOMPARE(stored.version(), 1);

        // The passed copy has 5 ms while the stored session has 0. It is accepted because the
        // match is made on the version, not on the amount.
        test::waitResult(m_queue->enqueueFocusTime("g1", "t1", "owner", 7, session(5, 1), true));
        QCOMPARE(only().base()["observedBase"], Json(7));
        // While it is pending the session cannot change, nor can more time of the group be logged.
        QCOMPARE(errorOf([&] { test::waitResult(m_queue->saveFocusSession("g1", session(9, 2), 2)); }),
                 QStringLiteral("Tiempo pendiente de revisión"));
        QCOMPARE(errorOf([&] { test::waitResult(m_queue->enqueueFocusTime("g1", "t1", "owner", 12, session(3, 2), true)); }),
                 QStringLiteral("Hay cambios pendientes para esta tarea"));
        // The stored session has no work left after the registration. The message is the one for
        // an invalid registration, so that check comes before the one for pending changes.
        QCOMPARE(errorOf([&] { test::waitResult(m_queue->enqueueFocusTime("g1", "t1", "owner", 12, *m_queue->focusSession("g1"), true)); }),
                 QStringLiteral("Registro inválido"));
        // And the task's time cannot be edited behind it.
        QCOMPARE(errorOf([&] { test::waitResult(m_queue->enqueueTask("t1", Json{{"timerElapsed", 1}}, Json{{"timerElapsed", 0}})); }),
                 QStringLiteral("Tiempo pendiente de revisión"));
    }

    void cancellingReturnsTimeOnce() {
        // Never sent: withdrawn locally.
        const QString queued = registerWork(4000, false);
        QVERIFY(test::waitResult(m_queue->cancelFocusTime(queued)));
        // A registration still in the queued phase was never sent, so no request is needed to take
        // it back.
        QVERIFY(m_client->log.isEmpty());
        QCOMPARE(m_queue->focusSession("g1")->workMs(), 4000);
        // Each step raises the version: 1 for the save, 2 for the registration, 3 for the return.
        QCOMPARE(m_queue->focusSession("g1")->version(), 3);
        QCOMPARE(lastReceipt()["decision"], Json("return-work"));
        QCOMPARE(lastReceipt()["payloadHash"].is_string(), true);

        // Sent, and the server had applied it: nothing returns.
        const FocusSession current = *m_queue->focusSession("g1");
        const QString applied = test::waitResult(m_queue->enqueueFocusTime("g1", "t1", "owner", nullptr, current, false));
        // Sets the phase directly to stand for a send with an unknown outcome. From here a
        // cancellation has to ask the server instead of withdrawing locally.
        test::waitResult(m_queue->_setPhase(applied, PendingPhase::uncertain));
        m_client->answer("POST /api/task-time/" + applied + "/cancel", appliedAnswer(applied, 4000));
        QVERIFY(!test::waitResult(m_queue->cancelFocusTime(applied)));
        // The operation id travels in the path, so the body holds just the task, the group and the
        // delta.
        QCOMPARE(m_client->bodies.back(), (Json{{"taskId", "t1"}, {"groupId", "g1"}, {"deltaMs", 4000}}));
        QCOMPARE(lastReceipt()["decision"], Json("applied"));
        QCOMPARE(m_queue->focusSession("g1")->workMs(), 0);

        // Unknown to the server: the task read back decides; another total means cancelled.
        const QString lost = test::waitResult(m_queue->enqueueFocusTime("g1", "t1", "owner", 100, session(4000, 4), false));
        test::waitResult(m_queue->_setPhase(lost, PendingPhase::uncertain));
        m_client->fail("POST /api/task-time/" + lost + "/cancel", ZidurezException("gone", 404));
        // Had the time been applied, the task would show 100 + 4000 = 4100. It still shows 100, so
        // the registration counts as cancelled and the 4000 ms go back.
        m_client->answer("GET /api/tasks/t1", Json{{"id", "t1"}, {"userId", "owner"}, {"timerElapsed", 100}});
        QVERIFY(test::waitResult(m_queue->cancelFocusTime(lost)));
        QCOMPARE(lastReceipt()["decision"], Json("cancelled-return-work"));
        // The server answered 404 and a plain task, neither with this status, so the queue made up
        // this receipt itself.
        QCOMPARE(lastReceipt()["serverReceipt"]["status"], Json("cancelled"));
        QCOMPARE(m_queue->focusSession("g1")->workMs(), 4000);
        QVERIFY(m_queue->operations().empty());
    }

    void aReturnNeedsTheSessionItCameFrom() {
        const QString opId = registerWork(4000, false);
        // The stored session moved on (another device, an older build): the time is not returned.
        Json journal = m_store->journal();
        // The registration recorded session version 2, so a stored 7 no longer matches. The edited
        // journal has to be put back in the store and reloaded before the queue sees it.
        journal["focusSessions"]["g1"]["version"] = 7;
        m_store->entries.insert("journal", journal);
        restart();
        QCOMPARE(errorOf([&] { test::waitResult(m_queue->resolveFocusTime(opId)); }), QStringLiteral("La sesión cambió; vuelve a revisar"));
        // The refused return keeps the operation, so the 4000 ms are still on record.
        QCOMPARE(m_queue->operations().size(), size_t(1));
    }

    void appliedReceiptChecks_data() {
        // Each change is a JSON object laid over the receipt of a valid answer, where null removes
        // the key. The identity at the top level of the answer stays as it was.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("valid");
        QTest::newRow("as sent") << "" << true;
        // Numbers are compared by value, so 5100.0 passes as 5100.
        QTest::newRow("total as a fraction") << R"({"totalTimerElapsed":5100.0})" << true;
        QTest::newRow("no owner") << R"({"ownerId":null})" << true;
        QTest::newRow("other owner") << R"({"ownerId":"someone"})" << false;
        // The same instant as in the valid answer, but the timestamp must be written with Z.
        QTest::newRow("offset instead of Z") << R"({"appliedAt":"2024-03-01T10:00:00+00:00"})" << false;
        QTest::newRow("total off by one") << R"({"totalTimerElapsed":5101})" << false;
        // The sum still holds, -1 + 5000 = 4999, so the negative base alone makes this receipt
        // invalid.
        QTest::newRow("negative base") << R"({"baseTimerElapsed":-1,"totalTimerElapsed":4999})" << false;
        QTest::newRow("other operation") << R"({"operationId":"x"})" << false;
    }
    void appliedReceiptChecks() {
        QFETCH(QString, change);
        QFETCH(bool, valid);
        const QString opId = registerWork(5000, false);
        Json answer = appliedAnswer(opId, 5000);
        if (!change.isEmpty()) {
            const Json changes = parseJson(change);
            for (auto it = changes.begin(); it != changes.end(); ++it) {
                if (it.value().is_null()) {
                    answer["receipt"].erase(it.key());
                } else {
                    answer["receipt"][it.key()] = it.value();
                }
            }
        }
        // This has to run before the acknowledgement, because a valid receipt removes the
        // operation that only() reads.
        QCOMPARE(m_queue->_validAppliedFocusReceipt(only(), answer), valid);
        QCOMPARE(errorOf([&] { test::waitResult(m_queue->acknowledgeFocusReceipt(opId, answer)); }),
                 valid ? QStringLiteral("<no error>") : QStringLiteral("Recibo de tiempo inválido"));
    }

    void olderRegistrationsAreUpgradedBeforeSending() {
        // The older form holds a total and its base, 150 and 100, with a delta of 50. It has no
        // operation id in the patch and no focusProtocol, and sendAction refuses it until it is
        // upgraded.
        const Json older = opJson("old1", "focus-time:g1:t1", "action", "queued", Json{{"timerElapsed", 150}, {"expectedFields", {{"timerElapsed", 100}}}},
                                  Json{{"path", "/api/tasks/t1"}, {"method", "PUT"}, {"focusWeb", true}, {"focusGroupId", "g1"},
                                       {"focusTaskId", "t1"}, {"ownerId", "owner"}, {"deltaMs", 50}, {"sessionVersion", 1}});
        m_store->entries.insert("journal", journalOf(Json::array({older})));
        restart();
        QCOMPARE(errorOf([&] { test::waitResult(m_queue->sendAction("old1")); }), QStringLiteral("El registro anterior necesita revisión"));
        QCOMPARE(errorOf([&] { test::waitResult(m_queue->cancelFocusTime("missing")); }), QStringLiteral("Registro no disponible"));

        // The upgrade keeps the operation's own id and sends it as operationId. The false selects
        // the delta form, and observedBase takes the 100 from the old expectedFields.
        test::waitResult(m_queue->upgradeQueuedFocusTime("old1", false));
        const PendingOperation op = only();
        QCOMPARE(text(op.patch()), QStringLiteral(R"({"operationId":"old1","groupId":"g1","deltaMs":50})"));
        QCOMPARE(text(op.base()), QStringLiteral(R"({"path":"/api/tasks/t1/time","method":"POST","focusGroupId":"g1","focusTaskId":"t1",)"
                                                 R"("ownerId":"owner","deltaMs":50,"sessionVersion":1,"focusProtocol":1,"observedBase":100})"));
        QVERIFY(op.payloadHash().has_value());
        // Already current: nothing changes.
        const int writes = m_store->writes;
        // Asking for the other form makes no difference once the registration is upgraded. The
        // unchanged write count shows that the store was not touched.
        test::waitResult(m_queue->upgradeQueuedFocusTime("old1", true));
        QCOMPARE(m_store->writes, writes);
    }

    void demoConfirmation() {
        const QString real = registerWork(10, false);
        QCOMPARE(errorOf([&] { test::waitResult(m_queue->confirmDemoFocusTime(real)); }),
                 QStringLiteral("Confirmación solo disponible en demo"));
        // A new store is needed because registerWork expects g1 to have no session yet, and the
        // real queue has already saved one.
        m_store = std::make_shared<MemoryStore>();
        m_queue = makeQueue(true);
        test::waitResult(m_queue->restore());
        const QString demo = registerWork(10, false);
        // A synthetic queue settles the registration on this call alone, with no receipt passed
        // in, and the journal marks it as demo-ack.
        test::waitResult(m_queue->confirmDemoFocusTime(demo));
        QVERIFY(m_queue->operations().empty());
        QCOMPARE(lastReceipt()["decision"], Json("demo-ack"));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include below is
// required because a class with Q_OBJECT is defined in this .cpp.
QTEST_GUILESS_MAIN(QueueFocusTest)
#include "tst_queue_focus.moc"
