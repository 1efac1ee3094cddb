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
#include "app/ui/mv_text_field.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// The demo controller with a draft store that waits for the test, or refuses.
class SlowDraftController : public OpenController {
public:
    using OpenController::OpenController;
    QList<SharedCompletion<bool>> gates;
    bool refuse = false;
    QCoro::Task<bool> saveEntityFormDraft(QString kind, QString key, Json fields, Json base) override {
        if (kind == QLatin1String("task-schedule") && !gates.isEmpty()) {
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

QString storedDay(ZidurezController &c) {
    auto read = c.getEntityFormDraftOrThrow(QStringLiteral("task-schedule"), QStringLiteral("task-1"));
    const std::optional<Json> draft = waitResult(read);
    return draft ? jsonString((*draft)["fields"]["dueDate"]) : QString();
}

// An editable task title that records what it saves.
struct TitleHost {
    UiTestEnv env;
    QStringList saved;
    std::unique_ptr<InlineTaskTitle> title;
    TitleHost() {
        title = std::make_unique<InlineTaskTitle>(QStringLiteral("Plan"), true,
                                                  [this](QString text) -> QCoro::Task<bool> {
                                                      saved << text;
                                                      co_return true;
                                                  },
                                                  env.root.get());
    }
    QLineEdit *focus() {
        title->show();
        QLineEdit *line = title->field()->lineEdit();
        line->setFocus();
        env.settle();
        return line;
    }
};

void key(QWidget *target, int code) {
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
}

} // namespace

class TestTaskToolWidgets : public QObject {
    Q_OBJECT
private slots:
    // Classes that translate through their own tr() look their texts up under their namespaced name.
    void ownTextsShowInSpanish() {
        Localization l10n(QStringList{QStringLiteral("es")});
        QVERIFY(l10n.apply());
        QCOMPARE(TaskDateDialog::tr("Today"), QStringLiteral("Hoy"));
        QCOMPARE(TaskDateDialog::tr("Due date"), QStringLiteral("Fecha límite"));
    }

    void monthGrid_data() {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<int>("leading");
        QTest::addColumn<int>("cells");
        QTest::newRow("March 2025 starts on a Saturday") << QDate(2025, 3, 1) << 5 << 42;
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
        QCOMPARE(dialog.month(), QDate(2026, 1, 1));
        // Moving the display away, an arrow brings the selected day's month back.
        dialog.stepMonth(3);
        QCOMPARE(dialog.month(), QDate(2026, 4, 1));
        key(&dialog, Qt::Key_Up);
        QCOMPARE(dialog.selected(), QDate(2025, 12, 25));
        QCOMPARE(dialog.month(), QDate(2025, 12, 1));
        // An unreadable start falls back to today.
        TaskDateDialog fallback(QStringLiteral("not a date"), {.today = [] { return QDate(2024, 2, 29); }},
                                env.root.get());
        QCOMPARE(fallback.selected(), QDate(2024, 2, 29));
    }

    void pickerAnswers() {
        UiTestEnv env;
        QVERIFY(env.showRoot());
        const auto run = [&](const char *button) {
            auto picking = showTaskDatePicker(env.root.get(), QStringLiteral("2025-03-05"),
                                              [] { return QDate(2025, 3, 10); });
            env.settle();
            auto *pressable = env.root->findChild<MvPressable *>(QString::fromLatin1(button));
            if (!pressable)
                throw std::runtime_error("no such button");
            pressable->activate();
            env.advanceMs(500);
            return waitResult(std::move(picking));
        };
        QCOMPARE(run("task-date-none"), std::optional<QString>(QString()));
        QCOMPARE(run("task-date-close"), std::optional<QString>());
        QCOMPARE(run("task-date-tomorrow"), std::optional<QString>(QStringLiteral("2025-03-11")));
        QCOMPARE(run("task-date-day-7"), std::optional<QString>(QStringLiteral("2025-03-07")));
    }

    void dateFieldForms_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("day");
        QTest::newRow("day/month/year") << "05/03/2025" << "2025-03-05";
        QTest::newRow("year-month-day as typed") << "2025-03-05" << "2025-03-05";
        QTest::newRow("short form passes unchanged") << "5/3/2025" << "5/3/2025";
    }
    void dateFieldForms() {
        QFETCH(QString, typed);
        QFETCH(QString, day);
        QCOMPARE(TaskScheduleDialog::typedDate(typed), day);
        QCOMPARE(TaskScheduleDialog::shownDate(QStringLiteral("2025-03-05")), QStringLiteral("05/03/2025"));
    }

    void lastOfThreeSlowEditsWins() {
        UiTestEnv env;
        SlowRig rig;
        TaskScheduleDialog dialog(rig.controller.get(), QStringLiteral("task-1"), QStringLiteral("Revisar"), std::nullopt,
                                  {}, env.root.get());
        env.settle();
        QVERIFY(dialog.loaded());
        QList<SharedCompletion<bool>> gates{{}, {}, {}};
        rig.controller->gates = gates;
        dialog.editField(dialog.dateText(), QStringLiteral("01/04/2026"));
        dialog.editField(dialog.dateText(), QStringLiteral("02/04/2026"));
        dialog.editField(dialog.dateText(), QStringLiteral("03/04/2026"));
        QVERIFY(dialog.dirty());
        QVERIFY(!dialog.mainButton()->isButtonEnabled());
        // The stores finish in any order of release; the chain keeps the order of the edits.
        gates[2].complete(true);
        gates[0].complete(true);
        env.settle();
        gates[1].complete(true);
        QVERIFY(waitResult(dialog.draftsSettled()));
        env.settle();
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
        rig.controller->refuse = true;
        dialog.editField(dialog.timeText(), QStringLiteral("10:00"));
        env.settle();
        QVERIFY(dialog.dirty());
        QVERIFY(dialog.retryDraftButton()->isVisibleTo(&dialog));
        dialog.requestClose();
        env.settle();
        QCOMPARE(closed, 0);
        QVERIFY(!dialog.closing());
        QVERIFY(!dialog.messageText().isEmpty());
        // Once the draft is stored, closing goes through.
        rig.controller->refuse = false;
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
        rig.controller->gates = {gate};
        rig.controller->refuse = true;
        dialog.editField(dialog.timeText(), QStringLiteral("11:00"));
        dialog.requestClose();
        gate.complete(true);
        env.settle();
        QCOMPARE(closed, 0);
        // The draft's own failure is shown first; the close asks for the draft only when nothing is shown.
        QVERIFY(dialog.notice().has_value());
    }

    void uncertainPathOffersReloadVersion() {
        UiTestEnv env;
        SlowRig rig;
        const Json fields = {{"dueDate", "2027-01-02"}, {"dueTime", ""}, {"dueTimeZone", "UTC"},
                             {"calendarDurationMinutes", 30}, {"durationText", "30"}};
        QVERIFY(waitResult(rig.controller->saveEntityFormDraft(QStringLiteral("task-schedule"), QStringLiteral("task-1"),
                                                               fields, Json::object())));
        rig.controller->m_sync.offline = true;
        TaskScheduleDialog dialog(rig.controller.get(), QStringLiteral("task-1"), QStringLiteral("Revisar"), std::nullopt,
                                  {}, env.root.get());
        env.settle();
        QVERIFY(dialog.loaded());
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
        const int takes = sheet->backdropTakes();
        env.root->resize(500, 700);
        env.advanceMs(50);
        QVERIFY(sheet->backdropTakes() > takes);
        QVERIFY(sheet->bottomSheet());
        QCOMPARE(sheet->cardRect().bottom(), sheet->height() - 1);
        // A sharp edge comes out soft.
        QImage edge(40, 1, QImage::Format_ARGB32_Premultiplied);
        for (int x = 0; x < 40; ++x)
            edge.setPixel(x, 0, x < 20 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        const QImage soft = TaskToolSheet::blurred(edge, 6);
        QVERIFY(qRed(soft.pixel(19, 0)) > 40 && qRed(soft.pixel(20, 0)) < 215);
        auto *dialog = env.root->findChild<TaskScheduleDialog *>();
        dialog->requestClose();
        env.advanceMs(500);
        waitResult(std::move(opened));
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
        env.advanceMs(700);
        QVERIFY(saved.isEmpty());
        QCOMPARE(title.validationMessage(), std::optional<QString>(QStringLiteral("Enter a title.")));
        // Typing removes the message; Escape goes back to the text of the start of the edit.
        QTest::keyClicks(line, QStringLiteral("Pla"));
        QVERIFY(!title.validationMessage());
        QTest::keyClick(line, Qt::Key_Escape);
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
        QTest::keyClicks(line, QStringLiteral(" B "));
        title.setValue(QStringLiteral("Server title"));
        env.advanceMs(100);
        QCOMPARE(line->text(), QStringLiteral("Plan B "));
        env.advanceMs(700);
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
        reason.field()->textEdit()->insertPlainText(QString(600, QLatin1Char('x')));
        env.settle();
        QCOMPARE(reason.text().size(), 500);
    }
};

QTEST_MAIN(TestTaskToolWidgets)
#include "tst_task_tool_widgets.moc"
