// Document fields and content saves: edits of one document are shown at once, gathered while a
// write is under way and sent in batches, one drain per document; content saves go through the queue.

#include "app/data/durable_queue.h"
#include "app/data/repository.h"
#include "app/models/json_read.h"
#include "app/state/controller_errors.h"
#include "app/state/zidurez_controller.h"

#include <QCoreApplication>

namespace zidurez {

namespace {

// Key order of the document form kept in queued creations.
constexpr const char *kDocJsonKeys[] = {"id",        "userId",        "title",      "content",      "contentRevision",
                                        "status",    "urgency",       "customStatusId", "updatedAt", "createdAt",
                                        "isFavorite", "skipWorkflowCheck", "isBlocked", "blockingReason", "tagIds",
                                        "linkedTaskIds", "linkedGroupIds"};

// Hands back a copy, so the result stays usable after m_data.documents is replaced, as
// _settleDocumentFields needs when it repaints.
std::optional<TaskDocument> findDocument(const SharedList<TaskDocument> &documents, const QString &id) {
    for (const TaskDocument &document : documents) {
        if (document.id() == id)
            return document;
    }
    return std::nullopt;
}

// Without a signed-in user the answer is false for any owner id.
bool isOwnedBy(const std::optional<ZidurezUser> &user, const QString &ownerId) {
    return user && user->id() == ownerId;
}

} // namespace

// ---- JSON forms ----------------------------------------------------------------------------------

Json ZidurezController::_documentRaw(const TaskDocument &document) {
    // The record's own map already has the fixed key order that copies are compared by.
    return document.toJson();
}

// A key the record lacks is left out, not written as null, and a key outside kDocJsonKeys is
// dropped even when the record has it.
Json ZidurezController::_docJson(const TaskDocument &document) {
    const Json raw = document.toJson();
    Json out = Json::object();
    for (const char *key : kDocJsonKeys) {
        if (raw.contains(key))
            out[key] = raw[key];
    }
    return out;
}

// Lays the unsaved edits of this document over the given copy. With {"title": "A", "status": "x"}
// in flight and {"title": "B"} pending, the result has title "B" and status "x"; the stored edits
// themselves are not touched.
TaskDocument ZidurezController::_withDocumentEdits(const TaskDocument &document) const {
    const auto it = m_content.documentEdits.find(document.id());
    // Edits recorded under another session epoch belong to an earlier session and must not show up
    // in this one.
    if (it == m_content.documentEdits.end() || !*it || (*it)->epoch != m_session.sessionEpoch)
        return document;
    // In-flight values go in first and pending ones second, because a pending value is the newer
    // one and has to win for a field found in both.
    Json overlay = (*it)->inFlight.is_object() ? (*it)->inFlight : Json::object();
    if ((*it)->pending.is_object()) {
        for (auto entry = (*it)->pending.begin(); entry != (*it)->pending.end(); ++entry)
            overlay[entry.key()] = entry.value();
    }
    if (overlay.empty())
        return document;
    Json raw = _documentRaw(document);
    for (auto entry = overlay.begin(); entry != overlay.end(); ++entry)
        raw[entry.key()] = entry.value();
    try {
        return TaskDocument::fromJson(raw);
    } catch (const std::exception &) {
        // An edit that no longer reads as a document leaves the server's copy shown.
        return document;
    }
}

// ---- permissions -----------------------------------------------------------------------------------

bool ZidurezController::_ownDocumentGroups(const std::optional<QStringList> &ids) const {
    // No list at all passes even without a user, while an empty list passes only when somebody is
    // signed in: the loop below then has nothing to refuse.
    if (!ids)
        return true;
    if (!m_session.user)
        return false;
    for (const QString &id : *ids) {
        // Stays false when the id matches no known group, so an unknown group is refused just like
        // one owned by somebody else.
        bool owned = false;
        for (const TaskGroup &group : m_data.groups) {
            if (group.id() == id) {
                owned = group.userId() == m_session.user->id();
                break;
            }
        }
        if (!owned)
            return false;
    }
    return true;
}

// Support is assumed while a server's capabilities are still loading; once they have loaded
// without it, the answer turns to false. Demo mode always passes, and with neither demo mode nor a
// server only the capability flag counts.
bool ZidurezController::_structureCas() const {
    if (_demoMode() || m_access.entityMutationSupported)
        return true;
    if (_apiClient())
        return !m_access.capabilitiesLoaded;
    return false;
}

// Stricter than canCreateGroup: a metadata change is refused while offline, during a refresh and
// while an access change is pending, even if a queue exists.
bool ZidurezController::canMutateEntityMetadata() const {
    return m_session.user && !m_realtime.accessChangePending && !m_sync.offline && !m_sync.refreshing &&
           _structureCas();
}

bool ZidurezController::canCreateGroup() const {
    if (!m_session.user || m_realtime.accessChangePending)
        return false;
    // With a queue and a server a creation is made locally first, so it needs neither a connection
    // nor a quiet moment.
    if (m_sync.queue && _apiClient())
        return true;
    // Without both a queue and a server the creation cannot wait for later, so it needs a
    // connection and no refresh under way.
    return !m_sync.offline && !m_sync.refreshing;
}

// A refusal shaped like an action: it sets the message, notifies and answers false, so
// _reorderGroupStep can return its result as if a write had failed.
QCoro::Task<bool> ZidurezController::_structureDenied() {
    m_session.errorMessage = tr("Permission or data for this action hasn't been confirmed.");
    _notify();
    co_return false;
}

QCoro::Task<bool> ZidurezController::_structureAction(QString action, QString method, QString path, Json body,
                                                      StructureActionOptions options) {
    // The local shared pointer keeps the extensions alive until the awaited action ends, even if
    // m_services lets go of them meanwhile. Without extensions the answer is false and no error
    // message is set.
    std::shared_ptr<ControllerExtensions> extensions = m_services.extensions;
    if (!extensions)
        co_return false;
    auto write = extensions->structureAction(std::move(action), std::move(method), std::move(path), std::move(body),
                                             std::move(options.updatedAt), options.mergeDocumentResult);
    co_return co_await std::move(write);
}

// ---- field edits -----------------------------------------------------------------------------------

void ZidurezController::_paintDocumentFields(const QString &id, const Json &changes) {
    // Builds a complete new list with only the matching document rebuilt from its changed JSON. An
    // id that matches nothing still replaces the list, raises the revision and notifies.
    std::vector<TaskDocument> documents;
    documents.reserve(m_data.documents.size());
    for (const TaskDocument &document : m_data.documents) {
        if (document.id() != id) {
            documents.push_back(document);
            continue;
        }
        Json raw = _documentRaw(document);
        for (auto entry = changes.begin(); entry != changes.end(); ++entry)
            raw[entry.key()] = entry.value();
        try {
            documents.push_back(TaskDocument::fromJson(raw));
        } catch (const std::exception &) {
            // A value the record cannot hold is not shown; the write decides.
            documents.push_back(document);
        }
    }
    // List and revision are both in place before _notify, so a listener never sees the new
    // documents with the old revision.
    m_data.documents = SharedList<TaskDocument>(std::move(documents));
    ++m_data.localRevision;
    _notify();
}

namespace {

// Waiters that were already answered are skipped, which keeps each completion to a single answer.
void answerAll(std::vector<SharedCompletion<bool>> &waiters, bool ok) {
    for (SharedCompletion<bool> &waiter : waiters) {
        if (!waiter.isCompleted())
            waiter.complete(ok);
    }
}

} // namespace

// Closes one sent batch field by field. `base` holds the value a field falls back to if its write
// fails. Say title went from "A" to "B" (sent) and then to "C" (pending): success moves the base
// to "B", failure leaves it at "A", and "C" stays shown either way. With no newer edit the base
// entry is dropped, and a failure puts "A" back.
void ZidurezController::_settleDocumentFields(const QString &id, DocumentEdits &edits, const Json &batch, bool ok) {
    const std::optional<TaskDocument> shown = findDocument(m_data.documents, id);
    const Json current = shown ? _documentRaw(*shown) : Json::object();
    Json restore = Json::object();
    for (auto entry = batch.begin(); entry != batch.end(); ++entry) {
        const std::string &key = entry.key();
        const bool newer = edits.pending.contains(key);
        if (ok) {
            if (newer)
                edits.base[key] = entry.value();
            else
                edits.base.erase(key);
            continue;
        }
        if (newer)
            continue;
        // Read before the erase on the next line, which would lose it. A field without a base
        // entry falls back to null.
        const Json before = edits.base.contains(key) ? edits.base[key] : Json();
        edits.base.erase(key);
        const Json now = current.contains(key) ? current[key] : Json();
        // A field changed by someone else since it was sent keeps that change.
        if (jsonText(now) == jsonText(entry.value()))
            restore[key] = before;
    }
    // An empty restore is skipped because painting would raise the revision and notify for no
    // change.
    if (!restore.empty())
        _paintDocumentFields(id, restore);
}

// Returns at once when there is nothing to wait for; otherwise `mustWait` is asked again on every
// `changed` signal. The wait also ends by time limit or destruction, so returning does not prove
// that the condition has cleared: a caller that depends on it has to check again.
QCoro::Task<> ZidurezController::_waitTextTurn(std::function<bool()> mustWait) {
    if (m_session.disposed || !mustWait())
        co_return;
    QPointer<ZidurezController> self(this);
    SharedCompletion<void> turn;
    // The signal, the timer and the destruction can each call this; the first completes the turn
    // and later calls do nothing.
    auto release = [turn]() mutable {
        if (!turn.isCompleted())
            turn.complete();
    };
    const QMetaObject::Connection listener = connect(this, &ZidurezController::changed, this, [mustWait, release]() mutable {
        if (!mustWait())
            release();
    });
    // Bounds the wait to 20 seconds, for a condition that never clears or clears without a
    // `changed` signal.
    std::unique_ptr<TimerHandle> limit = m_clock->singleShot(std::chrono::seconds(20), release);
    // Destroying the controller ends the wait too, so nothing hangs on a controller that is gone.
    const QMetaObject::Connection gone = connect(this, &QObject::destroyed, [release]() mutable { release(); });
    try {
        co_await turn;
    } catch (...) {
        limit.reset();
        disconnect(listener);
        disconnect(gone);
        throw;
    }
    limit.reset();
    disconnect(gone);
    // `self` is tested first because m_session cannot be read once the controller is destroyed;
    // its connections are gone by then anyway.
    if (self && !m_session.disposed)
        disconnect(listener);
}

// ---- content saves -----------------------------------------------------------------------------------

} // namespace zidurez
