// Entity form drafts (what a user typed into a form, kept per account until its write is confirmed)
// and the editor's private recovery drafts.

#include "app/core/errors.h"
#include "app/data/api_client.h"
#include "app/state/controller/controller_lookup.h"
#include "app/state/controller/zidurez_controller.h"

namespace zidurez {

namespace {

// One slot holds every form draft of a scope, as an object whose "drafts" member maps storageKey
// strings to entries. Changing a single draft therefore means reading and rewriting the whole map.
const QString kDraftSlot = QStringLiteral("entity-form-drafts");

QString sessionChanged() { return QStringLiteral("Sesión cambiada"); }
QString noSecureStorage() { return QStringLiteral("Almacenamiento seguro no disponible"); }

// A chain step whose controller is gone: the operation ends as a changed session.
template <typename T> QCoro::Task<T> controllerGone() {
    // The throw happens inside a coroutine because of the co_return below it, so the error is kept
    // in the returned task and surfaces where the task is awaited. Without a co_return this would
    // be an ordinary function throwing straight out of the lambda that calls it.
    throw StateError(sessionChanged());
    co_return T{};
}

QCoro::Task<> controllerGoneStep() {
    throw StateError(sessionChanged());
    co_return;
}

// The kinds accepted by _entityDraftAccess contain no colon, so the first colon always ends the
// kind even when the key has its own: "sprint" and "create:g1" give "sprint:create:g1".
QString storageKey(const QString &kind, const QString &key) { return kind + QLatin1Char(':') + key; }

// _entityDraftAccess relies on this list twice: to let a kind in, and, once the other kinds have
// returned, to treat the key as a task id. A new task kind has to be added here or its drafts are
// refused.
bool isTaskKind(const QString &kind) {
    return kind == QLatin1String("task-assignees") || kind == QLatin1String("task-tags") ||
           kind == QLatin1String("task-date") || kind == QLatin1String("task-recurrence") ||
           kind == QLatin1String("task-schedule");
}

} // namespace

// ---- keys and access -----------------------------------------------------------------------------

QString ZidurezController::_entityDraftMemoryKeyFor(const std::optional<QUrl> &origin, const QString &userId,
                                                    const QString &kind, const QString &key) {
    // Without a workspace origin, demo drafts get a fixed first part, so they can't share a key
    // with drafts of a real origin.
    QString originText = QStringLiteral("demo");
    if (origin) {
        // Only scheme, host and port remain, so two URLs of the same server that differ in path or
        // query lead to the same drafts.
        originText = origin->adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery |
                                      QUrl::RemoveFragment)
                         .toString();
    }
    // A NUL separates the parts because kinds and keys may hold colons and dashes. User u1 with
    // kind "group" and key "create" in the demo gives demo, u1, group, create joined by NULs.
    const QChar nul(0);
    return originText + nul + userId + nul + kind + nul + key;
}

QString ZidurezController::_entityDraftMemoryKey(const QString &userId, const QString &kind, const QString &key) const {
    return _entityDraftMemoryKeyFor(m_workspaceOrigin, userId, kind, key);
}

// ---- storage ---------------------------------------------------------------------------------------

Json &ZidurezController::_demoEntityDrafts() {
    // Indexing creates the user's entry on first use as JSON null, which the check below turns
    // into an object. The result refers into the map itself, so _writeEntityDraftMap can assign
    // through it.
    Json &drafts = m_drafts.demoEntityDrafts[m_session.user ? m_session.user->id() : QString()];
    if (!drafts.is_object())
        drafts = Json::object();
    return drafts;
}

// Yields the whole draft map, from the workspace store if there is one with a scope, else from the
// demo map when no API client exists. Any other combination throws, so callers can tell
// unavailable storage from an empty map.
QCoro::Task<Json> ZidurezController::_readEntityDraftMap(qint64 epoch) {
    if (epoch != m_session.sessionEpoch || !m_session.user)
        throw StateError(sessionChanged());
    const std::optional<WorkspaceScope> scope = _scope();
    if (m_workspaceStore && scope) {
        QPointer<ZidurezController> self(this);
        // The local shared pointer keeps the store alive while the read is suspended, even if the
        // controller is destroyed or drops its own pointer meanwhile.
        std::shared_ptr<WorkspaceStore> store = m_workspaceStore;
        auto read = store->read(*scope, kDraftSlot);
        const std::optional<Json> slot = co_await std::move(read);
        // During the wait the user may have signed out or the controller may be gone. Throwing
        // here keeps drafts read for the earlier session from reaching a step that would go on
        // with the new one.
        if (!_alive(self, epoch))
            throw StateError(sessionChanged());
        // A missing slot, or one whose "drafts" is not an object, counts as no drafts yet. The
        // next write then replaces it with a well-formed slot.
        if (slot && slot->is_object()) {
            const auto drafts = slot->find("drafts");
            if (drafts != slot->end() && drafts->is_object())
                co_return *drafts;
        }
        co_return Json::object();
    }
    // A copy: co_return would move out of the map itself and leave the demo without its drafts.
    if (!_apiClient())
        co_return Json(_demoEntityDrafts());
    throw StateError(noSecureStorage());
}

