// Creating, deleting and reporting documents for the document screens: the checks they ask first,
// and the structure writes that carry the changes.

#include "app/core/detach.h"
#include "app/data/api_client.h"
#include "app/models/json_read.h"
#include "app/state/recent_items.h"
#include "app/state/controller/zidurez_controller.h"

#include <QMetaObject>
#include <algorithm>
#include <QUrl>

namespace zidurez {

namespace {

// Percent-encoding leaves only ASCII, so fromLatin1 loses nothing. A separator inside an id is
// encoded too and cannot split the path: "a/b" becomes "a%2Fb".
QString encodedId(const QString &id) { return QString::fromLatin1(QUrl::toPercentEncoding(id)); }

// The viewed report is a hint to the server: nothing waits for it and a failure changes nothing.
QCoro::Task<> postViewed(std::shared_ptr<ZidurezApiClient> client, QString path) {
    // Covers a throw while the request is made as well as one delivered by the await. The
    // coroutine runs detached, so no caller is there to receive an exception. The client is held
    // by value, which keeps it alive until the request ends.
    try {
        auto sent = client->request(QStringLiteral("POST"), path, Json::object());
        co_await std::move(sent);
    } catch (...) {
    }
}

} // namespace

QString ZidurezController::blankDocumentTitle() { return tr("Untitled"); }

bool ZidurezController::canCreateDocument() const { return canCreateGroup(); }

// The general blocks come first, then one source decides: loaded capabilities if there are some,
// else the local role when an API client exists, else plain ownership of a listed document.
bool ZidurezController::canDeleteDocument(const QString &id) const {
    if (m_access.revokedDocumentIds.contains(id) || !m_session.user || m_realtime.accessChangePending ||
        m_sync.offline || m_sync.refreshing || !_structureCas())
        return false;
    if (m_access.capabilitiesLoaded) {
        const Json capability = m_access.documentCapabilities.value(id, Json::object());
        const Json *canDelete = jsonread::find(capability, "canDelete");
        // A missing entry, a missing key and a value that is not a boolean all count as no. The
        // pointer leads into the local capability object, so that object has to stay in scope
        // here.
        return canDelete && canDelete->is_boolean() && canDelete->get<bool>();
    }
    if (_apiClient()) return _localDocumentRole(id) == u"owner";
    const QString &me = m_session.user->id();
    return std::any_of(m_data.documents.begin(), m_data.documents.end(),
                       [&](const TaskDocument &d) { return d.id() == id && d.userId() == me; });
}

bool ZidurezController::canEditDocumentTitle(const QString &id) const {
    if (!canEditDocument(id)) return false;
    // The title of a document not yet confirmed changes its queued creation.
    if (_unconfirmedDocument(id)) return true;
    // A confirmed title is changed by a structure write, which needs the structure check and a
    // connection.
    return _structureCas() && !m_sync.offline;
}

// Refuses before anything is sent when the right to create is missing, the title is blank after
// trimming, or a linked group is not the user's own. A draft without a group list passes the group
// check.
QCoro::Task<bool> ZidurezController::_createDocument(DocumentDraft draft, std::function<void(const QString &)> onCreated) {
    if (!canCreateGroup() || !_entityDraftAccess(QStringLiteral("document"), QStringLiteral("create")) ||
        draft.title.trimmed().isEmpty() || !_ownDocumentGroups(draft.linkedGroupIds)) {
        auto denied = _structureDenied();
        co_return co_await std::move(denied);
    }
    StructureActionOptions options;
    options.draftContextId = QStringLiteral("create");
    options.onCreated = std::move(onCreated);
    auto write = _structureAction(QStringLiteral("document:create"), QStringLiteral("POST"),
                                  QStringLiteral("/api/documents"), draft.toJson(), std::move(options));
    co_return co_await std::move(write);
}

// Returns the created document itself, not just success. The id reported through onCreated
// identifies it. If none was reported, it is recognised by an id that was not in the list before
// the call.
QCoro::Task<std::optional<TaskDocument>> ZidurezController::createDocumentNow(DocumentDraft draft) {
    QSet<QString> before;
    for (const TaskDocument &document : m_data.documents) before.insert(document.id());
    // Shared with the callback, so the callback has a valid place to write whatever becomes of
    // this coroutine's frame.
    auto received = std::make_shared<std::optional<QString>>();
    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    auto create = _createDocument(std::move(draft), [received](const QString &id) { *received = id; });
    const bool created = co_await std::move(create);
    // The controller or the session may have changed during the wait, so this test has to come
    // before any further use of members.
    if (!created || !_alive(self, epoch)) co_return std::nullopt;

    std::optional<TaskDocument> picked;
    // The reported id may have been replaced by another one by now, so the list is searched for
    // the resolved id.
    const QString wanted = *received ? resolveTaskId(**received) : QString();
    for (const TaskDocument &document : m_data.documents) {
        // Example without a reported id: with a and b in the snapshot and a, b and c listed now, c
        // is picked.
        if (*received ? document.id() == wanted : !before.contains(document.id())) picked = document;
    }
    if (picked && m_services.recentItems) m_services.recentItems->add(QStringLiteral("document"), picked->id());
    co_return picked;
}

QCoro::Task<std::optional<TaskDocument>> ZidurezController::createBlankDocument(std::optional<QString> title) {
    DocumentDraft draft;
    // Only an absent title is replaced. An empty one is passed on and refused by _createDocument.
    draft.title = title.value_or(blankDocumentTitle());
    draft.status = QStringLiteral("pending");
    draft.urgency = QStringLiteral("low");
    QPointer<ZidurezController> self(this);
    auto create = createDocumentNow(std::move(draft));
    std::optional<TaskDocument> document = co_await std::move(create);
    // Noted for takeDocumentTitleFocus. The self test guards the member access, as the controller
    // may be destroyed during the wait.
    if (document && self) m_creates.titleFocusDocumentIds.insert(document->id());
    co_return document;
}

// Answers true once per mark, because asking removes it. The mark may be stored under the resolved
// id, so that is tried when the given id finds nothing.
bool ZidurezController::takeDocumentTitleFocus(const QString &id) {
    if (m_creates.titleFocusDocumentIds.remove(id)) return true;
    return m_creates.titleFocusDocumentIds.remove(resolveTaskId(id));
}

QCoro::Task<bool> ZidurezController::deleteDocument(TaskDocument document) {
    if (!canDeleteDocument(document.id())) {
        auto denied = _structureDenied();
        co_return co_await std::move(denied);
    }
    StructureActionOptions options;
    // The time stamp comes from the caller's copy, so the write names the state of the document
    // the caller was looking at.
    options.updatedAt = document.updatedAt();
    auto write = _structureAction(QStringLiteral("document:") + document.id(), QStringLiteral("DELETE"),
                                  QStringLiteral("/api/documents/") + encodedId(document.id()), Json::object(),
                                  std::move(options));
    co_return co_await std::move(write);
}

void ZidurezController::markDocumentViewed(const QString &id) {
    std::shared_ptr<ZidurezApiClient> client = _sharedApiClient();
    // A document whose creation is still pending is not reported, nor is anything while offline.
    if (!client || m_sync.offline || isCreatePending(id)) return;
    const QString path = QStringLiteral("/api/documents/") + encodedId(id) + QStringLiteral("/viewed");
    // Queued, so the request starts from the event loop after the caller has returned. Qt drops
    // the call if the controller is destroyed first, and the lambda captures only the client and
    // the path.
    QMetaObject::invokeMethod(
        this, [client, path] { detach(postViewed(client, path)); }, Qt::QueuedConnection);
}

} // namespace zidurez
