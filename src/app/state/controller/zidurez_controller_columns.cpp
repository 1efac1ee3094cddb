// The visible canvas: replayed from the confirmed copy, the recent acknowledgements and the column
// operations still queued, so a reload never undoes what the user already arranged.

#include "app/data/durable_queue.h"
#include "app/state/column_ops.h"
#include "app/state/controller/zidurez_controller.h"

#include <cmath>

namespace zidurez {

namespace {

constexpr size_t kAckWindow = 50;
constexpr int kSprintOrderPrefix = 13; // "sprint-order:"

std::optional<qint64> truncatedOrder(const Json &value) {
    if (value.is_number_integer()) return value.get<qint64>();
    if (value.is_number_float() && std::isfinite(value.get<double>()) && std::fabs(value.get<double>()) < 9.2e18)
        return qint64(std::trunc(value.get<double>()));
    return std::nullopt;
}

} // namespace

void ZidurezController::_replayColumns() {
    if (!m_session.user) return;
    const std::vector<PendingOperation> pending = _pendingColumnOps();
    if (m_columns.ackedColumnOps.empty() && pending.empty()) {
        m_data.groups = m_columns.confirmedGroups;
        m_data.canvasColumns = m_columns.confirmedColumns;
        return;
    }
    const QString owner = m_session.user->id();
    ColumnState state{m_columns.confirmedGroups.toVector(), m_columns.confirmedColumns.toVector()};
    for (const AckedColumnOp &record : m_columns.ackedColumnOps)
        state = applyColumnOperation(state, record.op, owner, record.result);
    for (const PendingOperation &op : pending) state = applyColumnOperation(state, op, owner);
    m_data.groups = std::move(state.groups);
    m_data.canvasColumns = std::move(state.columns);
}

void ZidurezController::_recordAck(const PendingOperation &op, const std::optional<Json> &result) {
    ++m_columns.ackSequence;
    std::optional<Json> kept;
    if (result && result->is_object()) kept = *result;
    m_columns.ackedColumnOps.push_back(AckedColumnOp{op, kept, m_columns.ackSequence});
    while (m_columns.ackedColumnOps.size() > kAckWindow) {
        const AckedColumnOp oldest = m_columns.ackedColumnOps.front();
        m_columns.ackedColumnOps.erase(m_columns.ackedColumnOps.begin());
        if (!m_session.user) continue;
        // The oldest acknowledgement becomes part of the confirmed copy; the visible canvas is the
        // same either way, since the window was replayed on top of that copy.
        ColumnState folded = applyColumnOperation(
            ColumnState{m_columns.confirmedGroups.toVector(), m_columns.confirmedColumns.toVector()}, oldest.op,
            m_session.user->id(), oldest.result);
        m_columns.confirmedGroups = std::move(folded.groups);
        m_columns.confirmedColumns = std::move(folded.columns);
    }
}

std::vector<PendingOperation> ZidurezController::_pendingColumnOps() const {
    std::vector<PendingOperation> pending;
    if (!m_sync.queue) return pending;
    for (const PendingOperation &op : m_sync.queue->operations()) {
        if (!DurableQueue::isColumnOperation(op)) continue;
        // An operation the server may or may not have applied hides itself and everything queued
        // after it: the canvas then shows only what is certain.
        if (op.phase() != PendingPhase::queued && op.phase() != PendingPhase::sending) break;
        pending.push_back(op);
    }
    return pending;
}

void ZidurezController::_overlaySprintOrders() {
    if (!m_sync.queue) return;
    QHash<QString, std::optional<qint64>> orders;
    for (const PendingOperation &op : m_sync.queue->operations()) {
        if (!op.resourceId().startsWith(QLatin1String("sprint-order:"))) continue;
        const Json order = op.patch().is_object() ? op.patch().value("order", Json()) : Json();
        orders.insert(op.resourceId().mid(kSprintOrderPrefix), truncatedOrder(order));
    }
    _setSprintOrders(orders);
}

void ZidurezController::_setSprintOrders(const QHash<QString, std::optional<qint64>> &orders) {
    if (orders.isEmpty()) return;
    std::vector<Sprint> next;
    next.reserve(m_data.sprints.size());
    for (const Sprint &sprint : m_data.sprints) {
        const auto it = orders.constFind(sprint.id());
        if (it == orders.cend()) {
            next.push_back(sprint);
            continue;
        }
        Sprint::Fields f = sprint.fields();
        f.order = *it;
        next.push_back(Sprint(std::move(f)));
    }
    m_data.sprints = std::move(next);
}

} // namespace zidurez
