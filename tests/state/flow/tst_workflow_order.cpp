// The Flow order functions: every action and refusal as one table, and the section rules.

#include "app/core/errors.h"
#include "app/state/flow/workflow_order.h"

#include <QtTest>

using namespace zidurez;

namespace {

// Short name for a task reference, since the tables and section checks below use it throughout.
WorkflowRef t(const QString &id) { return WorkflowRef(QStringLiteral("task"), id); }

// "x y z" -> task refs x, y, z; "" -> none.
QList<WorkflowRef> refs(const QString &workflowOrderIds) {
    QList<WorkflowRef> out;
    for (const QString &id : workflowOrderIds.split(QLatin1Char(' '), Qt::SkipEmptyParts)) out << t(id);
    return out;
}

// The way back from refs(), for comparing queues as text. It keeps just the ids, so a changed type
// would not show in these comparisons.
QString workflowOrderIds(const QList<WorkflowRef> &list) {
    QStringList out;
    for (const WorkflowRef &ref : list) out << ref.itemId();
    return out.join(QLatin1Char(' '));
}

} // namespace

class TestWorkflowOrder : public QObject {
    Q_OBJECT
private slots:
    void actions_data();
    void actions();
    void invalidRefsAreRefused();
    void sections();
};

// The columns are the fields of a WorkflowChange in text form. An empty item or target means the
// field stays unset, which differs from a reference with an empty id.
void TestWorkflowOrder::actions_data() {
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("items");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("after");
    QTest::addColumn<QString>("expected"); // the new queue, or "!" and the error

    QTest::newRow("clear") << "a b" << "clear" << "" << 0 << "" << "" << false << "";
    QTest::newRow("add at front") << "a b" << "add" << "x" << 0 << "" << "" << false << "x a b";
    QTest::newRow("add past the end appends") << "a b" << "add" << "x" << 9 << "" << "" << false << "a b x";
    // The item is taken out before it is placed: "a b c" without a is "b c", and position 5 is
    // past its end, so a is appended.
    QTest::newRow("add of the first moves it to the end") << "a b c" << "add" << "a" << 5 << "" << "" << false
                                                          << "b c a";
    QTest::newRow("add without item") << "a" << "add" << "" << 0 << "" << "" << false << "!Destino inválido";
    QTest::newRow("add at negative position") << "a" << "add" << "x" << -1 << "" << "" << false
                                              << "!Destino inválido";
    QTest::newRow("remove") << "a b c" << "remove" << "" << 0 << "c a" << "" << false << "b";
    QTest::newRow("remove nothing") << "a b" << "remove" << "" << 0 << "" << "" << false << "!Selección inválida";
    // One unknown name refuses the whole removal; a is not removed on its own.
    QTest::newRow("remove unqueued") << "a b" << "remove" << "" << 0 << "a q" << "" << false
                                     << "!Selección inválida";
    QTest::newRow("remove twice named") << "a b" << "remove" << "" << 0 << "a a" << "" << false
                                        << "!Selección inválida";
    QTest::newRow("section keeps order") << "a b" << "section" << "" << 0 << "b" << "" << false << "a b";
    // The moved items land in the order they had in the queue, not the order they are named in: "z
    // x" still gives x before z.
    QTest::newRow("move before w") << "x y z w" << "move" << "" << 0 << "z x" << "w" << false << "y x z w";
    // Without x and z the queue is "y w", and the pair goes in right after y, giving "y x z w".
    QTest::newRow("move after y") << "x y z w" << "move" << "" << 0 << "x z" << "y" << true << "y x z w";
    // The target is itself one of the moved items. The queue then stays as it was, rather than
    // gathering x and z into "x z y w".
    QTest::newRow("move onto itself") << "x y z w" << "move" << "" << 0 << "x z" << "x" << false << "x y z w";
    QTest::newRow("move after the last") << "a b c" << "move" << "" << 0 << "a" << "c" << true << "b c a";
    QTest::newRow("move to an unqueued target") << "a b" << "move" << "" << 0 << "a" << "q" << false
                                                << "!Destino inválido";
    QTest::newRow("move without target") << "a b" << "move" << "" << 0 << "a" << "" << false << "!Destino inválido";
    QTest::newRow("unknown action") << "a b" << "sort" << "" << 0 << "a" << "" << false << "!Destino inválido";
    // The queue is checked before the action runs, so even clear, which would discard the
    // duplicate, is refused.
    QTest::newRow("duplicate queue fails clear") << "a b a" << "clear" << "" << 0 << "" << "" << false
                                                 << "!Flujo duplicado";
}

