// The task tools' dialogs and fields: the month grid and its keyboard, the picker's answers, the
// schedule dialog's draft chain and close rule, the blurred backdrop, and the inline fields.

#include "task_tools_rig.h"
#include "ui/ui_test_env.h"

#include "app/core/shared_completion.h"
#include "app/l10n/localization.h"
#include "app/presentation/task_tools/task_date_picker.h"
#include "app/presentation/task_tools/task_inline_fields.h"
#include "app/presentation/task_tools/task_schedule_dialog.h"
#include "app/presentation/task_tools/task_tool_sheet.h"
#include "app/state/task_tools/task_schedule.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_text_field.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWindow>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// The demo controller with a draft store that waits for the test, or refuses.
class SlowDraftController : public OpenController {
public:
    using OpenController::OpenController;
    // One gate for each coming schedule draft, taken in the order the saves start. With the list
    // empty, saves do not wait.
    QList<SharedCompletion<bool>> gates;
    // Read after the gate has opened, so setting it while a save waits still decides that save.
    bool refuse = false;
    // Waits at a gate if there is one, then either answers false without storing anything or hands
    // over to the real store. The parameters are taken by value, so they live in the coroutine's
    // frame and survive the wait.
    QCoro::Task<bool> saveEntityFormDraft(QString kind, QString key, Json fields, Json base) override {
        if (kind == QLatin1String("task-schedule") && !gates.isEmpty()) {
            // Taken off the list before suspending, so a save that starts meanwhile gets the next
            // gate. The value the gate completes with is not looked at.
            const SharedCompletion<bool> gate = gates.takeFirst();
            co_await gate;
        }
        if (refuse)
            co_return false;
        auto save = OpenController::saveEntityFormDraft(kind, key, fields, base);
        co_return co_await std::move(save);
    }
};

using SlowRig = DemoToolsRigOf<SlowDraftController>;

// Reads the day from the draft store, not from a dialog, and answers an empty string when there is
// no draft. A stored draft must have both keys, since indexing a const Json does not create them.
QString storedDay(ZidurezController &c) {
    auto read = c.getEntityFormDraftOrThrow(QStringLiteral("task-schedule"), QStringLiteral("task-1"));
    const std::optional<Json> draft = waitResult(read);
    return draft ? jsonString((*draft)["fields"]["dueDate"]) : QString();
}

// An editable task title that records what it saves.
struct TitleHost {
    // Declared before title so that it is destroyed after it. The other way round, the root would
    // delete its child first and the unique_ptr would delete it again.
    UiTestEnv env;
    QStringList saved;
    std::unique_ptr<InlineTaskTitle> title;
    // The save callback captures this, so a host must stay where it was built. It answers true
    // each time, as a save that succeeds.
    TitleHost() {
        title = std::make_unique<InlineTaskTitle>(QStringLiteral("Plan"), true,
                                                  [this](QString text) -> QCoro::Task<bool> {
                                                      saved << text;
                                                      co_return true;
                                                  },
                                                  env.root.get());
    }
    // Starts an edit and returns the line to type into. The caller shows the root first, because a
    // widget inside a hidden window cannot really take the focus.
    QLineEdit *focus() {
        title->show();
        QLineEdit *line = title->field()->lineEdit();
        line->setFocus();
        env.settle();
        return line;
    }
};

// Delivers the press straight to the widget, with no need for a shown window or for focus. No
// release is sent.
void key(QWidget *target, int code) {
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
}

} // namespace

// Tests that open a dialog through a show function keep the task it returns, advance the clock
// after closing, and wait for that task, so the dialog's coroutine ends before the controller and
// locals it uses go away.
class TestTaskToolWidgets : public QObject {
    Q_OBJECT
private slots:
    // Classes that translate through their own tr() look their texts up under their namespaced name.
    void ownTextsShowInSpanish() {
        Localization l10n(QStringList{QStringLiteral("es")});
        QVERIFY(l10n.apply());
        // tr() gives back the English source when it finds no entry under the class's context, so
        // a lookup under a wrong name would show up here as "Today".
        QCOMPARE(TaskDateDialog::tr("Today"), QStringLiteral("Hoy"));
        QCOMPARE(TaskDateDialog::tr("Due date"), QStringLiteral("Fecha límite"));
    }

