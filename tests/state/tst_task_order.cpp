// The saved task order of a group and where a dragged task lands.

#include "app/state/task_order.h"

#include <QtTest>

using namespace zidurez;

namespace {

std::vector<TaskItem> tasksNamed(const QStringList &ids) {
    std::vector<TaskItem> out;
    for (const QString &id : ids)
        out.push_back(TaskItem::fromJson(Json{{"id", id.toStdString()}, {"userId", "u1"}, {"title", "T"}}));
    return out;
}

QStringList orderIdsOf(const std::vector<TaskItem> &tasks) {
    QStringList out;
    for (const TaskItem &t : tasks)
        out << t.id();
    return out;
}

QStringList split(const QString &text) { return text.isEmpty() ? QStringList() : text.split(QLatin1Char(',')); }

// "id:group:order" entries, "-" for a sprint without an order.
std::vector<Sprint> sprintsSpelled(const QString &text) {
    std::vector<Sprint> out;
    for (const QString &entry : split(text)) {
        const QStringList parts = entry.split(QLatin1Char(':'));
        Json row = {{"id", parts[0]}, {"groupId", parts[1]}, {"name", parts[0]}};
        if (parts[2] != u"-")
            row["order"] = parts[2].toLongLong();
        out.push_back(Sprint::fromJson(row));
    }
    return out;
}

} // namespace

class TestTaskOrder : public QObject {
    Q_OBJECT
private slots:
    void orderTasksByIds_data() {
        QTest::addColumn<QString>("tasks");
        QTest::addColumn<QString>("ids");
        QTest::addColumn<bool>("absent");
        QTest::addColumn<QString>("expected");
        QTest::newRow("saved order first, the rest in incoming order") << "a,c,b" << "b,a" << false << "b,a,c";
        QTest::newRow("ids naming no task keep the incoming order") << "a,c,b" << "x,y" << false << "a,c,b";
        QTest::newRow("a repeated id takes its last place") << "a,b" << "a,b,a" << false << "b,a";
        QTest::newRow("unnamed tasks keep their order behind") << "d,a,c,b" << "b" << false << "b,d,a,c";
        QTest::newRow("absent order") << "b,a" << "" << true << "b,a";
        QTest::newRow("empty order") << "b,a" << "" << false << "b,a";
        QTest::newRow("one task") << "a" << "x,a" << false << "a";
    }
    void orderTasksByIds() {
        QFETCH(QString, tasks);
        QFETCH(QString, ids);
        QFETCH(bool, absent);
        QFETCH(QString, expected);
        const std::optional<QStringList> order = absent ? std::nullopt : std::optional<QStringList>(split(ids));
        QCOMPARE(orderIdsOf(zidurez::orderTasksByIds(tasksNamed(split(tasks)), order)), split(expected));
    }

    void placeInOrder_data() {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("known");
        QTest::addColumn<QString>("expected");
        QTest::newRow("past the end goes last") << "a,b,c" << "a" << 5 << "" << "b,c,a";
        QTest::newRow("negative goes first") << "a,b,c" << "a" << -1 << "" << "a,b,c";
        QTest::newRow("middle") << "a,b,c" << "c" << 1 << "" << "a,c,b";
        QTest::newRow("known ids follow, temporary ones never") << "a" << "x" << 0 << "a,z,tmp_0011223344556677"
                                                                << "x,a,z";
        QTest::newRow("every copy of the id goes") << "a,x,b,x" << "x" << 1 << "" << "a,x,b";
        QTest::newRow("known ids are the order itself") << "a,b,c" << "c" << 0 << "a,b,c" << "c,a,b";
        QTest::newRow("known ids are the order without the placed one") << "a,b" << "x" << 1 << "a,b" << "a,x,b";
    }
    void placeInOrder() {
        QFETCH(QString, order);
        QFETCH(QString, id);
        QFETCH(int, index);
        QFETCH(QString, known);
        QFETCH(QString, expected);
        QCOMPARE(zidurez::placeInOrder(split(order), id, index, split(known)), split(expected));
    }

    void dropIndex_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("after");
        QTest::addColumn<int>("expected");
        QTest::newRow("after c") << "c" << true << 2;
        QTest::newRow("before c") << "c" << false << 1;
        QTest::newRow("missing target: the end") << "zz" << false << 2;
        QTest::newRow("onto itself: the end") << "a" << true << 2;
        QTest::newRow("before b") << "b" << false << 0;
    }
    void dropIndex() {
        QFETCH(QString, target);
        QFETCH(bool, after);
        QFETCH(int, expected);
        QCOMPARE(zidurez::dropIndex(tasksNamed({"a", "b", "c"}), QStringLiteral("a"), target, after), expected);
    }

    void orderedSprints_data() {
        QTest::addColumn<QString>("sprints");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ordered, ties in list order, unordered last")
            << "a:g:2,b:g:-,c:g:0,d:g:2" << "c,a,d,b";
        QTest::newRow("2^30 ties with no order: list order") << "a:g:-,b:g:1073741824,c:g:-" << "a,b,c";
        QTest::newRow("past 2^30 sorts after the unordered") << "a:g:1073741825,b:g:-" << "b,a";
        QTest::newRow("negatives before zero") << "a:g:0,b:g:-3,c:g:-1" << "b,c,a";
        QTest::newRow("other groups never appear") << "a:x:0,b:g:5,c:y:1" << "b";
        QTest::newRow("a group without sprints") << "a:x:0" << "";
    }
    void orderedSprints() {
        QFETCH(QString, sprints);
        QFETCH(QString, expected);
        const std::vector<Sprint> given = sprintsSpelled(sprints);
        const std::vector<Sprint> before = given;
        QStringList ids;
        for (const Sprint &sprint : zidurez::orderedSprints(given, QStringLiteral("g")))
            ids << sprint.id();
        QCOMPARE(ids, split(expected));
        QVERIFY(given == before);
    }
};

QTEST_GUILESS_MAIN(TestTaskOrder)
#include "tst_task_order.moc"
