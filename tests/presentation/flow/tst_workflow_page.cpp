// The Flow page over the demo workspace: filters and sections, the widths that change the list and
// the cards, reordering by drop, keyboard and selection, and zen mode with its Escape rules.

#include "../shell_rig.h"
#include "../window_pointer.h"

#include "app/data/fixture_repository.h"
#include "app/presentation/flow/workflow_entry_actions.h"
#include "app/presentation/flow/workflow_entry_status.h"
#include "app/presentation/flow/workflow_model.h"
#include "app/presentation/flow/workflow_page.h"
#include "app/presentation/flow/workflow_rows.h"
#include "app/presentation/flow/workflow_state.h"
#include "app/state/notes/note_summary.h"
#include "app/state/notes/notes_sync.h"
#include "app/presentation/task_tools/task_context_menu.h"
#include "app/presentation/task_tools/task_status_button.h"
#include "app/presentation/zidurez_app/entity_state.h"
#include "app/presentation/zidurez_app/frame_window.h"
#include "app/presentation/zidurez_app/view_pages.h"
#include "app/presentation/zidurez_app/views.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/state/task_tools/workflow_zen_prefs.h"
#include "state/struct_rig.h"
#include "app/presentation/flow/workflow_row_details.h"
#include "app/presentation/flow/workflow_suggestions_view.h"
#include "app/presentation/flow/workflow_toolbar.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_segmented.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_toggle.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_reorder.h"
#include "app/ui/mv_text_label.h"
#include "support/gallery_output.h"
#include "support/shadow_check.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace zidurez::test {
namespace {

// The demo controller with its Flow, documents and preferences in the test's hands.
class PageController : public ZidurezController {
public:
    using ZidurezController::ZidurezController;
    using ZidurezController::m_data;
    using ZidurezController::m_prefs;
    using ZidurezController::m_realtime;
    using ZidurezController::m_session;
    using ZidurezController::m_sync;
    std::optional<bool> mayMutate;
    bool canMutateWorkflow() const override { return mayMutate ? *mayMutate : ZidurezController::canMutateWorkflow(); }
};

WorkflowItem flowItem(const QString &type, const QString &id, const QString &section = u"focus"_s,
                      std::optional<QString> group = std::nullopt)
{
    WorkflowItem::Fields f;
    f.workflowType = type;
    f.id = id;
    f.title = type + u' ' + id;
    f.groupId = std::move(group);
    f.section = section;
    return WorkflowItem(std::move(f));
}

QStringList ids(const std::vector<WorkflowItem> &items)
{
    QStringList out;
    for (const WorkflowItem &item : items) out << item.id();
    return out;
}

struct PageRig {
    ShellRig shell;
    PageController *controller = nullptr;
    std::unique_ptr<QWidget> window;
    WorkspaceFrame *frame = nullptr;

    explicit PageRig(int width = 1200, const QString &layout = u"list"_s, const QString &language = u"en"_s,
                     std::function<std::shared_ptr<FixtureZidurezRepository>(Clock *)> repository = {})
        : shell(QStringList{language})
    {
        ZidurezControllerOptions options;
        options.clock = &shell.clock;
        // The notes figures the rows and cards show, as the program has them.
        options.services.makeNotesSync = makeNotesSync;
        std::shared_ptr<FixtureZidurezRepository> repo =
            repository ? repository(&shell.clock) : std::make_shared<FixtureZidurezRepository>(&shell.clock);
        auto owned = std::make_unique<PageController>(repo, options);
        controller = owned.get();
        shell.context->setController(std::move(owned), true);
        shell.run(controller->login(QString(), QString()));
        controller->m_prefs.workflowLayout = layout;
        installViewPages(shell.context.get());
        window = std::make_unique<QWidget>();
        shell.context->environment().install(window.get());
        FrameWindow::attach(window.get(), nullptr);
        frame = new WorkspaceFrame(shell.context.get(), controller, true, window.get());
        resize(width);
        window->show();
        frame->setCurrentView(WorkspaceView::flow);
        shell.settle();
    }
    WorkflowPage *page() const { return qobject_cast<WorkflowPage *>(frame->page()); }
    WorkflowState &state() const { return *WorkflowState::of(frame); }
    void resize(int width, int height = 900)
    {
        window->resize(width, height);
        frame->resize(width, height);
        shell.settle();
    }
    void setItems(std::vector<WorkflowItem> items)
    {
        controller->m_data.workflowItems = std::move(items);
        controller->notifyListeners();
        shell.settle();
    }
    void refresh()
    {
        controller->notifyListeners();
        shell.advance(std::chrono::milliseconds(400));
    }
    template <typename W = QWidget>
    W *find(const QString &name) const
    {
        return window->findChild<W *>(name);
    }
    QString text(const QString &name) const
    {
        auto *label = find<MvTextLabel>(name);
        return label ? label->text() : u"<none>"_s;
    }
    QStringList order() const { return ids(controller->workflowItems()); }
    void press(const QString &name)
    {
        auto *pressable = find<MvPressable>(name);
        QVERIFY2(pressable && pressable->isVisible(), qPrintable(name));
        pressable->activate();
        shell.advance(std::chrono::milliseconds(400));
    }
    // The entries of the menu now open, by label.
    QHash<QString, MvMenuRow *> menuRows() const
    {
        QHash<QString, MvMenuRow *> rows;
        for (MvMenuRow *row : window->findChildren<MvMenuRow *>())
            if (row->isVisible()) rows.insert(row->item().label, row);
        return rows;
    }
    MvRouteBarrier *openRoute() const
    {
        for (MvRouteBarrier *route : window->findChildren<MvRouteBarrier *>())
            if (route->isVisible() && !route->isPopped()) return route;
        return nullptr;
    }
    // A sync change from the server: the sprint list replaced by an equal one, one task renamed.
    void syncChange(const QString &title = u"Renamed on the server"_s)
    {
        controller->m_data.sprints = controller->sprints().toVector();
        std::vector<TaskItem> tasks = controller->tasks().toVector();
        for (TaskItem &task : tasks) {
            if (task.id() != u"task-2") continue;
            TaskItem::Fields f = task.fields();
            f.title = title;
            task = TaskItem(f);
        }
        controller->m_data.tasks = tasks;
        controller->notifyListeners();
        shell.advance(std::chrono::milliseconds(400));
    }
};



} // namespace

class TestWorkflowPage : public QObject {
    Q_OBJECT

private slots:
    void reachedFromTheViewSwitch();
    void filters_data();
    void filters();
    void deletedGroupPrunedOnlyOnceReady();
    void sectionsWhenFocusIsFilteredOut();
    void watchUnsupportedGivesOneTable();
    void zenCountOfSeven();
    void listWidths_data();
    void listWidths();
    void hiddenStatusNarrowsActions();
    void narrowRowBubbleFollowsUnreadNotes();
    void cardWidths_data();
    void cardWidths();
    void noteLineKeepsItsPartsTogether_data();
    void noteLineKeepsItsPartsTogether();
    void dropOnItselfDoesNothing();
    void previewCornerDecidesBeforeOrAfter();
    void keyboardSteps();
    void dragsAndSelection();
    void selectedItemsJoinTheTargetSection();
    void rowsCarryTheItemActions();
    void secondaryClickOnAStatusOpensOneMenu_data();
    void secondaryClickOnAStatusOpensOneMenu();
    void statusChangeKeepsTheRow_data();
    void statusChangeKeepsTheRow();
    void switchingLayoutShowsEveryRow();
    void offlineHandles();
    void leavingMidDragHandsTheFlagBack();
    void zenLimits_data();
    void zenLimits();
    void zenEscape();
    void gallery_data();
    void gallery();
    void suggestionsButtonOutlivesRefreshes();
    void headerControlsStayUnderSync();
    void groupFilterKeepsFocusUnderSync();
    void groupFilterIsOneDialogByItsButton_data();
    void groupFilterIsOneDialogByItsButton();
    void selectionBarCoversNoRow();
    void selectionBarsShadowAndMiddleLine_data();
    void selectionBarsShadowAndMiddleLine();
    void sectionsAndColumnsMenus();
    void layoutSwitch();
    void clearFlowAsksFirst();
    void progressFiguresStayWhole();
    void deadlineFollowsTheControllersDay();
};

void TestWorkflowPage::reachedFromTheViewSwitch()
{
    PageRig rig;
    rig.refresh();
    QVERIFY(rig.page());
    // The demo Flow: five items in one table of "In progress".
    QCOMPARE(rig.page()->plan().focus.size(), std::size_t(5));
    QVERIFY(rig.find(u"workflow-row-task-task-2"_s));
    QCOMPARE(rig.text(u"workflow-section-count-focus"_s), u"5"_s);
}

