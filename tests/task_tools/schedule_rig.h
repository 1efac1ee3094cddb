#pragma once

// The schedule and recurrence holders against a signed-in controller with a durable queue and the
// fake server, and a task window beside it: a second controller without a queue whose task writes
// and guarded actions are relayed to the main one, whose drafts stay in memory, and whose relay
// recovers the main window's schedule confirmations the way the main window's relay does.

#include "state/struct_rig.h"
#include "state/task_peek.h"

#include "app/state/task_tools/task_schedule.h"

#include <QHash>

namespace zidurez::test {

// The main window's controller; its refresh only counts.
class MainController : public OpenController {
public:
    using OpenController::OpenController;
    int refreshes = 0;
    QCoro::Task<> refresh() override {
        ++refreshes;
        co_return;
    }
};

// A task window's controller: no queue, drafts in memory, writes relayed to `main`.
class WindowController : public OpenController {
public:
    using OpenController::OpenController;
    QPointer<OpenController> main;
    QHash<QString, Json> drafts;
    int relayedActions = 0;

    static QString key(const QString &kind, const QString &id) { return kind + QLatin1Char('/') + id; }

    QCoro::Task<> refresh() override { co_return; }
    QCoro::Task<Json> performGuardedAction(QString resourceId, QString path, Json body, QString method,
                                           std::optional<Json> receipt) override {
        ++relayedActions;
        auto relay = main->performGuardedAction(resourceId, path, body, method, receipt);
        const Json answer = co_await std::move(relay);
        // What the main window does once a relayed schedule save answered ok.
        if (resourceId.startsWith(QStringLiteral("schedule:"))) {
            auto recover = recoverScheduleReceipts(QPointer<ZidurezController>(main), resourceId.mid(9));
            co_await std::move(recover);
        }
        co_return answer;
    }
    QCoro::Task<bool> updateTask(TaskItem task, TaskPatch patch) override {
        auto relay = main->updateTask(std::move(task), std::move(patch));
        co_return co_await std::move(relay);
    }
    QCoro::Task<bool> saveEntityFormDraft(QString kind, QString id, Json fields, Json base) override {
        drafts.insert(key(kind, id), Json{{"fields", fields}, {"base", base}});
        co_return true;
    }
    QCoro::Task<std::optional<Json>> getEntityFormDraftOrThrow(QString kind, QString id) override {
        const auto it = drafts.constFind(key(kind, id));
        co_return it == drafts.constEnd() ? std::nullopt : std::optional<Json>(*it);
    }
    QCoro::Task<bool> discardEntityFormDraft(QString kind, QString id) override {
        drafts.remove(key(kind, id));
        co_return true;
    }
    QCoro::Task<bool> compareAndSaveEntityFormDraft(QString taskId, Json base, std::optional<Json> expected,
                                                    Json fields) override {
        const QString k = key(QStringLiteral("task-schedule"), taskId);
        const auto it = drafts.constFind(k);
        const std::optional<Json> stored = it == drafts.constEnd() ? std::nullopt : std::optional<Json>(*it);
        if (stored.has_value() != expected.has_value() || (stored && jsonText(*stored) != jsonText(*expected)))
            co_return false;
        drafts.insert(k, Json{{"fields", fields}, {"base", base}});
        co_return true;
    }
    QCoro::Task<> clearScheduleDraftReceipt(QString taskId, std::optional<Json> draft) override {
        const QString k = key(QStringLiteral("task-schedule"), taskId);
        if (draft && drafts.contains(k) && jsonText(drafts.value(k)) == jsonText(*draft))
            drafts.remove(k);
        co_return;
    }

protected:
    bool _isTaskWindow() const override { return true; }
};

inline const char *kT1 = "2026-03-01T10:00:00.000Z";
inline const char *kT2 = "2026-03-02T10:00:00.000Z";

struct ScheduleRig {
    StructRig rig;
    MainController *main = nullptr;
    std::unique_ptr<WindowController> window;
    Json remote;       // what GET /api/tasks/t1 answers
    int putDelayMs = 0;

    ScheduleRig() {
        ZidurezController::Options options;
        options.workspaceStore = rig.store;
        options.workspaceOrigin = rig.server.url();
        options.clock = &rig.clock;
        rig.controller->dispose();
        auto owned = std::make_unique<MainController>(rig.repo, options);
        main = owned.get();
        rig.controller = std::move(owned);
        rig.server.setDefaultHandler([this](const RecordedRequest &r) {
            if (r.method == "GET" && r.path() == "/api/tasks/t1")
                return ok(remote);
            if (r.method == "PUT" && r.path() == "/api/tasks/t1/schedule") {
                Json answer = bodyOf(r);
                answer.erase("expectedUpdatedAt");
                answer["id"] = "t1";
                answer["userId"] = "u1";
                answer["updatedAt"] = kT2;
                FakeResponse response = ok(answer);
                response.headDelayMs = putDelayMs;
                return response;
            }
            return failure(500, QStringLiteral("unexpected"));
        });
    }

    static Json row(const Json &schedule, const char *updatedAt) {
        Json r = TaskPeek::taskJson(taskRow(QStringLiteral("t1")));
        for (auto it = schedule.begin(); it != schedule.end(); ++it)
            r[it.key()] = it.value();
        r["dueDateKnown"] = true;
        r["recurrenceKnown"] = true;
        r["updatedAt"] = updatedAt;
        return r;
    }

    // Signs in, stores the snapshot with t1, activates the queue and shows t1 as editable.
    void setUp(const Json &schedule) {
        rig.signIn();
        const Json taskRowJson = row(schedule, kT1);
        remote = taskRowJson;
        Json snapshot = {{"tasks", Json::array({taskRowJson})}, {"calendarItems", Json::array()}, {"calendarError", nullptr}};
        auto write = rig.store->writeAtomic(rig.scope(), QStringLiteral("snapshot"), snapshot);
        waitResult(write);
        activateQueueOf(*main);
        show(*main, taskRowJson);
    }

    static void show(OpenController &c, const Json &taskRowJson) {
        c.m_data.tasks = std::vector<TaskItem>{TaskItem::fromJson(taskRowJson)};
        c.m_access.capabilitiesLoaded = true;
        c.m_access.taskCapabilities.insert(QStringLiteral("t1"), Json{{"id", "t1"}, {"canEdit", true}, {"canAssign", true}});
    }

    // A task window for t1 beside the main window.
    WindowController &openWindow() {
        ZidurezController::Options options;
        options.clock = &rig.clock;
        window = std::make_unique<WindowController>(rig.repo, options);
        window->main = main;
        window->m_session.user = main->m_session.user;
        window->m_session.phase = ZidurezPhase::ready;
        show(*window, TaskPeek::taskJson(main->tasks()[0]));
        return *window;
    }

    ~ScheduleRig() {
        if (window && !window->disposed())
            window->dispose();
    }
};

} // namespace zidurez::test
