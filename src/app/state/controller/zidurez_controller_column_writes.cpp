// Canvas writes: columns, group placement and sprint order. Each write runs on the column chain, so
// it sees what the previous one left; it is queued with what the server must confirm and shows at
// once through the replay. The column drain sends the queued ones one at a time, in order.

#include "app/data/durable_queue.h"
#include "app/data/fixture_repository.h"
#include "app/data/http_repository.h"
#include "app/data/repository.h"
#include "app/data/zidurez_exception.h"
#include "app/state/column_ops.h"
#include "app/state/controller/controller_errors.h"
#include "app/state/controller/controller_lookup.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/state/sprint_order.h"

#include <QCoreApplication>
#include <QUrl>
#include <algorithm>

namespace zidurez {

namespace {

// A missing column gives plain null, while a column without a description gives an object whose
// description is null. The two cases stay distinct in the recorded "before" and base values.
Json columnValues(const std::optional<CanvasColumn> &column) {
    if (!column)
        return Json();
    return Json{{"title", column->title()},
                {"description", column->description() ? Json(*column->description()) : Json()}};
}

Json updatedAtOf(const std::optional<QString> &updatedAt) { return updatedAt ? Json(*updatedAt) : Json(); }

// The visible groups of one column, by position (ties keep list order).
std::vector<TaskGroup> groupsInColumn(const SharedList<TaskGroup> &groups, qint64 column) {
    std::vector<TaskGroup> out;
    for (const TaskGroup &group : groups) {
        // A group without a column index counts as standing in column 0. The same fallback is used
        // wherever this code reads a group's column, so changing it in one place would make
        // counting, moving and deleting disagree.
        if (group.columnIndex().value_or(0) == column)
            out.push_back(group);
    }
    std::stable_sort(out.begin(), out.end(), [](const TaskGroup &a, const TaskGroup &b) {
        return a.positionInColumn().value_or(0) < b.positionInColumn().value_or(0);
    });
    return out;
}

// Counts groups of any owner, archived ones included, and uses the same fallback to column 0 as
// groupsInColumn.
bool columnHoldsGroups(const SharedList<TaskGroup> &groups, qint64 column) {
    return std::any_of(groups.begin(), groups.end(),
                       [&](const TaskGroup &group) { return group.columnIndex().value_or(0) == column; });
}

} // namespace

// ---- shared pieces -----------------------------------------------------------------------------------

Json ZidurezController::_columnMeta(const QString &kind, Json before, Json baseVersions) const {
    return Json{{"kind", kind},
                {"before", std::move(before)},
                {"baseVersions", std::move(baseVersions)},
                {"startedAt", m_clock->nowUtc().toIso8601String()}};
}

// Besides a signed-in user, this needs somewhere to put the write: the demo's own copy or a
// durable queue. A single uncertain action blocks new canvas writes until it is settled, because
// its effect on the canvas is not known.
bool ZidurezController::canManageColumns() const {
    return m_session.user && !m_realtime.accessChangePending && !m_data.columnsError &&
           (_demoMode() || m_sync.queue) && uncertainActions().empty();
}

// Returns a copy, so callers can hold the result as "what was seen" and compare it later with a
// fresh lookup, even after a replay has replaced the visible columns.
std::optional<CanvasColumn> ZidurezController::_columnAt(qint64 index) const {
    for (const CanvasColumn &column : m_data.canvasColumns) {
        if (column.index() == index)
            return column;
    }
    return std::nullopt;
}

// Groups are counted as well as columns because a group can stand at an index that has no column
// record. With columns 0 and 1 and a group at 3 the answer is 4, so a new column never picks up
// groups already placed. An empty canvas gives 0.
qint64 ZidurezController::nextColumnIndex() const {
    std::optional<qint64> largest;
    for (const CanvasColumn &column : m_data.canvasColumns)
        largest = std::max(largest.value_or(column.index()), column.index());
    for (const TaskGroup &group : m_data.groups) {
        const qint64 index = group.columnIndex().value_or(0);
        largest = std::max(largest.value_or(index), index);
    }
    return largest ? *largest + 1 : 0;
}

// Common end of the canvas writes. With a queue, true means the write is stored on this device and
// shown, not that the server accepted it; a later refusal surfaces through the drain. In the demo,
// true means the in-memory server took it.
QCoro::Task<bool> ZidurezController::_columnAction(QString key, QString method, QString path, Json body, Json expected,
                                                   std::function<bool()> check, Json meta) {
    // The permission is tested again here and the caller's check reads the state at the moment of
    // writing, so a plan built on a canvas that has since changed is refused. An empty check
    // counts as passed.
    if (!m_session.user || !canManageColumns() || (check && !check())) {
        auto denied = _structureDenied();
        co_return co_await std::move(denied);
    }
    // The pointer, the epoch and the user id are taken before the first suspension. Afterwards the
    // controller may be gone or another session may have started, and members can no longer tell
    // which session this write belongs to.
    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    const QString userId = m_session.user->id();

    if (!_demoMode()) {
        // The local shared pointer keeps this queue alive while the enqueue is awaited, even if
        // the session replaces or drops its own.
        std::shared_ptr<DurableQueue> queue = m_sync.queue;
        std::exception_ptr error;
        try {
            DurableQueue::ActionOptions options;
            options.method = method;
            options.receipt = Json{{"ownerId", userId}, {"expected", std::move(expected)}};
            options.meta = std::move(meta);
            auto enqueue = queue->enqueueAction(key, path, std::move(body), std::move(options));
            co_await std::move(enqueue);
        } catch (...) {
            error = std::current_exception();
        }
        // This test has to come before any member is touched: the error message and the replay
        // below belong to the session that started the write.
        if (!_alive(self, epoch))
            co_return false;
        if (error) {
            const std::optional<ZidurezException> failure = zidurezErrorOf(error);
            m_session.errorMessage = failure ? failure->message() : tr("Couldn't save the change on this device.");
            _notify();
            co_return false;
        }
        // The replay reads the queue, so it must follow the enqueue for the new write to be
        // visible. The drain is only started, not awaited, and the caller gets its answer without
        // waiting for the network.
        _replayColumns();
        _notify();
        _drainColumnOps(epoch);
        co_return true;
    }

    // The demo applies the write to its confirmed copy at once and takes it back if the
    // in-memory server refuses it.
    const SharedList<TaskGroup> groupsBefore = m_columns.confirmedGroups;
    const SharedList<CanvasColumn> columnsBefore = m_columns.confirmedColumns;
    // The body is still needed for the in-memory server further down, so it is passed on here
    // without being moved.
    ColumnState next = applyColumnWrite(
        ColumnState{m_columns.confirmedGroups.toVector(), m_columns.confirmedColumns.toVector()}, method, path, body,
        userId);
    m_columns.confirmedGroups = SharedList<TaskGroup>(std::move(next.groups));
    m_columns.confirmedColumns = SharedList<CanvasColumn>(std::move(next.columns));
    _replayColumns();
    _notify();
    std::exception_ptr error;
    try {
        FixtureZidurezRepository *fixture = m_repository->fixtureRepository();
        auto mutate = fixture->mutateStructure(method, path, std::move(body));
        co_await std::move(mutate);
    } catch (...) {
        error = std::current_exception();
    }
    if (!_alive(self, epoch))
        co_return false;
    if (!error)
        co_return true;
    // Whole lists are put back rather than this one write being undone, which fits because canvas
    // writes take turns on the column chain. The replay then rebuilds the visible canvas from
    // them.
    m_columns.confirmedGroups = groupsBefore;
    m_columns.confirmedColumns = columnsBefore;
    _replayColumns();
    const std::optional<ZidurezException> failure = zidurezErrorOf(error);
    _pushSyncNotice(failure ? failure->message() : tr("Couldn't save."));
    _notify();
    co_return false;
}

// ---- columns -----------------------------------------------------------------------------------------

QCoro::Task<bool> ZidurezController::createColumn() {
    return _columnSerial([this] { return _createColumnStep(); });
}

// The index is chosen inside the chained step, not in createColumn. Two quick requests therefore
// take, say, 2 and then 3, since the second looks at the canvas after the first has been shown.
QCoro::Task<bool> ZidurezController::_createColumnStep() {
    const qint64 n = nextColumnIndex();
    const QString key = QStringLiteral("column:%1").arg(n);
    const Json body = {{"title", ""}};
    Json before = Json::object();
    // Null records that no column existed at this index before. There is likewise no earlier
    // version to compare with, so the base versions passed below are empty.
    before[toStdString(key)] = nullptr;
    auto action = _columnAction(key, QStringLiteral("PUT"), QStringLiteral("/api/columns/%1").arg(n), body, body,
                                [this, n] { return !_columnAt(n) && !columnHoldsGroups(m_data.groups, n); },
                                _columnMeta(QStringLiteral("column:create"), before, Json::object()));
    co_return co_await std::move(action);
}

QCoro::Task<bool> ZidurezController::updateColumn(qint64 index, std::optional<QString> title,
                                                  std::optional<QString> description) {
    return _columnSerial([this, index, title, description] { return _updateColumnStep(index, title, description); });
}

// An absent argument leaves that field alone, while an empty text clears it. Texts are compared
// after trimming, so " Design " over "Design" changes nothing and the step succeeds without
// queueing. An index with no column record is accepted too: its current values count as empty.
QCoro::Task<bool> ZidurezController::_updateColumnStep(qint64 index, std::optional<QString> title,
                                                       std::optional<QString> description) {
    const std::optional<CanvasColumn> column = _columnAt(index);
    const QString currentTitle = column ? column->title() : QString();
    const QString currentDescription = column && column->description() ? *column->description() : QString();
    Json body = Json::object();
    if (title && title->trimmed() != currentTitle)
        body["title"] = title->trimmed();
    if (description && description->trimmed() != currentDescription)
        body["description"] = description->trimmed();
    if (body.empty())
        co_return true;
    const QString key = QStringLiteral("column:%1").arg(index);
    Json before = Json::object();
    before[toStdString(key)] = columnValues(column);
    const bool existed = column.has_value();
    const std::optional<QString> seenTitle = column ? std::optional<QString>(column->title()) : std::nullopt;
    const std::optional<QString> seenDescription = column ? column->description() : std::nullopt;
    // Refuses the write if the column appeared, vanished or changed its texts since the body was
    // built. The description is compared as an optional, so going from none to an empty text also
    // counts as a change.
    auto check = [this, index, existed, seenTitle, seenDescription] {
        const std::optional<CanvasColumn> now = _columnAt(index);
        if (now.has_value() != existed)
            return false;
        return !now || (now->title() == seenTitle && now->description() == seenDescription);
    };
    // The old values are passed twice, as the state before and as the base version: no update time
    // is read for a column here, so its contents play that part.
    auto action = _columnAction(key, QStringLiteral("PUT"), QStringLiteral("/api/columns/%1").arg(index), body, body,
                                check, _columnMeta(QStringLiteral("column:update"), before, before));
    co_return co_await std::move(action);
}

// The last column can go only when no group stands in it; with another column present, the groups
// have somewhere to go. With columns 0 and 1 either may be deleted, full or not.
bool ZidurezController::canDeleteColumn(qint64 index) const {
    if (!canManageColumns() || !_columnAt(index))
        return false;
    const bool others = std::any_of(m_data.canvasColumns.begin(), m_data.canvasColumns.end(),
                                    [&](const CanvasColumn &column) { return column.index() != index; });
    return others || !columnHoldsGroups(m_data.groups, index);
}

QCoro::Task<bool> ZidurezController::deleteColumn(qint64 index, std::optional<qint64> moveTo) {
    return _columnSerial([this, index, moveTo] { return _deleteColumnStep(index, moveTo); });
}

// Without moveTo the first other column in list order is the target: deleting 2 from 0, 2, 5 gives
// 0. With no other column, deleting 0 gives 1 and deleting any other index gives 0.
QCoro::Task<bool> ZidurezController::_deleteColumnStep(qint64 index, std::optional<qint64> moveTo) {
    std::vector<qint64> others;
    for (const CanvasColumn &column : m_data.canvasColumns) {
        if (column.index() != index)
            others.push_back(column.index());
    }
    // Without another column the groups go next to where the column was.
    const qint64 target = moveTo ? *moveTo : !others.empty() ? others.front() : (index == 0 ? 1 : 0);
    // A target must be one of the other columns when there are any, but with none left there is
    // nothing to match it against, so then it only has to differ from the deleted index.
    const bool targetKnown = std::find(others.begin(), others.end(), target) != others.end();
    if (!canDeleteColumn(index) || target == index || (!others.empty() && !targetKnown) || !m_session.user) {
        auto denied = _structureDenied();
        co_return co_await std::move(denied);
    }
    const std::optional<CanvasColumn> column = _columnAt(index);
    const QString key = QStringLiteral("column:%1").arg(index);
    const QString userId = m_session.user->id();
    Json moved = Json::object();
    Json versions = Json::object();
    // Only the user's own groups are recorded, each as a pair of column and position, for example
    // [2, 0], with its update time kept separately as the base version.
    for (const TaskGroup &group : m_data.groups) {
        if (group.columnIndex().value_or(0) != index || group.userId() != userId)
            continue;
        moved[toStdString(group.id())] = Json::array({group.columnIndex().value_or(0), group.positionInColumn().value_or(0)});
        versions[toStdString(group.id())] = updatedAtOf(group.updatedAt());
    }
    Json before = Json::object();
    before[toStdString(key)] = columnValues(column);
    before["groups"] = moved;
    Json baseVersions = Json::object();
    baseVersions[toStdString(key)] = columnValues(column);
    baseVersions["groups"] = versions;
    const QString seenTitle = column ? column->title() : QString();
    const bool hadOthers = !others.empty();
    // Besides the general permission, the column must still carry the title it had when the step
    // was planned. The target is looked up again only if other columns existed, because otherwise
    // it has no record to find.
    auto check = [this, index, seenTitle, hadOthers, target] {
        const std::optional<CanvasColumn> now = _columnAt(index);
        return canDeleteColumn(index) && now && now->title() == seenTitle && (!hadOthers || _columnAt(target));
    };
    auto action = _columnAction(key, QStringLiteral("DELETE"),
                                QStringLiteral("/api/columns/%1?moveTo=%2").arg(index).arg(target), Json::object(),
                                Json{{"deleted", true}}, check,
                                _columnMeta(QStringLiteral("column:delete"), before, baseVersions));
    co_return co_await std::move(action);
}

// ---- group placement -----------------------------------------------------------------------------

bool ZidurezController::canMoveGroup(const TaskGroup &group) const {
    // Ownership is required on top of the edit right: a group shared with the user for editing
    // still cannot be moved by them. A missing archived flag counts as not archived.
    return canManageColumns() && m_session.user && group.userId() == m_session.user->id() &&
           !group.archived().value_or(false) && canEditGroup(group.id());
}

QCoro::Task<bool> ZidurezController::moveGroup(TaskGroup group, qint64 column, qint64 position) {
    return _columnSerial([this, group, column, position] { return _moveGroupStep(group, column, position); });
}

QCoro::Task<bool> ZidurezController::moveGroupToNewColumn(TaskGroup group) {
    // The target index needs no column record, since the move only asks for a column that is not
    // negative. As nextColumnIndex looks past the groups too, the group lands at an index that was
    // empty when asked.
    auto move = moveGroup(std::move(group), nextColumnIndex(), 0);
    co_return co_await std::move(move);
}

QCoro::Task<bool> ZidurezController::_moveGroupStep(TaskGroup group, qint64 column, qint64 position) {
    // The caller's group may be older than the canvas by the time this step gets its turn, so old
    // column, position and version are read from the visible copy. A group no longer shown is
    // refused.
    const std::optional<TaskGroup> shown = copyById(m_data.groups, group.id());
    if (!m_session.user || !canMoveGroup(group) || column < 0 || position < 0 || !shown) {
        auto denied = _structureDenied();
        co_return co_await std::move(denied);
    }
    const TaskGroup &g = *shown;
    const QString userId = m_session.user->id();
    const qint64 oldColumn = g.columnIndex().value_or(0);

    // Positions count the target column as shown before the move, the moved group included.
    std::vector<TaskGroup> target = groupsInColumn(m_data.groups, column);
    // Taking the group out shifts the later ones down, so a slot behind its old place drops by
    // one. In A, B, C, moving A to position 3 gives slot 2 and B, C, A; moving C to 1 keeps slot 1
    // and gives A, C, B. Positions past the end are cut to the end.
    qint64 slot = std::min<qint64>(position, qint64(target.size()));
    std::vector<TaskGroup> rest;
    for (qint64 i = 0; i < qint64(target.size()); ++i) {
        if (target[size_t(i)].id() == g.id()) {
            if (i < slot)
                --slot;
        } else {
            rest.push_back(target[size_t(i)]);
        }
    }
    rest.insert(rest.begin() + std::min<qint64>(slot, qint64(rest.size())), g);

    // The whole target column is numbered afresh from 0, which also removes gaps and ties left by
    // earlier positions.
    std::vector<std::pair<QString, std::pair<qint64, qint64>>> placement;
    for (qint64 i = 0; i < qint64(rest.size()); ++i)
        placement.push_back({rest[size_t(i)].id(), {column, i}});
    // The column left behind closes up as well: with X at 0, the moved group at 1 and Y at 2, Y
    // becomes 1. Within a single column the numbering above already covers everything.
    if (oldColumn != column) {
        qint64 i = 0;
        for (const TaskGroup &source : groupsInColumn(m_data.groups, oldColumn)) {
            if (source.id() != g.id())
                placement.push_back({source.id(), {oldColumn, i++}});
        }
    }

    Json list = Json::array();
    Json before = Json::object();
    Json versions = Json::object();
    std::vector<std::pair<QString, std::pair<qint64, qint64>>> seen;
    for (const auto &[id, place] : placement) {
        const std::optional<TaskGroup> current = copyById(m_data.groups, id);
        if (!current)
            continue;
        const std::pair<qint64, qint64> now{current->columnIndex().value_or(0), current->positionInColumn().value_or(0)};
        // Recorded before the filter below, so the later check also covers groups that keep their
        // place and those of other owners. Either kind helped decide the new positions.
        seen.push_back({id, now});
        // Groups of other owners count when positions are worked out but are not sent, and neither
        // are groups already in place. If nothing remains, the move succeeds without a write.
        if (current->userId() != userId || now == place)
            continue;
        list.push_back(Json{{"id", id}, {"columnIndex", place.first}, {"positionInColumn", place.second}});
        before[toStdString(id)] = Json::array({now.first, now.second});
        versions[toStdString(id)] = updatedAtOf(current->updatedAt());
    }
    if (list.empty())
        co_return true;
    const Json body = {{"groups", list}};
    auto check = [this, group, seen] {
        if (!canMoveGroup(group))
            return false;
        // One group that is gone or stands elsewhere cancels the whole move, since the positions
        // in the body were worked out together and would not fit a changed column.
        for (const auto &[id, place] : seen) {
            const std::optional<TaskGroup> current = copyById(m_data.groups, id);
            if (!current || current->columnIndex().value_or(0) != place.first ||
                current->positionInColumn().value_or(0) != place.second) {
                return false;
            }
        }
        return true;
    };
    auto action = _columnAction(QStringLiteral("groups:reorder"), QStringLiteral("PUT"),
                                QStringLiteral("/api/groups/reorder-columns"), body, body, check,
                                _columnMeta(QStringLiteral("groups:move"), Json{{"groups", before}},
                                            Json{{"groups", versions}}));
    co_return co_await std::move(action);
}

// ---- sprint order ----------------------------------------------------------------------------------

QCoro::Task<bool> ZidurezController::reorderSprints(QString groupId, qint64 from, qint64 to) {
    return _columnSerial([this, groupId, from, to] { return _reorderSprintsStep(groupId, from, to); });
}

QCoro::Task<bool> ZidurezController::_reorderSprintsStep(QString groupId, qint64 from, qint64 to) {
    std::vector<Sprint> list = sprintsOf(*this, groupId);
    const qint64 size = qint64(list.size());
    if (from < 0 || to < 0 || from >= size || to >= size)
        co_return false;
    if (from == to)
        co_return true;
    const Sprint moving = list[size_t(from)];
    // The target is the index the sprint has in the finished list. Moving 0 to 2 in A, B, C first
    // leaves B, C and then inserts at 2, giving B, C, A. The range check above keeps the insertion
    // point within the shortened list.
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, moving);
    std::vector<std::pair<Sprint, qint64>> changes;
    for (qint64 i = 0; i < size; ++i) {
        // Only sprints whose stored order differs from their new index are written. With orders 0,
        // 1, 2, swapping the last two yields two changes; a sprint with no order at all always
        // gets one.
        if (list[size_t(i)].order() != i)
            changes.push_back({list[size_t(i)], i});
    }
    if (changes.empty())
        co_return true;
    bool allowed = canManageColumns() && canEditGroup(groupId);
    for (const auto &[sprint, order] : changes) {
        // All changes are judged before anything is shown, and one sprint that is temporary or not
        // editable refuses the entire reorder, so no half of it starts out.
        if (DurableQueue::isTempId(sprint.id()) || !_canEditSprintAccess(sprint.id()))
            allowed = false;
    }
    if (!allowed || !m_session.user) {
        auto denied = _structureDenied();
        co_return co_await std::move(denied);
    }

