// Editor hosting: editing sessions and their draft journal, the native editor's save scheduling, the
// editor projection and mention candidates, the native editor host, its chrome, toolbar and dock,
// the read-only content view, the editor choice and where content is edited; over scripted callbacks
// and a fake clock.

#include "../ui/ui_test_env.h"
#include "../support/held_prefs_folder.h"
#include "editor_projection_fixture.h"
#include "app/core/fake_clock.h"
#include "app/editor/editor_chrome.h"
#include "app/editor/editor_keyboard_box.h"
#include "app/editor/native/editor_flag.h"
#include "app/editor/native/engine/editor_controller.h"
#include "app/editor/native/ui/native_editor_host.h"
#include "app/editor/resource_editor.h"
#include "app/editor/native/codec/html_writer.h"
#include "app/l10n/localization.h"
#include "app/ui/mv_dialog.h"
#include "app/core/detach.h"
#include "../support/gallery_output.h"
#include "app/ui/mv_autosave.h"
#include "app/ui/mv_keyboard.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_zoom_dock.h"
#include "app/core/shared_completion.h"
#include "app/editor/editor_draft_journal.h"
#include "app/editor/editor_session.h"
#include "app/editor/native/integration/native_save_lifecycle.h"
#include "app/editor/native/integration/native_save_scheduler.h"
#include "../support/task_result.h"

#include <QtTest>

#include <deque>

using namespace zidurez;
using namespace zidurez::test;
using namespace std::chrono_literals;

namespace {

// Turns a held answer into the task type that the session's callbacks return. The parameter is
// taken by value, so the coroutine keeps its own copy while it waits. Copies share one result,
// which is why completing the copy stored in the rig wakes the waiting session.
template <typename T>
QCoro::Task<T> answerOf(SharedCompletion<T> answer) {
    co_return co_await answer;
}

// A session whose controller answers are held until the test gives them.
struct SessionRig {
    FakeClock clock;
    qint64 controllerEpoch = 1;
    // Stands for the edit right, apart from the epoch. isCurrent needs both the right and the same
    // epoch, whereas sameEpoch looks at the epoch alone. The tests can thus tell a right that is
    // lost for a while from an account session that has ended.
    bool right = true;
    QStringList persisted;
    std::deque<SharedCompletion<bool>> persistAnswers;
    QStringList quarantined;
    std::deque<SharedCompletion<std::optional<qint64>>> quarantineAnswers;
    QList<qint64> discarded;
    bool discardAnswer = true;
    std::unique_ptr<EditorSession> session;

    SessionRig() {
        EditorSession::Callbacks callbacks;
        // The HTML is logged when the session asks for the write, and the answer stays open until
        // answerPersist() gives it. A test can therefore look at the session while a write is
        // under way.
        callbacks.persist = [this](QString, QString html, qint64) {
            persisted << html;
            SharedCompletion<bool> answer;
            persistAnswers.push_back(answer);
            return answerOf(answer);
        };
        callbacks.isCurrent = [this](qint64 epoch) { return right && epoch == controllerEpoch; };
        callbacks.sameEpoch = [this](qint64 epoch) { return epoch == controllerEpoch; };
        callbacks.saveQuarantine = [this](QString html) {
            quarantined << html;
            SharedCompletion<std::optional<qint64>> answer;
            quarantineAnswers.push_back(answer);
            return answerOf(answer);
        };
        // Unlike the other two writes, a discard is answered before the task is handed back, so
        // tests have no step for it. They read the versions asked for from the discarded list.
        callbacks.discardQuarantine = [this](qint64 version) {
            discarded << version;
            SharedCompletion<bool> answer;
            answer.complete(discardAnswer);
            return answerOf(answer);
        };
        callbacks.clock = &clock;
        session = std::make_unique<EditorSession>(QStringLiteral("d1"), 1, 4, QStringLiteral("<p>start</p>"),
                                                  std::move(callbacks));
    }
    // Answers the oldest open write. The answer leaves the queue before it is completed, because
    // completing it can resume the session at once and make it ask for the next write, which adds
    // another answer to the same queue. Calling this with no write open is undefined behaviour,
    // since front() needs an element.
    void answerPersist(bool stored) {
        SharedCompletion<bool> next = persistAnswers.front();
        persistAnswers.pop_front();
        next.complete(stored);
    }
    // Answers the oldest open quarantine write. A version number means that the copy was stored,
    // and no value means that the write failed.
    void answerQuarantine(std::optional<qint64> version) {
        auto next = quarantineAnswers.front();
        quarantineAnswers.pop_front();
        next.complete(version);
    }
};

} // namespace

// The first tests drive sessions and the save scheduler through scripted callbacks and a fake
// clock, with no window. Those from the host section on mostly build real widgets in a UiTestEnv,
// where settle() and advanceMs() let pending work and time-based changes take effect before a
// check.
class TestEditorHosting : public QObject {
    Q_OBJECT

private slots:
    // The journal writes one draft at a time. Both captures are made at once, but the second write
    // is asked for when the first is answered, and hasUnpersisted() stays true until the last
    // answer arrives.
    void quickCapturesAreRecordedInOrder() {
        SessionRig rig;
        EditorSession &s = *rig.session;
        s.capture(QStringLiteral("<p>a</p>"));
        s.capture(QStringLiteral("<p>b</p>"));
        // The second waits until the first is recorded.
        QCOMPARE(rig.persisted, QStringList{QStringLiteral("<p>a</p>")});
        QVERIFY(s.hasUnpersisted());
        rig.answerPersist(true);
        QCOMPARE(rig.persisted, (QStringList{QStringLiteral("<p>a</p>"), QStringLiteral("<p>b</p>")}));
        rig.answerPersist(true);
        QVERIFY(!s.hasUnpersisted());
        QCOMPARE(s.currentHtml(), QStringLiteral("<p>b</p>"));
        QCOMPARE(s.changeCount(), 2);
    }

    // A refusal stops the drain and leaves the refused draft at the head of the journal, with the
    // later one behind it. The third capture starts a new drain and clears the error, so three
    // drafts take four writes: a, a, b and c.
    void refusedDraftWaitsAndTheNextCaptureRetriesIt() {
        SessionRig rig;
        EditorSession &s = *rig.session;
        s.capture(QStringLiteral("<p>a</p>"));
        s.capture(QStringLiteral("<p>b</p>"));
        rig.answerPersist(false);
        QCOMPARE(rig.persisted.size(), 1);
        QCOMPARE(s.journal().pending().size(), 2);
        QCOMPARE(s.localError(), std::optional<QString>(QStringLiteral("El borrador sigue pendiente en memoria.")));
        QVERIFY(s.hasUnpersisted());
        s.capture(QStringLiteral("<p>c</p>"));
        // The new drain starts again with the failed head.
        QCOMPARE(rig.persisted.last(), QStringLiteral("<p>a</p>"));
        QVERIFY(!s.localError());
        rig.answerPersist(true);
        rig.answerPersist(true);
        rig.answerPersist(true);
        QCOMPARE(rig.persisted, (QStringList{"<p>a</p>", "<p>a</p>", "<p>b</p>", "<p>c</p>"}));
        QVERIFY(!s.hasUnpersisted());
    }

    // An incompatible draft goes to the private quarantine and not to the normal store. The
    // answers come in a chosen order: the compatible draft is captured while the quarantine write
    // is still open, then that write is answered, and the compatible write last.
    void incompatibleDraftOvertakenBeforeItsCopyIsWritten() {
        SessionRig rig;
        EditorSession &s = *rig.session;
        s.captureIncompatible(QStringLiteral("<x>odd</x>"));
        QVERIFY(s.incompatible());
        QVERIFY(s.hasUnpersisted());
        QCOMPARE(rig.persisted, QStringList());
        s.capture(QStringLiteral("<p>plain</p>"));
        QVERIFY(!s.incompatible());
        rig.answerQuarantine(7);
        // The late write keeps its version but does not mark the newer draft quarantined.
        QCOMPARE(s.quarantineVersion(), std::optional<qint64>(7));
        QVERIFY(!s.quarantineSaved());
        // Version 7 is not deleted yet, because the compatible draft that replaces it has not been
        // recorded. Deleting it now would leave neither text stored if the coming write were
        // refused.
        QVERIFY(rig.discarded.isEmpty());
        rig.answerPersist(true);
        // Once the compatible draft is recorded the private copy goes.
        QCOMPARE(rig.discarded, QList<qint64>{7});
        QVERIFY(!s.quarantineVersion());
        QVERIFY(!s.hasUnpersisted());
    }

