// The focus board as a user meets it: the empty states in their order, Escape in the search field,
// the selection bar, card clicks with and without keys, the filters, the move of a selection to a
// sprint, the sidebar's progress and sprint menu, the live delete dialog and cards made lazily.

#include "app/presentation/signals/ai_signal_views.h"
#include "app/presentation/focus/focus_board.h"
#include "app/presentation/focus/focus_card.h"
#include "app/presentation/focus/focus_column.h"
#include "app/presentation/focus/focus_sidebar.h"
#include "app/presentation/focus/focus_toolbar.h"
#include "app/presentation/focus/focus_widgets.h"
#include "app/presentation/zidurez_app/tab_navigator.h"
#include "app/state/signals/ai_effects.h"
#include "app/state/signals/task_signals.h"
#include "app/ui/mv_ai_effects.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_toast.h"
#include "app/ui/mv_toggle.h"

#include "state/structure_rig.h"
#include "ui/ui_test_env.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QLineEdit>
#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// The group every test task belongs to; focusBoardTask writes the same "g" into its JSON, so the
// two have to change together.
const QString kFocusBoardG = QStringLiteral("g");

// Reaches the controller's protected members without a change to the controller. A pointer to
// member named through the derived class has the base class's type, so it can be applied with ->*
// to a plain ZidurezController; no PrefsPeek is ever made.
class PrefsPeek : public ZidurezController {
public:
    static DevicePrefs ZidurezController::*prefs() { return &PrefsPeek::m_prefs; }
    static ControllerServices ZidurezController::*services() { return &PrefsPeek::m_services; }
};

// Turns a ready-made row into JSON, changes it and reads it back, so the task goes through the
// real reader.
TaskItem focusBoardTask(const QString &id, const QString &status = QStringLiteral("pending"), Json extra = Json::object()) {
    Json row = taskRow(id, "Task " + id).toJson();
    row["groupId"] = "g";
    row["status"] = status.toStdString();
    // The extra keys are written last and so win over the group and status set above.
    for (auto it = extra.begin(); it != extra.end(); ++it) row[it.key()] = it.value();
    return TaskItem::fromJson(row);
}

// Stands in for the workspace around the board: it records what the board asks of it and does
// nothing more, apart from the selecting in clickTask.
struct FakeHost : FocusBoardHost {
    // The board gets this by reference through focusState. A test may change it directly, but has
    // to call rebuild or notify afterwards for the board to show it.
    WorkspaceViewState state;
    double width = 1400;
    int leaves = 0;
    QList<QPair<QString, int>> clicks;
    WorkspaceViewState &focusState() override { return state; }
    // The board asks the host for the window width, so this has to follow the real widget sizes in
    // tests that narrow the window.
    double windowWidth() const override { return width; }
    QString originLabel() const override { return QStringLiteral("Canvas"); }
    void leaveBoard() override { ++leaves; }
    void retargetFocusTab(const QString &) override {}
    // Records every click, then passes it on as a selection only for Ctrl without Shift or Alt:
    // Ctrl selects, while Ctrl+Shift is merely recorded. The parameter hides the function
    // focusBoardTask in here.
    void clickTask(const TaskItem &focusBoardTask, std::function<void()> onSelect, Qt::KeyboardModifiers modifiers) override {
        clicks.append({focusBoardTask.id(), int(modifiers)});
        if ((modifiers & Qt::ControlModifier) && !(modifiers & (Qt::ShiftModifier | Qt::AltModifier)) && onSelect) onSelect();
    }
    void openTask(const TaskItem &) override {}
    void createTask(const FocusTaskPreset &) override {}
    void syncNow() override {}
    void reviewActions() override {}
    // No control is offered, so the board has to cope with null here.
    QWidget *entityStateControl(const QString &, const QString &, const QString &, bool) override { return nullptr; }
    void showNotesThread(const QString &, const QString &) override {}
    void shareGroup(const TaskGroup &group) override { shared << group.id(); }
    QStringList shared;
};

// One whole setup for one test: the controller rig, a window, the host and the board. The board
// itself is not made until open, which leaves a test room to set up data and state first.
struct Board {
    StructureRig rig;
    UiTestEnv ui{QSize(1400, 900)};
    FakeHost host;
    FocusBoard *board = nullptr;