// The group and sprint filter, with the items the demo workspace knows: task-1 (group-1, sprint-1),
// task-2 (group-1), task-5 (group-2, sprint-2), doc-1 (group-1), group-1, sprint-1 (group-1) and a
// loose task without a group.
void TestWorkflowPage::filters_data()
{
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<bool>("exclude");
    QTest::addColumn<QString>("sprint");
    QTest::addColumn<bool>("documentsFail");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("hiddenDocuments");
    QTest::addColumn<QString>("sprintAfter");

    const QStringList all{u"task-1"_s, u"task-2"_s, u"task-5"_s, u"doc-1"_s, u"group-1"_s, u"sprint-1"_s, u"loose"_s};
    QTest::newRow("no filter, documents failed") << QStringList{} << false << QString() << true << all << false << QString();
    QTest::newRow("allowed group-1") << QStringList{u"group-1"_s} << false << QString() << false
                                     << QStringList{u"task-1"_s, u"task-2"_s, u"doc-1"_s, u"group-1"_s, u"sprint-1"_s} << false
                                     << QString();
    QTest::newRow("allowed with sprint") << QStringList{u"group-1"_s} << false << u"sprint-1"_s << false
                                         << QStringList{u"task-1"_s, u"sprint-1"_s} << false << u"sprint-1"_s;
    QTest::newRow("second group drops the sprint") << QStringList{u"group-1"_s, u"group-2"_s} << false << u"sprint-1"_s << false
                                                   << QStringList{u"task-1"_s, u"task-2"_s, u"task-5"_s, u"doc-1"_s,
                                                                  u"group-1"_s, u"sprint-1"_s}
                                                   << false << QString();
    QTest::newRow("exclude ignores the sprint") << QStringList{u"group-1"_s} << true << u"sprint-1"_s << false
                                                << QStringList{u"task-5"_s, u"loose"_s} << false << QString();
    QTest::newRow("documents not loaded") << QStringList{u"group-1"_s} << false << QString() << true
                                          << QStringList{u"task-1"_s, u"task-2"_s, u"group-1"_s, u"sprint-1"_s} << true
                                          << QString();
}

void TestWorkflowPage::filters()
{
    QFETCH(QStringList, groups);
    QFETCH(bool, exclude);
    QFETCH(QString, sprint);
    QFETCH(bool, documentsFail);
    QFETCH(QStringList, shown);
    QFETCH(bool, hiddenDocuments);
    QFETCH(QString, sprintAfter);
    PageRig rig;
    if (documentsFail) rig.controller->m_data.documentsError = u"Couldn't load the documents."_s;
    rig.state().groups = QSet<QString>(groups.begin(), groups.end());
    rig.state().excludeGroups = exclude;
    if (!sprint.isEmpty()) rig.state().sprintId = sprint;
    rig.setItems({flowItem(u"task"_s, u"task-1"_s, u"focus"_s, u"group-1"_s), flowItem(u"task"_s, u"task-2"_s, u"focus"_s, u"group-1"_s),
                  flowItem(u"task"_s, u"task-5"_s, u"focus"_s, u"group-2"_s), flowItem(u"document"_s, u"doc-1"_s),
                  flowItem(u"group"_s, u"group-1"_s), flowItem(u"sprint"_s, u"sprint-1"_s, u"focus"_s, u"group-1"_s),
                  flowItem(u"task"_s, u"loose"_s)});
    rig.refresh();
    QCOMPARE(ids(rig.page()->plan().focus), shown);
    QCOMPARE(rig.page()->plan().hiddenDocuments, hiddenDocuments);
    QWidget *notice = rig.find(u"workflow-hidden-documents"_s);
    QCOMPARE(notice && notice->isVisibleTo(rig.window.get()), hiddenDocuments);
    QCOMPARE(rig.state().sprintId.value_or(QString()), sprintAfter);
    // The sprint select stands only for exactly one group in allowed mode.
    QCOMPARE(bool(rig.find(u"workflow-sprint-"_s + (sprintAfter.isEmpty() ? u"null"_s : sprintAfter))),
             !exclude && groups.size() == 1);
}

void TestWorkflowPage::deletedGroupPrunedOnlyOnceReady()
{
    PageRig rig;
    rig.state().groups = {u"group-1"_s, u"gone"_s};
    rig.controller->m_sync.refreshing = true;
    rig.refresh();
    QCOMPARE(int(rig.state().groups.size()), 2);
    rig.controller->m_sync.refreshing = false;
    rig.refresh();
    QCOMPARE(rig.state().groups, QSet<QString>{u"group-1"_s});
}

void TestWorkflowPage::sectionsWhenFocusIsFilteredOut()
{
    PageRig rig(1200, u"cards"_s);
    rig.state().groups = {u"group-2"_s};
    rig.setItems({flowItem(u"task"_s, u"task-1"_s, u"focus"_s, u"group-1"_s),
                  flowItem(u"task"_s, u"task-5"_s, u"watch"_s, u"group-2"_s)});
    rig.refresh();
    auto *watch = rig.find(u"workflow-section-watch"_s);
    auto *focus = rig.find(u"workflow-section-focus"_s);
    QVERIFY(watch && focus);
    // "On the radar" stands above, "In progress" is an empty drop zone with its hint.
    QVERIFY(watch->mapTo(rig.window.get(), QPoint()).y() < focus->mapTo(rig.window.get(), QPoint()).y());
    QCOMPARE(rig.text(u"workflow-section-hint-focus"_s), u"Drag here what you’re working on"_s);
    QCOMPARE(rig.text(u"workflow-section-count-focus"_s), u"0"_s);
}

void TestWorkflowPage::watchUnsupportedGivesOneTable()
{
    PageRig rig;
    rig.controller->m_prefs.workflowWatchAvailable = false;
    rig.setItems({flowItem(u"task"_s, u"task-1"_s), flowItem(u"task"_s, u"task-2"_s, u"watch"_s)});
    rig.refresh();
    QVERIFY(!rig.find(u"workflow-section-header-focus"_s));
    QVERIFY(!rig.find(u"workflow-section-header-watch"_s));
    QCOMPARE(int(rig.window->findChildren<WorkflowTable *>().size()), 1);
    QCOMPARE(ids(rig.page()->plan().focus), (QStringList{u"task-1"_s, u"task-2"_s}));
}

void TestWorkflowPage::zenCountOfSeven()
{
    PageRig rig;
    std::vector<WorkflowItem> items;
    for (int i = 0; i < 7; ++i) items.push_back(flowItem(u"task"_s, u"t%1"_s.arg(i)));
    rig.setItems(items);
    rig.frame->setZenMode(true);
    rig.refresh();
    QCOMPARE(rig.text(u"workflow-section-count-focus"_s), u"3 of 7"_s);
    auto *header = rig.find<WorkflowSectionHeader>(u"workflow-section-header-focus"_s);
    QCOMPARE(header->semanticsLabel(), u"In progress, 3 of 7 items"_s);
}

void TestWorkflowPage::listWidths_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("header");
    QTest::addColumn<bool>("fullColumns");
    QTest::newRow("799") << 799 << false << false;
    QTest::newRow("800") << 800 << true << false;
    QTest::newRow("1099") << 1099 << true << false;
    QTest::newRow("1100") << 1100 << true << true;
}

void TestWorkflowPage::listWidths()
{
    QFETCH(int, width);
    QFETCH(bool, header);
    QFETCH(bool, fullColumns);
    PageRig rig(width);
    rig.refresh();
    QCOMPARE(bool(rig.find(u"workflow-list-header"_s)), header);
    QCOMPARE(bool(rig.find(u"workflow-column-progress"_s)), fullColumns);
    QCOMPARE(bool(rig.find(u"workflow-column-due"_s)), fullColumns);
    // Narrow rows carry the number under the grip; wide ones beside it.
    auto *handle = rig.find<QWidget>(u"workflow-handle-task-task-2"_s);
    QVERIFY(handle);
    QCOMPARE(handle->width(), header ? 52 : 24);
    // Below 1100 the due date moves under the title (task-1 is due in the demo).
    QCOMPARE(bool(rig.find(u"workflow-row-due-task-1"_s)), !fullColumns);
}

void TestWorkflowPage::hiddenStatusNarrowsActions()
{
    PageRig rig(1200);
    rig.controller->m_prefs.workflowHiddenColumns = {u"status"_s};
    rig.refresh();
    auto *actions = rig.find<MvTextLabel>(u"workflow-column-actions"_s);
    QVERIFY(actions);
    QCOMPARE(actions->text(), u"Actions"_s);
    QCOMPARE(actions->width(), 64);
}

// A narrow list row carries the notes bubble only while its item has an unread note: a note that
// arrives, or is read, on another device adds or takes away the bubble without any other change.
void TestWorkflowPage::narrowRowBubbleFollowsUnreadNotes()
{
    PageRig rig(500);
    auto bubbleShown = [&rig] {
        for (QWidget *bubble : rig.window->findChildren<QWidget *>(u"workflow-notes-task-2"_s))
            if (bubble->isVisibleTo(rig.window.get())) return true;
        return false;
    };
    auto setUnread = [&rig](int unread) {
        NoteCounts counts;
        counts.total = 3;
        counts.unread = unread;
        rig.controller->noteSummary()->replaceAll({{u"task:task-2"_s, counts}});
        rig.refresh();
    };
    for (const int unread : {0, 1, 0, 2}) {
        setUnread(unread);
        QCOMPARE(bubbleShown(), unread > 0);
    }
}

