/*
 * The rig wires a clock, a repository, an encrypted store and a test controller around one fake
 * HTTP server. Construction only connects them; `ready()` must run next to sign in, activate the
 * queue and install tasks with their capabilities, after which `open()` loads a notes controller
 * from an enqueued reply. Controller and repository share the clock and the server's address, and
 * `scope()` names the same origin, so stored drafts can be read back outside the controller.
 * Refreshes never reach the server: they stay suspended until the test lets them go.
 */
#pragma once
// Notes over the fake server: a signed-in account with its queue and encrypted store in a temporary
// folder, its notes sync, and helpers to open a resource's notes controller and read the stored
// drafts.

#include "demo_controller_rig.h"

#include "app/core/detach.h"
#include "app/state/signals/ai_effects.h"
#include "app/state/notes/note_summary.h"
#include "app/state/notes/notes_controller.h"
#include "app/state/notes/notes_sync.h"
#include "support/clock_keeping_repository.h"

namespace zidurez::test {


// The controller with refreshes the test holds and releases.
class NotesTestController : public OpenController {
public:
    using OpenController::OpenController;
    using ZidurezController::_onRealtimeEvent;
    using ZidurezController::_notify;
    // Counts refreshes as they start, so one still held is already included.
    int refreshes = 0;
    std::vector<SharedCompletion<void>> held;
    // The flags and the notification before the await show a refresh in progress. On release it
    // ends as a confirmed one and clears the pending access change, without any request being
    // sent.
    QCoro::Task<> refresh() override {
        ++refreshes;
        m_sync.refreshing = true;
        _notify();
        SharedCompletion<void> release;
        // The list keeps a copy that shares its state with the local one, so completing the copy
        // resumes this coroutine.
        held.push_back(release);
        co_await release;
        m_sync.refreshing = false;
        m_sync.refreshConfirmed = true;
        m_realtime.accessChangePending = false;
        _notify();
    }
    void releaseRefresh() {
        // The list is emptied before anything completes, so a refresh started by a resumed one is
        // held anew and cannot disturb the loop.
        auto waiting = std::move(held);
        held.clear();
        for (SharedCompletion<void> &r : waiting) r.complete();
    }
};

// The account's store, except that the drafts slot cannot be read or written.
class NoDraftsStore : public WorkspaceStore {
public:
    // With `readsWork`, only writing the drafts fails.
    explicit NoDraftsStore(std::shared_ptr<WorkspaceStore> inner, bool readsWork = false)
        : m_inner(std::move(inner)), m_readsWork(readsWork) {}
    QCoro::Task<void> writeAtomic(WorkspaceScope scope, QString slot, Json object) override {
        // As this is a coroutine, the error reaches the caller when the task is awaited, not at
        // the call.
        if (slot == QStringLiteral("note-drafts")) throw StateError(QStringLiteral("unavailable"));
        auto write = m_inner->writeAtomic(std::move(scope), std::move(slot), std::move(object));
        co_await std::move(write);
    }
    QCoro::Task<std::optional<Json>> read(WorkspaceScope scope, QString slot) override {
        // With `readsWork` true, reading "note-drafts" falls through to the inner store while
        // `writeAtomic` still throws; other slots pass in both modes.
        if (slot == QStringLiteral("note-drafts") && !m_readsWork) throw StateError(QStringLiteral("unavailable"));
        auto read = m_inner->read(std::move(scope), std::move(slot));
        co_return co_await std::move(read);
    }
    // Purging is passed on in both modes, drafts or not.
    QCoro::Task<void> purge(WorkspaceScope scope) override {
        auto purge = m_inner->purge(std::move(scope));
        co_await std::move(purge);
    }

private:
    std::shared_ptr<WorkspaceStore> m_inner;
    bool m_readsWork = false;
};

// The owner stays "u1" whoever the author is: `noteJson("n1", "u2", at)` gives ownerId "u1",
// authorUserId "u2", content "text n1" and both timestamps equal to `at`.
inline Json noteJson(const QString &id, const QString &author, const QString &createdAt,
              const std::optional<QString> &parent = std::nullopt, const QString &resourceId = QStringLiteral("t1")) {
    Json map = {{"id", id},         {"ownerId", "u1"},           {"authorUserId", author},
                {"resourceType", "task"}, {"resourceId", resourceId}, {"content", toStdString("text " + id)},
                {"createdAt", createdAt}, {"updatedAt", createdAt}};
    // A top-level note has no parentNoteId key at all, rather than a null one.
    if (parent) map["parentNoteId"] = *parent;
    return map;
}

// The server's copy of a note Ana posted, as the queue needs it to confirm the creation.
inline Json created(const QString &id, const QString &content, const QString &createdAt,
             const std::optional<QString> &parent = std::nullopt) {
    // The resource is left at its default, so the reply is always for task "t1".
    Json map = noteJson(id, QStringLiteral("u1"), createdAt, parent);
    map["content"] = toStdString(content);
    map["creationOrigin"] = {{"kind", "human"}};
    return map;
}

// Members are destroyed in reverse order, so the controller goes before the store, folder, clock
// and server it was built on. Keep that order when adding members.
struct NotesRig {
    FakeHttpServer server;
    // Shared with the repository, which work still running at the end may hold past the rig.
    std::shared_ptr<FakeClock> sharedClock = std::make_shared<FakeClock>();
    // Bound to the object behind `sharedClock`, which therefore has to be declared first.
    FakeClock &clock = *sharedClock;
    QTemporaryDir folder;
    std::shared_ptr<MemorySecureSecretStore> secrets = std::make_shared<MemorySecureSecretStore>();
    // Kept beside `store` so the rig can reach the real data even when the controller's store
    // refuses drafts.
    std::shared_ptr<EncryptedWorkspaceStore> encrypted;
    std::shared_ptr<WorkspaceStore> store;
    std::shared_ptr<HttpZidurezRepository> repo;
    // Borrowed: null until the `makeNotesSync` factory runs, and owned by whoever receives the
    // factory's result.
    NotesSync *sync = nullptr;
    std::shared_ptr<AiEffectRegistry> effects;
    std::unique_ptr<NotesTestController> controller;

