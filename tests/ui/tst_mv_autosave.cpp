/*
 * Drives the debounced autosaver, its registry and its indicator through scripted saves in virtual
 * time, so exact millisecond boundaries can be checked. Each test gets a new environment and a
 * reset store. An edit starts a delay, the delay or a flush hands the text to the fake store, and
 * the test then compares the recorded texts, the status and the dirty flag. The numbers assume a
 * default delay of 600 ms after the last edit. The store, the clock and the registry must all
 * outlive the saves still running, which is why cleanup advances the clock before it drops the
 * environment.
 */
#include "app/ui/mv_autosave.h"

#include "ui_test_env.h"

#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// A scripted store: each save takes `latency` of virtual time and answers `answer` (or throws).
struct FakeStore {
    // Must be set before the first save, because fakeSave dereferences it without a check; init()
    // does so for each test.
    Clock* clock = nullptr;
    Duration latency{0};
    bool answer = true;
    bool throws = false;
    QStringList saved;           // texts handed to the save callback, in order
    QList<Duration> startedAt;   // monotonic time of each call
    int running = 0;
    // Highest number of saves that were in progress together. A value of 1 after several slow
    // saves proves that they did not overlap.
    int maxRunning = 0;
};

// The text is taken by value so that it lives in the coroutine frame across the sleep. The call is
// recorded before the sleep, so tests can see that a save has started while it is still running.
QCoro::Task<bool> fakeSave(FakeStore* store, QString text) {
    store->saved << text;
    store->startedAt << store->clock->monotonic();
    store->maxRunning = std::max(store->maxRunning, ++store->running);
    // With zero latency the coroutine does not suspend here, so the save answers without the clock
    // having to move.
    if (store->latency > Duration{0}) co_await MvClockSleep(*store->clock, store->latency);
    // Counted down before the throw, so a failing save also stops counting as running.
    --store->running;
    if (store->throws) throw std::runtime_error("store down");
    co_return store->answer;
}

// Captures the pointer, not a copy, so a test can change latency or answer between saves and the
// next call picks it up.
TextAutosaver::SaveFn saverFor(FakeStore* store) {
    return [store](QString text) { return fakeSave(store, std::move(text)); };
}

} // namespace

class TestMvAutosave : public QObject {
    Q_OBJECT

    std::unique_ptr<UiTestEnv> t;
    FakeStore store;

    std::shared_ptr<TextAutosaver> make(const QString& initial, TextAutosaver::Options options = {}) {
        return TextAutosaver::create(initial, saverFor(&store), t->env.autosavers(), t->clock, options);
    }
    Duration ms(int v) { return std::chrono::milliseconds(v); }
    // The outer optional stays empty until the flush finishes, which lets a test tell "still
    // running" from an answer of false. It is shared because the completion may write to it after
    // this function has returned.
    std::shared_ptr<std::optional<bool>> flushOf(const std::shared_ptr<TextAutosaver>& s) {
        auto out = std::make_shared<std::optional<bool>>();
        captureInto(s->flush(), out);
        return out;
    }

private slots:
    void init() {
        t = std::make_unique<UiTestEnv>();
        store = FakeStore{};
        store.clock = &t->clock;
    }
    void cleanup() {
        // The environment owns the clock these saves sleep on, so time has to pass before the
        // reset below. 5000 ms is longer than any latency used in these tests.
        t->advanceMs(5000); // closed autosavers finish their last save against this store
        t.reset();
    }

    // Each edit restarts the delay: the edits fall at 0, 300 and 600 ms, so nothing is saved at
    // 1199 ms and a single save with the last text starts at 1200 ms.
    void debounceSavesOnceAfterThePause() {
        auto s = make("a");
        const Duration start = t->clock.monotonic();
        s->edit("ab");
        t->advanceMs(300);
        s->edit("abc");
        t->advanceMs(300);
        s->edit("abcd");
        t->advanceMs(599);
        QVERIFY(store.saved.isEmpty());
        QVERIFY(s->dirty());
        QCOMPARE(s->statusValue(), AutosaveStatus::idle); // edit alone never changes the status
        t->advanceMs(1);
        QCOMPARE(store.saved, QStringList{"abcd"});
        QCOMPARE(store.startedAt.first() - start, ms(1200));
        QCOMPARE(s->statusValue(), AutosaveStatus::saved);
        QVERIFY(!s->dirty());
        s->close();
    }

