// Document fields and content saves: edits of one document are shown at once, gathered while a
// write is under way and sent in batches, one drain per document; content saves go through the queue.

#include "app/data/durable_queue.h"
#include "app/data/repository.h"
#include "app/models/json_read.h"
#include "app/state/controller/controller_errors.h"
#include "app/state/controller/controller_lookup.h"
#include "app/state/controller/zidurez_controller.h"

#include <QCoreApplication>

namespace zidurez {

namespace {

// Key order of the document form kept in queued creations.
constexpr const char *kDocJsonKeys[] = {"id",        "userId",        "title",      "content",      "contentRevision",
                                        "status",    "urgency",       "customStatusId", "updatedAt", "createdAt",
                                        "isFavorite", "skipWorkflowCheck", "isBlocked", "blockingReason", "tagIds",
                                        "linkedTaskIds", "linkedGroupIds"};

// Without a signed-in user nothing counts as owned, even when the owner id is empty.
bool isOwnedBy(const std::optional<ZidurezUser> &user, const QString &ownerId) {
    return user && user->id() == ownerId;
}

} // namespace

// ---- JSON forms ----------------------------------------------------------------------------------

Json ZidurezController::_documentRaw(const TaskDocument &document) {
    // The record's own map already has the fixed key order that copies are compared by.
    return document.toJson();
}

// Keeps only the listed keys. A key the record does not give is left out rather than written as
// null.
Json ZidurezController::_docJson(const TaskDocument &document) {
    const Json raw = document.toJson();
    Json out = Json::object();
    for (const char *key : kDocJsonKeys) {
        if (raw.contains(key))
            out[key] = raw[key];
    }
    return out;
}

// Lays the unsaved field edits over a copy of the document, so that a fresh server copy does not
// hide them. Edits from an earlier session are ignored.
TaskDocument ZidurezController::_withDocumentEdits(const TaskDocument &document) const {
    const auto it = m_content.documentEdits.find(document.id());
    if (it == m_content.documentEdits.end() || !*it || (*it)->epoch != m_session.sessionEpoch)
        return document;
    // Pending values go over those in flight because they are newer. With title "A" and status
    // "low" in flight and title "B" pending, the result has title "B" and status "low".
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
    // No list means the groups are not being changed, so there is nothing to check. An empty list
    // passes as well, but only with a signed-in user.
    if (!ids)
        return true;
    if (!m_session.user)
        return false;
    for (const QString &id : *ids) {
        // A group that is not in the local list counts as not owned, and one such id refuses the
        // whole list.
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

bool ZidurezController::canMutateEntityMetadata() const {
    return m_session.user && !m_realtime.accessChangePending && !m_sync.offline && !m_sync.refreshing &&
           _structureCas();
}

// ---- field edits -----------------------------------------------------------------------------------

void ZidurezController::_paintDocumentFields(const QString &id, const Json &changes) {
    // The list is built anew and swapped in whole, with the order kept. An id that is not listed
    // changes no document.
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
    m_data.documents = SharedList<TaskDocument>(std::move(documents));
    ++m_data.localRevision;
    _notify();
}

namespace {

} // namespace

// Ends one batch field by field. The base holds the value to fall back to if a write fails. On
// success it moves forward or is dropped, on failure the old value is put back on screen unless
// something newer stands there.
void ZidurezController::_settleDocumentFields(const QString &id, DocumentEdits &edits, const Json &batch, bool ok) {
    const std::optional<TaskDocument> shown = copyById(m_data.documents, id);
    const Json current = shown ? _documentRaw(*shown) : Json::object();
    Json restore = Json::object();
    for (auto entry = batch.begin(); entry != batch.end(); ++entry) {
        const std::string &key = entry.key();
        // The user changed this field again while the batch was being written, so that later value
        // is still to be sent.
        const bool newer = edits.pending.contains(key);
        if (ok) {
            // The value just accepted becomes the fallback for the newer edit. With base "A", "B"
            // sent and "C" pending, success makes the base "B", so a later refusal of "C" returns
            // to "B".
            if (newer)
                edits.base[key] = entry.value();
            else
                edits.base.erase(key);
            continue;
        }
        // After a failure the newer edit stays shown and the base stays as it was. In the same
        // example "C" remains visible and "A" is still the fallback.
        if (newer)
            continue;
        // Read before the erase below, which would lose it. Null stands for a field the document
        // did not have.
        const Json before = edits.base.contains(key) ? edits.base[key] : Json();
        edits.base.erase(key);
        const Json now = current.contains(key) ? current[key] : Json();
        // A field changed by someone else since it was sent keeps that change.
        if (jsonText(now) == jsonText(entry.value()))
            restore[key] = before;
    }
    // Painted once after the loop, so several restored fields cause a single notification.
    if (!restore.empty())
        _paintDocumentFields(id, restore);
}

// Waits until mustWait turns false, checked at each changed signal, but at most 20 seconds.
// Returning is no promise that the condition has cleared or that the controller still exists, so
// callers have to check both for themselves.
QCoro::Task<> ZidurezController::_waitTextTurn(std::function<bool()> mustWait) {
    if (m_session.disposed || !mustWait())
        co_return;
    QPointer<ZidurezController> self(this);
    SharedCompletion<void> turn;
    // The signal, the timer and the destruction of the controller can each call this, so the turn
    // is completed only by the first of them.
    auto release = [turn]() mutable {
        if (!turn.isCompleted())
            turn.complete();
    };
    const QMetaObject::Connection listener = connect(this, &ZidurezController::changed, this, [mustWait, release]() mutable {
        if (!mustWait())
            release();
    });
    // The handle has to live until the wait is over. Without this limit a state that never clears
    // would hold the caller for good.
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
    // self is tested first because m_session is a member and cannot be read once the controller is
    // gone. In that case Qt has already removed the connection along with its sender.
    if (self && !m_session.disposed)
        disconnect(listener);
}

// ---- content saves -----------------------------------------------------------------------------------

bool ZidurezController::canEditDocument(const QString &id) const {
    // Being offline does not refuse an edit here, unlike in canDeleteDocument, so enqueueDocument
    // can still store content without a connection.
    if (m_realtime.accessChangePending)
        return false;
    if (m_access.revokedDocumentIds.contains(id))
        return false;
    // Once capabilities are loaded they alone decide, and a missing or non-boolean value means no.
    // The role and ownership checks below serve only until then.
    if (m_access.capabilitiesLoaded) {
        const Json capability = m_access.documentCapabilities.value(id, Json::object());
        const Json *canEdit = jsonread::find(capability, "canEdit");
        return canEdit && canEdit->is_boolean() && canEdit->get<bool>();
    }
    if (!m_session.user)
        return false;
    if (_apiClient())
        return _roleCanEdit(_localDocumentRole(id));
    // Without an API client only a listed document of the user's own can be edited.
    for (const TaskDocument &document : m_data.documents) {
        if (document.id() == id && document.userId() == m_session.user->id())
            return true;
    }
    return false;
}

bool ZidurezController::documentTagsCanRead(const QString &kind, const QString &id) const {
    if (m_realtime.accessChangePending)
        return false;
    // Any kind other than "group" is treated as a document.
    const bool group = kind == u"group";
    if (group ? m_access.revokedGroupIds.contains(id) : m_access.revokedDocumentIds.contains(id))
        return false;
    // An entry for the id is enough to read, whatever it says about editing. Before capabilities
    // are loaded, everything not revoked is readable.
    if (m_access.capabilitiesLoaded)
        return group ? m_access.groupCapabilities.contains(id) : m_access.documentCapabilities.contains(id);
    return true;
}

// Sends the patch at once as its own write. Nothing is painted, gathered or restored here, which
// is what updateDocumentFields adds.
QCoro::Task<bool> ZidurezController::writeDocumentMetadata(TaskDocument document, DocumentPatch patch) {
    auto write = _documentMetadataWrite(std::move(document), std::move(patch));
    co_return co_await std::move(write);
}

QString ZidurezController::_localDocumentRole(const QString &id) const {
    const std::optional<TaskDocument> document = copyById(m_data.documents, id);
    // An id missing from the list gets the role "none" rather than a guess from its name.
    if (!document)
        return QStringLiteral("none");
    LocalRoleScope scope;
    scope.linkedGroupIds = document->linkedGroupIds();
    return _localRole(QStringLiteral("document"), id, document->userId(), scope);
}

// Renames a document whose creation is not confirmed yet. The title is shown first, then written
// into the queued creation, and what happens next depends on whether the creation was confirmed
// during that wait.
QCoro::Task<bool> ZidurezController::_renameUnconfirmedDocument(QString id, QString title) {
    _paintDocumentFields(id, Json{{"title", title}});
    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    bool merged = false;
    if (std::shared_ptr<DurableQueue> queue = m_sync.queue) {
        try {
            auto update = queue->updateQueuedCreate(id, Json{{"title", title}});
            merged = co_await std::move(update);
        } catch (...) {
            co_return false;
        }
        if (!_alive(self, epoch))
            co_return false;
    }
    // Has to be read after the wait. If id "t1" has meanwhile been confirmed as "d9", the queued
    // creation can no longer carry the title, so it goes out below as an ordinary edit of "d9".
    if (!m_creates.tmpIds.contains(id)) {
        // Still being created (or refused): the queued creation carries the title, or the
        // confirmation sends it.
        if (merged)
            m_creates.unconfirmedDocumentTitles.remove(id);
        else
            m_creates.unconfirmedDocumentTitles.insert(id, title);
        co_return true;
    }
    DocumentPatch patch;
    patch.title = title;
    auto update = updateDocumentFields(m_creates.tmpIds.value(id), std::move(patch));
    co_return co_await std::move(update);
}

// Shows the edit at once and returns the outcome of the batch that carries it. The steps are to
// record the old values, add to pending, register a waiter, paint, and start a drain if none is
// running.
QCoro::Task<bool> ZidurezController::updateDocumentFields(QString id, DocumentPatch patch) {
    const Json json = patch.toJson();
    // An empty patch succeeds without a write. It must not reach the drain, which loops only while
    // there are pending fields and would have nothing to send.
    if (json.empty())
        co_return true;
    const std::optional<TaskDocument> document = copyById(m_data.documents, id);
    // Only a patch with the title alone takes the rename path. A title sent along with other
    // fields goes through the normal batch.
    if (document && json.size() == 1 && json.contains("title") && _unconfirmedDocument(id)) {
        auto rename = _renameUnconfirmedDocument(id, toQString(json["title"].get<std::string>()));
        co_return co_await std::move(rename);
    }
    if (!document || m_sync.offline)
        co_return false;
    // _documentMetadataWrite tests this again, but refusing here comes before painting, so a
    // forbidden group change is never shown.
    if (json.contains("linkedGroupIds") &&
        (!isOwnedBy(m_session.user, document->userId()) || !document->linkedGroupIdsKnown())) {
        auto denied = _structureDenied();
        co_return co_await std::move(denied);
    }

    std::shared_ptr<DocumentEdits> &slot = m_content.documentEdits[id];
    // Edits left from an earlier session are replaced by a new entry, not extended. A drain still
    // holding the old entry keeps it through its own pointer.
    if (!slot || slot->epoch != m_session.sessionEpoch) {
        slot = std::make_shared<DocumentEdits>();
        slot->epoch = m_session.sessionEpoch;
    }
    // The drain may erase the map entry while this coroutine is still waiting, so from here on a
    // pointer of its own is used instead of the reference into the map.
    std::shared_ptr<DocumentEdits> edits = slot;
    const Json raw = _documentRaw(*document);
    for (auto entry = json.begin(); entry != json.end(); ++entry) {
        // Only the first unsaved edit of a field records a base, and it does so before painting.
        // Changing the title from "A" to "B" and then to "C" keeps "A"; recording again would
        // store the unconfirmed "B".
        if (!edits->base.contains(entry.key()))
            edits->base[entry.key()] = raw.contains(entry.key()) ? raw[entry.key()] : Json();
    }
    for (auto entry = json.begin(); entry != json.end(); ++entry)
        edits->pending[entry.key()] = entry.value();
    SharedCompletion<bool> outcome;
    // Registered before the drain starts, so the round that takes the pending fields also takes
    // this waiter.
    edits->waiters.push_back(outcome);
    _paintDocumentFields(id, json);
    // A running drain picks up the new pending fields in its next round. A second one would send
    // writes for the same document side by side.
    if (!edits->draining) {
        edits->draining = true;
        _start(_drainDocumentFields(id, edits));
    }
    co_return co_await outcome;
}

// Sends the gathered fields batch after batch until none are pending. Fields edited during a write
// wait for the next round, so ten quick edits may need only two writes. After each wait the
// controller and the session are checked again.
QCoro::Task<> ZidurezController::_drainDocumentFields(QString id, std::shared_ptr<DocumentEdits> edits) {
    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    // Whatever ends the drain leaves the entry to a later edit and answers what is still waiting.
    auto finish = [&](bool ok) {
        edits->draining = false;
        // The list is emptied before answering, so no waiter can be answered twice.
        std::vector<SharedCompletion<bool>> rest = std::exchange(edits->waiters, {});
        answerAll(rest, ok);
        if (self) {
            const auto it = m_content.documentEdits.find(id);
            // A new session may have put another entry under the same id, so only this drain's own
            // entry is removed.
            if (it != m_content.documentEdits.end() && *it == edits)
                m_content.documentEdits.erase(it);
        }
    };
    try {
        while (!edits->pending.empty()) {
            if (self && epoch == m_session.sessionEpoch) {
                auto turn = _waitTextTurn([this] {
                    // Being offline ends the wait instead of prolonging it.
                    // canMutateEntityMetadata then refuses the write and the waiters get their
                    // answer rather than hanging.
                    return !m_sync.offline &&
                           (m_sync.refreshing || m_sync.guardedActionRunning || m_realtime.accessChangePending);
                });
                co_await std::move(turn);
            }
            if (!self) {
                edits->pending = Json::object();
                break;
            }
            // Taken after the wait, so edits made meanwhile still join this batch. Later ones land
            // in the fresh pending object. There is no await between here and taking the waiters,
            // which keeps each waiter with its own fields.
            Json batch = std::exchange(edits->pending, Json::object());
            // Kept so that _withDocumentEdits can still lay these values over a server copy that
            // arrives during the write.
            edits->inFlight = batch;
            std::vector<SharedCompletion<bool>> waiters = std::exchange(edits->waiters, {});
            bool ok = false;
            if (epoch == m_session.sessionEpoch && !m_session.disposed) {
                // Looked up anew in each round, so the write carries the updatedAt of the current
                // copy and not the one from before the previous batch. If the document has left
                // the list, the batch fails.
                if (const std::optional<TaskDocument> document = copyById(m_data.documents, id)) {
                    try {
                        auto write = _documentMetadataWrite(*document, DocumentPatch::fromJson(batch), true);
                        ok = co_await std::move(write);
                    } catch (...) {
                        ok = false;
                    }
                }
            }
            if (!self) {
                answerAll(waiters, false);
                edits->pending = Json::object();
                break;
            }
            edits->inFlight = Json::object();
            // A write that outlived its session confirms nothing the new session could use.
            ok = ok && epoch == m_session.sessionEpoch;
            // Fields of an ended session are not restored, since the list may now belong to
            // another one.
            if (epoch == m_session.sessionEpoch)
                _settleDocumentFields(id, *edits, batch, ok);
            // Answered after settling, so a waiter that gets false already finds the old values
            // restored.
            answerAll(waiters, ok);
        }
    } catch (...) {
        finish(false);
        throw;
    }
    // After a normal end no waiters are left, because each round answers its own. The false
    // reaches only those still waiting when the loop was broken off.
    finish(false);
}

QCoro::Task<bool> ZidurezController::_documentMetadataWrite(TaskDocument document, DocumentPatch patch,
                                                            bool mergeResult) {
    const Json json = patch.toJson();
    // Changing the linked groups asks for more than the edit right: the user owns the document,
    // its present links are known, and each group in the new list is the user's own.
    const bool allowed =
        canMutateEntityMetadata() && canEditDocument(document.id()) && !json.empty() &&
        (!json.contains("linkedGroupIds") ||
         (isOwnedBy(m_session.user, document.userId()) && document.linkedGroupIdsKnown() &&
          _ownDocumentGroups(patch.linkedGroupIds)));
    if (!allowed) {
        auto denied = _structureDenied();
        co_return co_await std::move(denied);
    }
    StructureActionOptions options;
    options.mergeDocumentResult = mergeResult;
    options.updatedAt = document.updatedAt();
    // Uses the same action key as deleteDocument, the word "document:" followed by the id.
    auto write = _structureAction(QStringLiteral("document:") + document.id(), QStringLiteral("PUT"),
                                  QStringLiteral("/api/documents/") + encodeUriComponent(document.id()), json,
                                  std::move(options));
    co_return co_await std::move(write);
}

// Stores content in the durable queue first and shows it afterwards. True means the content is
// kept on this device, not that the server has it.
QCoro::Task<bool> ZidurezController::enqueueDocument(QString id, QString html, qint64 baseRevision) {
    if (!canEditDocument(id)) {
        m_session.errorMessage = tr("Edit permission for this document hasn't been confirmed.");
        _notify();
        co_return false;
    }
    std::shared_ptr<DurableQueue> queue = m_sync.queue;
    if (!queue) {
        m_session.errorMessage = storageUnavailableText();
        _notify();
        co_return false;
    }
    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    _markLocal(id);
    // The revision the edit started from, as given: a realtime merge raises the stored copy's
    // revision when someone else saves, and taking that one would overwrite their text without a
    // conflict. The queue itself moves the base past this device's own acknowledged writes.
    try {
        auto queued = queue->enqueueDocument(id, html, baseRevision);
        co_await std::move(queued);
    } catch (...) {
        // Error state is written only while the same session is alive, so a late failure does not
        // show up in another one.
        if (_alive(self, epoch)) {
            _deviceSaveFailed(tr("Couldn't save the draft on this device."));
            _notify();
        }
        co_return false;
    }
    // The queue has already taken the content at this point. False says only that the session it
    // belonged to is over, and the list is left untouched.
    if (!_alive(self, epoch))
        co_return false;
    _deviceSaveSucceeded();
    // The shown copy changes only after the queue has accepted the content, so a failed save is
    // not displayed as if it had been stored.
    std::vector<TaskDocument> documents;
    documents.reserve(m_data.documents.size());
    for (const TaskDocument &document : m_data.documents) {
        if (document.id() != id) {
            documents.push_back(document);
            continue;
        }
        Json raw = _documentRaw(document);
        raw["content"] = html;
        documents.push_back(TaskDocument::fromJson(raw));
    }
    m_data.documents = SharedList<TaskDocument>(std::move(documents));
    ++m_data.localRevision;
    m_sync.syncError = tr("Change saved on this device; waiting to sync.");
    _notify();
    // Started without waiting for it, so the caller gets its answer before any sending has
    // finished.
    _start(_flushDurable(epoch));
    co_return true;
}

// Replaces shown content with the server's, but only when the queue holds nothing unsent for it.
// Otherwise the user's own text would vanish from view.
void ZidurezController::showServerContent(PendingKind kind, const QString &resourceId, const QString &serverHtml) {
    // What the queue still holds of this content is laid over it as ever.
    if (m_sync.queue && m_sync.queue->unsentContent(kind, resourceId)) return;
    bool changed = false;
    if (kind == PendingKind::document) {
        // The given text is only a fallback. If the document is among the stored server copies,
        // that copy's content is shown instead.
        QString content = serverHtml;
        for (const TaskDocument &server : m_data.serverDocuments)
            if (server.id() == resourceId) content = server.content();
        std::vector<TaskDocument> documents;
        documents.reserve(m_data.documents.size());
        for (const TaskDocument &document : m_data.documents) {
            // Content that is already equal does not count as a change, so the list, the revision
            // and the listeners are left alone.
            if (document.id() != resourceId || document.content() == content) {
                documents.push_back(document);
                continue;
            }
            Json raw = _documentRaw(document);
            raw["content"] = content;
            documents.push_back(TaskDocument::fromJson(raw));
            changed = true;
        }
        if (changed) m_data.documents = SharedList<TaskDocument>(std::move(documents));
    } else if (kind == PendingKind::task) {
        std::vector<TaskItem> tasks;
        tasks.reserve(m_data.tasks.size());
        for (const TaskItem &task : m_data.tasks) {
            // A task without content compares as an empty string, so empty server text does not
            // count as a change for it.
            if (task.id() != resourceId || task.content().value_or(QString()) == serverHtml) {
                tasks.push_back(task);
                continue;
            }
            Json raw = _taskRaw(task);
            raw["content"] = serverHtml;
            tasks.push_back(TaskItem::fromJson(raw));
            changed = true;
        }
        if (changed) m_data.tasks = SharedList<TaskItem>(std::move(tasks));
    }
    // Also reached with nothing changed when the id is not listed or the kind is neither a
    // document nor a task.
    if (!changed) return;
    ++m_data.localRevision;
    _notify();
}

QCoro::Task<bool> ZidurezController::enqueueTaskContent(QString taskId, QString html, QString baseHtml) {
    std::optional<TaskItem> task;
    // Counted because the id has to name exactly one task. With none or with duplicates it is
    // unclear whose rights and content are meant, and the edit is refused.
    int matches = 0;
    for (const TaskItem &candidate : m_data.tasks) {
        if (candidate.id() == taskId) {
            task = candidate;
            ++matches;
        }
    }
    // A task window's mirror answers canEditTask for its own task only, from its own capabilities.
    if (matches != 1 || !canEditTask(*task)) {
        m_session.errorMessage = tr("Edit permission for this task hasn't been confirmed.");
        _notify();
        co_return false;
    }
    // The text the edit started from goes along with the new text. A document save passes a base
    // revision for this instead.
    auto write = _enqueueTask(*task, Json{{"content", toStdString(html)}}, Json{{"content", toStdString(baseHtml)}});
    co_return co_await std::move(write);
}

} // namespace zidurez
