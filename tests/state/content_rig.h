#pragma once

// The structure rig with the document, note, draft and permission state of the controller opened,
// scriptable structure writes and a scriptable notes sync.

#include "app/core/errors.h"
#include "app/data/realtime_stream.h"
#include "struct_rig.h"
#include "support/clock_keeping_repository.h"
#include "support/fake_web_socket_server.h"

#include <deque>
#include <string_view>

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
    using ZidurezController::_reconnectEventsNow;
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
        controller = makeController();
    }
    // A controller over the rig's repository, store and clock (the next start of the application
    // makes another one over the same).
    std::unique_ptr<ContentController> makeController() {
        ZidurezController::Options options;
        options.workspaceStore = store;
        options.workspaceOrigin = server.url();
        options.clock = &clock;
        options.services.makeNotesSync = [this](ZidurezController &) {
            auto sync = std::make_unique<ScriptedNotesSync>();
            notes = sync.get();
            return sync;
        };
        auto made = std::make_unique<ContentController>(repo, options);
        made->extensions = writes;
        return made;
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
    void loseEditRight(bool task, bool unshared) { loseEditRightOf(*controller, task, unshared); }

    static void loseEditRightOf(ContentController &c, bool task, bool unshared) {
        ApiEvent event;
        event.event = unshared ? QStringLiteral("share:revoked") : QStringLiteral("share:updated");
        event.data = Json{{"id", "s1"},         {"resourceType", task ? "group" : "document"},
                          {"resourceId", task ? "g1" : "d1"}, {"ownerId", "u2"},
                          {"granteeUserId", "u1"}, {"role", "viewer"}};
        c._onRealtimeEvent(event, c.sessionEpoch());
        QCoreApplication::processEvents();
        const QString id = task ? QStringLiteral("t1") : QStringLiteral("d1");
        auto &access = c.m_access;
        if (!unshared && task) {
            access.taskCapabilities.insert(id, Json{{"id", "t1"}, {"canEdit", false}});
        } else if (!unshared) {
            access.documentCapabilities.insert(id, Json{{"id", "d1"}, {"canEdit", false}});
        } else if (task) {
            c.m_data.tasks = SharedList<TaskItem>(std::vector<TaskItem>{});
            access.taskCapabilities.remove(id);
        } else {
            c.m_data.documents = SharedList<TaskDocument>(std::vector<TaskDocument>{});
            access.revokedDocumentIds.insert(id);
            access.documentCapabilities.remove(id);
        }
        c.m_realtime.accessChangePending = false;
        emit c.changed();
    }

    QString titleOf(const QString &id) const {
        for (const TaskDocument &d : controller->documents())
            if (d.id() == id) return d.title();
        return QString();
    }
};

// What the server holds for Ana (the user) of what Ben ("u2") shares with her, as the independent
// server does it: his task "t1" in his group "g1", shared as the group, and his document "d1", shared
// on its own. It answers her full load, her capability check and the requests on those items; their
// saves are held back (503) while she may edit them. When Ben changes a share, the server tells her
// with one event over the realtime link and nothing else ("share:updated" for a new role or scope,
// "share:revoked" when he takes it back): what changed reaches her workspace only with the load and
// the capability check the client then makes. An item she no longer sees is answered 404, one she
// may only read 403 on a save. When he deletes the document, she gets "document:deleted".
struct BenShares {
    Json task;
    Json group;
    Json document;
    bool groupShared = true;
    bool documentShared = true;
    // Her role on the group's share and on the document's.
    QString groupRole = QStringLiteral("editor");
    QString documentRole = QStringLiteral("editor");
    // The group's share reaches only the tasks assigned to her (t1 is not).
    bool ownTasksOnly = false;
    // Ben deleted his task.
    bool taskDeleted = false;
    // Saves get no answer at all rather than a 503.
    bool slow = false;
    FakeWebSocketServer ws;

    BenShares(Json taskRow, Json documentRow) : task(std::move(taskRow)), document(std::move(documentRow)) {
        group = Json{{"id", "g1"}, {"userId", "u2"}, {"title", "Ben's group"}, {"sharedWithMe", true}, {"sharedVia", "group"}};
    }