    // The text is compared with the saved one when the delay ends, not at each edit, so a change
    // that was undone in time reaches neither the store nor the status.
    void editBackToSavedTextSavesNothing() {
        auto s = make("same");
        s->edit("changed");
        t->advanceMs(100);
        s->edit("same");
        t->advanceMs(700);
        QVERIFY(store.saved.isEmpty());
        QCOMPARE(s->statusValue(), AutosaveStatus::idle);

        // A saved status survives a pass that finds nothing to do.
        s->edit("next");
        t->advanceMs(700);
        QCOMPARE(s->statusValue(), AutosaveStatus::saved);
        s->edit("other");
        t->advanceMs(100);
        s->edit("next");
        t->advanceMs(700);
        QCOMPARE(store.saved, QStringList{"next"});
        QCOMPARE(s->statusValue(), AutosaveStatus::saved);
        s->close();
    }

    // The first save runs from 600 to 2600 ms. The second text is typed at 610 and its delay ends
    // at 1210, while that save is still busy, so it is saved as soon as the first one ends and
    // finishes at 4600.
    void chainSavesNewerTextWhenItsDelayRanOut() {
        store.latency = ms(2000);
        auto s = make("");
        QList<AutosaveStatus> seen;
        connect(&s->status(), &AutosaveStatusValue::changed, this, [&] { seen << s->statusValue(); });
        s->edit("one");
        t->advanceMs(600);
        QCOMPARE(store.saved, QStringList{"one"});
        t->advanceMs(10);
        s->edit("two"); // its delay ends long before the first save does
        t->advanceMs(2000);
        QCOMPARE(store.saved, (QStringList{"one", "two"}));
        QCOMPARE(s->statusValue(), AutosaveStatus::saving);
        t->advanceMs(2000);
        QCOMPARE(s->statusValue(), AutosaveStatus::saved);
        // The two saves form one chain, so listeners see no saved status between them.
        QCOMPARE(seen, (QList<AutosaveStatus>{AutosaveStatus::saving, AutosaveStatus::saved}));
        QCOMPARE(store.maxRunning, 1);
        s->close();
    }

    // The first save runs from 600 to 900 ms, but the text typed at 700 has a delay until 1300.
    // The chain does not cut that delay short: the status stays at saving over the gap, and the
    // second save runs from 1300 to 1600.
    void chainStopsWhileNewerDelayIsPending() {
        store.latency = ms(300);
        auto s = make("");
        s->edit("one");
        t->advanceMs(600);
        t->advanceMs(100);
        s->edit("two");
        t->advanceMs(200); // first save done; the newer text's timer still runs
        QCOMPARE(store.saved, QStringList{"one"});
        QCOMPARE(s->statusValue(), AutosaveStatus::saving);
        t->advanceMs(400); // the timer's own chain saves it
        QCOMPARE(store.saved, (QStringList{"one", "two"}));
        t->advanceMs(300);
        QCOMPARE(s->statusValue(), AutosaveStatus::saved);
        s->close();
    }

