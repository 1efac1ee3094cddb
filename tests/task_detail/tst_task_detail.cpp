// The task detail over the demo workspace: binding its holders to a temporary id and rebinding once
// the server id is known, the leave guard, the unavailable card, the status locks, the writes behind
// its controls, and the subtasks editor's whole-list writes and inline editing.

#include "../task_tools/task_tools_rig.h"
#include "../ui/ui_test_env.h"

#include "app/core/shared_completion.h"
#include "app/presentation/forms/task_form.h"
#include "app/models/task_draft.h"
#include "app/presentation/common/create_failure_notice.h"
#include "app/presentation/settings/settings_screen.h"
#include "app/presentation/documents/rich_content.h"
#include "app/editor/editor_chrome.h"
#include "app/editor/native/editor_flag.h"
#include "app/editor/native/ui/native_editor_host.h"
#include "app/editor/native_content_view.h"
#include "app/l10n/formatting.h"
#include "app/l10n/localization.h"
#include "app/presentation/signals/ai_signal_views.h"
#include "app/presentation/task_detail/subtasks_editor.h"
#include "app/state/signals/task_signals.h"
#include "app/presentation/canvas/embedded_pieces.h"
#include "app/presentation/task_detail/task_detail.h"
#include "app/presentation/task_detail/workflow_toggle.h"
#include "app/presentation/task_tools/notes_thread.h"
#include "app/presentation/task_tools/task_inline_fields.h"
#include "app/presentation/zidurez_app/tab_navigator.h"
#include "app/state/task_tools/task_recurrence.h"
#include "app/state/task_tools/task_schedule.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_combobox.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_pressable.h"
#include "app/ui/mv_row_status.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_toast.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QWindow>

using namespace zidurez;
using namespace zidurez::test;

namespace {

// The demo controller that records task writes and can hold them back or refuse them.
class RecordingController : public OpenController {
public:
    using OpenController::OpenController;
    // Filled before a gate or refusal is looked at, so refused and still waiting writes count too.
    // An empty list therefore means that no write was even attempted.
    QList<Json> patches;
    QList<Json> texts;
    // Each gated updateTask() call takes one gate from the front. With no gate left, calls go
    // straight on.
    QList<SharedCompletion<bool>> gates;
    bool refuse = false;

    // The steps are record, wait, refuse, write. A gate completed with false ends the call like a
    // refusal by the server, without touching the repository. The parameters are values, so the
    // coroutine frame keeps its own copies while it is suspended.
    QCoro::Task<bool> updateTask(TaskItem task, TaskPatch patch) override {
        patches << patch.fields();
        if (!gates.isEmpty()) {
            // Taken out of the list before suspending, so a second call made in the meantime gets
            // the next gate and not this one.
            const SharedCompletion<bool> gate = gates.takeFirst();
            const bool pass = co_await gate;
            if (!pass) co_return false;
        }
        if (refuse) co_return false;
        auto write = OpenController::updateTask(task, patch);
        co_return co_await std::move(write);
    }
    // Repeat drafts: held back or refused through these gates.
    QList<SharedCompletion<bool>> draftGates;
    // Drafts of other kinds pass through without using up a gate, so a test can queue gates for
    // the repeat without other form drafts disturbing the order.
    QCoro::Task<bool> saveEntityFormDraft(QString kind, QString key, Json fields, Json base) override {
        if (kind == QLatin1String("task-recurrence") && !draftGates.isEmpty()) {
            const SharedCompletion<bool> gate = draftGates.takeFirst();
            const bool pass = co_await gate;
            if (!pass) co_return false;
        }
        auto save = OpenController::saveEntityFormDraft(kind, key, fields, base);
        co_return co_await std::move(save);
    }
    // Text writes are recorded but neither held back nor refused, even when refuse is set.
    QCoro::Task<bool> updateTaskText(QString taskId, Json fields) override {
        texts << fields;
        auto write = OpenController::updateTaskText(taskId, fields);
        co_return co_await std::move(write);
    }
};

// A signed-in controller over the demo repository with a clock the test moves by hand. Member
// order matters: the clock reference, the repository and the controller all use env, so env is
// declared first and destroyed last. A TaskDetail has to be declared after its Rig so that it is
// gone before the controller is disposed.
struct Rig {
    UiTestEnv env{QSize(1000, 800)};
    FakeClock &clock = env.clock;
    std::shared_ptr<FixtureZidurezRepository> repo = std::make_shared<FixtureZidurezRepository>(&env.clock);
    std::unique_ptr<RecordingController> controller;

