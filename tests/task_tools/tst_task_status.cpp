// Status visuals, the status menu entries and selection, readable colours, applying a status and
// the status button; and the currency rules of the task tools' holder base.

#include "task_tools_rig.h"
#include "ui/ui_test_env.h"

#include "app/presentation/task_tools/task_status_button.h"
#include "app/presentation/task_tools/task_status_visuals.h"
#include "app/state/task_tools/task_tool_holder.h"
#include "app/ui/mv_toast.h"

#include <QSignalSpy>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// Builds a status from literals. The name is read as UTF-8 and so may hold accented letters; id,
// category and owner are read as Latin-1. Left to its defaults the status is not a default one,
// has no colour or icon, and sorts with order 0.
CustomStatus status(const char *id, const char *category, const char *name, bool isDefault = false,
                    std::optional<QString> color = std::nullopt, std::optional<QString> icon = std::nullopt,
                    qint64 order = 0, const char *owner = "demo-user") {
    CustomStatus::Fields f;
    f.id = QString::fromLatin1(id);
    f.userId = QString::fromLatin1(owner);
    f.name = QString::fromUtf8(name);
    f.category = QString::fromLatin1(category);
    f.isDefault = isDefault;
    f.color = std::move(color);
    f.icon = std::move(icon);
    f.order = order;
    return CustomStatus(std::move(f));
}

// Flattens a menu so that one comparison covers its texts and their order. The "# " prefix keeps a
// heading apart from a selectable entry with the same text.
QStringList labels(const QList<MvMenuItem> &items) {
    QStringList out;
    for (const MvMenuItem &item : items)
        out << (item.kind == MvMenuKind::heading ? QStringLiteral("# ") + item.label : item.label);
    return out;
}

// Makes a changed copy by way of JSON, so the task held by the rig stays as it was. Leaving out
// the custom id writes a JSON null, which also clears an id the given task already had.
TaskItem withStatus(const TaskItem &task, const char *status, std::optional<QString> custom = std::nullopt) {
    Json map = task.toJson();
    map["status"] = status;
    map["customStatusId"] = custom ? Json(custom->toStdString()) : Json();
    return TaskItem::fromJson(map);
}