void TestWorkflowPage::cardWidths_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("timeline");
    QTest::newRow("639") << 639 << false;
    QTest::newRow("640") << 640 << true;
}

void TestWorkflowPage::cardWidths()
{
    QFETCH(int, width);
    QFETCH(bool, timeline);
    PageRig rig(width, u"cards"_s);
    rig.refresh();
    QCOMPARE(bool(rig.find(u"workflow-card-task-2"_s)), timeline);
    QCOMPARE(bool(rig.find(u"workflow-card-narrow-task-2"_s)), !timeline);
    QCOMPARE(bool(rig.find(u"workflow-notes-tab-task-2"_s)), !timeline);
    // The position number moves from the circle to the handle.
    QCOMPARE(rig.find(u"workflow-handle-task-task-2"_s)->width(), timeline ? 28 : 40);
}

void TestWorkflowPage::noteLineKeepsItsPartsTogether_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("layout");
    QTest::newRow("cards, 1280") << 1280 << u"cards"_s;
    QTest::newRow("list, 1280") << 1280 << u"list"_s;
    QTest::newRow("cards, 639") << 639 << u"cards"_s;
}

// The note line of a card or row reads "Bruno · 26 Oct · The note": author, date and text stand one
// after the other, none stretched past its text, with the room the line does not need after them.
void TestWorkflowPage::noteLineKeepsItsPartsTogether()
{
    QFETCH(int, width);
    QFETCH(QString, layout);
    PageRig rig(width, layout);
    rig.refresh();
    QWidget *line = nullptr;
    for (QWidget *w : rig.window->findChildren<QWidget *>())
        if (w->isVisible() && w->objectName().startsWith(u"workflow-note-"_s) && w->layout()) line = w;
    QVERIFY(line);
    QList<QWidget *> parts;
    for (int i = 0; i < line->layout()->count(); ++i)
        if (QWidget *w = line->layout()->itemAt(i)->widget(); w && w->isVisible()) parts << w;
    QVERIFY(parts.size() >= 4);
    const int spacing = line->layout()->spacing();
    for (int i = 1; i < parts.size(); ++i) {
        const int gap = parts[i]->x() - parts[i - 1]->geometry().right() - 1;
        QVERIFY2(gap <= spacing, qPrintable(u"%1 px before part %2 of the note line"_s.arg(gap).arg(i)));
        QVERIFY2(parts[i]->width() <= parts[i]->sizeHint().width(),
                 qPrintable(u"part %1 is %2 wide for %3 of text"_s.arg(i).arg(parts[i]->width()).arg(parts[i]->sizeHint().width())));
    }
}

void TestWorkflowPage::dropOnItselfDoesNothing()
{
    PageRig rig;
    const QStringList before = rig.order();
    const WorkflowRef self(u"task"_s, u"task-2"_s);
    rig.page()->moveWorkflow(self, self, true);
    // A selected item dropped on another selected one is the same case.
    rig.state().selection = {self, WorkflowRef(u"document"_s, u"doc-1"_s)};
    rig.page()->moveWorkflow(self, WorkflowRef(u"document"_s, u"doc-1"_s), false);
    rig.shell.advance(std::chrono::milliseconds(300));
    QCOMPARE(rig.order(), before);
    QCOMPARE(int(rig.state().selection.size()), 2);
}

void TestWorkflowPage::previewCornerDecidesBeforeOrAfter()
{
    PageRig rig;
    std::vector<bool> seen;
    WorkflowDrop drop(nullptr, true, [&](const WorkflowRef &, bool after) { seen.push_back(after); });
    drop.resize(300, 60);
    const WorkflowRef ref(u"task"_s, u"task-1"_s);
    drop.dropAt(ref, QPointF(10, 29.9));
    drop.dropAt(ref, QPointF(10, 30));
    drop.dropAt(ref, QPointF(10, 59));
    QCOMPARE(seen, (std::vector<bool>{false, true, true}));
    WorkflowDrop disabled(nullptr, false, [&](const WorkflowRef &, bool) { seen.push_back(false); });
    disabled.dropAt(ref, QPointF(0, 0));
    QCOMPARE(seen.size(), std::size_t(3));
}

void TestWorkflowPage::keyboardSteps()
{
    PageRig rig;
    rig.setItems({flowItem(u"task"_s, u"task-1"_s), flowItem(u"task"_s, u"task-2"_s), flowItem(u"task"_s, u"task-3"_s),
                  flowItem(u"task"_s, u"task-4"_s), flowItem(u"task"_s, u"task-5"_s)});
    // The demo repository keeps its own order: give it ours.
    rig.shell.run(rig.controller->clearWorkflow());
    for (int i = 1; i <= 5; ++i) {
        WorkflowChange add;
        add.item = WorkflowRef(u"task"_s, u"task-%1"_s.arg(i));
        add.position = i - 1;
        rig.shell.run(rig.controller->_workflowAction(u"add"_s, add));
    }
    rig.refresh();
    QCOMPARE(rig.order(), (QStringList{u"task-1"_s, u"task-2"_s, u"task-3"_s, u"task-4"_s, u"task-5"_s}));
    auto *first = rig.find<QWidget>(u"workflow-handle-task-task-1"_s);
    QVERIFY(first);
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Up, Qt::AltModifier);
    rig.shell.advance(std::chrono::milliseconds(300));
    QCOMPARE(rig.order().first(), u"task-1"_s);
    // Items 2 and 3 selected: Alt+Down on 2 moves both, in Flow order, after 4.
    rig.state().selection = {WorkflowRef(u"task"_s, u"task-3"_s), WorkflowRef(u"task"_s, u"task-2"_s)};
    rig.refresh();
    // A short window, scrolled part of the way.
    rig.window->resize(1200, 420);
    rig.frame->resize(1200, 420);
    rig.shell.settle();
    QScrollBar *bar = rig.page()->scrollArea()->verticalScrollBar();
    bar->setValue(std::min(bar->maximum(), 120));
    const int scrolled = bar->value();
    auto *second = rig.find<QWidget>(u"workflow-handle-task-task-2"_s);
    second->setFocus();
    QTest::keyClick(second, Qt::Key_Down, Qt::AltModifier);
    rig.shell.advance(std::chrono::milliseconds(300));
    QCOMPARE(rig.order(), (QStringList{u"task-1"_s, u"task-4"_s, u"task-2"_s, u"task-3"_s, u"task-5"_s}));
    QVERIFY(rig.state().selection.isEmpty());
    // The moved item's handle keeps the keyboard, and the list stays where it was.
    QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), u"workflow-handle-task-task-2"_s);
    QCOMPARE(rig.page()->scrollArea()->verticalScrollBar()->value(), scrolled);
    // A held key does not repeat the move.
    auto *fifth = rig.find<QWidget>(u"workflow-handle-task-task-5"_s);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Up, Qt::AltModifier, QString(), true);
    QCoreApplication::sendEvent(fifth, &repeat);
    rig.shell.advance(std::chrono::milliseconds(300));
    QCOMPARE(rig.order().last(), u"task-5"_s);
}

void TestWorkflowPage::dragsAndSelection()
{
    PageRig rig;
    const QStringList before = rig.order(); // task-2, doc-1, sprint-1, group-1, task-1
    // An unselected item dragged while others are selected moves alone; the selection empties anyway.
    rig.state().selection = {WorkflowRef(u"group"_s, u"group-1"_s), WorkflowRef(u"sprint"_s, u"sprint-1"_s)};
    rig.page()->moveWorkflow(WorkflowRef(u"task"_s, u"task-1"_s), WorkflowRef(u"task"_s, u"task-2"_s), false);
    rig.shell.advance(std::chrono::milliseconds(300));
    QCOMPARE(rig.order(), (QStringList{u"task-1"_s, u"task-2"_s, u"doc-1"_s, u"sprint-1"_s, u"group-1"_s}));
    QVERIFY(rig.state().selection.isEmpty());
    Q_UNUSED(before);
    // A long press on a document toggles it in and out of the selection.
    const WorkflowItem doc = flowItem(u"document"_s, u"doc-1"_s);
    rig.page()->longPress(doc, nullptr);
    QCOMPARE(int(rig.state().selection.size()), 1);
    rig.page()->longPress(doc, nullptr);
    QVERIFY(rig.state().selection.isEmpty());
    // A bulk menu gets the selected tasks and counts the rest as left unchanged.
    rig.state().selection = {WorkflowRef(u"task"_s, u"task-2"_s), WorkflowRef(u"document"_s, u"doc-1"_s)};
    const std::optional<TaskBulkSelection> bulk = rig.page()->bulkSelection(flowItem(u"task"_s, u"task-2"_s));
    QVERIFY(bulk);
    QCOMPARE(bulk->tasks.size(), std::size_t(1));
    QCOMPARE(bulk->others, 1);
    bulk->onTrashed({u"task-2"_s});
    QCOMPARE(rig.state().selection, (QList<WorkflowRef>{WorkflowRef(u"document"_s, u"doc-1"_s)}));
}

