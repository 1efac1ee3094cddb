// Acknowledgement records of created tags and confirmed schedules, which outlive the screen that
// sent the action (even a restart) until the tag picker or the schedule form takes them up, and the
// private archive of a schedule save that the user chose not to send.

#include "app/data/durable_queue.h"

#include "app/core/errors.h"
#include "app/data/repository.h"

#include <algorithm>

namespace zidurez {

namespace {

const char *const kCreatedTag = "created-tag";
const char *const kScheduleAck = "schedule-ack";
const char *const kAcknowledged = "acknowledged";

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
    auto keep = weak_from_this().lock();
    auto step = _serial([this, opId]() { return consumeReceiptStep(QString::fromLatin1(kCreatedTag), opId); });
    co_await std::move(step);
}

QCoro::Task<void> DurableQueue::consumeScheduleReceipt(QString opId) {
    auto keep = weak_from_this().lock();
    auto step = _serial([this, opId]() { return consumeReceiptStep(QString::fromLatin1(kScheduleAck), opId); });
    co_await std::move(step);
}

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

std::vector<Json> DurableQueue::acknowledgedReceipts() const {
    const Json wantedKind(kAcknowledged);
    std::vector<Json> out;
    for (const Json &r : receiptList()) {
        if (fieldValue(r, "resourceId") == wantedKind) out.push_back(r);
    }
    return out;
}

std::vector<Json> DurableQueue::withAcknowledged(const PendingOperation &acked, const Json &row) const {
    if (!acked.isTask() && !acked.isDocument()) return receiptList();
    const Json kind(acked.isTask() ? "task" : "document");
    const Json entity(acked.resourceId().toStdString());
    // What the write changed, as the server has it now: the reply's value where it gives one.
    Json fields = Json::object();
    if (acked.patch().is_object()) {
        for (auto it = acked.patch().begin(); it != acked.patch().end(); ++it) {
            fields[it.key()] = row.is_object() && row.contains(it.key()) ? row[it.key()] : it.value();
        }
    }
    if (acked.isTask() && fields.contains("assigneeUserIds") && fieldValue(row, "assignees").is_array())
        fields["assignees"] = row["assignees"];
    std::vector<Json> receipts;
    for (const Json &r : receiptList()) {
        // One record per resource: a later acknowledgement is laid over the earlier one.
        if (fieldValue(r, "resourceId") == Json(kAcknowledged) && fieldValue(r, "kind") == kind &&
            fieldValue(r, "entityId") == entity) {
            const Json earlier = fieldValue(r, "fields");
            if (earlier.is_object()) {
                Json merged = earlier;
                for (auto it = fields.begin(); it != fields.end(); ++it) merged[it.key()] = it.value();
                fields = std::move(merged);
            }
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
    if (acked.isTask()) record["updatedAt"] = fieldValue(row, "updatedAt");
    else record["contentRevision"] = fieldValue(row, "contentRevision");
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
        if (fieldValue(r, "resourceId") == Json(kAcknowledged) && op.is_string() &&
            opIds.contains(QString::fromStdString(op.get<std::string>()))) {
            dropped = true;
            continue;
        }
        receipts.push_back(r);
    }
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
    const Json path((QStringLiteral("/api/tasks/") + encodeUriComponent(taskId) + QStringLiteral("/schedule")).toStdString());
    const QString key = QStringLiteral("schedule:") + taskId;
    const auto archivable = [&](const PendingOperation &op) {
        const PendingPhase p = op.phase();
        return op.id() == opId && op.isAction() && op.resourceId() == key && fieldValue(op.base(), "path") == path
               && (p == PendingPhase::queued || p == PendingPhase::uncertain || p == PendingPhase::conflict
                   || p == PendingPhase::denied);
    };
    if (std::count_if(ops().begin(), ops().end(), archivable) != 1) {
        throw StateError(QStringLiteral("Revisión no disponible."));
    }
    const PendingOperation target = *std::find_if(ops().begin(), ops().end(), archivable);
    Json record = Json::object();
    record["opId"] = target.id();
    record["resourceId"] = target.resourceId();
    record["decision"] = "archived-private";
    record["patch"] = target.patch();
    record["base"] = target.base();
    record["resolvedAt"] = nowUtcText();
    auto commit = _settle(target.id(), std::move(record));
    co_await std::move(commit);
}

} // namespace zidurez
