#pragma once

// The structure rig with the structure writes, merges and drains of the controller opened, and
// helpers that build groups, sprints and capability grants.

#include "struct_rig.h"

namespace zidurez::test {

class StructureController : public OpenController {
public:
    using OpenController::OpenController;
    using ZidurezController::_applyStructureResult;
    using ZidurezController::_mergeGroupJson;
    using ZidurezController::_mergeSprintJson;
    using ZidurezController::_removeGroupLocal;
    using ZidurezController::_removeSprintLocal;
    using ZidurezController::_structureAction;

    // Queued creations stay queued (no creation drain) while set.
    bool holdCreates = true;
    void _drainCreateOps(qint64 epoch) override {
        if (!holdCreates)
            ZidurezController::_drainCreateOps(epoch);
    }
};

inline TaskGroup groupAt(const QString &id, qint64 column, qint64 position, const QString &owner = QStringLiteral("u1"),
                         Json extra = Json::object()) {
    Json row = {{"id", id},
                {"userId", owner},
                {"title", "Group " + id},
                {"columnIndex", column},
                {"positionInColumn", position},
                {"updatedAt", "2026-01-01T00:00:00.000Z"}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        row[it.key()] = it.value();
    return TaskGroup::fromJson(row);
}

inline Sprint sprintIn(const QString &id, const QString &groupId, std::optional<qint64> order = std::nullopt,
                       const QString &updatedAt = QStringLiteral("2026-01-01T00:00:00.000Z")) {
    Json row = {{"id", id}, {"groupId", groupId}, {"name", "Sprint " + id}, {"userId", "u1"}, {"updatedAt", updatedAt}};
    if (order)
        row["order"] = *order;
    return Sprint::fromJson(row);
}

// A rig whose controller is a StructureController.
struct StructureRig : StructRig {
    StructureController *c = nullptr;

    StructureRig() {
        controller->dispose();
        ZidurezController::Options options;
        options.workspaceStore = store;
        options.workspaceOrigin = server.url();
        options.clock = &clock;
        controller = std::make_unique<StructureController>(repo, options);
        controller->extensions = extensions;
        c = static_cast<StructureController *>(controller.get());
    }

    // The visible groups, also as the confirmed copy.
    void showGroups(std::vector<TaskGroup> groups) {
        c->m_columns.confirmedGroups = SharedList<TaskGroup>(groups);
        c->m_data.groups = c->m_columns.confirmedGroups;
    }

    // Server capabilities loaded with entity mutation support; these groups and sprints may be edited
    // and deleted.
    void grant(const QStringList &groups, const QStringList &sprints = {}) {
        auto &access = c->m_access;
        access.capabilitiesLoaded = true;
        access.entityMutationSupported = true;
        for (const QString &id : groups)
            access.groupCapabilities.insert(id, Json{{"id", id}, {"canEdit", true}, {"canDelete", true}});
        for (const QString &id : sprints)
            access.sprintCapabilities.insert(id, Json{{"id", id}, {"canEdit", true}, {"canDelete", true}});
    }

    std::vector<PendingOperation> queued() const { return c->queue()->operations(); }
};

// Answers a structure PUT with the entity: the stored row with the sent values laid over it (the
// compare-and-set token left out) and a later "updatedAt", as the server does.
inline FakeResponse echoRow(const RecordedRequest &request, Json row) {
    const Json sent = bodyOf(request);
    if (sent.is_object()) {
        for (auto it = sent.begin(); it != sent.end(); ++it) {
            if (it.key() != "expectedUpdatedAt")
                row[it.key()] = it.value();
        }
    }
    row["updatedAt"] = "2026-02-01T00:00:00.000Z";
    return ok(row);
}

} // namespace zidurez::test
