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
