#pragma once

// The structure rig with the document, note, draft and permission state of the controller opened,
// scriptable structure writes and a scriptable notes sync.

#include "app/core/errors.h"
#include "app/data/realtime_stream.h"
#include "struct_rig.h"
#include "support/clock_keeping_repository.h"

#include <deque>

namespace zidurez::test {

// Structure writes the test answers one by one; every call is recorded.
class ScriptedWrites : public CountingExtensions {
public:
    struct Call {
        QString action, method, path;
        Json body;
        std::optional<QString> updatedAt;
        bool merge = false;
        SharedCompletion<bool> answer;
    };
    std::deque<Call> calls;

    QCoro::Task<bool> structureAction(QString action, QString method, QString path, Json body,
                                      std::optional<QString> updatedAt, bool merge) {
        Call call{action, method, path, body, updatedAt, merge, {}};
        calls.push_back(call);
        SharedCompletion<bool> answer = call.answer;
        co_return co_await answer;
    }
};

// The notes sync's load, answered by the test.
class ScriptedNotesSync : public NotesSyncService {
public:
    int loads = 0;
    std::vector<SharedCompletion<QHash<QString, WorkflowNote>>> pending;
    void reset() override {}
    void restorePending() override {}
    void dispose() override {}
    QCoro::Task<QHash<QString, WorkflowNote>> load() override {
        ++loads;
        SharedCompletion<QHash<QString, WorkflowNote>> answer;
        pending.push_back(answer);
        co_return co_await answer;
    }
};

class ContentController : public OpenController {
public:
    using OpenController::OpenController;
    using ZidurezController::_clearAcknowledgedEntityDraft;
    using ZidurezController::_docJson;
    using ZidurezController::_documentRaw;
    using ZidurezController::_entityDraftAccess;
    using ZidurezController::_localCanAssign;
    using ZidurezController::_notify;
    using ZidurezController::_onRealtimeEvent;
    using ZidurezController::_scope;
    using ZidurezController::_syncWorkflowCopies;
    using ZidurezController::_withDocumentEdits;
    using ZidurezController::_withLatestNotePreview;
    using ZidurezController::m_drafts;
    using ZidurezController::m_flow;
    using ZidurezController::m_notes;

    // Structure writes go to the test's script instead of the server.
    QCoro::Task<bool> _structureAction(QString action, QString method, QString path, Json body,
                                       StructureActionOptions options) override {
        auto *writes = dynamic_cast<ScriptedWrites *>(extensions.get());
        if (!writes)
            co_return false;
        auto call = writes->structureAction(std::move(action), std::move(method), std::move(path), std::move(body),
                                            std::move(options.updatedAt), options.mergeDocumentResult);
        co_return co_await std::move(call);
    }
};

inline TaskDocument documentRow(const QString &id, const QString &title, const QString &owner = QStringLiteral("u1"),
                                qint64 revision = 0) {
    return TaskDocument::fromJson(Json{{"id", id},
                                       {"userId", owner},
                                       {"title", title},
                                       {"content", "<p>x</p>"},
                                       {"contentRevision", revision},
                                       {"updatedAt", "2026-01-01T00:00:00.000Z"},
                                       {"status", "draft"},
                                       {"linkedGroupIds", Json::array()}});
}

inline WorkflowNote noteRow(const QString &id, const QString &type, const QString &resource, const QString &createdAt,
                            bool deleted = false) {
    Json map = {{"id", id},           {"ownerId", "u1"},      {"authorUserId", "u1"}, {"resourceType", type},
                {"resourceId", resource}, {"content", "Note " + id}, {"createdAt", createdAt}};
    if (deleted)
        map["deletedAt"] = createdAt;
    return WorkflowNote::fromJson(map);
}

// The structure rig over ContentController, with scripted writes and notes sync.
struct ContentRig {
    FakeHttpServer server;
    // Shared with the repository, which work still running at the end may hold past the rig.
    std::shared_ptr<FakeClock> sharedClock = std::make_shared<FakeClock>();
    FakeClock &clock = *sharedClock;
    QTemporaryDir folder;
    std::shared_ptr<MemorySecureSecretStore> secrets = std::make_shared<MemorySecureSecretStore>();
    std::shared_ptr<WorkspaceStore> store;
    std::shared_ptr<HttpZidurezRepository> repo;
    std::shared_ptr<ScriptedWrites> writes = std::make_shared<ScriptedWrites>();
    ScriptedNotesSync *notes = nullptr;
    std::unique_ptr<ContentController> controller;