// Replaces the complete map, so the argument must be a freshly read map with one change applied.
// Two such read-change-write sequences interleaving would lose an entry, which is why the steps
// calling this are started through entityDraftChain.
QCoro::Task<> ZidurezController::_writeEntityDraftMap(Json map, qint64 epoch) {
    if (epoch != m_session.sessionEpoch || !m_session.user)
        throw StateError(sessionChanged());
    const std::optional<WorkspaceScope> scope = _scope();
    if (m_workspaceStore && scope) {
        QPointer<ZidurezController> self(this);
        std::shared_ptr<WorkspaceStore> store = m_workspaceStore;
        auto write = store->writeAtomic(*scope, kDraftSlot, Json{{"drafts", std::move(map)}});
        co_await std::move(write);
        // The write may already have landed when this throws; the error only says that the session
        // which asked for it is over.
        if (!_alive(self, epoch))
            throw StateError(sessionChanged());
        co_return;
    }
    // With an API client but no usable store the write fails loudly instead of falling into the
    // demo map, where a signed-in user's drafts don't belong.
    if (_apiClient())
        throw StateError(noSecureStorage());
    _demoEntityDrafts() = std::move(map);
}

// ---- the public draft operations ------------------------------------------------------------------------

QCoro::Task<> ZidurezController::_clearAcknowledgedEntityDraft(QString kind, QString key, std::optional<Json> draft,
                                                               qint64 epoch) {
    // Without the draft recorded for the write there is nothing to compare with, so the stored
    // draft stays untouched rather than being deleted blindly.
    if (!draft || epoch != m_session.sessionEpoch)
        co_return;
    QPointer<ZidurezController> self(this);
    Json expected = *draft;
    // The step can start after the controller is gone, so self is tested when the lambda runs, and
    // the captured this is only used after that test succeeds.
    auto step = m_drafts.entityDraftChain.run([this, self, kind, key, expected, epoch] {
        return self ? _clearDraftStep(kind, key, expected, epoch) : controllerGoneStep();
    });
    co_await std::move(step);
}

QCoro::Task<> ZidurezController::_clearDraftStep(QString kind, QString key, Json draft, qint64 epoch) {
    // The unsaved memory copy is read before the store: left in place once it equals the acknowledged
    // draft, it would reopen the form with input already applied (and a second submit would repeat
    // the write). It goes whatever the store says.
    if (m_session.user && epoch == m_session.sessionEpoch) {
        const QString memoryKey = _entityDraftMemoryKey(m_session.user->id(), kind, key);
        const auto unsaved = m_drafts.entityDraftMemory.constFind(memoryKey);
        // Drafts are compared by their JSON text. If the user typed on after the write was
        // prepared, the texts differ and the memory copy survives.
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
        drafts.erase(slotKey);
        // The map is written back only when an entry was really removed; a missing or newer draft
        // costs no write.
        auto write = _writeEntityDraftMap(std::move(drafts), epoch);
        co_await std::move(write);
    }
}

// ---- editor quarantine -------------------------------------------------------------------------------