    void monthGrid_data() {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<int>("leading");
        QTest::addColumn<int>("cells");
        // Weeks start on Monday, so a Saturday leaves five blank cells before day 1. The total is
        // rounded up to whole weeks: 5 + 31 = 36 cells need six rows, 42.
        QTest::newRow("March 2025 starts on a Saturday") << QDate(2025, 3, 1) << 5 << 42;
        // No blanks and exactly four weeks: 0 + 28 = 28, without an extra empty row.
        QTest::newRow("February 2021 starts on a Monday") << QDate(2021, 2, 1) << 0 << 28;
        QTest::newRow("June 2025 starts on a Sunday") << QDate(2025, 6, 1) << 6 << 42;
    }
    void monthGrid() {
        QFETCH(QDate, month);
        QFETCH(int, leading);
        QFETCH(int, cells);
        const MvMonthGrid grid = mvMonthGrid(month);
        QCOMPARE(grid.leading, leading);
        QCOMPARE(grid.cells, cells);
    }

    void keyboardCrossesMonthsAndYears() {
        UiTestEnv env;
        TaskDateDialog dialog(QStringLiteral("2025-12-31T18:00:00Z"), {}, env.root.get());
        QCOMPARE(dialog.selected(), QDate(2025, 12, 31));
        key(&dialog, Qt::Key_Right);
        QCOMPARE(dialog.selected(), QDate(2026, 1, 1));
        // month() is the first day of the month on display, which follows the selected day across
        // the end of the year.
        QCOMPARE(dialog.month(), QDate(2026, 1, 1));
        // Moving the display away, an arrow brings the selected day's month back.
        dialog.stepMonth(3);
        // Stepping moves only the display: the selected day is still 1 January.
        QCOMPARE(dialog.month(), QDate(2026, 4, 1));
        // Up goes back one week from the selected day, not from the month shown: 1 January minus 7
        // days is 25 December, so the display jumps from April to December.
        key(&dialog, Qt::Key_Up);
        QCOMPARE(dialog.selected(), QDate(2025, 12, 25));
        QCOMPARE(dialog.month(), QDate(2025, 12, 1));
        // An unreadable start falls back to today, and so does a date that is no day: a month 31
        // (the day/month of "12/31/2026" read the other way round) or the 30th of February opens on
        // today, not on the day it would roll over to.
        for (const char *start : {"not a date", "2026-31-12", "2025-02-30", "2025-02-30T10:00:00Z"}) {
            // Today is injected, so the fallback does not depend on the day of the run. Rolled
            // over, the 30th of February 2025 would be 2 March.
            TaskDateDialog fallback(QString::fromLatin1(start), {.today = [] { return QDate(2024, 2, 29); }},
                                    env.root.get());
            QCOMPARE(fallback.selected(), QDate(2024, 2, 29));
            QCOMPARE(fallback.month(), QDate(2024, 2, 1));
        }
    }

    void pickerAnswers() {
        UiTestEnv env;
        QVERIFY(env.showRoot());
        // Opens a new picker on 5 March with 10 March as today, presses the named button and
        // returns the picker's answer.
        const auto run = [&](const char *button) {
            auto picking = showTaskDatePicker(env.root.get(), QStringLiteral("2025-03-05"),
                                              [] { return QDate(2025, 3, 10); });
            env.settle();
            auto *pressable = env.root->findChild<MvPressable *>(QString::fromLatin1(button));
            // Throws because a failing QVERIFY does a bare return, which a lambda that returns a
            // value cannot have.
            if (!pressable)
                throw std::runtime_error("no such button");
            pressable->activate();
            // Gives the picker time to close before the next run searches the same root for the
            // same button names.
            env.advanceMs(500);
            return waitResult(std::move(picking));
        };
        // The answer has three forms: an empty string clears the date, no value means the picker
        // was closed without choosing, and anything else is the chosen day as year-month-day.
        QCOMPARE(run("task-date-none"), std::optional<QString>(QString()));
        QCOMPARE(run("task-date-close"), std::optional<QString>());
        // Tomorrow counts from today, the 10th, not from the date the picker was opened with, the
        // 5th.
        QCOMPARE(run("task-date-tomorrow"), std::optional<QString>(QStringLiteral("2025-03-11")));
        QCOMPARE(run("task-date-day-7"), std::optional<QString>(QStringLiteral("2025-03-07")));
    }

