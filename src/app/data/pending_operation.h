#pragma once

#include "app/core/json.h"

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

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
// Copies share one record, so copying is cheap, and the record's JSON text is produced once and
// reused by every journal that holds it.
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
        // What the user knows the resource by (a title), kept with a write that carries text the
        // user typed: once the resource is gone, it is how that text is named.
        std::optional<QString> label;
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
        std::optional<QString> label;
    };

    explicit PendingOperation(Fields fields);

    const QString &id() const { return m->fields.id; }
    const QString &resourceId() const { return m->fields.resourceId; }
    PendingKind kind() const { return m->fields.kind; }
    const Json &patch() const { return m->fields.patch; }
    const Json &base() const { return m->fields.base; }
    const std::optional<Json> &formDrafts() const { return m->fields.formDrafts; }
    PendingPhase phase() const { return m->fields.phase; }
    const std::optional<QString> &payloadHash() const { return m->fields.payloadHash; }
    int attempts() const { return m->fields.attempts; }
    const std::optional<qint64> &nextAttemptAt() const { return m->fields.nextAttemptAt; }
    const std::optional<QString> &parkCode() const { return m->fields.parkCode; }
    const std::optional<QString> &label() const { return m->fields.label; }

    // The operation id, kind and payload hash never change. clearRetry drops attempts, the next
    // attempt time and the park code whatever else is given; otherwise those can be replaced but
    // not removed.
    PendingOperation copy(const Changes &changes) const;

    // Keys "id", "resourceId", "kind", "patch", "base", "phase", then only when present
    // "payloadHash", "formDrafts", "attempts" (when not 0), "nextAttemptAt", "parkCode", "label".
    Json toJson() const;
    // The compact text of toJson(), made on first use and kept with the record.
    const std::string &jsonText() const;
    // Throws FormatError when the value is not an operation in that form.
    static PendingOperation fromJson(const Json &value);

    // Shorthands used throughout the queue.
    bool isTask() const { return m->fields.kind == PendingKind::task; }
    bool isDocument() const { return m->fields.kind == PendingKind::document; }
    bool isAction() const { return m->fields.kind == PendingKind::action; }

private:
    struct Record {
        Fields fields;
        mutable std::once_flag textOnce;
        mutable std::atomic<bool> textMade{false}; // read first: a journal asks every record
        mutable std::string text;
    };
    std::shared_ptr<const Record> m;
};

} // namespace zidurez
