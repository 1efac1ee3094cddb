// The demo workspace: sign-in, the seeded workspace, what survives a sign-out, settings, document
// tags, card reviews, tags and the Flow order.
#include "demo_support.h"

#include "app/data/workspace_codec.h"
#include "app/l10n/localization.h"


using namespace zidurez;
using namespace zidurez::test;

namespace {

// Throws on an unknown id, so a missing record can't pass for a real one. The result refers into
// the workspace passed in, which must stay alive while the task is used; a temporary workspace
// lasts to the end of the full expression, which is enough for the updateTask call in
// createdTagIdsNeverRepeat.
const TaskItem &taskById(const Workspace &w, const QString &id) {
    for (const TaskItem &task : w.tasks())
        if (task.id() == id)
            return task;
    throw std::logic_error("no such task");
}

// Folds type, id and section of an item into one string, such as "task:task-2/focus", so a single
// list comparison checks order, identity and section together.
QStringList flowIds(const Workspace &w) {
    QStringList out;
    for (const WorkflowItem &item : w.workflowItems())
        out << item.workflowType() + QLatin1Char(':') + item.id() + QLatin1Char('/') + item.section();
    return out;
}

// Gives null when there is no doc-1, so callers check before they dereference. The pointer leads
// into the workspace passed in and is valid only as long as that is.
const TaskDocument *planningDocument(const Workspace &w) {
    for (const TaskDocument &document : w.documents())
        if (document.id() == u"doc-1")
            return &document;
    return nullptr;
}

// Sets nothing but the id. reviewGrades relies on this: a position that is right after the review
// must have come from the stored card, not from the argument.
FlashcardItem card(const QString &id) {
    FlashcardItem::Fields f;
    f.id = id;
    return FlashcardItem(std::move(f));
}

} // namespace

// The cases build their own DemoRig, so none depends on tasks, tags or a Flow order left by
// another. The message language reaches beyond a rig, which is why signInMessageInSpanish switches
// it back.
class TestDemoWorkspace : public QObject {
    Q_OBJECT

private slots:
    void signedOutOperationsAsk401_data();
    void signedOutOperationsAsk401();
    void signInMessageInSpanish();
    void firstSignInGivesGoldenWorkspace();
    void signOutKeepsDataAndLoadsFlowOnce();
    void instancesShareNothing();
    void sharedConfigMergesAndThemeReplaces();
    void groupDocumentTagsFollowTheSwitch();
    void trashedTaskKeepsCalendarAndFlowItem();
    void reviewGrades_data();
    void reviewGrades();
    void createdTagIdsNeverRepeat();
    void pendingTagWaitsUnderItsKey();
    void replacingTagsKeepsTagsInUse();
    void flowOrderAndSections();
};

using Call = std::function<void(FixtureZidurezRepository &)>;
// Data columns pass their values through Qt's meta-type system, so the callable type has to be
// declared to it; the alias gives the macro one plain name.
Q_DECLARE_METATYPE(Call)

