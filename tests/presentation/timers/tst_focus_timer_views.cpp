// The focus timer's screens as a user meets them: the bar on a group's board in the demo workspace
// (and none on narrow windows), the timer dialog with its task picker, a registration the demo
// refuses and the controls it locks, closing after a failed save, and the private review dialog
// against the fake server; with their pictures in both languages and palettes.

#include "presentation/demo_entry.h"
#include "presentation/window_pointer.h"
#include "state/controller_rig.h"
#include "support/event_spin.h"
#include "support/gallery_output.h"
#include "support/shadow_check.h"
#include "ui/ui_test_env.h"

#include "app/core/detach.h"
#include "app/data/durable_queue.h"
#include "app/data/fixture_repository.h"
#include "app/l10n/app_locale_prefs.h"
#include "app/l10n/localization.h"
#include "app/presentation/focus/focus_board.h"
#include "app/presentation/focus/focus_column.h"
#include "app/presentation/focus/focus_time_private_review_view.h"
#include "app/presentation/focus/focus_timer_bar.h"
#include "app/presentation/focus/focus_timer_text.h"
#include "app/presentation/zidurez_app/login_screen.h"
#include "app/presentation/zidurez_app/tab_navigator.h"
#include "app/presentation/zidurez_app/view_pages.h"
#include "app/presentation/zidurez_app/workspace_frame.h"
#include "app/presentation/zidurez_app/zidurez_app.h"
#include "app/state/timers/focus_timer.h"
#include "app/ui/handedness.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_combobox.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_toast.h"
#include "app/ui/ui_scale.h"
#include "app/ui/zidurez_palette.h"

#include <QApplication>
#include <QLabel>

#include <QLineEdit>
#include <QTest>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// The demo workspace entered as a user enters it, with group-1's board open.
struct FocusTimerDemo {
    // Declared before app so that it is destroyed after it: app is built on raw pointers into
    // rig.context and on the controller from rig.demo(), and members are destroyed in reverse
    // order.
    ShellRig rig;
    // Borrowed from rig.demo(); the struct doesn't own it, nor the frame below.
    ZidurezController *controller = nullptr;
    std::unique_ptr<ZidurezApp> app;
    WorkspaceFrame *frame = nullptr;

    // Language and scale are set before the app exists, so its first layout already has them. The
    // theme goes in with enterDemo, and group-1's board is opened last, because its tabs belong to
    // the frame that enterDemo returns.
    explicit FocusTimerDemo(int width = 1200, const QString &language = QStringLiteral("en"),
                            const QString &theme = QStringLiteral("light"), double scale = 1.0) {
        // Any code other than "es" gives English.
        rig.context->localePrefs()->setLanguage(language == u"es" ? AppLanguage::spanish : AppLanguage::english);
        rig.context->uiScale().setInterface(scale);
        controller = &rig.demo();
        installViewPages(rig.context.get());
        app = std::make_unique<ZidurezApp>(rig.context.get(), controller, true, nullptr);
        app->resize(width, 820);
        frame = enterDemo(rig, *app, theme);
        frame->tabs().openFocus(QStringLiteral("group-1"));
        // The constructor waits here, so a test can look up the board's widgets as soon as its
        // demo is built.
        rig.advance(std::chrono::milliseconds(600));
    }
    // Looked up anew on each call and null while the app holds no bar. Tests that write
    // bar()->timer() therefore need a window wide enough to have one; the narrow case checks for
    // null first.
    FocusTimerBar *bar() const { return app->findChild<FocusTimerBar *>(); }
    // Searches the whole app by object name and type. A widget that exists under the name but is
    // of another type gives null, just like a missing one.
    template <typename T = QWidget> T *find(const QString &name) const { return app->findChild<T *>(name); }
    // The click is sent straight to the named widget, so it arrives even if something else lies on
    // top. Tests that care what is under the pointer click on the window instead. A failed
    // QVERIFY2 returns from this helper alone; the calling test runs on with the failure recorded.
    void tap(const QString &name) {
        QWidget *w = find(name);
        QVERIFY2(w, qPrintable(name));
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        rig.advance(std::chrono::milliseconds(300));
    }
    // The kit's pressables are asked through isActive(), other widgets through isEnabled(). A name
    // that isn't found reads as disabled, since the cast of a null pointer is null and the last
    // line tests w.
    bool enabled(const QString &name) const {
        QWidget *w = find(name);
        if (auto *p = qobject_cast<MvPressable *>(w)) return p->isActive();
        return w && w->isEnabled();
    }
    // A label that is missing, or hidden itself or through a parent, reads as an empty string.
    // Comparing with a non-empty text thus also proves that the label is on screen.
    QString text(const QString &name) const {
        auto *label = find<MvTextLabel>(name);
        return label && label->isVisible() ? label->text() : QString();
    }
};

} // namespace

// Qt Test runs each private slot as a test, in the order declared, and calls a slot ending in
// _data first to fill the rows of the test it is named after. The class has no fields: a test that
// needs a workspace builds its own and drops it at the end, so the tests don't depend on one
// another.
class TestFocusTimerViews : public QObject {
    Q_OBJECT
private slots:
    void timerAndReceiptTexts_data();
    void timerAndReceiptTexts();
    void theBarLivesOnTheBoardFromItsWidth();
    void theBarsShadowFadesOutInsideIt_data();
    void theBarsShadowFadesOutInsideIt();
    void thePillStandsOnTheHandsSide_data();
    void thePillStandsOnTheHandsSide();
    void theDialogRunsTheSessionAndItsTaskPicker();
    void theTaskPickerListsInTheKitsRowsAndKeepsTheKeys();
    void aRefusedRegistrationLocksTheControlsButCloseCloses();
    void closingAfterAnotherWindowSavedBuildsOnItsCopy();
    void loggedTimeIsConfirmedAndTheDialogStaysFitted();
    void aLogSettledByItsReviewLeavesTheDialogAtOnce();
    void thePrivateReviewDialog();
    void gallery();
};

