// The zen row keeps its side cells level with the title while the subtask list opens; the zen
// subtasks list, cycle and write statuses; the chevron's tap area grows only at regular density.

#include "support/gallery_output.h"
#include "ui/ui_test_env.h"

#include "app/l10n/localization.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/zidurez_palette.h"

#include "app/presentation/flow/workflow_zen.h"
#include "app/presentation/flow/workflow_zen_row.h"
#include "app/presentation/flow/workflow_zen_subtasks.h"
#include "app/core/detach.h"
#include "app/core/shared_completion.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_pressable.h"
#include "support/task_result.h"

#include <QMouseEvent>
#include <QVBoxLayout>

using namespace zidurez;
using namespace zidurez::test;

namespace workflow_zen_tests {

namespace {

// With no parent given, the caller must hand the box to a layout or widget that adopts it. The
// size is fixed, so a layout can neither stretch nor shrink it, which is what makes the pixel sums
// in the tests exact.
QWidget *box(int w, int h, QWidget *parent = nullptr) {
    auto *b = new QWidget(parent);
    b->setFixedSize(w, h);
    return b;
}

// A row with one side cell `cell` (anchored by `anchor`) and a body of: `above` px, the title line
// marker (`lineBox` tall for a title line of 25), 20 px, then a gap marker `gap` tall.
struct RowRig {
    // All five pointers are borrowed: the container is a child of the root passed in and goes with
    // it. `gapMarker` stays null when the rig is built with a gap of 0, which stands for a list
    // that isn't there at all.
    QWidget *container = nullptr;
    ZenAnchoredRow *row = nullptr;
    QWidget *side = nullptr;
    QWidget *body = nullptr;
    ZenRowGap *gapMarker = nullptr;