    // A quarantine write that gives no version leaves the draft unpersisted and sets an error.
    // retry() sends the same draft to the quarantine again, and once that write returns version 3
    // the error and the unpersisted mark are both gone.
    void failedQuarantineWriteOfTheLatestDraftIsTheLocalError() {
        SessionRig rig;
        EditorSession &s = *rig.session;
        s.captureIncompatible(QStringLiteral("<x>1</x>"));
        rig.answerQuarantine(std::nullopt);
        QCOMPARE(s.localError(), std::optional<QString>(QStringLiteral("No se guardó el borrador privado.")));
        QVERIFY(s.hasUnpersisted());
        auto retry = s.retry();
        QCOMPARE(rig.quarantined.size(), 2);
        rig.answerQuarantine(3);
        takeResult(retry);
        QVERIFY(s.quarantineSaved());
        QVERIFY(!s.localError());
        QVERIFY(!s.hasUnpersisted());
    }

    // A restored copy is already stored under version 9, so restoring it leaves nothing
    // unpersisted. The session remembers the version, and recording a later compatible draft
    // deletes that copy.
    void restoredCopyIsDeletedAfterACompatibleSave() {
        SessionRig rig;
        EditorSession &s = *rig.session;
        s.restoreQuarantine(QStringLiteral("<x>kept</x>"), 9);
        QVERIFY(!s.hasUnpersisted());
        s.capture(QStringLiteral("<p>new</p>"));
        rig.answerPersist(true);
        QCOMPARE(rig.discarded, QList<qint64>{9});
        QVERIFY(!s.quarantineVersion());
    }

    // While the host is dirty it holds typing that the session has not seen, so the discard
    // answers false and asks for no deletion. Once the host is clean the same call succeeds and
    // the current text goes back to the one the session was opened with.
    void discardingTheRecoveredCopyWhileTheHostIsDirtyChangesNothing() {
        SessionRig rig;
        EditorSession &s = *rig.session;
        s.restoreQuarantine(QStringLiteral("<x>kept</x>"), 9);
        s.markHostDirty(true);
        auto discard = s.discardRecoveredQuarantine();
        QVERIFY(!takeResult(discard));
        QVERIFY(rig.discarded.isEmpty());
        QCOMPARE(s.currentHtml(), QStringLiteral("<x>kept</x>"));
        s.markHostDirty(false);
        auto again = s.discardRecoveredQuarantine();
        QVERIFY(takeResult(again));
        QCOMPARE(s.currentHtml(), QStringLiteral("<p>start</p>"));
    }

    // flush() answers true at once when nothing is waiting. With one write open it waits 8 seconds
    // on the fake clock: it is still undecided after 7999 ms, and one millisecond later it answers
    // false.
    void flushAnswersAtOnceOrAfterItsLimits() {
        SessionRig rig;
        EditorSession &s = *rig.session;
        auto clean = s.flush();
        QVERIFY(takeResult(clean));
        s.capture(QStringLiteral("<p>a</p>"));
        auto stuck = s.flush();
        rig.clock.advance(7999ms);
        QVERIFY(!stuck.isReady());
        rig.clock.advance(1ms);
        QVERIFY(!takeResult(stuck));
        // A host flush that never ends is waited for 8 s, then the journal 8 s more.
        SharedCompletion<void> never;
        int hostFlushes = 0;
        s.attachHostFlush([never, &hostFlushes]() mutable {
            ++hostFlushes;
            return answerOf(never);
        });
        // Records the first draft, so that the draft captured next is the one piece of work left
        // for the journal stage of the second flush.
        rig.answerPersist(true);
        s.capture(QStringLiteral("<p>b</p>"));
        auto both = s.flush();
        QCOMPARE(hostFlushes, 1);
        // This uses up the limit for the host flush, which is started once and never ends. The
        // flush then moves on to the journal, so the answer given below still makes it true. A
        // host that runs out of time does not fail the flush by itself.
        rig.clock.advance(8s);
        QVERIFY(!both.isReady());
        rig.answerPersist(true);
        QVERIFY(takeResult(both));
        // After dispose() a flush answers true at once, though the attached host flush would still
        // never end. A caller that is closing down is thus not held up.
        s.dispose();
        auto after = s.flush();
        QVERIFY(takeResult(after));
    }

    // With the edit right unconfirmed (a foreign share change until the next refresh) the host's
    // last typing is kept and recorded once the right returns; after the account session ended it
    // is dropped.
    void captureWithoutTheRightIsKeptUntilItReturns() {
        SessionRig rig;
        EditorSession &s = *rig.session;
        // The epoch stays the same, so the session has not ended; what is missing is the right to
        // write. The text is taken as the current one and kept in memory, and no write is asked
        // for until retry() finds the right restored.
        rig.right = false;
        s.capture(QStringLiteral("<p>typed</p>"));
        QCOMPARE(s.currentHtml(), QStringLiteral("<p>typed</p>"));
        QVERIFY(rig.persisted.isEmpty());
        QCOMPARE(s.localError(), std::optional<QString>(QStringLiteral("La sesión cambió.")));
        QVERIFY(s.hasUnpersisted());
        rig.right = true;
        auto retry = s.retry();
        QCOMPARE(rig.persisted, QStringList{QStringLiteral("<p>typed</p>")});
        rig.answerPersist(true);
        takeResult(retry);
        QVERIFY(!s.hasUnpersisted());
        // Now the epoch differs, so the typing belongs to a session that is over. The capture is
        // dropped whole: the current text stays as it was and nothing is left waiting.
        rig.controllerEpoch = 2;
        s.capture(QStringLiteral("<p>other account</p>"));
        QCOMPARE(s.currentHtml(), QStringLiteral("<p>typed</p>"));
        QVERIFY(!s.hasUnpersisted());
    }

    // The first write is open and the second draft is queued when the session object is destroyed.
    // Both must still be written, so the drain may not depend on the session object, and the
    // callbacks have to stay usable after it.
    void disposedJournalKeepsSavingWhatWasCaptured() {
        SessionRig rig;
        rig.session->capture(QStringLiteral("<p>a</p>"));
        rig.session->capture(QStringLiteral("<p>b</p>"));
        rig.session->dispose();
        rig.session.reset();
        rig.answerPersist(true);
        rig.answerPersist(true);
        QCOMPARE(rig.persisted, (QStringList{"<p>a</p>", "<p>b</p>"}));
    }

    // ---- native save scheduling ----

    void steadyTypingSavesEveryWindowAndAfterThePause() {
        // Changes come every 200 ms from 0 to 5000. The first one opens a 1500 ms window, which
        // saves at 1500. The change at 1600 opens the next and saves at 3100, and the one at 3200
        // saves at 4700. After the last change at 5000 a pause of 400 ms saves at 5400, before the
        // window opened at 4800 would end.
        FakeClock clock;
        const DateTime start = clock.now();
        QList<qint64> savedAt;
        int text = 0;
        NativeSaveScheduler scheduler(
            clock, [&text] { return QString::number(text); },
            [&](const QString &) { savedAt << (clock.now().millisecondsSinceEpoch() - start.millisecondsSinceEpoch()); },
            [](bool) {}, QStringLiteral("0"));
        for (int ms = 0; ms <= 5000; ms += 200) {
            // The clock moves before the change is reported, so the first change falls at 0 and
            // each later one at a multiple of 200. The gaps are shorter than the 400 ms pause,
            // which therefore cannot end while the typing goes on.
            clock.advance(ms == 0 ? 0ms : 200ms);
            ++text;
            scheduler.notifyChange();
        }
        clock.advance(2s);
        QCOMPARE(savedAt, (QList<qint64>{1500, 3100, 4700, 5400}));
    }

    // When the pause ends the scheduler compares the text with the one last saved, and the two are
    // equal again. It calls no save, but it does report that nothing is pending any more, so a
    // host marked dirty becomes clean.
    void typedAndUndoneSavesNothing() {
        FakeClock clock;
        QString text = QStringLiteral("<p>a</p>");
        QStringList saved;
        QList<bool> pending;
        NativeSaveScheduler scheduler(
            clock, [&text] { return text; }, [&saved](const QString &html) { saved << html; },
            [&pending](bool p) { pending << p; }, text);
        text = QStringLiteral("<p>ab</p>");
        scheduler.notifyChange();
        clock.advance(200ms);
        text = QStringLiteral("<p>a</p>");
        scheduler.notifyChange();
        clock.advance(1s);
        QVERIFY(saved.isEmpty());
        QCOMPARE(pending, (QList<bool>{true, false}));
        // With nothing to save flush() answers false, and it does not report a pending state
        // again.
        auto idle = scheduler.flush();
        QVERIFY(!takeResult(idle));
        QCOMPARE(pending.size(), 2);
    }

