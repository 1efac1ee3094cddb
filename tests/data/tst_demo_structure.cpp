// Demo structure writes read from method, path and body like the server, and the state changes of
// groups and sprints.
#include "demo_support.h"

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Builds the one-line form the expected lists are written in: id@column/position title, then "
// [tasks]" and " due date" when those are set. A missing column or position prints as "-", so a
// group in column 0 without a position reads "demo-groups-1@0/- Nuevo". An unset task list prints
// nothing, while an empty one would print " []".
QString groupLine(const TaskGroup &g) {
    QString line = g.id() + QLatin1Char('@') + (g.columnIndex() ? QString::number(*g.columnIndex()) : "-") +
                   QLatin1Char('/') + (g.positionInColumn() ? QString::number(*g.positionInColumn()) : "-") +
                   QLatin1Char(' ') + g.title();
    if (g.taskIds())
        line += " [" + g.taskIds()->join(',') + "]";
    if (g.dueDate())
        line += " due " + *g.dueDate();
    return line;
}

// The named lists of the workspace, one line per record.
QStringList view(const Workspace &w, const QString &lists) {
    QStringList out;
    // Lists are printed in the order they are named, and records in the order the workspace holds
    // them, so a comparison also checks sorting. A name that matches none of the four branches
    // adds no lines.
    for (const QString &list : lists.split(',')) {
        if (list == u"groups")
            for (const TaskGroup &g : w.groups())
                out << groupLine(g);
        if (list == u"columns")
            for (const CanvasColumn &c : w.columns())
                out << c.id() + ':' + c.title() + ':' + QString::number(c.index()) + ':' +
                           c.description().value_or("-");
        // A sprint without an order prints -1, which keeps it distinct from a sprint whose order
        // is 0.
        if (list == u"sprints")
            for (const Sprint &s : w.sprints())
                out << s.id() + '(' + s.groupId() + ") " + s.name() + ' ' + QString::number(s.order().value_or(-1));
        // Only the size of the content is printed, as the last number, which is enough to see
        // whether a write touched it.
        if (list == u"documents")
            for (const TaskDocument &d : w.documents())
                out << d.id() + ' ' + d.title() + " [" + d.tagIds().value_or(QStringList{}).join(',') + "] " +
                           d.linkedGroupIds().join(',') + ' ' + QString::number(d.content().size());
    }
    return out;
}

// Turns a write into one comparable string: empty when it was accepted, "404 Group not available."
// for a refusal with a status code, and "plain ..." for an error without one.
QString outcome(FixtureZidurezRepository &repo, const QString &method, const QString &path, const Json &body) {
    return outcomeOf([&] { DemoRig::run(repo.mutateStructure(method, path, body)); });
}

// The groups of a fresh rig, in workspace order. Rows pick entries by index to describe what a
// write left alone, so a change of order here affects all of them.
const QStringList kGroups{"group-1@0/0 Proyecto ejemplo", "group-2@1/0 Personal",
                          "group-shared-1@1/1 Campaña de lanzamiento due 2026-12-15T00:00:00.000Z"};
const QStringList kColumns{"column-0:Proyectos:0:-", "column-1:Personal:1:-"};
const QStringList kSprints{"sprint-1(group-1) Semana actual 0", "sprint-2(group-2) Plan personal 1"};
// The only document at the start; the closing 49 is its content size, not part of the title or
// links.
const QString kPlanning = "doc-1 Notas de planificación [tag-1,tag-2] group-1 49";
const QString kMalformed = "plain The request is not valid.";

} // namespace

class TestDemoStructure : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row, so every row starts from the
    // same fixture and the id counter starts over. That is why rows can expect "demo-groups-1" or
    // "demo-documents-1" whatever ran earlier.
    void init() {
        m_rig = std::make_unique<DemoRig>();
        m_rig->signIn();
    }
    void cleanup() { m_rig.reset(); }

    void requests_data();
    void requests();
    void structureNumbersAreShared();
    void renamedGroupKeepsItsPlace();
    void columnsComeBackSorted();
    void groupSettingSurvivesMoves();
    void entityStates();

private:
    std::unique_ptr<DemoRig> m_rig;
};