    // `draftReadsWork` matters only when `draftsAvailable` is false; (true, true) still gives the
    // plain encrypted store.
    explicit NotesRig(bool draftsAvailable = true, bool draftReadsWork = false) {
        if (!server.listen() || !folder.isValid()) throw std::runtime_error("rig set-up failed");
        // A fixed start time, set before the repository and controller exist, keeps timestamps
        // repeatable.
        clock.setNow(DateTime::utc(2026, 3, 1, 10));
        repo = repositoryKeepingClock(sharedClock, server.url().toString(), secrets, false, nullptr);
        encrypted = std::make_shared<EncryptedWorkspaceStore>(folder.path(), secrets);
        // The cast gives both branches one type; pointers to two different store classes would not
        // compile here.
        store = draftsAvailable ? std::shared_ptr<WorkspaceStore>(encrypted)
                                : std::make_shared<NoDraftsStore>(encrypted, draftReadsWork);
        ZidurezController::Options options;
        options.workspaceStore = store;
        options.workspaceOrigin = server.url();
        options.clock = &clock;
        effects = std::make_shared<AiEffectRegistry>(clock);
        options.services.aiEffects = effects;
        options.services.makeNotesSync = [this](ZidurezController &c) {
            auto made = std::make_unique<NotesSync>(c);
            sync = made.get();
            return made;
        };
        controller = std::make_unique<NotesTestController>(repo, options);
        controller->notesSync();
    }
    ~NotesRig() {
        // A test may dispose or reset the controller itself, so both cases are checked first.
        if (controller && !controller->disposed()) controller->dispose();
        endRequestsBeforeClock(server);
    }

    // The origin has to equal `workspaceOrigin` in the constructor, or `storedDrafts()` would look
    // in another account's space.
    WorkspaceScope scope() const { return WorkspaceScope{server.url(), QStringLiteral("u1")}; }

    // Ana signed in with her queue, owning t1 and t2, allowed to read and comment on their notes.
    void ready() {
        signInAna(server, *repo, *controller, false);
        activateQueueOf(*controller);
        controller->m_data.tasks = SharedList<TaskItem>(std::vector<TaskItem>{taskRow("t1"), taskRow("t2")});
        auto &access = controller->m_access;
        access.capabilitiesLoaded = true;
        access.notesMutationSupported = true;
        access.notesEditSupported = true;
        // Permissions are kept per task id, so a task added to the list above needs its own entry
        // here.
        for (const char *id : {"t1", "t2"})
            access.taskCapabilities.insert(QString::fromLatin1(id),
                                           Json{{"id", id}, {"canReadNotes", true}, {"canComment", true}, {"canEdit", true}});
        // Sign-in traffic is dropped, so `requests()` afterwards sees only what the test causes.
        server.clearRequests();
    }

    std::shared_ptr<NotesController> open(const QString &id = QStringLiteral("t1"), const Json &notes = Json::array()) {
        auto notesController = NotesController::make(controller.get(), QStringLiteral("task"), id);
        // The reply is queued before the load asks for it; the controller is returned once that
        // load has finished.
        server.enqueueFor("GET", "/api/notes", ok(notes));
        waitResult(notesController->load());
        return notesController;
    }

    QList<RecordedRequest> requests(const QByteArray &method, const QByteArray &path) const {
        QList<RecordedRequest> out;
        for (const RecordedRequest &r : server.requests())
            if (r.method == method && r.path() == path) out << r;
        return out;
    }

    // Reads past any `NoDraftsStore`, so it works in every mode. A missing slot and a slot without
    // "drafts" both give an empty object.
    Json storedDrafts() {
        const std::optional<Json> slot = waitResult(encrypted->read(scope(), QStringLiteral("note-drafts")));
        return slot ? slot->value("drafts", Json::object()) : Json::object();
    }

    // Saves the draft and posts it.
    QCoro::Task<bool> post(std::shared_ptr<NotesController> notes, QString text) {
        // `create()` takes no text, so the draft must be fully saved before it is called.
        auto save = notes->saveDraft(text);
        co_await std::move(save);
        auto create = notes->create();
        co_return co_await std::move(create);
    }
};

inline QStringList noteIds(const std::vector<WorkflowNote> &notes) {
    QStringList out;
    for (const WorkflowNote &n : notes) out << n.id();
    return out;
}

// Returns a copy of the first match, or nothing when no note has the id.
inline std::optional<WorkflowNote> find(const std::vector<WorkflowNote> &notes, const QString &id) {
    for (const WorkflowNote &n : notes)
        if (n.id() == id) return n;
    return std::nullopt;
}

inline FakeResponse delayed(FakeResponse response, int ms) {
    response.headDelayMs = ms;
    return response;
}

} // namespace zidurez::test