void ZidurezController::_clearAcknowledgedTaskDrafts(const PendingOperation &operation, qint64 epoch) {
    if (!operation.isTask())
        return;
    const std::optional<Json> &formDrafts = operation.formDrafts();
    // Looks up the draft saved with the operation for one kind. Anything but a JSON object counts
    // as not recorded, which makes the clear do nothing.
    const auto recorded = [&](const char *kind) -> std::optional<Json> {
        if (!formDrafts || !formDrafts->is_object())
            return std::nullopt;
        const auto entry = formDrafts->find(kind);
        if (entry == formDrafts->end() || !entry->is_object())
            return std::nullopt;
        return *entry;
    };
    const bool patched = operation.patch().is_object();
    // Date and recurrence drafts go whenever the operation recorded them, while tags and assignees
    // also need their field in the patch. A patch with only "tagIds" and recorded drafts for date,
    // tags and assignees clears date and tags and leaves assignees.
    for (const char *kind : {"task-date", "task-recurrence"}) {
        if (std::optional<Json> draft = recorded(kind))
            _start(_clearTaskDraftReporting(QString::fromLatin1(kind), operation.resourceId(), std::move(draft), epoch));
    }
    if (patched && operation.patch().contains("tagIds"))
        _start(_clearTaskDraftReporting(QStringLiteral("task-tags"), operation.resourceId(), recorded("task-tags"), epoch));
    if (patched && operation.patch().contains("assigneeUserIds"))
        _start(_clearTaskDraftReporting(QStringLiteral("task-assignees"), operation.resourceId(),
                                        recorded("task-assignees"), epoch));
}

// Wraps the clear so that no exception leaves a task nobody awaits; a failure becomes
// entityDraftError instead.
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
        m_drafts.entityDraftError = tr("Couldn't update the local draft.");
        _notify();
    }
}

// Decides whether the current user may hold a draft for this kind and key. It runs before an
// operation is queued and again inside most steps, because rights and loaded data can change while
// they wait.
bool ZidurezController::_entityDraftAccess(const QString &kind, const QString &key) const {
    if (!m_session.user || m_realtime.accessChangePending)
        return false;
    static const QStringList kinds = {QStringLiteral("group"), QStringLiteral("sprint"), QStringLiteral("document")};
    if ((!kinds.contains(kind) && !isTaskKind(kind)) || key.isEmpty())
        return false;
    // Must come before the prefix checks and the id lookups, since "create" is not an id. Sprints
    // are refused here because a sprint draft has to name its group, as in "create:g1".
    if (key == QLatin1String("create"))
        return kind == QLatin1String("group") || kind == QLatin1String("document");

    const QString columnPrefix = QStringLiteral("create:column:");
    if (key.startsWith(columnPrefix)) {
        if (kind != QLatin1String("group"))
            return false;
        bool integer = false;
        // The rest must parse as a whole number: "create:column:3" passes, "create:column:" and
        // "create:column:x" don't.
        key.mid(columnPrefix.size()).toLongLong(&integer);
        return integer;
    }
    const QString relativePrefix = QStringLiteral("create:relative:");
    if (key.startsWith(relativePrefix)) {
        if (kind != QLatin1String("group"))
            return false;
        const QString rest = key.mid(relativePrefix.size());
        // Splitting at the last colon leaves any earlier colon in the anchor id.
        // "create:relative:g1:right" gives rest "g1:right", colon 2, anchor "g1" and side "right";
        // a colon at 0 would mean an empty anchor and is refused.
        const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
        if (colon <= 0)
            return false;
        const QString anchor = rest.left(colon);
        const QString side = rest.mid(colon + 1);
        if (side != QLatin1String("right") && side != QLatin1String("below"))
            return false;
        if (!canCreateGroup() || !canEditGroup(anchor))
            return false;
        // The anchor must also be among the loaded groups and not archived; an unknown archived
        // state counts as not archived.
        for (const TaskGroup &group : m_data.groups) {
            if (group.id() == anchor)
                return !group.archived().value_or(false);
        }
        return false;
    }
    const QString groupPrefix = QStringLiteral("create:group:");
    if (key.startsWith(groupPrefix)) {
        if (kind != QLatin1String("document"))
            return false;
        const QString groupId = key.mid(groupPrefix.size());
        for (const TaskGroup &group : m_data.groups) {
            // A document draft inside a group is open only to that group's owner; the right to
            // edit the group is not enough.
            if (group.id() == groupId)
                return group.userId() == m_session.user->id();
        }
        return false;
    }
    // The longer "create:" forms have all returned by now, so what follows the seven characters is
    // a group id. Moving this check above them would treat "column:3" as one.
    if (key.startsWith(QLatin1String("create:")))
        return kind == QLatin1String("sprint") && canEditGroup(key.mid(7));

    if (kind == QLatin1String("group"))
        return canEditGroup(key);
    if (kind == QLatin1String("sprint"))
        return _canEditSprintAccess(key);
    if (kind == QLatin1String("document"))
        return canEditDocument(key);
    // Only task kinds are left, so the key is a task id; a task that isn't loaded gives no access.
    const std::optional<TaskItem> task = copyById(m_data.tasks, key);
    if (!task)
        return false;
    if (kind == QLatin1String("task-tags"))
        return canEditTaskTags(*task);
    if (kind == QLatin1String("task-assignees"))
        return canAssignTask(*task);
    // Date, recurrence and schedule drafts share the general right to edit the task, while tags
    // and assignees have their own above.
    return canEditTask(*task);
}

