// The focus board's reckoning: which columns a group gets and which tasks they hold, the drop rule
// and what a drop sends, the board's width arithmetic, progress, the values of a card, the move of a
// selection to a sprint, and the scrolling of a board too wide for its window.

#include "app/core/fake_clock.h"
#include "app/data/workspace_codec.h"
#include "app/l10n/app_localizations.h"
#include "app/models/workspace.h"
#include "app/presentation/focus/focus_model.h"
#include "app/presentation/focus/focus_scroll.h"
#include "app/taskwindow/task_window_mirror.h"
#include "app/ui/mv_environment.h"
#include "app/ui/zidurez_palette.h"

#include "state/structure_rig.h"

#include <QScrollBar>
#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Id of the group most tests work in. task() writes the same id as a plain literal, so the two
// must change together or the tasks drop out of the group under test.
const QString kG = QStringLiteral("g");

// Builds the task from a JSON row, the form in which the model reads it, so a test can set any
// field without a setter. Keys in extra go in last and replace the group or status set just before
// them.
TaskItem task(const QString &id, const QString &status, Json extra = Json::object()) {
    Json row = taskRow(id, "Task " + id).toJson();
    row["groupId"] = "g";
    row["status"] = status.toStdString();
    for (auto it = extra.begin(); it != extra.end(); ++it) row[it.key()] = it.value();
    return TaskItem::fromJson(row);
}

// The name falls back to the id, so a test has to pass one only where names decide, as with two
// statuses of equal order. The owner defaults to u1, the owner given to group g.
CustomStatus status(const char *id, const char *category, qint64 order, bool isDefault = false,
                    const char *owner = "u1", const char *name = nullptr) {
    return CustomStatus::fromJson(Json{{"id", id}, {"userId", owner}, {"name", name ? name : id},
                                       {"category", category}, {"isDefault", isDefault}, {"order", order}});
}

QStringList keys(const std::vector<FocusCol> &cols) {
    QStringList out;
    for (const FocusCol &c : cols) out << c.key;
    return out;
}

// Group g of u1 with custom statuses split on, sprints a and b, and editable tasks.
struct Rig {
    // Owns the controller that c() hands out by reference, so a reference or column source taken
    // from a Rig must not outlive it.
    StructureRig rig;
    StructureController &c() { return *rig.c; }

    // With split false, group g keeps one column per category whatever custom statuses exist.
    // Group h is there so that a test can put a task outside g.
    explicit Rig(bool split = true) {
        rig.activate();
        rig.showGroups({groupAt(kG, 0, 0, QStringLiteral("u1"), Json{{"focusSubcategoriesEnabled", split}}),
                        groupAt(QStringLiteral("h"), 0, 1)});
        rig.grant({kG, QStringLiteral("h")}, {QStringLiteral("a"), QStringLiteral("b")});
        // The sprints go straight into the controller's data, without a request. Their names come
        // out as "Sprint a" and "Sprint b" in the header and message tests.
        c().m_data.sprints = std::vector<Sprint>{sprintIn(QStringLiteral("a"), kG, 0), sprintIn(QStringLiteral("b"), kG, 1)};
    }
    // Gives each task an entry that allows editing and replaces one already held for the same id.
    // A test that wants a task locked must therefore insert its own entry after this call, as
    // dropRule and moveWithARefusal do.
    void setTasks(std::vector<TaskItem> tasks) {
        for (const TaskItem &t : tasks)
            c().m_access.taskCapabilities.insert(t.id(), Json{{"id", t.id().toStdString()}, {"canEdit", true}});
        // The move comes last because the loop above still reads the ids from the vector.
        c().m_data.tasks = std::move(tasks);
    }
    // Index 0 is g because the constructor shows it before h. The group is read from the
    // controller at each call, not kept.
    std::optional<TaskGroup> group() const { return rig.c->groups().at(0); }
    // The columns are worked out anew at each call, so a change to the custom statuses shows up in
    // the next one.
    std::vector<FocusCol> cols() { return focusCols(c(), ZidurezPalette{}, group()); }
    // Returns a copy of the column with this key from a freshly built list, which dies when the
    // loop ends.
    FocusCol col(const QString &key) {
        for (const FocusCol &col : cols()) {
            if (col.key == key) return col;
        }
        // qFatal does not return, so no value is needed after it. A mistyped key aborts the whole
        // test program, not just the running test.
        qFatal("no column");
    }
};

} // namespace