void TestWorkflowOrder::actions() {
    QFETCH(QString, queue);
    QFETCH(QString, action);
    QFETCH(QString, item);
    QFETCH(int, position);
    QFETCH(QString, items);
    QFETCH(QString, target);
    QFETCH(bool, after);
    QFETCH(QString, expected);
    WorkflowChange change;
    if (!item.isEmpty()) change.item = t(item);
    change.position = position;
    change.items = refs(items);
    if (!target.isEmpty()) change.target = t(target);
    change.after = after;
    const QList<WorkflowRef> before = refs(queue);
    // Results and refusals share one column: an error is turned into "!" plus its message. A
    // missing error fails too, because the returned queue's text would not match the "!" text.
    try {
        const QList<WorkflowRef> next = applyWorkflowAction(before, action, change);
        QCOMPARE(workflowOrderIds(next), expected);
    } catch (const FormatError &e) {
        QCOMPARE(QStringLiteral("!") + e.message(), expected);
    }
    // Runs after success and refusal alike, to prove that the caller's list was not changed in
    // place.
    QCOMPARE(workflowOrderIds(before), workflowOrderIds(refs(queue)));
}

void TestWorkflowOrder::invalidRefsAreRefused() {
    WorkflowChange change;
    // The type is checked as well as the id: "note" is refused although n1 is not empty.
    change.item = WorkflowRef(QStringLiteral("note"), QStringLiteral("n1"));
    QVERIFY_THROWS_EXCEPTION(FormatError, applyWorkflowAction(refs("a"), QStringLiteral("add"), change));
    change.item = WorkflowRef(QStringLiteral("task"), QString());
    QVERIFY_THROWS_EXCEPTION(FormatError, applyWorkflowAction(refs("a"), QStringLiteral("add"), change));
    // Here the bad reference sits in the queue, not in the change, and clear must still refuse it.
    // The try block is used because the message is compared too.
    try {
        applyWorkflowAction({WorkflowRef(QStringLiteral("task"), QString())}, QStringLiteral("clear"), {});
        QFAIL("an empty id was accepted");
    } catch (const FormatError &e) {
        QCOMPARE(e.message(), QStringLiteral("Identidad de Workflow inválida"));
    }
}

void TestWorkflowOrder::sections() {
    // c is left out on purpose, to show what an entry without an earlier section receives.
    const QHash<WorkflowRef, QString> previous = {{t("a"), QStringLiteral("watch")}, {t("b"), QStringLiteral("focus")}};
    WorkflowChange move;
    move.items = refs("b");
    move.target = t("a");
    // No section given: everyone keeps theirs; an entry without one is "focus".
    auto kept = applyWorkflowSections(refs("b a c"), previous, QStringLiteral("move"), move);
    QCOMPARE(kept.value(t("a")), QStringLiteral("watch"));
    QCOMPARE(kept.value(t("b")), QStringLiteral("focus"));
    QCOMPARE(kept.value(t("c")), QStringLiteral("focus"));
    // With a section given, the moved item b changes from focus to watch as part of the move.
    move.section = QStringLiteral("watch");
    QCOMPARE(applyWorkflowSections(refs("b a"), previous, QStringLiteral("move"), move).value(t("b")),
             QStringLiteral("watch"));
    // "other" is not a known section, and it must not be stored: b ends up in focus.
    move.section = QStringLiteral("other");
    QCOMPARE(applyWorkflowSections(refs("a b"), previous, QStringLiteral("section"), move).value(t("b")),
             QStringLiteral("focus"));

    WorkflowChange add;
    add.item = t("a");
    add.section = QStringLiteral("watch");
    // An added entry lands in focus, although the change names watch and a was in watch before.
    const auto added = applyWorkflowSections(refs("a b"), previous, QStringLiteral("add"), add);
    QCOMPARE(added.value(t("a")), QStringLiteral("focus"));
    // Removed entries lose their section.
    QCOMPARE(applyWorkflowSections(refs("b"), previous, QStringLiteral("remove"), {}).size(), 1);
}

QTEST_GUILESS_MAIN(TestWorkflowOrder)
#include "tst_workflow_order.moc"
