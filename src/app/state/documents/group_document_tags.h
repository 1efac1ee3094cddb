#pragma once

// The tags carried by each group's documents, for the groups a screen asked about: read from the
// server, kept per account in the encrypted store so they show offline and at once on the next start,
// and always filtered by what the workspace now knows: a tag shows only while a document of the group
// that the user may read carries it.

#include "app/core/json.h"
#include "app/core/shared_completion.h"
#include "app/data/group_document_tags_cache.h"
#include "app/models/focus_records.h"
#include "app/models/group_document_tags.h"
#include "app/models/structure.h"
#include "app/models/task_document.h"
#include "app/state/controller/controller_services.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace zidurez {

class GroupDocumentTagsApi;
class WorkspaceStore;

// A tag inside a group: its owner and its id (tags belong to users).
struct GroupTagKey {
    QString ownerId;
    QString tagId;
    bool operator==(const GroupTagKey &other) const = default;
    // Found by argument lookup only, so it hides no other qHash of the namespace.
    friend size_t qHash(const GroupTagKey &key, size_t seed = 0) { return qHashMulti(seed, key.ownerId, key.tagId); }
};

// What a screen reads for one group.
struct GroupDocumentTagsView {
    std::vector<FocusTag> tags;
    QSet<GroupTagKey> selection;
    bool refreshing = false;
    QString source = QStringLiteral("none"); // "none", "cache" or "server"
    QString state = QStringLiteral("current"); // "refreshing", "current", "stale", "offline" or "denied"
    std::optional<QString> error;
};

// What one load captured when it began.
struct GroupDocumentTagsReadToken {
    QString userId;
    QString origin;
    QString sessionKey;
    QString fingerprint;
    qint64 accessEpoch = 0;
    qint64 generation = 0;
    qint64 cacheGeneration = 0;
};

class GroupDocumentTagsController : public QObject, public DocumentTagsService {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<std::optional<QString>()> currentUserId;
        std::function<QString()> sessionKey;
        std::function<bool()> isOffline;
        // Kind "group" or "document".
        std::function<bool(const QString &kind, const QString &id)> canRead;
        std::function<void()> notify;
        std::function<QCoro::Task<>()> logout;
    };

    // `serials` is the engine's table of shared cache states: instances over one store share it.
    GroupDocumentTagsController(GroupDocumentTagsApi *api, std::shared_ptr<WorkspaceStore> store,
                                std::optional<QUrl> origin, std::shared_ptr<GroupDocumentTagsCacheSerials> serials,
                                Callbacks callbacks, QObject *parent = nullptr);
    ~GroupDocumentTagsController() override;

    // ---- DocumentTagsService
    void updateProjection(const Workspace &workspace) override;
    QStringList viewGroupIds() const override { return m_order; }
    void load(const QString &groupId) override;
    void invalidate(const std::optional<QString> &groupId = std::nullopt) override;
    void detach() override;
    void retire() override;
    GroupDocumentTagsController *views() override { return this; }

    // The load as a task; it never fails.
    QCoro::Task<> loadGroup(QString groupId);
    void seedDocuments(std::vector<TaskDocument> documents);
    // The group's view, made with the defaults on first request.
    GroupDocumentTagsView &view(const QString &groupId);
    bool hasView(const QString &groupId) const { return m_views.contains(groupId); }
    void select(const QString &groupId, const FocusTag &tag, bool on);
    bool selected(const QString &groupId, const FocusTag &tag) const;
    bool matchesSelection(const QString &groupId, const TaskDocument &document) const;
    std::vector<FocusTag> tagsForDocument(const QString &groupId, const TaskDocument &document) const;
    qint64 accessEpoch() const { return m_accessEpoch; }
    // Completes when the latest invalidation or prune transaction has ended.
    QCoro::Task<> settled();

    // The refs of a group as the workspace now knows them, sorted by document id.
    std::vector<GroupDocumentTagRef> refsOf(const QString &groupId) const;
    // Keeps the tags whose key the group's readable documents carry; a later tag of a key replaces
    // the earlier one in its place.
    std::vector<FocusTag> filterTags(const QString &groupId, const std::vector<FocusTag> &tags) const;