    // The old orders must be taken before the new ones are shown below, as they are the only
    // source for putting sprints back if a write is not queued.
    QHash<QString, std::optional<qint64>> previous;
    for (const Sprint &sprint : m_data.sprints)
        previous.insert(sprint.id(), sprint.order());
    QHash<QString, std::optional<qint64>> shown;
    for (const auto &[sprint, order] : changes)
        shown.insert(sprint.id(), order);
    // The orders are set directly because _replayColumns rebuilds only groups and columns. For the
    // same reason nothing takes them back by itself, and a failure has to restore them by hand.
    _setSprintOrders(shown);
    _notify();

    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    bool allQueued = true;
    // Each sprint is a write of its own, so some may be accepted and others not. The loop goes on
    // after a refusal and only remembers that one happened; it stops early only when the session
    // is over.
    for (size_t i = 0; i < changes.size(); ++i) {
        const Sprint sprint = changes[i].first;
        const qint64 order = changes[i].second;
        const QString id = sprint.id();
        const Json body = {{"order", order}};
        Json before = Json::object();
        before[toStdString(QStringLiteral("sprint:") + id)] = sprint.order() ? Json(*sprint.order()) : Json();
        Json versions = Json::object();
        versions[toStdString(QStringLiteral("sprint:") + id)] = updatedAtOf(sprint.updatedAt());
        auto action = _columnAction(QStringLiteral("sprint-order:") + id, QStringLiteral("PUT"),
                                    QStringLiteral("/api/sprints/") + QString::fromLatin1(QUrl::toPercentEncoding(id)),
                                    body, body, [this, id] { return _canEditSprintAccess(id); },
                                    _columnMeta(QStringLiteral("sprint:order"), before, versions));
        const bool queued = co_await std::move(action);
        if (!_alive(self, epoch))
            co_return false;
        allQueued = allQueued && queued;
    }
    if (allQueued)
        co_return true;