void TestWorkflowPage::selectedItemsJoinTheTargetSection()
{
    PageRig rig;
    // Move task-1 to the radar first.
    rig.shell.run(rig.controller->moveWorkflowToSection({WorkflowRef(u"task"_s, u"task-1"_s)}, u"watch"_s));
    rig.refresh();
    // task-1 (radar) and doc-1 (in progress) selected, dropped next to group-1 (in progress).
    rig.state().selection = {WorkflowRef(u"task"_s, u"task-1"_s), WorkflowRef(u"document"_s, u"doc-1"_s)};
    rig.page()->moveWorkflow(WorkflowRef(u"task"_s, u"task-1"_s), WorkflowRef(u"group"_s, u"group-1"_s), true);
    rig.shell.advance(std::chrono::milliseconds(300));
    for (const WorkflowItem &item : rig.controller->workflowItems()) QCOMPARE(item.section(), u"focus"_s);
    QCOMPARE(rig.order(), (QStringList{u"task-2"_s, u"sprint-1"_s, u"group-1"_s, u"doc-1"_s, u"task-1"_s}));
}

// A secondary click on a status control opens that control's own menu alone: the task's menu of the
// row or card around it stays shut instead of opening over it. Elsewhere on the card it is the task's.
void TestWorkflowPage::secondaryClickOnAStatusOpensOneMenu_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("control"); // empty: the status button of task-2
    QTest::addColumn<QString>("entry");   // an entry of the menu that opens
    QTest::newRow("list row, task status") << u"list"_s << QString() << u"Completed"_s;
    QTest::newRow("card, task status") << u"cards"_s << QString() << u"Completed"_s;
    QTest::newRow("card, subtask status") << u"cards"_s << u"zen-subtask-status-sub-2"_s << u"In progress"_s;
    QTest::newRow("card, its title") << u"cards"_s << u"workflow-title-task-2"_s << u"Select"_s;
}
void TestWorkflowPage::secondaryClickOnAStatusOpensOneMenu()
{
    QFETCH(QString, layout);
    QFETCH(QString, control);
    QFETCH(QString, entry);
    PageRig rig(1200, layout);
    WorkflowZenPrefs &prefs = rig.shell.context->workflowZen();
    rig.shell.run(prefs.load());
    prefs.setCardsSubtasks(true);
    rig.resize(1200, 1600);
    rig.refresh();
    QWidget *target = nullptr;
    if (control.isEmpty()) {
        for (TaskStatusButton *button : rig.page()->findChildren<TaskStatusButton *>())
            if (button->task().id() == u"task-2" && button->isVisibleTo(rig.window.get())) target = button;
    } else {
        for (QWidget *candidate : rig.page()->findChildren<QWidget *>(control))
            if (candidate->isVisibleTo(rig.window.get())) target = candidate;
    }
    QVERIFY(target);

    WindowPointer pointer(rig.shell, *rig.window);
    pointer.press(pointer.centre(target), {}, Qt::RightButton);
    pointer.release({}, Qt::RightButton);
    rig.shell.advance(std::chrono::milliseconds(400));
    const QHash<QString, MvMenuRow *> rows = rig.menuRows();
    QVERIFY2(rows.contains(entry), qPrintable(QStringList(rows.keys()).join(u", ")));
    int open = 0;
    for (MvRouteBarrier *route : rig.window->findChildren<MvRouteBarrier *>())
        if (route->isVisible() && !route->isPopped()) ++open;
    QCOMPARE(open, 1);
}

void TestWorkflowPage::rowsCarryTheItemActions()
{
    PageRig rig(1200);
    rig.refresh();
    // Each row's status is the item's own control: the task button for a loaded task, the entity
    // control for a group; wide rows get the actions menu, not the remove button.
    QHash<QString, WorkflowEntryStatus::Kind> kinds;
    for (WorkflowEntryStatus *status : rig.window->findChildren<WorkflowEntryStatus *>()) kinds.insert(status->item().id(), status->kind());
    QCOMPARE(kinds.value(u"task-2"_s), WorkflowEntryStatus::Kind::task);
    QCOMPARE(kinds.value(u"group-1"_s), WorkflowEntryStatus::Kind::entity);
    QVERIFY(rig.find(u"workflow-menu"_s));
    QVERIFY(!rig.find(u"workflow-remove"_s));
    // A task row's secondary-click menu leaves the long press to the row, so one press opens one menu.
    // (The Flow page's rows: the canvas the frame started on is kept aside in the same window.)
    const auto regions = rig.page()->findChildren<TaskContextMenuRegion *>();
    QVERIFY(!regions.isEmpty());
    for (TaskContextMenuRegion *region : regions) QVERIFY(!region->fields().longPress);

    // A Ctrl click selects through the item actions; the selection bar's Remove takes the items out
    // of the Flow and empties the selection.
    WorkflowPage *page = rig.page();
    const WorkflowItem doc = flowItem(u"document"_s, u"doc-1"_s);
    page->hooks().activate(*page, doc, nullptr, Qt::ControlModifier);
    page->hooks().activate(*page, flowItem(u"group"_s, u"group-1"_s), nullptr, Qt::ControlModifier);
    rig.shell.settle();
    QCOMPARE(int(rig.state().selection.size()), 2);
    auto *remove = rig.find<MvButton>(u"workflow-selection-remove"_s);
    QVERIFY(remove);
    remove->activate();
    rig.shell.advance(std::chrono::milliseconds(400));
    QCOMPARE(rig.order(), (QStringList{u"task-2"_s, u"sprint-1"_s, u"task-1"_s}));
    QVERIFY(rig.state().selection.isEmpty());

    // Narrow rows trade the menu's moves for the mobile menu and a remove button that works.
    rig.resize(500);
    rig.refresh();
    QVERIFY(rig.find(u"workflow-mobile-menu"_s));
    WorkflowRemoveButton *button = nullptr;
    for (auto *candidate : rig.window->findChildren<WorkflowRemoveButton *>()) {
        if (candidate->parentWidget() && candidate->isVisibleTo(rig.window.get())) button = candidate;
    }
    QVERIFY(button);
    QVERIFY(button->button()->actionEnabled());
    button->button()->activate();
    rig.shell.advance(std::chrono::milliseconds(400));
    QCOMPARE(int(rig.order().size()), 2);
}

// A status change reaches the row's status control in place: the row, its content and the control
// stay the widgets they were, and the control shows the new status. "loaded" changes the task (the
// Flow's copy of it follows); "not loaded" changes a Flow item whose task the workspace does not
// have, so its badge shows the item's own status.
void TestWorkflowPage::statusChangeKeepsTheRow_data()
{
    QTest::addColumn<bool>("loaded");
    QTest::newRow("loaded task") << true;
    QTest::newRow("task not loaded") << false;
}

void TestWorkflowPage::statusChangeKeepsTheRow()
{
    QFETCH(bool, loaded);
    PageRig rig(1200);
    const QString id = loaded ? u"task-1"_s : u"elsewhere"_s;
    const auto item = [&](const QString &status, const QString &title) {
        WorkflowItem::Fields f = flowItem(u"task"_s, id).fields();
        f.status = status;
        f.title = title;
        return WorkflowItem(f);
    };
    // The task (or, when it is not loaded, the Flow item) gets this status and title.
    const auto change = [&](const QString &status, const QString &title) {
        if (!loaded) {
            rig.setItems({item(status, title), flowItem(u"task"_s, u"task-2"_s)});
            return;
        }
        std::vector<TaskItem> tasks = rig.controller->tasks().toVector();
        for (TaskItem &task : tasks) {
            if (task.id() != id) continue;
            TaskItem::Fields f = task.fields();
            f.status = status;
            f.title = title;
            task = TaskItem(f);
        }
        rig.controller->m_data.tasks = tasks;
        rig.refresh();
    };
    rig.setItems({item(u"pending"_s, u"Write"_s), flowItem(u"task"_s, u"task-2"_s)});
    change(u"pending"_s, u"Write"_s);
    const auto row = [&] { return rig.find<WorkflowEntry>(u"workflow-row-task-"_s + id); };
    const auto shown = [&]() -> QString {
        auto *status = row() ? row()->findChild<WorkflowEntryStatus *>() : nullptr;
        if (!status) return u"<none>"_s;
        if (status->taskButton()) return status->taskButton()->task().status();
        auto *badge = qobject_cast<StatusBadge *>(status->control());
        return badge ? badge->status() : u"<no badge>"_s;
    };
    QCOMPARE(shown(), u"pending"_s);
    WorkflowEntry *before = row();
    QVERIFY(before);
    QWidget *content = before->content();
    auto *control = before->findChild<WorkflowEntryStatus *>();
    const int builds = rig.page()->entriesBuilt();

    change(u"in_progress"_s, u"Write"_s);
    QCOMPARE(row(), before);
    QCOMPARE(row()->content(), content);
    QCOMPARE(row()->findChild<WorkflowEntryStatus *>(), control);
    QCOMPARE(rig.page()->entriesBuilt(), builds);
    QCOMPARE(control->kind(), loaded ? WorkflowEntryStatus::Kind::task : WorkflowEntryStatus::Kind::badge);
    QCOMPARE(shown(), u"in_progress"_s);
    // What else the row shows still makes its content again, in the same row.
    change(u"in_progress"_s, u"Write it down"_s);
    QCOMPARE(row(), before);
    QVERIFY(rig.page()->entriesBuilt() > builds);
    QCOMPARE(rig.text(u"workflow-title-"_s + id), u"Write it down"_s);
}

