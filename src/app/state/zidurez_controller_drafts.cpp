// Entity form drafts (what a user typed into a form, kept per account until its write is confirmed)
// and the editor's private recovery drafts.

#include "app/core/errors.h"
#include "app/data/api_client.h"
#include "app/state/zidurez_controller.h"

namespace zidurez {

namespace {

// One slot holds all form drafts of a scope, as {"drafts": {"kind:key": draft}}, so changing one
// draft means rewriting the whole map.
const QString kDraftSlot = QStringLiteral("entity-form-drafts");

QString sessionChanged() { return QStringLiteral("Sesión cambiada"); }
QString noSecureStorage() { return QStringLiteral("Almacenamiento seguro no disponible"); }

// A chain step whose controller is gone: the operation ends as a changed session.
template <typename T> QCoro::Task<T> controllerGone() {
    // The co_return after this throw is never reached, but it makes the function a coroutine: the
    // error is delivered when the task is awaited, not thrown at the call that builds it.
    throw StateError(sessionChanged());
    co_return T{};
}

QCoro::Task<> controllerGoneStep() {
    throw StateError(sessionChanged());
    co_return;
}

// Kind "task-date" with key "42" gives "task-date:42". Neither user nor origin is part of it,
// unlike the memory key below.
QString storageKey(const QString &kind, const QString &key) { return kind + QLatin1Char(':') + key; }

bool isTaskKind(const QString &kind) {
    return kind == QLatin1String("task-assignees") || kind == QLatin1String("task-tags") ||
           kind == QLatin1String("task-date") || kind == QLatin1String("task-recurrence") ||
           kind == QLatin1String("task-schedule");
}

std::optional<TaskItem> taskOf(const SharedList<TaskItem> &tasks, const QString &id) {
    for (const TaskItem &task : tasks) {
        if (task.id() == id)
            return task;
    }
    return std::nullopt;
}

} // namespace

// ---- keys and access -----------------------------------------------------------------------------

QString ZidurezController::_entityDraftMemoryKeyFor(const std::optional<QUrl> &origin, const QString &userId,
                                                    const QString &kind, const QString &key) {
    // Drafts held in memory are told apart by origin, user, kind and key. Only the scheme, host
    // and port of the origin count, so two addresses on one server share their drafts; without an
    // origin the word "demo" takes its place.
    QString originText = QStringLiteral("demo");
    if (origin) {
        originText = origin->adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery |
                                      QUrl::RemoveFragment)
                         .toString();
    }
    // A NUL between the parts keeps them from running together: "ab" + "c" and "a" + "bc" would
    // otherwise give the same key.
    const QChar nul(0);
    return originText + nul + userId + nul + kind + nul + key;
}

QString ZidurezController::_entityDraftMemoryKey(const QString &userId, const QString &kind, const QString &key) const {
    return _entityDraftMemoryKeyFor(m_workspaceOrigin, userId, kind, key);
}

// ---- storage ---------------------------------------------------------------------------------------

Json &ZidurezController::_demoEntityDrafts() {
    // Creates the user's entry on first use and turns anything that is not an object into an empty
    // one, so callers can search or assign it directly. The reference points into m_drafts; both
    // callers use it at once and do not hold it across an await.
    Json &drafts = m_drafts.demoEntityDrafts[m_session.user ? m_session.user->id() : QString()];
    if (!drafts.is_object())
        drafts = Json::object();
    return drafts;
}

// Answers from the store when there is a store and a scope, and from the demo map when there is no
// server. With a server but no usable store it throws, so drafts of a real account are not looked
// up in the demo map.
QCoro::Task<Json> ZidurezController::_readEntityDraftMap(qint64 epoch) {
    if (epoch != m_session.sessionEpoch || !m_session.user)
        throw StateError(sessionChanged());
    const std::optional<WorkspaceScope> scope = _scope();
    if (m_workspaceStore && scope) {
        QPointer<ZidurezController> self(this);
        // Held locally so that the store outlives the read even if the controller lets go of it or
        // is destroyed during the await.
        std::shared_ptr<WorkspaceStore> store = m_workspaceStore;
        auto read = store->read(*scope, kDraftSlot);
        const std::optional<Json> slot = co_await std::move(read);
        // The session may have changed while the read was under way; throwing here keeps one
        // session's drafts from being handed to the next.
        if (!_alive(self, epoch))
            throw StateError(sessionChanged());
        // A missing slot, or one without a "drafts" object, reads as an empty map and not as a
        // failure.
        if (slot && slot->is_object()) {
            const auto drafts = slot->find("drafts");
            if (drafts != slot->end() && drafts->is_object())
                co_return *drafts;
        }
        co_return Json::object();
    }
    if (!_apiClient())
        co_return _demoEntityDrafts();
    throw StateError(noSecureStorage());
}

// Replaces the whole map, so a read, change and write must not interleave with another one or the
// later write would drop the earlier change. The clear operation runs on entityDraftChain for this
// reason.
QCoro::Task<> ZidurezController::_writeEntityDraftMap(Json map, qint64 epoch) {
    if (epoch != m_session.sessionEpoch || !m_session.user)
        throw StateError(sessionChanged());
    const std::optional<WorkspaceScope> scope = _scope();
    if (m_workspaceStore && scope) {
        QPointer<ZidurezController> self(this);
        std::shared_ptr<WorkspaceStore> store = m_workspaceStore;
        auto write = store->writeAtomic(*scope, kDraftSlot, Json{{"drafts", std::move(map)}});
        co_await std::move(write);
        // This throws after the store has finished, so "session changed" does not mean that the
        // map was left unwritten.
        if (!_alive(self, epoch))
            throw StateError(sessionChanged());
        co_return;
    }
    // Same split as in the read: a server without a usable store is an error, and only a session
    // without a server writes the demo map.
    if (_apiClient())
        throw StateError(noSecureStorage());
    _demoEntityDrafts() = std::move(map);
}