// Qt Test runs the private slots one after another, and a slot whose name ends in _data supplies
// the rows for the slot with the same name before it. Tests that need a board make their own Rig,
// so a status or right changed in one is not seen in the next.
class TestFocusModel : public QObject {
    Q_OBJECT

private slots:
    void columnsWithoutSplitting() {
        Rig rig(false);
        // The custom status belongs to a category of the board, yet with splitting off it must not
        // produce a column p1.
        rig.c().m_data.customStatuses = std::vector<CustomStatus>{status("p1", "pending", 1)};
        QCOMPARE(keys(rig.cols()), (QStringList{"pending", "in_progress", "completed"}));
        const std::vector<FocusCol> cols = rig.cols();
        QCOMPARE(cols[0].label, QStringLiteral("Pending"));
        // A column for a whole category is its own default and carries no custom status id.
        QVERIFY(cols[1].isDefault && !cols[1].customStatusId);
    }

    // p1 and p2 go by order 1 and 2; pa and pz tie at 5, and Alpha comes before Zeta. The status
    // "other" has order 0 and would lead the list, but it belongs to u9 and not to the group's
    // owner. Categories without custom statuses keep their single column.
    void columnsOrderedByOrderThenName() {
        Rig rig;
        rig.c().m_data.customStatuses = std::vector<CustomStatus>{
            status("p2", "pending", 2), status("p1", "pending", 1), status("pz", "pending", 5, false, "u1", "Zeta"),
            status("pa", "pending", 5, false, "u1", "Alpha"), status("other", "pending", 0, false, "u9")};
        QCOMPARE(keys(rig.cols()), (QStringList{"p1", "p2", "pa", "pz", "in_progress", "completed"}));
        // No status marked as default: the first one collects the rest.
        QVERIFY(rig.cols()[0].isDefault);
        QVERIFY(!rig.cols()[1].isDefault);
    }

    // Which column holds a task, by status and custom status.
    void membership_data() {
        QTest::addColumn<QString>("taskStatus");
        QTest::addColumn<QString>("custom");
        QTest::addColumn<QString>("column");
        QTest::newRow("no custom status") << "pending" << "" << "pd";
        QTest::newRow("own status") << "pending" << "px" << "px";
        QTest::newRow("default by id") << "pending" << "pd" << "pd";
        // ip exists but belongs to in_progress, so it cannot place a pending task; the task falls
        // to the default column of its own category.
        QTest::newRow("status of another category") << "pending" << "ip" << "pd";
        // No status has the id "gone", so a task that still points to it stays visible in the
        // default column.
        QTest::newRow("deleted status") << "pending" << "gone" << "pd";
        // No custom status is defined for completed, so the whole category is one column and the
        // task's custom id plays no part.
        QTest::newRow("whole category column") << "completed" << "px" << "completed";
        // The category has no column on the board, so the task is expected in none of them.
        QTest::newRow("unknown category") << "blocked" << "" << "";
    }
    void membership() {
        QFETCH(QString, taskStatus);
        QFETCH(QString, custom);
        QFETCH(QString, column);
        Rig rig;
        rig.c().m_data.customStatuses = std::vector<CustomStatus>{
            status("px", "pending", 2), status("pd", "pending", 1, true), status("ip", "in_progress", 1)};
        Json extra = Json::object();
        if (!custom.isEmpty()) extra["customStatusId"] = custom.toStdString();
        const TaskItem t = task(QStringLiteral("t"), taskStatus, extra);
        const std::vector<FocusCol> cols = rig.cols();
        // Gathers every column that claims the task instead of stopping at the first, so a task
        // shown in two columns fails the comparison as well.
        QStringList holders;
        for (const FocusCol &c : cols) {
            if (focusColHolds(cols, c, t)) holders << c.key;
        }
        QCOMPARE(holders, column.isEmpty() ? QStringList{} : QStringList{column});
    }