void TestWorkflowPage::switchingLayoutShowsEveryRow()
{
    PageRig rig(1200, u"cards"_s);
    rig.refresh();
    rig.controller->m_prefs.workflowLayout = u"list"_s;
    rig.refresh();
    // The section's reveal follows the new table's height instead of clipping to the old one.
    auto *table = rig.find(u"workflow-list"_s);
    QVERIFY(table);
    auto *reveal = qobject_cast<MvSliverReveal *>(table->parentWidget()->parentWidget());
    QVERIFY(reveal);
    QCOMPARE(reveal->height(), reveal->child()->height());
    auto *last = rig.find(u"workflow-row-task-task-1"_s);
    QVERIFY(last);
    QVERIFY(last->mapTo(reveal, QPoint(0, last->height())).y() <= reveal->height());
}

void TestWorkflowPage::offlineHandles()
{
    PageRig rig;
    rig.controller->mayMutate = false;
    rig.refresh();
    auto *handle = rig.find<WorkflowHandle>(u"workflow-handle-task-task-2"_s);
    QVERIFY(handle);
    QCOMPARE(handle->toolTip(), u"Reordering unavailable"_s);
    QVERIFY(!handle->draggable());
    const QStringList before = rig.order();
    handle->setFocus();
    QTest::keyClick(handle, Qt::Key_Down, Qt::AltModifier);
    rig.page()->moveWorkflowToSection({WorkflowRef(u"task"_s, u"task-2"_s)}, u"watch"_s);
    rig.shell.advance(std::chrono::milliseconds(300));
    QCOMPARE(rig.order(), before);
    QCOMPARE(rig.controller->workflowItems().at(0).section(), u"focus"_s);
}

void TestWorkflowPage::leavingMidDragHandsTheFlagBack()
{
    PageRig rig;
    WorkflowDragFlag *flag = WorkflowDragFlag::of(rig.shell.context.get());
    QVERIFY(flag);
    auto *handle = rig.find<WorkflowHandle>(u"workflow-handle-task-task-2"_s);
    QVERIFY(handle && handle->draggable());
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(handle, QPoint(30, 30));
    QVERIFY(flag->active());
    // The frame drops the page while the handle is still being dragged.
    QPointer<WorkflowPage> page = rig.page();
    rig.frame->setCurrentView(WorkspaceView::canvas);
    rig.shell.settle();
    QVERIFY(!page);
    QVERIFY(!flag->active());
}

void TestWorkflowPage::zenLimits_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("fewer");
    QTest::addColumn<bool>("more");
    QTest::addColumn<int>("fewerStores");
    QTest::newRow("five, default") << 5 << 3 << u"3"_s << true << true << 2;
    QTest::newRow("limit one") << 5 << 1 << u"1"_s << false << true << 1;
    QTest::newRow("two left by a filter") << 2 << 3 << u"2"_s << true << false << 1;
    QTest::newRow("no items") << 0 << 3 << u"0"_s << false << false << 3;
}

void TestWorkflowPage::zenLimits()
{
    QFETCH(int, items);
    QFETCH(int, limit);
    QFETCH(QString, value);
    QFETCH(bool, fewer);
    QFETCH(bool, more);
    QFETCH(int, fewerStores);
    PageRig rig;
    WorkflowZenPrefs &prefs = rig.shell.context->workflowZen();
    // A value set before the file is read may be replaced by the file's.
    rig.shell.run(prefs.load());
    prefs.setLimit(limit);
    std::vector<WorkflowItem> list;
    for (int i = 0; i < items; ++i) list.push_back(flowItem(u"task"_s, u"t%1"_s.arg(i)));
    rig.setItems(list);
    rig.frame->setZenMode(true);
    rig.refresh();
    QCOMPARE(rig.text(u"zen-limit-value"_s), value);
    auto *dec = rig.find<MvPressable>(u"zen-limit-dec"_s);
    auto *inc = rig.find<MvPressable>(u"zen-limit-inc"_s);
    // The number stands on the buttons' middle line: the line it is drawn on, not the box it got.
    auto *shown = rig.find<MvTextLabel>(u"zen-limit-value"_s);
    QVERIFY(shown && dec);
    const double textMiddle = shown->y() + std::min(shown->height(), shown->sizeHint().height()) / 2.0;
    const double buttonMiddle = dec->geometry().center().y() + 0.5;
    QVERIFY2(std::abs(textMiddle - buttonMiddle) <= 1.5, qPrintable(u"value at %1, buttons at %2"_s.arg(textMiddle).arg(buttonMiddle)));
    QCOMPARE(dec->isActive(), fewer);
    QCOMPARE(inc->isActive(), more);
    QCOMPARE(int(rig.page()->plan().focus.size()), std::min(items, limit));
    if (fewer) {
        dec->activate();
        rig.refresh();
    }
    QCOMPARE(prefs.limit(), fewerStores);
}

void TestWorkflowPage::zenEscape()
{
    PageRig rig;
    rig.frame->setZenMode(true);
    rig.state().selection = {WorkflowRef(u"task"_s, u"task-2"_s)};
    rig.refresh();
    QVERIFY(rig.page()->selectionBar());
    QTest::keyClick(rig.frame, Qt::Key_Escape);
    rig.shell.settle();
    QVERIFY(rig.state().selection.isEmpty());
    QVERIFY(rig.frame->zenMode());
    // Under a dialog, Escape belongs to the dialog.
    MvDialogRoute *route = MvDialogRoute::open(rig.page(), [](MvDialogRoute &) { return new MvDialog(u"Open"_s); });
    QVERIFY(route);
    rig.shell.advance(std::chrono::milliseconds(400));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(rig.frame, &escape);
    rig.shell.settle();
    QVERIFY(rig.frame->zenMode());
    route->pop();
    rig.shell.advance(std::chrono::milliseconds(400));
    QTest::keyClick(rig.frame, Qt::Key_Escape);
    rig.shell.settle();
    QVERIFY(!rig.frame->zenMode());
    // Outside zen a selection goes on the first Escape, and a second one does nothing more.
    rig.state().selection = {WorkflowRef(u"task"_s, u"task-2"_s)};
    rig.refresh();
    rig.page()->setFocus();
    QTest::keyClick(rig.page(), Qt::Key_Escape);
    QVERIFY(rig.state().selection.isEmpty());
}

void TestWorkflowPage::gallery_data()
{
    addGalleryRows();
}

void TestWorkflowPage::gallery()
{
    QFETCH(QString, theme);
    QFETCH(QString, language);
    PageRig rig(1200, u"cards"_s, language);
    paintAsFrame(rig.shell, rig.window.get(), theme);
    rig.refresh();
    const QString name = language + u'-' + theme;
    saveToGallery(rig.window.get(), u"flow-cards-"_s + name);
    rig.controller->m_prefs.workflowLayout = u"list"_s;
    rig.refresh();
    saveToGallery(rig.window.get(), u"flow-list-"_s + name);
    // The group filter open by its button, one group checked, and two rows selected behind it.
    rig.state().groups = {u"group-1"_s};
    rig.state().selection = {WorkflowRef(u"task"_s, u"task-1"_s), WorkflowRef(u"task"_s, u"task-2"_s)};
    rig.state().notify();
    rig.press(u"workflow-group-filter"_s);
    saveToGallery(rig.window.get(), u"flow-group-filter-"_s + name);
    rig.press(u"workflow-filter-done"_s);
    rig.state().groups.clear();
    rig.state().selection.clear();
    rig.state().notify();
    rig.controller->m_prefs.workflowLayout = u"cards"_s;
    rig.frame->setZenMode(true);
    rig.refresh();
    saveToGallery(rig.window.get(), u"flow-zen-"_s + name);
}