// The rows stand on the edges of the format: hours appear from 3,600,000 ms and aren't padded,
// minutes and seconds take two digits, and a part of a second is dropped.
void TestFocusTimerViews::timerAndReceiptTexts_data() {
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("90,000") << qint64(90'000) << "01:30";
    // 4,000 seconds are one hour (3,600) and 400 more, which are 6 minutes and 40 seconds.
    QTest::newRow("4,000,000") << qint64(4'000'000) << "1:06:40";
    QTest::newRow("a work phase") << qint64(1'500'000) << "25:00";
    // Rounding to the nearest second would give 01:00 here; the text must not show a second that
    // hasn't been completed.
    QTest::newRow("just short of a minute") << qint64(59'999) << "00:59";
    QTest::newRow("an hour") << qint64(3'600'000) << "1:00:00";
    QTest::newRow("nothing") << qint64(0) << "00:00";
}

void TestFocusTimerViews::timerAndReceiptTexts() {
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(focusTimerText(ms), text);
    // These two don't depend on the row's data and simply run again with each row.
    QCOMPARE(focusReceiptStatusText(QStringLiteral("unsent")), QStringLiteral("The log is still on this device."));
    QCOMPARE(focusReceiptStatusText(QStringLiteral("applied")), QStringLiteral("Review updated."));
}

// Two whole workspaces are built, one at 1200 and one at 600, since the width is given at
// construction. The wide one also checks that the clock on the bar follows the session.
void TestFocusTimerViews::theBarLivesOnTheBoardFromItsWidth() {
    FocusTimerDemo wide(1200);
    FocusTimerBar *bar = wide.bar();
    QVERIFY(bar);
    QVERIFY(wide.find(QStringLiteral("focus-timer-group-1")));
    // isVisibleTo asks whether the bar would show given that the app shows, so only hiding between
    // the two counts.
    QVERIFY(bar->isVisibleTo(wide.app.get()));
    QCOMPARE(wide.text(QStringLiteral("focus-timer-bar-clock")), QStringLiteral("00:00"));
    QCOMPARE(wide.text(QStringLiteral("focus-timer-bar-mode")), QStringLiteral("Free"));
    // Start from the bar: the clock runs with the seconds.
    wide.tap(QStringLiteral("focus-timer-play"));
    QVERIFY(bar->timer().session().running());
    wide.rig.advance(std::chrono::seconds(3));
    const qint64 worked = bar->timer().session().workMs();
    // The tap and the wait advance the rig by 3.3 seconds. The lower bound of 2 seconds leaves
    // room for when the start took effect and for the last tick.
    QVERIFY(worked >= 2000);
    // The expected text comes from the session's own count, not from a fixed "00:03", so the label
    // is held to the timer and not to the exact timing of the test.
    QCOMPARE(wide.text(QStringLiteral("focus-timer-bar-clock")), focusTimerText(worked));

    FocusTimerDemo narrow(600);
    // Both ways of having no bar are accepted: none was built, or one exists but is hidden.
    QVERIFY(!narrow.bar() || !narrow.bar()->isVisibleTo(narrow.app.get()));
}

void TestFocusTimerViews::theBarsShadowFadesOutInsideIt_data() {
    QTest::addColumn<QString>("theme");
    QTest::newRow("light") << QStringLiteral("light");
    QTest::newRow("dark") << QStringLiteral("dark");
}

// The pill's shadow is painted whole, not cut at the widget's edge; the pill itself stands 28 (the
// page's side margin and 8) above the board's foot.
void TestFocusTimerViews::theBarsShadowFadesOutInsideIt() {
    // The shadow is checked in each palette, as it is painted over a different background.
    QFETCH(QString, theme);
    FocusTimerDemo demo(1200, QStringLiteral("en"), theme);
    FocusTimerBar *bar = demo.bar();
    QVERIFY(bar && bar->isVisibleTo(demo.app.get()));
    // Filled by shadowFault with the pill's lowest row in the bar's coordinates. The bar is taller
    // than the pill by the room for the shadow, so the bar's own bottom edge can't be used for the
    // distance.
    int pillBottom = -1;
    const QString fault = shadowFault(bar, &pillBottom);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    auto *board = demo.app->findChild<FocusBoard *>();
    QVERIFY(board);
    // height() - 1 is the board's last pixel row. With a board 700 high that is row 699, and the
    // pill's lowest row must be 671.
    QCOMPARE(board->height() - 1 - bar->mapTo(board, QPoint(0, pillBottom)).y(), 28);
}

// The second row joins the three changes in one run: left hand, Spanish with its other text
// lengths, and 150 %. Each row starts right-handed; the flag decides whether the hand is changed
// on the way.
void TestFocusTimerViews::thePillStandsOnTheHandsSide_data() {
    QTest::addColumn<double>("scale");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("left");
    QTest::newRow("right hand, 100 %") << 1.0 << QStringLiteral("en") << false;
    QTest::newRow("left hand, 150 %") << 1.5 << QStringLiteral("es") << true;
}

// The pill stands 8 beyond the page's margin from the foot and from the side of the user's hand
// (beside the floating buttons and the zoom pill, over no column), moves across when the hand is
// changed, shows its clock and mode on the play button's middle line, and its play button starts
// the timer where a person clicks it.
void TestFocusTimerViews::thePillStandsOnTheHandsSide() {
    QFETCH(double, scale);
    QFETCH(QString, language);
    QFETCH(bool, left);
    FocusTimerDemo demo(1400, language, QStringLiteral("light"), scale);
    QWidget &window = *demo.app;
    // Rectangles are brought into the window's coordinates, because the widgets compared here have
    // different parents.
    const auto box = [&window](const QWidget *w) { return QRect(w->mapTo(&window, QPoint()), w->size()); };
    auto *board = demo.app->findChild<FocusBoard *>();
    QVERIFY(board);
    // The pill without the shadow's room around it, measured anew at each call since the bar moves
    // during the test. With no visible bar it is an empty rectangle, and that one intersects
    // nothing: the overlap checks would pass. This is why !card().isEmpty() is checked before
    // them.
    const auto card = [&] {
        FocusTimerBar *bar = demo.bar();
        return bar && bar->isVisibleTo(&window) ? box(bar).marginsRemoved(FocusTimerBar::shadowRoom()) : QRect();
    };
    QList<QWidget *> columns;
    for (FocusColumn *column : window.findChildren<FocusColumn *>())
        if (column->isVisible()) columns << column;
    QVERIFY(columns.size() >= 2);
    // findChildren follows the object tree, not the screen. Sorting by the left edge makes
    // columns.last() the rightmost column.
    std::sort(columns.begin(), columns.end(), [&box](QWidget *a, QWidget *b) { return box(a).left() < box(b).left(); });

    // Right-handed first: on the right half, 28 above the foot, its right edge 8 inside the last
    // column's (which keeps the page's margin and the floating buttons' room from the window's
    // edge) or, nearer the corner, 8 before the zoom pill.
    QVERIFY(!card().isEmpty());
    // QRect::bottom() is the last row inside the rectangle. Both sides count that way, so their
    // difference is the plain distance and needs no correction by one.
    QCOMPARE(box(board).bottom() - card().bottom(), 28);
    QVERIFY(card().center().x() > box(board).center().x());
    QWidget *zoom = demo.find(QStringLiteral("ui-zoom-pill"));
    QVERIFY(zoom);
    // right() is the last pixel inside, left() the first. For a zoom pill starting at 1300, a gap
    // of 8 covers 1292 to 1299 and the pill ends at 1291, hence the 9. Against the column both
    // values are right edges, so there it is 8. The smaller one wins, the limit that lies further
    // left.
    QCOMPARE(card().right(), std::min(box(columns.last()).right() - 8, box(zoom).left() - 9));
    if (left) {
        // Left-handed, chosen while the board shows: it goes to the left with the floating buttons,
        // 8 beside the sidebar's left edge, which keeps the page's margin and their room.
        demo.rig.context->handedness().setLeftHanded(true);
        // The hand is changed on a board already laid out, so the move needs time before anything
        // is measured.
        demo.rig.advance(std::chrono::milliseconds(600));
        QVERIFY(!card().isEmpty());
        QWidget *sidebar = demo.find(QStringLiteral("focus-sidebar"));
        QVERIFY(sidebar && sidebar->isVisible());
        // Two left edges are compared, so again no pixel has to be added.
        QCOMPARE(card().left() - box(sidebar).left(), 8);
        QVERIFY(box(sidebar).left() - box(board).left() >= 20);
        QCOMPARE(box(board).bottom() - card().bottom(), 28);
    }
    // QVERIFY2 leaves the lambda and not the test, so the caller has to ask currentTestFailed() if
    // it wants to stop. Columns are looked up again at each call, as the hand and the zoom change
    // the layout.
    const auto clearOfColumns = [&] {
        for (FocusColumn *column : window.findChildren<FocusColumn *>())
            if (column->isVisible())
                QVERIFY2(!box(column).intersects(card()), qPrintable(column->objectName()));
    };
    clearOfColumns();
    if (QTest::currentTestFailed()) return;
    // Taken once the pill has reached its final side; the checks up to the zoom compare with this
    // place.
    const QRect pill = card();
    QList<QWidget *> covers;
    // The buttons are checked one by one instead of their container, whose rectangle can also span
    // the empty space between them.
    if (QWidget *floating = demo.find(QStringLiteral("floating-buttons")))
        for (QWidget *button : floating->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (button->isVisible()) covers << button;
    if (QWidget *zoom = demo.find(QStringLiteral("ui-zoom-pill"))) covers << zoom;
    // Without anything to compare, the loop below would pass having checked nothing.
    QVERIFY(!covers.isEmpty());
    for (QWidget *cover : std::as_const(covers)) QVERIFY2(!box(cover).intersects(pill), qPrintable(cover->objectName()));

    QWidget *play = demo.find(QStringLiteral("focus-timer-play"));
    QVERIFY(play);
    // Half the height is kept as a fraction: a label 21 high has its middle at 10.5. Whole numbers
    // would lose that half before the one-pixel tolerance is applied.
    const auto middle = [&window](QWidget *w) { return w->mapTo(&window, QPointF(0, w->height() / 2.0)).y(); };
    for (const QString &name : {QStringLiteral("focus-timer-bar-clock"), QStringLiteral("focus-timer-bar-mode")}) {
        auto *label = demo.find<MvTextLabel>(name);
        QVERIFY(label);
        // A label stretched beyond its size hint could have its middle in line while the text in
        // it is not, so the height is pinned first.
        QCOMPARE(label->height(), label->sizeHint().height());
        QVERIFY2(std::abs(middle(label) - middle(play)) <= 1,
                 qPrintable(QStringLiteral("%1 at %2, play at %3").arg(name).arg(middle(label)).arg(middle(play))));
    }
    // Sent to the window and not to the widget: Qt finds the widget at that point, as for a real
    // click. A transparent widget lying over the play button would take it, and the session would
    // not run.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, box(play).center());
    demo.rig.advance(std::chrono::milliseconds(300));
    QVERIFY(demo.bar()->timer().session().running());

    // Zoomed with the keys while the board shows, the pill grows and the columns make room for it.
    for (int i = 0; i < 3; ++i) QTest::keyClick(window.windowHandle(), scale < 1.25 ? Qt::Key_Plus : Qt::Key_Minus, Qt::ControlModifier);
    demo.rig.advance(std::chrono::milliseconds(1500));
    // The row at 1.0 has pressed Ctrl and Plus, the row at 1.5 Ctrl and Minus, so each moves away
    // from where it started. The check asks that the scale changed, not by how much.
    QVERIFY(demo.rig.context->uiScale().interfaceScale() != scale);
    QVERIFY(!card().isEmpty());
    // The distance to the foot is the same 28 at 100 %, at 150 % and after the zoom: it doesn't
    // grow with the scale.
    QCOMPARE(box(board).bottom() - card().bottom(), 28);
    clearOfColumns();
}

// One session goes through its whole life here, and each part needs the one before: the mode is
// chosen while there is no work, the task before the start, a finished phase gives the unlogged
// work, and the log clears it.
void TestFocusTimerViews::theDialogRunsTheSessionAndItsTaskPicker() {
    FocusTimerDemo demo(1200);
    demo.tap(QStringLiteral("focus-timer-open"));
    QVERIFY(demo.find(QStringLiteral("focus-timer-dialog")));
    demo.tap(QStringLiteral("focus-timer-mode-pomodoro"));
    // The dialog has no timer of its own. The mode tapped in it shows in the bar's controller,
    // which the rest of the test therefore reads.
    FocusTimerController &timer = demo.bar()->timer();
    QCOMPARE(timer.session().mode(), QStringLiteral("pomodoro"));
    // Before it starts, pomodoro shows a whole work phase, where the free mode shows 00:00.
    QCOMPARE(demo.text(QStringLiteral("focus-timer-clock")), QStringLiteral("25:00"));
    QCOMPARE(demo.text(QStringLiteral("focus-timer-status")), QStringLiteral("Focus · 0 blocks completed"));

    // The picker offers the group's tasks whose titles hold the typed text in any case.
    auto *field = demo.find<MvTextField>(QStringLiteral("timer-task-field"));
    QVERIFY(field);
    QTest::mouseClick(field->lineEdit(), Qt::LeftButton);
    demo.rig.settle();
    QWidget *options = demo.find(QStringLiteral("timer-task-options"));
    QVERIFY(options && options->isVisible());
    // Read from the rows at each call, because typing changes the list.
    const auto shown = [&] {
        QStringList titles;
        for (MvComboRow *row : options->findChildren<MvComboRow *>()) titles << row->item().label;
        return titles;
    };
    // With a single task on offer, the filter below would have nothing to leave out.
    QVERIFY(shown().size() >= 2);
    // The typed text has to replace what is in the field, not add to it.
    field->lineEdit()->selectAll();
    QTest::keyClicks(field->lineEdit(), QStringLiteral("  REVISAR "));
    demo.rig.settle();
    // The capitals and the spaces around "REVISAR" are ignored: the one title left is "Revisar
    // propuesta".
    QCOMPARE(shown(), QStringList{QStringLiteral("Revisar propuesta")});
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    demo.rig.advance(std::chrono::milliseconds(300));
    // Return takes the row the keys point at, which after the filter can only be this task.
    QCOMPARE(timer.session().taskId(), QStringLiteral("task-1"));
    QVERIFY(demo.find(QStringLiteral("timer-task-task-1")));

    // A finished work phase reads as a break with its rounds.
    demo.tap(QStringLiteral("focus-timer-start"));
    QVERIFY(timer.session().running());
    // The clock jumps a whole work phase in one step. The session notices when time next advances,
    // which is why the wait follows the jump.
    demo.rig.clock.setNow(DateTime::fromMillisecondsSinceEpoch(
        demo.rig.clock.now().millisecondsSinceEpoch() + FocusSession::kWorkMs, true));
    demo.rig.advance(std::chrono::seconds(2));
    QCOMPARE(timer.session().phase(), QStringLiteral("break"));
    // One block is singular, where the status before the start says "0 blocks".
    QCOMPARE(demo.text(QStringLiteral("focus-timer-status")), QStringLiteral("Break · 1 block completed"));
    // Unlogged work: the mode is fixed, the task too, and a reset asks first.
    QVERIFY(!demo.enabled(QStringLiteral("focus-timer-mode-free")));
    QVERIFY(!demo.find<MvTextField>(QStringLiteral("timer-task-field"))->isFieldEnabled());
    demo.tap(QStringLiteral("focus-timer-reset"));
    QVERIFY(demo.find(QStringLiteral("focus-timer-discard"))->isVisible());
    // The count is exactly one phase, although the clock has gone further: the time after the
    // phase's end belongs to the break. It also shows that the first press on reset has thrown
    // nothing away yet.
    QCOMPARE(timer.session().workMs(), FocusSession::kWorkMs);
    demo.tap(QStringLiteral("focus-timer-keep"));
    // The question stays in the dialog and is hidden, so it is found but not visible. The dialog
    // itself is gone after closing, and there the lookup gives null.
    QVERIFY(!demo.find(QStringLiteral("focus-timer-discard"))->isVisible());

    // Logging the time writes it on the task.
    QVERIFY(demo.enabled(QStringLiteral("focus-timer-log")));
    demo.tap(QStringLiteral("focus-timer-log"));
    demo.rig.advance(std::chrono::milliseconds(500));
    // Logging empties the session, and with no pending record left the same time can't be logged
    // twice.
    QCOMPARE(timer.session().workMs(), 0);
    QVERIFY(!timer.hasPendingRecord());
    // Read back from the repository, not from the controller's list, so the check is on what was
    // stored.
    const Workspace stored = demo.rig.run(demo.controller->repository().loadWorkspace());
    for (const TaskItem &t : stored.tasks())
        if (t.id() == u"task-1") QCOMPARE(t.timerElapsed(), Json(FocusSession::kWorkMs));

    // Closing saves and closes.
    demo.tap(QStringLiteral("focus-timer-close"));
    // Closing saves first, so the dialog goes away a little after the tap.
    demo.rig.advance(std::chrono::milliseconds(500));
    QVERIFY(!demo.find(QStringLiteral("focus-timer-dialog")));
}

// The picker's list is the kit's: combobox rows in a panel as wide as the field, the row the keys
// point at tinted, the session's task marked; the field keeps the keys while it is open.
void TestFocusTimerViews::theTaskPickerListsInTheKitsRowsAndKeepsTheKeys() {
    FocusTimerDemo demo(1200);
    WindowPointer pointer(demo.rig, *demo.app);
    pointer.click(pointer.centre(demo.find(QStringLiteral("focus-timer-open"))));
    demo.rig.advance(std::chrono::milliseconds(300));
    auto *field = demo.find<MvTextField>(QStringLiteral("timer-task-field"));
    QVERIFY(field);
    pointer.click(pointer.centre(field));
    demo.rig.advance(std::chrono::milliseconds(300));
    QWidget *options = demo.find(QStringLiteral("timer-task-options"));
    QVERIFY(options && options->isVisible());
    // The class is asked by name, which also covers classes derived from it; Qt's own completer
    // shows its list in such a view.
    QVERIFY(!options->inherits("QAbstractItemView"));
    QList<MvComboRow *> rows = options->findChildren<MvComboRow *>();
    QVERIFY(rows.size() >= 2);
    QCOMPARE(options->width(), field->width());
    QVERIFY(options->height() <= 220);
    // The list's top is at or under the field's lower edge, so it opens downwards and doesn't
    // cover what is typed.
    QVERIFY(options->mapTo(demo.app.get(), QPoint()).y() >= field->mapTo(demo.app.get(), QPoint(0, field->height())).y());
    // Taken from the palette in force and not written as a colour, so the check holds whatever the
    // theme's value is.
    const QColor tint = ZidurezPalette::of(options).hover;
    // The first row is active as soon as the list opens, before any key: Return alone would choose
    // it.
    QVERIFY(rows[0]->isActiveRow());
    QCOMPARE(rows[0]->targetBackground(), tint);

    // Down moves the tint to the next row; the typing field still has the keys.
    pointer.key(Qt::Key_Down);
    // Fetched again after the key, so no pointer from before it is relied on if the list has built
    // new rows.
    rows = options->findChildren<MvComboRow *>();
    QVERIFY(!rows[0]->isActiveRow());
    QVERIFY(rows[1]->isActiveRow());
    QCOMPARE(rows[1]->targetBackground(), tint);
    QVERIFY(field->lineEdit()->hasFocus());
    // Kept before Return, because choosing closes the list and its rows may go with it.
    const QString second = rows[1]->item().label;
    pointer.key(Qt::Key_Return);
    demo.rig.advance(std::chrono::milliseconds(300));
    FocusTimerController &timer = demo.bar()->timer();
    QCOMPARE(demo.find<MvTextField>(QStringLiteral("timer-task-field"))->text(), second);
    QVERIFY(!timer.session().taskId().isEmpty());

    // Opened again, the list marks the session's task.
    field = demo.find<MvTextField>(QStringLiteral("timer-task-field"));
    pointer.click(pointer.centre(field));
    demo.rig.advance(std::chrono::milliseconds(300));
    options = demo.find(QStringLiteral("timer-task-options"));
    QVERIFY(options && options->isVisible());
    QStringList marked;
    for (MvComboRow *row : options->findChildren<MvComboRow *>())
        if (row->isSelected()) marked << row->item().label;
    // The marked titles are gathered and compared as a list, so a second marked row fails just as
    // none would.
    QCOMPARE(marked, QStringList{second});
    // Escape closes the list, not the dialog.
    pointer.key(Qt::Key_Escape);
    // The closed list is hidden and not deleted, so the pointer to it can still be asked.
    QVERIFY(!options->isVisible());
    QVERIFY(demo.find(QStringLiteral("focus-timer-dialog")));
}

void TestFocusTimerViews::aRefusedRegistrationLocksTheControlsButCloseCloses() {
    FocusTimerDemo demo(1200);
    FocusTimerController &timer = demo.bar()->timer();
    // The session is prepared through the controller, without the dialog. run() waits for each
    // step and hands back its result, which must be true.
    QVERIFY(demo.rig.run(timer.setTask(QStringLiteral("task-1"))));
    QVERIFY(demo.rig.run(timer.toggle()));
    demo.rig.clock.setNow(DateTime::fromMillisecondsSinceEpoch(demo.rig.clock.now().millisecondsSinceEpoch() + 90'000, true));
    // Started, moved on by 90,000 ms and paused: the session holds exactly the 01:30 that the
    // review line shows further down.
    QVERIFY(demo.rig.run(timer.toggle()));
    // Another window changed the task's time: the demo refuses the stale base.
    const TaskItem task = *std::find_if(demo.controller->tasks().begin(), demo.controller->tasks().end(),
                                        [](const TaskItem &t) { return t.id() == u"task-1"; });
    // Written straight to the fixture repository, past the controller, whose copy of the task
    // keeps the old time. The log is then based on that old time while the store already holds 5.
    demo.rig.run(demo.controller->repository().fixtureRepository()->updateTask(task, TaskPatch(Json{{"timerElapsed", 5}})));
    demo.tap(QStringLiteral("focus-timer-open"));
    demo.tap(QStringLiteral("focus-timer-log"));
    demo.rig.advance(std::chrono::milliseconds(500));
    // The refused time is kept as a pending record and not dropped. As long as it is there,
    // everything that could change the session is locked.
    QVERIFY(timer.hasPendingRecord());
    QCOMPARE(demo.text(QStringLiteral("focus-timer-message")), QStringLiteral("Couldn't save the log on this device."));
    for (const QString &name : {QStringLiteral("focus-timer-play"), QStringLiteral("focus-timer-start"),
                                QStringLiteral("focus-timer-mode-free"), QStringLiteral("focus-timer-mode-pomodoro"),
                                QStringLiteral("focus-timer-reset"), QStringLiteral("focus-timer-log")}) {
        QVERIFY2(!demo.enabled(name), qPrintable(name));
    }
    // The field isn't a pressable and has its own question for being enabled, so it stands outside
    // the loop.
    QVERIFY(!demo.find<MvTextField>(QStringLiteral("timer-task-field"))->isFieldEnabled());
    QVERIFY(demo.find(QStringLiteral("focus-timer-review"))->isVisible());
    QCOMPARE(demo.text(QStringLiteral("focus-timer-review-line")), QStringLiteral("Revisar propuesta · 01:30"));
    QCOMPARE(demo.text(QStringLiteral("focus-timer-review-queued")), QStringLiteral("This time is saved but hasn't been sent yet."));
    // Closing is the one way left open, and it must not wait for the pending record to be settled.
    demo.tap(QStringLiteral("focus-timer-close"));
    demo.rig.advance(std::chrono::milliseconds(500));
    QVERIFY(!demo.find(QStringLiteral("focus-timer-dialog")));
}

void TestFocusTimerViews::closingAfterAnotherWindowSavedBuildsOnItsCopy() {
    FocusTimerDemo demo(1200);
    FocusTimerController &timer = demo.bar()->timer();
    demo.tap(QStringLiteral("focus-timer-open"));
    demo.tap(QStringLiteral("focus-timer-start"));
    QVERIFY(timer.session().running());
    // Another timer of the group (a second window) stores the session after it.
    FocusTimerController other(*demo.controller, QStringLiteral("group-1"), &demo.rig.context->focusDemoQueues());
    demo.rig.run(other.load());
    QVERIFY(demo.rig.run(other.toggle()));
    demo.tap(QStringLiteral("focus-timer-close"));
    demo.rig.advance(std::chrono::milliseconds(500));
    // Saving on close builds on the newer stored copy instead of failing against it: the dialog
    // closes without a failure to answer.
    QVERIFY(!demo.find(QStringLiteral("focus-timer-dialog")));
    QVERIFY(!timer.saveFailed());
}

// In Spanish, with the pointer and the keys: a session started, paused and logged. "Pausar" shows
// whole, the log is confirmed with a toast naming the task and the minutes, the dialog shrinks back
// to its content, and Escape closes it without a click first.
void TestFocusTimerViews::loggedTimeIsConfirmedAndTheDialogStaysFitted() {
    FocusTimerDemo demo(1280, QStringLiteral("es"));
    WindowPointer pointer(demo.rig, *demo.app);
    // Unlike tap(), this asks that the widget is visible and goes through the window pointer. As
    // in tap(), a failure leaves the helper and not the test.
    const auto click = [&](const QString &name) {
        QWidget *w = demo.find(name);
        QVERIFY2(w && w->isVisible(), qPrintable(name));
        pointer.click(pointer.centre(w));
        demo.rig.advance(std::chrono::milliseconds(300));
    };
    click(QStringLiteral("focus-timer-open"));
    QWidget *dialog = demo.find(QStringLiteral("focus-timer-dialog"));
    QVERIFY(dialog);
    auto *field = demo.find<MvTextField>(QStringLiteral("timer-task-field"));
    pointer.click(pointer.centre(field));
    demo.rig.advance(std::chrono::milliseconds(300));
    QWidget *options = demo.find(QStringLiteral("timer-task-options"));
    QVERIFY(options && options->isVisible());
    // value(0) gives null for an empty list, where an index would be out of range.
    MvComboRow *first = options->findChildren<MvComboRow *>().value(0);
    QVERIFY(first);
    pointer.click(pointer.centre(first));
    demo.rig.advance(std::chrono::milliseconds(300));
    // The title is taken from the field, so the test doesn't depend on which task the demo lists
    // first.
    const QString title = demo.find<MvTextField>(QStringLiteral("timer-task-field"))->text();
    QVERIFY(!title.isEmpty());
    // The dialog's height with a task chosen and nothing started. After the log it has to be the
    // same again, whatever was shown in between.
    const int fitted = dialog->height();

    click(QStringLiteral("focus-timer-start"));
    auto *start = demo.find<MvButton>(QStringLiteral("focus-timer-start"));
    QCOMPARE(start->label(), QStringLiteral("Pausar"));
    // The button changes its word while running. Its width must cover the hint for the new one, or
    // the longer word would be cut.
    QVERIFY2(start->width() >= start->sizeHint().width(), qPrintable(QString::number(start->width())));
    // 180,000 ms are 3 minutes. The seconds that pass around the clicks come on top but stay well
    // short of a fourth, so the toast says "3 min".
    demo.rig.clock.setNow(DateTime::fromMillisecondsSinceEpoch(demo.rig.clock.now().millisecondsSinceEpoch() + 180'000, true));
    demo.rig.advance(std::chrono::seconds(2));
    // The same button pauses; the log comes after the pause.
    click(QStringLiteral("focus-timer-start"));
    click(QStringLiteral("focus-timer-log"));
    demo.rig.advance(std::chrono::milliseconds(600));
    QCOMPARE(demo.bar()->timer().session().workMs(), 0);
    QCOMPARE(dialog->height(), fitted);
    MvToast *toast = MvToast::current(demo.app.get());
    QVERIFY(toast && toast->isVisible());
    const QString said = toast->findChild<QLabel *>(QStringLiteral("mv-toast-message"))->text();
    QVERIFY2(said.contains(title) && said.contains(QStringLiteral("3 min")), qPrintable(said));

    // Escape comes right after the log with no click between, so it works only if the keys are
    // still in the dialog.
    pointer.key(Qt::Key_Escape);
    demo.rig.advance(std::chrono::milliseconds(600));
    QVERIFY(!demo.find(QStringLiteral("focus-timer-dialog")));
}

// On the fake server: a log the server applied but whose answer was lost reads "Time pending
// review."; "Refresh and review" finds it applied, and the dialog shows the settled session at once,
// the message gone, with the keys kept in the dialog rather than handed to the task field.
void TestFocusTimerViews::aLogSettledByItsReviewLeavesTheDialogAtOnce() {
    // The answers are set before signing in, so the first load finds one group and one task that
    // already has 100 ms. The log adds 5,000 to that, which is where the 5100 in the later answers
    // comes from.
    ControllerRig rig;
    rig.account.overrides.insert("/api/tasks", AccountServer::ok(
        R"([{"id":"t1","userId":"u1","title":"Write docs","status":"pending","groupId":"g1","timerElapsed":100}])"));
    rig.account.overrides.insert("/api/groups", AccountServer::ok(R"([{"id":"g1","userId":"u1","title":"G1"}])"));
    rig.account.overrides.insert("/api/client-capabilities", AccountServer::ok(
        R"({"tasks":[{"id":"t1","canRead":true,"canEdit":true}],"documents":[],"groups":[],"sprints":[],"focusTimeRegistrationVersion":1})"));
    rig.signIn(QStringLiteral("u1"));
    FocusTimerController timer(*rig.controller, QStringLiteral("g1"));
    waitResult(timer.load());
    QVERIFY(waitResult(timer.setTask(QStringLiteral("t1"))));
    QVERIFY(waitResult(timer.toggle()));
    rig.clock.setNow(DateTime::fromMillisecondsSinceEpoch(rig.clock.now().millisecondsSinceEpoch() + 5000, true));
    QVERIFY(waitResult(timer.toggle()));
    // Set just before the registration, so that sign-in, load and the session's steps have worked
    // normally. This one call loses its answer.
    rig.account.overrides.insert("/api/tasks/t1/time", FakeResponse::dropConnection());
    // It reports success although no answer came: the time is safe in the queue, and only its
    // outcome is open.
    QVERIFY(waitResult(timer.registerTime()));
    const std::optional<PendingOperation> op = rig.controller->queue()->focusTimeForGroup(QStringLiteral("g1"));
    // Uncertain means it isn't known whether the server took the time. It can't simply be sent
    // again, or the 5,000 ms might count twice, hence the review.
    QVERIFY(op && op->phase() == PendingPhase::uncertain);
    // The queue makes the id, so the answers that carry it can't be prepared any earlier.
    const QString opId = op->id();
    rig.account.overrides.insert("/api/tasks/t1", AccountServer::ok(R"({"id":"t1","userId":"u1","timerElapsed":5100})"));
    // Both the answer and the receipt in it carry these four fields, and they name the very
    // operation in the queue. In the receipt the total is the base and the delta: 100 + 5,000 =
    // 5,100.
    Json identity = {{"operationId", opId.toStdString()}, {"taskId", "t1"}, {"groupId", "g1"}, {"deltaMs", 5000}};
    Json receipt = identity;
    receipt["ownerId"] = "u1";
    receipt["baseTimerElapsed"] = 100;
    receipt["totalTimerElapsed"] = 5100;
    receipt["appliedAt"] = "2024-01-01T09:00:00.000Z";
    Json applied = identity;
    applied["status"] = "applied";
    applied["receipt"] = receipt;
    rig.account.overrides.insert("/api/task-time/" + opId.toUtf8(), AccountServer::ok(QByteArray::fromStdString(applied.dump())));

    // The screen is built once the record is already uncertain, so the dialog opens straight on
    // the message.
    UiTestEnv ui(QSize(900, 760));
    QVERIFY(ui.showRoot());
    // Detached, not awaited: the test has to go on working while the dialog is open.
    detach(showFocusTimerDialog(ui.root.get(), &timer));
    ui.advance(std::chrono::milliseconds(400));
    const auto text = [&](const QString &name) {
        auto *label = ui.root->findChild<MvTextLabel *>(name);
        return label && label->isVisibleTo(ui.root.get()) ? label->text() : QString();
    };
    QCOMPARE(text(QStringLiteral("focus-timer-message")), QStringLiteral("Time pending review."));
    auto *review = ui.root->findChild<QWidget *>(QStringLiteral("focus-timer-review-button"));
    QVERIFY(review && review->isVisible());
    QWindow *window = ui.root->windowHandle();
    const QPoint at = review->mapTo(ui.root.get(), review->rect().center());
    // The pointer moves there first, then presses and releases on the window, so hover and focus
    // change as they do for a person. The focus matters for the checks at the end.
    QTest::mouseMove(window, at);
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    // The fake server's answer comes through the event loop, so the test polls for the outcome
    // instead of waiting a fixed time.
    QVERIFY(ControllerRig::waitUntil([&] { return !timer.hasPendingRecord(); }));
    ui.advance(std::chrono::milliseconds(300));
    QCOMPARE(*timer.receiptStatus(), QStringLiteral("applied"));
    QVERIFY2(text(QStringLiteral("focus-timer-message")).isEmpty(), qPrintable(text(QStringLiteral("focus-timer-message"))));
    // The panel is hidden with the button that was just clicked. Qt passes the focus on when the
    // widget holding it is hidden, and the task field would be a possible next stop.
    QVERIFY(!ui.root->findChild<QWidget *>(QStringLiteral("focus-timer-review"))->isVisibleTo(ui.root.get()));
    // A key typed now does not land in the task field in place of the task's title.
    auto *field = ui.root->findChild<MvTextField *>(QStringLiteral("timer-task-field"));
    QVERIFY(field);
    QVERIFY(ui.root->findChild<QWidget *>(QStringLiteral("focus-timer-dialog"))->isAncestorOf(QApplication::focusWidget()));
    // The key goes to the window, which gives it to whatever has the focus. In the field it would
    // change the title compared below.
    QTest::keyClick(window, Qt::Key_X);
    ui.settle();
    QCOMPARE(field->text(), QStringLiteral("Write docs"));
    // The controller is disposed while the rig still lives, and its pending snapshot is waited
    // for, so that nothing is being written when the rig is torn down.
    rig.controller->dispose();
    QVERIFY(ControllerRig::waitUntil([&] { return !rig.controller->snapshots().pendingSnapshot; }));
    spinFor(300);
}

// Two parts: the demo, which lives in its own block and is gone before the second begins, and a
// signed-in account whose uncertain registration is looked up, photographed and then returned.
void TestFocusTimerViews::thePrivateReviewDialog() {
    {
        // The demo workspace keeps no private log: the message and Close alone.
        FocusTimerDemo demo(1200);
        detach(showFocusTimePrivateReview(demo.app.get(), demo.controller, QStringLiteral("group-1")));
        demo.rig.advance(std::chrono::milliseconds(400));
        QVERIFY(demo.find(QStringLiteral("private-focus-review")));
        QCOMPARE(demo.text(QStringLiteral("private-focus-review-message")), QStringLiteral("The private log isn't available."));
        // A refresh button that was never built and one that is hidden are both accepted.
        QVERIFY(!demo.find(QStringLiteral("private-focus-review-refresh")) ||
                !demo.find(QStringLiteral("private-focus-review-refresh"))->isVisible());
        QVERIFY(demo.find(QStringLiteral("private-focus-review-close"))->isVisible());
        demo.tap(QStringLiteral("private-focus-review-close"));
        demo.rig.advance(std::chrono::milliseconds(400));
        QVERIFY(!demo.find(QStringLiteral("private-focus-review")));
    }

    // A registration sent without an answer, on the fake server.
    ControllerRig rig;
    rig.account.overrides.insert("/api/client-capabilities",
                                 AccountServer::ok(R"({"tasks":[],"documents":[],"groups":[],"sprints":[],"focusTimeRegistrationVersion":1})"));
    rig.signIn(QStringLiteral("u1"));
    std::shared_ptr<DurableQueue> queue = rig.controller->queue();
    QVERIFY(queue);
    FocusSession::Fields f;
    f.taskId = QStringLiteral("t-u1");
    // 4,000,000 ms, the same value as in the text test, shown as 1:06:40 in the dialog.
    f.workMs = 4'000'000;
    const FocusSession saved = waitResult(queue->saveFocusSession(QStringLiteral("g1"), FocusSession(f), 0));
    const QString opId = waitResult(queue->enqueueFocusTime(QStringLiteral("g1"), QStringLiteral("t-u1"),
                                                            QStringLiteral("u1"), Json(), saved, false));
    rig.account.overrides.insert("/api/tasks/t-u1/time", FakeResponse::dropConnection());
    // The dropped connection may surface as an exception. It is swallowed because the phase
    // checked next is what counts.
    try {
        waitResult(queue->sendAction(opId));
    } catch (...) {
    }
    QCOMPARE(queue->focusTimeForGroup(QStringLiteral("g1"))->phase(), PendingPhase::uncertain);

    UiTestEnv ui(QSize(900, 700));
    QVERIFY(ui.showRoot());
    // Builds the server's answer for a status. Only "applied" brings a receipt; its total is the
    // base of 0 plus the whole delta.
    const auto receipt = [&](const char *status) {
        Json identity = {{"operationId", opId.toStdString()}, {"taskId", "t-u1"}, {"groupId", "g1"}, {"deltaMs", 4'000'000}};
        Json answer = identity;
        answer["status"] = status;
        // Compared through QByteArray because status is a plain pointer, and == on that would
        // compare addresses instead of text.
        if (QByteArray(status) == "applied") {
            Json r = identity;
            r["ownerId"] = "u1";
            r["baseTimerElapsed"] = 0;
            r["totalTimerElapsed"] = 4'000'000;
            r["appliedAt"] = "2024-01-01T09:00:00.000Z";
            answer["receipt"] = r;
        }
        return AccountServer::ok(QByteArray::fromStdString(answer.dump()));
    };
    // "prepared" means that the log is known but not confirmed, so the review offers the return.
    rig.account.overrides.insert("/api/task-time/" + opId.toUtf8(), receipt("prepared"));
    auto find = [&](const QString &name) { return ui.root->findChild<QWidget *>(name); };
    // The pictures: a ready review in both languages and palettes.
    for (const QString &language : {QStringLiteral("es"), QStringLiteral("en")}) {
        // Applied before the dialog opens, so its texts are made in this language. English comes
        // second, which leaves the last dialog in English for the checks after the loops.
        Localization localization({language});
        localization.apply();
        for (const QString &theme : {QStringLiteral("dark"), QStringLiteral("light")}) {
            ui.env.setPalette(zidurezPaletteOrDark(theme));
            detach(showFocusTimePrivateReview(ui.root.get(), rig.controller.get(), QStringLiteral("g1")));
            ui.advance(std::chrono::milliseconds(400));
            // The button is activated directly; the pointer's path isn't under test here.
            qobject_cast<MvPressable *>(find(QStringLiteral("private-focus-review-refresh")))->activate();
            const bool ready = ControllerRig::waitUntil([&] {
                QWidget *back = find(QStringLiteral("private-focus-review-return"));
                return back && back->isVisible();
            });
            // Looked up for the failure text alone: if the review doesn't get ready, the dialog's
            // own message says why.
            auto *said = ui.root->findChild<MvTextLabel *>(QStringLiteral("private-focus-review-message"));
            QVERIFY2(ready, qPrintable(said && said->isVisible() ? said->text() : QStringLiteral("no message")));
            ui.advance(std::chrono::milliseconds(400));
            saveToGallery(ui.root.get(), QStringLiteral("focus-private-review-") + language + QLatin1Char('-') + theme);
            // True for three of the four rounds. The last one, English and light, stays open, and
            // the checks below go on with it.
            if (language == u"es" || theme == u"dark") {
                qobject_cast<MvPressable *>(find(QStringLiteral("private-focus-review-close")))->activate();
                ui.advance(std::chrono::milliseconds(400));
                QVERIFY(!find(QStringLiteral("private-focus-review")));
            }
        }
    }
    auto text = [&](const QString &name) {
        auto *label = ui.root->findChild<MvTextLabel *>(name);
        return label && label->isVisible() ? label->text() : QString();
    };
    QCOMPARE(text(QStringLiteral("private-focus-review-duration")), QStringLiteral("Duration: 1:06:40"));
    // Activation would also reach a hidden button, so visibility is checked first.
    auto press = [&](const QString &name) {
        auto *button = qobject_cast<MvPressable *>(find(name));
        QVERIFY2(button && button->isVisible(), qPrintable(name));
        button->activate();
    };
    QCOMPARE(text(QStringLiteral("private-focus-review-status")),
             QStringLiteral("The log is ready and waiting for confirmation."));
    // The return finds the time already logged: the confirmation and the message, no button.
    rig.account.overrides.insert("/api/task-time/" + opId.toUtf8() + "/cancel", receipt("applied"));
    press(QStringLiteral("private-focus-review-return"));
    // The record leaves the queue once the receipt has settled it; the texts are read after that.
    QVERIFY(ControllerRig::waitUntil([&] { return !queue->focusTimeForGroup(QStringLiteral("g1")); }));
    ui.settle();
    QCOMPARE(text(QStringLiteral("private-focus-review-applied")), QStringLiteral("The receipt confirms the time was logged."));
    QCOMPARE(text(QStringLiteral("private-focus-review-message")),
             QStringLiteral("The time was already logged, so it wasn't returned to the session."));
    // Nothing may claim that the time came back to the session.
    QVERIFY(text(QStringLiteral("private-focus-review-returned")).isEmpty());
    QVERIFY(!find(QStringLiteral("private-focus-review-return"))->isVisible());
    press(QStringLiteral("private-focus-review-close"));
    ui.advance(std::chrono::milliseconds(400));
    QVERIFY(!find(QStringLiteral("private-focus-review")));
    // The controller's last snapshot is written before the test ends.
    rig.controller->dispose();
    QVERIFY(ControllerRig::waitUntil([&] { return !rig.controller->snapshots().pendingSnapshot; }));
    spinFor(300);
}

// Four rounds of three pictures each: the bar, the dialog and the open picker. The looks aren't
// compared; the checks make sure that each step was reached before its picture is saved.
void TestFocusTimerViews::gallery() {
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("es")}) {
        for (const QString &theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
            const QString suffix = language + QLatin1Char('-') + theme;
            FocusTimerDemo demo(1200, language, theme);
            FocusTimerController &timer = demo.bar()->timer();
            // Mode and task come before the start, because unlogged work fixes both.
            QVERIFY(demo.rig.run(timer.setMode(QStringLiteral("pomodoro"))));
            QVERIFY(demo.rig.run(timer.setTask(QStringLiteral("task-1"))));
            QVERIFY(demo.rig.run(timer.toggle()));
            // 754,000 ms are 12 minutes and 34 seconds, inside the 25-minute phase, so the
            // pictures show work under way and not a break.
            demo.rig.clock.setNow(DateTime::fromMillisecondsSinceEpoch(
                demo.rig.clock.now().millisecondsSinceEpoch() + 754'000, true));
            demo.rig.advance(std::chrono::seconds(1));
            saveToGallery(demo.app.get(), QStringLiteral("focus-timer-bar-") + suffix);
            demo.tap(QStringLiteral("focus-timer-open"));
            demo.rig.advance(std::chrono::milliseconds(400));
            saveToGallery(demo.app.get(), QStringLiteral("focus-timer-dialog-") + suffix);
            // The task picker's list, open on a fresh session.
            QVERIFY(demo.rig.run(timer.toggle()));
            // The session is paused and emptied while the dialog stays open. Its unlogged minutes
            // would otherwise keep the task field locked, and the picker couldn't be opened.
            QVERIFY(demo.rig.run(timer.reset(true)));
            demo.rig.advance(std::chrono::milliseconds(300));
            auto *field = demo.find<MvTextField>(QStringLiteral("timer-task-field"));
            QVERIFY(field && field->isFieldEnabled());
            QTest::mouseClick(field->lineEdit(), Qt::LeftButton);
            field->lineEdit()->selectAll();
            // Deleting the whole selection empties the field, so no leftover title narrows the
            // list in the picture.
            QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
            demo.rig.advance(std::chrono::milliseconds(300));
            QVERIFY(demo.find(QStringLiteral("timer-task-options"))->isVisible());
            saveToGallery(demo.app.get(), QStringLiteral("focus-timer-picker-") + suffix);
        }
    }
}

// Makes the main function with an application object and runs the class. Since the class with
// Q_OBJECT is declared in a .cpp file, its moc output has to be included after it.
QTEST_MAIN(TestFocusTimerViews)
#include "tst_focus_timer_views.moc"
