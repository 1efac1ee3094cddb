// The tag and assignee pickers over the demo workspace: searching, the create row, Enter on an
// exact match, tags missing from the catalog, unknown tag lists, and the assignee trigger and menu.

#include "task_tools_rig.h"

#include "app/presentation/task_tools/task_assignee_picker.h"
#include "app/presentation/task_tools/task_tag_picker.h"
#include "app/state/task_tools/task_assignees.h"
#include "app/state/task_tools/task_tags.h"
#include "app/models/json_read.h"
#include "app/models/task_draft.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_toggle.h"

#include "ui/ui_test_env.h"

#include <QLabel>
#include <QLineEdit>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Adds a small tag catalog and ways to change tasks to the demo rig. Pickers are built after the
// tasks are set up, and tests wait with settleUntil() before they read a result.
struct PickerRig : DemoToolsRig {
    UiTestEnv ui;
    // Holds the busy reports of a picker from tagPicker() in the order they came, so a save can be
    // checked to begin with true and end with false.
    QList<bool> busyCalls;

    PickerRig() {
        const std::vector<FocusTag> tags{
            FocusTag(QStringLiteral("tag-1"), QStringLiteral("Desarrollo"), QStringLiteral("#7c3aed"), user()),
            FocusTag(QStringLiteral("tag-u"), QStringLiteral("Urgent"), QStringLiteral("#ef4444"), user()),
            FocusTag(QStringLiteral("tag-v"), QStringLiteral("urgency"), QStringLiteral("not a colour"), user())};
        // The repository and the controller get the same list, so that what is loaded and what is
        // shown agree from the start.
        repo->replaceFixtureTags(tags);
        controller->m_data.tags = tags;
    }
    QString user() const { return controller->user()->id(); }
    // The picker belongs to the root. The wait for loading can run out, so a test that depends on
    // it checks loaded() itself.
    TaskTagPicker *tagPicker(const QString &taskId) {
        auto *picker = new TaskTagPicker(controller.get(), taskId, [this](bool busy) { busyCalls << busy; }, true,
                                         ui.root.get());
        picker->resize(400, 200);
        settleUntil([picker] { return picker->loaded(); });
        return picker;
    }
    // Checks before each round and gives up after 50 without reporting it. The caller has to check
    // the result, or a condition that never came true would go unnoticed.
    void settleUntil(const std::function<bool()> &done) {
        for (int i = 0; i < 50 && !done(); ++i)
            ui.settle();
    }
    // Sets the assignees in the demo's store and shows the workspace it then has.
    void assign(const QString &id, const QStringList &ids) {
        // The patch names only the assignees, and it goes straight to the repository, past the
        // controller.
        Json patch = Json::object();
        patch["assigneeUserIds"] = jsonread::textList(ids);
        auto write = repo->updateTask(task(id), TaskPatch(patch));
        // The write has to finish before the load starts, or the controller could be given the old
        // assignees.
        waitResult(write);
        auto load = repo->loadWorkspace();
        TaskPeek::apply(*controller, waitResult(load));
    }
    // Changes only the controller's copy, by rebuilding the task from its edited fields. The
    // repository keeps the old task, so a reload as in assign() would undo the change. An unknown
    // id changes nothing.
    void setTask(const QString &id, const std::function<void(TaskItem::Fields &)> &change) {
        std::vector<TaskItem> tasks(controller->tasks().begin(), controller->tasks().end());
        for (TaskItem &t : tasks) {
            if (t.id() == id) {
                TaskItem::Fields f = t.fields();
                change(f);
                t = TaskItem(std::move(f));
            }
        }
        controller->m_data.tasks = tasks;
    }
};

// Keeps the order, so comparing names also checks how the matches are sorted.
QStringList names(const std::vector<FocusTag> &tags) {
    QStringList out;
    for (const FocusTag &tag : tags)
        out << tag.name();
    return out;
}

} // namespace

class TestTaskPickers : public QObject {
    Q_OBJECT
private slots:
    void searchShowsMatchesAndACreateRowAndEnterTogglesAnExactMatch() {
        PickerRig rig;
        TaskTagPicker *picker = rig.tagPicker(QStringLiteral("task-1"));
        QVERIFY(picker->loaded());
        QVERIFY(picker->interactive());

        picker->search()->setText(QStringLiteral("urg"));
        QVERIFY(picker->isListOpen());
        // Case is ignored, so "urg" finds both "Urgent" and "urgency" but not "Desarrollo".
        QCOMPARE(names(picker->matches()), (QStringList{"Urgent", "urgency"}));
        QVERIFY(picker->canCreate());
        const auto rows = picker->listRows();
        // Two matches and the create row, which comes last; it is offered because no tag is called
        // exactly "urg".
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[2].first, QStringLiteral("tag-create-row"));
        QCOMPARE(rows[2].second, QStringLiteral("Create “urg”"));