// Returns true only if the draft is stored and the session and access still hold afterwards. False
// does not prove that nothing was written: access lost during the write gives false with the entry
// already in place.
QCoro::Task<bool> ZidurezController::saveEntityFormDraft(QString kind, QString key, Json fields, Json base) {
    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    if (!_entityDraftAccess(kind, key))
        co_return false;
    const QString userId = m_session.user->id();
    // The key is fixed before any wait, so a copy put in memory after an account switch is still
    // filed under the user who typed it.
    const QString memoryKey = _entityDraftMemoryKey(userId, kind, key);
    // An error is shown only to the same user in the same session; someone who signed in meanwhile
    // must not see it.
    const auto failed = [&] {
        if (self && _alive(self, epoch) && m_session.user && m_session.user->id() == userId) {
            m_drafts.entityDraftError = tr("Couldn't save the local draft.");
            m_session.errorMessage = m_drafts.entityDraftError;
            _notify();
        }
    };
    if (!fields.is_object() || !base.is_object()) {
        failed();
        co_return false;
    }
    Json entry = {{"fields", std::move(fields)}, {"base", std::move(base)}};
    try {
        // The lambda copies entry, leaving the original for the memory fallback below. The step
        // takes its arguments by value, so its coroutine frame owns them once the lambda is gone.
        auto step = m_drafts.entityDraftChain.run([this, self, kind, key, entry, memoryKey, epoch] {
            return self ? _saveDraftStep(kind, key, entry, memoryKey, epoch) : controllerGone<bool>();
        });
        const bool stored = co_await std::move(step);
        co_return stored;
    } catch (...) {
        // What could not be stored stays in memory so the form still finds it.
        if (self)
            m_drafts.entityDraftMemory.insert(memoryKey, entry);
    }
    failed();
    co_return false;
}

QCoro::Task<bool> ZidurezController::_saveDraftStep(QString kind, QString key, Json entry, QString memoryKey,
                                                    qint64 epoch) {
    QPointer<ZidurezController> self(this);
    auto read = _readEntityDraftMap(epoch);
    Json drafts = co_await std::move(read);
    drafts[toStdString(storageKey(kind, key))] = std::move(entry);
    auto write = _writeEntityDraftMap(std::move(drafts), epoch);
    co_await std::move(write);
    if (!self)
        throw StateError(sessionChanged());
    // Removed only after the write succeeded. _readDraftStep prefers the memory copy, so an old
    // one left here would hide the draft just stored.
    m_drafts.entityDraftMemory.remove(memoryKey);
    co_return _alive(self, epoch) && _entityDraftAccess(kind, key);
}

// Yields nullopt for refused access or no draft, and throws when the storage or the session fails.
// Reading through the same chain as the saves places it behind those already queued.
QCoro::Task<std::optional<Json>> ZidurezController::getEntityFormDraftOrThrow(QString kind, QString key) {
    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    if (!_entityDraftAccess(kind, key))
        co_return std::nullopt;
    const QString memoryKey = _entityDraftMemoryKey(m_session.user->id(), kind, key);
    auto step = m_drafts.entityDraftChain.run([this, self, kind, key, memoryKey, epoch] {
        return self ? _readDraftStep(kind, key, memoryKey, epoch) : controllerGone<std::optional<Json>>();
    });
    std::optional<Json> draft = co_await std::move(step);
    co_return draft;
}

QCoro::Task<std::optional<Json>> ZidurezController::_readDraftStep(QString kind, QString key, QString memoryKey,
                                                                   qint64 epoch) {
    QPointer<ZidurezController> self(this);
    // Time may have passed in the queue since the caller checked, so session and access are tested
    // again before even the memory copy is handed out.
    if (epoch != m_session.sessionEpoch || !_entityDraftAccess(kind, key))
        co_return std::nullopt;
    // A draft that could not be stored is newer than whatever the store holds.
    if (const auto unsaved = m_drafts.entityDraftMemory.constFind(memoryKey); unsaved != m_drafts.entityDraftMemory.cend())
        co_return Json(unsaved.value());
    auto read = _readEntityDraftMap(epoch);
    const Json drafts = co_await std::move(read);
    if (!_alive(self, epoch) || !_entityDraftAccess(kind, key))
        co_return std::nullopt;
    const auto entry = drafts.find(toStdString(storageKey(kind, key)));
    if (entry == drafts.end() || !entry->is_object())
        co_return std::nullopt;
    co_return Json(*entry);
}