    // What was not queued goes back to its old order; what was queued stays shown.
    QSet<QString> queuedIds;
    if (m_sync.queue) {
        for (const PendingOperation &op : m_sync.queue->operations()) {
            // 13 is the length of "sprint-order:", so what remains is the bare sprint id. It must
            // change together with the prefix used for the key above.
            if (op.resourceId().startsWith(QLatin1String("sprint-order:")))
                queuedIds.insert(op.resourceId().mid(13));
        }
    }
    QHash<QString, std::optional<qint64>> restore;
    for (const auto &[sprint, order] : changes) {
        if (!queuedIds.contains(sprint.id()))
            restore.insert(sprint.id(), previous.value(sprint.id()));
    }
    _setSprintOrders(restore);
    _notify();
    co_return false;
}

// ---- the drain ---------------------------------------------------------------------------------------

void ZidurezController::_drainColumnOps(qint64 epoch) {
    // A request during a run is only noted, and several collapse into one further run. This keeps
    // a single drain going and with it the order of the writes.
    if (m_columns.columnDrainRunning) {
        m_columns.columnDrainAgain = true;
        return;
    }
    if (!m_sync.queue || m_sync.offline || epoch != m_session.sessionEpoch || m_session.disposed)
        return;
    // Set before the coroutine is created, because its first part runs at once and anything it
    // triggers must already find the drain marked as running.
    m_columns.columnDrainRunning = true;
    _start(_runColumnDrain(epoch));
}