// The suggestions button is made once per user: refreshes that replace the sprint list or change
// a task keep it (no new request), an open notices list keeps working under them, a dismissal
// stays dismissed, and "Review" opens the group's suggestion.
void TestWorkflowPage::suggestionsButtonOutlivesRefreshes()
{
    ShellRig shell;
    FakeHttpServer server;
    QVERIFY(server.listen());
    int noticeGets = 0;
    server.setDefaultHandler([&noticeGets](const RecordedRequest &r) {
        if (r.path() != "/api/workflow/suggestions") return failure(404, u"Not found"_s);
        if (r.method == "GET" && r.query().isEmpty()) {
            ++noticeGets;
            return ok(Json::array({Json{{"groupId", "g1"}, {"groupTitle", "Launch"}, {"revision", 3}, {"count", 2}},
                                   Json{{"groupId", "g2"}, {"groupTitle", "Ops"}, {"revision", 5}, {"count", 1}}}));
        }
        if (r.method == "GET") {
            return ok(Json{{"groupId", "g1"}, {"groupTitle", "Launch"}, {"recipientId", "u1"}, {"enabled", true},
                           {"canManage", false}, {"canConfigure", false}, {"revision", 3}, {"appliedRevision", 1},
                           {"taskIds", {"t1"}}, {"tasks", {{{"id", "t1"}, {"title", "One"}}}},
                           {"members", {{{"id", "u1"}, {"name", "Ana"}, {"email", ""}}}}});
        }
        return failure(500, u"Boom"_s);
    });
    auto repo = std::make_shared<HttpZidurezRepository>(server.url().toString(), std::make_shared<MemorySecureSecretStore>(), false,
                                                        nullptr, &shell.clock);
    ZidurezControllerOptions options;
    options.clock = &shell.clock;
    auto owned = std::make_unique<PageController>(repo, options);
    PageController *controller = owned.get();
    signInAna(server, *repo, *controller);
    controller->m_data.groups = std::vector<TaskGroup>{TaskGroup::fromJson(Json{{"id", "g1"}, {"userId", "u1"}, {"title", "Launch"}}),
                                                       TaskGroup::fromJson(Json{{"id", "g2"}, {"userId", "u1"}, {"title", "Ops"}})};
    controller->m_data.tasks = std::vector<TaskItem>{
        TaskItem::fromJson(Json{{"id", "t1"}, {"userId", "u1"}, {"groupId", "g1"}, {"title", "One"}, {"status", "pending"}})};
    controller->m_data.workflowItems = std::vector<WorkflowItem>{flowItem(u"task"_s, u"t1"_s, u"focus"_s, u"g1"_s)};
    shell.context->setController(std::move(owned), true);
    installViewPages(shell.context.get());
    auto window = std::make_unique<QWidget>();
    shell.context->environment().install(window.get());
    FrameWindow::attach(window.get(), nullptr);
    auto *frame = new WorkspaceFrame(shell.context.get(), controller, true, window.get());
    window->resize(1200, 900);
    frame->resize(1200, 900);
    window->show();
    frame->setCurrentView(WorkspaceView::flow);
    const auto wait = [&](auto done) {
        QDeadlineTimer deadline(5000);
        while (!done() && !deadline.hasExpired()) {
            shell.settle();
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        }
        shell.advance(std::chrono::milliseconds(400));
        return done();
    };
    const auto find = [&](const QString &name) { return window->findChild<QWidget *>(name); };
    const auto press = [&](const QString &name) {
        auto *pressable = window->findChild<MvPressable *>(name);
        QVERIFY2(pressable, qPrintable(name));
        pressable->activate();
        shell.advance(std::chrono::milliseconds(400));
    };
    const auto syncChange = [&](const QString &title) {
        controller->m_data.sprints = std::vector<Sprint>{};
        controller->m_data.tasks = std::vector<TaskItem>{
            TaskItem::fromJson(Json{{"id", "t1"}, {"userId", "u1"}, {"groupId", "g1"}, {"title", title.toStdString()}, {"status", "pending"}})};
        controller->notifyListeners();
        shell.advance(std::chrono::milliseconds(400));
    };

    QPointer<WorkflowSuggestionsButton> button = window->findChild<WorkflowSuggestionsButton *>(u"workflow-suggestions-u1"_s);
    QVERIFY(button);
    QVERIFY(wait([&] { return button->button()->label() == u"2 suggested workflows"_s; }));
    QCOMPARE(noticeGets, 1);

    // Refreshes that replace the sprint list and change a task keep the button and ask nothing.
    syncChange(u"Renamed"_s);
    syncChange(u"Again"_s);
    QCOMPARE(window->findChild<WorkflowSuggestionsButton *>(u"workflow-suggestions-u1"_s), button.data());
    QCOMPARE(noticeGets, 1);

    press(u"workflow-suggestions"_s);
    QVERIFY(wait([&] { return find(u"workflow-suggestion-notice-g2"_s) != nullptr; }));
    press(u"workflow-suggestion-notice-dismiss-g2"_s);
    QVERIFY(wait([&] { return !find(u"workflow-suggestion-notice-g2"_s); }));
    // A sync change while the list is open: the list, its dismissal and its "Review" still work.
    syncChange(u"Once more"_s);
    QVERIFY(button);
    QCOMPARE(window->findChild<WorkflowSuggestionsButton *>(u"workflow-suggestions-u1"_s), button.data());
    QVERIFY(find(u"workflow-suggestion-notice-g1"_s));
    QVERIFY(!find(u"workflow-suggestion-notice-g2"_s));
    QCOMPARE(button->button()->label(), u"1 suggested workflow"_s);
    press(u"workflow-suggestion-notice-review-g1"_s);
    QVERIFY(wait([&] { return find(u"workflow-suggestion-dialog"_s) != nullptr; }));

    delete frame;
    window.reset();
    controller->dispose();
    endRequestsBeforeClock(server);
}

// The header's controls are the same widgets before and after refreshes of every kind, so the one
// the user is on keeps the keyboard.
void TestWorkflowPage::headerControlsStayUnderSync()
{
    PageRig rig(1200);
    rig.refresh();
    QPointer<QWidget> header = rig.find(u"workflow-header-block"_s);
    QPointer<MvButton> filter = rig.find<MvButton>(u"workflow-group-filter"_s);
    QPointer<QWidget> toggle = rig.find(u"workflow-subtasks-toggle"_s);
    QVERIFY(header && filter && toggle);
    toggle->setFocus(Qt::TabFocusReason);
    QTest::keyClick(toggle, Qt::Key_Space);
    rig.shell.advance(std::chrono::milliseconds(400));
    QVERIFY(rig.page()->subtasksSwitchOn());
    QCOMPARE(rig.find(u"workflow-subtasks-toggle"_s), toggle.data());
    QVERIFY(toggle->findChild<MvSwitch *>()->value());

    rig.syncChange();
    rig.state().groups = {u"group-1"_s};
    rig.state().notify();
    rig.shell.advance(std::chrono::milliseconds(400));
    QCOMPARE(rig.find(u"workflow-header-block"_s), header.data());
    QCOMPARE(rig.find<MvButton>(u"workflow-group-filter"_s), filter.data());
    QCOMPARE(filter->label(), u"1 group selected"_s);
    QVERIFY(rig.find(u"workflow-sprint-null"_s));
    QCOMPARE(rig.find(u"workflow-subtasks-toggle"_s), toggle.data());
    QCOMPARE(QApplication::focusWidget(), toggle.data());
}