        // The space at the end and the case don't count, so this is the exact name of "Urgent" and
        // there is nothing to create.
        picker->search()->setText(QStringLiteral("urgent "));
        QCOMPARE(names(picker->matches()), QStringList{"Urgent"});
        QVERIFY(!picker->canCreate());
        picker->submitSearch();
        // The field is emptied at once, before the save has finished.
        QVERIFY(picker->search()->text().isEmpty());
        // Waits for the picker to be idle and for the task to hold two tags, as either alone could
        // be true too early.
        rig.settleUntil([&] { return !picker->busy() && rig.task("task-1").tagIds().size() == 2; });
        QCOMPARE(rig.task("task-1").tagIds(), (QStringList{"tag-1", "tag-u"}));
        QVERIFY(!picker->unsaved());
        // value(0) gives false on an empty list, so this check fails cleanly and also makes sure
        // that last() below has an entry to read.
        QCOMPARE(rig.busyCalls.value(0), true);
        QCOMPARE(rig.busyCalls.last(), false);

        // Enter on the exact name of a chosen tag takes it away again.
        rig.settleUntil([&] { return picker->interactive(); });
        // The tag is now chosen, so the same exact match removes it; the capitals show again that
        // case is ignored.
        picker->search()->setText(QStringLiteral("URGENT"));
        picker->submitSearch();
        rig.settleUntil([&] { return !picker->busy() && rig.task("task-1").tagIds().size() == 1; });
        QCOMPARE(rig.task("task-1").tagIds(), QStringList{"tag-1"});
    }

    void enterWithANewNameCreatesTheTagAndSavesIt() {
        PickerRig rig;
        TaskTagPicker *picker = rig.tagPicker(QStringLiteral("task-1"));
        // No tag has this name, so Enter takes the way of the create row.
        picker->search()->setText(QStringLiteral("New"));
        picker->submitSearch();
        rig.settleUntil([&] { return !picker->busy() && rig.task("task-1").tagIds().size() == 2; });
        // The new id can't be known beforehand. It is read as the second tag, after tag-1, and is
        // empty if there is none.
        const QString id = rig.task("task-1").tagIds().value(1);
        QVERIFY(!id.isEmpty());
        const auto made = std::find_if(rig.controller->tags().begin(), rig.controller->tags().end(),
                                       [&](const FocusTag &t) { return t.id() == id; });
        QVERIFY(made != rig.controller->tags().end());
        QCOMPARE(made->name(), QStringLiteral("New"));
        // The user picks no colour here, so it must come from the picker's own palette.
        QVERIFY(TaskTagPicker::tagColors().contains(made->color()));
        QVERIFY(picker->search()->text().isEmpty());
        QVERIFY(!picker->editor()->hasConfirmedTagPending());
    }

    void tagsMissingFromTheCatalogAndUnknownTagLists() {
        PickerRig rig;
        rig.setTask(QStringLiteral("task-1"), [](TaskItem::Fields &f) { f.tagIds = {"tag-1", "gone"}; });
        TaskTagPicker *picker = rig.tagPicker(QStringLiteral("task-1"));
        QCOMPARE(picker->unavailableIds(), QStringList{"gone"});
        QCOMPARE(picker->listedUnavailable(), QStringList{"gone"});
        // The search matches the wording shown for a missing tag, not its id: "gone" doesn't
        // contain "unav".
        picker->search()->setText(QStringLiteral("UNAV"));
        QCOMPARE(picker->listedUnavailable(), QStringList{"gone"});
        picker->search()->setText(QStringLiteral("urg"));
        QVERIFY(picker->listedUnavailable().isEmpty());
        // The search filters only the list; the chip of the missing tag stays in the field.
        QVERIFY(picker->findChild<QWidget *>(QStringLiteral("tag-chip-unavailable")));
        // Text that isn't a colour falls back to a grey with 0x73 in each channel.
        QCOMPARE(TaskTagPicker::tagColor(QStringLiteral("not a colour")), QColor(0x73, 0x73, 0x73));
        QCOMPARE(TaskTagPicker::tagColor(QStringLiteral("#ef4444")), QColor(0xef, 0x44, 0x44));

        rig.setTask(QStringLiteral("task-2"), [](TaskItem::Fields &f) { f.tagIdsKnown = false; });
        auto *unknown = new TaskTagPicker(rig.controller.get(), QStringLiteral("task-2"), {}, true, rig.ui.root.get());
        rig.ui.settle();
        // isHidden() reads the widget's own flag, so it works even if the window was never shown.
        QVERIFY(!unknown->findChild<QLabel *>(QStringLiteral("tags-unavailable"))->isHidden());
        // The box around the field is hidden, not just the field, so no tags can be edited while
        // the list is unknown.
        QVERIFY(unknown->findChild<QWidget *>(QStringLiteral("tag-field"))->parentWidget()->isHidden());
    }

    void assigneeTriggerAndMenuRows() {
        PickerRig rig;
        const QString me = rig.user();
        // Two people the workspace knows and, between them, one it doesn't.
        rig.assign(QStringLiteral("task-1"), {QStringLiteral("demo-rocio"), QStringLiteral("ghost"), me});
        auto *picker = new TaskAssigneePicker(rig.controller.get(), QStringLiteral("task-1"), {}, rig.ui.root.get());
        rig.settleUntil([picker] { return picker->loaded(); });
        QVERIFY(picker->interactive());
        QCOMPARE(picker->tooltip(), QStringLiteral("Select assignees"));
        // Candidates come in their own order: the demo user first.
        QCOMPARE(picker->avatarIds(), (QStringList{me, "demo-rocio"}));
        // The header counts the stored ids, "ghost" included, so it says 3 beside two avatars.
        QCOMPARE(picker->header(), QStringLiteral("3 selected"));
        QList<TaskAssigneePicker::Row> rows = picker->rows();
        // The unavailable assignee comes first, followed by the three people who can be chosen.
        QCOMPARE(rows.size(), 4);
        QVERIFY(rows[0].unavailable);
        QCOMPARE(rows[0].title, QStringLiteral("Assignee unavailable"));
        picker->search()->setText(QStringLiteral("unav"));
        QCOMPARE(picker->rows().size(), 1);
        // A person who can be chosen but isn't assigned, so the row is there without a tick.
        picker->search()->setText(QStringLiteral("mateo"));
        rows = picker->rows();
        QCOMPARE(rows.size(), 1);
        QVERIFY(!rows[0].ticked);

        // Unticking the unknown person saves the rest.
        picker->search()->setText(QString());
        picker->tapRow(QStringLiteral("ghost"));
        rig.settleUntil([&] { return !picker->busy() && rig.task("task-1").assigneeUserIds().size() == 2; });
        // The stored order is kept, with Rocio first, while the label below follows the order of
        // the candidates and starts with the demo user.
        QCOMPARE(rig.task("task-1").assigneeUserIds(), (QStringList{"demo-rocio", me}));
        rig.settleUntil([&] { return picker->interactive(); });
        QCOMPARE(picker->label(), QStringLiteral("%1, Rocio Paredes").arg(picker->people()[0].name()));

        // Nothing selected: no avatars, "0 selected", and the menu opens with its search focused.
        picker->clear();
        rig.settleUntil([&] { return !picker->busy() && rig.task("task-1").assigneeUserIds().isEmpty(); });
        rig.settleUntil([&] { return picker->interactive(); });
        QCOMPARE(picker->label(), QStringLiteral("No assignee"));
        QCOMPARE(picker->header(), QStringLiteral("0 selected"));
        QVERIFY(picker->avatarIds().isEmpty());
        // Keyboard focus needs a shown window, so the root is shown before the menu opens.
        QVERIFY(rig.ui.showRoot());
        picker->toggleMenu();
        rig.ui.advanceMs(400);
        QVERIFY(picker->isMenuOpen());
        auto *search = picker->menuPage()->findChild<MvTextField *>(QStringLiteral("assignee-search"));
        QVERIFY(search);
        QVERIFY(search->hasFieldFocus());

        // Every person's row has a tick box, empty while nobody is chosen; a click on a box
        // (the row takes it) ticks that person, and the box then shows it.
        QList<MvCheckbox *> boxes = picker->menuPage()->findChildren<MvCheckbox *>(QStringLiteral("picker-row-box"));
        // "ghost" is no longer assigned, so only the real candidates have rows, one box each.
        QCOMPARE(boxes.size(), picker->rows().size());
        for (MvCheckbox *box : boxes)
            QVERIFY(!box->value());
        MvCheckbox *first = boxes.first();
        // The click goes to the window at this point and not to the box itself, so Qt decides
        // which widget receives it, as with a real mouse.
        const QPoint at = first->mapTo(rig.ui.root.get(), first->rect().center());
        QTest::mouseClick(rig.ui.root->windowHandle(), Qt::LeftButton, {}, at);
        rig.settleUntil([&] { return !picker->busy() && rig.task("task-1").assigneeUserIds().size() == 1; });
        rig.settleUntil([&] { return picker->interactive(); });
        // Fetched again because the rows may have been rebuilt after the save, which would leave
        // the old pointers invalid.
        boxes = picker->menuPage()->findChildren<MvCheckbox *>(QStringLiteral("picker-row-box"));
        int ticked = 0;
        for (MvCheckbox *box : boxes)
            ticked += box->value() ? 1 : 0;
        QCOMPARE(ticked, 1);
    }

    void initialsTakeTwoWords() {
        // Extra spaces are skipped and only the first two words count: "ana" and "maría" give
        // "AM", and "lópez" is left out.
        QCOMPARE(TaskAssigneePicker::initials(FocusAssignee("a", "  ana  maría lópez ")), QStringLiteral("AM"));
        // With an empty name the address is used; it is a single word, so there is one letter.
        QCOMPARE(TaskAssigneePicker::initials(FocusAssignee("b", "", "zoe@x.io")), QStringLiteral("Z"));
    }
};

QTEST_MAIN(TestTaskPickers)
#include "tst_task_pickers.moc"
