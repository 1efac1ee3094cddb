// Acknowledgement records of created tags and confirmed schedules, which outlive the screen that
// sent the action (even a restart) until the tag picker or the schedule form takes them up, and the
// private archive of a schedule save that the user chose not to send.

#include "app/data/durable_queue.h"

#include "app/core/errors.h"
#include "app/data/repository.h"

#include <QUrl>

#include <algorithm>

namespace zidurez {

namespace {

// These markers stand in a receipt's resourceId, where an archived schedule carries its
// operation's own resource id. They are stored in the journal, so changing one would leave the
// records already written unfound.
const char *const kCreatedTag = "created-tag";
const char *const kScheduleAck = "schedule-ack";
const char *const kAcknowledged = "acknowledged";

// Keeps the order of `receipts` and gives an empty vector when nothing matches. Values are
// compared as JSON, so a record whose taskId is a number does not match the text of that number.
std::vector<Json> recordsOf(const std::vector<Json> &receipts, const char *kind, const QString &taskId) {
    const Json wantedKind(kind);
    const Json wantedTask(taskId.toStdString());
    std::vector<Json> out;
    for (const Json &r : receipts) {
        if (DurableQueue::fieldValue(r, "resourceId") == wantedKind && DurableQueue::fieldValue(r, "taskId") == wantedTask) {
            out.push_back(r); // Json values copy deeply
        }
    }
    return out;
}

} // namespace

std::vector<Json> DurableQueue::createdTagReceipts(const QString &taskId) const {
    return recordsOf(receiptList(), kCreatedTag, taskId);
}

std::vector<Json> DurableQueue::scheduleReceipts(const QString &taskId) const {
    return recordsOf(receiptList(), kScheduleAck, taskId);
}

QCoro::Task<void> DurableQueue::consumeCreatedTagReceipt(QString opId) {
    // Holds the queue until the step is done, since the lambda captures only a bare `this`.
    auto keep = weak_from_this().lock();
    auto step = _serial([this, opId]() { return consumeReceiptStep(QString::fromLatin1(kCreatedTag), opId); });
    co_await std::move(step);
}

QCoro::Task<void> DurableQueue::consumeScheduleReceipt(QString opId) {
    auto keep = weak_from_this().lock();
    auto step = _serial([this, opId]() { return consumeReceiptStep(QString::fromLatin1(kScheduleAck), opId); });
    co_await std::move(step);
}

// Shared by both kinds of record. The kind is part of the match, so consuming a created tag cannot
// remove a schedule record with the same opId. Unlike consumeAcknowledgedStep, it commits even
// when no record matched.
QCoro::Task<void> DurableQueue::consumeReceiptStep(QString kind, QString opId) {
    _guard();
    const Json wantedKind(kind.toStdString());
    const Json wantedOp(opId.toStdString());
    std::vector<Json> receipts;
    for (const Json &r : receiptList()) {
        if (fieldValue(r, "resourceId") == wantedKind && fieldValue(r, "opId") == wantedOp) continue;
        receipts.push_back(r);
    }
    auto commit = _commit(ops(), CommitParts{.receipts = std::move(receipts)});
    co_await std::move(commit);
}

// withAcknowledged folds earlier records of a resource into the new one, so a reader can take each
// record as the latest state. Once used, it is dropped by its opId through
// consumeAcknowledgedReceipts.
std::vector<Json> DurableQueue::acknowledgedReceipts() const {
    const Json wantedKind(kAcknowledged);
    std::vector<Json> out;
    for (const Json &r : receiptList()) {
        if (fieldValue(r, "resourceId") == wantedKind) out.push_back(r);
    }
    return out;
}

namespace {

// What an acknowledged write changed of one task or document, as the server has it now.
struct AcknowledgedChange {
    // The branches for tasks and for task lifecycle actions rely on this default; the document
    // branches overwrite it.
    const char *kind = "task";
    QString entity;
    Json fields = Json::object();
    // The fields are the whole record (a lifecycle reply): it can stand in for a stored one.
    bool whole = false;
    // When set, `fields` stays empty: the record only says that the resource is gone.
    bool deleted = false;
    // Null when the reply did not give it; withAcknowledged then falls back to the earlier
    // record's value.
    Json updatedAt;
    Json contentRevision;
};

// The patch's fields with the reply's value where it gives one.
Json changedFields(const Json &patch, const Json &reply) {
    // Only keys of the patch are taken. Patch {"title": "a ", "status": "x"} with reply {"title":
    // "a", "id": 5} gives {"title": "a", "status": "x"}. A null in the reply counts as a value and
    // replaces the patch's.
    Json fields = Json::object();
    if (!patch.is_object()) return fields;
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        // These two keys accompany the write but are kept out of the record's fields.
        if (it.key() == "expectedUpdatedAt" || it.key() == "skipWorkflowCheck") continue;
        fields[it.key()] = reply.is_object() && reply.contains(it.key()) ? reply[it.key()] : it.value();
    }
    return fields;
}

// The id a path of one record names ("/api/documents/<id>", "/api/tasks/<id>/lifecycle").
std::optional<QString> recordId(const QString &path, const QString &prefix, const QString &suffix = QString()) {
    // The length test stops prefix and suffix from sharing a slash. "/api/tasks/lifecycle" has 20
    // characters and passes both other tests, but 11 + 10 = 21, so it is refused; otherwise mid()
    // would get the length -1 and return "lifecycle" as an id.
    if (!path.startsWith(prefix) || !path.endsWith(suffix) || path.size() <= prefix.size() + suffix.size())
        return std::nullopt;
    const QString id = path.mid(prefix.size(), path.size() - prefix.size() - suffix.size());
    // Checked before decoding, so that only real separators count: an id containing "%2F" is
    // accepted and comes out with a slash in it.
    if (id.contains(QLatin1Char('/')) || id.contains(QLatin1Char('?')) || id.contains(QLatin1Char('#'))) return std::nullopt;
    return QUrl::fromPercentEncoding(id.toUtf8());
}

// Turns an operation and the server's reply into the change to record. nullopt means that the
// write gets no acknowledged record, as for note writes and other actions whose path matches
// neither form below.
std::optional<AcknowledgedChange> acknowledgedChange(const PendingOperation &op, const Json &row) {
    AcknowledgedChange change;
    change.entity = op.resourceId();
    if (op.isTask()) {
        change.fields = changedFields(op.patch(), row);
        // The patch names assignees only by id. The reply's full list is added beside the ids, so
        // a reader need not look the users up.
        if (change.fields.contains("assigneeUserIds") && DurableQueue::fieldValue(row, "assignees").is_array())
            change.fields["assignees"] = row["assignees"];
        change.updatedAt = DurableQueue::fieldValue(row, "updatedAt");
        return change;
    }
    if (op.isDocument()) {
        change.kind = "document";
        change.fields = changedFields(op.patch(), row);
        // A content save records the content revision and no updatedAt; the PUT branch below does
        // the reverse. The fallback in withAcknowledged lets one record hold both.
        change.contentRevision = DurableQueue::fieldValue(row, "contentRevision");
        return change;
    }
    // Actions on a document's fields and a task's place in or out of the trash change the same
    // records a stored load holds.
    const Json methodValue = DurableQueue::fieldValue(op.base(), "method");
    const Json pathValue = DurableQueue::fieldValue(op.base(), "path");
    // An action without a method counts as POST, which on a document path ends in nullopt below.
    const QString method = methodValue.is_string() ? jsonString(methodValue) : QStringLiteral("POST");
    const QString path = pathValue.is_string() ? jsonString(pathValue) : QString();
    if (const std::optional<QString> id = recordId(path, QStringLiteral("/api/documents/"))) {
        change.kind = "document";
        change.entity = *id;
        // A deletion is recorded whatever the reply holds, so this has to come before the test
        // that the reply is an object.
        if (method == QLatin1String("DELETE")) {
            change.deleted = true;
            return change;
        }
        if (method != QLatin1String("PUT") || !row.is_object()) return std::nullopt;
        change.fields = changedFields(op.patch(), row);
        change.updatedAt = DurableQueue::fieldValue(row, "updatedAt");
        return change;
    }
    if (const std::optional<QString> id = recordId(path, QStringLiteral("/api/tasks/"), QStringLiteral("/lifecycle"))) {
        change.entity = *id;
        if (DurableQueue::fieldValue(op.patch(), "action") == Json("delete")) {
            change.deleted = true;
            return change;
        }
        const Json task = DurableQueue::fieldValue(row, "task");
        // Without the task in the reply there is no whole record to store, and the patch of a
        // lifecycle action cannot stand in for one.
        if (!task.is_object()) return std::nullopt;
        change.fields = task;
        change.whole = true;
        change.updatedAt = DurableQueue::fieldValue(task, "updatedAt");
        return change;
    }
    return std::nullopt;
}

} // namespace