    void dropSendsTheRightStatus() {
        Rig rig;
        rig.c().m_data.customStatuses = std::vector<CustomStatus>{status("pd", "pending", 1, true),
                                                                  status("px", "pending", 2)};
        rig.setTasks({task(QStringLiteral("t1"), QStringLiteral("in_progress")),
                      task(QStringLiteral("t2"), QStringLiteral("pending"), Json{{"customStatusId", "px"}})});
        // The default column stands for "no custom status", so it yields no id although it was
        // built from pd. Only px, which is not the default, yields its own id.
        QCOMPARE(focusColStatusId(rig.c(), rig.col(QStringLiteral("pd"))), std::nullopt);
        QCOMPARE(focusColStatusId(rig.c(), rig.col(QStringLiteral("px"))), std::optional<QString>(QStringLiteral("px")));

        // Dropping t2 on the column it is in sends nothing.
        QVERIFY(!focusDropStatus(rig.c(), kG, QStringLiteral("t2"), rig.col(QStringLiteral("px"))));
        // An id that matches no task sends nothing either.
        QVERIFY(!focusDropStatus(rig.c(), kG, QStringLiteral("missing"), rig.col(QStringLiteral("pd"))));
        QVERIFY(focusDropStatus(rig.c(), kG, QStringLiteral("t1"), rig.col(QStringLiteral("pd"))));
        // The write completes through the event loop, so the check is retried until the new status
        // arrives. The custom status below can then be read directly.
        QTRY_COMPARE(rig.c().tasks().at(0).status(), QStringLiteral("pending"));
        QCOMPARE(rig.c().tasks().at(0).customStatusId(), std::nullopt);
    }

    void dropRule() {
        Rig rig(false);
        TaskItem other = task(QStringLiteral("other"), QStringLiteral("pending"));
        // The row is rebuilt with another group, which makes this task differ from t1 only in its
        // id and group.
        Json otherRow = other.toJson();
        otherRow["groupId"] = "h";
        rig.setTasks({task(QStringLiteral("t1"), QStringLiteral("pending")), TaskItem::fromJson(otherRow),
                      task(QStringLiteral("locked"), QStringLiteral("pending")),
                      task(QStringLiteral("narrow"), QStringLiteral("pending"),
                           Json{{"stateCapabilities", Json{{"enabled", true}, {"allowed", Json::array({"pending"})}}}})});
        // Has to follow setTasks, which has just marked this task as editable.
        rig.c().m_access.taskCapabilities.insert(QStringLiteral("locked"), Json{{"id", "locked"}, {"canEdit", false}});
        const FocusCol done = rig.col(QStringLiteral("completed"));
        QVERIFY(focusCanDrop(rig.c(), kG, QStringLiteral("t1"), done));
        // Its own column passes; the drop there sends nothing.
        QVERIFY(focusCanDrop(rig.c(), kG, QStringLiteral("t1"), rig.col(QStringLiteral("pending"))));
        QVERIFY(!focusCanDrop(rig.c(), kG, QStringLiteral("other"), done));
        // Without a current group nothing can be dropped, not even a task that passes with g.
        QVERIFY(!focusCanDrop(rig.c(), std::nullopt, QStringLiteral("t1"), done));
        QVERIFY(!focusCanDrop(rig.c(), kG, QStringLiteral("locked"), done));
        QVERIFY(!focusCanDrop(rig.c(), kG, QStringLiteral("gone"), done));
        // This task may be edited, but its allowed states list only pending, so the completed
        // column refuses it.
        QVERIFY(!focusCanDrop(rig.c(), kG, QStringLiteral("narrow"), done));
        // A task whose write is in flight cannot be dropped.
        auto &pending = const_cast<QSet<QString> &>(rig.c().pendingTaskWrites());
        // Only the marker is set, with no request behind it. Task and column are the same as in
        // the accepted case above, so the refusal can come only from the marker.
        pending.insert(QStringLiteral("t1"));
        QVERIFY(!focusCanDrop(rig.c(), kG, QStringLiteral("t1"), done));
        pending.remove(QStringLiteral("t1"));
    }