QCoro::Task<> ZidurezController::_runColumnDrain(qint64 epoch) {
    QPointer<ZidurezController> self(this);
    std::shared_ptr<DurableQueue> queue = m_sync.queue;
    // _alive is asked first, so the queue member is not read on a destroyed controller. Comparing
    // the queue pointer also ends the run when the session has switched to another queue.
    auto current = [&] { return _alive(self, epoch) && m_sync.queue == queue; };
    try {
        while (current() && !m_sync.offline) {
            // The list is copied anew on each pass, since every await lets the queue change.
            // Working on copies also keeps the iterators below valid while operations are
            // discarded.
            std::vector<PendingOperation> ops;
            for (const PendingOperation &op : queue->operations()) {
                if (DurableQueue::isColumnOperation(op))
                    ops.push_back(op);
            }
            const auto held = std::find_if(ops.begin(), ops.end(), [](const PendingOperation &op) {
                return op.phase() == PendingPhase::uncertain || op.phase() == PendingPhase::conflict ||
                       op.phase() == PendingPhase::denied;
            });
            if (held != ops.end()) {
                // Later canvas writes were made on top of the held one: sending them could place
                // groups where the user never saw them. They go, recorded as discarded.
                int discarded = 0;
                // Starts after the held operation, which itself stays for the user to settle. With
                // A in conflict followed by B and C, B and C are discarded and the run ends. A
                // discard that fails is left out of the count and does not stop the others.
                for (auto it = held + 1; it != ops.end(); ++it) {
                    try {
                        auto discard = queue->discardAction(it->id());
                        co_await std::move(discard);
                        ++discarded;
                    } catch (...) {
                    }
                    if (!current())
                        break;
                }
                if (discarded > 0 && current()) {
                    _pushSyncNotice(discarded == 1
                                        ? tr("1 Canvas change that depended on an action pending review was discarded.")
                                        : tr("%1 Canvas changes that depended on an action pending review were discarded.")
                                              .arg(discarded));
                    _replayColumns();
                    _notify();
                }
                break;
            }
            const auto next = std::find_if(ops.begin(), ops.end(),
                                           [](const PendingOperation &op) { return op.phase() == PendingPhase::queued; });
            // Only the first queued write is considered. If it waits on a temporary id, the later
            // ones wait too, because sending them past it would break the order.
            if (next == ops.end() || _blockedByTemp(*next))
                break;
            if (std::any_of(ops.begin(), ops.end(),
                            [](const PendingOperation &op) { return op.phase() == PendingPhase::sending; })) {
                break;
            }
            const PendingOperation op = *next;
            std::exception_ptr error;
            Json answer;
            try {
                auto send = queue->sendAction(op.id());
                answer = co_await std::move(send);
            } catch (...) {
                // The exception is kept rather than handled here because co_await is not allowed
                // inside a catch handler, and the sign-out path below needs it.
                error = std::current_exception();
            }
            if (!current())
                break;
            if (!error) {
                // The acknowledgement must be recorded before the replay. Once the operation is no
                // longer pending, that record is what keeps the change visible on top of the
                // confirmed copy.
                _recordAck(op, answer);
                _replayColumns();
                _notify();
                continue;
            }
            const std::optional<ZidurezException> failure = zidurezErrorOf(error);
            if (!failure) {
                _pushSyncNotice(tr("Couldn't sync a Canvas change."));
                _replayColumns();
                _notify();
                break;
            }
            if (failure->status() == 401) {
                auto signOut = _writeFailure(error);
                co_await std::move(signOut);
                break;
            }
            // The write certainly never reached the server, so it can be sent again after
            // reconnecting without being applied twice. An unknown outcome is kept apart below, as
            // repeating it could do just that.
            if (failure->notDelivered() && !failure->outcomeUnknown()) {
                m_sync.offline = true;
                m_sync.syncError = tr("You're offline: changes will be sent when you reconnect.");
                _notify();
                _scheduleReconnect(epoch);
                break;
            }
            if (failure->outcomeUnknown()) {
                m_sync.syncError = tr("An action is pending review; refresh before continuing.");
                _replayColumns();
                _notify();
                // Goes round again instead of stopping, so the next pass reads the operation's
                // phase afresh; if it is now uncertain, the branch for held operations deals with
                // what follows it.
                continue;
            }
            _pushSyncNotice(failure->message());
            // The replay does not touch sprints, so a refused sprint order would stay on screen. A
            // refresh is started to fetch the real one, without holding up the drain.
            if (op.resourceId().startsWith(QLatin1String("sprint-order:")))
                _start(_isTaskWindow() ? refresh() : _refresh());
            _replayColumns();
            _notify();
        }
    } catch (...) {
        if (current()) {
            _pushSyncNotice(tr("Couldn't sync a Canvas change."));
            _replayColumns();
            _notify();
        }
    }

    // Nothing of a destroyed controller is touched, and a drain of an ended session leaves the flags
    // alone: the session's end reset them and the next session's drain may be running by now.
    if (!self || epoch != m_session.sessionEpoch)
        co_return;
    m_columns.columnDrainRunning = false;
    if (!_alive(self, epoch))
        co_return;
    // Only the waiting message is cleared, and only once the queue is completely empty; other
    // errors stay. The comparison is by translated text, so context and wording must match the
    // place that sets it. A local storage error takes its place first, then the repository's own
    // notice.
    if (m_sync.queue && m_sync.queue->operations().empty() &&
        m_sync.syncError == QCoreApplication::translate("ZidurezController", "There are changes waiting to sync.")) {
        if (m_sync.localStoreError)
            m_sync.syncError = m_sync.localStoreError;
        else if (HttpZidurezRepository *http = _httpRepository())
            m_sync.syncError = http->persistenceNotice();
        else
            m_sync.syncError.reset();
    }
    _notify();
    if (m_columns.columnDrainAgain) {
        // Cleared before the new run starts, so a request arriving during that run is noted
        // afresh. Without this second run, a write queued after the last look at the queue would
        // wait for some later trigger.
        m_columns.columnDrainAgain = false;
        _drainColumnOps(epoch);
    }
}

} // namespace zidurez