// The least a concrete holder needs: it counts the controller changes that reach the hook and
// passes each on through notifyListeners(), so a test can check the hook and the outgoing signal
// separately.
class Holder : public TaskToolHolder {
public:
    using TaskToolHolder::TaskToolHolder;
    int notified = 0;

protected:
    void controllerChanged() override {
        ++notified;
        notifyListeners();
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data first fills the rows for
// the slot it is named after. Tests that need a controller build their own rig, so a session or
// status changed in one does not reach the next.
class TestTaskStatus : public QObject {
    Q_OBJECT
private slots:
    void visualFor() {
        // The literal colour expected for completed belongs to this light palette; the other
        // category colours are compared with the palette's own members.
        const ZidurezPalette &palette = zidurezPaletteOrDark(u"light");
        const std::vector<CustomStatus> statuses{
            status("s-default", "pending", "Por hacer", true, QStringLiteral("#FF0000"), QStringLiteral("star")),
            status("s-review", "in_progress", "Review", false, QStringLiteral("#112233"), QStringLiteral("eye")),
            status("s-bad", "in_progress", "Odd", false, QStringLiteral("zz12"), std::nullopt),
            status("s-alpha", "completed", "Shipped", false, QStringLiteral("#80A1B2C3"), QString()),
        };
        // No id, or an unknown one: the category alone.
        TaskStatusVisual v = statusVisualFor(palette, statuses, QStringLiteral("completed"));
        QCOMPARE(v.icon, QStringLiteral("check-circle"));
        QCOMPARE(v.color, QColor::fromRgba(0xFF2F8F5B));
        QCOMPARE(v.name, QStringLiteral("Completed"));
        QVERIFY(!v.customStatus);
        // Neither the category nor the id is known here, and the answer is the whole pending look,
        // name included, not an empty visual.
        v = statusVisualFor(palette, statuses, QStringLiteral("odd"), QStringLiteral("gone"));
        QCOMPARE(v.icon, QStringLiteral("circle"));
        QCOMPARE(v.color, palette.textFaint);
        QCOMPARE(v.name, QStringLiteral("Pending"));
        // A default status keeps the category look but lends its name.
        v = statusVisualFor(palette, statuses, QStringLiteral("pending"), QStringLiteral("s-default"));
        QCOMPARE(v.icon, QStringLiteral("circle"));
        QCOMPARE(v.color, palette.textFaint);
        QCOMPARE(v.name, QStringLiteral("Por hacer"));
        // The id did match, yet customStatus stays empty: it is filled for a matching status that
        // is not a default, as s-review shows below.
        QVERIFY(!v.customStatus);
        // A custom status: its icon and opaque colour.
        v = statusVisualFor(palette, statuses, QStringLiteral("in_progress"), QStringLiteral("s-review"));
        QCOMPARE(v.icon, QStringLiteral("eye"));
        QCOMPARE(v.color, QColor(0x11, 0x22, 0x33));
        QCOMPARE(v.customStatus->id(), QStringLiteral("s-review"));
        // A colour that is not hexadecimal falls back to the category, as does a missing icon.
        v = statusVisualFor(palette, statuses, QStringLiteral("in_progress"), QStringLiteral("s-bad"));
        QCOMPARE(v.color, palette.accent);
        QCOMPARE(v.icon, QStringLiteral("rotate-cw"));
        // The fallback works property by property: colour and icon come from the category while
        // the name is still the status's own.
        QCOMPARE(v.name, QStringLiteral("Odd"));
        // An alpha byte is ignored: the colour stays opaque.
        v = statusVisualFor(palette, statuses, QStringLiteral("completed"), QStringLiteral("s-alpha"));
        // Eight digits are read as alpha, red, green, blue: from #80A1B2C3 the 80 is dropped and
        // A1, B2, C3 remain.
        QCOMPARE(v.color, QColor(0xA1, 0xB2, 0xC3));
        QCOMPARE(v.color.alpha(), 255);
        // This status has an icon value that is present but a null QString, and it counts as no
        // icon, just like nullopt.
        QCOMPARE(v.icon, QStringLiteral("check-circle"));
    }

    void readableColor() {
        const QColor white(Qt::white);
        // Already readable: unchanged.
        QCOMPARE(readableStatusColor(QColor(Qt::black), white, QColor(Qt::black)), QColor(Qt::black));
        // A light green on white blends towards dark text until it reaches 4.5:1.
        const QColor blended = readableStatusColor(QColor(0x7F, 0xD8, 0x9F), white, QColor(0x11, 0x11, 0x11));
        QVERIFY(statusContrastRatio(blended, white) >= 4.5);
        // Differing from the target shows that the blend stops part way, so something of the
        // status's own hue is kept.
        QVERIFY(blended != QColor(0x11, 0x11, 0x11));
        // No blend is enough: the target itself.
        const QColor target(0xEE, 0xEE, 0xEE);
        // The target is the limit of the blend. EE grey on white has a contrast of only about
        // 1.16:1, so 4.5:1 is out of reach and the result is readable only as far as the target
        // is.
        QCOMPARE(readableStatusColor(QColor(0xFA, 0xFA, 0xFA), white, target), target);
    }

    void menuItemsAndSelection() {
        DemoToolsRig rig;
        const QString owner = rig.task(QStringLiteral("task-1")).userId();
        // Kept in a named variable because constData() points into it, and the pointer must stay
        // valid while the statuses below are built.
        const QByteArray ownerId = owner.toUtf8();
        // Beta and Alpha share order 2, so their names decide between them, and Doing comes first
        // with order 1. The list is deliberately out of that order, which means the expected
        // Doing, Alpha, Beta can only come from sorting.
        rig.controller->m_data.customStatuses = std::vector<CustomStatus>{
            status("p-only", "pending", "Pending", false, std::nullopt, std::nullopt, 0, ownerId.constData()),
            status("ip-b", "in_progress", "Beta", false, QStringLiteral("#123456"), std::nullopt, 2, ownerId.constData()),
            status("ip-a", "in_progress", "Alpha", false, std::nullopt, std::nullopt, 2, ownerId.constData()),
            status("ip-def", "in_progress", "Doing", true, std::nullopt, std::nullopt, 1, ownerId.constData()),
            status("other-owner", "completed", "Elsewhere", false, std::nullopt, std::nullopt, 0, "someone-else"),
        };
        const ZidurezPalette &palette = zidurezPaletteOrDark(u"light");
        // A task that already has a custom status is always offered the owner's statuses.
        const TaskItem task = withStatus(rig.task(QStringLiteral("task-1")), "in_progress", QStringLiteral("ip-a"));
        QStringList decorated;
        TaskStatusMenuOptions options;
        options.decorate = [&](const QString &category) { decorated << category; };
        // Refuses completed together with a custom id and lets everything else through, so the
        // plain Completed entry, which has no id, must stay enabled.
        options.allowed = [](const QString &s, const std::optional<QString> &id) {
            return !(s == QLatin1String("completed")) || !id;
        };
        const QList<MvMenuItem> items = taskStatusMenuItems(palette, *rig.controller, task, options);
        // The single pending status named as its category gets no heading; in progress is sorted by
        // order then name, behind its heading; completed has none of the owner's.
        QCOMPARE(labels(items), (QStringList{"Pending", "# In progress", "Doing", "Alpha", "Beta", "Completed"}));
        // Index 1 is the heading, so the entries of in progress start at 2. Doing is the default
        // status, and its value carries the category alone, without ip-def.
        QCOMPARE(items[2].value.value<TaskStatusValue>(), (TaskStatusValue{"in_progress", std::nullopt}));
        QCOMPARE(items[3].value.value<TaskStatusValue>(), (TaskStatusValue{"in_progress", QStringLiteral("ip-a")}));
        // The label reads like the category, but p-only is not a default status, so choosing the
        // entry still has to pass its id on.
        QCOMPARE(items[0].value.value<TaskStatusValue>(), (TaskStatusValue{"pending", QStringLiteral("p-only")}));
        QVERIFY(items[5].enabled);
        // The hook runs once for in progress despite its three entries, once for completed, and
        // not for pending, where the single custom status takes the category's place.
        QCOMPARE(decorated, (QStringList{"in_progress", "completed"}));

        QCOMPARE(taskStatusMenuSelection(*rig.controller, task), (TaskStatusValue{"in_progress", QStringLiteral("ip-a")}));
        const TaskItem onDefault = withStatus(task, "in_progress", QStringLiteral("ip-def"));
        // The menu's Doing entry holds no id, so a task that stores ip-def has to be reduced to
        // the same value; otherwise no entry would match the selection.
        QCOMPARE(taskStatusMenuSelection(*rig.controller, onDefault), (TaskStatusValue{"in_progress", std::nullopt}));
        QCOMPARE(taskStatusName(*rig.controller, onDefault), QStringLiteral("Doing"));
        // A deleted custom status is named by its category.
        QCOMPARE(taskStatusName(*rig.controller, withStatus(task, "completed", QStringLiteral("deleted"))),
                 QStringLiteral("Completed"));

        // Without a custom status and with the workspace setting off, only the three categories.
        const TaskItem plain = withStatus(task, "pending");
        QCOMPARE(labels(taskStatusMenuItems(palette, *rig.controller, plain)),
                 (QStringList{"Pending", "In progress", "Completed"}));
    }

    void buttonCyclesAndRespectsEnabled_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("pending") << "pending" << "in_progress";
        QTest::newRow("in progress") << "in_progress" << "completed";
        QTest::newRow("completed") << "completed" << "pending";
        // A status outside the cycle leads to pending, the same step as from completed.
        QTest::newRow("unknown") << "archived" << "pending";
    }
    void buttonCyclesAndRespectsEnabled() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        UiTestEnv env;
        DemoToolsRig rig;
        QStringList asked;
        TaskStatusButton::Options options;
        options.controller = rig.controller.get();
        // Records what is asked for and writes nothing, so the task keeps its starting status. A
        // custom id would show as "status/id"; the expected plain values therefore also say that
        // cycling passes no id.
        options.onSelected = [&asked](QString s, std::optional<QString> id) -> QCoro::Task<> {
            asked << s + (id ? QStringLiteral("/") + *id : QString());
            co_return;
        };
        auto *button = new TaskStatusButton(withStatus(rig.task(QStringLiteral("task-1")), from.toLatin1().constData()),
                                            options, env.root.get());
        QVERIFY(button->toolTip().startsWith(QStringLiteral("Status: ")));
        button->activate();
        env.settle();
        QCOMPARE(asked, QStringList{to});
        // Disabling has to stop activate() itself, not only the mouse: the second call must leave
        // the count at 1.
        button->setEnabledState(false);
        button->activate();
        env.settle();
        QCOMPARE(asked.size(), 1);
    }