    // In a task window a column takes only the window's own task, and only with the right to edit it.
    void dropRuleInATaskWindow_data() {
        QTest::addColumn<QString>("taskId");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("own task") << "t1" << true << true;
        QTest::newRow("another task of the group") << "t2" << true << false;
        QTest::newRow("own task without the edit right") << "t1" << false << false;
    }
    void dropRuleInATaskWindow() {
        QFETCH(QString, taskId);
        QFETCH(bool, edit);
        QFETCH(bool, accepted);
        // Declared before the mirror, which gets a pointer to it, so that the clock is destroyed
        // after the mirror.
        FakeClock clock;
        TaskWindowMirror::Parts parts;
        parts.taskId = QStringLiteral("t1");
        parts.windowId = QStringLiteral("1");
        parts.clock = &clock;
        TaskWindowMirror mirror(std::move(parts));
        Workspace::Fields fields;
        fields.tasks = {task(QStringLiteral("t1"), QStringLiteral("pending")), task(QStringLiteral("t2"), QStringLiteral("pending"))};
        fields.groups = {groupAt(kG, 0, 0)};
        // The snapshot brings the user, the edit right and the workspace together; the rows of the
        // table vary only the edit right and the task asked about.
        mirror.applySnapshot(Json{{"epoch", 1},
                                  {"user", Json{{"id", "u1"}, {"name", "Ana"}}},
                                  {"caps", Json{{"edit", edit}}},
                                  {"workspace", encodeWorkspace(Workspace(std::move(fields)))}});
        // Makes sure t2 has reached the mirror. Otherwise its refusal could simply mean an unknown
        // task.
        QCOMPARE(int(mirror.tasks().size()), 2);
        const std::vector<FocusCol> cols = focusCols(mirror, ZidurezPalette{}, mirror.groups().at(0));
        // The last column is completed while both tasks are pending, so an accepted drop is a real
        // change of status.
        QCOMPARE(focusCanDrop(mirror, kG, taskId, cols.back()), accepted);
        mirror.dispose();
    }

    void boardWidth() {
        // 4 × 200 + 3 × 14 = 842 fits 1000 in a window of 1280 or more.
        FocusBoardGeometry wide = focusBoardGeometry(4, 1000, 1400);
        QVERIFY(wide.fits);
        // When all columns fit, they share the full width less the three gaps: (1000 − 42) / 4 =
        // 239.5.
        QCOMPARE(wide.columnWidth, (1000.0 - 42) / 4);
        // At 1100 the minimum is 280: 4 × 280 + 42 > 1000, three in view of (1000 − 28) / 3.
        FocusBoardGeometry narrow = focusBoardGeometry(4, 1000, 1100);
        QVERIFY(!narrow.fits);
        QCOMPARE(narrow.inView, 3);
        QCOMPARE(narrow.columnWidth, 324.0);
        // The step is the distance between two column starts, the width plus one gap: 324 + 14 =
        // 338.
        QCOMPARE(narrow.step, 338.0);
        // However little room there is, at least one column counts as in view, so a width is never
        // divided by zero columns.
        QCOMPARE(focusBoardGeometry(5, 200, 700).inView, 1);

        // The flag costs the toolbar 260 of its width, which makes the same window narrow with it
        // and wide without it.
        QVERIFY(focusToolbarNarrow(1100, true));   // 1100 − 40 − 260 = 800
        QVERIFY(!focusToolbarNarrow(1100, false)); // 1060
        QVERIFY(focusToolbarNarrow(600, false));
    }

