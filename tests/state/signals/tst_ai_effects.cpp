// The AI effect registry: which agent changes are marked, for how long, and which Flow refs count as
// moved.

#include "app/core/fake_clock.h"
#include "app/state/signals/ai_effects.h"

#include <QTest>

using namespace zidurez;

namespace ai_effects_tests {

namespace {

// Builds a ref list from compact text: "a,document:b" becomes task a and document b. Empty parts
// are skipped, so "" gives an empty list.
QList<WorkflowRef> refs(const QString &ids) {
    QList<WorkflowRef> out;
    // "type:id", or a task's id alone.
    for (const QString &id : ids.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // A colon at index 0 does not split, so ":x" would stay whole as a task id.
        const qsizetype colon = id.indexOf(QLatin1Char(':'));
        out << (colon > 0 ? WorkflowRef(id.left(colon), id.mid(colon + 1)) : WorkflowRef(QStringLiteral("task"), id));
    }
    return out;
}

// Joins the item ids in list order and drops the types, so a moved "document:a" would read as "a"
// in a comparison.
QString ids(const QList<WorkflowRef> &list) {
    QStringList out;
    for (const WorkflowRef &ref : list)
        out << ref.itemId();
    return out.join(QLatin1Char(','));
}

// The two origin records that the tests below hand in wherever a change needs an author.
const Json agent = Json{{"kind", "agent"}};
const Json human = Json{{"kind", "human"}};

// Builds a task whose subtasks get the ids "0", "1" and so on in the order of the statuses. The
// statuses are what the progress rows vary.
Json taskWith(const char *id, std::initializer_list<const char *> statuses) {
    Json subtasks = Json::array();
    int n = 0;
    for (const char *status : statuses)
        subtasks.push_back(Json{{"id", std::to_string(n++)}, {"status", status}});
    return Json{{"id", id}, {"subtasks", subtasks}};
}

// Turns a Json value into text so that it fits a QString test column; subtaskProgress() parses it
// back.
QString text(const Json &value) { return QString::fromStdString(jsonText(value)); }

} // namespace

// Each test builds its own registry on a FakeClock, so windows of seconds pass by advancing the
// clock, without real waiting, and no mark leaks from one test into another.
class TestAiEffects : public QObject {
    Q_OBJECT
private slots:
    // Rows of old order, new order and the refs expected to count as moved, listed in their new
    // order. The refs that kept their relative order stay unmarked: in "c,a,b" the pair a,b still
    // stands as before, so c alone moved.
    void movedRefs_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("moved");
        QTest::newRow("adjacent swap: the one now ahead moved") << "a,b,c" << "b,a,c" << "b";
        QTest::newRow("last to the front") << "a,b,c" << "c,a,b" << "c";
        QTest::newRow("first to the end") << "a,b,c" << "b,c,a" << "a";
        QTest::newRow("unchanged") << "a,b,c" << "a,b,c" << "";
        // The one shared ref has nothing to be out of order with, so no move can be told.
        QTest::newRow("one common ref") << "a,b" << "a,x" << "";
        QTest::newRow("nothing common") << "a,b" << "x,y" << "";
        // The new ref x is left out first; what remains is c,a,b against a,b,c, which makes c the
        // mover.
        QTest::newRow("new refs are not moves") << "a,b,c" << "x,c,a,b" << "c";
        // No two refs kept their order, so a single one can count as staying. It is the one now
        // last, a.
        QTest::newRow("reversed") << "a,b,c,d" << "d,c,b,a" << "d,c,b";
        // "a,b,a,c" counts as a,b,c. If the later place of a counted, the old order would be
        // b,a,c, then b,a would have kept its order and c alone would be expected.
        QTest::newRow("a repeated ref keeps its first place") << "a,b,a,c" << "c,b,a" << "c,b";
        // The common ref is task b alone. Matching by id without the type would see a swap of a
        // and b and report b.
        QTest::newRow("a ref of another type is another ref") << "a,b" << "b,document:a" << "";
    }
    // Compares as joined text, so both the set of moved refs and their order are checked.
    void movedRefs() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, moved);
        QCOMPARE(ids(AiEffectRegistry::movedRefs(refs(before), refs(after))), moved);
    }

    // Covers the three kinds of origin: a person, an agent and none. Each take() removes the mark
    // it returns, which lets the isEmpty() checks prove that nothing else was marked.
    void workflowChangesMarkOnlyWhatAgentsDid() {
        FakeClock clock;
        AiEffectRegistry registry(clock);
        // People's changes mark nothing, not even new items.
        registry.markWorkflowChange(refs("a,b"), refs("c,b,a"), QStringLiteral("human"));
        QVERIFY(registry.isEmpty());

        // An agent's change: the new item appears, the one it moved ahead moves.
        registry.markWorkflowChange(refs("a,b"), refs("c,b,a"), QStringLiteral("agent"));
        QCOMPARE(registry.take(AiEffectRegistry::workflowKey("task", "c")), AiEffectKind::appear);
        QCOMPARE(registry.take(AiEffectRegistry::workflowKey("task", "b")), AiEffectKind::move);
        // a changed its index from 0 to 2 but is the one that counts as staying, so it has no
        // mark.
        QCOMPARE(registry.take(AiEffectRegistry::workflowKey("task", "a")), std::nullopt);

        // No origin: only a task an agent created in the last 90 s appears; documents never do.
        registry.noteAgentTask(QStringLiteral("n1"));
        // The two notes lie 60 s apart, so after 31 s more n1 is 91 s old and n2 is 31 s old, one
        // on each side of the 90 s limit.
        clock.advance(std::chrono::seconds(60));
        registry.noteAgentTask(QStringLiteral("n2"));
        clock.advance(std::chrono::seconds(31));
        QList<WorkflowRef> next = refs("a,n1,n2,n3");
        // Shares its id with the noted task n2, so a lookup by id without the type would wrongly
        // mark the document.
        next << WorkflowRef(QStringLiteral("document"), QStringLiteral("n2"));
        registry.markWorkflowChange(refs("a"), next, std::nullopt);
        QCOMPARE(registry.take(AiEffectRegistry::workflowKey("task", "n2")), AiEffectKind::appear);
        QVERIFY(registry.isEmpty()); // n1 is 91 s old, n3 unknown, the document is no task
        // Without an agent origin nothing counts as moved.
        registry.markWorkflowChange(refs("a,b,c"), refs("c,a,b"), std::nullopt);
        QVERIFY(registry.isEmpty());
    }

    // Pins the life of a mark: still readable at 8 s exactly, gone at 8.5 s, and handed out to one
    // reader.
    void marksLiveEightSecondsAndAreTakenOnce() {
        FakeClock clock;
        AiEffectRegistry registry(clock);
        registry.mark(QStringLiteral("k"), AiEffectKind::note);
        clock.advance(std::chrono::seconds(8));
        QCOMPARE(registry.take(QStringLiteral("k")), AiEffectKind::note);
        QCOMPARE(registry.take(QStringLiteral("k")), std::nullopt);

        registry.mark(QStringLiteral("k"), AiEffectKind::note);
        clock.advance(std::chrono::milliseconds(8500));
        QCOMPARE(registry.take(QStringLiteral("k")), std::nullopt);
        QVERIFY(registry.isEmpty()); // the stale mark was thrown away by its reader

        // A later mark of the key wins with a fresh window; a stale one of another key is pruned.
        registry.mark(QStringLiteral("old"), AiEffectKind::move);
        registry.mark(QStringLiteral("k"), AiEffectKind::move);
        // After this step and the next one, "old" is 9 s old, while "k" is 4 s past its second
        // mark. Had "k" kept its first start time, it would be stale too.
        clock.advance(std::chrono::seconds(5));
        registry.mark(QStringLiteral("k"), AiEffectKind::appear);
        clock.advance(std::chrono::seconds(4));
        registry.mark(QStringLiteral("other"), AiEffectKind::note);
        QCOMPARE(registry.take(QStringLiteral("old")), std::nullopt);
        QCOMPARE(registry.take(QStringLiteral("k")), AiEffectKind::appear);
        // Removes the mark without reading it, which leaves the registry empty.
        registry.unmark(QStringLiteral("other"));
        QVERIFY(registry.isEmpty());
        // The controller's text kinds, and the one the progress bar reads.
        registry.mark(QStringLiteral("t"), QStringLiteral("subtaskProgress"));
        // This kind is not a known one, so the call must leave no mark; the isEmpty() check after
        // the other key is taken proves it.
        registry.mark(QStringLiteral("u"), QStringLiteral("sparkle"));
        // The source is a view of the same registry: taking a mark through it empties the registry
        // as well.
        MvAiEffectSource *source = registry.source();
        QCOMPARE(source->take(QStringLiteral("t")), AiEffectKind::subtaskProgress);
        QVERIFY(registry.isEmpty());
    }

    // A deferral holds a key until a preview shows a note at least as new as the awaited time;
    // only then is the key marked.
    void deferredNotePreviews() {
        FakeClock clock;
        AiEffectRegistry registry(clock);
        const QString key = AiEffectRegistry::notePreviewKey(QStringLiteral("task"), QStringLiteral("t1"));
        // Without a readable time there is nothing to wait for, so neither call leaves a deferral
        // behind.
        registry.defer(key, std::nullopt);
        registry.defer(key, QStringLiteral("not a time"));
        QVERIFY(!registry.markIfDeferred(key, QStringLiteral("2024-01-01T10:00:00Z")));

        registry.defer(key, QStringLiteral("2024-01-01T10:00:00.000Z"));
        // The preview still shows an older note: the wait goes on.
        QVERIFY(!registry.markIfDeferred(key, QStringLiteral("2024-01-01T09:59:00Z")));
        // The same moment in another zone is the same note.
        QVERIFY(registry.markIfDeferred(key, QStringLiteral("2024-01-01T11:00:00+01:00")));
        QCOMPARE(registry.take(key), AiEffectKind::note);
        // The successful match used up the deferral, so the same time does not mark the key again.
        QVERIFY(!registry.markIfDeferred(key, QStringLiteral("2024-01-01T10:00:00Z")));

        registry.defer(key, QStringLiteral("2024-01-01T10:00:00Z"));
        // The time would match, but the deferral is 91 s old by now and no longer counts.
        clock.advance(std::chrono::seconds(91));
        QVERIFY(!registry.markIfDeferred(key, QStringLiteral("2024-01-01T10:00:00Z")));
        QVERIFY(registry.isEmpty());
        registry.defer(key, QStringLiteral("2024-01-01T10:00:00Z"));
        // Clearing drops waiting deferrals too, not just marks.
        registry.clear();
        QVERIFY(!registry.markIfDeferred(key, QStringLiteral("2024-01-01T10:00:00Z")));
    }

    // Task and origin travel as text, "known" says whether earlier counts exist, and "marked" is
    // the expected answer.
    void subtaskProgress_data() {
        QTest::addColumn<QString>("taskText");
        QTest::addColumn<QString>("originText");
        QTest::addColumn<bool>("known");
        QTest::addColumn<bool>("marked");
        // Before: 1 of 2 completed.
        QTest::newRow("one more completed") << text(taskWith("t", {"completed", "completed"})) << text(agent) << true << true;
        // Now 1 of 3: the total grew but the completed count is still 1, and a changed total is
        // not progress.
        QTest::newRow("subtask added") << text(taskWith("t", {"completed", "pending", "pending"})) << text(agent) << true << false;
        // The completed count is still 1, so trashing the other subtask must not pass for
        // progress.
        QTest::newRow("subtask trashed") << text(taskWith("t", {"completed", "trash"})) << text(agent) << true << false;
        QTest::newRow("a person did it") << text(taskWith("t", {"completed", "completed"})) << text(human) << true << false;
        QTest::newRow("task not held before") << text(taskWith("t", {"completed", "completed"})) << text(agent) << false << false;
        QTest::newRow("no subtask list") << text(Json{{"id", "t"}}) << text(agent) << true << false;
        // A numeric id cannot name a key, so the call has to refuse it instead of failing.
        QTest::newRow("id not a text") << text(Json{{"id", 5}, {"subtasks", Json::array()}}) << text(agent) << true << false;
        QTest::newRow("not a map") << text(Json::array()) << text(agent) << true << false;
    }
    void subtaskProgress() {
        QFETCH(QString, taskText);
        QFETCH(QString, originText);
        const Json task = parseJson(taskText);
        const Json origin = parseJson(originText);
        QFETCH(bool, known);
        QFETCH(bool, marked);
        FakeClock clock;
        AiEffectRegistry registry(clock);
        // Counts of 1 completed out of 2, or no counts at all for a task that was not held before.
        const std::optional<AiEffectRegistry::Counts> before =
            known ? std::optional(AiEffectRegistry::Counts{1, 2}) : std::nullopt;
        QCOMPARE(registry.markSubtaskProgress(task, origin, before), marked);
        // The return value and the stored mark must agree, in the refused rows as well.
        QCOMPARE(registry.take(AiEffectRegistry::subtaskProgressKey(QStringLiteral("t"))).has_value(), marked);
    }

    // An origin counts only as an object with a known kind: "bot" and the bare text "agent" both
    // give no kind. The prefixes keep the marks of one item apart, so "wfnote:task:t" and
    // "focusnote:task:t" can be held together.
    void originsAndKeys() {
        QCOMPARE(AiEffectRegistry::kindOf(agent), QStringLiteral("agent"));
        QCOMPARE(AiEffectRegistry::kindOf(Json{{"kind", "bot"}}), std::nullopt);
        QCOMPARE(AiEffectRegistry::kindOf(Json("agent")), std::nullopt);
        QCOMPARE(AiEffectRegistry::creationKind(Json{{"creationOrigin", human}}), QStringLiteral("human"));
        QCOMPARE(AiEffectRegistry::creationKind(Json::array()), std::nullopt);
        QCOMPARE(AiEffectRegistry::noteKey("n"), QStringLiteral("note:n"));
        QCOMPARE(AiEffectRegistry::notePreviewKey("group", "g"), QStringLiteral("wfnote:group:g"));
        QCOMPARE(AiEffectRegistry::focusNoteKey("task", "t"), QStringLiteral("focusnote:task:t"));
        QCOMPARE(AiEffectRegistry::workflowKey("sprint", "s"), QStringLiteral("wf:sprint:s"));
        QCOMPARE(AiEffectRegistry::subtaskProgressKey("t"), QStringLiteral("subtasks:task:t"));
    }
};

} // namespace ai_effects_tests

// The tests need no windows, so a plain core application is enough. The class name is qualified
// because this line stands outside its namespace.
QTEST_GUILESS_MAIN(ai_effects_tests::TestAiEffects)
#include "tst_ai_effects.moc"