void TestDemoWorkspace::signedOutOperationsAsk401_data() {
    using R = FixtureZidurezRepository;
    QTest::addColumn<Call>("call");
    // Captured by copy in the updateStatus row, because the rows run after this function has
    // returned.
    const TaskItem task = TaskItem::fromJson(Json{{"id", "task-1"}, {"userId", "demo-user"}});
    QTest::newRow("me") << Call([](R &r) { DemoRig::run(r.me()); });
    QTest::newRow("loadWorkspace") << Call([](R &r) { DemoRig::run(r.loadWorkspace()); });
    QTest::newRow("contactSuggestions") << Call([](R &r) { DemoRig::run(r.contactSuggestions("ro")); });
    QTest::newRow("createTask") << Call([](R &r) { DemoRig::run(r.createTask(TaskDraft{.title = "A"})); });
    QTest::newRow("updateStatus") << Call([task](R &r) { DemoRig::run(r.updateStatus(task, "completed", {})); });
    QTest::newRow("saveSharedConfig") << Call([](R &r) { DemoRig::run(r.saveSharedConfig(Json::object())); });
    QTest::newRow("saveTheme") << Call([](R &r) { DemoRig::run(r.saveTheme(QStringLiteral("light"))); });
    QTest::newRow("loadGroupDocumentTags") << Call([](R &r) { DemoRig::run(r.loadGroupDocumentTags("group-1")); });
    QTest::newRow("reviewFlashcard") << Call([](R &r) { DemoRig::run(r.reviewFlashcard(card("card-1"), 3)); });
    // Called without DemoRig::run, like the other fixture operations here: the refusal has to come
    // out of the call itself, not out of a result that is waited for.
    QTest::newRow("fixtureLifecycle") << Call([](R &r) { r.fixtureLifecycle("trash", "task-1"); });
    QTest::newRow("mutateStructure") << Call([](R &r) {
        DemoRig::run(r.mutateStructure("POST", "/api/groups", Json{{"title", "G"}}));
    });
    QTest::newRow("mutateShare") << Call([](R &r) {
        DemoRig::run(r.mutateShare("POST", "/api/shares/share-2/respond", Json{{"decision", "accept"}}));
    });
    QTest::newRow("fixtureOwnedShares") << Call([](R &r) { r.fixtureOwnedShares(); });
    QTest::newRow("fixtureAdvancedPermissions") << Call([](R &r) { r.fixtureAdvancedPermissions("group-1"); });
    QTest::newRow("fixtureNotes") << Call([](R &r) { r.fixtureNotes("group", "group-shared-1"); });
    QTest::newRow("addFixtureNote") << Call([](R &r) { r.addFixtureNote("task", "task-1", "x", {}, {}); });
    QTest::newRow("fixtureNoteSummary") << Call([](R &r) { r.fixtureNoteSummary("demo-user", false); });
    QTest::newRow("createFixtureTag") << Call([](R &r) { r.createFixtureTag("T", "#000000", "task-1"); });
    QTest::newRow("replaceFixtureTags") << Call([](R &r) { r.replaceFixtureTags({}); });
    QTest::newRow("setFixtureWorkflow") << Call([](R &r) { r.setFixtureWorkflow({}); });
}

void TestDemoWorkspace::signedOutOperationsAsk401() {
    QFETCH(Call, call);
    // Before the first sign-in, and again after a sign-out.
    DemoRig rig;
    DEMO_REFUSED(call(*rig.repo), 401, "Sign in.");
    rig.signIn();
    // No check surrounds the signed-in call, but a throw here would fail the row. That shows the
    // arguments are acceptable, so the 401 before and after comes from the missing session alone.
    call(*rig.repo);
    DemoRig::run(rig.repo->logout());
    DEMO_REFUSED(call(*rig.repo), 401, "Sign in.");
}

void TestDemoWorkspace::signInMessageInSpanish() {
    Localization spanish{QStringList{QStringLiteral("es")}};
    spanish.setChoice(LanguageChoice::spanish);
    QVERIFY(spanish.apply());
    DemoRig rig;
    DEMO_REFUSED(DemoRig::run(rig.repo->me()), 401, "Inicia sesión.");
    // The write has an empty body, yet the session refusal comes first, in the same translated
    // words as for the read above.
    DEMO_REFUSED(DemoRig::run(rig.repo->mutateStructure("POST", "/api/columns/1", Json::object())), 401,
                 "Inicia sesión.");
    // Later cases in this process compare English messages such as "Invalid rating.", so Spanish
    // must not stay chosen.
    spanish.setChoice(LanguageChoice::english);
}