    void flushAnswers_data() {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("throws");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<int>("status");
        QTest::newRow("stored") << true << false << true << true << int(AutosaveStatus::saved);
        QTest::newRow("refused") << false << false << true << false << int(AutosaveStatus::error);
        QTest::newRow("thrown") << true << true << true << false << int(AutosaveStatus::error);
        // Invalid text fails the flush without calling the store, and the status stays idle
        // instead of turning to error.
        QTest::newRow("invalid") << true << false << false << false << int(AutosaveStatus::idle);
    }
    void flushAnswers() {
        QFETCH(bool, answer);
        QFETCH(bool, throws);
        QFETCH(bool, valid);
        QFETCH(bool, expected);
        QFETCH(int, status);
        store.answer = answer;
        store.throws = throws;
        TextAutosaver::Options options;
        options.isValid = [valid](const QString&) { return valid; };
        auto s = make("x", options);
        s->edit("y");
        auto result = flushOf(s);
        t->settle();
        // An unfinished flush falls back to the opposite of the expected value, so it fails the
        // comparison instead of passing by chance.
        QCOMPARE(result->value_or(!expected), expected);
        QCOMPARE(int(s->statusValue()), status);
        QCOMPARE(store.saved.size(), valid ? 1 : 0);
        QCOMPARE(s->dirty(), !expected);
        s->close();
    }

    void normalizeAppliesToEditAndRevert() {
        TextAutosaver::Options options;
        options.normalize = [](const QString& v) { return v.trimmed(); };
        auto s = make("base", options);
        s->edit("  base  ");
        t->advanceMs(700);
        QVERIFY(store.saved.isEmpty());
        // Reverting saves without waiting for the delay, and the text is normalized first: "
        // other " is stored as "other".
        s->revertTo("  other ");
        t->settle();
        QCOMPARE(store.saved, QStringList{"other"});
        s->close();
    }

    // Suspending first waits for the running save, then holds back both timer and flush. Text
    // typed meanwhile is kept, and after resume it takes a new flush to store it.
    void suspendAndResume() {
        store.latency = ms(500);
        auto s = make("a");
        s->edit("b");
        t->advanceMs(600);
        auto suspended = std::make_shared<bool>(false);
        captureDone(s->suspend(), suspended);
        t->settle();
        QVERIFY(!*suspended); // waits for the running save
        t->advanceMs(500);
        QVERIFY(*suspended);

        s->edit("c");
        t->advanceMs(700);
        QCOMPARE(store.saved, QStringList{"b"}); // the timer saves nothing while suspended
        auto result = flushOf(s);
        t->settle();
        // A flush while suspended finishes at once with false instead of waiting for resume.
        QCOMPARE(*result, std::optional<bool>(false));
        s->resume();
        t->advanceMs(700);
        QCOMPARE(store.saved, QStringList{"b"}); // resume alone saves nothing
        auto later = flushOf(s);
        t->advanceMs(500);
        QCOMPARE(*later, std::optional<bool>(true));
        QCOMPARE(store.saved, (QStringList{"b", "c"}));
        s->close();
    }

    // Remote text replaces both the saved and the current text only when no local change is
    // waiting or being saved; otherwise the local text wins.
    void acceptRemoteOnlyWhenClean() {
        store.latency = ms(100);
        auto s = make("a");
        s->acceptRemote("remote");
        QCOMPARE(s->savedText(), QStringLiteral("remote"));
        QCOMPARE(s->currentText(), QStringLiteral("remote"));
        s->edit("local");
        s->acceptRemote("ignored"); // timer pending
        QCOMPARE(s->currentText(), QStringLiteral("local"));
        t->advanceMs(600);
        s->acceptRemote("ignored"); // save running
        QCOMPARE(s->currentText(), QStringLiteral("local"));
        t->advanceMs(100);
        QCOMPARE(s->savedText(), QStringLiteral("local"));
        s->close();
    }

    // Closing saves the pending text without the delay and emits no status change. The autosaver
    // stays registered until that save ends 200 ms later, and edits made after closing are
    // dropped.
    void closeSavesSilentlyAndLeavesRegistry() {
        store.latency = ms(200);
        auto s = make("a");
        QList<AutosaveStatus> seen;
        connect(&s->status(), &AutosaveStatusValue::changed, this, [&] { seen << s->statusValue(); });
        s->edit("b");
        s->close();
        s->edit("ignored");
        QVERIFY(t->env.autosavers().contains(s.get()));
        t->settle();
        QCOMPARE(store.saved, QStringList{"b"});
        t->advanceMs(200);
        QVERIFY(!t->env.autosavers().contains(s.get()));
        QVERIFY(seen.isEmpty());
        QVERIFY(!s->isObservingLifecycle());
    }