    Board() {
        rig.activate();
        rig.showGroups({groupAt(kFocusBoardG, 0, 0)});
        rig.grant({kFocusBoardG}, {QStringLiteral("a"), QStringLiteral("b")});
        // Sprint a is first and b second; the sidebar test relies on this order for its up and
        // down entries.
        rig.c->m_data.sprints = std::vector<Sprint>{sprintIn(QStringLiteral("a"), kFocusBoardG, 0), sprintIn(QStringLiteral("b"), kFocusBoardG, 1)};
    }
    // Gives each task the right to be edited, replacing any capability set earlier for that id. A
    // test that wants a refusal must therefore insert it after this call. Nothing is signalled, so
    // once the board is open a notify has to follow.
    void setTasks(std::vector<TaskItem> tasks) {
        for (const TaskItem &t : tasks)
            rig.c->m_access.taskCapabilities.insert(t.id(), Json{{"id", t.id().toStdString()}, {"canEdit", true}});
        rig.c->m_data.tasks = std::move(tasks);
    }
    // Passing nullopt opens the board with no group chosen. The group and width are in the host
    // before the board is constructed, since the board reads both from there.
    void open(std::optional<QString> group = kFocusBoardG, int width = 1400) {
        host.state.focusGroupId = group;
        host.width = width;
        ui.root->resize(width, 900);
        // The board is a child of the window's root, which deletes it; the pointer kept here does
        // not own it.
        board = new FocusBoard(*rig.c, host, ui.root.get());
        board->resize(width, 900);
        QVERIFY(ui.showRoot());
        ui.settle();
    }
    // Announces a change of the controller's data as a sync would, and lets the board finish its
    // refresh before the test looks.
    void notify() {
        emit rig.c->changed();
        ui.settle();
    }
    // Searches the whole tree under the board by object name and gives null when nothing matches,
    // so tests use it for absence as well.
    template <typename T = QWidget> T *find(const QString &name) const { return board->findChild<T *>(name); }
    // Finds only cards that have been made. In a long column null can mean that the card is not
    // built yet, not that the task is missing.
    FocusCard *card(const QString &id) const {
        for (FocusCard *c : board->findChildren<FocusCard *>()) {
            if (c->task().id() == id) return c;
        }
        return nullptr;
    }
    // The tasks left after the filters, read from the board's data and not from its cards, so
    // cards not yet made count too.
    QStringList shownTasks() const {
        QStringList ids;
        for (const TaskItem &t : board->filteredTasks()) ids << t.id();
        return ids;
    }
};

// Why the cards a board column made are not exactly those from its top that reach into its view or
// the screen below it, read from where the layout put them; empty when they are.
QString reachFault(const FocusColumn *column) {
    // Everything below is in the coordinates of the scrolled content, where the scroll bar's value
    // is the top of the view.
    const QScrollArea *area = column->scrollArea();
    // The reach is the view plus one more screen: scrolled to 500 with a view 700 high, it ends at
    // 500 + 1400 = 1900.
    const int bottom = area->verticalScrollBar()->value() + 2 * area->viewport()->height();
    int made = 0;
    QRect last;
    // Counts the unbroken run of cards from t0 on, so the tasks must be named t0, t1 and so forth
    // in the column's order.
    for (int i = 0; i < column->taskCount(); ++i) {
        const FocusCard *card = column->card(QStringLiteral("t%1").arg(i));
        if (!card) break;
        // The card's place in the column is that of the list item around it (drag and menu wrappers).
        const QWidget *item = card;
        while (item->parentWidget() && !item->objectName().startsWith(QLatin1String("focus-card-"))) item = item->parentWidget();
        last = item->geometry();
        ++made;
    }
    // If the column has built more cards than the unbroken run holds, there is a gap in it.
    if (made != column->builtCards()) return QStringLiteral("cards made out of order");
    // The last card made has to begin above the end of the reach, otherwise it was made for
    // nothing.
    if (made == 0 || last.top() >= bottom) return QStringLiteral("a card made below the reach, at %1 of %2").arg(last.top()).arg(bottom);
    // While tasks remain, the last card may end at most 12 pixels short of the reach: with a reach
    // of 1900, an end at 1888 passes and 1887 is a fault. QRect's bottom is one less than top plus
    // height, hence the + 1.
    if (made < column->taskCount() && last.bottom() + 1 + 12 < bottom)
        return QStringLiteral("the cards end at %1, short of %2").arg(last.bottom() + 1).arg(bottom);
    // The column's own count has to match the one measured from the layout.
    if (column->cardsInReach() != made) return QStringLiteral("the column counts %1 cards in reach, not %2").arg(column->cardsInReach()).arg(made);
    return {};
}

} // namespace

