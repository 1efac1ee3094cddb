#pragma once

#include "app/core/json.h"

#include <QString>
#include <optional>

namespace zidurez {

// What a queued operation changes.
enum class PendingKind { task, document, action };
// Where a queued operation stands.
enum class PendingPhase { queued, sending, uncertain, conflict, denied, parked };

QString pendingKindName(PendingKind kind);
QString pendingPhaseName(PendingPhase phase);
std::optional<PendingKind> pendingKindFromName(const QString &name);
std::optional<PendingPhase> pendingPhaseFromName(const QString &name);

// One write waiting in the durable queue. An immutable value: every change goes through copy().
class PendingOperation {
public:
    struct Fields {
        QString id;
        QString resourceId;
        PendingKind kind = PendingKind::task;
        Json patch = Json::object();
        Json base = Json::object();
        std::optional<Json> formDrafts;
        PendingPhase phase = PendingPhase::queued;
        std::optional<QString> payloadHash;
        int attempts = 0;
        std::optional<qint64> nextAttemptAt; // milliseconds since the Unix epoch
        std::optional<QString> parkCode;
    };

    // The values that copy() may change; a value left empty keeps the old one.
    struct Changes {
        std::optional<int> attempts;
        std::optional<Json> base;
        bool clearRetry = false;
        std::optional<Json> formDrafts;
        std::optional<qint64> nextAttemptAt;
        std::optional<QString> parkCode;
        std::optional<Json> patch;
        std::optional<PendingPhase> phase;
        std::optional<QString> resourceId;
    };

    explicit PendingOperation(Fields fields);

    const QString &id() const { return m.id; }
    const QString &resourceId() const { return m.resourceId; }
    PendingKind kind() const { return m.kind; }
    const Json &patch() const { return m.patch; }
    const Json &base() const { return m.base; }
    const std::optional<Json> &formDrafts() const { return m.formDrafts; }
    PendingPhase phase() const { return m.phase; }
    const std::optional<QString> &payloadHash() const { return m.payloadHash; }
    int attempts() const { return m.attempts; }
    const std::optional<qint64> &nextAttemptAt() const { return m.nextAttemptAt; }
    const std::optional<QString> &parkCode() const { return m.parkCode; }

    // The operation id, kind and payload hash never change. clearRetry drops attempts, the next
    // attempt time and the park code whatever else is given; otherwise those can be replaced but
    // not removed.
    PendingOperation copy(const Changes &changes) const;

    // Keys "id", "resourceId", "kind", "patch", "base", "phase", then only when present
    // "payloadHash", "formDrafts", "attempts" (when not 0), "nextAttemptAt", "parkCode".
    Json toJson() const;
    // Throws FormatError when the value is not an operation in that form.
    static PendingOperation fromJson(const Json &value);

    // Shorthands used throughout the queue.
    bool isTask() const { return m.kind == PendingKind::task; }
    bool isDocument() const { return m.kind == PendingKind::document; }
    bool isAction() const { return m.kind == PendingKind::action; }

private:
    Fields m;
};

} // namespace zidurez