    // Puts what the server holds for Ana into `rig`'s workspace, as her last load left it, every
    // item editable.
    void seed(ContentRig &rig) const {
        rig.grant({QStringLiteral("d1")}, {QStringLiteral("g1")}, {jsonString(task["id"])});
        rig.setDocuments({TaskDocument::fromJson(document)});
        rig.controller->m_data.tasks = SharedList<TaskItem>(std::vector<TaskItem>{TaskItem::fromJson(task)});
        rig.controller->m_data.groups = SharedList<TaskGroup>(std::vector<TaskGroup>{TaskGroup::fromJson(group)});
    }

    // Serves `rig`'s server and its realtime link, and connects the controller's link.
    void serve(ContentRig &rig, ContentController &c) {
        if (!ws.listen()) throw std::runtime_error("no realtime server");
        ws.setGreeting(QStringLiteral(R"({"event":"connected","data":{"userId":"u1"}})"));
        rig.server.setWebSocketServer(&ws);
        rig.server.setDefaultHandler([this](const RecordedRequest &r) { return answer(r); });
        // The link is opened for the account the server confirmed.
        auto me = rig.repo->me();
        waitResult(me);
        c._reconnectEventsNow();
        if (!ws.waitForConnections(1)) throw std::runtime_error("the realtime link did not connect");
        QDeadlineTimer deadline(5000);
        while (c.linkState() != WsLinkState::connected && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // Ben removes the share of the group (`task`) or of the document.
    void removeShare(bool task) {
        (task ? groupShared : documentShared) = false;
        send("share:revoked", Json{{"id", task ? "s-g1" : "s-d1"}, {"ownerId", "u2"}, {"granteeUserId", "u1"},
                                   {"resourceType", task ? "group" : "document"}, {"resourceId", task ? "g1" : "d1"}});
    }

    // Ben makes her a viewer of the group's share (`task`) or of the document's.
    void lowerRole(bool task) {
        (task ? groupRole : documentRole) = QStringLiteral("viewer");
        send("share:updated", shareRow(task));
    }

    // Ben narrows the group's share to the tasks assigned to her: his task t1 leaves her sight.
    void narrowToOwnTasks() {
        ownTasksOnly = true;
        send("share:updated", shareRow(true));
    }

    Json shareRow(bool task) const {
        return Json{{"id", task ? "s-g1" : "s-d1"},
                    {"ownerId", "u2"},
                    {"granteeUserId", "u1"},
                    {"granteeEmail", "ana@example.com"},
                    {"resourceType", task ? "group" : "document"},
                    {"resourceId", task ? "g1" : "d1"},
                    {"status", "active"},
                    {"role", (task ? groupRole : documentRole).toStdString()},
                    {"viewOwnTasksOnly", task && ownTasksOnly},
                    {"editOwnTasksOnly", false},
                    {"updatedAt", "2026-03-01T00:00:00.000Z"}};
    }

    // What she sees of the task and of the document, and whether she may edit it.
    bool taskVisible() const { return groupShared && !ownTasksOnly && !taskDeleted; }
    bool documentVisible() const {
        // A document linked to a group shared with her stays readable through it.
        bool linked = false;
        if (document.contains("linkedGroupIds") && document["linkedGroupIds"].is_array())
            for (const Json &id : document["linkedGroupIds"]) linked = linked || id == "g1";
        return documentShared || (linked && groupShared);
    }
    bool taskEditable() const { return taskVisible() && groupRole == QLatin1String("editor"); }
    bool documentEditable() const { return documentShared && documentRole == QLatin1String("editor"); }

    void deleteDocument() {
        documentShared = false;
        send("document:deleted", Json{{"id", "d1"}});
    }

    void deleteTask() {
        taskDeleted = true;
        send("task:deleted", Json{{"id", task["id"]}});
    }

    void send(const char *name, const Json &data) {
        ws.sendText(QString::fromStdString(jsonText(
            Json{{"event", name}, {"data", data}, {"actorOrigin", Json{{"kind", "human"}, {"userId", "u2"}}}})));
    }

    Json capabilityOf(const Json &id, bool visible, bool editable) const {
        if (!visible) return Json{{"id", id}, {"canRead", false}};
        return Json{{"id", id}, {"canRead", true}, {"canEdit", editable}, {"canComment", true}, {"canReadNotes", true},
                    {"canAssign", editable}, {"role", editable ? "editor" : "viewer"}};
    }

    FakeResponse answer(const RecordedRequest &r) const {
        const QByteArray path = r.path();
        const auto list = [](bool shared, const Json &row) { return shared ? Json::array({row}) : Json::array(); };
        const Json ana{{"id", "u1"}, {"name", "Ana"}, {"email", "ana@example.com"}};
        // Ben may sign in on her device too: his session is told apart by its cookie.
        const Json ben{{"id", "u2"}, {"name", "Ben"}, {"email", "ben@example.com"}};
        if (path == "/api/auth/login") {
            const Json body = bodyOf(r);
            if (body.is_object() && body.value("email", Json()) == "ben@example.com")
                return ok(ben).withCookie("token=t-ben; HttpOnly; Path=/");
            return ok(ana).withCookie("token=t-2; HttpOnly; Path=/");
        }
        if (path == "/api/auth/me") return ok(r.header("Cookie").contains("token=t-ben") ? ben : ana);
        if (path == "/api/tasks") return ok(list(taskVisible(), task));
        if (path == "/api/groups") return ok(list(groupShared, group));
        if (path == "/api/documents") return ok(list(documentVisible(), document));
        if (path == "/api/sprints" || path == "/api/custom-statuses" || path == "/api/tags" || path == "/api/columns")
            return ok(Json::array());
        if (path == "/api/config") return ok(Json{{"theme", "light"}, {"config", Json::object()}});
        if (path == "/api/flashcards")
            return ok(Json{{"decks", Json::array()}, {"cards", Json::array()}, {"hiddenDeckIds", Json::array()}, {"hasMore", false}});
        if (path == "/api/calendar") return ok(Json{{"userId", "u1"}, {"truncated", false}, {"items", Json::array()}});
        if (path == "/api/workflow/widget") return ok(Json{{"userId", "u1"}, {"items", Json::array()}});
        if (path == "/api/shares") return ok(Json{{"owned", Json::array()}, {"received", Json::array()}});
        if (path == "/api/client-capabilities") {
            const Json body = bodyOf(r);
            Json reply = Json{{"tasks", Json::array()}, {"documents", Json::array()}, {"groups", Json::array()}, {"sprints", Json::array()}};
            for (const char *kind : {"tasks", "documents", "groups"}) {
                const std::string_view name(kind);
                const bool visible = name == "documents" ? documentVisible() : name == "tasks" ? taskVisible() : groupShared;
                const bool editable = name == "documents" ? documentEditable()
                                      : name == "tasks"   ? taskEditable()
                                                          : groupShared && groupRole == QLatin1String("editor");
                if (body.is_object() && body.contains(kind))
                    for (const Json &id : body[kind]) reply[kind].push_back(capabilityOf(id, visible, editable));
            }
            for (const char *version : {"entityMutationVersion", "entityStateMutationVersion", "focusTimeRegistrationVersion",
                                        "workflowMutationVersion", "notesMutationVersion", "notesEditVersion", "notesRichVersion"})
                reply[version] = 1;
            return ok(reply);
        }
        const bool taskPath = path == "/api/tasks/t1";
        if (taskPath || path == "/api/documents/d1") {
            if (!(taskPath ? taskVisible() : documentVisible())) return failure(404, QStringLiteral("The item doesn't exist or you can't see it."));
            if (r.method == "GET") return ok(taskPath ? task : document);
            if (!(taskPath ? taskEditable() : documentEditable())) return failure(403, QStringLiteral("Forbidden"));
            FakeResponse held = failure(503, QStringLiteral("later"));
            if (slow) held.headDelayMs = 60000;
            return held;
        }
        return ok(Json::object());
    }
};

} // namespace zidurez::test