    void applyStatus() {
        UiTestEnv env;
        DemoToolsRig rig;
        auto *context = new QWidget(env.root.get());
        // A transition the task's state capabilities do not allow is refused with a toast.
        TaskItem task = rig.task(QStringLiteral("task-1"));
        Json limited = task.toJson();
        // Only this copy is limited. The stored task keeps its own capabilities, which is why the
        // same task can move to in_progress further down.
        limited["stateCapabilities"] = Json{{"enabled", true}, {"allowed", Json::array({"pending"})}};
        QVERIFY(!waitResult(applyTaskStatus(context, rig.controller.get(), TaskItem::fromJson(limited),
                                            QStringLiteral("completed"))));
        QCOMPARE(MvToast::current(context)->message(), QStringLiteral("This status change isn’t allowed."));
        QCOMPARE(rig.task(QStringLiteral("task-1")).status(), QStringLiteral("pending"));
        // An allowed change applies and answers true.
        const bool done =
            waitResult(applyTaskStatus(context, rig.controller.get(), task, QStringLiteral("in_progress")));
        QVERIFY(done);
        // Read again from the rig, because the local task is a snapshot taken before the write.
        QCOMPARE(rig.task(QStringLiteral("task-1")).status(), QStringLiteral("in_progress"));
        // Without edit rights: refused, the toast says so.
        rig.controller->m_realtime.accessChangePending = true;
        QVERIFY(!waitResult(applyTaskStatus(context, rig.controller.get(), rig.task(QStringLiteral("task-1")),
                                            QStringLiteral("completed"))));
        MvToast *toast = MvToast::current(context);
        QVERIFY(toast);
        QCOMPARE(toast->message(), QStringLiteral("This status change isn’t allowed."));
    }