// The group filter's boxes are kept by group: checking one from the keyboard, a group added and
// another renamed on the server, and a typed search leave the keyboard on the same box.
void TestWorkflowPage::groupFilterKeepsFocusUnderSync()
{
    PageRig rig(1200);
    rig.refresh();
    rig.press(u"workflow-group-filter"_s);
    QVERIFY(rig.find(u"workflow-group-filter-dialog"_s));
    auto *box = rig.find<MvCheckbox>(u"workflow-filter-group-group-1"_s);
    QVERIFY(box);
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_Space);
    rig.shell.advance(std::chrono::milliseconds(400));
    QCOMPARE(rig.state().groups, QSet<QString>{u"group-1"_s});
    QCOMPARE(rig.find<MvCheckbox>(u"workflow-filter-group-group-1"_s), box);
    QVERIFY(box->value());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(box));
    QCOMPARE(rig.find<MvButton>(u"workflow-group-filter"_s)->label(), u"1 group selected"_s);

    // The server adds a group and renames another while the dialog is open.
    std::vector<TaskGroup> groups = rig.controller->groups().toVector();
    Json added = groups.front().toJson();
    added["id"] = "group-9";
    added["title"] = "Recién llegado";
    groups.push_back(TaskGroup::fromJson(added));
    for (TaskGroup &group : groups) {
        if (group.id() != u"group-2") continue;
        Json row = group.toJson();
        row["title"] = "Personal renombrado";
        group = TaskGroup::fromJson(row);
    }
    rig.controller->m_data.groups = groups;
    rig.controller->notifyListeners();
    rig.shell.advance(std::chrono::milliseconds(400));
    QVERIFY(rig.find<MvCheckbox>(u"workflow-filter-group-group-9"_s));
    QCOMPARE(rig.find<MvCheckbox>(u"workflow-filter-group-group-1"_s), box);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(box));

    // A search hides the others; the typed text and the focus survive another sync change.
    auto *search = rig.find<MvTextField>(u"workflow-filter-search"_s);
    QVERIFY(search && search->lineEdit());
    search->lineEdit()->insert(u"proy"_s);
    rig.shell.settle();
    box->setFocus(Qt::TabFocusReason);
    rig.syncChange();
    QCOMPARE(search->lineEdit()->text(), u"proy"_s);
    QVERIFY(box->isVisible());
    QVERIFY(!rig.find<MvCheckbox>(u"workflow-filter-group-group-2"_s)->isVisible());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(box));

    // "Excluded" starts a fresh selection; "Clear" empties it; "Done" closes.
    rig.press(u"workflow-filter-excluded"_s);
    QVERIFY(rig.state().excludeGroups);
    QVERIFY(rig.state().groups.isEmpty());
    QVERIFY(!box->value());
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_Space);
    rig.shell.advance(std::chrono::milliseconds(400));
    QCOMPARE(rig.find<MvButton>(u"workflow-group-filter"_s)->label(), u"Exclude: 1"_s);
    rig.press(u"workflow-filter-clear"_s);
    QVERIFY(rig.state().groups.isEmpty());
    QCOMPARE(rig.find<MvButton>(u"workflow-group-filter"_s)->label(), u"All groups"_s);
    rig.press(u"workflow-filter-done"_s);
    QVERIFY(!rig.openRoute());
}

void TestWorkflowPage::groupFilterIsOneDialogByItsButton_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("popover");
    QTest::newRow("wide") << 1200 << 900 << true;
    QTest::newRow("wide and low") << 1000 << 500 << true;
    QTest::newRow("narrow") << 700 << 900 << false;
}

// The group filter is one dialog: by its button on wide windows (the card itself the pop-up's page,
// at the top of a low window), centred under a dimmed barrier on narrow ones; either way its content
// has its 340 × 370, the hint is whole and the search field ends inside the card.
void TestWorkflowPage::groupFilterIsOneDialogByItsButton()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, popover);
    PageRig rig(width);
    rig.resize(width, height);
    rig.refresh();
    auto *button = rig.find<MvButton>(u"workflow-group-filter"_s);
    QVERIFY(button);
    const QPoint at = button->mapTo(rig.window.get(), button->rect().center());
    QTest::mouseClick(rig.window->windowHandle(), Qt::LeftButton, {}, at);
    rig.shell.advance(std::chrono::milliseconds(400));
    auto *dialog = rig.find<MvDialog>(u"workflow-group-filter-dialog"_s);
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(MvPopupRoute::of(dialog) != nullptr, popover);
    QCOMPARE(MvDialogRoute::of(dialog) != nullptr, !popover);
    const QRect card = QRect(dialog->mapTo(rig.window.get(), dialog->cardRect().topLeft()), dialog->cardRect().size());
    if (popover) {
        // No frame inside the pop-up's own: the card is the page, 388 wide, by the button's right edge.
        QCOMPARE(dialog->cardRect(), dialog->rect());
        QCOMPARE(card.width(), 388);
        const QRect b(button->mapTo(rig.window.get(), QPoint()), button->rect().size());
        QCOMPARE(card.left(), std::clamp(b.right() + 1 - 388, 12, width - 400));
        QCOMPARE(card.top(), height > 554 ? b.bottom() + 1 + 8 : 0);
    } else {
        QVERIFY(std::abs(card.center().x() - width / 2) <= 1);
    }
    auto *body = rig.find(u"workflow-group-filter-body"_s);
    QVERIFY(body);
    QCOMPARE(body->width(), 340);
    if (height > 554) QCOMPARE(body->height(), 370);
    // Shown whole: the dialog's room for it is its own size, inside the card.
    QCOMPARE(body->parentWidget()->size(), body->size());
    QVERIFY(card.contains(QRect(body->mapTo(rig.window.get(), QPoint()), body->size())));
    for (MvTextLabel *label : body->findChildren<MvTextLabel *>())
        QVERIFY2(!label->isCut(), qPrintable(label->text()));
    auto *search = rig.find(u"workflow-filter-search"_s);
    QVERIFY(search);
    const QRect field(search->mapTo(rig.window.get(), QPoint()), search->size());
    QVERIFY(card.contains(field));
    QVERIFY(field.right() <= card.right() - 20);
    rig.press(u"workflow-filter-done"_s);
    QVERIFY(!rig.openRoute());
}

// With two cards selected the bar floats at the page's foot and no card goes under it: the page ends
// above the bar, at the top of the list as at its end.
void TestWorkflowPage::selectionBarCoversNoRow()
{
    PageRig rig(1200, u"cards"_s);
    rig.resize(1200, 700);
    rig.refresh();
    WorkflowPage *page = rig.page();
    const auto visibleEntries = [page] {
        QList<WorkflowEntry *> entries;
        for (WorkflowEntry *entry : page->findChildren<WorkflowEntry *>())
            if (entry->isVisible()) entries << entry;
        std::sort(entries.begin(), entries.end(), [page](WorkflowEntry *a, WorkflowEntry *b) {
            return a->mapTo(page, QPoint()).y() < b->mapTo(page, QPoint()).y();
        });
        return entries;
    };
    // Two cards Ctrl-clicked, where the pointer meets them in the window.
    WindowPointer pointer(rig.shell, *rig.window);
    const QList<WorkflowEntry *> entries = visibleEntries();
    QVERIFY(entries.size() >= 2);
    for (WorkflowEntry *entry : entries.mid(0, 2)) {
        pointer.click(pointer.at(entry, QPoint(entry->width() * 3 / 4, 12)), Qt::ControlModifier);
        rig.shell.advance(std::chrono::milliseconds(300));
    }
    QCOMPARE(int(rig.state().selection.size()), 2);
    QWidget *bar = page->selectionBar();
    QVERIFY(bar && bar->isVisible());
    auto *scroll = page->findChild<QScrollArea *>(u"workflow-scroll"_s);
    QVERIFY(scroll);
    const auto viewBottom = [scroll, page] { return scroll->viewport()->mapTo(page, QPoint(0, scroll->viewport()->height())).y(); };
    QVERIFY2(viewBottom() <= bar->geometry().top(), qPrintable(QStringLiteral("%1 > %2").arg(viewBottom()).arg(bar->geometry().top())));
    // Its scroll bar dragged by the handle to the end: the last card stands whole above the bar.
    QScrollBar *scrollBar = scroll->verticalScrollBar();
    QVERIFY(scrollBar->isVisible() && scrollBar->maximum() > 0);
    pointer.press(pointer.at(scrollBar, QPoint(scrollBar->width() / 2, 6)));
    pointer.moveTo(pointer.at(scrollBar, QPoint(scrollBar->width() / 2, scrollBar->height() - 2)));
    pointer.release();
    rig.shell.advance(std::chrono::milliseconds(100));
    QCOMPARE(scrollBar->value(), scrollBar->maximum());
    QVERIFY(viewBottom() <= bar->geometry().top());
    WorkflowEntry *last = visibleEntries().last();
    QVERIFY(last->mapTo(page, QPoint(0, last->height())).y() <= viewBottom());
    // Cancelled, the page reaches down to the window's foot again.
    pointer.click(pointer.centre(rig.find(u"workflow-selection-cancel"_s)));
    rig.shell.advance(std::chrono::milliseconds(300));
    QVERIFY(!page->selectionBar());
    QCOMPARE(scroll->geometry().bottom(), page->height() - 1);
}

void TestWorkflowPage::selectionBarsShadowAndMiddleLine_data()
{
    QTest::addColumn<QString>("theme");
    QTest::newRow("light") << u"light"_s;
    QTest::newRow("dark") << u"dark"_s;
}