void TestDemoWorkspace::firstSignInGivesGoldenWorkspace() {
    DemoRig rig;
    // Reading the Flow order before a sign-in gives an empty list, whereas setting it is refused
    // with 401.
    QVERIFY(rig.repo->fixtureWorkflow().empty());
    rig.signIn();
    QCOMPARE(DemoRig::run(rig.repo->me()), FixtureZidurezRepository::demoUser());
    const Workspace w = rig.workspace();

    // The parts a reader checks first, then the whole encoded workspace against the checked-in copy.
    QCOMPARE(w.tasks().size(), size_t(6));
    QCOMPARE(w.groups().size(), size_t(3));
    QCOMPARE(flowIds(w), (QStringList{"task:task-2/focus", "document:doc-1/focus", "sprint:sprint-1/focus",
                                      "group:group-1/focus", "task:task-1/focus"}));
    const WorkflowItem &task2 = w.workflowItems()[0];
    QCOMPARE(task2.noteAuthor(), std::optional<QString>("Bruno"));
    QCOMPARE(task2.groupTitle(), std::optional<QString>("Proyecto ejemplo"));
    QCOMPARE(task2.sprintTitle(), std::nullopt);
    // The note texts are Spanish throughout, like the rest of the demo's content.
    const QStringList noteTexts{"Nota sintética de tarea", "Nota sintética de documento", "Nota sintética de sprint",
                                "Nota sintética de grupo"};
    // Four texts for five items: the loop covers task-2, doc-1, sprint-1 and group-1 in Flow
    // order, and the note of task-1 is left to the golden copy below.
    for (int i = 0; i < noteTexts.size(); ++i)
        QCOMPARE(w.workflowItems()[std::size_t(i)].noteText(), std::optional<QString>(noteTexts[i]));

    // A change to the seeded data or to what encodeWorkspace writes shows up here, and has to go
    // together with a new checked-in copy.
    DEMO_GOLDEN("fixtures/demo_workspace.json", QByteArray::fromStdString(jsonText(encodeWorkspace(w))));
}

void TestDemoWorkspace::signOutKeepsDataAndLoadsFlowOnce() {
    DemoRig rig;
    rig.signIn();
    const TaskItem created = DemoRig::run(rig.repo->createTask(TaskDraft{.title = "Nueva"}));
    // Replaces the five seeded items with one. If the second sign-in seeded the Flow again, the
    // five would come back and the last check would fail.
    rig.repo->setFixtureWorkflow({WorkflowRef("task", created.id())});
    DemoRig::run(rig.repo->logout());
    rig.signIn();

    const Workspace w = rig.workspace();
    QCOMPARE(taskById(w, created.id()).title(), QStringLiteral("Nueva"));
    QCOMPARE(std::count_if(w.documents().begin(), w.documents().end(),
                           [](const TaskDocument &d) { return d.id() == u"doc-1"; }),
             1);
    // Four notes of the Flow fixture, once each, beside the seed note.
    const Json summary = rig.repo->fixtureNoteSummary("demo-user", false);
    QCOMPARE(summary["resources"].size(), size_t(5));
    // A repeated load of the notes would raise a total to 2 while the number of resources stayed
    // at 5.
    for (const auto &[key, entry] : summary["resources"].items())
        QCOMPARE(entry["total"].get<int>(), 1);
    QCOMPARE(flowIds(w), QStringList{"task:" + created.id() + "/focus"});
}

void TestDemoWorkspace::instancesShareNothing() {
    DemoRig first;
    DemoRig second;
    first.signIn();
    second.signIn();
    DemoRig::run(first.repo->createTask(TaskDraft{.title = "Solo aquí"}));
    first.repo->createFixtureTag("T", "#111111", "task-1");
    QCOMPARE(first.workspace().tasks().size(), size_t(7));
    QCOMPARE(second.workspace().tasks().size(), size_t(6));
    // Ids count per instance: the second rig still gets the ids a fresh one gives, although the
    // first has already used up a task id and a tag id.
    QCOMPARE(DemoRig::run(second.repo->createTask(TaskDraft{.title = "B"})).id(), QStringLiteral("task-6"));
    QCOMPARE(second.repo->createFixtureTag("T", "#111111", "task-1").id(), QStringLiteral("tag-demo-3"));
}

void TestDemoWorkspace::sharedConfigMergesAndThemeReplaces() {
    DemoRig rig;
    rig.signIn();
    // Sends one of three settings. The other two in the expected text were there before, and a
    // save that replaced the whole configuration would have dropped them.
    DemoRig::run(rig.repo->saveSharedConfig(Json{{"defaultView", "calendar"}}));
    DemoRig::run(rig.repo->saveTheme(QStringLiteral("sepia")));
    const Workspace w = rig.workspace();
    QCOMPARE(jsonText(w.settingsConfig()),
             jsonText(Json{{"defaultView", "calendar"}, {"defaultCalendarViewMode", "calendar"},
                           {"urgencyDaysThreshold", 7}}));
    QCOMPARE(w.settingsTheme(), std::optional<QString>("sepia"));
}

