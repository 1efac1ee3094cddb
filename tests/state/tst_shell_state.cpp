// Recent items, first-run onboarding and the account's language sync.

#include "app/core/fake_clock.h"
#include "app/data/zidurez_exception.h"
#include "app/state/account/account_language_sync.h"
#include "app/state/account/device_onboarding.h"
#include "app/state/recent_items.h"

#include "../support/held_prefs_folder.h"
#include "../support/task_result.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace zidurez;
using zidurez::test::HeldPrefsFolder;
using zidurez::test::takeResult;

namespace {

// These names must match the files the classes under test read and write. Each test plants a file
// before loading or reads it back afterwards, so a mismatch would make planted data look absent.
const QString kRecent = QStringLiteral("recent_items.json");
const QString kOnboarding = QStringLiteral("device_onboarding.json");
const QString kLocale = QStringLiteral("app_locale.json");

// Takes the task by value, so a temporary such as `recent.load()` gets a name and stays alive
// until takeResult is done with it.
void finish(QCoro::Task<> task) { takeResult(task); }

// Flattens the list to "kind:id" words in list order, newest first, so one string comparison
// checks order, length and duplicates together: adding task 1 and then task 2 gives "task:2
// task:1".
QString listed(const RecentItems &recent) {
    QStringList out;
    for (const RecentItem &item : recent.items())
        out << item.kind + QLatin1Char(':') + item.id;
    return out.join(QLatin1Char(' '));
}

// The account's preferences endpoint: answers come from the test, one request at a time.
class FakeAccount {
public:
    // The body stays empty for a request that sends none, which keeps "no body" distinct from an
    // empty JSON object.
    struct Call {
        QString method;
        std::optional<Json> body;
    };
    // Grows with each request and is never trimmed, so its size is the total number sent.
    // `pending` shrinks as answers are given, so an index into one list is not in general an index
    // into the other.
    QList<Call> calls;
    QList<SharedCompletion<Json>> pending;

    // The returned function records the call and queues its completion before handing back the
    // wait, so a test can inspect a request as soon as it is made. The queued copy and the awaited
    // one share their state, which is how completing the former resumes the caller. The lambda
    // holds `this`, so the account has to outlive the sync; the tests declare it first for that
    // reason.
    AccountLanguageSync::Request request() {
        return [this](QString method, std::optional<Json> body) {
            calls.append({method, body});
            SharedCompletion<Json> answer;
            pending.append(answer);
            return answer.wait();
        };
    }
    // Answers the oldest open request; the list must not be empty. The entry leaves the list
    // before it is completed, because completing it may resume the sync and append the next
    // request right away.
    void answer(Json value) { pending.takeFirst().complete(std::move(value)); }
    void fail(int status) {
        pending.takeFirst().completeWith(ZidurezException(QStringLiteral("Not found"), status));
    }
    // Valid just for a call that carried a body, since the optional is dereferenced unchecked.
    // Callers therefore pass the index of an upload, not of a GET.
    QString sent(int i) const { return QString::fromStdString(jsonText(*calls.at(i).body)); }
};

} // namespace

