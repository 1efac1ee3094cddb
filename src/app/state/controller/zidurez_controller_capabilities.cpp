// What the server lets the signed-in user do, entity by entity, and which write protocols it speaks.

#include "app/core/errors.h"
#include "app/data/api_client.h"
#include "app/data/durable_queue.h"
#include "app/data/zidurez_exception.h"
#include "app/state/controller/controller_errors.h"
#include "app/state/controller/zidurez_controller.h"

#include <deque>

namespace zidurez {

namespace {

constexpr int kCapabilityBatch = 200;
// Batches asked at once, one per connection to the server (six): a sign-in waits for the last of
// them, and the requests it makes meanwhile are few and queue behind them only briefly.
constexpr size_t kCapabilityBatchesInFlight = 6;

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

    // The batches, each a body of up to kCapabilityBatch ids (one empty body when nothing is asked).
    std::vector<Json> bodies;
    size_t start = 0;
    do {
        const size_t end = std::min(pairs.size(), start + kCapabilityBatch);
        Json body = Json::object();
        for (size_t i = start; i < end; ++i) {
            if (!body.contains(pairs[i].first)) body[pairs[i].first] = Json::array();
            body[pairs[i].first].push_back(pairs[i].second);
        }
        bodies.push_back(std::move(body));
        start = end;
    } while (start < pairs.size());

    const QPointer<ZidurezController> self(this);
    QHash<QString, Json> collected[4];
    static constexpr const char *kKinds[] = {"tasks", "documents", "groups", "sprints"};
    bool flags[7] = {true, true, true, true, true, true, true};
    // A few batches are under way at once (a workspace of 20,000 tasks asks a hundred): each reply
    // is still read in the order of its batch, so the outcome is that of one batch after another.
    std::deque<QCoro::Task<Json>> inFlight;
    size_t sent = 0;
    const auto sendMore = [&] {
        while (sent < bodies.size() && inFlight.size() < kCapabilityBatchesInFlight) {
            inFlight.push_back(client->request(QStringLiteral("POST"), QStringLiteral("/api/client-capabilities"),
                                               std::move(bodies[sent])));
            ++sent;
        }
    };
    std::exception_ptr failure;
    try {
        sendMore();
        while (!inFlight.empty()) {
            QCoro::Task<Json> next = std::move(inFlight.front());
            inFlight.pop_front();
            Json reply = co_await std::move(next);
            if (!_alive(self, epoch)) break;
            sendMore();
            if (!reply.is_object()) throw FormatError(QStringLiteral("capabilities"));
            for (int f = 0; f < 7; ++f) {
                const bool needsNotes = f > kNotesMutation;
                flags[f] = flags[f] && saysOne(reply, kFeatureVersions[f]) && (!needsNotes || flags[kNotesMutation]);
            }
            for (int k = 0; k < 4; ++k) {
                const auto list = reply.find(kKinds[k]);
                if (list == reply.end() || !list->is_array()) throw FormatError(QStringLiteral("capabilities"));
                for (Json &entry : *list) {
                    if (!entry.is_object()) continue;
                    const auto id = entry.find("id");
                    const auto canRead = entry.find("canRead");
                    if (id == entry.end() || !id->is_string() || canRead == entry.end() || *canRead != true) continue;
                    QString key = jsonString(*id);
                    collected[k].insert(std::move(key), std::move(entry));
                }
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Batches still under way when the load stopped end before it does: nothing is left running
    // against a controller that may be gone, and their answers are dropped.
    while (!inFlight.empty()) {
        QCoro::Task<Json> rest = std::move(inFlight.front());
        inFlight.pop_front();
        try {
            co_await std::move(rest);
        } catch (...) {
        }
    }
    // 401 ends the session through the caller; any other failure falls back to the local rules.
    if (failure && hasStatus(failure, 401)) std::rethrow_exception(failure);
    if (!_alive(self, epoch)) co_return;
    if (!failure) {
        _resetCapabilities();
        // The server's objects replace the local seeds of the same id; a map without seeds (the
        // usual case) takes the collected one over instead of copying tens of thousands of objects.
        const auto takeOver = [](QHash<QString, Json> &into, QHash<QString, Json> &from) {
            if (into.isEmpty()) into = std::move(from);
            else into.insert(from);
        };
        takeOver(m_access.taskCapabilities, collected[0]);
        takeOver(m_access.documentCapabilities, collected[1]);
        takeOver(m_access.groupCapabilities, collected[2]);
        takeOver(m_access.sprintCapabilities, collected[3]);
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
        co_return;
    }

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