// Returns the complete new receipt list and commits nothing. nullopt means the list stays as it
// is.
std::optional<std::vector<Json>> DurableQueue::withAcknowledged(const PendingOperation &acked, const Json &row) const {
    std::optional<AcknowledgedChange> change = acknowledgedChange(acked, row);
    if (!change) return std::nullopt;
    const Json kind(change->kind);
    const Json entity(change->entity.toStdString());
    Json fields = std::move(change->fields);
    bool whole = change->whole;
    Json updatedAt = change->updatedAt;
    Json contentRevision = change->contentRevision;
    std::vector<Json> receipts;
    for (const Json &r : receiptList()) {
        // One record per resource: a later acknowledgement is laid over the earlier one, which keeps
        // what the later one does not say (a rename keeps the revision of the content saved before).
        if (fieldValue(r, "resourceId") == Json(kAcknowledged) && fieldValue(r, "kind") == kind &&
            fieldValue(r, "entityId") == entity) {
            const Json earlier = fieldValue(r, "fields");
            // A partial change is laid over the earlier fields: {"title": "A"} followed by
            // {"status": "x"} gives both. A deletion or a whole record replaces them instead, as
            // old fields would be stale.
            if (earlier.is_object() && !change->deleted && !change->whole) {
                Json merged = earlier;
                for (auto it = fields.begin(); it != fields.end(); ++it) merged[it.key()] = it.value();
                fields = std::move(merged);
                // A partial change over a whole record still leaves a whole one, so the mark comes
                // from the earlier record.
                whole = fieldValue(r, "whole") == Json(true);
            }
            if (updatedAt.is_null()) updatedAt = fieldValue(r, "updatedAt");
            if (contentRevision.is_null()) contentRevision = fieldValue(r, "contentRevision");
            // The earlier record is left out and its data lives on under the new opId. A reader
            // that consumes the old opId late therefore cannot remove the newer change.
            continue;
        }
        receipts.push_back(r);
    }
    Json record = Json::object();
    record["opId"] = acked.id().toStdString();
    record["resourceId"] = kAcknowledged;
    record["kind"] = kind;
    record["entityId"] = entity;
    record["fields"] = std::move(fields);
    if (whole) record["whole"] = true;
    if (change->deleted) record["deleted"] = true;
    if (!updatedAt.is_null()) record["updatedAt"] = updatedAt;
    if (!contentRevision.is_null()) record["contentRevision"] = contentRevision;
    record["resolvedAt"] = nowUtcText().toStdString();
    receipts.push_back(std::move(record));
    return receipts;
}