    void progressAndHeader() {
        Rig rig;
        QCOMPARE(focusHeaderLine(rig.c(), rig.group(), std::nullopt, rig.c().tasks()), QStringLiteral("Group g · 0 of 0 completed"));
        // An empty group has nothing to divide by; both figures must come out as zero.
        QCOMPARE(focusProgress(kG, {}).percent(), 0);
        QCOMPARE(focusProgress(kG, {}).ratio(), 0.0);
        rig.setTasks({task(QStringLiteral("t1"), QStringLiteral("completed"), Json{{"sprintId", "a"}}),
                      task(QStringLiteral("t2"), QStringLiteral("pending")),
                      task(QStringLiteral("t3"), QStringLiteral("pending"))});
        // One of three is 33.3…, shown as 33.
        QCOMPARE(focusProgress(kG, rig.c().tasks()).percent(), 33);
        {
            // The figure is the group's progress units (each subtask of a task with subtasks);
            // the counts are tasks; a trashed task is in neither.
            const Json subtasks = Json::array({Json{{"id", "s1"}, {"title", "a"}, {"status", "completed"}},
                                               Json{{"id", "s2"}, {"title", "b"}, {"status", "pending"}}});
            const std::vector<TaskItem> tasks{task(QStringLiteral("t1"), QStringLiteral("completed")),
                                              task(QStringLiteral("t2"), QStringLiteral("pending")),
                                              task(QStringLiteral("t3"), QStringLiteral("pending"), Json{{"subtasks", subtasks}}),
                                              task(QStringLiteral("t4"), QStringLiteral("trash"))};
            // Units: t1 gives one, done; t2 gives one, open; t3 gives its two subtasks, one of
            // them done. That is 2 of 4, or 50 percent, while the task counts say 1 of 3.
            const FocusProgress mixed = focusProgress(kG, tasks);
            QCOMPARE(mixed.percent(), 50);
            QCOMPARE(mixed.ratio(), 0.5);
            QCOMPARE(mixed.completed, 1);
            QCOMPARE(mixed.total, 3);
        }
        // The sprint only adds its name to the line. The counts follow the list passed in: just t1
        // is in sprint a, yet the line says 1 of 3.
        QCOMPARE(focusHeaderLine(rig.c(), rig.group(), QStringLiteral("a"), focusGroupTasks(rig.c(), kG)),
                 QStringLiteral("Group g · Sprint a · 1 of 3 completed"));
        // A sprint id that cannot be found leaves its part out of the line.
        QCOMPARE(focusHeaderLine(rig.c(), rig.group(), QStringLiteral("unknown"), rig.c().tasks()), QStringLiteral("Group g · 1 of 3 completed"));
    }

    void cardValues() {
        Rig rig;
        std::vector<FocusTag> tags;
        for (const char *id : {"k1", "k2", "k3", "k4", "k5"}) tags.emplace_back(id, QString::fromLatin1(id), "#336699");
        rig.c().m_data.tags = tags;
        // Six tag ids, of which "missing" matches no tag. The other five split into three shown
        // and two more, so an unknown tag is not counted in the rest.
        const TaskItem tagged = task(QStringLiteral("t1"), QStringLiteral("pending"),
                                     Json{{"tagIds", Json::array({"k1", "missing", "k2", "k3", "k4", "k5"})},
                                          {"sprintId", "gone"},
                                          {"dueDate", "2026-03-09"},
                                          {"urgency", "medium"},
                                          {"assigneeUserIds", Json::array({"x"})},
                                          {"assignees", Json::array({Json{{"id", "x"}, {"name", ""}, {"email", "zoe@x.io"}}})}});
        FocusCardValues v = focusCardValues(rig.c(), tagged, std::nullopt, QStringLiteral("2026-03-10"));
        QCOMPARE(int(v.shownTags.size()), 3);
        QCOMPARE(v.moreTags, 2);
        QVERIFY(!v.sprintChip); // a deleted sprint shows no chip
        // Due on the 9th with today passed in as the 10th. Passing the day keeps the result
        // independent of the real date.
        QVERIFY(v.overdue);
        QVERIFY(!v.urgent);
        // The name is blank, so the initial comes from the email, in upper case.
        QCOMPARE(focusAssigneeInitial(*v.firstAssignee), QStringLiteral("Z"));
        // With neither name nor email to go by, the initial is a question mark and not the first
        // letter of the id.
        QCOMPARE(focusAssigneeInitial(FocusAssignee(QStringLiteral("y"))), QStringLiteral("?"));

        const TaskItem done = task(QStringLiteral("t2"), QStringLiteral("completed"),
                                   Json{{"dueDate", "2026-03-09"}, {"urgency", "critical"}, {"sprintId", "a"}});
        v = focusCardValues(rig.c(), done, std::nullopt, QStringLiteral("2026-03-10"));
        // The due date has passed here too, but a completed task is not overdue. Its urgency still
        // shows.
        QVERIFY(!v.overdue);
        QVERIFY(v.urgent);
        QCOMPARE(v.sprintChip, std::optional<QString>(QStringLiteral("Sprint a")));
        // On a board already filtered to sprint a, the chip would repeat the filter, so the card
        // leaves it out.
        QVERIFY(!focusCardValues(rig.c(), done, QStringLiteral("a"), QStringLiteral("2026-03-10")).sprintChip);
    }

