// Structure writes of groups, sprints and document metadata. A creation against a server with a
// queue is made locally and queued; every other write is a guarded action the caller waits for;
// the demo workspace applies it in memory and reloads. Changes of existing entities carry the
// "updatedAt" the caller saw, so the server can refuse a write based on an older copy.

#include "app/core/errors.h"
#include "app/data/durable_queue.h"
#include "app/data/fixture_repository.h"
#include "app/data/repository.h"
#include "app/data/zidurez_exception.h"
#include "app/models/json_read.h"
#include "app/state/controller/controller_errors.h"
#include "app/state/controller/controller_lookup.h"
#include "app/state/controller/zidurez_controller.h"

#include <QCoreApplication>
#include <QUrl>

namespace zidurez {

namespace jr = jsonread;

namespace {

// The segments of a request path, percent-decoded, without the query: "/api/groups/a%2Fb?x=1"
// gives "api", "groups" and "a/b".
QStringList pathSegments(const QString &path) {
    const qsizetype query = path.indexOf(QLatin1Char('?'));
    const QString route = query < 0 ? path : path.left(query);
    QStringList segments;
    // Decoding comes after the split, so an encoded slash stays inside its segment. Decoding first
    // would cut "a%2Fb" in two, and callers that read the id at index 2 would get only "a".
    for (const QString &piece : route.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        segments << QUrl::fromPercentEncoding(piece.toUtf8());
    return segments;
}

// A map that is not an object gives no value instead of being searched, so a request body or a
// server reply can be passed in whatever its shape.
std::optional<QString> structureTextAt(const Json &map, const char *key) {
    return map.is_object() ? jr::textIfText(map, key) : std::nullopt;
}


} // namespace

// ---- gates ----------------------------------------------------------------------------------------

bool ZidurezController::_optimisticStructure() const { return m_sync.queue && _apiClient(); }

// _structureAction asks this for changes and deletions only; a creation has no older copy to
// compare. Once a server's capabilities are loaded, entityMutationSupported alone decides. Outside
// the demo, without that flag or a client, the answer is no.
bool ZidurezController::_structureCas() const {
    if (_demoMode() || m_access.entityMutationSupported)
        return true;
    // A server that has not told us its capabilities yet is taken to check the token.
    if (_apiClient())
        return !m_access.capabilitiesLoaded;
    return false;
}

bool ZidurezController::canCreateGroup() const {
    if (!m_session.user || m_realtime.accessChangePending)
        return false;
    // With a queue and a server a creation is made locally first, so it needs neither a connection
    // nor a quiet moment.
    if (_optimisticStructure())
        return true;
    // Without the local queue the creation has to reach the server directly, so being offline or
    // in the middle of a refresh rules it out.
    return !m_sync.offline && !m_sync.refreshing;
}

// Awaits nothing itself. It sets the message, notifies and yields false, so a caller can return
// its result directly as the outcome of the refused action.
QCoro::Task<bool> ZidurezController::_structureDenied() {
    m_session.errorMessage = tr("Permission or data for this action hasn't been confirmed.");
    _notify();
    co_return false;
}

// Compares the captured anchor, user and session with the current state. _structureAction runs it
// before and after reading the draft, because that read suspends and the anchor may be archived,
// moved to another column or removed meanwhile.
bool ZidurezController::_relativeValid(const RelativeCreate &capture, const Json &body) const {
    if (capture.userId.isEmpty() || !m_session.user || m_session.user->id() != capture.userId)
        return false;
    if (sessionKey() != capture.sessionKey)
        return false;
    const TaskGroup *anchor = m_data.groups.findById(capture.anchorId);
    if (!anchor || anchor->userId() != capture.anchorUserId || anchor->archived().value_or(false))
        return false;
    if (anchor->columnIndex().value_or(0) != capture.anchorColumn)
        return false;
    if (!canCreateGroup() || !canEditGroup(capture.anchorId))
        return false;
    if (capture.placement != u"right" && capture.placement != u"below")
        return false;
    const Json column = body.is_object() ? body.value("columnIndex", Json()) : Json();
    if (!column.is_number_integer())
        return false;
    // "right" must target the column after the anchor's and "below" the same column: with the
    // anchor in column 2, the body has to say 3 or 2 respectively.
    const qint64 columnIndex = column.get<qint64>();
    if (columnIndex != capture.anchorColumn + (capture.placement == u"right" ? 1 : 0))
        return false;
    // Stricter than canCreateGroup: a running guarded action or an uncertain one refuses a
    // relative creation even when it would be queued locally.
    if (m_sync.guardedActionRunning || !uncertainActions().empty())
        return false;
    // The position is computed again from the current groups. If the result has changed since the
    // body was built, the creation is refused rather than placed at an outdated position.
    const Json position = body.value("positionInColumn", Json());
    return position.is_number_integer() && position.get<qint64>() == nextPositionInColumn(m_data.groups, columnIndex);
}

// ---- the structure write ------------------------------------------------------------------------------

QCoro::Task<bool> ZidurezController::_structureAction(QString action, QString method, QString path, Json body,
                                                      StructureActionOptions options) {
    // Both values are taken before the first suspension. The controller can be destroyed or the
    // session replaced during an await, so _alive is checked with them before members are used
    // again. The parameters are held by value for the same reason: they must outlive the caller's
    // arguments.
    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    const bool demo = _demoMode();
    const bool post = method == u"POST";
    // Decided once, so the gates below and the later branch agree on the road even if the queue or
    // client changes during the draft read.
    const bool queuedRoad = post && !demo && _optimisticStructure();
    if (!body.is_object())
        body = Json::object();

    // A queued creation needs only a user and no access change in progress. Everything else also
    // needs a connection, no refresh, no running guarded action and no uncertain one.
    bool open = m_session.user && !m_realtime.accessChangePending;
    if (open && !queuedRoad) {
        open = !m_sync.offline && !m_sync.refreshing && !m_sync.guardedActionRunning && uncertainActions().empty();
    }
    if (!open || (!post && !_structureCas())) {
        m_session.errorMessage = tr("Wait for or review the pending actions.");
        _notify();
        co_return false;
    }

    const QStringList segments = pathSegments(path);
    // "/api/groups/g1" gives "g1"; a creation path such as "/api/groups" has two segments and
    // leaves the id empty.
    const QString entityId = segments.size() >= 3 ? segments[2] : QString();
    if (!post && segments.size() >= 3 && _isPendingStructure(entityId)) {
        m_session.errorMessage = tr("Wait for it to finish being created before changing it.");
        _notify();
        co_return false;
    }

    const QString collection = segments.size() >= 2 ? segments[1] : QString();
    // Whatever is neither groups nor sprints is treated as a document, including a path too short
    // to name a collection.
    const QString kind = collection == u"groups"    ? QStringLiteral("group")
                         : collection == u"sprints" ? QStringLiteral("sprint")
                                                    : QStringLiteral("document");
    // The key the draft is read under here and cleared under after the write. Unless the caller
    // names one, a sprint creation in group "g1" uses "create:g1", other creations use "create",
    // and a change uses the entity's id.
    QString draftContextId;
    if (options.draftContextId) {
        draftContextId = *options.draftContextId;
    } else if (post) {
        draftContextId = kind == u"sprint" ? QStringLiteral("create:") + structureTextAt(body, "groupId").value_or(QString())
                                           : QStringLiteral("create");
    } else {
        draftContextId = entityId;
    }

    static const QString relativePrefix = QStringLiteral("create:relative:");
    const bool relative = kind == u"group" && post && draftContextId.startsWith(relativePrefix);
    RelativeCreate capture;
    if (relative) {
        const QString rest = draftContextId.mid(relativePrefix.size());
        // Split at the last colon, so an anchor id may contain colons itself: "a:b:right" gives
        // the anchor "a:b" and the placement "right". Without a usable colon the capture keeps its
        // defaults and has to pass _relativeValid like any other.
        const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
        if (colon > 0) {
            capture.anchorId = rest.left(colon);
            capture.placement = rest.mid(colon + 1);
        }
        // The gate above has already returned when there is no user, and nothing has suspended
        // since, so the user is still set.
        capture.userId = m_session.user->id();
        capture.sessionKey = sessionKey();
        if (const TaskGroup *anchor = m_data.groups.findById(capture.anchorId)) {
            capture.anchorColumn = anchor->columnIndex().value_or(0);
            capture.anchorUserId = anchor->userId();
        }
        if (!_relativeValid(capture, body)) {
            auto denied = _structureDenied();
            co_return co_await std::move(denied);
        }
    }

    // Read before the write and handed to the clearing step afterwards, together with its key. A
    // relative creation uses the throwing read because a draft that is found must block it, so a
    // failed read must not pass for "no draft".
    std::optional<Json> draft;
    try {
        if (relative) {
            auto read = getEntityFormDraftOrThrow(kind, draftContextId);
            draft = co_await std::move(read);
        } else {
            auto read = getEntityFormDraft(kind, draftContextId);
            draft = co_await std::move(read);
        }
    } catch (...) {
        if (_alive(self, epoch)) {
            m_session.errorMessage = tr("Couldn't read the local draft.");
            _notify();
        }
        co_return false;
    }
    if (!_alive(self, epoch))
        co_return false;
    // A stored draft for the anchor's context belongs to a creation the user has not finished.
    if (relative && (draft || !_relativeValid(capture, body))) {
        auto denied = _structureDenied();
        co_return co_await std::move(denied);
    }

    if (queuedRoad) {
        auto create = _enqueueStructureCreate(kind, body, epoch);
        const std::optional<QString> id = co_await std::move(create);
        if (!id || !_alive(self, epoch))
            co_return false;
        // Called before the draft is cleared, so the caller learns the new id even when clearing
        // fails.
        if (options.onCreated)
            options.onCreated(*id);
        // The creation is already queued at this point. A failed clearing therefore only leaves a
        // message, and the result stays true.
        bool cleared = true;
        try {
            auto clear = _clearAcknowledgedEntityDraft(kind, draftContextId, draft, epoch);
            co_await std::move(clear);
        } catch (...) {
            cleared = false;
        }
        if (!_alive(self, epoch))
            co_return false;
        if (!cleared) {
            m_sync.syncError = tr("It's being created; the local draft is still available.");
            _notify();
        }
        co_return true;
    }

    if (!demo && !post) {
        // A change or deletion must carry a time that parses; otherwise it stops here and nothing
        // is sent.
        if (!options.updatedAt || !DateTime::tryParse(*options.updatedAt)) {
            m_session.errorMessage = tr("Refresh the resource before continuing.");
            _notify();
            co_return false;
        }
        // PUT carries the token in its body, DELETE in the query. It is percent-encoded there
        // because a bare "+" in a query may be read as a space: "+02:00" becomes "%2B02%3A00".
        if (method == u"PUT")
            body["expectedUpdatedAt"] = *options.updatedAt;
        else if (method == u"DELETE")
            path += QStringLiteral("?expectedUpdatedAt=") + QString::fromLatin1(QUrl::toPercentEncoding(*options.updatedAt));
    }

    auto send = _structureSend(std::move(action), method, path, body, kind, draftContextId, std::move(draft),
                               options.mergeDocumentResult, epoch);
    co_return co_await std::move(send);
}

QCoro::Task<bool> ZidurezController::_structureSend(QString action, QString method, QString path, Json body, QString kind,
                                                    QString draftContextId, std::optional<Json> draft,
                                                    bool mergeDocumentResult, qint64 epoch) {
    QPointer<ZidurezController> self(this);
    const bool demo = _demoMode();
    const bool post = method == u"POST";
    // A DELETE path already has its query appended here; pathSegments drops it, so the id comes
    // out the same as in _structureAction.
    const QStringList segments = pathSegments(path);
    const QString entityId = segments.size() >= 3 ? segments[2] : QString();
    std::exception_ptr error;
    try {
        std::optional<Json> result;
        if (demo) {
            FixtureZidurezRepository *fixture = m_repository->fixtureRepository();
            if (!fixture)
                throw StateError(QStringLiteral("No demo repository"));
            // The demo mutation hands back no row, so result stays empty and the reload further
            // down brings in the change.
            auto mutate = fixture->mutateStructure(method, path, body);
            co_await std::move(mutate);
        } else {
            auto guarded = performGuardedAction(action, path, body, method);
            result = co_await std::move(guarded);
        }
        if (!_alive(self, epoch))
            co_return false;

        // Clearing has its own try block: a failure here must not reach the outer handler, which
        // would report a confirmed write as failed.
        bool cleared = true;
        try {
            auto clear = _clearAcknowledgedEntityDraft(kind, draftContextId, draft, epoch);
            co_await std::move(clear);
        } catch (...) {
            cleared = false;
        }
        if (!_alive(self, epoch))
            co_return false;
        if (!cleared)
            m_sync.syncError = tr("The action was confirmed; the local draft is still available.");

        // The reply is merged directly only when it names the entity that was written. If the
        // upsert asks for a refresh, control falls through to the reload below.
        if (mergeDocumentResult && !demo && result && result->is_object() && structureTextAt(*result, "id") == entityId &&
            _remoteDocumentUpsert(*result) != RemoteOutcome::refresh) {
            m_session.errorMessage.reset();
            _notify();
            co_return true;
        }
        if (demo || kind == u"document") {
            auto reload = _isTaskWindow() ? refresh() : _refresh();
            co_await std::move(reload);
        } else {
            // A creation passes no id, since the path does not name the new entity; this also
            // switches off the id comparison in _applyStructureResult.
            auto apply = _applyStructureResult(kind, method, post ? std::nullopt : std::optional<QString>(entityId),
                                               result, epoch);
            const bool applied = co_await std::move(apply);
            if (!_alive(self, epoch))
                co_return false;
            if (applied) {
                m_session.errorMessage.reset();
                _notify();
            } else {
                // The reply could not be laid over the local copy: the server's lists decide.
                auto reload = _isTaskWindow() ? refresh() : _refresh();
                co_await std::move(reload);
            }
        }
        co_return _alive(self, epoch);
    } catch (...) {
        // Kept for later because C++ does not allow co_await inside a catch handler, and the
        // handling below has to await.
        error = std::current_exception();
    }
    if (!_alive(self, epoch))
        co_return false;

    const std::optional<ZidurezException> failure = zidurezErrorOf(error);
    if (failure && (failure->status() == 403 || failure->status() == 404)) {
        QString targetKind = kind;
        QString targetId;
        // A refused group or document creation leaves the target empty, so no access is revoked
        // and the error is only reported.
        if (!post)
            targetId = entityId;
        else if (kind == u"sprint") {
            // A refused sprint creation means the group is no longer the user's to change.
            targetKind = QStringLiteral("group");
            targetId = structureTextAt(body, "groupId").value_or(QString());
        }
        if (!targetId.isEmpty()) {
            try {
                // The last argument tells a 404 from a 403. An exception from this step is dropped
                // so that the original error is still the one reported.
                auto revoke = _revokeStructureAccess(targetKind, targetId, epoch, failure->status() == 404);
                co_await std::move(revoke);
            } catch (...) {
            }
        }
    }
    // Checked again because the revocation above may have suspended.
    if (_alive(self, epoch)) {
        auto report = _writeFailure(error);
        co_await std::move(report);
    }
    co_return false;
}

// False means the local copy could not be brought up to date from the reply, and _structureSend
// then reloads. Documents never get here, so a kind other than "group" is a sprint.
QCoro::Task<bool> ZidurezController::_applyStructureResult(QString kind, QString method, std::optional<QString> id,
                                                           std::optional<Json> result, qint64 epoch) {
    // A deletion needs only the id, so it is handled before the reply is examined and works with
    // an empty one.
    if (method == u"DELETE") {
        if (!id)
            co_return false;
        if (kind == u"group")
            _removeGroupLocal(*id);
        else
            _removeSprintLocal(*id);
        co_return true;
    }
    if (!result || !result->is_object())
        co_return false;
    const std::optional<QString> rowId = structureTextAt(*result, "id");
    // A reply with another id, or with none, is not laid over the entity that was changed.
    if (id && rowId != *id)
        co_return false;
    const MergeOutcome merged = kind == u"group" ? _mergeGroupJson(*result) : _mergeSprintJson(*result);
    if (merged == MergeOutcome::failed)
        co_return false;
    if (merged == MergeOutcome::applied)
        co_return true;
    // The remaining merge outcome is neither applied nor failed: the capabilities of this row are
    // loaded first, and that load decides the result.
    auto load = _loadEntityCapabilities(kind == u"group" ? QStringLiteral("groups") : QStringLiteral("sprints"),
                                        rowId.value_or(QString()), epoch);
    co_return co_await std::move(load);
}

} // namespace zidurez