// The bar's card casts its whole shadow on the page (nothing of it cut at the widget's edge), and its
// count and hint stand on the buttons' middle line.
void TestWorkflowPage::selectionBarsShadowAndMiddleLine()
{
    QFETCH(QString, theme);
    PageRig rig(1200, u"cards"_s);
    paintAsFrame(rig.shell, rig.window.get(), theme);
    rig.refresh();
    WindowPointer pointer(rig.shell, *rig.window);
    WorkflowEntry *entry = rig.page()->findChild<WorkflowEntry *>();
    QVERIFY(entry);
    pointer.click(pointer.at(entry, QPoint(entry->width() * 3 / 4, 12)), Qt::ControlModifier);
    rig.shell.advance(std::chrono::milliseconds(300));
    QWidget *bar = rig.page()->selectionBar();
    QVERIFY(bar && bar->isVisible());

    const QString fault = shadowFault(bar);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));

    const auto middle = [&rig](QWidget *w) { return w->mapTo(rig.window.get(), QPointF(0, w->height() / 2.0)).y(); };
    QWidget *remove = rig.find(u"workflow-selection-remove"_s);
    QVERIFY(remove);
    MvTextLabel *hint = nullptr;
    for (MvTextLabel *label : bar->findChildren<MvTextLabel *>())
        if (label->text() == u"Drag the handle to move them together"_s) hint = label;
    QVERIFY(hint);
    // A label draws its line at its top: it is as tall as that line, and its middle is the buttons'.
    for (QWidget *text : {static_cast<QWidget *>(rig.find(u"workflow-selection-count"_s)), static_cast<QWidget *>(hint)}) {
        QCOMPARE(text->height(), text->sizeHint().height());
        QVERIFY2(std::abs(middle(text) - middle(remove)) <= 1,
                 qPrintable(QStringLiteral("%1 at %2, the buttons at %3").arg(text->objectName()).arg(middle(text)).arg(middle(remove))));
    }
}

void TestWorkflowPage::sectionsAndColumnsMenus()
{
    PageRig rig(1200);
    rig.refresh();
    // Sections: hiding "On the radar" leaves "In progress", which cannot be hidden in turn.
    rig.press(u"workflow-sections-menu"_s);
    QHash<QString, MvMenuRow *> rows = rig.menuRows();
    QCOMPARE(QSet<QString>(rows.keyBegin(), rows.keyEnd()), (QSet<QString>{u"On the radar"_s, u"In progress"_s}));
    QVERIFY(rows.value(u"In progress"_s)->isActive());
    rows.value(u"On the radar"_s)->activate();
    rig.shell.advance(std::chrono::milliseconds(400));
    QCOMPARE(rig.controller->workflowHiddenSections(), QSet<QString>{u"watch"_s});
    rig.press(u"workflow-sections-menu"_s);
    rows = rig.menuRows();
    QVERIFY(!rows.value(u"In progress"_s)->isActive());
    QVERIFY(rows.value(u"On the radar"_s)->isActive());
    rows.value(u"On the radar"_s)->activate();
    rig.shell.advance(std::chrono::milliseconds(400));
    QVERIFY(rig.controller->workflowHiddenSections().isEmpty());

    // Columns (list only): hiding "Due" takes its column away, showing it brings it back.
    QVERIFY(rig.find(u"workflow-column-due"_s));
    rig.press(u"workflow-columns-menu"_s);
    rows = rig.menuRows();
    QCOMPARE(QSet<QString>(rows.keyBegin(), rows.keyEnd()),
             (QSet<QString>{u"Group / Sprint"_s, u"Progress"_s, u"Due"_s, u"Status"_s, u"Tags"_s}));
    rows.value(u"Due"_s)->activate();
    rig.shell.advance(std::chrono::milliseconds(400));
    QCOMPARE(rig.controller->workflowHiddenColumns(), QSet<QString>{u"due"_s});
    QVERIFY(!rig.find(u"workflow-column-due"_s));
    rig.press(u"workflow-columns-menu"_s);
    rig.menuRows().value(u"Due"_s)->activate();
    rig.shell.advance(std::chrono::milliseconds(400));
    QVERIFY(rig.controller->workflowHiddenColumns().isEmpty());
    QVERIFY(rig.find(u"workflow-column-due"_s));
}

void TestWorkflowPage::layoutSwitch()
{
    PageRig rig(1200);
    rig.refresh();
    QPointer<QWidget> header = rig.find(u"workflow-header-block"_s);
    auto *layout = rig.find<MvSegmentedBase>(u"workflow-layout"_s);
    QVERIFY(layout);
    QCOMPARE(layout->selectedVariant().toString(), u"list"_s);
    QVERIFY(rig.find(u"workflow-columns-menu"_s)->isVisible());
    layout->segmentAt(0)->activate();
    rig.shell.advance(std::chrono::milliseconds(400));
    QCOMPARE(rig.controller->workflowLayout(), u"cards"_s);
    QVERIFY(rig.find(u"workflow-cards"_s));
    QVERIFY(!rig.find(u"workflow-columns-menu"_s)->isVisible());
    QCOMPARE(layout->selectedVariant().toString(), u"cards"_s);
    QCOMPARE(rig.find(u"workflow-header-block"_s), header.data());
    layout->segmentAt(1)->activate();
    rig.shell.advance(std::chrono::milliseconds(400));
    QCOMPARE(rig.controller->workflowLayout(), u"list"_s);
    QVERIFY(rig.find(u"workflow-list"_s));
}

// "Clear Flow" asks first: Cancel keeps every item, confirming empties the Flow.
void TestWorkflowPage::clearFlowAsksFirst()
{
    PageRig rig(1200);
    rig.refresh();
    const QStringList before = rig.order();
    QVERIFY(!before.isEmpty());
    rig.press(u"workflow-clear"_s);
    QVERIFY(rig.openRoute());
    rig.press(u"mv-confirm-cancel"_s);
    QVERIFY(!rig.openRoute());
    QCOMPARE(rig.order(), before);
    rig.press(u"workflow-clear"_s);
    rig.press(u"mv-confirm-ok"_s);
    rig.shell.advance(std::chrono::milliseconds(400));
    QVERIFY(rig.order().isEmpty());
    QVERIFY(rig.find(u"workflow-empty-view"_s));
}

// In the list's 110 px progress cell the figures are never cut: the bar gives way instead.
void TestWorkflowPage::progressFiguresStayWhole()
{
    PageRig rig(1200);
    std::vector<TaskItem> tasks = rig.controller->tasks().toVector();
    for (TaskItem &task : tasks) {
        if (task.id() != u"task-2") continue;
        TaskItem::Fields f = task.fields();
        std::vector<Subtask> subtasks;
        for (int i = 0; i < 12; ++i) {
            subtasks.push_back(Subtask::fromJson(Json{{"id", "s" + std::to_string(i)}, {"title", "Step"}, {"parentTaskId", "task-2"},
                                                      {"status", i < 10 ? "completed" : "pending"}}));
        }
        f.subtasks = subtasks;
        task = TaskItem(f);
    }
    rig.controller->m_data.tasks = tasks;
    rig.refresh();
    rig.shell.advance(std::chrono::milliseconds(1500));
    const QList<std::pair<QString, QStringList>> cases = {{u"task-1"_s, {u"50%"_s, u"1/2"_s}}, {u"task-2"_s, {u"83%"_s, u"10/12"_s}}};
    for (const auto &[id, texts] : cases) {
        QWidget *progress = rig.find(u"workflow-progress-task-"_s + id);
        QVERIFY2(progress, qPrintable(id));
        auto *percent = progress->findChild<MvTextLabel *>(u"workflow-progress-label"_s);
        auto *count = progress->findChild<MvTextLabel *>(u"workflow-subtasks-count-"_s + id);
        QVERIFY(percent && count);
        QCOMPARE(percent->text(), texts[0]);
        QCOMPARE(count->text(), texts[1]);
        for (MvTextLabel *label : {percent, count}) {
            QVERIFY2(label->width() >= label->sizeHint().width(),
                     qPrintable(u"%1: %2 of %3"_s.arg(label->text()).arg(label->width()).arg(label->sizeHint().width())));
            QVERIFY(label->mapTo(progress, QPoint(label->width(), 0)).x() <= progress->width());
        }
        QVERIFY(progress->width() <= 110);
    }
}

// The due chip counts days from the controller's clock, and a new day reaches rows already built.
void TestWorkflowPage::deadlineFollowsTheControllersDay()
{
    PageRig rig(1200);
    const QDate today = rig.shell.clock.now().toLocal().date();
    std::vector<TaskItem> tasks = rig.controller->tasks().toVector();
    for (TaskItem &task : tasks) {
        if (task.id() != u"task-1") continue;
        TaskItem::Fields f = task.fields();
        f.dueDate = today.addDays(2).toString(Qt::ISODate) + u"T12:00:00.000Z"_s;
        task = TaskItem(f);
    }
    rig.controller->m_data.tasks = tasks;
    rig.refresh();
    const auto due = [&] {
        QWidget *row = rig.find(u"workflow-row-task-task-1"_s);
        auto *chip = row ? row->findChild<WorkflowChip *>(u"workflow-deadline"_s) : nullptr;
        return chip ? chip->text() : u"<none>"_s;
    };
    QCOMPARE(due(), u"In 2 days"_s);
    rig.shell.clock.advance(std::chrono::hours(24));
    rig.refresh();
    QCOMPARE(due(), u"Tomorrow"_s);
}

} // namespace zidurez::test

QTEST_MAIN(zidurez::test::TestWorkflowPage)
#include "tst_workflow_page.moc"