void TestDemoWorkspace::groupDocumentTagsFollowTheSwitch() {
    DemoRig main;
    main.signIn();
    QCOMPARE(idsOf(DemoRig::run(main.repo->loadGroupDocumentTags("group-1"))), (QStringList{"tag-1", "tag-2"}));
    QCOMPARE(idsOf(DemoRig::run(main.repo->loadGroupDocumentTags("group-2"))), QStringList{});

    // A task window's instance keeps the switch off: its planning document has no tags.
    DemoRig window;
    // Signs in through login directly, because a rig that used signIn() gets the tags, as the
    // first one shows.
    DemoRig::run(window.repo->login("", ""));
    QCOMPARE(idsOf(DemoRig::run(window.repo->loadGroupDocumentTags("group-1"))), QStringList{});
}

void TestDemoWorkspace::trashedTaskKeepsCalendarAndFlowItem() {
    DemoRig rig;
    rig.signIn();
    // Trashing takes the task out of the task list, but its calendar entry and its Flow item stay,
    // the latter still in first place, and both change status to "trash".
    rig.repo->fixtureLifecycle("trash", "task-2");
    const Workspace w = rig.workspace();
    QVERIFY(std::none_of(w.tasks().begin(), w.tasks().end(), [](const TaskItem &t) { return t.id() == u"task-2"; }));
    const auto calendar = std::find_if(w.calendarItems().begin(), w.calendarItems().end(),
                                       [](const CalendarItem &c) { return c.id() == u"task-2"; });
    QVERIFY(calendar != w.calendarItems().end());
    QCOMPARE(calendar->status(), QStringLiteral("trash"));
    QCOMPARE(w.workflowItems()[0].id(), QStringLiteral("task-2"));
    QCOMPARE(w.workflowItems()[0].status(), std::optional<QString>("trash"));
}

void TestDemoWorkspace::reviewGrades_data() {
    QTest::addColumn<int>("grade");
    QTest::addColumn<bool>("due");
    QTest::addColumn<QString>("dueAt");
    // The empty text stands for no due date, which reviewGrades gets from value_or.
    QTest::newRow("0 again") << 0 << true << QString();
    QTest::newRow("1") << 1 << false << "2030-01-01T00:00:00.000Z";
    QTest::newRow("4") << 4 << false << "2030-01-01T00:00:00.000Z";
}

void TestDemoWorkspace::reviewGrades() {
    QFETCH(int, grade);
    QFETCH(bool, due);
    QFETCH(QString, dueAt);
    DemoRig rig;
    rig.signIn();
    DemoRig::run(rig.repo->reviewFlashcard(card("card-2"), grade));
    // Copied out, because the workspace is a temporary. card-2 is the second card, hence index 1.
    const FlashcardItem reviewed = rig.workspace().cards()[1];
    QCOMPARE(reviewed.due(), due);
    QCOMPARE(reviewed.dueAt().value_or(QString()), dueAt);
    QCOMPARE(reviewed.position(), std::optional<qint64>(1));

    // Grades run from 0 to 4, and one step outside either end is refused.
    DEMO_REFUSED(DemoRig::run(rig.repo->reviewFlashcard(card("card-1"), 5)), 400, "Invalid rating.");
    DEMO_REFUSED(DemoRig::run(rig.repo->reviewFlashcard(card("card-1"), -1)), 400, "Invalid rating.");
    DEMO_REFUSED(DemoRig::run(rig.repo->reviewFlashcard(card("nope"), 2)), 404, "Card not found.");
}

