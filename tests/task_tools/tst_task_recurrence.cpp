// The recurrence holder and picker: loading the draft, changes queued in order, "Does not repeat"
// with the old rule as base, intervals out of range, and the task window's relayed change.

#include "schedule_rig.h"
#include "task_tools_rig.h"
#include "ui/ui_test_env.h"

#include "app/core/detach.h"
#include "app/data/durable_queue.h"
#include "app/presentation/task_tools/task_recurrence_picker.h"
#include "app/state/task_tools/task_recurrence.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_select.h"
#include "app/ui/mv_text_field.h"

#include <QApplication>
#include <QWindow>
#include <QLineEdit>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// The interval is an integer on purpose. The draft test stores the same rule with 2.0 and expects
// it to be refused, so a floating-point value here would break the tests that expect this rule to
// load.
const Json kWeekly = {{"interval", 2}, {"unit", "week"}, {"resetSubtasks", false}};

// Waits for the load to end and returns its result. False means a refused load, whose reason the
// caller then reads from the holder's error().
bool recurrenceLoad(TaskRecurrenceController &holder) {
    auto run = holder.load();
    return waitResult(run);
}

// A picker wired to a holder the way the task detail wires it.
struct PickerHost {
    // A reference, so the holder has to outlive this host. The tests declare the holder first, and
    // locals are destroyed in reverse order.
    TaskRecurrenceController &holder;
    // The interval of each change the picker reported, in order, with 0 standing for "does not
    // repeat". No valid rule has interval 0, so the two cannot be confused.
    QList<qint64> sent;
    // The picker also has a QWidget parent. The host must go before that parent, so that this
    // pointer deletes the picker and Qt takes it off the parent's child list; the other way round
    // it would be deleted twice.
    std::unique_ptr<TaskRecurrencePicker> picker;

    PickerHost(TaskRecurrenceController &h, QWidget *parent) : holder(h) {
        picker = std::make_unique<TaskRecurrencePicker>(params(), parent);
        // Closes the circle: a change in the picker goes to the holder, whose changed signal
        // brings fresh params back to the picker. The picker is the connection's context, so the
        // connection ends with it and the captured pointer is not used afterwards.
        QObject::connect(&holder, &TaskToolHolder::changed, picker.get(), [this] { picker->setParams(params()); });
    }
    // Builds a new snapshot of the holder on each call. The callback captures this host, so the
    // host has to stay at one address while the picker lives.
    TaskRecurrencePicker::Params params() {
        TaskRecurrencePicker::Params p;
        p.value = holder.recurrence();
        p.enabled = holder.canEdit();
        p.loading = holder.loading();
        p.onChanged = [this](std::optional<RecurrenceRule> rule) {
            sent << (rule ? rule->interval() : 0);
            // The result is dropped here, so the picker gets control back without waiting for the
            // write. A test that needs the outcome watches the task or the holder.
            detach(holder.enqueue(rule));
        };
        return p;
    }
};

} // namespace

// Qt Test runs the private slots one after another. Each builds its own rig and holder, so no test
// depends on what an earlier one stored.
class TestTaskRecurrence : public QObject {
    Q_OBJECT
private slots:
    // One holder is loaded four times, so each load also has to replace what the one before it
    // left: no draft, a draft about something else, a weekly rule, and a malformed rule.
    void loadPrefersTheDraft() {
        DemoToolsRig rig;
        TaskRecurrenceController holder(rig.controller.get(), QStringLiteral("task-1"));
        QVERIFY(recurrenceLoad(holder));
        QVERIFY(!holder.recurrence());
        // A draft without "recurrence" in its fields keeps the task's own rule; a null one means
        // "does not repeat"; an invalid one fails the load.
        const auto store = [&](const Json &fields) {
            // Writes the draft through the controller and so goes round the holder's own check,
            // which is how a rule that enqueue would refuse can get into the store. The null base
            // matches the task, which has no rule of its own.
            return waitResult(rig.controller->saveEntityFormDraft(QStringLiteral("task-recurrence"), QStringLiteral("task-1"),
                                                                  fields, Json{{"recurrence", nullptr}}));
        };
        QVERIFY(store(Json{{"other", 1}}));
        QVERIFY(recurrenceLoad(holder));
        QVERIFY(!holder.recurrence());
        QVERIFY(store(Json{{"recurrence", kWeekly}}));
        QVERIFY(recurrenceLoad(holder));
        QCOMPARE(holder.recurrence()->unit(), QStringLiteral("week"));
        // Same number as in kWeekly but another JSON type: 2.0 is a floating-point value and 2 an
        // integer. The reader insists on the integer, so the whole load fails with a message and
        // the value is not rounded.
        QVERIFY(store(Json{{"recurrence", Json{{"interval", 2.0}, {"unit", "week"}, {"resetSubtasks", false}}}}));
        QVERIFY(!recurrenceLoad(holder));
        QCOMPARE(holder.error(), std::optional<QString>(QStringLiteral("Couldn't read the recurrence draft.")));
    }