QCoro::Task<void> DurableQueue::consumeAcknowledgedReceipts(QStringList opIds) {
    auto keep = weak_from_this().lock();
    auto step = _serial([this, opIds]() { return consumeAcknowledgedStep(opIds); });
    co_await std::move(step);
}

QCoro::Task<void> DurableQueue::consumeAcknowledgedStep(QStringList opIds) {
    _guard();
    std::vector<Json> receipts;
    bool dropped = false;
    for (const Json &r : receiptList()) {
        const Json op = fieldValue(r, "opId");
        // The opId is checked to be a string before jsonString reads it; a record without one is
        // kept.
        if (fieldValue(r, "resourceId") == Json(kAcknowledged) && op.is_string() &&
            opIds.contains(jsonString(op))) {
            dropped = true;
            continue;
        }
        receipts.push_back(r);
    }
    // No listed record was present, so the journal is not written again.
    if (!dropped) co_return;
    auto commit = _commit(ops(), CommitParts{.receipts = std::move(receipts)});
    co_await std::move(commit);
}

QCoro::Task<void> DurableQueue::archiveScheduleAction(QString opId, QString taskId) {
    auto keep = weak_from_this().lock();
    auto step = _serial([this, opId, taskId]() { return archiveScheduleStep(opId, taskId); });
    co_await std::move(step);
}

QCoro::Task<void> DurableQueue::archiveScheduleStep(QString opId, QString taskId) {
    _guard();
    // The path carries the encoded task id and the resource key the raw one, so the two must be
    // built separately. Both have to match the operation.
    const Json path((QStringLiteral("/api/tasks/") + encodeUriComponent(taskId) + QStringLiteral("/schedule")).toStdString());
    const QString key = QStringLiteral("schedule:") + taskId;
    // Only these four phases may be archived. An operation in any other phase is refused even when
    // its id, key and path match.
    const auto archivable = [&](const PendingOperation &op) {
        const PendingPhase p = op.phase();
        return op.id() == opId && op.isAction() && op.resourceId() == key && fieldValue(op.base(), "path") == path
               && (p == PendingPhase::queued || p == PendingPhase::uncertain || p == PendingPhase::conflict
                   || p == PendingPhase::denied);
    };
    // Exactly one operation must qualify. With none or several the step throws before anything has
    // changed.
    if (std::count_if(ops().begin(), ops().end(), archivable) != 1) {
        throw StateError(QStringLiteral("Revisión no disponible."));
    }
    // A copy, so the record and the id given to _settle do not depend on the operation list
    // staying unchanged.
    const PendingOperation target = *std::find_if(ops().begin(), ops().end(), archivable);
    Json record = Json::object();
    record["opId"] = target.id();
    record["resourceId"] = target.resourceId();
    record["decision"] = "archived-private";
    // Patch and base are stored in full, so the schedule that was not sent can still be read from
    // the journal afterwards.
    record["patch"] = target.patch();
    record["base"] = target.base();
    record["resolvedAt"] = nowUtcText();
    auto commit = _settle(target.id(), std::move(record));
    co_await std::move(commit);
}

} // namespace zidurez