// Qt Test runs the private slots as tests, and a slot with a matching `_data` slot runs once per
// row. The objects under test are built inside each test, so what carries over between two of them
// in one test is the content of the folder.
class TestShellState : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and before each data row, so a file written by one row cannot be found
    // by the next.
    void init() {
        m_dir.reset(new QTemporaryDir());
        m_folder = std::make_shared<HeldPrefsFolder>(m_dir->path() + QStringLiteral("/app"));
    }

    // ---- recent items ------------------------------------------------------------------------

    void recentListRules() {
        RecentItems recent(m_folder);
        finish(recent.load());
        for (int i = 1; i <= 9; ++i)
            recent.add(QStringLiteral("task"), QString::number(i));
        // Nine entries go in and the list holds eight, so task 1, the oldest, drops off the end.
        QCOMPARE(listed(recent), QStringLiteral("task:9 task:8 task:7 task:6 task:5 task:4 task:3 task:2"));
        recent.add(QStringLiteral("task"), QStringLiteral("5"));
        // Adding a listed entry moves it to the front instead of duplicating it: task 5 leaves its
        // place between 6 and 4, and the length stays eight.
        QCOMPARE(listed(recent), QStringLiteral("task:5 task:9 task:8 task:7 task:6 task:4 task:3 task:2"));
        recent.add(QStringLiteral("document"), QStringLiteral("5"));  // another kind, another entry
        QCOMPARE(recent.items().size(), 8);
        QCOMPARE(listed(recent).left(21), QStringLiteral("document:5 task:5 tas"));

        // The confirmed id takes the temporary entry's place; its older copy goes.
        recent.replaceId(QStringLiteral("task"), QStringLiteral("7"), QStringLiteral("4"));
        // Task 7 stood between 8 and 6 and becomes task 4 right there, without moving to the
        // front. The earlier task 4, after 6, is removed, so eight entries become seven.
        QCOMPARE(listed(recent), QStringLiteral("document:5 task:5 task:9 task:8 task:4 task:6 task:3"));
        QCOMPARE(m_folder->contents(kRecent),
                 QByteArray(R"([{"kind":"document","id":"5"},{"kind":"task","id":"5"},{"kind":"task","id":"9"},)"
                            R"({"kind":"task","id":"8"},{"kind":"task","id":"4"},{"kind":"task","id":"6"},)"
                            R"({"kind":"task","id":"3"}])"));

        // A temporary id that is not listed changes nothing, even when the confirmed one is.
        const QByteArray before = m_folder->contents(kRecent);
        // Overwriting the file behind the list's back makes any write visible: a save, even of an
        // unchanged list, would replace the sentinel.
        m_folder->put(kRecent, "sentinel");
        recent.replaceId(QStringLiteral("task"), QStringLiteral("tmp-x"), QStringLiteral("9"));
        recent.remove(QStringLiteral("group"), QStringLiteral("9"));  // absent: nothing written
        QCOMPARE(m_folder->contents(kRecent), QByteArray("sentinel"));
        // This removal does match, so the file is rewritten from the list in memory and the
        // sentinel disappears. The check on `before` proves that "9" had been in the file, so its
        // absence now means something.
        recent.remove(QStringLiteral("task"), QStringLiteral("9"));
        QVERIFY(!m_folder->contents(kRecent).contains("\"9\""));
        QVERIFY(before.contains("\"9\""));

        // Clearing deletes the file rather than saving an empty array, and the same object can
        // still add and save afterwards.
        finish(recent.clear());
        QVERIFY(recent.items().isEmpty());
        QVERIFY(!m_folder->has(kRecent));
        recent.add(QStringLiteral("group"), QStringLiteral("g"));
        QCOMPARE(m_folder->contents(kRecent), QByteArray(R"([{"kind":"group","id":"g"}])"));
    }

    void recentLoadKeepsEarlierEntriesFirst() {
        QByteArray stored = "[";
        // Ten good entries exceed the limit of eight. After them come a numeric id, a bare string
        // and a repeat of s0, which loading has to skip without rejecting the whole file.
        for (int i = 0; i < 10; ++i)
            stored += QStringLiteral(R"({"kind":"task","id":"s%1"},)").arg(i).toUtf8();
        stored += R"({"kind":"task","id":7},"x",{"kind":"task","id":"s0"}])";
        m_folder->put(kRecent, stored);
        RecentItems recent(m_folder);
        // Holding the folder keeps the load unfinished while two entries are added, the case of a
        // user opening something before the stored list has arrived.
        m_folder->hold();
        QCoro::Task<> loading = recent.load();
        recent.add(QStringLiteral("document"), QStringLiteral("d1"));
        recent.add(QStringLiteral("task"), QStringLiteral("s1"));
        m_folder->release();
        takeResult(loading);
        // Entries added during the load stay in front, newest first, and the stored ones fill the
        // remaining places. The stored s1 is dropped because s1 is already listed, so two new
        // entries plus s0 and s2 to s6 make eight, and s7 to s9 fall away.
        QCOMPARE(listed(recent),
                 QStringLiteral("task:s1 document:d1 task:s0 task:s2 task:s3 task:s4 task:s5 task:s6"));
        QCOMPARE(m_folder->contents(kRecent), stored);  // nothing written until the next change

        RecentItems fresh(m_folder);
        finish(fresh.load());
        QCOMPARE(fresh.items().size(), 8);
        QCOMPARE(fresh.items().first().id, QStringLiteral("s0"));

        // Valid JSON of the wrong shape: a single object is not treated as a list of one, and the
        // result is empty.
        m_folder->put(kRecent, R"({"kind":"task","id":"a"})");
        RecentItems notAList(m_folder);
        finish(notAList.load());
        QVERIFY(notAList.items().isEmpty());
    }

    // ---- onboarding --------------------------------------------------------------------------

    void onboardingReadsAndMarks_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("legacy");
        QTest::addColumn<bool>("seen");
        QTest::addColumn<QString>("title");
        QTest::newRow("fresh device") << QByteArray() << false << false << "";
        // The older file counts by its mere presence, and just when the current file is absent.
        // The broken and non-object rows show that an unreadable current file means "not seen" and
        // does not fall back to it.
        QTest::newRow("only the older file") << QByteArray() << true << true << "";
        QTest::newRow("seen") << QByteArray(R"({"seen":true})") << false << true << "";
        QTest::newRow("seen as text") << QByteArray(R"({"seen":"true"})") << false << false << "";
        QTest::newRow("broken file, older file ignored") << QByteArray("{\"seen\":") << true << false << "";
        QTest::newRow("not an object") << QByteArray("[true]") << true << false << "";
        QTest::newRow("blank title") << QByteArray(R"({"seen":false,"firstTaskTitle":"   "})") << false << false << "";
        QTest::newRow("title trimmed") << QByteArray(R"({"seen":false,"firstTaskTitle":"  Plan trip "})") << false
                                       << false << "Plan trip";
    }
    void onboardingReadsAndMarks() {
        QFETCH(QByteArray, stored);
        QFETCH(bool, legacy);
        QFETCH(bool, seen);
        QFETCH(QString, title);
        if (!stored.isEmpty())
            m_folder->put(kOnboarding, stored);
        if (legacy)
            m_folder->put(QStringLiteral("guided_tour.json"), "{}");
        FakeClock clock(DateTime::utc(2026, 1, 16, 15, 5, 0, 120));
        DeviceOnboarding onboarding(m_folder, clock);
        QSignalSpy spy(&onboarding, &DeviceOnboarding::changed);
        finish(onboarding.load());
        QCOMPARE(onboarding.seen(), seen);
        QCOMPARE(onboarding.firstTaskTitle().value_or(QString()), title);
        // Loading announces itself once, even when nothing was stored, so the counts below start
        // from one.
        QCOMPARE(spy.count(), 1);

        // Marking twice checks that the second call has no effect: a device not yet seen ends at
        // two signals, one from the load and one from the first mark.
        finish(onboarding.markSeen());
        finish(onboarding.markSeen());
        QVERIFY(onboarding.seen());
        if (seen) {
            QCOMPARE(spy.count(), 1);  // nothing to change, nothing written
            QCOMPARE(m_folder->contents(kOnboarding), stored);
            return;
        }
        QCOMPARE(spy.count(), 2);
        Json expected = Json::object();
        expected["seen"] = true;
        if (!title.isEmpty())
            expected["firstTaskTitle"] = title;
        // The time comes from the injected clock, which makes the whole file predictable. Its 120
        // milliseconds must appear as ".120".
        expected["updatedAt"] = "2026-01-16T15:05:00.120Z";
        QCOMPARE(m_folder->contents(kOnboarding), QByteArray(jsonText(expected).c_str()));
        QVERIFY(!legacy || m_folder->contents(QStringLiteral("guided_tour.json")) == "{}");
    }

    void onboardingReadWaitsForWrites() {
        FakeClock clock;
        FileDeviceOnboardingStore store(m_folder);
        // With the folder held, the read is requested while the write is still under way. It must
        // return the value being written, not the absence of a file that was true when it was
        // asked for.
        m_folder->hold();
        QCoro::Task<> writing = store.write(Json{{"seen", true}});
        QCoro::Task<std::optional<Json>> reading = store.read();
        m_folder->release();
        takeResult(writing);
        QCOMPARE(takeResult(reading).value_or(Json()), Json({{"seen", true}}));
    }

    // ---- account language sync ---------------------------------------------------------------

    void offlineChoiceWinsOverTheAccount() {
        // The flag marks a choice the account has not yet confirmed. That is what lets the
        // device's English beat the account's Spanish here.
        m_folder->put(kLocale, R"({"language":"en","pendingUpload":true})");
        AppLocalePrefs prefs(m_folder);
        FakeAccount account;
        AccountLanguageSync sync(&prefs, account.request(), [] { return true; });
        QCoro::Task<> starting = sync.start();
        // The account answers Spanish; the device's pending English goes up and stays.
        for (int i = 0; i < account.calls.size(); ++i) {
            // The size is read again on every pass because an answer can trigger another request.
            // Answers go out oldest first, so request `i` is also the first one pending, whichever
            // of the two kinds the sync sends first.
            if (account.calls.at(i).method == QLatin1String("GET")) {
                account.answer(Json{{"preferredLanguage", "es"}});
            } else {
                QCOMPARE(account.sent(i), QStringLiteral(R"({"preferredLanguage":"en"})"));
                account.answer(Json::object());
            }
        }
        QVERIFY(account.pending.isEmpty());
        QCOMPARE(prefs.language(), AppLanguage::english);
        takeResult(starting);
        QVERIFY(!prefs.pendingUpload());
        QCOMPARE(m_folder->contents(kLocale), QByteArray(R"({"language":"en"})"));
    }

    void accountChoiceIsAdopted_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("uploaded");
        QTest::newRow("account holds English") << QByteArray() << QByteArray(R"({"preferredLanguage":"en"})")
                                               << int(AppLanguage::english) << "";
        // An unsupported language is ignored rather than adopted. With the device on automatic
        // there is no explicit choice to offer, so no upload follows; the next row has Spanish
        // stored and does upload it.
        QTest::newRow("nothing valid, automatic") << QByteArray() << QByteArray(R"({"preferredLanguage":"fr"})")
                                                  << int(AppLanguage::automatic) << "";
        QTest::newRow("nothing valid, device chose") << QByteArray(R"({"language":"es"})") << QByteArray("[]")
                                                     << int(AppLanguage::spanish)
                                                     << R"({"preferredLanguage":"es"})";
    }
    void accountChoiceIsAdopted() {
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, answer);
        QFETCH(int, language);
        QFETCH(QString, uploaded);
        if (!stored.isEmpty())
            m_folder->put(kLocale, stored);
        AppLocalePrefs prefs(m_folder);
        FakeAccount account;
        AccountLanguageSync sync(&prefs, account.request(), [] { return true; });
        QCoro::Task<> starting = sync.start();
        account.answer(parseJson(answer));
        if (!uploaded.isEmpty()) {
            QCOMPARE(account.calls.size(), 2);
            QCOMPARE(account.sent(1), uploaded);
            account.answer(Json::object());
        }
        takeResult(starting);
        // Checked after start() has finished, so it also catches an upload sent by a row that
        // expects none.
        QCOMPARE(account.calls.size(), uploaded.isEmpty() ? 1 : 2);
        QCOMPARE(int(prefs.language()), language);
        QVERIFY(!prefs.pendingUpload());
    }

    void staleAccountAnswerDoesNotUndoAnUpload() {
        AppLocalePrefs prefs(m_folder);
        FakeAccount account;
        AccountLanguageSync sync(&prefs, account.request(), [] { return true; });
        QCoro::Task<> starting = sync.start();
        // The reading is still open, so it sits at index 0 of `pending` and the upload this
        // triggers at index 1.
        prefs.setLanguage(AppLanguage::english);  // chosen while the account is being read
        QCOMPARE(account.calls.size(), 2);
        account.pending.takeAt(1).complete(Json::object());  // the upload is accepted first
        QVERIFY(!prefs.pendingUpload());
        // The pending flag is already cleared at this point, so the flag alone cannot tell that
        // this answer is out of date. The sync has to know that a choice was made after the
        // reading began.
        account.answer(Json{{"preferredLanguage", "es"}});  // then the older reading arrives
        takeResult(starting);
        QCOMPARE(prefs.language(), AppLanguage::english);
    }

    void changesDuringAnUploadSendTheLastChoice() {
        AppLocalePrefs prefs(m_folder);
        FakeAccount account;
        AccountLanguageSync sync(&prefs, account.request(), [] { return true; });
        QCoro::Task<> starting = sync.start();
        // An account without a stored language leaves the device on automatic and triggers no
        // upload, so the next call is number two.
        account.answer(Json::object());
        takeResult(starting);

        prefs.setLanguage(AppLanguage::english);
        QCOMPARE(account.calls.size(), 2);
        prefs.setLanguage(AppLanguage::spanish);
        prefs.setLanguage(AppLanguage::automatic);
        QCOMPARE(account.calls.size(), 2);  // one upload at a time
        account.answer(Json::object());     // "en" is no longer current: it stays pending
        QVERIFY(prefs.pendingUpload());
        // Spanish is never sent: once the English upload returns, the current choice goes up,
        // which by then is automatic. With one upload open at a time, the last call is the one
        // waiting for an answer.
        while (account.pending.size() > 0) {
            QCOMPARE(account.sent(account.calls.size() - 1), QStringLiteral(R"({"preferredLanguage":"auto"})"));
            account.answer(Json::object());
        }
        QVERIFY(!prefs.pendingUpload());
        QCOMPARE(m_folder->contents(kLocale), QByteArray(R"({"language":"auto"})"));
    }

    void unsupportedServerAndEndedSession() {
        AppLocalePrefs prefs(m_folder);
        // The choice below is made before any sync starts, so the preferences are loaded first
        // here.
        finish(prefs.load());
        prefs.setLanguage(AppLanguage::english);
        FakeAccount account;
        AccountLanguageSync sync(&prefs, account.request(), [] { return true; });
        QCoro::Task<> starting = sync.start();
        account.fail(404);
        takeResult(starting);
        // A 404 means the server lacks the endpoint, and the sync gives up for good. The 500
        // further down is an ordinary failure: the choice stays pending and the sync stays usable.
        QVERIFY(sync.isUnsupported());
        prefs.setLanguage(AppLanguage::spanish);
        QCOMPARE(account.calls.size(), 1);  // nothing more is sent
        QVERIFY(prefs.pendingUpload());

        // A failed upload keeps the choice pending; a sync whose session has ended stops.
        bool active = true;
        FakeAccount second;
        AccountLanguageSync next(&prefs, second.request(), [&active] { return active; });
        QCoro::Task<> again = next.start();
        second.answer(Json::object());
        second.fail(500);
        takeResult(again);
        QVERIFY(prefs.pendingUpload());
        QVERIFY(!next.isUnsupported());
        // The session check is consulted again when the language changes, not just at start. The
        // sync then stops before sending, so the count stays at the two earlier requests.
        active = false;
        prefs.setLanguage(AppLanguage::english);
        QVERIFY(next.isStopped());
        QCOMPARE(second.calls.size(), 2);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<HeldPrefsFolder> m_folder;
};

// Starts the tests with a QCoreApplication, so no display is needed. The moc include has to follow
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestShellState)
#include "tst_shell_state.moc"