// The columns must stay in the same order and of the same types as the values streamed by the row
// helper below, and their names must match the QFETCH calls in requests().
void TestDemoStructure::requests_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<Json>("body");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("lists");
    QTest::addColumn<QStringList>("expected");

    // The typed parameters turn literals and brace lists into the exact column types before they
    // are streamed. An empty error means that the write must succeed.
    const auto row = [](const char *name, const char *method, const char *path, Json body, QString error,
                        const char *lists, QStringList expected) {
        QTest::newRow(name) << QString(method) << QString(path) << body << error << QString(lists) << expected;
    };
    // The body gives a column but no position, and the position stays unset instead of being
    // filled with the next free one. The id is made from the collection name and a counter.
    row("new group", "POST", "/api/groups", Json{{"title", "Nuevo"}, {"columnIndex", 0}}, "", "groups",
        kGroups + QStringList{"demo-groups-1@0/- Nuevo"});
    // An empty string clears the due date, while leaving the key out, as in the next row, keeps
    // it.
    row("group due date cleared", "PUT", "/api/groups/group-shared-1", Json{{"dueDate", ""}}, "", "groups",
        {kGroups[0], kGroups[1], "group-shared-1@1/1 Campaña de lanzamiento"});
    row("group PUT without the due date keeps it", "PUT", "/api/groups/group-shared-1", Json{{"color", "#000000"}},
        "", "groups", kGroups);
    // The remaining groups are not renumbered: group-shared-1 stays at 1/1 although 1/0 is now
    // empty.
    row("group deleted", "DELETE", "/api/groups/group-2", Json::object(), "", "groups", {kGroups[0], kGroups[2]});
    // Deleting an unknown group is accepted and does nothing, but changing one is a 404.
    row("missing group deleted: nothing", "DELETE", "/api/groups/ghost", Json::object(), "", "groups", kGroups);
    row("missing group changed: 404", "PUT", "/api/groups/ghost", Json{{"title", "X"}}, "404 Group not available.",
        "groups", kGroups);
    row("group title of the wrong type", "POST", "/api/groups", Json{{"title", 5}}, kMalformed, "groups", kGroups);
    // An unknown id in the list is skipped without failing the request; group-2 still goes from
    // 1/0 to 0/1.
    row("placements", "PUT", "/api/groups/reorder-columns",
        Json{{"groups", {{{"id", "group-2"}, {"columnIndex", 0}, {"positionInColumn", 1}},
                         {{"id", "ghost"}, {"columnIndex", 0}, {"positionInColumn", 2}}}}},
        "", "groups", {kGroups[0], "group-2@0/1 Personal", kGroups[2]});
    // The second entry has no column or position, so the whole request is refused. The first entry
    // is valid, yet group-2 must stay at 1/0: the list applies completely or not at all.
    row("damaged placements move nothing", "PUT", "/api/groups/reorder-columns",
        Json{{"groups", {{{"id", "group-2"}, {"columnIndex", 0}, {"positionInColumn", 1}}, {{"id", "group-1"}}}}},
        kMalformed, "groups", kGroups);
    row("task order", "PUT", "/api/groups/group-1/reorder", Json{{"taskIds", {"task-2", "task-1"}}}, "", "groups",
        {"group-1@0/0 Proyecto ejemplo [task-2,task-1]", kGroups[1], kGroups[2]});
    row("task order of a missing group", "PUT", "/api/groups/ghost/reorder", Json{{"taskIds", Json::array()}},
        "404 Group not available.", "groups", kGroups);
    // Groups of the deleted column take the moveTo column but keep their positions: 1/0 becomes
    // 0/0 and 1/1 becomes 0/1. As group-1 already sits at 0/0, two groups then share that place.
    row("column deleted, groups moved", "DELETE", "/api/columns/1?moveTo=0", Json::object(), "", "groups,columns",
        {kGroups[0], "group-2@0/0 Personal",
         "group-shared-1@0/1 Campaña de lanzamiento due 2026-12-15T00:00:00.000Z", kColumns[0]});
    // Unlike groups, deleting a column that does not exist is an error.
    row("missing column deleted", "DELETE", "/api/columns/5", Json::object(), "404 Column not available.",
        "columns", kColumns);
    // PUT to an unused index creates the column, with its id built from that index. A blank title
    // is accepted, hence the two colons in a row.
    row("column created blank", "PUT", "/api/columns/2", Json{{"title", ""}}, "", "columns",
        kColumns + QStringList{"column-2::2:-"});
    row("column renamed", "PUT", "/api/columns/0", Json{{"title", "Ahora"}, {"description", "d"}}, "", "columns",
        {"column-0:Ahora:0:d", kColumns[1]});
    row("column index not a number", "PUT", "/api/columns/x", Json::object(), kMalformed, "columns", kColumns);
    // The id sent by the client is kept. No order was sent, so -1 is printed and the sprint comes
    // after those with orders 0 and 1.
    row("new sprint", "POST", "/api/sprints", Json{{"id", "sp-1"}, {"groupId", "group-2"}, {"name", "Nuevo"}}, "",
        "sprints", kSprints + QStringList{"sp-1(group-2) Nuevo -1"});
    // Sprints are listed by order: raising sprint-1 from 0 to 3 puts it behind sprint-2, which has
    // 1.
    row("sprint moved", "PUT", "/api/sprints/sprint-1", Json{{"order", 3}}, "", "sprints",
        {kSprints[1], "sprint-1(group-1) Semana actual 3"});
    row("sprint without a group", "POST", "/api/sprints", Json{{"id", "sp-1"}, {"name", "x"}}, kMalformed,
        "sprints", kSprints);
    row("missing sprint changed: 404", "PUT", "/api/sprints/ghost", Json{{"groupId", "group-1"}},
        "404 Sprint not available.", "sprints", kSprints);
    row("new document", "POST", "/api/documents",
        Json{{"title", "Doc"}, {"tagIds", {"tag-1"}}, {"linkedGroupIds", {"group-2"}}}, "", "documents",
        {kPlanning, "demo-documents-1 Doc [tag-1] group-2 0"});
    // The content key is dropped without an error; the title changes while the size stays 49 and
    // the tags and links are kept.
    row("document metadata keeps the content", "PUT", "/api/documents/doc-1",
        Json{{"title", "Plan"}, {"content", "ignored"}}, "", "documents",
        {"doc-1 Plan [tag-1,tag-2] group-1 49"});
    row("missing document changed: 404", "PUT", "/api/documents/ghost", Json{{"title", "X"}},
        "404 Document not available.", "documents", {kPlanning});
    row("document deleted", "DELETE", "/api/documents/doc-1", Json::object(), "", "documents", {});
    row("other collection", "POST", "/api/labels", Json::object(), "plain Entity not supported", "groups", kGroups);
}