    void leavingTheResumedStateFlushesAndDisposeSavesOnce() {
        FakeClock clock;
        int text = 0;
        QStringList saved;
        auto scheduler = std::make_unique<NativeSaveScheduler>(
            clock, [&text] { return QString::number(text); }, [&saved](const QString &html) { saved << html; },
            [](bool) {}, QStringLiteral("0"));
        // The lifecycle object takes over the scheduler, so this plain pointer is good for as long
        // as the lifecycle object lives. It is used again after dispose(), which ends the
        // scheduling but does not destroy the scheduler.
        NativeSaveScheduler *s = scheduler.get();
        NativeSaveLifecycle lifecycle(std::move(scheduler), nullptr);
        // Leaving the resumed state saves nothing if no change was reported. Coming back to it
        // does not save either, which the pending change below shows. The step from resumed to
        // hidden then saves "1" without any wait.
        lifecycle.didChangeAppLifecycleState(zengine::AppLifecycleState::Inactive);
        QVERIFY(saved.isEmpty());
        text = 1;
        s->notifyChange();
        lifecycle.didChangeAppLifecycleState(zengine::AppLifecycleState::Resumed);
        QVERIFY(saved.isEmpty());
        lifecycle.didChangeAppLifecycleState(zengine::AppLifecycleState::Hidden);
        QCOMPARE(saved, QStringList{"1"});
        text = 2;
        s->notifyChange();
        lifecycle.dispose();
        QCOMPARE(saved, (QStringList{"1", "2"}));
        // A change reported after dispose() is ignored. It starts no timer, so nothing is saved
        // later and the count stays at 2.
        text = 3;
        s->notifyChange();
        QCOMPARE(clock.pendingTimers(), 0);
        clock.advance(5s);
        QCOMPARE(saved.size(), 2);
    }

    // ---- projection and mentions ----

    void projectionMemoKeepsItsObjectWhileNothingItShowsChanged() {
        // Builds a document whose update time can be left out. Passing nullptr omits the key
        // altogether, which differs from an empty value and leads to the edit time of 0 checked
        // near the end.
        const auto doc = [](const char *id, const char *title, const char *updated) {
            Json j{{"id", id}, {"userId", "u1"}, {"title", title}, {"content", "<p>x</p>"}};
            if (updated) j["updatedAt"] = updated;
            return TaskDocument::fromJson(j);
        };
        // The inputs cover the special cases of the page projection: a task in the trash that the
        // Flow still lists, a document with a creation time and no update time, and one with
        // neither.
        EditorProjectionInputs in;
        in.tasks = SharedList<TaskItem>(std::vector<TaskItem>{
            TaskItem::fromJson(Json{{"id", "t1"}, {"userId", "u1"}, {"title", "Live"}, {"status", "pending"}}),
            TaskItem::fromJson(Json{{"id", "t2"}, {"userId", "u1"}, {"title", "Gone"}, {"status", "trash"}})});
        in.workflowItems = SharedList<WorkflowItem>(std::vector<WorkflowItem>{
            WorkflowItem(WorkflowItem::Fields{QStringLiteral("task"), QStringLiteral("t2"), QStringLiteral("Gone")})});
        in.documents = SharedList<TaskDocument>(std::vector<TaskDocument>{
            doc("d1", "One", "2026-01-02T00:00:00.000Z"),
            TaskDocument::fromJson(Json{{"id", "d2"}, {"userId", "u1"}, {"title", "Two"}, {"createdAt", "1970-01-01T00:00:01.500Z"}}),
            doc("d3", "Three", nullptr)});
        // The memo hands back the same object as long as its inputs count as unchanged, and the
        // comparisons below ask for that identity. Documents are compared by their shown values,
        // so a copied list is no change, whereas the task list counts as changed as soon as it is
        // another list.
        EditorProjectionMemo memo;
        const EditorProjection first = memo.of(in);
        // The projection holds the controller's lists themselves: nothing of them is copied.
        QVERIFY(first->tasks.sameAs(in.tasks) && first->documents.sameAs(in.documents));
        // Saving content replaces the list but keeps the four values: the same projection.
        in.documents = SharedList<TaskDocument>(in.documents.toVector());
        QVERIFY(memo.of(in) == first);
        // A new title, a swap of places or a replaced list of tasks gives a new one.
        std::vector<TaskDocument> renamed = in.documents.toVector();
        renamed[0] = doc("d1", "Renamed", "2026-01-02T00:00:00.000Z");
        in.documents = SharedList<TaskDocument>(renamed);
        const EditorProjection second = memo.of(in);
        QVERIFY(second != first);
        std::vector<TaskDocument> swapped = in.documents.toVector();
        std::swap(swapped[0], swapped[1]);
        in.documents = SharedList<TaskDocument>(swapped);
        const EditorProjection third = memo.of(in);
        QVERIFY(third != second);
        in.tasks = SharedList<TaskItem>(in.tasks.toVector());
        QVERIFY(memo.of(in) != third);

        // What the web page is told: the chips' items only (a task in the trash never), and the
        // Flow whole, its trashed task included.
        const Json p = editorPageProjection(first, {QStringLiteral("task:t1"), QStringLiteral("task:t2"),
                                                    QStringLiteral("document:d2"), QStringLiteral("document:d3"),
                                                    QStringLiteral("document:missing"), QStringLiteral("group:none")});
        QCOMPARE(p["tasks"].size(), size_t(1));
        QCOMPARE(p["tasks"][0]["id"], Json("t1"));
        QCOMPARE(p["workflowTaskIds"], Json::array({"t2"}));
        QCOMPARE(p["documents"].size(), size_t(2));
        // d2 has no update time, so its creation time is used: 1.5 seconds after the start of 1970
        // gives 1500 milliseconds. d3 has no time at all and gets 0.
        QCOMPARE(p["documents"][0]["editedAt"], Json(1500));
        QCOMPARE(p["documents"][1]["editedAt"], Json(0));
        QCOMPARE(p["taskGroups"], Json::array());
        QCOMPARE(editorPageProjection(first, {})["documents"], Json::array());
    }