    // The body's height is above + lineBox + 20 + gap. With above 0, lineBox 25 and gap 60 that is
    // 105, of which 45 remain once the gap is taken off; the expected offsets are worked out from
    // that collapsed figure.
    RowRig(QWidget *root, int cellHeight, std::optional<double> anchor, int above, int gap, double progress,
           int lineBox = 25) {
        container = new QWidget(root);
        row = new ZenAnchoredRow(container);
        side = box(16, cellHeight);
        row->addWidget(side, ZenRowCell{false, anchor});
        body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        if (above > 0)
            column->addWidget(box(10, above));
        // The marker is told the height of one line, 25, apart from the height of the box it
        // wraps. A `lineBox` of 50 therefore plays a title that wraps onto two lines.
        column->addWidget(new ZenRowLine(box(10, lineBox), 25));
        column->addWidget(box(10, 20));
        if (gap > 0) {
            // The gap box has its full height whatever `progress` says; progress only tells the
            // row how far to move its side cells. The halfway case thus has a 60 px gap with
            // progress 0.5.
            gapMarker = new ZenRowGap(box(10, gap), progress);
            column->addWidget(gapMarker);
        }
        row->addWidget(body, ZenRowCell{true, std::nullopt});
        // The height is asked of the row at the same width the container gets, so the first layout
        // already has the room it needs.
        container->setGeometry(0, 0, 400, row->heightForWidth(400));
        container->show();
    }
    // QLayout::activate() does nothing on a layout that is already active, so invalidate() has to
    // come first. The second activate() places the cells again in case the resize changed the
    // height they are laid out in.
    void relayout() {
        row->invalidate();
        row->activate();
        container->resize(400, row->heightForWidth(400));
        row->activate();
    }
    // Offsets are read from the row as doubles rather than from the widgets' geometry, since
    // QWidget positions are whole pixels and would lose expected values such as 14.5.
    double sideY() const { return row->offsetOf(side).y(); }
    double bodyY() const { return row->offsetOf(body).y(); }
};

// Nothing in the body suspends, so the task has nothing left to wait for. It lets a plain lambda
// do its work straight away and still return the task type a status callback must have.
QCoro::Task<> finished() { co_return; }

// Goes through Subtask::fromJson, so a test can set up any status text, including one the app
// doesn't know such as "waiting". A null `order` leaves the key out of the map altogether instead
// of storing a null.
Subtask sub(const char *id, const char *status, Json order = Json()) {
    Json map{{"id", id}, {"title", QStringLiteral("Sub %1").arg(QLatin1String(id)).toStdString()}, {"status", status}};
    if (!order.is_null())
        map["order"] = order;
    return Subtask::fromJson(map);
}

// Keeps the order of the vector, so one string comparison checks both which subtasks are present
// and how they are sorted.
QString idsOf(const std::vector<Subtask> &subtasks) {
    QStringList out;
    for (const Subtask &s : subtasks)
        out << s.id();
    return out.join(QLatin1Char(','));
}

// Counts the presses that reach it.
class PressCounter : public QWidget {
public:
    using QWidget::QWidget;
    // Raised only by presses that no widget on top has accepted, so a test can tell whether a tap
    // went to the row or to something above it.
    int presses = 0;

protected:
    // Accepting the event ends its way up the parents; a plain QWidget ignores presses, which
    // would pass this one on to the host.
    void mousePressEvent(QMouseEvent *event) override {
        ++presses;
        event->accept();
    }
};

// Delivers a press and release at `pos`, given in the host's coordinates. childAt() finds the
// innermost visible child there, much as a real click would, so the result depends on what lies on
// top. It returns null where no child is hit, and then the host itself gets the events.
void clickAt(QWidget *host, QPoint pos) {
    QWidget *target = host->childAt(pos);
    if (!target)
        target = host;
    // Sent as plain events: two taps in a row are two taps, not a double click.
    const QPointF local = target->mapFrom(host, QPointF(pos));
    // Both events carry the same local and global point, so the release lands where the press did
    // and counts as a click without movement.
    const QPointF global = target->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    // On a release, the list of held buttons no longer contains the one being let go, hence
    // NoButton here against LeftButton in the press.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in `_data` feeds rows to the one
// named before the suffix. Widgets made in a test are parented to `t->root` or to something below
// it, so they need no deleting by hand.
class TestWorkflowZen : public QObject {
    Q_OBJECT

    std::unique_ptr<UiTestEnv> t;

private slots:
    // Runs before each test and again before each data row, so no test sees another's widgets or a
    // root resized by an earlier one.
    void init() {
        t = std::make_unique<UiTestEnv>(QSize(800, 600));
        QVERIFY(t->showRoot());
    }
    void cleanup() { t.reset(); }

    // The chrome is as tall as what it holds: a toolbar that loses a line (List to Cards drops a
    // control) takes the page's content up with it at once, with no blank band left under it.
    void chromeFollowsItsChildsHeight() {
        auto *column = new QWidget(t->root.get());
        auto *layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto *toolbar = new QWidget;
        auto *rows = new QVBoxLayout(toolbar);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        auto *first = new QWidget;
        first->setFixedHeight(35);
        auto *second = new QWidget;
        second->setFixedHeight(35);
        rows->addWidget(first);
        rows->addWidget(second);
        auto *chrome = new ZenChrome(toolbar, false, true);
        layout->addWidget(chrome);
        auto *below = new QWidget;
        below->setFixedHeight(100);
        layout->addWidget(below);
        // The stretch takes the rest of the 500 px column. Without it the layout would have to
        // share the spare height out among the items, and the chrome's height would no longer show
        // only what its child asks for.
        layout->addStretch(1);
        column->setGeometry(0, 0, 400, 500);
        column->show();
        t->settle();
        QCOMPARE(chrome->height(), 70);
        QCOMPARE(below->y(), 70);
        second->hide();
        // Hiding a widget only posts a layout request; the new heights hold once the event loop
        // has handled it. One 35 px line is then left of the former 70.
        t->settle();
        QCOMPARE(chrome->height(), 35);
        QCOMPARE(below->y(), 35);
    }

    void sideCellsFollowTheOpeningList_data() {
        QTest::addColumn<int>("cell");
        QTest::addColumn<double>("anchor");
        QTest::addColumn<int>("above");
        QTest::addColumn<int>("gap");
        QTest::addColumn<double>("progress");
        QTest::addColumn<int>("lineBox");
        QTest::addColumn<double>("expected");
        // The collapsed body is 45 + above tall and sets the row's height; the cell's centred place
        // is (row − cell) / 2.
        QTest::newRow("closed: centred") << 16 << -1.0 << 0 << 0 << 0.0 << 25 << 14.5;
        // The title line's middle is at 25 / 2 = 12.5, and a 16 px cell centred there starts at
        // 12.5 − 8 = 4.5.
        QTest::newRow("open: on the title line") << 16 << -1.0 << 0 << 60 << 1.0 << 25 << 4.5;
        // Half of the way from the centred 14.5 to the anchored 4.5 is 9.5.
        QTest::newRow("halfway") << 16 << -1.0 << 0 << 60 << 0.5 << 25 << 9.5;
        // The collapsed body is 60, so the centred place is (60 − 16) / 2 = 22. Lining up with the
        // title would give 15 + 12.5 − 8 = 19.5, and a difference of 2.5 is too small for the row
        // to move the cell.
        QTest::newRow("2.5 px off stays centred") << 16 << -1.0 << 15 << 60 << 1.0 << 25 << 22.0;
        // Only the top 18 px of the cell are matched to the title, so their middle, 9, goes to the
        // title's middle: 10 + 12.5 − 9 = 13.5. The centred place would be (55 − 40) / 2 = 7.5.
        QTest::newRow("anchor 18 of a 40 px cell") << 40 << 18.0 << 10 << 60 << 1.0 << 25 << 13.5;
        // An anchor of 50 is cut down to the cell's 40, whose middle is 20: 22.5 − 20 = 2.5. Uncut
        // it would give 22.5 − 25 = −2.5, above the row's top.
        QTest::newRow("anchor above the cell counts as the cell") << 40 << 50.0 << 10 << 60 << 1.0 << 25 << 2.5;
        // The 50 px box makes the collapsed body 70, yet the result equals the one-line case
        // because the marker's line of 25 is used and not the box's height.
        QTest::newRow("a two-line title anchors to its first line") << 16 << -1.0 << 0 << 60 << 1.0 << 50 << 4.5;
    }
    void sideCellsFollowTheOpeningList() {
        QFETCH(int, cell);
        QFETCH(double, anchor);
        QFETCH(int, above);
        QFETCH(int, gap);
        QFETCH(double, progress);
        QFETCH(int, lineBox);
        QFETCH(double, expected);
        // The data column is a plain double, so a negative anchor stands for "no anchor" and
        // becomes nullopt here.
        RowRig rig(t->root.get(), cell, anchor < 0 ? std::nullopt : std::optional(anchor), above, gap, progress,
                   lineBox);
        t->settle();
        rig.relayout();
        QCOMPARE(rig.row->lineMarker() != nullptr, true);
        QCOMPARE(rig.row->gapMarker() != nullptr, gap > 0);
        QCOMPARE(rig.sideY(), expected);
        // The body keeps its collapsed-centred top while the list opens below it.
        QCOMPARE(rig.bodyY(), 0.0);
    }

    // Here the side cell, 80 px, sets the row's height and the 45 px body moves down by 17.5.
    void theBodyIsCentredInATallerRow() {
        RowRig rig(t->root.get(), 80, std::nullopt, 0, 0, 0);
        t->settle();
        rig.relayout();
        QCOMPARE(rig.bodyY(), (80 - 45) / 2.0);
        QCOMPARE(rig.sideY(), 0.0);
        QCOMPARE(rig.container->height(), 80);
    }

    // The row still finds the marker, but since it sits in a side cell it must not count as the
    // opening list, even at progress 1. The side column stays centred at 30 against the body's 70
    // px, not the container's 100.
    void aGapOutsideTheBodyIsIgnored() {
        auto *container = new QWidget(t->root.get());
        auto *row = new ZenAnchoredRow(container);
        auto *sideColumn = new QWidget;
        auto *sideLayout = new QVBoxLayout(sideColumn);
        sideLayout->setContentsMargins(0, 0, 0, 0);
        sideLayout->addWidget(new ZenRowGap(box(16, 10), 1));
        row->addWidget(sideColumn);
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(new ZenRowLine(box(10, 25), 25));
        column->addWidget(box(10, 45));
        row->addWidget(body, ZenRowCell{true, std::nullopt});
        container->setGeometry(0, 0, 400, 100);
        container->show();
        t->settle();
        row->activate();
        QVERIFY(row->gapMarker());
        QCOMPARE(row->offsetOf(sideColumn).y(), (70 - 10) / 2.0); // centred: no anchoring
    }

    // Widths add up, 30 + 50, while the tallest cell gives the height. A wider offer of 300
    // changes nothing, as no cell is marked as the body.
    void withoutABodyTheRowIsAsWideAsItsCells() {
        auto *container = new QWidget(t->root.get());
        auto *row = new ZenAnchoredRow(container);
        row->addWidget(box(30, 10));
        row->addWidget(box(50, 20));
        QCOMPARE(row->sizeHint(), QSize(80, 20));
        QCOMPARE(row->heightForWidth(300), 20);
    }

    void visibleSubtasksAndLineHeights() {
        TaskItem task = TaskItem::fromJson(Json{{"id", "t"},
                                                {"userId", "u1"},
                                                {"title", "T"},
                                                {"subtasks",
                                                 {sub("A", "pending", 3).toJson(), sub("X", "trash").toJson(),
                                                  sub("B", "completed").toJson(), sub("C", "pending", 1).toJson()}}});
        // The trashed X is dropped. B has no order and comes first, then C with 1 and A with 3,
        // though the input order was A, X, B, C.
        QCOMPARE(idsOf(zenVisibleSubtasks(task)), QStringLiteral("B,C,A"));
        QCOMPARE(zenLineHeight(t->root.get()), 14.0);
        // The line height is size times factor, 13.5 × 1.35 = 18.225, with no rounding to whole
        // pixels.
        QCOMPARE(zenLineHeight(t->root.get(), 13.5, 1.35), 18.225);
        QCOMPARE(ZenSubtasks::next(QStringLiteral("completed")), QStringLiteral("pending"));
        QCOMPARE(ZenSubtasks::next(QStringLiteral("waiting")), QStringLiteral("pending"));
    }

    void tapsCycleAndWriteEachStatus() {
        QStringList writes;
        ZenSubtasks *list = nullptr;
        ZenSubtasks::Options options;
        options.taskId = QStringLiteral("t");
        options.subtasks = {sub("s1", "pending"), sub("s2", "waiting")};
        options.open = true;
        options.canEdit = true;
        // The Flow view's write: the workspace takes the status and the list is given it back.
        options.onStatus = [&](Subtask subtask, QString status) -> QCoro::Task<> {
            writes << subtask.id() + QLatin1Char('=') + status;
            // A copy is edited and handed back through setOptions(), which runs while the list's
            // own call to onStatus is still in progress. The list has to cope with new options
            // arriving at that point.
            ZenSubtasks::Options next = list->options();
            for (Subtask &s : next.subtasks) {
                if (s.id() == subtask.id()) {
                    Subtask::Fields f = s.fields();
                    f.status = status;
                    s = Subtask(f);
                }
            }
            list->setOptions(next);
            return finished();
        };
        list = new ZenSubtasks(options, t->root.get());
        list->setGeometry(0, 0, 400, 200);
        list->show();
        t->settle();
        QVERIFY(list->findChild<QWidget *>(QStringLiteral("zen-subtasks-list-t")));
        // The same pointer is used for all three taps although each one calls setOptions(). The
        // list must therefore update its status buttons in place; rebuilding them would leave this
        // pointer dangling.
        auto *button = list->findChild<MvPressable *>(QStringLiteral("zen-subtask-status-s1"));
        QVERIFY(button && button->isActive());
        QCOMPARE(button->semanticsLabel(), QStringLiteral("Status: Pending. Start subtask"));
        // Three taps go once round the cycle: pending, in_progress, completed and back to pending.
        // Each step depends on the status written by the one before.
        for (int i = 0; i < 3; ++i) {
            button->activate();
            t->settle();
        }
        QCOMPARE(writes, QStringList({"s1=in_progress", "s1=completed", "s1=pending"}));

        // An unknown status shows as pending and a tap sets "pending".
        auto *unknown = list->findChild<MvPressable *>(QStringLiteral("zen-subtask-status-s2"));
        QCOMPARE(unknown->semanticsLabel(), QStringLiteral("Status: Pending. Start subtask"));
        unknown->activate();
        t->settle();
        QCOMPARE(writes.last(), QStringLiteral("s2=pending"));
        // Choosing the status already shown calls nothing.
        waitResult(list->_set(sub("s1", "pending"), QStringLiteral("pending")));
        QCOMPARE(writes.size(), 4);
    }

    void aLaterChoiceKeepsItsOwnPendingStatus() {
        // One gate per write, in the order of the calls, so the test decides when each write ends.
        QList<std::shared_ptr<SharedCompletion<void>>> held;
        ZenSubtasks::Options options;
        options.taskId = QStringLiteral("t");
        options.subtasks = {sub("s1", "pending")};
        options.open = true;
        options.canEdit = true;
        options.onStatus = [&](Subtask, QString) -> QCoro::Task<> {
            auto gate = std::make_shared<SharedCompletion<void>>();
            held << gate;
            // The gate is passed as an argument, not captured: a coroutine copies its parameters
            // into its own frame, while captures would live in the temporary lambda, gone before
            // the task resumes.
            return [](std::shared_ptr<SharedCompletion<void>> g) -> QCoro::Task<> { co_await *g; }(gate);
        };
        auto *list = new ZenSubtasks(options, t->root.get());
        // Neither write is awaited, so both are in flight at once and the later choice,
        // "completed", is the one shown.
        detach(list->_set(sub("s1", "pending"), QStringLiteral("in_progress")));
        detach(list->_set(sub("s1", "pending"), QStringLiteral("completed")));
        QCOMPARE(list->_status(sub("s1", "pending")), QStringLiteral("completed"));
        // The first write ends while the second is still running. Its clean-up must leave the
        // newer pending status alone, or the display would jump back to "pending" too early.
        held.at(0)->complete();
        t->settle();
        QCOMPARE(list->_status(sub("s1", "pending")), QStringLiteral("completed"));
        held.at(1)->complete();
        t->settle();
        // onStatus never gives the list new options here, so once the last write ends there is no
        // pending choice left and the subtask's own status shows.
        QCOMPARE(list->_status(sub("s1", "pending")), QStringLiteral("pending")); // the stored one again
    }

    void readOnlyListsAreInert() {
        int writes = 0;
        ZenSubtasks::Options options;
        options.taskId = QStringLiteral("t");
        options.subtasks = {sub("s1", "pending")};
        options.open = true;
        // A write callback is supplied but `canEdit` is left unset, so the list is held back by
        // that flag and not by a missing handler.
        options.onStatus = [&](Subtask, QString) -> QCoro::Task<> {
            ++writes;
            return finished();
        };
        auto *list = new ZenSubtasks(options, t->root.get());
        list->setGeometry(0, 0, 400, 100);
        list->show();
        t->settle();
        auto *button = list->findChild<MvPressable *>(QStringLiteral("zen-subtask-status-s1"));
        QVERIFY(!button->isActive());
        QVERIFY(!button->toolTip().isEmpty());
        QTest::mouseClick(button, Qt::LeftButton);
        // The context menu event is sent directly, to check that a right click opens no status
        // menu either; any menu row would turn up under the root.
        QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(button, &right);
        t->settle();
        QCOMPARE(writes, 0);
        QVERIFY(t->root->findChildren<MvMenuRow *>().isEmpty());
    }

    void closingAnimatesThenTheListGoes() {
        ZenSubtasks::Options options;
        options.taskId = QStringLiteral("t");
        options.subtasks = {sub("s1", "pending"), sub("s2", "pending")};
        options.open = false;
        auto *list = new ZenSubtasks(options, t->root.get());
        list->show();
        t->settle();
        QVERIFY(!list->listShown());
        QCOMPARE(list->sizeHint().height(), 0);
        options.open = true;
        list->setOptions(options);
        QVERIFY(list->listShown());
        // 110 ms falls inside the animation and 310 ms in total is past its end, so the checks
        // don't depend on its exact length or curve.
        t->advanceMs(110);
        QVERIFY(list->curve() > 0 && list->curve() < 1);
        t->advanceMs(200);
        QCOMPARE(list->curve(), 1.0);
        const int full = list->sizeHint().height();
        // Each of the two subtasks needs at least 32 px.
        QVERIFY(full >= 2 * 32);
        options.open = false;
        list->setOptions(options);
        t->advanceMs(110);
        // While closing, the list stays in place and its height shrinks. It goes only when the
        // animation has ended, otherwise the content would vanish at once.
        QVERIFY(list->listShown());
        QVERIFY(list->sizeHint().height() < full);
        t->advanceMs(200);
        QVERIFY(!list->listShown());
        QCOMPARE(list->sizeHint().height(), 0);
    }

    void chevronTapAreaGrowsAtRegularDensity_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("toggles");
        QTest::newRow("compact: the row takes it") << 900 << false;
        QTest::newRow("regular: the chevron takes it") << 600 << true;
    }
    void chevronTapAreaGrowsAtRegularDensity() {
        QFETCH(int, width);
        QFETCH(bool, toggles);
        // The root's width decides the density: 900 is compact, 600 regular.
        t->root->resize(width, 400);
        int toggled = 0;
        auto *row = new PressCounter;
        row->setFixedSize(300, 60);
        auto *host = new ZenTapSlopHost(row, t->root.get());
        auto *chevron = new ZenSubtasksChevron({QStringLiteral("t"), 1, 2, false, [&] { ++toggled; }, 12, 18}, row);
        chevron->move(100, 0);
        host->setGeometry(0, 0, 300, 60);
        host->show();
        t->settle();
        MvPressable *button = chevron->button();
        QCOMPARE(button->semanticsLabel(), QStringLiteral("Subtasks: 1 of 2 completed"));
        // Five pixels left of the button and halfway down its 18 px line, so the point is outside
        // the button itself. Only an enlarged tap area can turn this tap into a toggle; otherwise
        // the row counts a press.
        const QPoint left = button->mapTo(host, QPoint(-5, 9));
        clickAt(host, left);
        t->settle();
        QCOMPARE(toggled, toggles ? 1 : 0);
        QCOMPARE(row->presses, toggles ? 0 : 1);
    }

    void aSlopAboveTheRowIsMovedInside() {
        t->root->resize(600, 400); // regular density
        int toggled = 0;
        auto *row = new PressCounter;
        row->setFixedSize(300, 60);
        auto *host = new ZenTapSlopHost(row, t->root.get());
        // The chevron's box sits at the row's very top (line top 0, line 18).
        auto *chevron = new ZenSubtasksChevron({QStringLiteral("t"), 0, 1, true, [&] { ++toggled; }, 0, 18}, row);
        chevron->move(100, 0);
        host->setGeometry(0, 0, 300, 60);
        host->show();
        t->settle();
        const std::optional<QRectF> area = host->slopArea(chevron->tapSlop());
        QVERIFY(area);
        // A 44 px area centred on the line's middle at 9 would run from −13 to 31. It has to start
        // at 0 and keep its full height, so it reaches down to 44 instead.
        QCOMPARE(area->top(), 0.0);
        QCOMPARE(area->height(), 44.0);
        // Just below the row's top edge, left of the chevron, and below the chevron's box.
        clickAt(host, QPoint(static_cast<int>(area->left()) + 2, 1));
        // At y 30 this is below the 18 px line but still within the 44 px area. Both taps must
        // toggle, and neither may reach the row.
        clickAt(host, QPoint(static_cast<int>(area->left()) + 25, 30));
        t->settle();
        QCOMPARE(toggled, 2);
        QCOMPARE(row->presses, 0);
    }

    // A Flow list row as the Flow view lays it out: chevron and status on the left, the title with its
    // subtasks as the body, the due date and the menu on the right; one closed, one open.
    void gallery() {
        // Saves four pictures, one for each pair of language and palette. Each pair gets its own
        // UiTestEnv, built after the language is applied and gone before the next one starts.
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("es")}) {
            Localization localization({language});
            localization.apply();
            for (const QString &palette : {QStringLiteral("light"), QStringLiteral("dark")}) {
                UiTestEnv env(QSize(640, 300), palette);
                QVERIFY(env.showRoot());
                auto *page = galleryPage(env.root.get(), ZidurezPalette::of(env.root.get()).surface);
                auto *rows = new QVBoxLayout(page);
                for (const bool open : {false, true}) {
                    const ZidurezPalette colours = ZidurezPalette::of(page);
                    auto *container = new QWidget;
                    auto *row = new ZenAnchoredRow(container);
                    const MvTextStyle titleStyle = MvText::body(colours.text, 500);
                    // The line is at least 24 px. The same value goes to the chevron and the title
                    // marker, so both work from one line height.
                    const double line = std::max(24.0, zenLineHeight(page, titleStyle));
                    row->addWidget(new ZenSubtasksChevron({QStringLiteral("g%1").arg(open), 1, 3, open, [] {}, 0, line}));
                    auto *status = new QWidget;
                    status->setFixedSize(32, 32);
                    row->addWidget(status);
                    auto *body = new QWidget;
                    auto *column = new QVBoxLayout(body);
                    column->setContentsMargins(0, 0, 0, 0);
                    column->setSpacing(0);
                    auto *title = new MvTextLabel(open ? QStringLiteral("Prepare the launch checklist")
                                                       : QStringLiteral("Review the onboarding copy"));
                    title->setStyle(titleStyle);
                    title->setMinimumHeight(static_cast<int>(line));
                    column->addWidget(new ZenRowLine(title, line));
                    ZenSubtasks::Options options;
                    options.taskId = QStringLiteral("g%1").arg(open);
                    options.subtasks = {sub("a", "completed"), sub("b", "in_progress"), sub("c", "pending")};
                    options.open = open;
                    options.canEdit = true;
                    column->addWidget(new ZenSubtasks(options));
                    row->addWidget(body, ZenRowCell{true, std::nullopt});
                    auto *due = new MvTextLabel(QStringLiteral("12/05"));
                    due->setStyle(MvText::small(colours.textSecondary));
                    // The anchor of 18 lines up the label's top 18 px with the title, rather than
                    // its whole height.
                    row->addWidget(due, ZenRowCell{false, 18.0});
                    rows->addWidget(container);
                }
                rows->addStretch(1);
                page->show();
                // Lets any running animation finish before the picture is taken; the list's own is
                // over within 310 ms.
                env.advanceMs(400);
                saveToGallery(env.root.get(), QStringLiteral("zen-rows-") + language + QLatin1Char('-') + palette);
            }
        }
        // The loop ends in Spanish, so English is put back for whatever runs afterwards in this
        // process.
        Localization english({QStringLiteral("en")});
        english.apply();
    }
};

} // namespace workflow_zen_tests

// The macro defines main(), so it stands outside the namespace and names the class in full.
// Because a Q_OBJECT class is declared in this .cpp, its generated .moc has to be included here as
// well, or the link fails.
QTEST_MAIN(workflow_zen_tests::TestWorkflowZen)
#include "tst_workflow_zen.moc"