// Each test makes a Board of its own, so no data, selection or preference is carried from one to
// the next.
class TestFocusBoard : public QObject {
    Q_OBJECT

private slots:
    // Walks one board through three states: no group chosen, a chosen group that is not known, and
    // the same group once it is recorded as lost.
    void emptyStatesInOrder() {
        Board b;
        b.open(std::nullopt);
        QVERIFY(b.find(QStringLiteral("focus-no-group")));
        QCOMPARE(b.find(QStringLiteral("focus-no-group"))->property("message").toString(),
                 QStringLiteral("Choose a group to see its tasks."));
        // The group "gone" is not among the rig's groups and nothing says it was lost, so the
        // board can only report that it is checking.
        b.host.state.focusGroupId = QStringLiteral("gone");
        b.board->rebuild();
        b.ui.settle();
        QVERIFY(b.find(QStringLiteral("focus-group-checking")));
        // A remembered title turns the same unknown group into a lost one, and that title is
        // quoted in the message.
        b.rig.c->m_access.lostGroupTitles.insert(QStringLiteral("gone"), QStringLiteral("Launch"));
        b.board->rebuild();
        b.ui.settle();
        QWidget *lost = b.find(QStringLiteral("focus-group-lost"));
        QVERIFY(lost);
        QVERIFY(lost->property("message").toString().startsWith(QStringLiteral("“Launch” is no longer available")));
    }

    // The board does no sharing itself; it hands the shown group to the host, exactly once.
    void shareAsksTheWorkspace() {
        Board b;
        b.open();
        auto *share = b.find<MvIconButton>(QStringLiteral("focus-share"));
        QVERIFY(share);
        share->activate();
        QCOMPARE(b.host.shared, QStringList{kFocusBoardG});
    }

    // A selection held in the state is not enough to show the bar, as there must also be a group.
    void selectionBarNeedsAGroup() {
        Board b;
        b.setTasks({focusBoardTask(QStringLiteral("t1"))});
        b.host.state.focusSelection = {QStringLiteral("t1")};
        b.open(std::nullopt);
        // The bar exists even while it is not shown, so its visibility is tested and not its
        // absence.
        QVERIFY(!b.find(QStringLiteral("focus-selection-bar"))->isVisible());
        b.host.state.focusGroupId = kFocusBoardG;
        // The selection is set again, so this half does not depend on whether the board kept it
        // while there was no group.
        b.host.state.focusSelection = {QStringLiteral("t1")};
        b.board->rebuild();
        b.ui.settle();
        QVERIFY(b.find(QStringLiteral("focus-selection-bar"))->isVisible());
        QCOMPARE(b.find<MvTextLabel>(QStringLiteral("focus-selection-count"))->text(), QStringLiteral("1 selected"));
    }

    // The first Escape only takes the focus out of the search field; the next one leaves the
    // board.
    void escapeBlursThenGoesBack() {
        Board b;
        b.open();
        b.ui.root->activateWindow();
        // Widgets get keyboard focus only in an active window, so this wait has to come before
        // setFocus.
        QVERIFY(QTest::qWaitForWindowActive(b.ui.root.get()));
        QLineEdit *line = b.board->toolbar()->searchField()->lineEdit();
        QVERIFY(line);
        line->setFocus();
        QTRY_VERIFY(line->hasFocus());
        QTest::keyClick(line, Qt::Key_Escape);
        QVERIFY(!line->hasFocus());
        QCOMPARE(b.host.leaves, 0);
        // Where the focus goes after the field lets go is left open, so the key is sent to
        // whichever widget has it, or to the board when none does.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : b.board, Qt::Key_Escape);
        QCOMPARE(b.host.leaves, 1);
    }

    // Plain click, Ctrl-click and a click while something is selected.
    void cardClicks() {
        Board b;
        b.setTasks({focusBoardTask(QStringLiteral("t1")), focusBoardTask(QStringLiteral("t2")), focusBoardTask(QStringLiteral("t3"))});
        b.open();
        // A plain click with nothing selected goes to the host and leaves the selection empty.
        b.card(QStringLiteral("t1"))->click(Qt::NoModifier);
        QCOMPARE(b.host.clicks.size(), 1);
        QVERIFY(b.board->selection().isEmpty());
        // The Ctrl click selects by way of the host, which calls the onSelect it is given.
        b.card(QStringLiteral("t1"))->click(Qt::ControlModifier);
        QCOMPARE(b.board->selection(), QStringList{QStringLiteral("t1")});
        b.card(QStringLiteral("t2"))->click(Qt::ControlModifier);
        b.ui.settle();
        // The count is read here and not written as a number, because only its standing still over
        // the next click matters.
        const int clicks = b.host.clicks.size();
        // With two selected, a plain click selects a third without opening it.
        b.card(QStringLiteral("t3"))->click(Qt::NoModifier);
        QCOMPARE(b.host.clicks.size(), clicks);
        QCOMPARE(b.board->selection(), (QStringList{QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("t3")}));
        QVERIFY(b.card(QStringLiteral("t3"))->selected());

        // A secondary click opens the card's task menu; its select entry follows the card's selection.
        const auto menuRow = [&](const QString &label) -> MvMenuRow * {
            for (MvMenuRow *r : b.ui.root->findChildren<MvMenuRow *>())
                if (r->item().label == label && r->isVisible()) return r;
            return nullptr;
        };
        // The press alone opens the menu; no release is sent.
        QTest::mousePress(b.card(QStringLiteral("t3")), Qt::RightButton, Qt::NoModifier, QPoint(20, 10));
        b.ui.advanceMs(400);
        QVERIFY(menuRow(QStringLiteral("Remove from selection")));
        menuRow(QStringLiteral("Remove from selection"))->activate();
        b.ui.advanceMs(400);
        QCOMPARE(b.board->selection(), (QStringList{QStringLiteral("t1"), QStringLiteral("t2")}));
        // The same card is asked again after its removal, and its entry has to have turned back to
        // Select.
        QTest::mousePress(b.card(QStringLiteral("t3")), Qt::RightButton, Qt::NoModifier, QPoint(20, 10));
        b.ui.advanceMs(400);
        QVERIFY(menuRow(QStringLiteral("Select")));
    }