// ---- the public draft operations ------------------------------------------------------------------------

QCoro::Task<> ZidurezController::_clearAcknowledgedEntityDraft(QString kind, QString key, std::optional<Json> draft,
                                                               qint64 epoch) {
    // With no recorded draft there is nothing to compare the stored one with, so nothing is
    // removed.
    if (!draft || epoch != m_session.sessionEpoch)
        co_return;
    QPointer<ZidurezController> self(this);
    Json expected = *draft;
    // The step runs when its turn on the chain comes, which may be after the controller is gone.
    // `self` is therefore tested before the member call, and a dead controller yields a failing
    // task instead.
    auto step = m_drafts.entityDraftChain.run([this, self, kind, key, expected, epoch] {
        return self ? _clearDraftStep(kind, key, expected, epoch) : controllerGoneStep();
    });
    co_await std::move(step);
}

// Removes the memory copy and the stored copy independently, each only if its JSON text equals
// `draft`. An error from the store passes to the caller, and by then the memory copy has already
// been removed.
QCoro::Task<> ZidurezController::_clearDraftStep(QString kind, QString key, Json draft, qint64 epoch) {
    // The unsaved memory copy is read before the store: left in place once it equals the acknowledged
    // draft, it would reopen the form with input already applied (and a second submit would repeat
    // the write). It goes whatever the store says.
    if (m_session.user && epoch == m_session.sessionEpoch) {
        const QString memoryKey = _entityDraftMemoryKey(m_session.user->id(), kind, key);
        const auto unsaved = m_drafts.entityDraftMemory.constFind(memoryKey);
        if (unsaved != m_drafts.entityDraftMemory.cend() && jsonText(unsaved.value()) == jsonText(draft))
            m_drafts.entityDraftMemory.remove(memoryKey);
    }
    QPointer<ZidurezController> self(this);
    auto read = _readEntityDraftMap(epoch);
    Json drafts = co_await std::move(read);
    if (!_alive(self, epoch))
        co_return;
    const std::string slotKey = toStdString(storageKey(kind, key));
    const auto stored = drafts.find(slotKey);
    // A draft changed since the write was prepared belongs to a newer edit and stays.
    if (stored != drafts.end() && jsonText(*stored) == jsonText(draft)) {
        // The entry is erased from the local copy and the rest written back as a whole; when
        // nothing matched, the store is not written at all.
        drafts.erase(slotKey);
        auto write = _writeEntityDraftMap(std::move(drafts), epoch);
        co_await std::move(write);
    }
}

// ---- editor quarantine -------------------------------------------------------------------------------

void ZidurezController::_clearAcknowledgedTaskDrafts(const PendingOperation &operation, qint64 epoch) {
    if (!operation.isTask())
        return;
    const std::optional<Json> &formDrafts = operation.formDrafts();
    // Yields the form draft that the operation recorded for a kind, or none if it is absent or not
    // an object.
    const auto recorded = [&](const char *kind) -> std::optional<Json> {
        if (!formDrafts || !formDrafts->is_object())
            return std::nullopt;
        const auto entry = formDrafts->find(kind);
        if (entry == formDrafts->end() || !entry->is_object())
            return std::nullopt;
        return *entry;
    };
    const bool patched = operation.patch().is_object();
    // These two kinds depend only on a recorded draft. Tags and assignees below depend on the
    // patch having their field, and may pass on no draft, in which case the clear ends without
    // touching anything.
    for (const char *kind : {"task-date", "task-recurrence"}) {
        // Started, not awaited: the caller goes on at once, and the clears take their turns on the
        // draft chain.
        if (std::optional<Json> draft = recorded(kind))
            _start(_clearTaskDraftReporting(QString::fromLatin1(kind), operation.resourceId(), std::move(draft), epoch));
    }
    if (patched && operation.patch().contains("tagIds"))
        _start(_clearTaskDraftReporting(QStringLiteral("task-tags"), operation.resourceId(), recorded("task-tags"), epoch));
    if (patched && operation.patch().contains("assigneeUserIds"))
        _start(_clearTaskDraftReporting(QStringLiteral("task-assignees"), operation.resourceId(),
                                        recorded("task-assignees"), epoch));
}

// Catches whatever the clear throws, since the callers start this task without awaiting it and
// would not see an exception.
QCoro::Task<> ZidurezController::_clearTaskDraftReporting(QString kind, QString taskId, std::optional<Json> draft,
                                                          qint64 epoch) {
    QPointer<ZidurezController> self(this);
    try {
        auto clear = _clearAcknowledgedEntityDraft(kind, taskId, std::move(draft), epoch);
        co_await std::move(clear);
        co_return;
    } catch (...) {
    }
    // The write stays acknowledged; only the draft is left behind.
    if (_alive(self, epoch)) {
        // A changed session also arrives here as an exception, but _alive filters it out, so the
        // message appears only in the session whose draft could not be cleared.
        m_drafts.entityDraftError = tr("Couldn't update the local draft.");
        _notify();
    }
}

} // namespace zidurez