    // The chips a stored text holds, in the forms the dialect and older writers give them.
    void mentionKeysOfStoredText_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("none") << "<p>plain <span class=\"x\">text</span></p>" << QStringList{};
        QTest::newRow("written chip")
            << "<p><span data-id=\"t1\" data-label=\"A\" data-mention-suggestion-char=\"@\" data-mention-type=\"task\" "
               "data-mention-status=\"pending\" class=\"mention-chip mention-status-pending\" data-mention-id=\"t1\">@A</span></p>"
            << QStringList{"task:t1"};
        // Older chips are recognised by data-type alone. The first has no mention type and counts
        // as a document, and its id comes from data-id. The second names its type and has its id
        // in data-mention-id.
        QTest::newRow("data-type only, type by default")
            << "<p><span data-type=\"mention\" data-id=\"d9\">@D</span> and <span data-type=\"mention\" "
               "data-mention-type=\"sprint\" data-mention-id=\"s1\">@S</span></p>"
            << QStringList{"document:d9", "sprint:s1"};
        // An id and a mention type do not make a chip by themselves. The span also needs the
        // mention-chip class or the mention data-type, and this one has neither.
        QTest::newRow("a span that is no chip") << "<p><span data-id=\"t1\" data-mention-type=\"task\">x</span></p>"
                                                << QStringList{};
        QTest::newRow("a chip without an id") << "<p><span class=\"mention-chip\" data-mention-type=\"group\">@G</span></p>"
                                              << QStringList{};
    }
    void mentionKeysOfStoredText() {
        QFETCH(QString, html);
        QFETCH(QStringList, keys);
        QStringList got(mentionKeysIn(html).begin(), mentionKeysIn(html).end());
        // The order in which the keys come is not part of the contract, so they are sorted before
        // the comparison. Rows with more than one key must list them in sorted order.
        got.sort();
        QCOMPARE(got, keys);
    }

    void mentionSearch_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("ids");
        // A query of spaces counts as empty. The row lists the first three ids, and the test
        // checks the limit of twenty separately.
        QTest::newRow("spaces give the newest twenty") << "   " << "task" << QStringList{"n24", "n23", "n22"};
        // Both words must match, but they may come from different places. The task title gives
        // "roses" and its group title gives "garden". The document also called roses has no group,
        // so it is not found.
        QTest::newRow("group title words") << "garden roses" << "all" << QStringList{"t-roses"};
        QTest::newRow("no accents typed") << "cafe" << "all" << QStringList{"t-cafe"};
        // Case and accents are folded on both sides, so the query matches the word jardin in the
        // group title. That finds the group itself and also the task in it, and the task comes
        // first.
        QTest::newRow("capitals with accents") << "JARDÍN" << "all" << QStringList{"t-roses", "g-open"};
        QTest::newRow("groups only") << "" << "group" << QStringList{"g-open"};
        QTest::newRow("trash never offered") << "binned" << "all" << QStringList{};
        // A title of blanks is replaced by a dash before the search, so that the row shown to the
        // user can also be found by what it shows.
        QTest::newRow("blank title offered as dash") << "—" << "task" << QStringList{"t-blank"};
    }
    void mentionSearch() {
        QFETCH(QString, query);
        QFETCH(QString, kind);
        QFETCH(QStringList, ids);
        Json tasks = Json::array();
        // The seconds run from 10 to 34, so the times keep two digits and stay well formed. n24 is
        // the newest, and it is also newer than the named tasks dated 2025, which keeps those out
        // of the first places.
        for (int i = 0; i < 25; ++i)
            tasks.push_back(Json{{"id", "n" + std::to_string(i)}, {"title", "Numbered " + std::to_string(i)},
                                 {"updatedAt", QStringLiteral("2026-01-01T00:00:%1.000Z").arg(10 + i).toStdString()}});
        const char *old = "2025-01-01T00:00:00.000Z";
        tasks.push_back(Json{{"id", "t-roses"}, {"title", "roses"}, {"groupId", "g-open"}, {"updatedAt", old}});
        tasks.push_back(Json{{"id", "t-cafe"}, {"title", "Café con leche"}, {"updatedAt", old}});
        tasks.push_back(Json{{"id", "t-bin"}, {"title", "binned"}, {"status", "trash"}, {"updatedAt", old}});
        tasks.push_back(Json{{"id", "t-blank"}, {"title", "  "}});
        const EditorProjection projection = test::projectionOf(Json{
            {"tasks", tasks},
            {"documents", Json::array({Json{{"id", "d-roses"}, {"title", "roses"}, {"updatedAt", old}}})},
            {"taskGroups", Json::array({Json{{"id", "g-open"}, {"title", "Garden jardin"}, {"archived", false}},
                                        Json{{"id", "g-old"}, {"title", "Old"}, {"archived", true}}})},
            {"sprints", Json::array({Json{{"id", "s1"}, {"name", "Sprint one"}, {"groupId", "g-open"}}})}});
        const ProjectionSource source(projection);
        const QList<MentionCandidate> found = source.search(query, kind);
        QStringList got;
        for (const MentionCandidate &c : found) got << c.id;
        // Applies to the empty task query alone. The full count of twenty is checked first, and
        // then the answer is cut to the ids the row lists: n24, n23 and n22.
        if (query.trimmed().isEmpty() && kind == QLatin1String("task")) {
            QCOMPARE(found.size(), 20);
            got = got.mid(0, ids.size());
        }
        QCOMPARE(got, ids);
        // The same question again reads the same answer (the folded texts are kept between them).
        QCOMPARE(source.search(query, kind).size(), found.size());
        // Archived groups and sprints resolve without being offered; trashed tasks do neither.
        QCOMPARE(source.lookup(QStringLiteral("group"), QStringLiteral("g-old"))->title, QStringLiteral("Old"));
        QCOMPARE(source.lookup(QStringLiteral("sprint"), QStringLiteral("s1"))->title, QStringLiteral("Sprint one"));
        QVERIFY(!source.lookup(QStringLiteral("task"), QStringLiteral("t-bin")));
        // The detail text of a task is the title of its group, looked up through the group id. The
        // same title is what lets the search above find this task by the word garden.
        QCOMPARE(source.lookup(QStringLiteral("task"), QStringLiteral("t-roses"))->detail,
                 std::optional<QString>(QStringLiteral("Garden jardin")));
        QCOMPARE(source.lookup(QStringLiteral("task"), QStringLiteral("t-blank"))->title, QStringLiteral("—"));
        QVERIFY(!source.lookup(QStringLiteral("note"), QStringLiteral("n1")));
        // A source without a projection is allowed. It offers nothing and finds nothing, so
        // callers need no check of their own before the first projection arrives.
        const ProjectionSource none(nullptr);
        QVERIFY(none.search(QString(), QStringLiteral("all")).isEmpty());
        QVERIFY(!none.lookup(QStringLiteral("task"), QStringLiteral("t-roses")));
    }

    // ---- host ----

    void openingAndClosingWithoutTypingCallsNothing() {
        // Opening a stored text and closing it must not count as an edit. The host is created on
        // the heap so that the test can delete it, and thereby run its last flush, before the
        // callback counts are read.
        UiTestEnv ui;
        QVERIFY(ui.showRoot());
        int changes = 0, dirty = 0;
        QList<bool> ready;
        NativeEditorHost::Options o;
        o.html = QStringLiteral("<h2>Title</h2><p>Some <strong>text</strong></p>");
        o.editable = true;
        o.onChanged = [&changes](const QString &) { ++changes; };
        o.onDirty = [&dirty](bool) { ++dirty; };
        o.onReady = [&ready](bool editable, const QStringList &) { ready << editable; };
        auto *host = new NativeEditorHost(o, ui.root.get());
        host->resize(ui.root->size());
        host->show();
        ui.settle();
        QCOMPARE(ready, QList<bool>{true});
        QVERIFY(host->chrome().ready());
        // The text taken as saved has to equal what the editor itself writes for the opened
        // document. If it differed in so much as a spelling, the flush on closing would see a
        // change and save a document nobody had touched.
        QCOMPARE(host->currentHtml(), host->saver().lastSaved());
        delete host;
        ui.settle();
        QCOMPARE(changes, 0);
        QCOMPARE(dirty, 0);
    }

    // The surround of a full editor takes a new theme over 200 ms: right after the switch it still
    // shows the colour it had, half way through a colour between the two, then the new one. (Where
    // it is shown, the editor covers it but for the room kept for an on-screen keyboard; here it
    // frames nothing, so all of it shows.)
    void chromeSurfaceEasesIntoANewTheme() {
        UiTestEnv ui({600, 400}, QStringLiteral("light"));
        auto *chrome = new EditorNativeChrome(nullptr, nullptr, {}, ui.root.get());
        chrome->resize(ui.root->size());
        QVERIFY(ui.showRoot());
        ui.settle();
        // Reads one pixel from the middle of a fresh picture of the widget, so the test sees the
        // colour really drawn and not a stored value.
        const auto painted = [&] { return chrome->grab().toImage().pixelColor(chrome->rect().center()); };
        const QColor light = zidurezPaletteOrDark(QStringLiteral("light")).surface;
        const QColor dark = zidurezPaletteOrDark(QStringLiteral("dark")).surface;
        QCOMPARE(painted(), light);
        ui.env.setPalette(zidurezPaletteOrDark(QStringLiteral("dark")));
        ui.settle();
        QCOMPARE(painted(), light);
        // Half of the 200 ms have passed, so the lightness must lie strictly between the two
        // themes. The next step brings the total to 250 ms, past the end of the change.
        ui.advanceMs(100);
        const QColor between = painted();
        QVERIFY2(between.lightness() < light.lightness() && between.lightness() > dark.lightness(),
                 qPrintable(between.name()));
        ui.advanceMs(150);
        QCOMPARE(painted(), dark);
    }

    void anyDecodeIssueOpensReadOnly() {
        UiTestEnv ui;
        QVERIFY(ui.showRoot());
        // An optional, so that a callback that never came can be told apart from one that reported
        // a read-only editor without issues.
        std::optional<std::pair<bool, QStringList>> reported;
        NativeEditorHost::Options o;
        // The number has twenty digits and is larger than a signed 64-bit integer can hold, so the
        // indent cannot be read. The host then reports the issue and opens read-only, although the
        // options ask for an editable editor.
        o.html = QStringLiteral("<p data-indent=\"99999999999999999999\">x</p>");
        o.editable = true;
        o.onReady = [&reported](bool editable, const QStringList &issues) { reported = {editable, issues}; };
        NativeEditorHost host(o, ui.root.get());
        ui.settle();
        QVERIFY(reported);
        QVERIFY(!reported->first);
        QCOMPARE(reported->second, QStringList{QStringLiteral("codec:error:FormatError")});
        QVERIFY(!host.editor().editable());
        QVERIFY(!host.chrome().editable());
        // The lock also holds for commands given by code: run() answers false and changes nothing
        // when the editor is read-only.
        QVERIFY(!host.editor().run(QStringLiteral("bold")));
    }

    void linksAreNormalised_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        // The row text has spaces around it, which are removed before the kind of link is decided.
        // A bare host then gets the https scheme.
        QTest::newRow("bare host") << " example.com " << "https://example.com";
        QTest::newRow("address") << "ana@example.com" << "mailto:ana@example.com";
        QTest::newRow("anchor") << "#part" << "#part";
        // The scheme is recognised whatever its case, but the text is kept as typed, so nothing is
        // put in front and no letter is changed.
        QTest::newRow("capital scheme") << "HTTPS://Example.com" << "HTTPS://Example.com";
        QTest::newRow("mail scheme") << "MAILTO:ana@example.com" << "MAILTO:ana@example.com";
        // An at sign makes a mail address when there is no slash in the text. Here the slash shows
        // that it is a web address with a path, so it gets https and not mailto.
        QTest::newRow("at and slash") << "example.com/@ana" << "https://example.com/@ana";
        QTest::newRow("other scheme") << "ftp://files" << "https://ftp://files";
        QTest::newRow("emptied") << "   " << "";
    }
    void linksAreNormalised() {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QCOMPARE(normalizeEditorLink(typed), saved);
    }

    void autofocusLandsByTheDocumentsLength_data() {
        QTest::addColumn<int>("blocks");
        QTest::addColumn<bool>("atEnd");
        // Twelve blocks is the longest document in which autofocus goes to the last text block.
        // From thirteen on it goes to the first, so a long document opens at its beginning.
        QTest::newRow("12 blocks: end") << 12 << true;
        QTest::newRow("13 blocks: start") << 13 << false;
    }
    void autofocusLandsByTheDocumentsLength() {
        QFETCH(int, blocks);
        QFETCH(bool, atEnd);
        UiTestEnv ui({900, 700});
        QVERIFY(ui.showRoot());
        QString html;
        for (int i = 0; i < blocks; ++i) html += QStringLiteral("<p>line %1</p>").arg(i);
        NativeEditorHost::Options o;
        o.html = html;
        o.editable = true;
        o.autofocus = true;
        NativeEditorHost host(o, ui.root.get());
        host.resize(ui.root->size());
        host.show();
        ui.settle();
        // The ids come in document order, so first() and last() are the two ends of the text. With
        // one paragraph for each turn of the loop above, there are as many ids as blocks.
        const QList<qint64> &ids = host.editor().index().textIds();
        QCOMPARE(host.editor().focusedId(), std::optional<qint64>(atEnd ? ids.last() : ids.first()));
        // A focus request always lands at the end.
        MvObservable request;
        // The request reaches the host through a change signal and carries no value. With 13
        // blocks the focus moves from the first block to the last, and with 12 it is already there
        // and stays.
        host.setFocusRequest(&request);
        emit request.changed();
        ui.settle();
        QCOMPARE(host.editor().focusedId(), std::optional<qint64>(ids.last()));
    }

    void tableToolsFollowTheCaret() {
        UiTestEnv ui({900, 700});
        QVERIFY(ui.showRoot());
        NativeEditorHost::Options o;
        o.html = QStringLiteral("<p>before</p><table><tbody><tr><td><p>cell</p></td></tr></tbody></table>");
        o.editable = true;
        NativeEditorHost host(o, ui.root.get());
        host.resize(ui.root->size());
        host.show();
        ui.settle();
        // Reads the tool list from the chrome on each call, because the list itself changes as the
        // caret moves into a table or out of it.
        const auto ids = [&host] {
            QStringList out;
            for (const EditorTool &tool : *host.chrome().tools()) out << tool.id;
            return out;
        };
        QVERIFY(ids().contains(QStringLiteral("ul")));
        const QList<qint64> &text = host.editor().index().textIds();
        // The last text block is the paragraph inside the table cell. With the caret there the row
        // tools appear and the list button goes, and moving the caret back to the first paragraph
        // brings the list button back.
        host.editor().focusBlock(text.last(), 0);
        ui.settle();
        QVERIFY(ids().contains(QStringLiteral("addRowAfter")));
        QVERIFY(!ids().contains(QStringLiteral("ul")));
        host.editor().focusBlock(text.first(), 0);
        ui.settle();
        QVERIFY(ids().contains(QStringLiteral("ul")));
    }

    void losingTheFocusSavesAtOnce() {
        UiTestEnv ui({900, 700});
        QVERIFY(ui.showRoot());
        // The keys below are sent to the focus widget of the application, and there is one only
        // while a window is active. The test therefore waits for activation and stops here if it
        // does not come.
        ui.root->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(ui.root.get()));
        QStringList saved;
        QList<bool> dirty;
        NativeEditorHost::Options o;
        o.html = QStringLiteral("<p>abc</p>");
        o.editable = true;
        o.onChanged = [&saved](const QString &html) { saved << html; };
        o.onDirty = [&dirty](bool d) { dirty << d; };
        NativeEditorHost host(o, ui.root.get());
        host.resize(ui.root->size());
        host.show();
        ui.settle();
        // Offset 3 is behind the last letter of abc, so typing d gives abcd. The focus is set and
        // settled before the typing, because the key events go to whichever widget has the focus
        // at that moment.
        host.editor().focusBlock(host.editor().index().textIds().first(), 3);
        ui.settle();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("d"));
        ui.settle();
        QCOMPARE(dirty, QList<bool>{true});
        QVERIFY(saved.isEmpty());
        // No time has passed on the clock for the pause, so the save that follows comes from the
        // loss of focus. The text is delivered once, and the dirty mark then goes back to false.
        host.editor().unfocus();
        ui.settle();
        QCOMPARE(saved, QStringList{QStringLiteral("<p>abcd</p>")});
        QCOMPARE(dirty, (QList<bool>{true, false}));
        // Typing a character and taking it back within the pause saves nothing.
        host.editor().focusBlock(host.editor().index().textIds().first(), 4);
        ui.settle();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("e"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        // 500 ms is longer than the pause of the scheduler. The text equals the saved one again,
        // so there is no second save, yet the dirty mark still went on and off once more.
        ui.advanceMs(500);
        QCOMPARE(saved.size(), 1);
        QCOMPARE(dirty, (QList<bool>{true, false, true, false}));
    }

    // The owner of a session and a host disposes the host first: its last flush reaches a live
    // session.
    void disposingWithAPendingEditRecordsItInTheSession() {
        UiTestEnv ui({900, 700});
        QVERIFY(ui.showRoot());
        ui.root->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(ui.root.get()));
        SessionRig rig;
        EditorSession &session = *rig.session;
        NativeEditorHost::Options o;
        o.html = QStringLiteral("<p>start</p>");
        o.editable = true;
        // The three callbacks join the host to the session: saved text becomes a capture, the
        // dirty mark is passed on, and the session can ask the host to flush. They hold a
        // reference to the session, so it has to exist for as long as the host does.
        o.onChanged = [&session](const QString &html) { session.capture(html); };
        o.onDirty = [&session](bool d) { session.markHostDirty(d); };
        o.attachFlush = [&session](NativeEditorHost::FlushOperation flush) { session.attachHostFlush(std::move(flush)); };
        auto *host = new NativeEditorHost(o, ui.root.get());
        host->resize(ui.root->size());
        host->show();
        ui.settle();
        QVERIFY(session.hasHostFlush());
        host->editor().focusBlock(host->editor().index().textIds().first(), 5);
        ui.settle();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("!"));
        QVERIFY(session.hostDirty());
        // Destroying the host runs its last flush, which hands the text with the added mark to the
        // session and clears the dirty mark. The host also takes its flush operation back, so a
        // later flush of the session cannot call into a host that is gone.
        delete host;
        QVERIFY(!session.hasHostFlush());
        QCOMPARE(rig.persisted, QStringList{QStringLiteral("<p>start!</p>")});
        QVERIFY(!session.hostDirty());
        // The capture has asked for its write, but the draft counts as unpersisted until that
        // write is answered.
        rig.answerPersist(true);
        QVERIFY(!session.hasUnpersisted());
    }

    void hostsClaimTheSlotAndOnlyTheHolderReleasesIt() {
        UiTestEnv ui({900, 700});
        QVERIFY(ui.showRoot());
        EditorToolbarSlot slot;
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        // The scope makes the slot known to the hosts inside its content. Both hosts here flow
        // with the page, so they put their chrome into the slot and draw no bar of their own.
        auto *scope = new EditorToolbarScope(&slot, content, ui.root.get());
        scope->resize(ui.root->size());
        scope->show();
        NativeEditorHost::Options o;
        o.html = QStringLiteral("<p>one</p>");
        o.editable = true;
        o.flow = true;
        auto *first = new NativeEditorHost(o, content);
        column->addWidget(first);
        ui.settle();
        QCOMPARE(slot.value(), &first->chrome());
        QVERIFY(!first->inlineBar());
        auto *second = new NativeEditorHost(o, content);
        column->addWidget(second);
        ui.settle();
        QCOMPARE(slot.value(), &second->chrome());
        // The newer host has already taken the slot over, so removing the older one must not empty
        // it. If it did, the toolbar would vanish from an editor still in use. Deleting the holder
        // does empty the slot.
        delete first;
        ui.settle();
        QCOMPARE(slot.value(), &second->chrome());
        delete second;
        ui.settle();
        QVERIFY(!slot.value());
        // Without a scope a flowing host keeps its own bar below the text.
        NativeEditorHost alone(o, ui.root.get());
        ui.settle();
        QVERIFY(!alone.attachedSlot());
        QVERIFY(alone.inlineBar());
    }

    // ---- chrome, toolbar and dock ----

    void chromeStateNotifiesOnlyOnChange() {
        EditorChromeController chrome([](const QString &) {}, [](const QVariantMap &) {});
        QSignalSpy changed(&chrome, &EditorChromeController::changed);
        const auto state = [](QStringList active, bool focused) {
            return QVariantMap{{"active", active}, {"disabled", QStringList{"undo"}}, {"heading", 0}, {"focused", focused}};
        };
        chrome.applyState(state({"bold", "italic"}, false));
        QCOMPARE(changed.count(), 1);
        // The active marks are compared as a set, so another order or a repeated name is no
        // change. The count stays at 1 until the focus value differs.
        chrome.applyState(state({"italic", "bold", "bold"}, false));
        QCOMPARE(changed.count(), 1);
        chrome.applyState(state({"italic", "bold"}, true));
        QCOMPARE(changed.count(), 2);
        // A menu opens for a real boolean true. The text "true" is not one, so no menu is shown.
        chrome.applyMenu(QVariant(QStringLiteral("true")), EditorMenuData{});
        QVERIFY(!chrome.menu());
        chrome.applyMenu(QVariant(true), EditorMenuData{});
        QVERIFY(chrome.menu());
        chrome.applyMenu(QVariant(), std::nullopt);
        QVERIFY(!chrome.menu());
        // The two state changes gave 2 signals, and each of the three applyMenu() calls gave one
        // more. A menu call thus notifies even when there was no menu before it and none after it.
        QCOMPARE(changed.count(), 5);
    }

    void toolbarDrawsItsToolsFromTheChrome() {
        UiTestEnv ui;
        QStringList sent;
        EditorChromeController chrome([&sent](const QString &id) { sent << id; }, [](const QVariantMap &) {});
        EditorToolbarBar bar(&chrome, [] {}, 0, ui.root.get());
        // Looks the button up by its object name on each call, so the test does not hold a pointer
        // to a button that the bar may have replaced.
        const auto tool = [&bar](const char *id) { return bar.findChild<QWidget *>(QStringLiteral("editor-tool-") + id); };
        QVERIFY(!tool("bold")->property("toolEnabled").toBool());
        chrome.setReady(true);
        // Active and disabled are separate marks. Bold is given both here, so its button must look
        // pressed and still refuse clicks.
        chrome.applyState(QVariantMap{{"active", QStringList{"bold"}}, {"disabled", QStringList{"bold"}}, {"heading", 2},
                                      {"focused", false}});
        QVERIFY(tool("bold")->property("active").toBool());
        QVERIFY(!tool("bold")->property("toolEnabled").toBool());
        QVERIFY(tool("heading")->property("active").toBool());
        QCOMPARE(tool("heading")->accessibleName(), QStringLiteral("Heading 2"));
        QCOMPARE(tool("heading")->property("glyph").toUInt(), 0xE386u);
        // The state names bold as the one disabled tool, but it also says that the editor is not
        // focused. The dismiss button is off for that reason.
        QVERIFY(!tool("dismiss")->property("toolEnabled").toBool());
        QTest::mouseClick(tool("italic"), Qt::LeftButton);
        // A click on a disabled tool is swallowed, so the command list holds italic alone.
        QTest::mouseClick(tool("bold"), Qt::LeftButton);
        QCOMPARE(sent, QStringList{QStringLiteral("italic")});
        QCOMPARE(EditorToolbarBar::toolLabel(QStringLiteral("mystery")), QStringLiteral("mystery"));
    }

    // The dock waits 350 ms after the focus leaves before it hides. It is still there after 349
    // ms, and a focus that returns in time cancels the hiding, as the further 400 ms show. Without
    // the wait, a short loss of focus would make the bar flicker.
    void dockHidesOnlyAfterTheFocusStaysAway() {
        UiTestEnv ui;
        QVERIFY(ui.showRoot());
        EditorChromeController chrome([](const QString &) {}, [](const QVariantMap &) {});
        EditorChromeController other([](const QString &) {}, [](const QVariantMap &) {});
        EditorToolbarSlot slot, otherSlot;
        auto *dock = new EditorToolbarDock(&slot, ui.root.get());
        auto *otherDock = new EditorToolbarDock(&otherSlot, ui.root.get());
        const auto focus = [](EditorChromeController &c, bool on) {
            c.applyState(QVariantMap{{"active", QStringList{}}, {"disabled", QStringList{}}, {"heading", 0}, {"focused", on}});
        };
        // This value is shared by the docks of one view, and the zoom control reads it to make
        // room. It is 40 while at least one dock shows its bar, so the first dock hiding leaves it
        // at 40 and it drops to 0 when the second hides too.
        MvNumber *barHeight = UiZoomDock::registry(ui.root.get())->editorBarOf(0);
        slot.setValue(&chrome);
        chrome.setReady(true);
        // A chrome that is ready does not bring the bar up by itself; the dock waits for the
        // editor to have the focus.
        QVERIFY(!dock->bar());
        focus(chrome, true);
        ui.settle();
        QVERIFY(dock->bar());
        QCOMPARE(barHeight->value(), 40.0);
        focus(chrome, false);
        ui.advanceMs(349);
        QVERIFY(dock->bar());
        focus(chrome, true);
        ui.advanceMs(400);
        QVERIFY(dock->bar());
        // A second dock of the view shows; the first hiding keeps the pill raised.
        otherSlot.setValue(&other);
        other.setReady(true);
        focus(other, true);
        ui.settle();
        focus(chrome, false);
        ui.advanceMs(350);
        QVERIFY(!dock->bar());
        QCOMPARE(barHeight->value(), 40.0);
        focus(other, false);
        ui.advanceMs(350);
        QCOMPARE(barHeight->value(), 0.0);
        // A read-only editor never shows a docked toolbar.
        EditorChromeController readOnly([](const QString &) {}, [](const QVariantMap &) {});
        slot.setValue(&readOnly);
        readOnly.setReady(false);
        focus(readOnly, true);
        ui.settle();
        QVERIFY(!dock->bar());
        delete otherDock;
    }

    void menuPlacement_data() {
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<QRectF>("caret");
        QTest::addColumn<double>("height");
        QTest::addColumn<QRectF>("expected");
        // The caret ends at 120, and a gap of 4 puts the menu at 124. Its left edge is the caret's
        // own, and its width is 240.
        QTest::newRow("below") << QSizeF(1000, 600) << QRectF(100, 100, 0, 20) << 188.0 << QRectF(100, 124, 240, 188);
        // The caret ends at 270 in an area 300 high, so 188 does not fit below. Above, the menu
        // ends 4 over the caret top, at 246, and so starts at 58.
        QTest::newRow("above near the bottom") << QSizeF(400, 300) << QRectF(50, 250, 0, 20) << 188.0
                                               << QRectF(50, 58, 240, 188);
        // There are 70 above the caret and 10 below, so the upper side is taken, but the height
        // does not go under 76. Ending at 66 it would start at -10, and it is moved down to 8.
        QTest::newRow("neither side: at least 76, 8 from the top")
            << QSizeF(400, 100) << QRectF(20, 70, 0, 20) << 188.0 << QRectF(20, 8, 240, 76);
        // There are 40 free above the caret and 40 below it. On equal room the menu goes below, at
        // 64, and keeps the least height of 76 even though it then runs past the area.
        QTest::newRow("equal room: below") << QSizeF(400, 100) << QRectF(20, 40, 0, 20) << 188.0
                                           << QRectF(20, 64, 240, 76);
        // A margin of 8 on each side needs 16, more than the 12 there are. The width becomes 0 and
        // not a negative number, and the left edge rests on the margin.
        QTest::newRow("narrow area") << QSizeF(12, 400) << QRectF(5, 10, 0, 20) << 44.0 << QRectF(8, 34, 0, 44);
        // The width of 240 and the margin of 8 have to fit into 300, so the left edge can be 52 at
        // the most. The caret at 290 is pulled back to that.
        QTest::newRow("left clamped") << QSizeF(300, 600) << QRectF(290, 10, 0, 20) << 44.0 << QRectF(52, 34, 240, 44);
    }
    void menuPlacement() {
        QFETCH(QSizeF, area);
        QFETCH(QRectF, caret);
        QFETCH(double, height);
        QFETCH(QRectF, expected);
        QCOMPARE(placeEditorMenu(area, caret, height), expected);
    }

    // An empty menu still asks for 44, the room for its single message. A row of tabs adds 34,
    // which makes 78. Twelve items reach the upper limit of 188, where the list no longer makes
    // the menu taller.
    void menuHeights() {
        EditorMenuData menu;
        QCOMPARE(EditorMenuView::wantedHeight(menu), 44.0);
        menu.tabs = {EditorMenuTab{QString(), QStringLiteral("All"), QStringLiteral("all")}};
        QCOMPARE(EditorMenuView::wantedHeight(menu), 78.0);
        menu.tabs.clear();
        for (int i = 0; i < 12; ++i) menu.items << EditorMenuItem{QString::number(i), "text", "Row", "", ""};
        QCOMPARE(EditorMenuView::wantedHeight(menu), 188.0);
    }

    // The height is what the window leaves over, held between two limits. 700 less a keyboard of
    // 300 and a reserve of 40 gives 360. With a keyboard of 600 the sum would be 60, and 160 is
    // used. The wish of 400 is the upper limit, and the optional last value gives 250 where the
    // sum would give 360.
    void keyboardBoxHeights() {
        QCOMPARE(EditorKeyboardBox::heightFor(400, 0, 700, 40, std::nullopt), 400.0);
        QCOMPARE(EditorKeyboardBox::heightFor(400, 300, 700, 40, std::nullopt), 360.0);
        QCOMPARE(EditorKeyboardBox::heightFor(400, 600, 700, 40, std::nullopt), 160.0);
        QCOMPARE(EditorKeyboardBox::heightFor(400, 300, 700, 40, 250.0), 250.0);
    }

    void keyboardBoxFollowsTheKeyboardOnceSettled() {
        UiTestEnv ui({800, 700});
        QVERIFY(ui.showRoot());
        auto *box = new EditorKeyboardBox(400, new QWidget, ui.root.get());
        box->show();
        ui.settle();
        QCOMPARE(box->height(), 400);
        // The inset arrives in steps, as it does while an on-screen keyboard slides in. The box
        // must not follow each step: 100 ms after the last one its height is unchanged, and 140 ms
        // after it keyboard() reports the final 300 and not the 100 in between.
        MvWindowInsets *insets = MvWindowInsets::of(ui.root.get());
        insets->setKeyboard(100);
        ui.advanceMs(100);
        insets->setKeyboard(300);
        ui.advanceMs(100);
        QCOMPARE(box->height(), 400);
        ui.advanceMs(40);
        QCOMPARE(box->height(), 400);
        QCOMPARE(box->keyboard(), 300.0);
    }

    // Native editing needs no web view, so webAvailable matters for the web editor alone, and
    // without it there is nothing to edit in. Where editing is possible, a small mobile screen
    // decides between full screen and inline.
    void contentEditModeRule_data() {
        QTest::addColumn<bool>("native");
        QTest::addColumn<bool>("webAvailable");
        QTest::addColumn<bool>("mobile");
        QTest::addColumn<QSizeF>("screen");
        QTest::addColumn<int>("mode");
        const int none = int(ContentEditMode::none), inl = int(ContentEditMode::inline_),
                  full = int(ContentEditMode::fullscreen);
        QTest::newRow("web unavailable") << false << false << true << QSizeF(400, 800) << none;
        // The limit is 600: a phone 599 wide edits in full screen, and one 600 wide edits inline.
        QTest::newRow("web phone 599") << false << true << true << QSizeF(599, 900) << full;
        QTest::newRow("web phone 600") << false << true << true << QSizeF(600, 900) << inl;
        // This screen is 900 wide but 599 high, and still counts as a phone. The shorter side is
        // measured, so turning the device does not change the mode.
        QTest::newRow("native phone") << true << false << true << QSizeF(900, 599) << full;
        // A small window on a desktop stays inline. The size rule applies to mobile devices alone.
        QTest::newRow("native desktop small") << true << false << false << QSizeF(500, 500) << inl;
        QTest::newRow("web desktop") << false << true << false << QSizeF(500, 500) << inl;
    }
    void contentEditModeRule() {
        QFETCH(bool, native);
        QFETCH(bool, webAvailable);
        QFETCH(bool, mobile);
        QFETCH(QSizeF, screen);
        QFETCH(int, mode);
        QCOMPARE(int(contentEditMode(native, webAvailable, mobile, screen)), mode);
    }

    void fullscreenIndicatorStaysIdleUntilFirstPending() {
        UiTestEnv ui;
        std::function<void(bool)> report;
        // The page calls this builder while it is being constructed and hands it the function for
        // reporting unsaved text. That is why report can be called straight afterwards; before
        // that it is empty, and calling it would throw.
        EditorFullscreenPage page(QString(), [&report](QWidget *, std::function<void(bool)> unpersisted) {
            report = std::move(unpersisted);
            return new QWidget;
        }, ui.root.get());
        QCOMPARE(page.findChild<MvTextLabel *>(QStringLiteral("editor-fullscreen-title"))->text(), QStringLiteral("Untitled"));
        // A first report of false means that nothing was ever waiting, so the indicator stays
        // idle. Showing it as saved would claim a save that did not take place. After a real
        // pending phase the same report does turn it to saved.
        report(false);
        QCOMPARE(page.status()->value(), AutosaveStatus::idle);
        report(true);
        QCOMPARE(page.status()->value(), AutosaveStatus::saving);
        report(false);
        QCOMPARE(page.status()->value(), AutosaveStatus::saved);
    }

    // A title longer than the bar keeps to one line and ends in an ellipsis before "Done".
    void fullscreenTitleIsOneLineWithAnEllipsis() {
        UiTestEnv ui;
        const QString title = QStringLiteral("Quarterly planning notes for the whole operations team and its partners");
        auto *page = new EditorFullscreenPage(title, [](QWidget *, std::function<void(bool)>) { return new QWidget; },
                                              ui.root.get());
        // The width of 320 is chosen to be too small for the title, since a label with enough room
        // would not be cut and the checks below would have nothing to test.
        page->setGeometry(0, 0, 320, 400);
        QVERIFY(ui.showRoot());
        ui.settle();
        auto *label = page->findChild<MvTextLabel *>(QStringLiteral("editor-fullscreen-title"));
        QVERIFY(label);
        QVERIFY(label->isCut());
        const QStringList lines = label->shownLines();
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().endsWith(QChar(0x2026)), qPrintable(lines.first()));
        // The label shows a shortened text, so the whole title is kept in the tooltip for the
        // reader.
        QCOMPARE(label->toolTip(), title);
        const QWidget *done = page->findChild<QWidget *>(QStringLiteral("editor-done"));
        // geometry() is measured within the parent widget, so this comparison holds as long as the
        // title and the Done button lie in the same parent.
        QVERIFY(label->geometry().right() < done->geometry().left());
    }

    // ---- editor choice ----

    void editorFlagFile_data() {
        QTest::addColumn<QString>("package");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("dev package, no file") << "app.dev" << "1.0.0" << QByteArray() << true;
        QTest::newRow("dev package, file false") << "app.dev" << "1.0.0" << QByteArray("{\"enabled\":false}") << false;
        QTest::newRow("dev version") << "app" << "1.0.0-dev" << QByteArray() << true;
        // The mark has to stand at the end of the version, so -dev followed by .2 does not count
        // and the default stays off.
        QTest::newRow("dev inside version") << "app" << "1.0.0-dev.2" << QByteArray() << false;
        QTest::newRow("file true") << "app" << "1.0.0" << QByteArray("{\"enabled\":true}") << true;
        QTest::newRow("not a boolean") << "app" << "1.0.0" << QByteArray("{\"enabled\":\"true\"}") << false;
        QTest::newRow("a number") << "app" << "1.0.0" << QByteArray("{\"enabled\":1}") << false;
        // Valid JSON that is not an object is passed over like a missing file, so the default of
        // the dev package applies and the flag is on.
        QTest::newRow("a list") << "app.dev" << "1.0.0" << QByteArray("[true]") << true;
        QTest::newRow("not JSON") << "app" << "1.0.0" << QByteArray("enabled") << false;
    }
    void editorFlagFile() {
        QFETCH(QString, package);
        QFETCH(QString, version);
        QFETCH(QByteArray, file);
        QFETCH(bool, enabled);
        QTemporaryDir dir;
        auto folder = std::make_shared<HeldPrefsFolder>(dir.path());
        // An empty byte array in a row means that no file is written at all, not that an empty
        // file exists.
        if (!file.isEmpty()) folder->put(QString::fromLatin1(NativeEditorFlag::fileName), file);
        NativeEditorFlag flag(folder, [package, version] { return NativeEditorFlag::PackageInfo{package, version}; },
                              false);
        // The flag reads as off until load() has finished, even for a package whose default is on.
        // Code that asks too early therefore gets the safe side of off and not a guess.
        QVERIFY(!flag.enabled());
        auto load = flag.load();
        waitResult(load);
        QCOMPARE(flag.enabled(), enabled);
    }

    void editorFlagLoadsOnceAndStoresOnlyAChoice() {
        QTemporaryDir dir;
        auto folder = std::make_shared<HeldPrefsFolder>(dir.path());
        const QString name = QString::fromLatin1(NativeEditorFlag::fileName);
        NativeEditorFlag flag(folder, [] { return NativeEditorFlag::PackageInfo{"app", "1.0.0"}; }, false);
        // Holding the folder keeps the first load unfinished while the second is asked for. The
        // second must join it, and the single lookup counted below proves that it did.
        folder->hold();
        auto first = flag.load();
        auto second = flag.load();
        folder->release();
        waitResult(first);
        waitResult(second);
        QCOMPARE(folder->lookups(), 1);
        QSignalSpy changed(&flag, &NativeEditorFlag::changed);
        auto on = flag.set(true);
        waitResult(on);
        QCOMPARE(folder->contents(name), QByteArray("{\"enabled\":true}"));
        // Setting the value the flag already has gives no signal, so the count stays at the one
        // from the first call.
        auto same = flag.set(true);
        waitResult(same);
        QCOMPARE(changed.count(), 1);
        // No value means no choice. The file is removed instead of being written as false, and the
        // flag goes back to the default, which is off for this package and version.
        auto clear = flag.set(std::nullopt);
        waitResult(clear);
        QVERIFY(!folder->has(name));
        QVERIFY(!flag.enabled());
    }

    // ---- pictures (docs/gallery.md) ----

    void gallery_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("palette");
        QTest::newRow("en-light") << "en" << "light";
        QTest::newRow("en-dark") << "en" << "dark";
        QTest::newRow("es-light") << "es" << "light";
        QTest::newRow("es-dark") << "es" << "dark";
    }
    // Draws the editors with their menu and the link dialog once for each language and palette.
    // Apart from the check for the remove button and the window being shown, the result is meant
    // for the eye.
    void gallery() {
        QFETCH(QString, language);
        QFETCH(QString, palette);
        // The fonts and the language are set before the environment builds its window, so that the
        // widgets measure and label themselves with the right ones from the start.
        MvEnvironment::loadFonts();
        Localization localization({language});
        localization.apply();
        UiTestEnv ui({900, 620}, palette);
        ui.root->setLocale(localization.locale());
        // The page behind the editors, as the application's stock look gives it.
        QPalette colours = ui.root->palette();
        colours.setColor(QPalette::Window, ui.env.palette().surface);
        colours.setColor(QPalette::Base, ui.env.palette().surface);
        ui.root->setPalette(colours);
        ui.root->setAutoFillBackground(true);
        // The counter gives out the block ids and is passed to the document together with the
        // blocks, so the ids in the tree and the next free one belong together.
        BlockIdCounter ids;
        const Blocks blocks{
            BlockNode::heading(ids, 2, {TextInline::make(QStringLiteral("Launch plan"))}),
            BlockNode::paragraph(ids, {TextInline::make(QStringLiteral("Check ")),
                                       MentionInline::make("t1", "Old label", "task", QString(), QString()),
                                       TextInline::make(QStringLiteral(" before the notes in ")),
                                       MentionInline::make("d1", "Old", "document", QString(), QString()),
                                       TextInline::make(QStringLiteral(", and "), {Mark(MarkType::bold)}),
                                       TextInline::make(QStringLiteral("keep it short."))}),
            BlockNode::make(ids, BlockType::taskList, {},
                            {BlockNode::make(ids, BlockType::taskItem, {{"state", QStringLiteral("completed")}},
                                             {BlockNode::paragraph(ids, {TextInline::make(QStringLiteral("Draft"))})}),
                             BlockNode::make(ids, BlockType::taskItem, {{"state", QStringLiteral("pending")}},
                                             {BlockNode::paragraph(ids, {TextInline::make(QStringLiteral("Review"))})})})};
        // The blocks are written out as HTML so that both editors open the document in the way
        // they open a stored one. The mention labels in it are old on purpose and differ from the
        // titles in the projection below, so the picture shows which of the two is drawn.
        const QString html = encodeDocument(EditorDocument(ids, blocks));
        const EditorProjection projection = test::projectionOf(Json{
            {"tasks", Json::array({Json{{"id", "t1"}, {"title", "Ship the beta"}, {"status", "in_progress"},
                                        {"groupId", "g1"}, {"updatedAt", "2026-01-02T00:00:00.000Z"}}})},
            {"documents", Json::array({Json{{"id", "d1"}, {"title", "Release notes"}, {"updatedAt", "2026-01-01T00:00:00.000Z"}}})},
            {"taskGroups", Json::array({Json{{"id", "g1"}, {"title", "Web"}, {"archived", false}}})}});
        auto *column = new QVBoxLayout(ui.root.get());
        column->setContentsMargins(0, 0, 0, 0);
        NativeEditorHost::Options fill;
        fill.html = html;
        fill.editable = true;
        fill.projection = projection;
        auto *full = new NativeEditorHost(fill, ui.root.get());
        full->setMinimumHeight(280);
        column->addWidget(full);
        // A page with its own slot: the flowing editor's toolbar shows in the page's dock.
        EditorToolbarSlot slot;
        auto *page = new QWidget;
        auto *pageColumn = new QVBoxLayout(page);
        // A copy of the options for the first editor, with the flow switch as the one difference.
        // Both show the same text with the same projection.
        NativeEditorHost::Options flow = fill;
        flow.flow = true;
        auto *inPage = new NativeEditorHost(flow, page);
        pageColumn->addWidget(inPage);
        column->addWidget(new EditorToolbarScope(&slot, page, ui.root.get()), 1);
        column->addWidget(new EditorToolbarDock(&slot, ui.root.get()));
        QVERIFY(ui.showRoot());
        ui.settle();
        // The dock shows its toolbar for a focused editor, so without this step the picture would
        // lack the bar at the bottom.
        inPage->editor().focusBlock(inPage->editor().index().textIds().first(), 3);
        ui.settle();
        EditorMenuData menu;
        menu.tabs = {EditorMenuTab{"all", localization.isSpanish() ? "Todo" : "All", "all"},
                     EditorMenuTab{"task-item", localization.isSpanish() ? "Tareas" : "Tasks", "task"}};
        menu.activeTab = QStringLiteral("all");
        menu.items = {EditorMenuItem{"t1", "task-item", "Ship the beta", "Web", "status-in_progress"},
                      EditorMenuItem{"d1", "document", "Release notes", "", ""},
                      EditorMenuItem{"g1", "group", "Web", "", ""}};
        menu.selected = 1;
        auto *popup = new EditorMenuView(&full->chrome(), menu, ui.root.get());
        // The menu is placed by the rule the placement test checks. With the caret at 120 and
        // ending at 80, and ample room below, its corner comes to 120 and 84. toAlignedRect() then
        // rounds outwards to whole pixels, so nothing is cut off.
        popup->setGeometry(placeEditorMenu(QSizeF(ui.root->size()), QRectF(120, 60, 0, 20),
                                           EditorMenuView::wantedHeight(menu) + 2)
                               .toAlignedRect());
        popup->show();
        ui.advanceMs(400);
        saveToGallery(ui.root.get(), QStringLiteral("editor-chrome-%1-%2").arg(language, palette));
        delete popup;
        // The link dialog is open until it is answered, so its task is set running and not waited
        // for. Waiting here would block the test before the picture is taken.
        detach(NativeEditorHost::askLink(ui.root.get(), QStringLiteral("https://example.com")));
        ui.advanceMs(400);
        // The dialog was opened with an address, so it has to offer the removal of the link as
        // well.
        QVERIFY(ui.root->findChild<QWidget *>(QStringLiteral("native-link-remove")));
        saveToGallery(ui.root.get(), QStringLiteral("editor-link-%1-%2").arg(language, palette));
        // Closing the dialog without a value ends the waiting task. This comes before the editors
        // are deleted, so that the task does not stay open behind them.
        if (auto *route = MvDialogRoute::of(ui.root->findChild<QWidget *>(QStringLiteral("native-link-field"))))
            route->pop(std::nullopt);
        ui.advanceMs(400);
        // The slot is a local variable and goes before the window does. The hosts are deleted by
        // hand first, so that the one in the page can release the slot while it still exists.
        delete inPage;
        delete full;
        ui.settle();
        // The language choice reaches beyond this object, so it is set back to English. Otherwise
        // the Spanish rows would change the texts that later tests in the same process compare.
        localization.setChoice(LanguageChoice::english);
    }
};

// These tests create widgets, palettes and key events, so they need a full widget application,
// unlike the bridge tests.
QTEST_MAIN(TestEditorHosting)
#include "tst_editor_hosting.moc"