    explicit ContentRig(bool withStore = true, std::shared_ptr<WorkspaceStore> customStore = nullptr) {
        if (!server.listen() || !folder.isValid()) throw std::runtime_error("rig set-up failed");
        repo = repositoryKeepingClock(sharedClock, server.url().toString(), secrets, false, nullptr);
        if (customStore) store = customStore;
        else if (withStore) store = std::make_shared<EncryptedWorkspaceStore>(folder.path(), secrets);
        ZidurezController::Options options;
        options.workspaceStore = store;
        options.workspaceOrigin = server.url();
        options.clock = &clock;
        options.services.makeNotesSync = [this](ZidurezController &) {
            auto sync = std::make_unique<ScriptedNotesSync>();
            notes = sync.get();
            return sync;
        };
        controller = std::make_unique<ContentController>(repo, options);
        controller->extensions = writes;
    }
    ~ContentRig() {
        if (controller && !controller->disposed()) controller->dispose();
        endRequestsBeforeClock(server);
    }

    void signIn() { signInAna(server, *repo, *controller, false); }

    void activate() {
        signIn();
        activateQueueOf(*controller);
    }

    // Server capabilities loaded, with these documents, groups and tasks editable.
    void grant(const QStringList &documents, const QStringList &groups = {}, const QStringList &tasks = {}) {
        auto &access = controller->m_access;
        access.capabilitiesLoaded = true;
        access.entityMutationSupported = true;
        for (const QString &id : documents) access.documentCapabilities.insert(id, Json{{"id", id}, {"canEdit", true}});
        for (const QString &id : groups) access.groupCapabilities.insert(id, Json{{"id", id}, {"canEdit", true}});
        for (const QString &id : tasks)
            access.taskCapabilities.insert(id, Json{{"id", id}, {"canEdit", true}, {"canAssign", true}});
    }

    void setDocuments(std::vector<TaskDocument> documents) {
        controller->m_data.documents = SharedList<TaskDocument>(std::move(documents));
    }

    // Ben, who shares the document "d1" or the group "g1" of his task "t1" with Ana (the user),
    // lowers her role to viewer or removes the share: the realtime event arrives, then the refresh
    // that confirms the access, played here.
    void loseEditRight(bool task, bool unshared) {
        ApiEvent event;
        event.event = unshared ? QStringLiteral("share:revoked") : QStringLiteral("share:updated");
        event.data = Json{{"id", "s1"},         {"resourceType", task ? "group" : "document"},
                          {"resourceId", task ? "g1" : "d1"}, {"ownerId", "u2"},
                          {"granteeUserId", "u1"}, {"role", "viewer"}};
        controller->_onRealtimeEvent(event, controller->sessionEpoch());
        QCoreApplication::processEvents();
        const QString id = task ? QStringLiteral("t1") : QStringLiteral("d1");
        auto &access = controller->m_access;
        if (!unshared && task) {
            access.taskCapabilities.insert(id, Json{{"id", "t1"}, {"canEdit", false}});
        } else if (!unshared) {
            access.documentCapabilities.insert(id, Json{{"id", "d1"}, {"canEdit", false}});
        } else if (task) {
            controller->m_data.tasks = SharedList<TaskItem>(std::vector<TaskItem>{});
            access.taskCapabilities.remove(id);
        } else {
            setDocuments({});
            access.revokedDocumentIds.insert(id);
            access.documentCapabilities.remove(id);
        }
        controller->m_realtime.accessChangePending = false;
        emit controller->changed();
    }

    QString titleOf(const QString &id) const {
        for (const TaskDocument &d : controller->documents())
            if (d.id() == id) return d.title();
        return QString();
    }
};

} // namespace zidurez::test
