#pragma once

#include "app/core/date_time.h"
#include "app/core/json.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace zidurez {

class ZidurezApiClient;

// One restore point of a task's or document's content kept by the server.
struct ResourceVersion {
    QString versionKey; // never empty
    QString title;      // empty when absent
    DateTime savedAt;   // local time
    std::optional<QString> status;
    std::optional<QString> actorId;
    std::optional<QString> actorName;

    // None unless the value is an object with a non-empty "versionKey" and a readable "savedAt".
    static std::optional<ResourceVersion> tryParse(const Json &data);
};

// The server's history of one resource: newest first, one entry per version key, and the
// resource's update time that a restore sends back as its precondition.
struct ResourceHistoryPage {
    QList<ResourceVersion> versions;
    std::optional<QString> updatedAt;

    // Fails with "Historial inválido" when the data is not an object; unreadable versions are
    // skipped, and a "versions" that is not a list gives none.
    static ResourceHistoryPage fromJson(const Json &data);
};

// The history endpoint: the list is read through the controller's guarded client, and a restore is
// a guarded action of the controller (queued, sent at once, refused while another action runs,
// while offline or while an action awaits review).
class ResourceHistoryRepository {
public:
    // Sends one guarded action (key, path, body) and answers the server's data.
    using GuardedAction = std::function<QCoro::Task<Json>(QString key, QString path, Json body)>;

    ResourceHistoryRepository(std::shared_ptr<ZidurezApiClient> client, GuardedAction restoreAction);

    static QString loadPath(const QString &type, const QString &id);
    // The queue's key of a restore of that resource.
    static QString restoreKey(const QString &type, const QString &id);
    QCoro::Task<ResourceHistoryPage> load(QString type, QString id);
    // Fails with the guarded action's error (a refusal carries the server's message).
    QCoro::Task<> restore(QString type, QString id, QString versionKey, QString expectedUpdatedAt);

private:
    std::shared_ptr<ZidurezApiClient> m_client;
    GuardedAction m_restoreAction;
};

} // namespace zidurez