    void invalidRulesAreRefusedBeforeAnythingIsStored() {
        DemoToolsRig rig;
        TaskRecurrenceController holder(rig.controller.get(), QStringLiteral("task-1"));
        QVERIFY(recurrenceLoad(holder));
        QVERIFY(!waitResult(holder.enqueue(RecurrenceRule(0, QStringLiteral("day"), false))));
        // The interval is fine here and "week" in small letters is accepted elsewhere, so the
        // capital letter alone causes the refusal: units are compared with case.
        QVERIFY(!waitResult(holder.enqueue(RecurrenceRule(3, QStringLiteral("Week"), false))));
        QVERIFY(!holder.recurrence());
        // An empty result shows that neither refused rule left a draft behind for a later load to
        // pick up.
        QVERIFY(!waitResult(rig.controller->getEntityFormDraftOrThrow(QStringLiteral("task-recurrence"),
                                                                       QStringLiteral("task-1"))));
    }

    // Each keystroke that makes a valid interval is sent at once, so typing 12 over 3 sends 1 and
    // then 12. While the user types, the echo of the first change must not put 1 back in the
    // field.
    void typingTwelveSendsOneThenTwelve() {
        UiTestEnv env;
        QVERIFY(env.showRoot());
        DemoToolsRig rig;
        TaskRecurrenceController holder(rig.controller.get(), QStringLiteral("task-1"));
        QVERIFY(recurrenceLoad(holder));
        // Gives the field a starting interval of 3, which is neither of the values typed later.
        QVERIFY(waitResult(holder.enqueue(RecurrenceRule(3, QStringLiteral("day"), false))));
        env.settle();
        PickerHost host(holder, env.root.get());
        host.picker->show();
        QLineEdit *line = host.picker->intervalField()->lineEdit();
        QVERIFY(line);
        line->setFocus();
        // With the 3 selected, the first key replaces it. Without the selection the digits would
        // be added to the 3.
        line->selectAll();
        QTest::keyClicks(line, QStringLiteral("12"));
        // Waits for the task and not for the picker. Changes are written in order, so once the
        // task shows 12 the earlier 1 has been dealt with.
        QVERIFY(spinUntil([&] { return rig.task(QStringLiteral("task-1")).recurrence() &&
                                       rig.task(QStringLiteral("task-1")).recurrence()->interval() == 12; }));
        QCOMPARE(host.sent, (QList<qint64>{1, 12}));
        QCOMPARE(line->text(), QStringLiteral("12"));

        // 0 and 366 send nothing; leaving the field puts the last interval back.
        host.sent.clear();
        line->selectAll();
        QTest::keyClicks(line, QStringLiteral("0"));
        line->setText(QStringLiteral("366"));
        line->clear();
        QVERIFY(host.sent.isEmpty());
        // The clear() above left the field empty, so an out-of-range number is put in again to
        // give the loss of focus something to undo.
        line->setText(QStringLiteral("366"));
        line->clearFocus();
        env.settle();
        QCOMPARE(line->text(), QStringLiteral("12"));
        QVERIFY(host.sent.isEmpty());
    }

    // Choosing a unit in the select's menu builds a fresh select for it; the keys go on to that
    // select, so the next key opens its menu again.
    void theKeysStayWithTheUnitSelectItReplaces() {
        UiTestEnv env(QSize(600, 400));
        QVERIFY(env.showRoot());
        DemoToolsRig rig;
        TaskRecurrenceController holder(rig.controller.get(), QStringLiteral("task-1"));
        QVERIFY(recurrenceLoad(holder));
        PickerHost host(holder, env.root.get());
        // The picker spans x 20 to 420 and y 20 to 320, inside the 600 by 400 window, so the
        // mapped click points land on it.
        host.picker->setGeometry(20, 20, 400, 300);
        host.picker->show();
        env.settle();
        QWindow *window = env.root->windowHandle();
        MvSelect *off = host.picker->unitSelect();
        QCOMPARE(off->objectName(), QStringLiteral("recurrence-unit-off"));
        const QPoint at = off->field()->mapTo(env.root.get(), off->field()->rect().center());
        // The clicks go to the window in the root's coordinates, and Qt finds the widget
        // underneath. Focus and menu therefore behave as they do under a real pointer.
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        QTest::mouseRelease(window, Qt::LeftButton, {}, at);
        env.advanceMs(300);
        MvMenuRow *days = nullptr;
        for (MvMenuRow *row : env.root->findChildren<MvMenuRow *>())
            if (row->item().label == u"Every X days") days = row;
        QVERIFY(days);
        const QPoint row = days->mapTo(env.root.get(), days->rect().center());
        QTest::mouseMove(window, row);
        QTest::mousePress(window, Qt::LeftButton, {}, row);
        QTest::mouseRelease(window, Qt::LeftButton, {}, row);
        env.advanceMs(300);
        // From here on the pointer "off" must not be used: another select has taken its place. The
        // picker is asked for its current select each time.
        QVERIFY(spinUntil([&] { return host.picker->unitSelect()->objectName() == u"recurrence-unit-day"; }));
        env.advanceMs(300);
        QVERIFY(!env.root->findChild<QWidget *>(QStringLiteral("mv-menu-panel")));
        QWidget *focus = QApplication::focusWidget();
        // On failure the message names the widget that holds the focus, or says "nothing", since a
        // bare false would not show where the keys went.
        QVERIFY2(focus && host.picker->unitSelect()->isAncestorOf(focus),
                 qPrintable(focus ? focus->objectName() + QLatin1Char(' ') + QString::fromLatin1(focus->metaObject()->className())
                                  : QStringLiteral("nothing")));

        // The next key reaches it: Space opens its menu, and Escape closes it again with the keys back.
        QTest::keyClick(window, Qt::Key_Space);
        env.advanceMs(300);
        QVERIFY(env.root->findChild<QWidget *>(QStringLiteral("mv-menu-panel")));
        QTest::keyClick(window, Qt::Key_Escape);
        env.advanceMs(300);
        QVERIFY(host.picker->unitSelect()->isAncestorOf(QApplication::focusWidget()));
    }