void TestDemoWorkspace::createdTagIdsNeverRepeat() {
    DemoRig rig;
    rig.signIn();
    const FocusTag first = rig.repo->createFixtureTag("Uno", "#111111", "task-1");
    QCOMPARE(first.id(), QStringLiteral("tag-demo-3"));
    QCOMPARE(first.userId(), std::optional<QString>("demo-user"));
    // A task takes the new tag; then the tag is deleted from the workspace.
    DemoRig::run(rig.repo->updateTask(taskById(rig.workspace(), "task-1"),
                                      TaskPatch(Json{{"tagIds", {"tag-1", first.id()}}})));
    std::vector<FocusTag> kept = rig.workspace().tags();
    // New tags go at the end of the list, so this drops the one just created.
    kept.pop_back();
    rig.repo->replaceFixtureTags(kept);

    // The next tag must not take the deleted tag's id, which the task still names.
    const FocusTag second = rig.repo->createFixtureTag("Dos", "#222222", "task-2");
    // Numbering by the tags present would give tag-demo-3 again here, as the list is back to two
    // entries.
    QVERIFY(second.id() != first.id());
    const FocusTag third = rig.repo->createFixtureTag("Tres", "#333333", "task-3");
    QCOMPARE(idsOf(rig.workspace().tags()), (QStringList{"tag-1", "tag-2", second.id(), third.id()}));
    QVERIFY(second.id() != third.id());

    // Nor an id brought in by a replace.
    rig.repo->replaceFixtureTags({FocusTag("tag-demo-6", "Seis", "#666666")});
    // The replace brought in number 6, so 7 follows.
    QCOMPARE(rig.repo->createFixtureTag("Siete", "#777777", "k").id(), QStringLiteral("tag-demo-7"));
}

void TestDemoWorkspace::pendingTagWaitsUnderItsKey() {
    DemoRig rig;
    // Asking for a pending tag needs no session: before the sign-in it gives nullopt, not a 401.
    QCOMPARE(rig.repo->consumeFixtureTag("task-1"), std::nullopt);
    rig.signIn();
    rig.repo->createFixtureTag("Uno", "#111111", "task-1");
    // A second tag under the same key takes the first one's place as the pending one; both stay in
    // the workspace, hence four tags at the end.
    const FocusTag second = rig.repo->createFixtureTag("Dos", "#222222", "task-1");
    QCOMPARE(rig.repo->pendingFixtureTag("task-1"), std::optional<FocusTag>(second));
    QCOMPARE(rig.repo->pendingFixtureTag("task-2"), std::nullopt);
    QCOMPARE(rig.repo->consumeFixtureTag("task-1"), std::optional<FocusTag>(second));
    QCOMPARE(rig.repo->consumeFixtureTag("task-1"), std::nullopt);
    QCOMPARE(rig.workspace().tags().size(), size_t(4));
}

void TestDemoWorkspace::replacingTagsKeepsTagsInUse() {
    DemoRig rig;
    rig.signIn();
    // Leaves out tag-2, which the planning document and task-2 both carry. The document loses it,
    // while the task keeps it.
    rig.repo->replaceFixtureTags({FocusTag("tag-1", "Desarrollo", "#7c3aed", QStringLiteral("demo-user"))});
    const Workspace w = rig.workspace();
    QCOMPARE(idsOf(w.tags()), QStringList{"tag-1"});
    const TaskDocument *document = planningDocument(w);
    QVERIFY(document);
    QCOMPARE(document->tagIds(), std::optional<QStringList>(QStringList{"tag-1"}));
    QCOMPARE(document->linkedGroupIds(), QStringList{"group-1"});
    QCOMPARE(document->title(), QStringLiteral("Notas de planificación"));
    // Tasks keep the ids of deleted tags.
    QCOMPARE(taskById(w, "task-2").tagIds(), QStringList{"tag-2"});
}

void TestDemoWorkspace::flowOrderAndSections() {
    DemoRig rig;
    rig.signIn();
    std::vector<WorkflowRef> order = rig.repo->fixtureWorkflow();
    std::reverse(order.begin(), order.end());
    // A reference whose record is gone gives no item.
    order.emplace_back("group", "missing");
    rig.repo->setFixtureWorkflow(order);
    // Names a section for the sprint alone; the other items stay in "focus".
    rig.repo->setFixtureWorkflowSections({{WorkflowRef("sprint", "sprint-1"), QStringLiteral("watch")}});
    QCOMPARE(flowIds(rig.workspace()), (QStringList{"task:task-1/focus", "group:group-1/focus",
                                                    "sprint:sprint-1/watch", "document:doc-1/focus",
                                                    "task:task-2/focus"}));
    QCOMPARE(rig.repo->fixtureWorkflowSections().size(), 1);
    // Five seeded references plus the one without a record: it gives no item in the workspace but
    // stays in the stored order.
    QCOMPARE(rig.repo->fixtureWorkflow().size(), size_t(6));
}

// Runs the cases with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDemoWorkspace)
#include "tst_demo_workspace.moc"