    void notePreview() {
        Rig rig;
        const auto l10n = appLocalizationsFor(Language::english);
        const TaskItem t = task(QStringLiteral("t1"), QStringLiteral("pending"));
        // No workflow item exists for the task yet, so there is no preview.
        QVERIFY(!focusNotePreview(rig.c(), t, *l10n));
        rig.c().m_data.workflowItems = std::vector<WorkflowItem>{WorkflowItem::fromJson(
            Json{{"workflowType", "task"}, {"id", "t1"}, {"title", "Task"}, {"noteText", "   "}})};
        // A note of blanks only counts as no note.
        QVERIFY(!focusNotePreview(rig.c(), t, *l10n));
        rig.c().m_data.workflowItems = std::vector<WorkflowItem>{WorkflowItem::fromJson(
            Json{{"workflowType", "task"}, {"id", "t1"}, {"title", "Task"}, {"noteText", " Ship it "},
                 {"noteCreationOrigin", Json{{"kind", "agent"}}}, {"noteCreatedAt", "not a date"}})};
        const std::optional<FocusNotePreview> preview = focusNotePreview(rig.c(), t, *l10n);
        // QVERIFY leaves the test when it fails, so the lines below never read an empty optional.
        QVERIFY(preview);
        QCOMPARE(preview->text, QStringLiteral("Ship it"));
        QVERIFY(preview->agent);
        QCOMPARE(preview->author, QStringLiteral("AI"));
        // A creation date that cannot be parsed empties the date only; the text and the author
        // remain.
        QCOMPARE(preview->date, QString());
    }

    void moveAlreadyInTarget() {
        Rig rig;
        rig.setTasks({task(QStringLiteral("t1"), QStringLiteral("pending"), Json{{"sprintId", "a"}}),
                      task(QStringLiteral("t2"), QStringLiteral("pending"), Json{{"sprintId", "a"}}),
                      task(QStringLiteral("t3"), QStringLiteral("pending"), Json{{"sprintId", "a"}})});
        // Taken after the setup, so the later comparison counts only requests caused by the move.
        const int before = rig.rig.server.requests().size();
        QStringList left{QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("t3")};
        // The callback reports each task that is done with, including one already in the target
        // sprint, and so empties the selection. It holds left by reference, so the move must
        // finish before this function returns; waitResult sees to that.
        auto move = focusMoveToSprint(rig.rig.c, left, QStringLiteral("a"), [&](const QString &id) { left.removeAll(id); });
        const FocusMoveOutcome outcome = waitResult(move);
        QCOMPARE(outcome.moved, 0);
        QVERIFY(left.isEmpty());
        QCOMPARE(rig.rig.server.requests().size(), before);
        QCOMPARE(focusMoveMessage(rig.c(), outcome, QStringLiteral("a"), *appLocalizationsFor(Language::english)),
                 QStringLiteral("0 tasks moved to Sprint a"));
    }