    void closeWhileSuspendedDropsPendingText() {
        auto s = make("a");
        captureDone(s->suspend(), std::make_shared<bool>());
        s->edit("b");
        s->close();
        // With the save held back by the suspension there is nothing to wait for, so the autosaver
        // leaves the registry at once.
        QVERIFY(!t->env.autosavers().contains(s.get()));
        t->advanceMs(1000);
        QVERIFY(store.saved.isEmpty());
    }

    // With 100 ms per save the texts start at 0, 100 and 200 ms, and the whole flush is done at
    // 300 ms.
    void flushAllRunsOneAfterAnother() {
        store.latency = ms(100);
        auto a = make("a");
        auto b = make("b");
        auto c = make("c");
        a->edit("a2");
        b->edit("b2");
        c->edit("c2");
        auto done = std::make_shared<bool>(false);
        captureDone(t->env.autosavers().flushAll(), done);
        t->settle();
        QCOMPARE(store.saved, QStringList{"a2"});
        t->advanceMs(100);
        QCOMPARE(store.saved, (QStringList{"a2", "b2"}));
        t->advanceMs(100);
        t->advanceMs(100);
        QVERIFY(*done);
        QCOMPARE(store.saved, (QStringList{"a2", "b2", "c2"}));
        QCOMPARE(store.maxRunning, 1);
        for (const auto& s : {a, b, c}) s->close();
    }

    void leavingForegroundFlushes() {
        auto s = make("a");
        s->edit("b");
        t->env.autosavers().setLifecycleState(MvLifecycleState::resumed);
        t->settle();
        QVERIFY(store.saved.isEmpty());
        t->env.autosavers().setLifecycleState(MvLifecycleState::hidden);
        t->settle();
        QCOMPARE(store.saved, QStringList{"b"});
        s->close();
    }

    // The spinner appears once a save has run for 300 ms. The 250 ms save therefore ends without
    // one, while the 1000 ms save is still idle at 299 ms, busy at 300 and idle again when it
    // ends.
    void indicatorShowsSpinnerOnlyForSlowSaves() {
        store.latency = ms(250);
        auto s = make("");
        MvAutosaveIndicator indicator(&s->status(), t->root.get());
        MvRowStatus* row = indicator.rowStatus();
        s->edit("quick");
        t->advanceMs(600);
        QCOMPARE(row->face(), MvRowStatus::Face::idle);
        t->advanceMs(250);
        QCOMPARE(row->face(), MvRowStatus::Face::idle);

        store.latency = ms(1000);
        s->edit("slow");
        t->advanceMs(600);
        t->advanceMs(299);
        QCOMPARE(row->face(), MvRowStatus::Face::idle);
        t->advanceMs(1);
        QCOMPARE(row->face(), MvRowStatus::Face::busy);
        t->advanceMs(700);
        QCOMPARE(row->face(), MvRowStatus::Face::idle);

        store.answer = false;
        s->edit("failing");
        // 600 ms of delay plus the 1000 ms latency still set from the slow save, so the refusal
        // has just arrived.
        t->advanceMs(1600);
        QCOMPARE(row->face(), MvRowStatus::Face::message);
        QCOMPARE(*row->message(), QStringLiteral("Not saved"));
        // Changing the text while the error is showing updates the row at once, with no new save
        // needed.
        indicator.setErrorMessage(QStringLiteral("Disk full"));
        QCOMPARE(*row->message(), QStringLiteral("Disk full"));
        s->close();
    }
};

QTEST_MAIN(TestMvAutosave)
#include "tst_mv_autosave.moc"