    // The session and workspace are put into the controller directly instead of going through its
    // own sign-in, so a test starts in the ready phase with the demo data loaded.
    explicit Rig(bool withSignals = false) {
        const ZidurezUser user = waitResult(repo->login(QStringLiteral("demo"), QStringLiteral("demo")));
        ZidurezController::Options options;
        options.clock = &env.clock;
        if (withSignals)
            options.services.makeTaskSignals = [](ZidurezController &c) { return TaskSignalsController::makeFor(c); };
        controller = std::make_unique<RecordingController>(repo, options);
        controller->m_session.user = user;
        controller->m_session.phase = ZidurezPhase::ready;
        auto load = repo->loadWorkspace();
        TaskPeek::apply(*controller, waitResult(load));
    }
    ~Rig() {
        // The details are gone by now: let their fields finish closing while the clock still exists.
        env.advanceMs(1000);
        // Disposing is skipped when a test has already done it, and the final settle lets work
        // that the disposal set off run out.
        if (!controller->disposed()) controller->dispose();
        env.settle();
    }
    // Returns a copy of the task as it is now; later changes in the workspace do not show in it.
    // An unknown id throws instead of returning an empty task that could satisfy a comparison by
    // chance.
    TaskItem task(const QString &id) const {
        for (const TaskItem &t : controller->tasks())
            if (t.id() == id) return t;
        throw std::runtime_error("no such task");
    }
    // The detail is both a child of the root widget and owned by the returned pointer. That works
    // as long as the pointer goes first, since a destroyed QObject removes itself from its parent.
    std::unique_ptr<TaskDetail> detail(const QString &id, TaskDetail::Options options = {}) {
        auto made = std::make_unique<TaskDetail>(task(id), controller.get(), std::move(options), env.root.get());
        made->resize(900, 760);
        made->show();
        env.settle();
        return made;
    }
    // Tests change the controller's fields directly, which announces nothing; this call makes the
    // open widgets look at the new state.
    void notify() {
        controller->notifyListeners();
        env.settle();
    }
    // Edits a copy of the list and swaps it in whole. The edit may change the id itself, and an
    // unknown id leaves the tasks as they were. Nothing is announced, so call notify() when a
    // detail is already showing.
    void replaceTask(const QString &id, const std::function<void(TaskItem::Fields &)> &edit) {
        std::vector<TaskItem> tasks = controller->tasks().toVector();
        for (TaskItem &t : tasks) {
            if (t.id() != id) continue;
            TaskItem::Fields f = t.fields();
            edit(f);
            t = TaskItem(f);
        }
        controller->m_data.tasks = SharedList<TaskItem>(std::move(tasks));
    }
    template <typename T>
    T run(QCoro::Task<T> task) {
        return waitResult(task);
    }
    // Overload resolution prefers this plain function over the template for tasks without a
    // result. It settles the environment up to 200 times and returns even if the task is still
    // running, so a test has to check the outcome itself.
    void run(QCoro::Task<> task) {
        for (int i = 0; i < 200 && !task.isReady(); ++i) env.settle();
    }
};

// The order and description keys are left out when not given, because an absent key is a case of
// its own in the tests of the write body.
Json sub(const char *id, const char *title, const char *status, std::optional<int> order = std::nullopt,
         std::optional<const char *> description = std::nullopt) {
    Json map{{"id", id}, {"title", title}, {"status", status}, {"parentTaskId", "task-1"}};
    if (order) map["order"] = *order;
    if (description) map["description"] = *description;
    return map;
}

std::vector<Subtask> subtasksOf(const Json &list) {
    std::vector<Subtask> out;
    for (const Json &map : list) out.push_back(Subtask::fromJson(map));
    return out;
}

QStringList idsOf(const Json &list) {
    QStringList ids;
    for (const Json &map : list) ids << QString::fromStdString(map["id"].get<std::string>());
    return ids;
}

// The event goes straight to the widget, so the result does not depend on which widget has the
// focus or whether the window is active.
void press(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

class TestTaskDetail : public QObject {
    Q_OBJECT
private slots:
    // ---- state and hosting ------------------------------------------------------------------------

    void temporaryIdBindsWithoutLoadingThenRebindsOnce() {
        // The temporary id must bind without any loading, since the server knows nothing under it.
        // Later notifications may bind again exactly once, when the server id becomes known.
        Rig rig;
        const QString tmp = QStringLiteral("tmp_0123456789abcdef");
        // The demo's task-3 stands for the task as the server will know it.
        std::vector<TaskItem> tasks;
        TaskItem::Fields f = rig.task(QStringLiteral("task-3")).fields();
        // The original task-3 is left out and its copy added under the temporary id, so the
        // workspace holds nothing called task-3 until the confirmation below.
        for (const TaskItem &t : rig.controller->tasks())
            if (t.id() != QLatin1String("task-3")) tasks.push_back(t);
        f.id = tmp;
        tasks.push_back(TaskItem(f));
        rig.controller->m_data.tasks = SharedList<TaskItem>(tasks);
        auto detail = rig.detail(tmp);
        QCOMPARE(detail->bindCount(), 1);
        QCOMPARE(detail->boundId(), tmp);
        QVERIFY(!detail->schedule()->loading() && !detail->schedule()->loaded());
        QVERIFY(!detail->recurrence()->loading() && !detail->recurrence()->loaded());
        QVERIFY(detail->page()->isVisibleTo(detail.get()));

        // The server confirms the creation: the task now lives under its server id.
        rig.controller->m_creates.tmpIds.insert(tmp, QStringLiteral("task-3"));
        rig.replaceTask(tmp, [](TaskItem::Fields &fields) { fields.id = QStringLiteral("task-3"); });
        rig.notify();
        QCOMPARE(detail->bindCount(), 2);
        QCOMPARE(detail->boundId(), QStringLiteral("task-3"));
        QCOMPARE(detail->schedule()->taskId(), QStringLiteral("task-3"));
        QVERIFY(detail->recurrence()->loading() || detail->recurrence()->loaded());
        QVERIFY(detail->page()->isVisibleTo(detail.get()));
        // Compares the controller's address as well as the count: two more notifications must not
        // replace the holder, which would throw away its loaded state.
        TaskScheduleController *bound = detail->schedule();
        rig.notify();
        rig.notify();
        QCOMPARE(detail->bindCount(), 2);
        QCOMPARE(detail->schedule(), bound);
    }

    void refusedCreation_data() {
        QTest::addColumn<bool>("retry");
        QTest::newRow("retry") << true;
        QTest::newRow("discard") << false;
    }
    // A task whose creation the server refused says so in its detail and offers both answers; a
    // retry rebinds the detail to the server's id, a discard leaves the unavailable card.
    void refusedCreation() {
        QFETCH(bool, retry);
        Rig rig;
        const QString tmp = QStringLiteral("tmp_00112233445566ff");
        TaskItem::Fields f = rig.task(QStringLiteral("task-3")).fields();
        f.id = tmp;
        f.title = QStringLiteral("Quarterly plan");
        // Unlike the test above, task-3 stays in the list, and the refused task is an additional
        // entry with its own title.
        std::vector<TaskItem> tasks = rig.controller->tasks().toVector();
        tasks.push_back(TaskItem(f));
        rig.controller->m_data.tasks = SharedList<TaskItem>(tasks);
        // A retry creates the task from this draft, so it carries the same title that the check at
        // the end looks for.
        TaskDraft draft;
        draft.title = f.title;
        draft.groupId = f.groupId;
        rig.controller->m_creates.createDrafts.insert(tmp, draft);
        rig.controller->m_creates.createFailures.insert(tmp, QStringLiteral("A task with this title already exists."));
        auto detail = rig.detail(tmp);
        auto *notice = detail->findChild<CreateFailureNotice *>(QStringLiteral("create-failure-") + tmp);
        QVERIFY(notice && notice->isVisibleTo(detail.get()));
        QCOMPARE(notice->text(), QStringLiteral("Couldn't create: A task with this title already exists."));

        const QString button = (retry ? QStringLiteral("create-failure-retry-") : QStringLiteral("create-failure-discard-")) + tmp;
        detail->findChild<MvButton *>(button)->activate();
        // The environment runs on a hand-moved clock, so each poll also advances it by 50 ms. The
        // failure mark and the running creation must both be gone, and then a retry shows a new
        // bound id while a discard shows the unavailable card.
        QVERIFY(QTest::qWaitFor([&] {
            rig.env.advanceMs(50);
            return !rig.controller->isCreateFailed(tmp) && rig.controller->m_creates.directCreates.isEmpty() &&
                   (retry ? detail->boundId() != tmp : detail->unavailableCard()->isVisibleTo(detail.get()));
        }));
        if (retry) {
            QVERIFY(detail->page()->isVisibleTo(detail.get()));
            QVERIFY(!notice->isVisibleTo(detail.get()));
            QCOMPARE(rig.task(detail->boundId()).title(), QStringLiteral("Quarterly plan"));
        }
    }

    // The due date reads in the language the page's texts are in.
    void dueDateFollowsTheShownLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("shown");
        QTest::newRow("es") << "es" << "3 nov 2026";
        QTest::newRow("en") << "en" << "Nov 3, 2026";
    }
    void dueDateFollowsTheShownLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, shown);
        // Set up before the Rig and kept for the whole test, so the page is built and read in the
        // chosen language.
        Localization l10n(QStringList{language});
        QVERIFY(l10n.apply());
        Rig rig;
        rig.replaceTask(QStringLiteral("task-1"), [](TaskItem::Fields &f) {
            f.dueDate = QStringLiteral("2026-11-03");
            // The date and its known flag are set together, since the demo task's own values must
            // not decide what is shown.
            f.dueDateKnown = true;
        });
        auto detail = rig.detail(QStringLiteral("task-1"));
        auto *date = detail->findChild<MvButton *>(QStringLiteral("task-detail-date"));
        QVERIFY(date);
        QCOMPARE(date->label(), shown);
    }

    // Goes through the reasons that block leaving, one at a time, and checks after each that the
    // guard opens again. Because the reasons do not overlap, a failure points at the one that was
    // not set or not cleared.
    void guardTruthTable() {
        Rig rig;
        EntityTabGuard guard;
        TaskDetail::Options options;
        options.guard = &guard;
        options.close = [] {};
        auto detail = rig.detail(QStringLiteral("task-1"), options);
        rig.env.settle();
        QVERIFY(guard.canClose());

        detail->setAssigneesBusy(true);
        QVERIFY(!guard.canClose());
        detail->setAssigneesBusy(false);
        detail->setTagsBusy(true);
        QVERIFY(!guard.canClose());
        detail->setTagsBusy(false);
        detail->setContentUnpersisted(true);
        QVERIFY(!guard.canClose());
        detail->setContentUnpersisted(false);
        QVERIFY(guard.canClose());

        // A quick date being saved.
        SharedCompletion<bool> dateGate;
        // The list holds a copy that shares its state with dateGate, so completing the local
        // object resumes the write waiting on the copy.
        rig.controller->gates << dateGate;
        auto date = detail->applyQuickDate(QStringLiteral("2030-01-02"));
        rig.env.settle();
        QVERIFY(detail->dateSaving());
        QVERIFY(!guard.canClose());
        dateGate.complete(true);
        rig.run(std::move(date));
        QVERIFY(!detail->dateSaving());
        QVERIFY(guard.canClose());

        // A repeat save running, then failing while the repeat stays editable.
        QTRY_VERIFY_WITH_TIMEOUT((rig.env.settle(), detail->recurrence()->loaded()), 3000);
        SharedCompletion<bool> repeatGate;
        rig.controller->draftGates << repeatGate;
        auto repeat = detail->changeRecurrence(std::nullopt);
        rig.env.settle();
        QVERIFY(detail->recurrenceSaving());
        QVERIFY(!guard.canClose());
        // A false result makes the save fail without an exception. Saving ends, but the failed
        // draft remains and keeps blocking while the repeat can be edited.
        repeatGate.complete(false);
        rig.run(std::move(repeat));
        QVERIFY(!detail->recurrenceSaving());
        QVERIFY(detail->recurrenceDraftFailed());
        QVERIFY(detail->recurrence()->canEdit());
        QVERIFY(!guard.canClose());
        // Once the repeat can no longer be edited, the failed draft no longer holds the detail.
        rig.controller->m_realtime.accessChangePending = true;
        rig.notify();
        QVERIFY(!detail->recurrence()->canEdit());
        QVERIFY(guard.canClose());

        // The guard holds the detail weakly: once it is gone, the tab may close.
        rig.controller->m_realtime.accessChangePending = false;
        // Blocking once more first shows that the later answer comes from the detail being gone
        // and not from a state that was already free.
        detail->setContentUnpersisted(true);
        QVERIFY(!guard.canClose());
        detail.reset();
        QVERIFY(guard.canClose());
    }

    void signOutShowsTheUnavailableCard() {
        Rig rig;
        int closes = 0;
        TaskDetail::Options options;
        options.close = [&closes] { ++closes; };
        auto detail = rig.detail(QStringLiteral("task-1"), options);
        QVERIFY(!detail->unavailableCard()->isVisibleTo(detail.get()));
        // Signing out takes the user away while the detail is open; the page must give way to the
        // card, with both widgets still part of the same detail.
        rig.controller->m_session.user.reset();
        rig.notify();
        QVERIFY(detail->unavailableCard()->isVisibleTo(detail.get()));
        QVERIFY(!detail->page()->isVisibleTo(detail.get()));
        auto *dialog = qobject_cast<MvDialog *>(detail->unavailableCard());
        QVERIFY(dialog);
        auto *close = detail->findChild<MvButton *>(QStringLiteral("task-detail-unavailable-close"));
        QCOMPARE(close->label(), QStringLiteral("Close"));
        // Closing works from the unavailable state too and uses the host's callback exactly once.
        detail->close();
        QCOMPARE(closes, 1);
    }

    void closeUsesTheCallbackOrPopsOneRoute() {
        Rig rig;
        rig.env.showRoot();
        int closes = 0;
        TaskDetail::Options options;
        options.close = [&closes] { ++closes; };
        auto tab = rig.detail(QStringLiteral("task-1"), options);
        tab->close();
        QCOMPARE(closes, 1);
        // With a close callback the detail sits in a tab, so no dialog route may exist at this
        // point. That also makes the route found below the one opened by showTaskDetailDialog().
        QVERIFY(!rig.env.root->findChild<MvDialogRoute *>());

        // The returned task ends when the dialog is gone, so it is kept here and run to its end
        // after the closing time has passed.
        auto shown = showTaskDetailDialog(rig.env.root.get(), rig.controller.get(), rig.task(QStringLiteral("task-1")), {});
        rig.env.settle();
        auto *route = rig.env.root->findChild<MvDialogRoute *>();
        QVERIFY(route);
        auto *inDialog = route->findChild<TaskDetail *>();
        QVERIFY(inDialog);
        QVERIFY(!inDialog->findChild<QWidget *>(QStringLiteral("task-detail-expand"))->isVisibleTo(inDialog));
        // The pop guard: Escape does not leave while work is unsaved.
        inDialog->setContentUnpersisted(true);
        // Sent to the route itself, so it is the route's own handling of Escape that meets the
        // unsaved work.
        press(route, Qt::Key_Escape);
        QVERIFY(!route->isPopped());
        inDialog->setContentUnpersisted(false);
        inDialog->close();
        QVERIFY(route->isPopped());
        rig.env.advanceMs(400);
        rig.run(std::move(shown));
    }

    // ---- page rules -------------------------------------------------------------------------------

    void statusSavingAndUncertainMatrix_data() {
        QTest::addColumn<bool>("saving");
        QTest::addColumn<bool>("uncertain");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<bool>("textEditable");
        QTest::addColumn<bool>("refreshOffered");
        QTest::newRow("settled") << false << false << true << true << false;
        QTest::newRow("saving") << true << false << false << true << false;
        QTest::newRow("uncertain") << false << true << false << false << true;
        QTest::newRow("saving and uncertain") << true << true << false << false << false;
    }
    void statusSavingAndUncertainMatrix() {
        QFETCH(bool, saving);
        QFETCH(bool, uncertain);
        QFETCH(bool, editable);
        QFETCH(bool, textEditable);
        QFETCH(bool, refreshOffered);
        Rig rig;
        auto detail = rig.detail(QStringLiteral("task-1"));
        if (saving) rig.controller->m_sync.pendingTaskIds.insert(QStringLiteral("task-1"));
        if (uncertain) rig.controller->m_sync.uncertainTaskIds.insert(QStringLiteral("task-1"));
        rig.notify();
        QCOMPARE(detail->editable(), editable);
        QCOMPARE(detail->textEditable(), textEditable);
        // A widget that does not exist counts as hidden, so a locked control may be either removed
        // or merely hidden.
        const auto shown = [&](const char *name) {
            auto *w = detail->findChild<QWidget *>(QLatin1String(name));
            return w && w->isVisibleTo(detail.get());
        };
        QCOMPARE(shown("task-detail-status-menu"), editable);
        QCOMPARE(shown("task-detail-group-box"), editable);
        QCOMPARE(shown("task-detail-sprint-box"), editable);
        QCOMPARE(shown("task-detail-content"), editable);
        auto *title = detail->findChild<InlineAutosaveField *>(QStringLiteral("task-detail-title"));
        // The title field stays in place and only turns read-only, unlike the controls above,
        // which disappear when they are locked.
        QCOMPARE(!title->field()->lineEdit()->isReadOnly(), textEditable);
        auto *slot = detail->findChild<MvRowStatus *>(QStringLiteral("task-detail-status-slot"));
        QCOMPARE(slot->isBusy(), saving);
        QCOMPARE(slot->message().has_value(), refreshOffered);
        QCOMPARE(detail->findChild<MvPressable *>(QStringLiteral("task-detail-trash"))->isActive(),
                 !saving && !uncertain);
        // The edit button stays visible in each of the four states and is only made inactive, so
        // the layout does not change under a lock.
        QVERIFY(shown("task-detail-edit"));
        QCOMPARE(detail->findChild<MvPressable *>(QStringLiteral("task-detail-edit"))->isActive(),
                 !saving && !uncertain);
    }

    // The last six digits give the colour and the alpha is always full: "#80112233" loses its 80
    // and becomes FF112233. Unreadable, empty and missing texts share one fallback colour, so the
    // function has an answer for any stored value.
    void groupColourFromTheLowBits_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("given");
        QTest::addColumn<QRgb>("rgb");
        QTest::newRow("six digits with hash") << "#3366CC" << true << QRgb(0xFF3366CC);
        QTest::newRow("eight digits keep the low six") << "#80112233" << true << QRgb(0xFF112233);
        QTest::newRow("no hash") << "0a0b0c" << true << QRgb(0xFF0A0B0C);
        QTest::newRow("unreadable") << "#zz" << true << QRgb(0xFF5B4BD6);
        QTest::newRow("empty") << "" << true << QRgb(0xFF5B4BD6);
        QTest::newRow("missing") << "" << false << QRgb(0xFF5B4BD6);
    }
    void groupColourFromTheLowBits() {
        QFETCH(QString, text);
        QFETCH(bool, given);
        QFETCH(QRgb, rgb);
        // The given column separates an absent value from an empty text, which a plain string
        // column could not express.
        const QColor colour = TaskDetail::groupColor(given ? std::optional<QString>(text) : std::nullopt);
        QCOMPARE(colour.rgba(), rgb);
    }

    void sprintOptionsFollowTheChoices() {
        const auto sprint = [](const char *id, const char *group) {
            Sprint::Fields f;
            f.id = QLatin1String(id);
            f.groupId = QLatin1String(group);
            f.name = QLatin1String(id);
            return Sprint(f);
        };
        const std::vector<Sprint> all{sprint("s1", "g1"), sprint("s2", "g1"), sprint("s3", "g2"), sprint("s4", "g1")};
        const auto ids = [](const std::vector<Sprint> &list) {
            QStringList out;
            for (const Sprint &s : list) out << s.id();
            return out;
        };
        const std::optional<QString> g1 = QStringLiteral("g1");
        // Without a list of choices nothing but the group filters, so s3 of g2 drops out.
        QCOMPARE(ids(TaskDetail::sprintOptions(all, g1, std::nullopt, std::nullopt)), (QStringList{"s1", "s2", "s4"}));
        // The choices allow s2 and s3, but s3 belongs to another group. The last argument, s4, is
        // kept although it is not among the choices, and s1 is neither allowed nor kept, which
        // leaves s2 and s4.
        QCOMPARE(ids(TaskDetail::sprintOptions(all, g1, QStringList{"s2", "s3"}, QStringLiteral("s4"))),
                 (QStringList{"s2", "s4"}));
        // An empty list of choices allows nothing, whereas a missing list sets no limit. The two
        // must not be mixed up, and the check on the detail below relies on the same difference.
        QCOMPARE(ids(TaskDetail::sprintOptions(all, g1, QStringList{}, std::nullopt)), QStringList{});
        QCOMPARE(ids(TaskDetail::sprintOptions(all, std::nullopt, std::nullopt, std::nullopt)), QStringList{});

        // No edit rights: the choices are an empty list, and group and sprint read-only.
        Rig rig;
        auto detail = rig.detail(QStringLiteral("task-1"));
        rig.controller->m_realtime.accessChangePending = true;
        rig.notify();
        QCOMPARE(detail->sprintChoices(), std::optional<QStringList>(QStringList{}));
        QVERIFY(!detail->findChild<QWidget *>(QStringLiteral("task-detail-sprint-box"))->isVisibleTo(detail.get()));
        // The name of the current sprint is still readable as plain text while the box for
        // changing it is hidden.
        QCOMPARE(detail->findChild<QLabel *>(QStringLiteral("task-detail-sprint-text"))->text(),
                 QStringLiteral("Semana actual"));
    }

    void archivedGroupOfferedOnlyWhenOwn() {
        Rig rig;
        std::vector<TaskGroup> groups = rig.controller->groups().toVector();
        // All groups are archived, so the one thing that can put a group on offer is that the task
        // is already in it.
        for (TaskGroup &g : groups) {
            TaskGroup::Fields f = g.fields();
            f.archived = true;
            g = TaskGroup(f);
        }
        rig.controller->m_data.groups = SharedList<TaskGroup>(groups);
        auto detail = rig.detail(QStringLiteral("task-1"));
        auto *box = detail->findChild<MvCombobox *>(QStringLiteral("task-detail-group-box"));
        // Setting a value that the box has no entry for leaves it without a current item, which
        // shows whether the group was offered. The task is in group-1, so that one has an entry
        // and group-2 has none.
        box->setValue(QStringLiteral("group-1"));
        QVERIFY(box->currentItem());
        box->setValue(QStringLiteral("group-2"));
        QVERIFY(!box->currentItem());
    }

    // ---- edits --------------------------------------------------------------------------------------

    void editsSendTheRightFields() {
        Rig rig;
        auto detail = rig.detail(QStringLiteral("task-1"));
        // Choosing what is already there sends nothing.
        rig.run(detail->chooseUrgency(QStringLiteral("high")));
        rig.run(detail->chooseGroup(QStringLiteral("group-1")));
        rig.run(detail->chooseSprint(QStringLiteral("sprint-1")));
        QCOMPARE(rig.controller->patches.size(), 0);

        // Another group takes the task out of its sprint in the same write.
        rig.run(detail->chooseGroup(QStringLiteral("group-2")));
        QCOMPARE(rig.controller->patches.size(), 1);
        // Comparing the dumped text covers the whole patch, so an extra field fails the test just
        // like a missing one. The sprint must be an explicit null, since leaving the key out would
        // not clear it.
        QCOMPARE(rig.controller->patches.last().dump(), Json({{"groupId", "group-2"}, {"sprintId", nullptr}}).dump());
        // No sprint any more: only the group goes; "No group" is null, never an empty text.
        rig.run(detail->chooseGroup(QString()));
        QCOMPARE(rig.controller->patches.last().dump(), Json({{"groupId", nullptr}}).dump());
        rig.run(detail->chooseUrgency(QStringLiteral("low")));
        QCOMPARE(rig.controller->patches.last().dump(), Json({{"urgency", "low"}}).dump());

        rig.run(detail->setBlocked(true));
        QCOMPARE(rig.controller->patches.last().dump(), Json({{"isBlocked", true}}).dump());
        rig.run(detail->setBlocked(false));
        // Lifting the block also clears its reason, while setting it sends the flag alone, so no
        // old reason stays behind on an unblocked task.
        QCOMPARE(rig.controller->patches.last().dump(), Json({{"isBlocked", false}, {"blockingReason", nullptr}}).dump());
    }

    void createSprintTrimsTheNameAndMovesTheTask() {
        Rig rig;
        auto detail = rig.detail(QStringLiteral("task-1"));
        // A name of blanks is refused before anything is created or the task is touched, which the
        // empty patch list below confirms.
        QVERIFY(!rig.run(detail->createSprint(QStringLiteral("   "))));
        const size_t before = rig.controller->sprints().toVector().size();
        QCOMPARE(rig.controller->patches.size(), 0);
        // The surrounding blanks are cut before saving, so the sprint is found under "Sprint Z"
        // and the list grows by exactly one.
        QVERIFY(rig.run(detail->createSprint(QStringLiteral("  Sprint Z  "))));
        std::optional<Sprint> made;
        for (const Sprint &s : rig.controller->sprints())
            if (s.name() == QLatin1String("Sprint Z")) made = s;
        QVERIFY(made);
        QCOMPARE(rig.controller->sprints().toVector().size(), before + 1);
        // The id is made on the client: twelve lowercase hex digits. The task must then carry that
        // same id as its sprint.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{12}$")).match(made->id()).hasMatch());
        QCOMPARE(rig.task(QStringLiteral("task-1")).sprintId().value_or(QString()), made->id());
    }

    void olderRepeatSaveCannotSettleTheFlags() {
        Rig rig;
        auto detail = rig.detail(QStringLiteral("task-1"));
        QTRY_VERIFY_WITH_TIMEOUT((rig.env.settle(), detail->recurrence()->loaded()), 3000);
        SharedCompletion<bool> first;
        SharedCompletion<bool> second;
        // Gates are handed out in the order the saves reach them. Settling after each call makes
        // sure the first save waits on the first gate before the second one starts.
        rig.controller->draftGates << first << second;
        auto one = detail->changeRecurrence(std::nullopt);
        rig.env.settle();
        auto two = detail->changeRecurrence(std::nullopt);
        rig.env.settle();
        // The first (older) save fails while the newer one still runs: the flags stay as they are.
        first.complete(false);
        rig.run(std::move(one));
        QVERIFY(detail->recurrenceSaving());
        // The newest save alone decides the final flags: its success ends the saving state, and
        // the earlier failure leaves no failed draft behind.
        second.complete(true);
        rig.run(std::move(two));
        QVERIFY(!detail->recurrenceSaving());
        QVERIFY(!detail->recurrenceDraftFailed());
    }

    void trashClosesAtOnceWhateverTheOutcome() {
        Rig rig;
        int closes = 0;
        TaskDetail::Options options;
        options.close = [&closes] { ++closes; };
        auto detail = rig.detail(QStringLiteral("task-1"), options);
        QVERIFY(detail->canTrash());
        detail->trash();
        // Checked before the environment is settled, so the close cannot have waited for the
        // result of the write.
        QCOMPARE(closes, 1);
        rig.env.settle();
    }

    void editOpensTheTaskFormForTheShownTask() {
        Rig rig;
        rig.env.showRoot();
        auto detail = rig.detail(QStringLiteral("task-1"));
        detail->findChild<MvPressable *>(QStringLiteral("task-detail-edit"))->activate();
        rig.env.settle();
        auto *route = rig.env.root->findChild<MvDialogRoute *>();
        QVERIFY(route);
        auto *form = route->findChild<TaskForm *>();
        // The form is open for editing and not for creating; a creating form would make a second
        // task when saved.
        QVERIFY(form && !form->isCreating());
        QCOMPARE(form->currentTask()->id(), QStringLiteral("task-1"));
        form->close();
        rig.env.advanceMs(400);
    }

    // An edit whose outcome turned uncertain while its form is open: "Review pending action" opens
    // the settings at their Sync section over the window.
    void editFormReviewsAnUncertainWriteInTheSettings() {
        Rig rig;
        rig.env.showRoot();
        auto detail = rig.detail(QStringLiteral("task-1"));
        detail->findChild<MvPressable *>(QStringLiteral("task-detail-edit"))->activate();
        rig.env.settle();
        auto *form = rig.env.root->findChild<TaskForm *>();
        QVERIFY(form);
        // Added after the form has opened, so the form has to pick the change up from the
        // notification and not from its initial state.
        rig.controller->m_sync.uncertainTaskIds.insert(QStringLiteral("task-1"));
        rig.notify();
        auto *review = form->findChild<MvButton *>(QStringLiteral("task-form-review"));
        QVERIFY(review && review->isVisibleTo(form));
        review->activate();
        rig.env.settle();
        // Searched from the root and not from the form, because the settings open above the window
        // as a layer of their own.
        auto *settings = rig.env.root->findChild<SettingsScreen *>();
        QVERIFY(settings);
        QCOMPARE(settings->currentSection(), SettingsScreen::kSync);
        QVERIFY(!settings->demo());
        // Closed from the top down, and then the clock moves on so that both closings can finish
        // before the Rig is torn down.
        settings->close();
        form->close();
        rig.env.advanceMs(400);
    }

    // The Flow pill shows its first state at once and eases later changes of look.
    void flowToggleEasesItsChanges() {
        Rig rig;
        auto *first = new WorkflowToggle(rig.env.root.get());
        // A pill that goes straight to the on state stands at 1.0 without any time passing.
        // Starting at 0 would make a freshly opened page animate for no reason.
        first->setState(true, {});
        QCOMPARE(first->lookProgress(), 1.0);
        auto *toggle = new WorkflowToggle(rig.env.root.get());
        toggle->show();
        toggle->setState(false, [] {});
        QCOMPARE(toggle->lookProgress(), 0.0);
        toggle->setState(true, [] {});
        // After 110 ms the change is under way but not done, and after 310 ms in total it has
        // ended. The bounds are loose so that the test does not depend on the easing curve.
        rig.env.advanceMs(110);
        QVERIFY(toggle->lookProgress() > 0.0 && toggle->lookProgress() < 1.0);
        rig.env.advanceMs(200);
        QCOMPARE(toggle->lookProgress(), 1.0);
        QCOMPARE(toggle->label(), QStringLiteral("In Flow"));
    }

    void notesOpenTheTaskThread() {
        Rig rig;
        {
            // Without a notes screen the main window offers no Notes action that would do nothing.
            auto bare = rig.detail(QStringLiteral("task-1"));
            // The inner scope destroys this detail before the opener is set, so the one made below
            // is built with a notes screen available.
            QVERIFY(!bare->findChild<QWidget *>(QStringLiteral("task-detail-notes"))->isVisibleTo(bare.get()));
        }
        QStringList opened;
        // The opener belongs to the environment and not to a single detail. It records type and
        // id, which is enough to show that the button asks for the thread of this task.
        setNotesThreadOpener(rig.env.env, [&opened](QWidget *, ZidurezController *, QString type, QString id,
                                                    std::optional<QString>) -> QCoro::Task<> {
            opened << type + QLatin1Char(':') + id;
            co_return;
        });
        auto detail = rig.detail(QStringLiteral("task-1"));
        auto *notes = detail->findChild<NotesBubbleButton *>(QStringLiteral("task-detail-notes"));
        QVERIFY(notes->isVisibleTo(detail.get()));
        QCOMPARE(notes->toolTip(), QStringLiteral("Task notes"));
        notes->open();
        rig.env.settle();
        QCOMPARE(opened, QStringList{QStringLiteral("task:task-1")});
        // The opener refers to the local list above, which ends before the Rig does, so it is
        // removed here.
        setNotesThreadOpener(rig.env.env, {});
    }

    void linkedTaskOpensInADialog() {
        Rig rig;
        rig.env.showRoot();
        rig.replaceTask(QStringLiteral("task-1"), [](TaskItem::Fields &f) {
            f.content = QStringLiteral("<p>See <span data-type=\"mention\" data-id=\"task-2\" data-label=\"Preparar entrega\" "
                                       "data-mention-type=\"task\">@Preparar entrega</span></p>");
        });
        QStringList tabs;
        TaskDetail::Options options;
        options.close = [] {};
        // Recording the id in place of opening a real tab shows later that the linked task, and
        // not the one it was opened from, was handed over.
        options.openInTab = [&tabs](TaskItem task) { tabs << task.id(); };
        auto detail = rig.detail(QStringLiteral("task-1"), options);
        auto *view = detail->findChild<ZidurezRichContent *>();
        QVERIFY(view && view->isVisibleTo(detail.get()));
        detail->openContentReference(QStringLiteral("task"), QStringLiteral("task-2"));
        rig.env.settle();
        auto *route = rig.env.root->findChild<MvDialogRoute *>();
        QVERIFY(route);
        auto *linked = route->findChild<TaskDetail *>();
        // The dialog receives the host's way of opening a tab, so a linked task can move from the
        // dialog into a tab.
        QVERIFY(linked && linked->hasOpenInTab());
        QCOMPARE(linked->task().id(), QStringLiteral("task-2"));
        linked->openInTab();
        QCOMPARE(tabs, QStringList{QStringLiteral("task-2")});
        // Moving the task to a tab also pops the dialog; otherwise the same task would show twice.
        QVERIFY(route->isPopped());
        // A reference to something the workspace does not hold opens nothing.
        detail->openContentReference(QStringLiteral("task"), QStringLiteral("nope"));
        detail->openContentReference(QStringLiteral("group"), QStringLiteral("group-1"));
        rig.env.advanceMs(400);
    }

    void typingSurvivesAStatusLockAndIsWritten() {
        // While the description holds unsaved typing, the task's status write turns unconfirmed:
        // the field stays on the page with the text and writes it, and nothing leaves the detail
        // while content is unpersisted.
        Rig rig;
        TaskDetail::Options options;
        options.close = [] {};
        auto detail = rig.detail(QStringLiteral("task-1"), options);
        auto *description = detail->findChild<InlineAutosaveField *>(QStringLiteral("task-description-task-1"));
        QVERIFY(description);
        QTest::keyClicks(description->field()->editor(), QStringLiteral("Half-typed note"));
        rig.env.settle();
        detail->setContentUnpersisted(true);
        rig.controller->m_sync.uncertainTaskIds.insert(QStringLiteral("task-1"));
        rig.notify();
        // The same object must still be there: a rebuilt field would lose the typing that has not
        // been saved yet.
        QCOMPARE(detail->findChild<InlineAutosaveField *>(QStringLiteral("task-description-task-1")), description);
        // The whole text is read back because the typing is added to whatever description the demo
        // task already had.
        const QString typed = description->text();
        QVERIFY(typed.endsWith(QStringLiteral("Half-typed note")));
        // Moves the clock past the field's autosave delay, which does not run out by itself.
        rig.env.advanceMs(700);
        // Searches all recorded text writes instead of the last one, so further writes do not
        // disturb the check. The dump must match exactly, which means that the description is
        // written alone.
        bool written = false;
        for (const Json &fields : rig.controller->texts)
            written = written || fields.dump() == Json({{"description", typed.toStdString()}}).dump();
        QVERIFY(written);
        // The text has been written, but the content is still marked as unpersisted, and that
        // alone is enough to keep the detail and its close button locked.
        QVERIFY(!detail->canLeave());
        QVERIFY(!detail->findChild<MvPressable *>(QStringLiteral("task-detail-close"))->isActive());
        detail->setContentUnpersisted(false);
        QVERIFY(detail->canLeave());
        QVERIFY(detail->findChild<MvPressable *>(QStringLiteral("task-detail-close"))->isActive());
    }

    // ---- subtasks -----------------------------------------------------------------------------------

    void subtaskWriteBody_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("changed");
        QTest::addColumn<QString>("written");
        // The trashed subtask has order 0 and would sort first if it took part. It is expected
        // back unchanged at the end of the list, with its old number.
        const Json trashed = sub("t", "Old", "trash", 0);
        // B has order 1 and A has 5, so B is shown first. They are written as 0 and 1, which
        // closes the gap.
        QTest::newRow("renumbers by shown order, trashed last")
            << QString::fromStdString(Json::array({sub("a", "A", "pending", 5), trashed, sub("b", "B", "completed", 1)}).dump())
            << QString()
            << QString::fromStdString(Json::array({sub("b", "B", "completed", 0), sub("a", "A", "pending", 1), trashed}).dump());
        // A has no order and stands at position 0, so its key is 0 and ties with B's stored 0. The
        // tie keeps the list order, and the result is A 0 and B 1.
        QTest::newRow("no order: list position is the key")
            << QString::fromStdString(Json::array({sub("a", "A", "pending"), sub("b", "B", "pending", 0)}).dump()) << QString()
            << QString::fromStdString(Json::array({sub("a", "A", "pending", 0), sub("b", "B", "pending", 1)}).dump());
        // A null in the change means removal: the written subtask has no description key at all,
        // not an empty text.
        QTest::newRow("emptied description drops the key")
            << QString::fromStdString(Json::array({sub("a", "A", "pending", 0, "Note")}).dump())
            << QString::fromStdString(Json{{"id", "a"}, {"description", nullptr}}.dump())
            << QString::fromStdString(Json::array({sub("a", "A", "pending", 0)}).dump());
    }
    void subtaskWriteBody() {
        QFETCH(QString, stored);
        QFETCH(QString, changed);
        QFETCH(QString, written);
        TaskItem::Fields f;
        f.id = QStringLiteral("task-1");
        f.subtasks = subtasksOf(Json::parse(stored.toStdString()));
        // The write body is computed from the task alone, so no controller or widget is needed. An
        // empty changed column stands for a pure renumbering.
        const TaskItem task(f);
        const std::optional<Json> change = changed.isEmpty() ? std::nullopt : std::optional<Json>(Json::parse(changed.toStdString()));
        const Json body = SubtasksEditor::writeBody(task, SubtasksEditor::visible(task), change);
        // Keys compared without their order.
        const auto canonical = [](const Json &list) { return QString::fromStdString(nlohmann::json::parse(list.dump()).dump()); };
        QCOMPARE(canonical(body), canonical(Json::parse(written.toStdString())));
    }

    void subtaskAddAndCounter() {
        Rig rig;
        auto detail = rig.detail(QStringLiteral("task-1"));
        SubtasksEditor *editor = detail->subtasks();
        const int before = int(SubtasksEditor::visible(rig.task(QStringLiteral("task-1"))).size());
        // The counter ends in the number of visible subtasks, so trashed ones are not part of the
        // total.
        QVERIFY(editor->counterText().endsWith(QStringLiteral("/%1").arg(before)));
        editor->addField()->setText(QStringLiteral("   "));
        rig.run(editor->add());
        QCOMPARE(rig.controller->patches.size(), 0);
        editor->addField()->setText(QStringLiteral("  Nuevo paso  "));
        rig.run(editor->add());
        QCOMPARE(rig.controller->patches.size(), 1);
        const Json list = rig.controller->patches.last()["subtasks"];
        // The index equals the old visible count, so the new subtask comes right behind the
        // visible ones. They are numbered from 0, which gives it that same number as its order:
        // with three visible ones it would be 3.
        const Json added = list[size_t(before)];
        QCOMPARE(QString::fromStdString(added["title"].get<std::string>()), QStringLiteral("Nuevo paso"));
        QCOMPARE(added["status"].get<std::string>(), std::string("pending"));
        QCOMPARE(added["order"].get<int>(), before);
        // Subtask ids are eight lowercase hex digits, made before the write so that the list sent
        // already contains them.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{8}$"))
                    .match(QString::fromStdString(added["id"].get<std::string>())).hasMatch());
        QCOMPARE(editor->addField()->text(), QString());
        // A refused add gives the text back.
        rig.controller->refuse = true;
        editor->addField()->setText(QStringLiteral("Otro"));
        rig.run(editor->add());
        QCOMPARE(editor->addField()->text(), QStringLiteral("Otro"));
    }

    void subtaskInlineEditing() {
        Rig rig;
        rig.env.showRoot();
        auto detail = rig.detail(QStringLiteral("task-1"));
        SubtasksEditor *editor = detail->subtasks();
        const QString first = editor->shownIds().first();
        const QString oldTitle = SubtasksEditor::visible(rig.task(QStringLiteral("task-1"))).front().title();

        // Escape closes the editor without writing.
        editor->startEdit(first);
        rig.env.settle();
        editor->titleEditor()->setText(QStringLiteral("Cambiado"));
        // Sent to the title editor, where the key would arrive while someone is typing.
        press(editor->titleEditor(), Qt::Key_Escape);
        rig.env.settle();
        QVERIFY(!editor->editingId());
        QCOMPARE(rig.controller->patches.size(), 0);

        // An emptied title keeps the stored one; the description in the same commit is written.
        editor->startEdit(first);
        rig.env.settle();
        // A subtask must not lose its title, so blanks count as no change. The commit still has to
        // write, because the description did change, and that text is trimmed.
        editor->titleEditor()->setText(QStringLiteral("   "));
        editor->descriptionEditor()->setPlainText(QStringLiteral("  Detalle  "));
        rig.run(editor->commitRow(first));
        QCOMPARE(rig.controller->patches.size(), 1);
        const Json written = rig.controller->patches.last()["subtasks"][0];
        QCOMPARE(QString::fromStdString(written["title"].get<std::string>()), oldTitle);
        QCOMPARE(QString::fromStdString(written["description"].get<std::string>()), QStringLiteral("Detalle"));

        // A refused commit opens the row again with what was typed.
        rig.controller->refuse = true;
        editor->startEdit(first);
        rig.env.settle();
        editor->titleEditor()->setText(QStringLiteral("Título rechazado"));
        rig.run(editor->commitRow(first));
        // The row is reopened after the refused write has come back, so the environment is settled
        // before the editors are looked at.
        rig.env.settle();
        QCOMPARE(editor->editingId(), std::optional<QString>(first));
        QCOMPARE(editor->titleEditor()->text(), QStringLiteral("Título rechazado"));
    }

    // A subtask's AI signal shows as one pill beside that subtask's title, and only there; the
    // row being edited shows its editor instead, and a dismissed signal takes its pill away.
    void subtaskSignalPills() {
        // The signals controller is left out by default and is switched on here, since the pills
        // have nothing to show without it.
        Rig rig(true);
        rig.env.showRoot();
        TaskSignalsController *table = TaskSignalsController::of(rig.controller.get());
        QVERIFY(table);
        auto detail = rig.detail(QStringLiteral("task-1"));
        SubtasksEditor *editor = detail->subtasks();
        const QStringList ids = editor->shownIds();
        QVERIFY(ids.size() >= 2);
        const auto signalOf = [](const char *id, const QString &subtask) {
            Json signal{{"id", id}, {"taskId", "task-1"}, {"kind", "blocked"}, {"message", "Waiting for the supplier"}};
            // Without this key the signal belongs to the task as a whole, which is the difference
            // the two signals below rely on.
            if (!subtask.isEmpty()) signal["subtaskId"] = subtask.toStdString();
            return signal;
        };
        // One signal on the task itself, one on the first subtask.
        table->applyEvent(Json{{"taskId", "task-1"}, {"signal", signalOf("s-sub", ids[0])}});
        table->applyEvent(Json{{"taskId", "task-1"}, {"signal", signalOf("s-task", QString())}});
        rig.env.advanceMs(400);
        QVERIFY(table->subtaskSignal(QStringLiteral("task-1"), ids[0]));
        // Looked up again on each use instead of keeping a pointer, so the checks stay valid if
        // the editor rebuilds its rows.
        const auto title = [&](const QString &id) {
            return editor->findChild<MvAiSignalTitle *>(QStringLiteral("subtask-signal-title-") + id);
        };
        QVERIFY(title(ids[0]) && title(ids[1]));
        QVERIFY(title(ids[0])->pillShown());
        QVERIFY(editor->findChild<QWidget *>(QStringLiteral("ai-signal-s-sub")));
        QVERIFY(!title(ids[1])->pillShown());
        // The search is limited to the subtasks editor, so a pill for the task elsewhere on the
        // page would not fail this check.
        QVERIFY(!editor->findChild<QWidget *>(QStringLiteral("ai-signal-s-task")));

        editor->startEdit(ids[0]);
        rig.env.settle();
        // This isVisible() check depends on the root being shown, because a widget in a hidden
        // window reports false whatever its own state.
        QVERIFY(!title(ids[0])->isVisible());
        QVERIFY(editor->titleEditor()->isVisible());
        editor->cancelEdit();
        rig.env.settle();
        QVERIFY(title(ids[0])->pillShown());

        // Empties the whole table, and the clock then moves on so that the pill has time to leave.
        table->clear();
        rig.env.advanceMs(400);
        QVERIFY(!title(ids[0])->pillShown());
    }

    void subtaskUndoAfterItCameBackDoesNothing() {
        Rig rig;
        auto detail = rig.detail(QStringLiteral("task-1"));
        SubtasksEditor *editor = detail->subtasks();
        const std::vector<Subtask> shown = SubtasksEditor::visible(rig.task(QStringLiteral("task-1")));
        // A copy, so the subtask is still available for the undo after the workspace has dropped
        // it.
        const Subtask removed = shown.front();
        rig.run(editor->remove(removed.id()));
        QCOMPARE(rig.controller->patches.size(), 1);
        // The write carries the whole remaining list and not a delete command, so the removed id
        // is simply missing from it.
        QVERIFY(!idsOf(rig.controller->patches.last()["subtasks"]).contains(removed.id()));
        QVERIFY(MvToast::current(editor));
        // Undo brings it back at its place...
        rig.run(editor->undoRemove(removed, 0));
        QCOMPARE(rig.controller->patches.size(), 2);
        QCOMPARE(idsOf(rig.controller->patches.last()["subtasks"]).first(), removed.id());
        // ...and does nothing once a subtask with that id is there again.
        rig.run(editor->undoRemove(removed, 0));
        QCOMPARE(rig.controller->patches.size(), 2);
    }

    // A long description shows as three wrapped lines at most, the last one cut: a paragraph
    // without line breaks wraps as much as one with them.
    void subtaskDescriptionShowsThreeLinesAtMost() {
        Rig rig;
        const QString words = QStringLiteral("Revisar cada punto del contrato con el equipo legal antes de enviarlo. ").repeated(12);
        // The text pointer comes from a temporary byte array that lives until the end of the full
        // expression, and sub() copies it into the JSON before then.
        rig.replaceTask(QStringLiteral("task-1"), [&](TaskItem::Fields &f) {
            f.subtasks = subtasksOf(Json::array({sub("a1b2c3d4", "Paso", "pending", 0, words.toUtf8().constData()),
                                                 sub("e5f6a7b8", "Corto", "completed", 1, "Una línea")}));
        });
        rig.env.showRoot();
        auto detail = rig.detail(QStringLiteral("task-1"));
        auto *shown = detail->findChild<QWidget *>(QStringLiteral("subtask-desc-a1b2c3d4"));
        QVERIFY(shown && shown->isVisible());
        // Three lines of the small text and no more, however wide the paragraph wraps.
        QVERIFY2(shown->height() < 4 * 13 * 1.35, qPrintable(QString::number(shown->height())));
        auto *longText = qobject_cast<MvTextLabel *>(shown);
        QVERIFY(longText);
        const QStringList lines = longText->shownLines();
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.last().endsWith(QStringLiteral("…")));
        // The short text comes back as one line without a cut mark, so the limit does not touch
        // texts that fit.
        auto *shortText = detail->findChild<MvTextLabel *>(QStringLiteral("subtask-desc-e5f6a7b8"));
        QVERIFY(shortText);
        QCOMPARE(shortText->shownLines(), QStringList{QStringLiteral("Una línea")});
    }

    void subtaskKeysMoveWithinBounds() {
        Rig rig;
        auto detail = rig.detail(QStringLiteral("task-1"));
        SubtasksEditor *editor = detail->subtasks();
        const QStringList ids = editor->shownIds();
        QVERIFY(ids.size() >= 2);
        // The first row cannot go further up. The move must end without a write instead of sending
        // an unchanged list.
        rig.run(editor->move(ids.first(), -1));
        QCOMPARE(rig.controller->patches.size(), 0);
        rig.run(editor->move(ids.first(), 1));
        QCOMPARE(rig.controller->patches.size(), 1);
        QStringList expected = ids;
        expected.swapItemsAt(0, 1);
        // Visible subtasks come first in a written list, so cutting it to their number leaves out
        // trashed ones behind them.
        QCOMPARE(idsOf(rig.controller->patches.last()["subtasks"]).mid(0, ids.size()), expected);
    }
    // A row taken by its grip follows the pointer down over the next row, never leaving the list,
    // and lands below it.
    void subtaskDragsByItsGripThroughTheWindow() {
        Rig rig;
        rig.env.showRoot();
        auto detail = rig.detail(QStringLiteral("task-1"));
        SubtasksEditor *editor = detail->subtasks();
        const QStringList ids = editor->shownIds();
        QVERIFY(ids.size() >= 2);
        QWidget *row = editor->rowFor(ids[0]);
        QWidget *next = editor->rowFor(ids[1]);
        auto *grip = editor->findChild<QWidget *>(QStringLiteral("subtask-grip-") + ids[0]);
        QVERIFY(row && next && grip && grip->isVisible());
        // The mouse events go through the native window and not to the grip widget, so hit testing
        // and mouse grabbing take part as in real use. Positions are therefore mapped to the root
        // widget.
        QWindow *window = rig.env.root->windowHandle();
        const auto at = [&](const QWidget *w, QPoint local) { return w->mapTo(rig.env.root.get(), local); };
        const QPoint rest = at(row, QPoint(0, 0));
        const QPoint from = at(grip, grip->rect().center());
        QTest::mouseMove(window, from);
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        rig.env.settle();
        // Past the middle of the next row, in steps.
        const int down = at(next, next->rect().center()).y() - at(row, row->rect().center()).y() + next->height() / 4;
        for (int i = 1; i <= 10; ++i) {
            // Multiplying before dividing keeps the steps even and makes the last one exact: with
            // a distance of 47 the first step is 4 and the tenth is 47.
            QTest::mouseMove(window, from + QPoint(0, down * i / 10));
            rig.env.advanceMs(16);
            // Halfway the row has moved by exactly as much as the pointer, which rules out lag or
            // a jump when it was picked up.
            if (i == 5) QCOMPARE(at(row, QPoint(0, 0)).y(), rest.y() + down / 2);
        }
        QVERIFY(row->geometry().bottom() < row->parentWidget()->height());
        QVERIFY(at(row, QPoint(0, 0)).y() > rest.y() + down / 2);
        QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(0, down));
        // Gives the row time to settle into its new place before the write, the shown order and
        // the positions are compared.
        rig.env.advanceMs(300);
        QCOMPARE(rig.controller->patches.size(), 1);
        QStringList expected = ids;
        expected.swapItemsAt(0, 1);
        QCOMPARE(idsOf(rig.controller->patches.last()["subtasks"]).mid(0, ids.size()), expected);
        QCOMPARE(editor->shownIds(), expected);
        QVERIFY(at(row, QPoint(0, 0)).y() > at(next, QPoint(0, 0)).y());
    }

    // With the native editor chosen the content shows through it: chips take their titles from the
    // workspace, and a mention opens only what is loaded and visible to the user.
    void contentShowsThroughTheNativeEditorWhenItIsChosen() {
        Rig rig;
        rig.env.showRoot();
        auto *flag = new NativeEditorFlag(nullptr, {}, false);
        flag->attachTo(&rig.env.env);
        // The flag is attached and switched on before the detail is made, so the detail chooses
        // its content view with the flag already on.
        rig.run(flag->set(true));
        const QString html = QStringLiteral(
            "<p>See <span data-type=\"mention\" data-id=\"task-2\" data-label=\"Old\" data-mention-type=\"task\">@Old</span>"
            " and <span data-type=\"mention\" data-id=\"sprint-1\" data-label=\"S\" data-mention-type=\"sprint\">@S</span></p>");
        rig.replaceTask(QStringLiteral("task-1"), [&html](TaskItem::Fields &f) { f.content = html; });
        // task-3 is still loaded but in the trash, which makes it the case of something that is
        // present and yet must not open.
        rig.replaceTask(QStringLiteral("task-3"), [](TaskItem::Fields &f) { f.status = QStringLiteral("trash"); });
        auto detail = rig.detail(QStringLiteral("task-1"));
        NativeContentView *view = detail->nativeContent();
        QVERIFY(view && view->isVisibleTo(detail.get()));
        QVERIFY(!detail->findChild<ZidurezRichContent *>());
        QVERIFY(!view->host()->editable());
        // The stored label is "Old", so getting the workspace title shows that chips follow
        // renames made after the text was written.
        QCOMPARE(view->host()->source()->lookup(QStringLiteral("task"), QStringLiteral("task-2"))->title,
                 QStringLiteral("Preparar entrega"));
        // The page's editors would show their toolbar in its dock; read-only content never does.
        QVERIFY(detail->toolbarSlot());
        QVERIFY(detail->findChild<EditorToolbarDock *>());
        QVERIFY(!detail->findChild<EditorToolbarDock *>()->bar());
        QStringList opened;
        // A separate view with its own callback records what gets through. Its open() calls do not
        // go through the detail's handling of references, so the filtering seen here is the view's
        // own.
        NativeContentView standalone(html, rig.controller.get(),
                                     [&opened](const QString &type, const QString &id) { opened << type + u':' + id; },
                                     NativeContentMode::fill, {}, rig.env.root.get());
        standalone.open(QStringLiteral("sprint"), QStringLiteral("sprint-1"));
        standalone.open(QStringLiteral("task"), QStringLiteral("task-3"));
        standalone.open(QStringLiteral("task"), QStringLiteral("task-2"));
        standalone.open(QStringLiteral("note"), QStringLiteral("note-task"));
        // The sprint and task-2 pass in the order they were asked for. The trashed task and the
        // note reference do not reach the callback.
        QCOMPARE(opened, (QStringList{QStringLiteral("sprint:sprint-1"), QStringLiteral("task:task-2")}));
        // Signed out: the stored labels and no opening.
        rig.controller->m_session.user.reset();
        rig.notify();
        // Without a user there is no view of the workspace to look titles up in, and task-2, which
        // opened a moment ago, is now refused, so the count stays at 2.
        QVERIFY(!standalone.host()->source()->projection());
        standalone.open(QStringLiteral("task"), QStringLiteral("task-2"));
        QCOMPARE(opened.size(), 2);
    }
};

// The tests create real widgets, so they need the full application object and not the core one.
QTEST_MAIN(TestTaskDetail)
#include "tst_task_detail.moc"