    void anAgentsNotePlaysOnTheCardsNoteLine() {
        Board b;
        // The registry runs on the rig's clock and must be in the services before the board is
        // opened, so that the cards can find it.
        auto registry = std::make_shared<AiEffectRegistry>(b.rig.clock);
        (b.rig.c->*PrefsPeek::services()).aiEffects = registry;
        b.setTasks({focusBoardTask(QStringLiteral("t1")), focusBoardTask(QStringLiteral("t2"))});
        // Both tasks have a note, but only the one on t1 is marked as made by an agent.
        b.rig.c->m_data.workflowItems = std::vector<WorkflowItem>{
            WorkflowItem::fromJson(Json{{"workflowType", "task"}, {"id", "t1"}, {"title", "Task"}, {"noteText", "Done: tests pass"},
                                        {"noteCreationOrigin", {{"kind", "agent"}}}}),
            WorkflowItem::fromJson(Json{{"workflowType", "task"}, {"id", "t2"}, {"title", "Task"}, {"noteText", "Mine"}})};
        // Marked before the board exists, so the effect has to start when the card is first built.
        registry->mark(AiEffectRegistry::focusNoteKey(QStringLiteral("task"), QStringLiteral("t1")), AiEffectKind::note);
        b.open();
        auto *host = b.card(QStringLiteral("t1"))->findChild<MvAiEffectHost *>();
        QVERIFY(host && host->child()->objectName() == QStringLiteral("focus-note-t1"));
        QCOMPARE(host->kind(), AiEffectKind::note);
        QVERIFY(b.card(QStringLiteral("t1"))->findChild<MvAiText *>(QStringLiteral("focus-note-text"))->isActive());
        // The other card has an effect host around its note too, but it is idle: a key marks one
        // task's note only.
        QVERIFY(!b.card(QStringLiteral("t2"))->findChild<MvAiEffectHost *>()->isPlaying());
        // Playing uses up the mark; if it stayed, each later refresh would play the effect again.
        QVERIFY(registry->isEmpty());
        // Played out, and then marked again: the board's next refresh plays it on the same line.
        b.ui.advanceMs(2500);
        QVERIFY(!host->isPlaying());
        // The host pointer from before is used again below, so the refresh has to keep the card
        // and not make a new one.
        registry->mark(AiEffectRegistry::focusNoteKey(QStringLiteral("task"), QStringLiteral("t1")), AiEffectKind::note);
        b.notify();
        QCOMPARE(host->kind(), AiEffectKind::note);
    }

