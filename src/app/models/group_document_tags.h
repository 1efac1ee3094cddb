#pragma once

#include "app/core/json.h"
#include "app/models/task_document.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace zidurez {

// The facts of one document that its group's tags depend on.
struct GroupDocumentTagRef {
    QString id;
    QString ownerId;
    std::optional<QString> updatedAt;
    qint64 revision = 0;
    bool linksKnown = false;
    QStringList groups; // sorted
    bool tagsKnown = false;
    QStringList tags; // sorted; empty when unknown

    static GroupDocumentTagRef fromDocument(const TaskDocument &document);
    // {"id", "ownerId", "updatedAt", "revision", "linksKnown", "groups", "tagsKnown", "tags"}.
    Json toJson() const;
};

// The fingerprint of a group's document tags: the SHA-256 (64 lower-case hex digits) of the compact
// JSON text of [groupId, ownerUserId, the refs' maps sorted by id]. Equal inputs in any order give
// equal fingerprints.
QCoro::Task<QString> groupDocumentTagsHash(QString groupId, QString ownerUserId, std::vector<GroupDocumentTagRef> refs);

} // namespace zidurez