void TestDemoStructure::requests() {
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(Json, body);
    QFETCH(QString, error);
    QFETCH(QString, lists);
    QFETCH(QStringList, expected);
    // The workspace is compared after refusals too, so each error row also proves that the printed
    // lists were left unchanged.
    QCOMPARE(outcome(*m_rig->repo, method, path, body), error);
    QCOMPARE(view(m_rig->workspace(), lists), expected);
}

// One counter serves all collections. The five requests here take 1 (group), 2 (document), 3
// (sprint), 4 (refused label) and 5 (group), so the second group becomes demo-groups-5, not
// demo-groups-2.
void TestDemoStructure::structureNumbersAreShared() {
    auto &repo = *m_rig->repo;
    QCOMPARE(outcome(repo, "POST", "/api/groups", Json{{"title", "G"}}), QString());
    QCOMPARE(outcome(repo, "POST", "/api/documents", Json{{"title", "D"}}), QString());
    // A sprint keeps its client-made id but still uses up a number, as does a refused collection.
    QCOMPARE(outcome(repo, "POST", "/api/sprints", Json{{"id", "sp"}, {"groupId", "group-1"}}), QString());
    QCOMPARE(outcome(repo, "POST", "/api/labels", Json::object()), QString("plain Entity not supported"));
    QCOMPARE(outcome(repo, "POST", "/api/groups", Json{{"title", "G2"}}), QString());
    const Workspace w = m_rig->workspace();
    // The fixture has three groups, one document and two sprints, so new records begin at index 3,
    // 1 and 2. The outcome checks above return on failure, so these indexes are reached only when
    // the records were accepted.
    QCOMPARE(w.groups()[3].id(), QStringLiteral("demo-groups-1"));
    QCOMPARE(w.documents()[1].id(), QStringLiteral("demo-documents-2"));
    QCOMPARE(w.sprints()[2].id(), QStringLiteral("sp"));
    QCOMPARE(w.groups()[4].id(), QStringLiteral("demo-groups-5"));
}

void TestDemoStructure::renamedGroupKeepsItsPlace() {
    auto &repo = *m_rig->repo;
    // Gives the group a state first, so that the PUT below has something it could wrongly
    // overwrite. State is changed through this call; the status keys in the PUT body have no
    // effect.
    DemoRig::run(repo.mutateFixtureEntityState("group", "group-shared-1", "in_progress", QStringLiteral("cs-1")));
    m_rig->clock.advance(std::chrono::minutes(5));
    QCOMPARE(outcome(repo, "PUT", "/api/groups/group-shared-1",
                     Json{{"title", "Campaña"}, {"customStatusId", "ignored"}, {"status", nullptr}}),
             QString());
    // Taking the last group checks that the rename did not move it in the list; the id comparison
    // confirms it is the same one.
    const TaskGroup renamed = m_rig->workspace().groups().back();
    QCOMPARE(renamed.id(), QStringLiteral("group-shared-1"));
    QCOMPARE(renamed.title(), QStringLiteral("Campaña"));
    // Updated times come from the rig's clock: 09:00 at the start plus the five minutes advanced
    // above.
    QCOMPARE(renamed.updatedAt(), std::optional<QString>("2026-11-10T09:05:00.000Z"));
    QCOMPARE(renamed.columnIndex(), std::optional<qint64>(1));
    QCOMPARE(renamed.positionInColumn(), std::optional<qint64>(1));
    QCOMPARE(renamed.userId(), QStringLiteral("demo-rocio"));
    QVERIFY(renamed.sharedWithMe());
    QCOMPARE(renamed.sharedVia(), std::optional<QString>("group"));
    QCOMPARE(renamed.owner()->id(), QStringLiteral("demo-rocio"));
    QCOMPARE(renamed.customStatusId(), std::optional<QString>("cs-1"));
    QCOMPARE(renamed.status(), std::optional<QString>("in_progress"));
}