    // The strip under the title follows the task's blocked flag, not its status, and says why.
    void blockedStripFollowsTheFlag_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("shown");
        // An empty shown column means that no strip is expected at all.
        QTest::newRow("pending, blocked, with a reason") << "pending" << true << "Waiting for the client" << "Waiting for the client";
        // A reason of spaces only counts as none, and the strip falls back to the plain word.
        QTest::newRow("in progress, blocked, blank reason") << "in_progress" << true << "   " << "Blocked";
        QTest::newRow("blocked, no reason at all") << "pending" << true << QString() << "Blocked";
        // A leftover reason must not bring up the strip when the flag is missing.
        QTest::newRow("a reason left, flag not set") << "in_progress" << false << "Old reason" << QString();
        QTest::newRow("not blocked") << "pending" << false << QString() << QString();
    }
    void blockedStripFollowsTheFlag() {
        QFETCH(QString, status);
        QFETCH(bool, blocked);
        QFETCH(QString, reason);
        QFETCH(QString, shown);
        Board b;
        Json extra = Json::object();
        if (blocked) extra["isBlocked"] = true;
        // A null reason leaves the key out, while a blank one is sent as it is; the rows tell
        // these two apart, so the test is isNull and not isEmpty.
        if (!reason.isNull()) extra["blockingReason"] = reason.toStdString();
        b.setTasks({focusBoardTask(QStringLiteral("t1"), status, extra), focusBoardTask(QStringLiteral("t2"))});
        b.open();
        // Looks the card up anew on each call, since a refresh may replace the card or its strip.
        const auto strip = [&b](const QString &id) {
            FocusCard *card = b.card(id);
            return card ? card->findChild<FocusPill *>(QStringLiteral("focus-blocked")) : nullptr;
        };
        QVERIFY(b.card(QStringLiteral("t1")));
        // A missing strip reads as an empty text, so one comparison covers both the shown and the
        // absent cases.
        QCOMPARE(strip(QStringLiteral("t1")) ? strip(QStringLiteral("t1"))->text() : QString(), shown);
        // A sync change that blocks the other task shows its strip.
        QVERIFY(b.card(QStringLiteral("t2")) && !strip(QStringLiteral("t2")));
        // The first task is passed again unchanged, because setTasks replaces the whole list.
        b.setTasks({focusBoardTask(QStringLiteral("t1"), status, extra),
                    focusBoardTask(QStringLiteral("t2"), QStringLiteral("pending"), Json{{"isBlocked", true}})});
        b.notify();
        QVERIFY(strip(QStringLiteral("t2")));
        QCOMPARE(strip(QStringLiteral("t2"))->text(), QStringLiteral("Blocked"));
    }

    void cardShowsOverflowAndNoBlankNote() {
        Board b;
        std::vector<FocusTag> tags;
        for (const char *id : {"k1", "k2", "k3", "k4", "k5"}) tags.emplace_back(id, QString::fromLatin1(id), "#336699");
        b.rig.c->m_data.tags = tags;
        // Six tag ids, one of them unknown. Three chips are shown and the rest counted: 5 known -
        // 3 = 2. Were "nope" counted, the label would read +3.
        b.setTasks({focusBoardTask(QStringLiteral("t1"), QStringLiteral("pending"),
                         Json{{"tagIds", Json::array({"k1", "nope", "k2", "k3", "k4", "k5"})}})});
        // The task is in the Flow, so it has its chip, but a note of two spaces must not make a
        // note line.
        b.rig.c->m_data.workflowItems = std::vector<WorkflowItem>{WorkflowItem::fromJson(
            Json{{"workflowType", "task"}, {"id", "t1"}, {"title", "Task"}, {"noteText", "  "}})};
        b.open();
        FocusCard *card = b.card(QStringLiteral("t1"));
        QVERIFY(card);
        QCOMPARE(card->findChildren<FocusPill *>(QStringLiteral("focus-tag-chip")).size(), 3);
        QCOMPARE(card->findChild<FocusPill *>(QStringLiteral("focus-more-tags"))->text(), QStringLiteral("+2"));
        QVERIFY(card->findChild<FocusPill *>(QStringLiteral("focus-flow-chip")));
        QVERIFY(!card->findChild<QWidget *>(QStringLiteral("focus-note-t1")));
    }

    void filters() {
        Board b;
        // The first task is assigned to u2 and the second to nobody, so neither is the current
        // user's.
        b.setTasks({focusBoardTask(QStringLiteral("t1"), QStringLiteral("pending"), Json{{"assigneeUserIds", Json::array({"u2"})}}),
                    focusBoardTask(QStringLiteral("t2"))});
        b.open();
        // Only spaces: nothing is filtered.
        b.board->toolbar()->searchField()->setText(QStringLiteral("   "));
        b.ui.settle();
        QCOMPARE(b.shownTasks(), (QStringList{QStringLiteral("t1"), QStringLiteral("t2")}));
        // "Mine" for a user assigned nothing empties the board.
        (b.rig.c->*PrefsPeek::prefs()).focusTaskScope = FocusTaskScope::mine;
        // The preference was written straight into the controller, which signals nothing, so the
        // board learns of it only here.
        b.notify();
        QVERIFY(b.shownTasks().isEmpty());
        (b.rig.c->*PrefsPeek::prefs()).focusTaskScope = FocusTaskScope::all;
        // The Flow failed to load: a Flow scope other than all shows nothing, with a notice.
        b.rig.c->m_data.workflowError = QStringLiteral("down");
        b.host.state.focusFlowScope = FocusWorkflowScope::included;
        b.notify();
        QVERIFY(b.shownTasks().isEmpty());
        QVERIFY(b.find<FocusPill>(QStringLiteral("focus-notice")));
        QCOMPARE(b.find<FocusPill>(QStringLiteral("focus-notice"))->text(), QStringLiteral("Couldn’t load Flow"));
        QCOMPARE(b.board->toolbar()->flowFilter()->label(), QStringLiteral("More filters"));
        // The filter has to look active although it shows nothing, so that the user can see it is
        // set.
        QVERIFY(b.board->toolbar()->flowFilter()->active());
    }

    void peopleCountAndClear() {
        Board b;
        // The ids say who is assigned, and the assignees list gives the names that go with them.
        b.setTasks({focusBoardTask(QStringLiteral("t1"), QStringLiteral("pending"),
                         Json{{"assigneeUserIds", Json::array({"u2", "u3", "u4"})},
                              {"assignees", Json::array({Json{{"id", "u2"}, {"name", "Bo"}}, Json{{"id", "u3"}, {"name", "Cy"}},
                                                         Json{{"id", "u4"}, {"name", "Di"}}})}})});
        b.host.state.focusPeople = {QStringLiteral("u2"), QStringLiteral("u3"), QStringLiteral("u4")};
        b.open();
        QCOMPARE(b.board->toolbar()->peopleFilter()->label(), QStringLiteral("People (3)"));
        // The returned future is kept, as it tells at the end whether the dialog has finished.
        auto dialog = b.board->selectOptions(true);
        b.ui.advance(std::chrono::milliseconds(300));
        auto *clear = b.ui.root->findChild<MvButton *>(QStringLiteral("focus-options-clear"));
        QVERIFY(clear);
        clear->activate();
        b.ui.settle();
        // Clear takes effect at once, with the dialog still open: both the label and the host's
        // state have changed before Done is pressed.
        QCOMPARE(b.board->toolbar()->peopleFilter()->label(), QStringLiteral("All people"));
        QVERIFY(b.host.state.focusPeople.isEmpty());
        b.ui.root->findChild<MvButton *>(QStringLiteral("focus-options-done"))->activate();
        b.ui.advance(std::chrono::milliseconds(400));
        QVERIFY(dialog.isReady());
    }

    // Of two selected tasks one may be moved and one not. The move goes ahead for the first, and
    // the refused one stays selected so the user can see which it was.
    void moveWithARefusalKeepsOnlyTheRefused() {
        Board b;
        b.setTasks({focusBoardTask(QStringLiteral("t1")), focusBoardTask(QStringLiteral("t2"))});
        // Has to come after setTasks, which has just allowed editing for t2 as well.
        b.rig.c->m_access.taskCapabilities.insert(QStringLiteral("t2"), Json{{"id", "t2"}, {"canEdit", false}});
        b.host.state.focusSelection = {QStringLiteral("t1"), QStringLiteral("t2")};
        b.open();
        auto move = b.board->moveSelectedToSprint(QStringLiteral("b"));
        // The move finishes asynchronously, so the test waits for it before it looks at the
        // selection.
        QTRY_VERIFY(move.isReady());
        b.ui.settle();
        QCOMPARE(b.board->selection(), QStringList{QStringLiteral("t2")});
        MvToast *toast = MvToast::current(b.board);
        QVERIFY(toast);
        // The message gives both counts, so a partly refused move is not taken for a full one.
        QCOMPARE(toast->message(), QStringLiteral("1 moved; 1 couldn’t be moved"));
    }

    void sidebarProgressAndMenu() {
        Board b;
        // One of three tasks is completed: 100 / 3 = 33.3, shown as 33%.
        b.setTasks({focusBoardTask(QStringLiteral("t1"), QStringLiteral("completed")), focusBoardTask(QStringLiteral("t2")),
                    focusBoardTask(QStringLiteral("t3"))});
        b.open();
        QVERIFY(b.board->sidebar());
        QCOMPARE(b.find<MvTextLabel>(QStringLiteral("focus-side-percent"))->text(), QStringLiteral("33%"));
        QCOMPARE(b.find<MvTextLabel>(QStringLiteral("focus-side-completed"))->text(), QStringLiteral("1 of 3 tasks completed"));
        // Tells apart an entry that is there but disabled (false) and one that is not in the menu
        // at all (nullopt).
        const auto enabled = [&](const Sprint &sprint, const char *value) -> std::optional<bool> {
            for (const MvMenuItem &item : focusSprintMenuItems(*b.rig.c, sprint)) {
                if (item.value.toString() == QLatin1String(value)) return item.enabled;
            }
            return std::nullopt;
        };
        const Sprint first = b.rig.c->sprints().at(0), last = b.rig.c->sprints().at(1);
        // The first sprint cannot go up nor the last one down; these entries stay in the menu,
        // disabled.
        QCOMPARE(enabled(first, "up"), std::optional<bool>(false));
        QCOMPARE(enabled(first, "down"), std::optional<bool>(true));
        QCOMPARE(enabled(last, "down"), std::optional<bool>(false));
        // Only the presence of these two is checked, not whether they are enabled.
        QVERIFY(enabled(first, "icon").has_value());
        QVERIFY(enabled(first, "delete").has_value());
        // Without a readable last-update time the sprint cannot be given an icon or deleted.
        const Sprint undated = sprintIn(QStringLiteral("a"), kFocusBoardG, 0, QStringLiteral("never"));
        QVERIFY(!enabled(undated, "icon"));
        QVERIFY(!enabled(undated, "delete"));
    }

    // The dialog follows the workspace and keeps the keys while it does: its buttons are made
    // again on every change, the focused one keeps the focus, and when it goes Escape still closes.
    void deleteDialogFollowsTheWorkspace() {
        Board b;
        b.open();
        b.ui.root->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(b.ui.root.get()));
        // No group is passed, only a sprint, so the dialog is about deleting a sprint. The future
        // stays pending while it is open.
        auto flow = focusDeleteEntity(b.board, std::nullopt, b.rig.c->sprints().at(0));
        b.ui.advance(std::chrono::milliseconds(300));
        auto *dialog = b.ui.root->findChild<MvDialog *>(QStringLiteral("focus-delete-dialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("mv-dialog-title"))->text(), QStringLiteral("Delete sprint"));
        // After a change, replaced buttons can remain as hidden children for a while, so a search
        // by name alone could return an old one.
        const auto live = [dialog](const char *name) -> MvButton * {
            for (MvButton *button : dialog->findChildren<MvButton *>(QString::fromLatin1(name)))
                if (!button->isHidden()) return button;
            return nullptr;
        };
        QVERIFY(live("focus-delete-confirm"));
        live("focus-delete-confirm")->setFocus(Qt::TabFocusReason);
        b.notify();
        b.ui.settle();
        // The button is looked up again, as it may be a new object; the focus has to be on the one
        // now shown.
        QCOMPARE(QApplication::focusWidget(), live("focus-delete-confirm"));

        // Only the second sprint is left, so the one the dialog was opened for is gone and there
        // is nothing to confirm.
        b.rig.c->m_data.sprints = std::vector<Sprint>{b.rig.c->sprints().at(1)};
        b.notify();
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("mv-dialog-title"))->text(), QStringLiteral("Access unavailable"));
        b.ui.settle();
        // Not even a hidden confirm button may remain once the events have settled.
        QVERIFY(!dialog->findChild<MvButton *>(QStringLiteral("focus-delete-confirm")));
        QVERIFY(live("focus-delete-cancel"));
        // Sent to the window and not to a widget, so it takes the path of a real key press. The
        // button that had the focus is gone, and Escape must still reach the dialog.
        QTest::keyClick(b.ui.root->windowHandle(), Qt::Key_Escape);
        b.ui.advance(std::chrono::milliseconds(400));
        QVERIFY(flow.isReady());
    }

    // A column makes, from its top, the cards that reach into its view or the screen below it and not
    // one more, measured on the laid-out cards; it makes more as it is scrolled, trims what a shorter
    // view no longer reaches, and a column made anew goes back to where its key was left.
    void cardsAreMadeAsTheyComeIntoReach() {
        Board b;
        std::vector<TaskItem> tasks;
        // All are pending and named t0 to t299, so they fill a single column in the order
        // reachFault counts by.
        for (int i = 0; i < 300; ++i) tasks.push_back(focusBoardTask(QStringLiteral("t%1").arg(i)));
        b.setTasks(tasks);
        b.open();
        FocusColumn *pending = b.board->column(QStringLiteral("pending"));
        QVERIFY(pending);
        QCOMPARE(pending->taskCount(), 300);
        // A rough bound first, some cards but far from all 300; reachFault then checks the exact
        // number against the layout.
        QVERIFY(pending->builtCards() > 0);
        QVERIFY(pending->builtCards() < 60);
        QString fault = reachFault(pending);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        const int atTop = pending->builtCards();

        // A lower board shortens the reach, so cards beyond it have to be taken away, not merely
        // left unshown.
        b.board->resize(1400, 600);
        b.ui.settle();
        fault = reachFault(pending);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QVERIFY(pending->builtCards() < atTop);

        QScrollBar *bar = pending->scrollArea()->verticalScrollBar();
        for (int round = 0; round < 3; ++round) {
            const int before = pending->builtCards();
            // The maximum is read anew in each round: a jump to it does not get to the end of the
            // 300, and each round still has to add cards.
            bar->setValue(bar->maximum());
            b.ui.settle();
            fault = reachFault(pending);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
            QVERIFY(pending->builtCards() > before);
        }
        // Place and number of cards are noted before the column is destroyed, to compare with the
        // one made later.
        const int offset = bar->value();
        const int made = pending->builtCards();

        // The list layout makes every card; back on the board, the new column returns to its place.
        b.host.state.focusLayout = 1;
        b.board->rebuild();
        b.ui.settle();
        QCOMPARE(b.board->column(QStringLiteral("pending"))->builtCards(), 300);
        b.host.state.focusLayout = 0;
        b.board->rebuild();
        b.ui.settle();
        // The rebuilds made new columns, so the old pointer is replaced before it is used again.
        pending = b.board->column(QStringLiteral("pending"));
        QCOMPARE(pending->scrollArea()->verticalScrollBar()->value(), offset);
        // Just as many cards as before: the return to a far place builds what that place needs and
        // no more.
        QCOMPARE(pending->builtCards(), made);
        fault = reachFault(pending);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // Two steps of narrowing: at 900 the columns remain and scroll sideways, at 600 only one is
    // made and the others do not exist.
    void narrowWindowsScrollOrShowOneColumn() {
        Board b;
        // At 900 the three columns need 3 × 280 + 28 = 868 of the 860 there are: the board scrolls
        // sideways with two columns in view, and the chips of those two are marked.
        b.open(kFocusBoardG, 900);
        QVERIFY(b.board->boardArea());
        QCOMPARE(b.board->boardArea()->objectName(), QStringLiteral("focus-board"));
        QVERIFY(b.find(QStringLiteral("focus-chips")));
        QVERIFY(b.find(QStringLiteral("focus-chip-pending"))->property("active").toBool());
        QVERIFY(!b.find(QStringLiteral("focus-chip-completed"))->property("active").toBool());
        QVERIFY(b.find(QStringLiteral("focus-board-pending")));
        // The host's width, the window and the board are changed together, since the board takes
        // its layout from the host's number and its space from its own size.
        b.host.width = 600;
        b.ui.root->resize(600, 900);
        b.board->resize(600, 900);
        b.board->rebuild();
        b.ui.settle();
        QVERIFY(b.find(QStringLiteral("focus-chips")));
        QVERIFY(b.board->column(QStringLiteral("pending")));
        QVERIFY(!b.board->column(QStringLiteral("completed")));
        // Columns are counted from 0, so 1 is the one in progress, between pending and completed.
        b.board->setCompactColumn(1);
        b.ui.settle();
        QVERIFY(b.board->column(QStringLiteral("in_progress")));
    }

    // The user closes the sidebar's AI alerts from the keyboard; workspace changes and a new
    // signal rebuild the sidebar, and the section stays closed with the keyboard still on it.
    void aiAlertsStayAsTheUserLeftThem() {
        Board b;
        (b.rig.c->*PrefsPeek::services()).makeTaskSignals = [](ZidurezController &c) { return TaskSignalsController::makeFor(c); };
        b.setTasks({focusBoardTask(QStringLiteral("t1")), focusBoardTask(QStringLiteral("t2"))});
        // Gets the signals controller made by the factory set just above, which has to be in the
        // services before this call.
        TaskSignalsController *table = TaskSignalsController::of(b.rig.c);
        QVERIFY(table);
        const auto signal = [](const char *id, const char *task) {
            return Json{{"taskId", task}, {"signal", Json{{"id", id}, {"taskId", task}, {"kind", "blocked"}, {"message", "Waiting"}}}};
        };
        // Applied before the board opens, so the section has something to show from the start.
        table->applyEvent(signal("s1", "t1"));
        b.open();
        auto *section = b.find<MvAiSignalsSection>(QStringLiteral("ai-signals-section"));
        QVERIFY(section);
        QVERIFY(section->isOpen());
        auto *header = b.find<MvPressable>(QStringLiteral("ai-signals-header"));
        QVERIFY(header);
        // The header takes the focus as if reached by Tab, and Space then presses it as a user
        // would.
        header->setFocus(Qt::TabFocusReason);
        QTest::keyClick(header, Qt::Key_Space);
        b.ui.settle();
        QVERIFY(!section->isOpen());

        // A workspace change, a task renamed on the server, and another signal.
        b.notify();
        // Adds a third task to a copy of the present list, so the sidebar has changed data to
        // show.
        std::vector<TaskItem> tasks = b.rig.c->tasks().toVector();
        tasks.push_back(focusBoardTask(QStringLiteral("t3")));
        b.setTasks(tasks);
        b.notify();
        table->applyEvent(signal("s2", "t2"));
        b.ui.settle();
        // The very same section object has to survive, as a new one would start open and without
        // the focus.
        QCOMPARE(b.find<MvAiSignalsSection>(QStringLiteral("ai-signals-section")), section);
        QVERIFY(!section->isOpen());
        // The new signal is taken in while the section is closed, and must not open it.
        QCOMPARE(section->itemCount(), 2);
        // QCOMPARE needs the same type on both sides, hence the cast.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(header));
        // The header still answers the keyboard after all the changes: one more Space opens the
        // section again.
        QTest::keyClick(header, Qt::Key_Space);
        b.ui.settle();
        QVERIFY(section->isOpen());
    }
};

// The board is made of widgets, so these tests need a full QApplication.
QTEST_MAIN(TestFocusBoard)
#include "tst_focus_board.moc"
