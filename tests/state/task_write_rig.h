/*
 * Runs a controller over an in-memory repository whose writes a test can hold back or make fail,
 * and builds the task and group rows to feed it. A test fills the lists, sets a gate or an error,
 * starts a write and completes the gate to let it go on. A held write looks at its error after the
 * gate, so an error set in the meantime still takes effect. Created tasks join the list that later
 * loads answer from; updates and status writes leave that list as it was.
 */
#pragma once

// What the task creation, update, placement and trash tests share: the server rig with its queue
// (struct_rig.h), a demo-road repository whose answers the test scripts and holds back, and the
// controller's protected steps.

#include "task_peek.h"

#include "app/data/repository.h"
#include "app/models/structure.h"

#include <QtTest>

namespace zidurez::test {

// JSON as compact text, for comparing with a literal.
inline QString jt(const Json &value) { return QString::fromStdString(jsonText(value)); }

class TaskWriteController : public OpenController {
public:
    using OpenController::OpenController;
    using ZidurezController::_clear;
    using ZidurezController::_notify;
    using ZidurezController::m_prefs;
};

// The demo road: a repository that is no server client. Writes can be held at a gate and made to
// fail; every call is recorded.
class ScriptedRepository : public ZidurezRepository {
public:
    std::vector<TaskItem> tasks;
    std::vector<TaskGroup> groups;
    int loads = 0;
    // Counts creations that got past the gate and the error check, so a failed one uses up no id:
    // the first success is "srv-1" whatever failed before it.
    int creates = 0;
    std::vector<std::pair<QString, Json>> updates; // (task id, patch)
    std::vector<std::pair<QString, QString>> statusWrites;
    // An empty gate means no waiting. Creation has its own gate, while updateTask and updateStatus
    // share writeGate and writeError.
    std::optional<SharedCompletion<void>> createGate;
    std::optional<SharedCompletion<void>> writeGate;
    std::optional<ZidurezException> createError;
    std::optional<ZidurezException> writeError;

    QCoro::Task<Workspace> loadWorkspace() override {
        ++loads;
        Workspace::Fields f;
        f.tasks = tasks;
        f.groups = groups;
        co_return Workspace(std::move(f));
    }
    QCoro::Task<ZidurezUser> me() override { co_return userU1(); }
    QCoro::Task<std::vector<ContactSuggestion>> contactSuggestions(QString, int) override { co_return {}; }
    QCoro::Task<ZidurezUser> login(QString, QString) override { co_return userU1(); }
    QCoro::Task<> reviewFlashcard(FlashcardItem, int) override { co_return; }
    QCoro::Task<> logout() override { co_return; }

    QCoro::Task<TaskItem> createTask(TaskDraft draft) override {
        if (createGate) {
            // The copy lives in the coroutine frame, so the test may clear or replace createGate
            // while this call is suspended on it.
            SharedCompletion<void> gate = *createGate;
            co_await gate;
        }
        if (createError)
            throw *createError;
        ++creates;
        Json row = draft.toJson();
        row["id"] = ("srv-" + QString::number(creates)).toStdString();
        row["userId"] = "u1";
        row["updatedAt"] = "2026-03-01T00:00:00.000Z";
        TaskItem task = TaskItem::fromJson(row);
        tasks.push_back(task);
        co_return task;
    }
    QCoro::Task<TaskItem> updateTask(TaskItem task, TaskPatch patch) override {
        // Recorded before the gate and the error, so a test can see the write while it is held,
        // and failed writes are in the list too.
        updates.emplace_back(task.id(), patch.fields());
        if (writeGate) {
            SharedCompletion<void> gate = *writeGate;
            co_await gate;
        }
        if (writeError)
            throw *writeError;
        // The answer is the task the caller passed with the patch laid over it, not the stored
        // row, so a stale task gives a stale answer.
        Json row = task.toJson();
        for (auto it = patch.fields().begin(); it != patch.fields().end(); ++it)
            row[it.key()] = it.value();
        row["updatedAt"] = "2026-03-02T00:00:00.000Z";
        co_return TaskItem::fromJson(row);
    }
    QCoro::Task<TaskItem> updateStatus(TaskItem task, QString status, std::optional<QString> customStatusId) override {
        statusWrites.emplace_back(task.id(), status);
        if (writeGate) {
            SharedCompletion<void> gate = *writeGate;
            co_await gate;
        }
        if (writeError)
            throw *writeError;
        // Unlike updateTask, this answer keeps the caller's "updatedAt", and an absent custom
        // status is written as an explicit null.
        Json row = task.toJson();
        row["status"] = status.toStdString();
        row["customStatusId"] = customStatusId ? Json(customStatusId->toStdString()) : Json(nullptr);
        co_return TaskItem::fromJson(row);
    }
};

// Starts in the ready phase with a user set by hand, with no login call. The clock and the
// repository are declared before the controller and so outlive it.
struct TaskWriteDemoRig {
    FakeClock clock;
    std::shared_ptr<ScriptedRepository> repo = std::make_shared<ScriptedRepository>();
    std::unique_ptr<TaskWriteController> controller;

    TaskWriteDemoRig() {
        ZidurezController::Options options;
        options.clock = &clock;
        controller = std::make_unique<TaskWriteController>(repo, options);
        controller->m_session.user = userU1();
        controller->m_session.phase = ZidurezPhase::ready;
    }
    // A test may dispose the controller itself, so the destructor does it just when that has not
    // happened.
    ~TaskWriteDemoRig() {
        if (!controller->disposed())
            controller->dispose();
    }
};

// With no taskIds the key is left out of the row; an empty list writes an empty array, which is a
// different input.
inline TaskGroup taskGroupRow(const QString &id, const QString &owner = QStringLiteral("u1"),
                          std::optional<QStringList> taskIds = std::nullopt) {
    Json row = {{"id", id.toStdString()}, {"userId", owner.toStdString()}, {"title", "Group"},
                {"updatedAt", "2026-01-01T00:00:00.000Z"}};
    if (taskIds) {
        Json ids = Json::array();
        for (const QString &t : *taskIds)
            ids.push_back(t.toStdString());
        row["taskIds"] = ids;
    }
    return TaskGroup::fromJson(row);
}

inline TaskItem taskIn(const QString &id, const QString &groupId, const QString &owner = QStringLiteral("u1")) {
    Json row = TaskItem(taskRow(id)).toJson();
    row["groupId"] = groupId.toStdString();
    row["userId"] = owner.toStdString();
    return TaskItem::fromJson(row);
}

// The pointer refers to an element of the list, so it must not be used after that list is gone,
// and the result is null when no id matches.
inline const TaskItem *findTask(const SharedList<TaskItem> &list, const QString &id) {
    for (const TaskItem &t : list) {
        if (t.id() == id)
            return &t;
    }
    return nullptr;
}

inline QStringList idsOf(const SharedList<TaskItem> &list) {
    QStringList ids;
    for (const TaskItem &t : list)
        ids << t.id();
    return ids;
}

} // namespace zidurez::test