// The variant that doesn't throw: nullopt covers both no draft and a failed read. Within a live
// session entityDraftError tells them apart, which is why it is reset first.
QCoro::Task<std::optional<Json>> ZidurezController::getEntityFormDraft(QString kind, QString key) {
    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    m_drafts.entityDraftError.reset();
    try {
        auto read = getEntityFormDraftOrThrow(kind, key);
        std::optional<Json> draft = co_await std::move(read);
        co_return draft;
    } catch (...) {
    }
    if (_alive(self, epoch)) {
        m_drafts.entityDraftError = tr("Couldn't read the local draft.");
        m_session.errorMessage = m_drafts.entityDraftError;
        _notify();
    }
    co_return std::nullopt;
}

QCoro::Task<bool> ZidurezController::discardEntityFormDraft(QString kind, QString key) {
    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    if (!_entityDraftAccess(kind, key))
        co_return false;
    const QString memoryKey = _entityDraftMemoryKey(m_session.user->id(), kind, key);
    try {
        auto step = m_drafts.entityDraftChain.run([this, self, kind, key, memoryKey, epoch] {
            return self ? _discardDraftStep(kind, key, memoryKey, epoch) : controllerGone<bool>();
        });
        const bool done = co_await std::move(step);
        co_return done;
    } catch (...) {
    }
    if (_alive(self, epoch)) {
        // A memory copy is not tied to the store: discarding must remove it even when the store
        // cannot be reached, or the form would reopen with it forever.
        m_drafts.entityDraftMemory.remove(memoryKey);
        m_drafts.entityDraftError = tr("Couldn't discard the local draft.");
        m_session.errorMessage = m_drafts.entityDraftError;
        _notify();
    }
    co_return false;
}

// Memory copy and stored entry go together, the memory copy only after the write. Erasing a key
// that isn't there changes nothing, so discarding twice still returns true.
QCoro::Task<bool> ZidurezController::_discardDraftStep(QString kind, QString key, QString memoryKey, qint64 epoch) {
    QPointer<ZidurezController> self(this);
    auto read = _readEntityDraftMap(epoch);
    Json drafts = co_await std::move(read);
    if (!_alive(self, epoch) || !_entityDraftAccess(kind, key))
        co_return false;
    drafts.erase(toStdString(storageKey(kind, key)));
    auto write = _writeEntityDraftMap(std::move(drafts), epoch);
    co_await std::move(write);
    if (!self)
        throw StateError(sessionChanged());
    m_drafts.entityDraftMemory.remove(memoryKey);
    co_return true;
}

// Saves a schedule draft only if the stored one still equals expected. A mismatch returns false
// with no error set, while a storage failure also sets entityDraftError; unlike
// saveEntityFormDraft, a failed entry is not kept in memory.
QCoro::Task<bool> ZidurezController::compareAndSaveEntityFormDraft(QString taskId, Json base,
                                                                   std::optional<Json> expected, Json fields) {
    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    const QString kind = QStringLiteral("task-schedule");
    if (!_entityDraftAccess(kind, taskId))
        co_return false;
    const QString memoryKey = _entityDraftMemoryKey(m_session.user->id(), kind, taskId);
    Json entry = {{"fields", std::move(fields)}, {"base", std::move(base)}};
    try {
        auto step = m_drafts.entityDraftChain.run([this, self, taskId, entry, expected, memoryKey, epoch] {
            return self ? _compareAndSaveDraftStep(taskId, entry, expected, memoryKey, epoch) : controllerGone<bool>();
        });
        const bool stored = co_await std::move(step);
        co_return stored;
    } catch (...) {
    }
    if (_alive(self, epoch)) {
        m_drafts.entityDraftError = tr("Couldn't save the local draft.");
        _notify();
    }
    co_return false;
}