    void moveWithARefusal() {
        Rig rig;
        rig.setTasks({task(QStringLiteral("t1"), QStringLiteral("pending")),
                      task(QStringLiteral("t2"), QStringLiteral("pending"))});
        // Overrides the right that setTasks gave to t2, so one task of the two is refused.
        rig.c().m_access.taskCapabilities.insert(QStringLiteral("t2"), Json{{"id", "t2"}, {"canEdit", false}});
        QStringList left{QStringLiteral("t1"), QStringLiteral("t2")};
        auto move = focusMoveToSprint(rig.rig.c, left, QStringLiteral("b"), [&](const QString &id) { left.removeAll(id); });
        const FocusMoveOutcome outcome = waitResult(move);
        QCOMPARE(outcome.moved, 1);
        QCOMPARE(outcome.failed, QStringList{QStringLiteral("t2")});
        // The callback is not called for a refused task. It stays in the selection, and the other
        // task is moved all the same.
        QCOMPARE(left, QStringList{QStringLiteral("t2")});
        const auto en = appLocalizationsFor(Language::english);
        QCOMPARE(focusMoveMessage(rig.c(), outcome, QStringLiteral("b"), *en),
                 QStringLiteral("1 moved; 1 couldn’t be moved"));
        // An id with no matching sprint gives the general wording, whereas no id at all, below,
        // means the tasks were taken out of their sprint.
        QCOMPARE(focusMoveMessage(rig.c(), FocusMoveOutcome{1, {}}, QStringLiteral("zz"), *en),
                 QStringLiteral("1 task moved to the sprint"));
        QCOMPARE(focusMoveMessage(rig.c(), FocusMoveOutcome{2, {}}, std::nullopt, *en),
                 QStringLiteral("2 tasks moved to no sprint"));
        QCOMPARE(focusSelectedCount(1), QStringLiteral("1 selected"));
        QCOMPARE(focusSelectedCount(0), QStringLiteral("0 selected"));
    }

    // Where a released board settles, with columns 314 apart and a threshold of 50.
    void columnSnap_data() {
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("velocity");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("target");
        // The kinds travel through the table as int, a type QFETCH can read without registering
        // the enum.
        const int settle = int(FocusSnap::Kind::settle), none = int(FocusSnap::Kind::none),
                  parent = int(FocusSnap::Kind::parent);
        // 400 / 314 is about 1.27. Below the threshold the nearest start wins, 1 × 314; the two
        // flings that follow go up to 2 × 314 = 628 and down to 314.
        QTest::newRow("slow release") << 400.0 << 10.0 << settle << 314.0;
        QTest::newRow("fling to the end") << 400.0 << 900.0 << settle << 628.0;
        QTest::newRow("fling to the start") << 400.0 << -900.0 << settle << 314.0;
        QTest::newRow("on a start, still") << 628.0 << 0.0 << none << 628.0;
        QTest::newRow("from a start to the end") << 628.0 << 900.0 << settle << 942.0;
        // 628 is exactly 2 × 314, and rounding down from a start gives that same start, so there
        // is nothing to settle. Rounding up must move on to 3 × 314 = 942, as in the row before.
        QTest::newRow("from a start to the start") << 628.0 << -900.0 << none << 628.0;
        QTest::newRow("half-way goes later") << 157.0 << 0.0 << settle << 314.0;
        // At either end, with the velocity pointing outwards, the snap is left to the parent and
        // the target is the offset itself.
        QTest::newRow("at the maximum") << 1000.0 << 900.0 << parent << 1000.0;
        QTest::newRow("at the minimum") << 0.0 << -10.0 << parent << 0.0;
        // 990 / 314 rounds up to 4, which gives 1256, beyond the end, so the target is cut to
        // 1000.
        QTest::newRow("clamped") << 990.0 << 900.0 << settle << 1000.0;
    }
    void columnSnap() {
        QFETCH(double, offset);
        QFETCH(double, velocity);
        QFETCH(int, kind);
        QFETCH(double, target);
        // The board scrolls from 0 to 1000 in every row. That maximum is not a multiple of 314, so
        // the last stop is not a column start.
        const FocusSnap snap = focusColumnSnap(offset, 0, 1000, velocity, 314, 50);
        QCOMPARE(int(snap.kind), kind);
        QCOMPARE(snap.target, target);
        QVERIFY(focusBoardSnaps(QStringLiteral("ios")));
        QVERIFY(!focusBoardSnaps(QStringLiteral("linux")));
    }

