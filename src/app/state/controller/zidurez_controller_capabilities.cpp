// What the server lets the signed-in user do, entity by entity, and which write protocols it speaks.

#include "app/core/errors.h"
#include "app/data/api_client.h"
#include "app/data/durable_queue.h"
#include "app/data/zidurez_exception.h"
#include "app/state/controller/controller_errors.h"
#include "app/state/controller/zidurez_controller.h"

namespace zidurez {

namespace {

constexpr int kCapabilityBatch = 200;

// The seven feature versions of a reply, in the order the controller stores them.
constexpr const char *kFeatureVersions[] = {"entityMutationVersion",        "entityStateMutationVersion",
                                            "focusTimeRegistrationVersion", "workflowMutationVersion",
                                            "notesMutationVersion",         "notesEditVersion",
                                            "notesRichVersion"};
constexpr int kNotesMutation = 4;

bool saysOne(const Json &reply, const char *key) {
    const auto it = reply.find(key);
    if (it == reply.end() || !it->is_number()) return false;
    return it->is_number_float() ? it->get<double>() == 1.0 : it->get<qint64>() == 1;
}

} // namespace

QCoro::Task<> ZidurezController::_loadCapabilities(qint64 epoch) {
    // The new maps are built on the side and swapped in only when the whole load succeeded: while a
    // load runs, the permission checks keep answering from the previous one instead of from nothing.
    ZidurezApiClient *client = _apiClient();
    if (!client) {
        // The demo workspace has no server capabilities: only the local objects' full rights.
        _resetCapabilities();
        co_return;
    }

    std::vector<std::pair<const char *, QString>> pairs;
    for (const TaskItem &task : m_data.tasks) {
        if (!DurableQueue::isTempId(task.id())) pairs.emplace_back("tasks", task.id());
    }
    for (const TaskDocument &document : m_data.documents) {
        if (!_isPendingStructure(document.id())) pairs.emplace_back("documents", document.id());
    }
    for (const TaskGroup &group : m_data.groups) {
        if (!_isPendingStructure(group.id())) pairs.emplace_back("groups", group.id());
    }
    for (const Sprint &sprint : m_data.sprints) {
        if (!_isPendingStructure(sprint.id())) pairs.emplace_back("sprints", sprint.id());
    }

    const QPointer<ZidurezController> self(this);
    QHash<QString, Json> collected[4];
    static constexpr const char *kKinds[] = {"tasks", "documents", "groups", "sprints"};
    bool flags[7] = {true, true, true, true, true, true, true};
    bool loaded = false;
    try {
        size_t start = 0;
        do {
            const size_t end = std::min(pairs.size(), start + kCapabilityBatch);
            Json body = Json::object();
            for (size_t i = start; i < end; ++i) {
                if (!body.contains(pairs[i].first)) body[pairs[i].first] = Json::array();
                body[pairs[i].first].push_back(pairs[i].second);
            }
            start = end;
            auto request = client->request(QStringLiteral("POST"), QStringLiteral("/api/client-capabilities"), body);
            const Json reply = co_await std::move(request);
            if (!_alive(self, epoch)) co_return;
            if (!reply.is_object()) throw FormatError(QStringLiteral("capabilities"));
            for (int f = 0; f < 7; ++f) {
                const bool needsNotes = f > kNotesMutation;
                flags[f] = flags[f] && saysOne(reply, kFeatureVersions[f]) && (!needsNotes || flags[kNotesMutation]);
            }
            for (int k = 0; k < 4; ++k) {
                const auto list = reply.find(kKinds[k]);
                if (list == reply.end() || !list->is_array()) throw FormatError(QStringLiteral("capabilities"));
                for (const Json &entry : *list) {
                    if (!entry.is_object()) continue;
                    const auto id = entry.find("id");
                    const auto canRead = entry.find("canRead");
                    if (id == entry.end() || !id->is_string() || canRead == entry.end() || *canRead != true) continue;
                    collected[k].insert(jsonString(*id), entry);
                }
            }
        } while (start < pairs.size());

        _resetCapabilities();
        m_access.taskCapabilities.insert(collected[0]);
        m_access.documentCapabilities.insert(collected[1]);
        m_access.groupCapabilities.insert(collected[2]);
        m_access.sprintCapabilities.insert(collected[3]);
        _seedPendingStructureCapabilities();
        m_access.revokedGroupIds.clear();
        m_access.revokedSprintIds.clear();
        m_access.revokedDocumentIds.clear();
        m_access.capabilitiesLoaded = true;
        m_access.entityMutationSupported = flags[0];
        m_access.entityStateMutationSupported = flags[1];
        m_access.focusTimeRegistrationSupported = flags[2];
        m_access.workflowMutationSupported = flags[3];
        m_access.notesMutationSupported = flags[4];
        m_access.notesEditSupported = flags[5];
        m_access.notesRichSupported = flags[6];
        loaded = true;
    } catch (...) {
        // 401 ends the session through the caller; any other failure falls back to the local rules.
        if (hasStatus(std::current_exception(), 401)) throw;
    }
    if (loaded || !_alive(self, epoch)) co_return;

    // The load failed: the previous answer no longer holds, so the checks fall back to local roles
    // and received grants, and the older write protocols are chosen.
    _resetCapabilities();
    auto grants = _loadPermissionGrants(epoch);
    co_await std::move(grants);
    if (!_alive(self, epoch)) co_return;
    auto versions = _loadFeatureVersions(epoch);
    co_await std::move(versions);
}

void ZidurezController::_clearCapabilities() {
    m_access.capabilitiesLoaded = false;
    m_access.entityMutationSupported = false;
    m_access.entityStateMutationSupported = false;
    m_access.focusTimeRegistrationSupported = false;
    m_access.workflowMutationSupported = false;
    m_access.notesMutationSupported = false;
    m_access.notesEditSupported = false;
    m_access.notesRichSupported = false;
    m_access.groupCapabilities.clear();
    m_access.taskCapabilities.clear();
    m_access.sprintCapabilities.clear();
    m_access.documentCapabilities.clear();
}

void ZidurezController::_resetCapabilities() {
    _clearCapabilities();
    if (!_isTaskWindow()) {
        // Tasks made on this device keep full rights until the server confirms them.
        for (const TaskItem &task : m_data.tasks) {
            if (DurableQueue::isTempId(task.id()) && !m_creates.tmpIds.contains(task.id()))
                m_access.taskCapabilities.insert(task.id(), _tmpCapability(task.id()));
        }
    }
    _seedPendingStructureCapabilities();
}

QCoro::Task<> ZidurezController::_loadFeatureVersions(qint64 epoch) {
    ZidurezApiClient *client = _apiClient();
    if (!client) co_return;
    const QPointer<ZidurezController> self(this);
    try {
        auto request = client->request(QStringLiteral("GET"), QStringLiteral("/api/client-capabilities"));
        const Json reply = co_await std::move(request);
        if (!_alive(self, epoch) || m_access.capabilitiesLoaded) co_return;
        m_access.notesEditSupported = reply.is_object() && saysOne(reply, "notesEditVersion");
        m_access.notesRichSupported = reply.is_object() && saysOne(reply, "notesRichVersion");
    } catch (...) {
        // Only a lost session travels on; otherwise the flags stay off.
        if (hasStatus(std::current_exception(), 401)) throw;
    }
}

void ZidurezController::_seedPendingStructureCapabilities() {
    for (const PendingOperation &op : _structureCreateOps()) {
        const auto tmpId = _createOpTmpId(op);
        if (!tmpId) continue;
        const Json meta = DurableQueue::fieldValue(op.base(), "meta");
        const Json kindValue = DurableQueue::fieldValue(meta, "kind");
        const QString kind = kindValue.is_string() ? jsonString(kindValue) : QStringLiteral("task");
        QHash<QString, Json> &target = kind == QLatin1String("group")      ? m_access.groupCapabilities
                                       : kind == QLatin1String("document") ? m_access.documentCapabilities
                                                                           : m_access.sprintCapabilities;
        if (!target.contains(*tmpId)) target.insert(*tmpId, _tmpCapability(*tmpId));
    }
}

} // namespace zidurez