QCoro::Task<bool> ZidurezController::_compareAndSaveDraftStep(QString taskId, Json entry, std::optional<Json> expected,
                                                              QString memoryKey, qint64 epoch) {
    QPointer<ZidurezController> self(this);
    const QString kind = QStringLiteral("task-schedule");
    auto read = _readEntityDraftMap(epoch);
    Json drafts = co_await std::move(read);
    if (!_alive(self, epoch) || !_entityDraftAccess(kind, taskId))
        co_return false;
    const std::string slotKey = toStdString(storageKey(kind, taskId));
    const auto stored = drafts.find(slotKey);
    // A missing entry becomes JSON null, as does an empty expected, so both give the same text.
    // Expecting nothing with nothing stored saves; expecting nothing while a draft exists returns
    // false and leaves that draft alone.
    const Json current = stored == drafts.end() ? Json() : *stored;
    if (jsonText(current) != jsonText(expected.value_or(Json())))
        co_return false;
    drafts[slotKey] = std::move(entry);
    auto write = _writeEntityDraftMap(std::move(drafts), epoch);
    co_await std::move(write);
    if (!self)
        throw StateError(sessionChanged());
    m_drafts.entityDraftMemory.remove(memoryKey);
    co_return _alive(self, epoch) && _entityDraftAccess(kind, taskId);
}

bool ZidurezController::canAccessEditorQuarantine(const QString &kind, const QString &id) const {
    if (kind == QLatin1String("document"))
        return canEditDocument(id);
    if (kind == QLatin1String("task")) {
        const std::optional<TaskItem> task = copyById(m_data.tasks, id);
        return task && canEditTask(*task);
    }
    return false;
}

// Builds a short-lived store bound to the present user and session. Task windows get none, nor
// does a controller without store, scope or user.
std::optional<EditorQuarantineStore> ZidurezController::_editorQuarantineStore() {
    const std::optional<WorkspaceScope> scope = _scope();
    if (!m_workspaceStore || !scope || !m_session.user || _isTaskWindow())
        return std::nullopt;
    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    const QString userId = m_session.user->id();
    // Evaluated whenever the store asks, not just now, so a store held across a sign-out sees that
    // its session has ended. The self test comes first because the controller may be destroyed by
    // then.
    auto isCurrent = [self, epoch, userId] {
        return self && !self->m_session.disposed && self->m_session.sessionEpoch == epoch && self->m_session.user &&
               self->m_session.user->id() == userId;
    };
    auto mayAccess = [self](const QString &kind, const QString &id) {
        return self && self->canAccessEditorQuarantine(kind, id);
    };
    // The chains are looked up by workspace store because each call builds a new
    // EditorQuarantineStore; chains of its own would not order it against the others.
    return EditorQuarantineStore(m_workspaceStore, *scope, std::move(isCurrent), std::move(mayAccess),
                                 m_contentArea.quarantineChains.forStore(m_workspaceStore));
}

QCoro::Task<std::optional<EditorQuarantine>> ZidurezController::readEditorQuarantineOrThrow(QString kind, QString id) {
    std::optional<EditorQuarantineStore> store = _editorQuarantineStore();
    // Throws instead of returning nullopt, so a caller can't mistake unavailable storage for the
    // absence of a recovery draft.
    if (!store)
        throw StateError(QStringLiteral("Almacenamiento privado no disponible"));
    auto read = store->read(kind, id);
    std::optional<EditorQuarantine> record = co_await std::move(read);
    co_return record;
}

// Returns the version of the saved record, or nullopt on failure. Missing storage is reported at
// once, a failed save only if the session that asked for it is still running.
QCoro::Task<std::optional<qint64>> ZidurezController::saveEditorQuarantine(QString kind, QString id, QString html) {
    std::optional<EditorQuarantineStore> store = _editorQuarantineStore();
    if (!store) {
        m_sync.syncError = tr("Couldn't save the private draft.");
        _notify();
        co_return std::nullopt;
    }
    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    try {
        auto save = store->save(kind, id, html);
        const qint64 version = co_await std::move(save);
        co_return version;
    } catch (...) {
    }
    if (_alive(self, epoch)) {
        m_sync.syncError = tr("Couldn't save the private draft.");
        _notify();
    }
    co_return std::nullopt;
}

// False means either that the store removed nothing or that it was unavailable or failed; no error
// text is set in any of these cases.
QCoro::Task<bool> ZidurezController::discardEditorQuarantine(QString kind, QString id, qint64 version) {
    std::optional<EditorQuarantineStore> store = _editorQuarantineStore();
    if (!store)
        co_return false;
    try {
        auto discard = store->discard(kind, id, version);
        const bool removed = co_await std::move(discard);
        co_return removed;
    } catch (...) {
        co_return false;
    }
}

} // namespace zidurez