private:
    struct FailedInvalidation {
        std::optional<QString> groupId;
        qint64 serial = 0;
        bool prune = false;
    };

    std::optional<TaskGroup> readableGroup(const QString &groupId) const;
    QSet<GroupTagKey> allowedKeys(const std::vector<GroupDocumentTagRef> &refs) const;
    std::vector<FocusTag> privateTags(const QString &groupId) const;
    void publish(const QString &groupId, const std::vector<FocusTag> &tags, std::optional<QString> source);
    QString fingerprint(const QString &groupId) const;
    std::optional<GroupDocumentTagsReadToken> token(const QString &groupId);
    bool valid(const QString &groupId, const GroupDocumentTagsReadToken &token) const;
    std::optional<GroupDocumentTagsCache> cacheFor(const QString &userId) const;
    void listen(const QString &userId);
    void deny(const QString &groupId);
    void prune(const QString &groupId);
    std::vector<FocusTag> cachedTags(const QString &groupId, const Json &entry) const;
    bool documentHas(const QString &groupId, const TaskDocument &document, const GroupTagKey &key) const;
    void startMaintenance(QCoro::Task<bool> transaction, FailedInvalidation failed, QStringList affected);
    QCoro::Task<bool> invalidationTransaction(GroupDocumentTagsCache cache, FailedInvalidation failed);
    QCoro::Task<bool> retryOwnInvalidation(QString groupId, QString userId);
    static QCoro::Task<> runMaintenance(QPointer<GroupDocumentTagsController> self, QCoro::Task<bool> transaction,
                                        SharedCompletion<void> done, FailedInvalidation failed, QStringList affected);
    static QCoro::Task<> detachedLoad(QPointer<GroupDocumentTagsController> self, QString groupId);
    static QCoro::Task<> writeEntry(QPointer<GroupDocumentTagsController> self, QString groupId,
                                    GroupDocumentTagsReadToken tok, std::optional<qint64> readEpoch, Json entry,
                                    GroupDocumentTagsCache cache, std::shared_ptr<bool> wrote, std::shared_ptr<Json> record);
    static QCoro::Task<> maintenanceBody(QPointer<GroupDocumentTagsController> self, GroupDocumentTagsCache cache,
                                         FailedInvalidation pending, std::vector<GroupDocumentTagRef> refs,
                                         std::optional<QString> hash, std::shared_ptr<bool> saved,
                                         std::shared_ptr<Json> record);

    GroupDocumentTagsApi *m_api = nullptr;
    std::shared_ptr<WorkspaceStore> m_store;
    std::optional<QUrl> m_origin;
    std::shared_ptr<GroupDocumentTagsCacheSerials> m_serials;
    Callbacks m_callbacks;
    QStringList m_order;
    QHash<QString, GroupDocumentTagsView> m_views;
    QHash<QString, qint64> m_generations;
    std::vector<TaskDocument> m_documents;
    std::vector<TaskGroup> m_groups;
    std::vector<FocusTag> m_tags;
    qint64 m_accessEpoch = 0;
    std::optional<GroupDocumentTagsCache> m_attached;
    QString m_attachedUser;
    QString m_attachedOrigin;
    SharedCompletion<void> m_maintenance;
    // Invalidations of this instance whose cache transaction failed, by serial: a later load of the
    // group runs them again before it gives up on the cache.
    std::vector<FailedInvalidation> m_failed;
};

// Wires the controller's group document tags: over the repository's tag reader, the controller's
// store and origin, and the callbacks of the controller. Seeds the documents and the loaded workspace.
std::unique_ptr<DocumentTagsService> makeGroupDocumentTags(ZidurezController &controller,
                                                           std::shared_ptr<GroupDocumentTagsCacheSerials> serials);

} // namespace zidurez
