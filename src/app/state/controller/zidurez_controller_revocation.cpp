// Lost access after a refused structure write: a 403 only marks the entity, a 404 removes it from the
// workspace, from the confirmed copy the canvas is replayed from, and from the stored snapshot, so
// neither a later replay nor an offline start brings it back. (A revoked share arriving over the
// realtime link is applied by _applyRevokedGrant with the remote merges.)

#include "app/state/controller/zidurez_controller.h"

namespace zidurez {

namespace {

const QString kSnapshotSlot = QStringLiteral("snapshot");

// Replaces the list only when it held the id.
template <typename T> void dropId(SharedList<T> &list, const QString &id) {
    std::vector<T> kept;
    kept.reserve(list.size());
    for (const T &item : list) {
        if (item.id() != id) kept.push_back(item);
    }
    if (kept.size() != list.size()) list = SharedList<T>(std::move(kept));
}

// Keeps the entries of the list member that are not objects or that `drop` does not match.
template <typename Drop> void pruneStoredList(Json &map, const char *name, Drop drop) {
    const auto list = map.find(name);
    if (list == map.end() || !list->is_array()) return;
    Json kept = Json::array();
    for (const Json &entry : *list) {
        if (!entry.is_object() || !drop(entry)) kept.push_back(entry);
    }
    *list = std::move(kept);
}

// One step of the snapshot chain: no snapshot write can come between the read and the write.
QCoro::Task<> pruneStoredSnapshot(std::shared_ptr<WorkspaceStore> store, WorkspaceScope scope, QString kind,
                                  QString id, std::function<bool()> current) {
    auto read = store->read(scope, kSnapshotSlot);
    std::optional<Json> stored = co_await std::move(read);
    if (!current() || !stored || !stored->is_object()) co_return;
    Json map = std::move(*stored);
    const Json idJson = id;
    const Json kindJson = kind;
    const char *listName = kind == u"group" ? "groups" : kind == u"sprint" ? "sprints" : "documents";
    pruneStoredList(map, listName, [&](const Json &entry) { return entry.contains("id") && entry["id"] == idJson; });
    // Flow entries are stored in their record form, whose type member is "workflowType".
    pruneStoredList(map, "workflowItems", [&](const Json &entry) {
        const bool ofKind = (entry.contains("workflowType") && entry["workflowType"] == kindJson) ||
                            (entry.contains("type") && entry["type"] == kindJson);
        return ofKind && entry.contains("id") && entry["id"] == idJson;
    });
    if (!current()) co_return;
    auto write = store->writeAtomic(scope, kSnapshotSlot, std::move(map));
    co_await std::move(write);
}

} // namespace

std::optional<QString> ZidurezController::lostGroupTitle(const QString &groupId) const {
    const auto it = m_access.lostGroupTitles.constFind(groupId);
    if (it == m_access.lostGroupTitles.constEnd()) return std::nullopt;
    return it.value();
}

QCoro::Task<> ZidurezController::_revokeStructureAccess(QString kind, QString id, qint64 epoch, bool gone) {
    if (m_session.disposed || epoch != m_session.sessionEpoch) co_return;
    if (DocumentTagsService *tags = m_groupDocumentTags.get())
        tags->invalidate(kind == u"group" ? std::optional<QString>(id) : std::nullopt);
    if (kind == u"group") {
        m_access.revokedGroupIds.insert(id);
        m_access.groupCapabilities.remove(id);
    } else if (kind == u"sprint") {
        m_access.revokedSprintIds.insert(id);
        m_access.sprintCapabilities.remove(id);
    } else {
        m_access.revokedDocumentIds.insert(id);
        m_access.documentCapabilities.remove(id);
    }

    if (gone) {
        if (kind == u"group") {
            const QHash<QString, QString> titlesBefore = _visibleGroupTitles();
            // Out of the confirmed copy too: the next column replay would restore it from there.
            _removeGroupLocal(id);
            _noteLostGroups(titlesBefore);
        } else if (kind == u"sprint") {
            _removeSprintLocal(id);
        } else {
            dropId(m_data.documents, id);
            dropId(m_data.serverDocuments, id);
            // A later snapshot of a load without documents takes them from here.
            if (m_snapshot.lastLoadedDocuments) dropId(*m_snapshot.lastLoadedDocuments, id);
        }
        std::vector<WorkflowItem> flow;
        bool flowChanged = false;
        for (const WorkflowItem &item : m_data.workflowItems) {
            if (item.workflowType() == kind && item.id() == id) {
                flowChanged = true;
                continue;
            }
            flow.push_back(item);
        }
        if (flowChanged) m_data.workflowItems = std::move(flow);
        ++m_data.localRevision;
    }
    _notify();

    if (!gone || !m_workspaceStore || !m_workspaceOrigin || !m_session.user) co_return;
    QPointer<ZidurezController> self(this);
    std::shared_ptr<WorkspaceStore> store = m_workspaceStore;
    const WorkspaceScope scope{*m_workspaceOrigin, m_session.user->id()};
    ZidurezController *controller = this;
    std::function<bool()> current = [self, controller, epoch] { return controller->_alive(self, epoch); };
    // A snapshot still waiting is written first (the chain keeps the order), so the edit applies to
    // the newest stored copy.
    m_snapshot.snapshotTimer.reset();
    if (m_snapshot.pendingSnapshot) _start(_writeSnapshot(*m_snapshot.pendingSnapshot));
    try {
        auto step = [store, scope, kind, id, current] { return pruneStoredSnapshot(store, scope, kind, id, current); };
        auto edit = m_snapshot.snapshotChain.run(std::move(step));
        co_await std::move(edit);
    } catch (...) {
        if (!_alive(self, epoch)) co_return;
        m_sync.syncError = tr("Couldn't update the local copy after the access was revoked.");
        _notify();
    }
}

} // namespace zidurez