    // The write's answer decides, not what the task shows once it returns.
    void applyStatusAnswersTheWrite_data() {
        QTest::addColumn<bool>("made");
        QTest::addColumn<QString>("shows");
        QTest::newRow("made, then moved on by another") << true << "pending";
        // Here the task shows exactly the status that was asked for although the write was
        // refused; comparing statuses would wrongly report success.
        QTest::newRow("refused silently while another completed it") << false << "completed";
    }
    void applyStatusAnswersTheWrite() {
        QFETCH(bool, made);
        QFETCH(QString, shows);
        UiTestEnv env;
        DemoToolsRigOf<ScriptedStatusController> rig;
        auto *context = new QWidget(env.root.get());
        // Pairs the answer of the write with the status the task shows afterwards.
        rig.controller->script = {{made, shows}};
        QCOMPARE(waitResult(applyTaskStatus(context, rig.controller.get(), rig.task(QStringLiteral("task-1")),
                                            QStringLiteral("completed"))),
                 made);
        MvToast *toast = MvToast::current(context);
        // A toast appears exactly when the write was refused; success says nothing.
        QCOMPARE(toast != nullptr, !made);
        if (toast)
            QCOMPARE(toast->message(), QStringLiteral("Couldn’t change the status."));
    }

    void applyStatusAfterLeaving() {
        UiTestEnv env;
        DemoToolsRig rig;
        // A QPointer turns null when its widget is deleted, so the signal handler may run more
        // than once and the test can check that the widget is gone.
        QPointer<QWidget> context = new QWidget(env.root.get());
        // The screen goes away while the write runs.
        const QMetaObject::Connection leave =
            QObject::connect(rig.controller.get(), &ZidurezController::changed, [&context] { delete context.data(); });
        auto write = applyTaskStatus(context, rig.controller.get(), rig.task(QStringLiteral("task-1")),
                                     QStringLiteral("completed"));
        // With its context gone the call answers false and shows no toast, the root being the only
        // place left to look for one.
        QVERIFY(!waitResult(std::move(write)));
        // The handler refers to context, which is declared after the rig and so destroyed before
        // it. Disconnecting keeps a late signal from the rig from reaching a dead variable.
        QObject::disconnect(leave);
        QVERIFY(!context);
        QVERIFY(!MvToast::current(env.root.get()));
    }

    void holderCurrency() {
        DemoToolsRig rig;
        // Held by pointer so that the test can destroy it while a guard taken from it lives on.
        auto holder = std::make_unique<Holder>(rig.controller.get(), QStringLiteral("task-1"));
        QVERIFY(holder->current());
        QCOMPARE(holder->task()->id(), QStringLiteral("task-1"));
        QSignalSpy spy(holder.get(), &TaskToolHolder::changed);
        emit rig.controller->changed();
        QCOMPARE(spy.size(), 1);

        // A new session retires the holder for good.
        const TaskToolHolder::Guard guard = holder->guard();
        rig.controller->m_session.sessionEpoch += 1;
        QVERIFY(!holder->current());
        QVERIFY(!holder->task());
        QVERIFY(!guard.holds());
        // The two answers differ: alive() says the holder object still exists, holds() that it is
        // also current.
        QVERIFY(guard.alive());
        // The epoch is compared anew on each call and nothing is latched, so with the old number
        // back the same guard holds again. Retirement lasts because a session epoch that only
        // grows never returns to it.
        rig.controller->m_session.sessionEpoch -= 1;
        QVERIFY(guard.holds());

        // Signed out, disposed or deleted: never current again, and disposal stops notifications.
        rig.controller->m_session.user.reset();
        QVERIFY(!holder->current());
        holder->dispose();
        emit rig.controller->changed();
        // Still the one change from before disposal, both for the signal and for the hook.
        QCOMPARE(spy.size(), 1);
        QCOMPARE(holder->notified, 1);
        // The guard outlives its holder and must answer false from here on without touching the
        // destroyed object.
        holder.reset();
        QVERIFY(!guard.alive());
        QVERIFY(!guard.holds());
    }
};

// A class with Q_OBJECT that is declared in a .cpp needs its moc code included after the
// declaration, hence the include at the very end.
QTEST_MAIN(TestTaskStatus)
#include "tst_task_status.moc"