    void visibleColumns() {
        // Columns start at 0, 314, 628 and 942. A view of 700 ends before the last one.
        QCOMPARE(focusVisibleColumns(0, 4, 314, 300, 700), (std::vector<bool>{true, true, true, false}));
        // The view spans 310 to 1010. Column 0 ends at 300 and is gone, although column 1 starts
        // only at 314; column 3 has come in at 942.
        QCOMPARE(focusVisibleColumns(310, 4, 314, 300, 700), (std::vector<bool>{false, true, true, true}));
        // A controller without a position counts as offset 0.
        FocusBoardScrollController controller;
        int builds = 0;
        bool answers = false;
        FocusVisibleColumns tracker(&controller, 3, 314, 300, 700,
                                    [&](QWidget *parent, std::function<bool(int)> visible) -> QWidget * {
                                        ++builds;
                                        // An index outside the board answers false, so a builder
                                        // may ask about any index. The lookup already works during
                                        // the first build, which happens in the tracker's
                                        // constructor.
                                        answers = visible(0) && !visible(7) && !visible(-1);
                                        return new QWidget(parent);
                                    });
        QCOMPARE(tracker.visible(), (std::vector<bool>{true, true, true}));
        QCOMPARE(builds, 1);
        QVERIFY(answers);
    }

    void wheelGlides() {
        // Glides run on this clock, so the test decides how far each one gets, and no real time
        // passes.
        FakeClock clock;
        MvEnvironment env(clock);
        QWidget owner;
        env.install(&owner);
        QScrollBar bar(Qt::Horizontal, &owner);
        bar.setRange(0, 1000);
        FocusBoardScrollController controller;
        // The owner carries the environment installed above, from which the glide takes its clock
        // and the reduced motion setting.
        controller.attach(&bar, &owner);
        FocusVisibleColumns tracker(&controller, 4, 314, 300, 700,
                                    [](QWidget *parent, std::function<bool(int)>) { return new QWidget(parent); });
        const int builds = tracker.builds();

        // A step of zero must not start a glide.
        controller.pointerScroll(0);
        QCOMPARE(controller.pendingTarget(), std::nullopt);
        controller.pointerScroll(100);
        clock.advance(std::chrono::milliseconds(50));
        controller.pointerScroll(100);
        clock.advance(std::chrono::milliseconds(50));
        controller.pointerScroll(100);
        // Steps made during a glide add to its target and not to the current offset: 100 + 100 +
        // 100 = 300, although the board was still on its way when the second and third came.
        QCOMPARE(controller.pendingTarget(), std::optional<double>(300));
        clock.advance(std::chrono::milliseconds(40));
        // 40 ms after the last step the board is still moving; after 140 more it rests exactly on
        // the target.
        QVERIFY(controller.offset() < 300);
        QVERIFY(controller.gliding());
        clock.advance(std::chrono::milliseconds(140));
        QCOMPARE(controller.offset(), 300.0);
        QCOMPARE(controller.pendingTarget(), std::nullopt);
        // The tracker followed: column 0 left the view at 300.
        QVERIFY(tracker.builds() > builds);
        QVERIFY(!tracker.columnVisible(0));

        // The target is held to the bar's range, so the glide ends at 1000 and not past it.
        controller.pointerScroll(5000);
        clock.advance(std::chrono::milliseconds(200));
        QCOMPARE(controller.offset(), 1000.0);

        // A glide interrupted by another mover: the next step starts from where the board stands.
        controller.pointerScroll(-400);
        clock.advance(std::chrono::milliseconds(40));
        // The glide was heading for 600. Setting the bar to 700 drops that target, so the next
        // step gives 700 − 100 = 600; added to the old target it would give 500.
        bar.setValue(700);
        controller.pointerScroll(-100);
        QCOMPARE(controller.pendingTarget(), std::optional<double>(600));

        env.setReducedMotion(true);
        // Lets the glide already under way come to rest at 600 before the next step.
        clock.advance(std::chrono::milliseconds(200));
        controller.pointerScroll(100);
        // With reduced motion the step jumps from 600 to 700 at once: the clock has not moved
        // since, and no target is left pending.
        QCOMPARE(controller.offset(), 700.0);
        QCOMPARE(controller.pendingTarget(), std::nullopt);
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the class.
QTEST_MAIN(TestFocusModel)
#include "tst_focus_model.moc"