    // The cycles are given oldest first and read back newest first: texts[0] is the March entry
    // with its author, texts[1] the one with the unreadable date and no author, and texts[2] the
    // January one, which has no completion and so no "Completed" part.
    void historyListsTheLastCycleFirst() {
        UiTestEnv env;
        TaskRecurrencePicker::Params params;
        params.history = {Json{{"reopenedAt", "2026-01-01T10:00:00Z"}},
                          Json{{"reopenedAt", "bad"}, {"completedAt", "2026-02-01T10:00:00Z"}},
                          Json{{"reopenedAt", "2026-03-01T10:00:00Z"}, {"completedAt", "2026-03-01T09:00:00Z"},
                               {"completion", Json{{"name", "Ana"}}}}};
        TaskRecurrencePicker picker(params, env.root.get());
        picker.toggleHistory();
        const QStringList texts = picker.historyTexts();
        QCOMPARE(texts.size(), 3);
        QVERIFY(texts[0].endsWith(QStringLiteral(" · Ana")));
        QVERIFY(texts[1].startsWith(QStringLiteral("Reopened: Date unavailable")));
        QVERIFY(texts[1].endsWith(QStringLiteral("Author not recorded")));
        QVERIFY(!texts[2].contains(QStringLiteral("Completed")));
    }

    void stoppingARepeatQueuesNullOverTheOldRule() {
        ScheduleRig s;
        Json repeating = kWeekly;
        s.setUp(Json{{"recurrence", repeating}});
        TaskRecurrenceController holder(s.main, QStringLiteral("t1"));
        QVERIFY(recurrenceLoad(holder));
        QCOMPARE(holder.recurrence()->interval(), qint64(2));
        QVERIFY(waitResult(holder.enqueue(std::nullopt)));
        const std::optional<Json> draft = waitResult(
            s.main->getEntityFormDraftOrThrow(QStringLiteral("task-recurrence"), QStringLiteral("t1")));
        QVERIFY(draft);
        // The null in fields is the new choice and the base keeps the rule it replaces, so a
        // change made to the rule elsewhere can still be noticed.
        QCOMPARE(jsonText(*draft), jsonText(Json{{"fields", Json{{"recurrence", nullptr}}},
                                                 {"base", Json{{"recurrence", repeating}}}}));
        bool queued = false;
        // The key's presence is tested before its value, so that a patch without "recurrence" is
        // not taken for one that sets it to null.
        for (const PendingOperation &op : s.main->queue()->operations())
            queued = queued || (op.isTask() && op.resourceId() == u"t1" && op.patch().contains("recurrence") &&
                                op.patch()["recurrence"].is_null());
        QVERIFY(queued);
    }

    // The holder sits on the task window's controller, yet the operation has to turn up in the
    // main window's queue, and the window may keep no draft of its own afterwards.
    void taskWindowChangeGoesThroughTheRelayedUpdate() {
        ScheduleRig s;
        s.setUp(Json::object());
        WindowController &window = s.openWindow();
        TaskRecurrenceController holder(&window, QStringLiteral("t1"));
        QVERIFY(recurrenceLoad(holder));
        QVERIFY(waitResult(holder.enqueue(RecurrenceRule(5, QStringLiteral("day"), true))));
        QVERIFY(!holder.error());
        bool queued = false;
        for (const PendingOperation &op : s.main->queue()->operations())
            queued = queued || (op.isTask() && op.resourceId() == u"t1" &&
                                jsonText(op.patch()["recurrence"]) ==
                                    jsonText(RecurrenceRule(5, QStringLiteral("day"), true).toJson()));
        QVERIFY(queued);
        QVERIFY(window.drafts.isEmpty());
    }
};

// This main creates a QApplication, which the picker needs because it is a widget.
QTEST_MAIN(TestTaskRecurrence)
#include "tst_task_recurrence.moc"