    void dateFieldForms_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("day");
        QTest::newRow("day/month/year") << "05/03/2025" << "2025-03-05";
        QTest::newRow("year-month-day as typed") << "2025-03-05" << "2025-03-05";
        // Only the two-digit form is turned round. A short form is passed on as typed, and
        // dateProblem() is what refuses it, as the next test shows.
        QTest::newRow("short form passes unchanged") << "5/3/2025" << "5/3/2025";
    }
    void dateFieldForms() {
        QFETCH(QString, typed);
        QFETCH(QString, day);
        QCOMPARE(TaskScheduleDialog::typedDate(typed), day);
        // The way back, from the stored form to the one the field shows.
        QCOMPARE(TaskScheduleDialog::shownDate(QStringLiteral("2025-03-05")), QStringLiteral("05/03/2025"));
    }

    void malformedDatesSayWhatIsWrong_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("problem");
        // The general answer for text that does not have the expected form. The messages naming a
        // month or day are for text that has it but is no real date.
        const QString shape = QStringLiteral("Write the due date as DD/MM/YYYY, for example 05/03/2025.");
        QTest::newRow("a day") << "31/12/2026" << QString();
        QTest::newRow("a day typed year first") << "2026-12-31" << QString();
        QTest::newRow("empty") << "" << QString();
        // Read day first, this is day 12 of month 31, so the message names the month and not the
        // day.
        QTest::newRow("month and day swapped")
            << "12/31/2026" << "“12/31/2026” has no month 31: write the day, then the month and the year (DD/MM/YYYY).";
        QTest::newRow("month 0") << "05/00/2026" << "“05/00/2026” has no month 0: write the day, then the month and the year (DD/MM/YYYY).";
        QTest::newRow("30 February") << "30/02/2025" << "“30/02/2025” is not a day of the calendar: that month has no day 30.";
        QTest::newRow("29 February of a common year") << "29/02/2026" << "“29/02/2026” is not a day of the calendar: that month has no day 29.";
        QTest::newRow("29 February of a leap year") << "29/02/2024" << QString();
        QTest::newRow("short form") << "5/3/2025" << shape;
        QTest::newRow("words") << "tomorrow" << shape;
        // Year-month-day is accepted for a real day only; when it is not one, the general message
        // is given, without naming month 31.
        QTest::newRow("no such day typed year first") << "2026-31-12" << shape;
    }
    void malformedDatesSayWhatIsWrong() {
        QFETCH(QString, typed);
        QFETCH(QString, problem);
        // No problem comes back as no value, which is turned into the empty string that the rows
        // use for it.
        QCOMPARE(TaskScheduleDialog::dateProblem(typed).value_or(QString()), problem);
    }

    // A date typed month first is refused saying what is wrong with it, without a version to review
    // (the fields are to be mended, not the versions compared) and without storing anything; so is a
    // time the holder's check refuses. The date picker then opens on today's month, not on the month
    // the wrong date would roll over to.
    void aMalformedFieldIsRefusedWithoutVersionReview() {
        UiTestEnv env(QSize(900, 700));
        QVERIFY(env.showRoot());
        SlowRig rig;
        const std::optional<QString> before = rig.task(QStringLiteral("task-1")).dueDate();
        auto opened = showTaskScheduleDialog(env.root.get(), rig.controller.get(), QStringLiteral("task-1"),
                                             QStringLiteral("Revisar"));
        env.advanceMs(400);
        auto *dialog = env.root->findChild<TaskScheduleDialog *>();
        QVERIFY(dialog && dialog->loaded());
        QWindow *window = env.root->windowHandle();
        // Sends the click to the window at the widget's centre, so whatever lies on top there
        // receives it, as with a real mouse. A failing QVERIFY in here leaves only the lambda; the
        // test goes on as failed.
        const auto clickOn = [&](QWidget *w) {
            QVERIFY(w && w->isVisible());
            const QPoint at = w->mapTo(env.root.get(), w->rect().center());
            QTest::mouseMove(window, at);
            QTest::mousePress(window, Qt::LeftButton, {}, at);
            QTest::mouseRelease(window, Qt::LeftButton, {}, at);
            env.advanceMs(300);
        };
        // Clicks first because the keys go to the window's focus widget, then selects all so that
        // the first character replaces the old text. Characters pass through Latin-1, which limits
        // what can be typed.
        const auto typeInto = [&](const QString &field, const QString &text) {
            QLineEdit *line = env.root->findChild<MvTextField *>(field)->lineEdit();
            clickOn(line);
            QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
            for (const QChar c : text) QTest::keyClick(window, c.toLatin1());
            env.advanceMs(300);
            QCOMPARE(line->text(), text);
        };
        typeInto(QStringLiteral("task-schedule-date"), QStringLiteral("12/31/2026"));
        // dirty() stands for a draft still waiting to be stored. The wrong date leaves none
        // waiting, so the main button can be pressed and give the reason.
        QVERIFY(!dialog->dirty());
        clickOn(dialog->mainButton());
        QCOMPARE(dialog->messageText(),
                 QStringLiteral("“12/31/2026” has no month 31: write the day, then the month and the year (DD/MM/YYYY)."));
        QVERIFY(!dialog->reloadButton()->isVisibleTo(dialog));
        QCOMPARE(rig.task(QStringLiteral("task-1")).dueDate(), before);

        clickOn(env.root->findChild<QWidget *>(QStringLiteral("task-schedule-pick-date")));
        auto *picker = env.root->findChild<TaskDateDialog *>();
        QVERIFY(picker);
        // Rolled over, month 31 of 2026 would be July 2028, so opening on the current month shows
        // that the field's text was not used.
        QCOMPARE(picker->month(), QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
        // The picker has to be closed before typing again, as it would otherwise lie over the
        // fields and take the clicks.
        clickOn(env.root->findChild<QWidget *>(QStringLiteral("task-date-close")));

        // A day, and a time the holder refuses: its refusal shows, still without a version review.
        typeInto(QStringLiteral("task-schedule-date"), QStringLiteral("31/12/2026"));
        // The hour needs two digits here: 9:30 is refused, while 09:30 below is saved.
        typeInto(QStringLiteral("task-schedule-time"), QStringLiteral("9:30"));
        clickOn(dialog->mainButton());
        QCOMPARE(dialog->messageText(), QStringLiteral("Check the date, time, time zone and duration."));
        QVERIFY(!dialog->reloadButton()->isVisibleTo(dialog));
        QCOMPARE(rig.task(QStringLiteral("task-1")).dueDate(), before);

        // Mended, the schedule saves and the dialog closes.
        typeInto(QStringLiteral("task-schedule-time"), QStringLiteral("09:30"));
        clickOn(dialog->mainButton());
        env.advanceMs(500);
        waitResult(std::move(opened));
        // Compares the day alone, so the check does not depend on how the time is kept in the due
        // date.
        QCOMPARE(TaskScheduleController::day(rig.task(QStringLiteral("task-1")).dueDate()), QStringLiteral("2026-12-31"));
    }

    void lastOfThreeSlowEditsWins() {
        UiTestEnv env;
        SlowRig rig;
        TaskScheduleDialog dialog(rig.controller.get(), QStringLiteral("task-1"), QStringLiteral("Revisar"), std::nullopt,
                                  {}, env.root.get());
        env.settle();
        QVERIFY(dialog.loaded());
        QList<SharedCompletion<bool>> gates{{}, {}, {}};
        // The copies share their state, so completing a gate in the local list opens the one the
        // controller waits on.
        rig.controller->gates = gates;
        dialog.editField(dialog.dateText(), QStringLiteral("01/04/2026"));
        dialog.editField(dialog.dateText(), QStringLiteral("02/04/2026"));
        dialog.editField(dialog.dateText(), QStringLiteral("03/04/2026"));
        QVERIFY(dialog.dirty());
        // Saving is held back while an edit is not yet stored as a draft.
        QVERIFY(!dialog.mainButton()->isButtonEnabled());
        // The stores finish in any order of release; the chain keeps the order of the edits.
        gates[2].complete(true);
        // The third gate opens first, then this one, and the second last. Saves running side by
        // side would store in the order 3, 1, 2 and leave 2 April; chained, they end with 3 April.
        gates[0].complete(true);
        env.settle();
        gates[1].complete(true);
        QVERIFY(waitResult(dialog.draftsSettled()));
        env.settle();
        // The store and the holder must both end on the last edit, not just one of them.
        QCOMPARE(storedDay(*rig.controller), QStringLiteral("2026-04-03"));
        QCOMPARE(dialog.holder()->dueDate(), QStringLiteral("2026-04-03"));
        QVERIFY(!dialog.dirty());
        QVERIFY(dialog.mainButton()->isButtonEnabled());
    }

    void closeWaitsForAStoredDraft() {
        UiTestEnv env;
        SlowRig rig;
        int closed = 0;
        TaskScheduleDialog dialog(rig.controller.get(), QStringLiteral("task-1"), QStringLiteral("Revisar"), std::nullopt,
                                  [&closed] { ++closed; }, env.root.get());
        env.settle();
        // Set only after the dialog has loaded, so what fails is the draft of the edit below.
        rig.controller->refuse = true;
        dialog.editField(dialog.timeText(), QStringLiteral("10:00"));
        env.settle();
        QVERIFY(dialog.dirty());
        QVERIFY(dialog.retryDraftButton()->isVisibleTo(&dialog));
        dialog.requestClose();
        env.settle();
        QCOMPARE(closed, 0);
        // The refused close is taken back completely, so that a later request can start again.
        QVERIFY(!dialog.closing());
        QVERIFY(!dialog.messageText().isEmpty());
        // Once the draft is stored, closing goes through.
        rig.controller->refuse = false;
        // Runs the draft's save again without a new edit; the 10:00 typed earlier is what gets
        // stored.
        dialog.draftStep();
        env.settle();
        QVERIFY(!dialog.dirty());
        dialog.requestClose();
        env.settle();
        QCOMPARE(closed, 1);
    }

    void closeRefusalNamesTheReason() {
        UiTestEnv env;
        SlowRig rig;
        int closed = 0;
        TaskScheduleDialog dialog(rig.controller.get(), QStringLiteral("task-1"), QStringLiteral("Revisar"), std::nullopt,
                                  [&closed] { ++closed; }, env.root.get());
        env.settle();
        SharedCompletion<bool> gate;
        // The gate keeps the save under way while the close is requested; refuse then makes it
        // fail, even though the gate is completed with true.
        rig.controller->gates = {gate};
        rig.controller->refuse = true;
        dialog.editField(dialog.timeText(), QStringLiteral("11:00"));
        dialog.requestClose();
        gate.complete(true);
        env.settle();
        // The close had to wait for the running save, and its failure keeps the dialog open.
        QCOMPARE(closed, 0);
        // The draft's own failure is shown first; the close asks for the draft only when nothing is shown.
        QVERIFY(dialog.notice().has_value());
    }

    void uncertainPathOffersReloadVersion() {
        UiTestEnv env;
        SlowRig rig;
        const Json fields = {{"dueDate", "2027-01-02"}, {"dueTime", ""}, {"dueTimeZone", "UTC"},
                             {"calendarDurationMinutes", 30}, {"durationText", "30"}};
        // Stored before the dialog exists, so that it opens on an earlier draft. With no gates and
        // no refusal set, the save goes straight to the real store.
        QVERIFY(waitResult(rig.controller->saveEntityFormDraft(QStringLiteral("task-schedule"), QStringLiteral("task-1"),
                                                               fields, Json::object())));
        // Must come before the dialog is built, since the dialog loads the schedule as soon as it
        // starts.
        rig.controller->m_sync.offline = true;
        TaskScheduleDialog dialog(rig.controller.get(), QStringLiteral("task-1"), QStringLiteral("Revisar"), std::nullopt,
                                  {}, env.root.get());
        env.settle();
        QVERIFY(dialog.loaded());
        // The draft's day is shown even offline, turned from year-month-day into the field's
        // day-first form.
        QCOMPARE(dialog.dateText()->text(), QStringLiteral("02/01/2027"));
        QVERIFY(dialog.reloadButton()->isVisibleTo(&dialog));
        QVERIFY(!dialog.useCurrentButton()->isVisibleTo(&dialog));
        QCOMPARE(dialog.messageText(), QStringLiteral("Go online and refresh before saving the schedule."));
    }

    void backdropIsBlurredAndRetakenOnResize() {
        UiTestEnv env;
        QVERIFY(env.showRoot());
        SlowRig rig;
        auto opened = showTaskScheduleDialog(env.root.get(), rig.controller.get(), QStringLiteral("task-1"),
                                             QStringLiteral("Revisar"));
        env.advanceMs(400);
        auto *sheet = env.root->findChild<TaskToolSheet *>();
        QVERIFY(sheet);
        QVERIFY(!sheet->backdrop().isNull());
        // Taken as a starting count, because only an increase matters here and not how many
        // pictures a resize takes.
        const int takes = sheet->backdropTakes();
        // At this narrower width the dialog becomes a sheet at the bottom edge, and the picture
        // behind it no longer fits the window.
        env.root->resize(500, 700);
        env.advanceMs(50);
        QVERIFY(sheet->backdropTakes() > takes);
        QVERIFY(sheet->bottomSheet());
        // QRect::bottom() is the last row inside the rectangle, so a card that touches the lower
        // edge ends at height() - 1.
        QCOMPARE(sheet->cardRect().bottom(), sheet->height() - 1);
        // A sharp edge comes out soft.
        QImage edge(40, 1, QImage::Format_ARGB32_Premultiplied);
        // Black up to x = 19 and white from x = 20, which puts the hard edge between the two
        // pixels checked below.
        for (int x = 0; x < 40; ++x)
            edge.setPixel(x, 0, x < 20 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        const QImage soft = TaskToolSheet::blurred(edge, 6);
        // Unblurred these would be 0 and 255. The blur has to draw both towards the middle: above
        // 40 on the dark side and below 215 on the light one.
        QVERIFY(qRed(soft.pixel(19, 0)) > 40 && qRed(soft.pixel(20, 0)) < 215);
        auto *dialog = env.root->findChild<TaskScheduleDialog *>();
        dialog->requestClose();
        env.advanceMs(500);
        waitResult(std::move(opened));
    }

    // The blurred picture behind the schedule dialog shows what it was opened over, the task
    // dialog beneath it included; only the dialog itself (and what stands above it) is left out.
    void backdropShowsTheDialogsBeneath() {
        UiTestEnv env(QSize(800, 600), QStringLiteral("dark"));
        QVERIFY(env.showRoot());
        SlowRig rig;
        const QColor marker(0, 200, 0);
        auto beneath = showMvDialog<bool>(env.root.get(), [marker](MvDialogRoute &) -> QWidget * {
            auto *card = new QWidget;
            card->setObjectName(QStringLiteral("beneath-card"));
            // A plain QWidget does not paint its palette's Window colour unless this is set, and
            // the marker would then be missing from the picture.
            card->setAutoFillBackground(true);
            QPalette colours = card->palette();
            colours.setColor(QPalette::Window, marker);
            card->setPalette(colours);
            // Large enough to cover the middle of the 800 by 600 window, where the colour is
            // sampled.
            card->setFixedSize(400, 400);
            return card;
        });
        env.advanceMs(400);
        QVERIFY(env.root->findChild<QWidget *>(QStringLiteral("beneath-card")));
        auto opened = showTaskScheduleDialog(env.root.get(), rig.controller.get(), QStringLiteral("task-1"),
                                             QStringLiteral("Revisar"));
        env.advanceMs(400);
        auto *sheet = env.root->findChild<TaskToolSheet *>();
        QVERIFY(sheet);
        // The route that holds the sheet is what the picture leaves out; the dialog beneath has
        // its own route and stays in.
        auto *route = mvEnclosingRoute<MvRouteBarrier>(sheet);
        QVERIFY(route);
        const QImage behind = TaskToolSheet::windowPicture(env.root.get(), route);
        const QPoint centre(behind.width() / 2, behind.height() / 2);
        // The check below asks for green above twice the stronger of red and blue, plus 20. A dark
        // grey of 30, 30, 30 fails it, since 30 is not above 80, while a dimmed marker such as 0,
        // 90, 0 passes.
        const QColor seen = behind.pixelColor(centre);
        // The card shows through its route's dimming: green, not the dark page.
        QVERIFY2(seen.green() > 2 * std::max(seen.red(), seen.blue()) + 20, qPrintable(seen.name()));
        auto *dialog = env.root->findChild<TaskScheduleDialog *>();
        dialog->requestClose();
        env.advanceMs(500);
        waitResult(std::move(opened));
        // The upper dialog is closed first. This one has no button, so it is closed through its
        // route, and the popped value lets its waiting task finish.
        if (auto *below = MvDialogRoute::of(env.root->findChild<QWidget *>(QStringLiteral("beneath-card"))))
            below->pop(QVariant(false));
        env.advanceMs(500);
        waitResult(std::move(beneath));
    }

    void titleRefusesBlankAndRevertsOnEscape() {
        TitleHost host;
        QVERIFY(host.env.showRoot());
        UiTestEnv &env = host.env;
        InlineTaskTitle &title = *host.title;
        QStringList &saved = host.saved;
        QLineEdit *line = host.focus();
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
        QTest::keyClick(line, Qt::Key_Return);
        // Long enough for a delayed save to have run, so an empty list means the blank title was
        // refused and not just not saved yet.
        env.advanceMs(700);
        QVERIFY(saved.isEmpty());
        QCOMPARE(title.validationMessage(), std::optional<QString>(QStringLiteral("Enter a title.")));
        // Typing removes the message; Escape goes back to the text of the start of the edit.
        QTest::keyClicks(line, QStringLiteral("Pla"));
        QVERIFY(!title.validationMessage());
        QTest::keyClick(line, Qt::Key_Escape);
        // Waits again so that a save still pending for "Pla" would show itself; Escape has to drop
        // it along with the text.
        env.advanceMs(700);
        QCOMPARE(line->text(), QStringLiteral("Plan"));
        QVERIFY(saved.isEmpty());
    }

    void remoteValueWaitsWhileFocused() {
        TitleHost host;
        QVERIFY(host.env.showRoot());
        UiTestEnv &env = host.env;
        InlineTaskTitle &title = *host.title;
        QStringList &saved = host.saved;
        QLineEdit *line = host.focus();
        // Typed at the end of "Plan", which gives "Plan B " with a trailing space.
        QTest::keyClicks(line, QStringLiteral(" B "));
        // Arrives in the middle of the edit and must not replace what is being typed.
        title.setValue(QStringLiteral("Server title"));
        env.advanceMs(100);
        QCOMPARE(line->text(), QStringLiteral("Plan B "));
        env.advanceMs(700);
        // The text is trimmed for saving, while the field keeps its trailing space as long as the
        // user is in it.
        QCOMPARE(saved, QStringList{QStringLiteral("Plan B")});
        // Saved and left: the host's value shows.
        line->clearFocus();
        env.advanceMs(50);
        title.setValue(QStringLiteral("Server title 2"));
        env.settle();
        QCOMPARE(line->text(), QStringLiteral("Server title 2"));
    }

    void blockingReasonKeepsFiveHundredCharacters() {
        UiTestEnv env;
        InlineBlockingReason reason(QString(), [](QString) -> QCoro::Task<bool> { co_return true; }, env.root.get());
        QVERIFY(reason.field()->textEdit());
        // Inserted in one piece and not key by key, so the limit must also hold for text that
        // arrives the way a paste does. Of the 600 characters, 500 are kept.
        reason.field()->textEdit()->insertPlainText(QString(600, QLatin1Char('x')));
        env.settle();
        QCOMPARE(reason.text().size(), 500);
    }
};

QTEST_MAIN(TestTaskToolWidgets)
#include "tst_task_tool_widgets.moc"