void TestDemoStructure::columnsComeBackSorted() {
    auto &repo = *m_rig->repo;
    QCOMPARE(outcome(repo, "DELETE", "/api/columns/0", Json::object()), QString());
    // The column is created again at index 0 and must be listed before column 1, not appended
    // after it. A write that only appended would give the reverse order.
    QCOMPARE(outcome(repo, "PUT", "/api/columns/0", Json{{"title", "Otra vez"}}), QString());
    QCOMPARE(view(m_rig->workspace(), "columns"), (QStringList{"column-0:Otra vez:0:-", kColumns[1]}));
}

void TestDemoStructure::groupSettingSurvivesMoves() {
    // Moving a group on the canvas or changing its state must not switch off its subcategories.
    auto &repo = *m_rig->repo;
    QCOMPARE(outcome(repo, "PUT", "/api/groups/group-2", Json{{"focusSubcategoriesEnabled", true}}), QString());
    QCOMPARE(outcome(repo, "PUT", "/api/groups/reorder-columns",
                     Json{{"groups", {{{"id", "group-2"}, {"columnIndex", 1}, {"positionInColumn", 3}}}}}),
             QString());
    // Without moveTo, the groups of column 1 go to column 0. Position 3 from the placement above
    // is kept, which gives the 0/3 checked below.
    QCOMPARE(outcome(repo, "DELETE", "/api/columns/1", Json::object()), QString());
    DemoRig::run(repo.mutateFixtureEntityState("group", "group-2", "completed", std::nullopt));
    // group-2 began as the second of three groups; after the moves it is last, as its position 3
    // comes after group-shared-1 at 1.
    const TaskGroup group = m_rig->workspace().groups().back();
    QCOMPARE(groupLine(group), QStringLiteral("group-2@0/3 Personal"));
    QCOMPARE(group.focusSubcategoriesEnabled(), std::optional<bool>(true));
}

void TestDemoStructure::entityStates() {
    auto &repo = *m_rig->repo;
    const auto state = [&](const char *type, const char *id, const char *status) {
        return outcomeOf([&] { DemoRig::run(repo.mutateFixtureEntityState(type, id, status, std::nullopt)); });
    };
    QCOMPARE(state("group", "group-1", "completed"), QString());
    // This is a copy of the group as it was at that moment, so it has to be read again after every
    // further write.
    TaskGroup group = m_rig->workspace().groups()[0];
    QCOMPARE(group.completed(), std::optional<bool>(true));
    QCOMPARE(group.completedAt(), std::optional<QString>(kNow));
    QCOMPARE(group.updatedAt(), std::optional<QString>(kNow));

    // Completing again keeps the first completion time; reopening clears it.
    m_rig->clock.advance(std::chrono::minutes(1));
    QCOMPARE(state("group", "group-1", "completed"), QString());
    QCOMPARE(m_rig->workspace().groups()[0].completedAt(), std::optional<QString>(kNow));
    QCOMPARE(state("group", "group-1", "pending"), QString());
    group = m_rig->workspace().groups()[0];
    QCOMPARE(group.completed(), std::optional<bool>(false));
    QCOMPARE(group.completedAt(), std::nullopt);

    // For state changes an archived group is refused just like an unknown one, with 403. An
    // unknown sprint gives 404 and an unsupported type 400, so the codes are not interchangeable.
    QCOMPARE(outcome(repo, "PUT", "/api/groups/group-2", Json{{"archived", true}}), QString());
    QCOMPARE(state("group", "group-2", "completed"), QString("403 Group not available."));
    QCOMPARE(state("group", "ghost", "completed"), QString("403 Group not available."));

    QCOMPARE(state("sprint", "sprint-1", "completed"), QString());
    const Sprint sprint = m_rig->workspace().sprints()[0];
    // The clock was advanced by one minute earlier in this test, so the stamp is 09:01 and not
    // kNow.
    QCOMPARE(sprint.completedAt(), std::optional<QString>("2026-11-10T09:01:00.000Z"));
    QCOMPARE(sprint.order(), std::optional<qint64>(0));
    QCOMPARE(state("sprint", "ghost", "completed"), QString("404 Sprint not available."));
    QCOMPARE(state("task", "task-1", "completed"), QString("400 Invalid type."));
}

QTEST_GUILESS_MAIN(TestDemoStructure)
#include "tst_demo_structure.moc"
