// Objects created on this device: shown at once under a temporary id, queued, sent one at a time by
// the creation drain, and swapped for the server's id everywhere once the server confirms them.

#include "app/core/errors.h"
#include "app/core/secure_random.h"
#include "app/data/durable_queue.h"
#include "app/data/repository.h"
#include "app/data/zidurez_exception.h"
#include "app/state/controller/controller_errors.h"
#include "app/state/recent_items.h"
#include "app/state/controller/controller_lookup.h"
#include "app/state/controller/zidurez_controller.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace zidurez {

namespace {

// Turns a task with a bool result into one without, the form handed to _start. The parameter is
// taken by value, so the coroutine frame owns the inner task until it ends.
QCoro::Task<> dropResult(QCoro::Task<bool> task) { co_await std::move(task); }

// A group, sprint or document creation as the queue keeps it: the drain finds the temporary object
// again through the meta.
QCoro::Task<> enqueueStructureCreate(std::shared_ptr<DurableQueue> queue, QString kind, QString id, Json body,
                                     Json entity) {
    // The parameters are values because the coroutine outlives the call expression: the queue
    // pointer and the strings stay in its frame across the await. The meta written here is what
    // metaKindOf and metaEntityOf read back later.
    DurableQueue::ActionOptions options;
    options.meta = Json{{"kind", kind}, {"tmpId", id}, {"entity", std::move(entity)}};
    // The action name and path both come from the kind: "group" gives "create-group" and
    // "/api/groups". A new kind must have a plural made with a plain "s" to fit.
    auto enqueue = queue->enqueueAction(QStringLiteral("create-") + kind, QStringLiteral("/api/") + kind + QLatin1Char('s'),
                                        std::move(body), options);
    co_await std::move(enqueue);
}

// A missing or non-string value becomes an empty string, and callers take an empty id as "no id".
QString textOf(const Json &value) { return value.is_string() ? toQString(value.get<std::string>()) : QString(); }

Json field(const Json &object, const char *key) { return DurableQueue::fieldValue(object, key); }

// A refused creation is out of the queue, so the swap of a confirmed temporary id (which the queue
// makes in what it still holds) never reached it: when it is sent again, every value that is the
// temporary id of a creation confirmed since becomes the server's id.
Json withConfirmedIds(const Json &value, const QHash<QString, QString> &confirmed) {
    // Only a string that is a temporary id as a whole is replaced. A title that merely contains
    // one stays unchanged, and so do object keys, since the recursion below rewrites values alone.
    if (value.is_string()) {
        const auto it = confirmed.constFind(textOf(value));
        return it == confirmed.cend() ? value : Json(utf8Text(*it));
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (const Json &item : value) out.push_back(withConfirmedIds(item, confirmed));
        return out;
    }
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it) out[it.key()] = withConfirmedIds(it.value(), confirmed);
        return out;
    }
    return value;
}

// `over`'s keys written onto a copy of `onto`.
Json laidOver(Json onto, const Json &over) {
    // Only top-level keys are merged, and a null in `over` also overwrites. {"a":1,"b":2} with
    // {"b":null,"c":3} laid over it gives {"a":1,"b":null,"c":3}. Anything but an object in `onto`
    // starts as an empty object.
    if (!onto.is_object()) onto = Json::object();
    if (over.is_object()) {
        for (auto it = over.begin(); it != over.end(); ++it) onto[it.key()] = it.value();
    }
    return onto;
}

// The list with the temporary object replaced by its confirmed form (the reply laid over it) and any
// other copy under the server id, brought meanwhile by an event or a load, dropped.
template <typename T>
std::vector<T> withConfirmed(const std::vector<T> &items, const QString &tmpId, const QString &id, const Json &row,
                             bool ownCopy) {
    // The confirmed object takes the temporary one's place, so the order on screen doesn't jump.
    // With x, temporary, y, server copy the result is x, confirmed, y. Local fields that the reply
    // doesn't name survive, because the reply is laid over the existing record.
    std::vector<T> out;
    bool placed = false;
    for (const T &item : items) {
        if (item.id() == tmpId && !placed) {
            Json raw = laidOver(item.toJson(), row);
            // Groups and sprints pass true here, which marks the object as the user's own whatever
            // the reply says. Documents pass false and keep the value from the merge.
            if (ownCopy) raw["sharedWithMe"] = false;
            out.push_back(T::fromJson(raw));
            placed = true;
        } else if (item.id() != id && item.id() != tmpId) {
            out.push_back(item);
        }
    }
    return out;
}

// Task creations are queued with no kind in their meta, as retryCreateTask does below, so a
// missing kind stands for a task.
QString metaKindOf(const PendingOperation &op) {
    const Json kind = field(field(op.base(), "meta"), "kind");
    return kind.is_string() ? toQString(kind.get<std::string>()) : QStringLiteral("task");
}

// The local form of the object a creation makes: "entity" for structures, "task" for tasks.
Json metaEntityOf(const PendingOperation &op) {
    const Json meta = field(op.base(), "meta");
    const Json entity = field(meta, "entity");
    return entity.is_object() ? entity : field(meta, "task");
}

// The list is taken by value, so the caller's own copy isn't changed and the result must be
// assigned back.
QStringList swapped(QStringList ids, const QString &from, const QString &to) {
    for (QString &id : ids) {
        if (id == from) id = to;
    }
    return ids;
}

} // namespace

// ---- temporary ids and questions ------------------------------------------------------------------

QString ZidurezController::_newTmpId() { return newTemporaryId(); }

// An id stops being pending once tmpIds holds it. The drain records it there before the swap in
// the lists, so a confirmed task is no longer pending even if showing it fails.
bool ZidurezController::isTaskCreatePending(const QString &id) const {
    return DurableQueue::isTempId(id) && !m_creates.tmpIds.contains(id);
}

bool ZidurezController::isCreatePending(const QString &id) const {
    return _isPendingStructure(id) || (!_isTaskWindow() && isTaskCreatePending(id));
}

bool ZidurezController::uncertainCreate() const {
    // Without a queue no creation can be in the uncertain phase. Failures of direct creations are
    // found through createError instead.
    if (!m_sync.queue) return false;
    for (const PendingOperation &op : m_sync.queue->operations()) {
        if (DurableQueue::isCreateOperation(op) && op.phase() == PendingPhase::uncertain) return true;
    }
    return false;
}

std::optional<QString> ZidurezController::createError(const QString &id) const {
    const auto it = m_creates.createFailures.find(id);
    if (it == m_creates.createFailures.end()) return std::nullopt;
    return *it;
}

bool ZidurezController::_unconfirmedDocument(const QString &id) const {
    // A refused creation may have left the queue and so not be pending, yet the server still has
    // no such document. Both states therefore count as unconfirmed.
    return _isPendingStructure(id) || isCreateFailed(id);
}

// ---- queuing a group, document or sprint ------------------------------------------------------------

QCoro::Task<std::optional<QString>> ZidurezController::_enqueueStructureCreate(QString kind, Json body, qint64 epoch) {
    // Builds the local object, shows it, stores the creation in the queue and starts the drain.
    // The order gives the user the object at once, while a failed queue write takes it away again.
    // Without a queue or a user, nothing is created.
    QPointer<ZidurezController> self(this);
    std::shared_ptr<DurableQueue> queue = m_sync.queue;
    if (!queue || !m_session.user) co_return std::nullopt;
    const QString userId = m_session.user->id();
    const QString now = m_clock->nowUtc().toIso8601String();
    // A sprint keeps the id its body carries: the client chose it and the server keeps it.
    const QString id = kind == QLatin1String("sprint") ? textOf(field(body, "id")) : _newTmpId();

    Json entity = Json::object();
    if (kind == QLatin1String("group")) {
        Json position = field(body, "positionInColumn");
        // A position given by the caller is kept. Otherwise the next one in the column is worked
        // out from the confirmed groups, with a missing column index counted as 0. It goes into
        // the local entity only: the body is sent with what the caller supplied.
        if (!position.is_number_integer()) {
            const Json column = field(body, "columnIndex");
            const qint64 columnIndex = column.is_number_integer() ? column.get<qint64>() : 0;
            position = nextPositionInColumn(m_columns.confirmedGroups, columnIndex);
        }
        entity = Json{{"id", id},
                      {"userId", userId},
                      {"title", field(body, "title")},
                      {"description", field(body, "description")},
                      {"color", field(body, "color")},
                      {"columnIndex", field(body, "columnIndex")},
                      {"positionInColumn", position},
                      {"status", "pending"},
                      {"completed", false},
                      {"archived", false},
                      {"updatedAt", now}};
    } else if (kind == QLatin1String("document")) {
        // The local document needs an array here even when the body has none, since later code
        // searches this list for temporary group ids.
        const Json linkedGroups = field(body, "linkedGroupIds");
        entity = Json{{"id", id},
                      {"userId", userId},
                      {"title", field(body, "title")},
                      {"content", ""},
                      {"contentRevision", 0},
                      {"status", field(body, "status")},
                      {"urgency", field(body, "urgency")},
                      {"customStatusId", field(body, "customStatusId")},
                      {"isFavorite", field(body, "isFavorite")},
                      {"tagIds", field(body, "tagIds")},
                      {"linkedTaskIds", field(body, "linkedTaskIds")},
                      {"linkedGroupIds", linkedGroups.is_array() ? linkedGroups : Json::array()},
                      {"createdAt", now},
                      {"updatedAt", now}};
    } else {
        entity = Json{{"id", id},
                      {"groupId", field(body, "groupId")},
                      {"name", field(body, "name")},
                      {"userId", userId},
                      {"status", "pending"},
                      {"updatedAt", now}};
    }

    try {
        // Only a sprint can arrive here without an id, because the other kinds were just given
        // one. The throw is caught a few lines below, so it ends in the same message as a failed
        // local insert.
        if (id.isEmpty()) throw ArgumentError(QStringLiteral("Sin id"));
        _applyLocalStructure(kind, entity);
    } catch (...) {
        m_session.errorMessage = QCoreApplication::translate("ZidurezController", "Couldn't create it locally.");
        _notify();
        co_return std::nullopt;
    }
    // The object is shown before the queue write is awaited, so a slow disk doesn't delay it.
    m_session.errorMessage.reset();
    _notify();

    try {
        // A link may still name a temporary id that was confirmed in the meantime, such as a
        // document made inside a new group. Both body and entity get the server's id before they
        // are stored.
        auto enqueue = enqueueStructureCreate(queue, kind, id, withConfirmedIds(body, m_creates.tmpIds),
                                              withConfirmedIds(entity, m_creates.tmpIds));
        co_await std::move(enqueue);
    } catch (...) {
        if (_alive(self, epoch)) {
            // Nothing was stored, so the object would never be sent. It is taken out of the lists
            // again, but only if the session it was added to still exists.
            _dropLocalCreate(id);
            m_session.errorMessage = QCoreApplication::translate("ZidurezController", "Couldn't save on this device.");
            _notify();
        }
        co_return std::nullopt;
    }
    if (!_alive(self, epoch)) co_return std::nullopt;
    // The drain isn't awaited. The caller gets the local id at once, which for a group or document
    // is still the temporary one.
    _drainCreateOps(epoch);
    co_return id;
}

// Adds the new object to its list together with a temporary capability under the same id.
// _applyCreatedStructure later moves that capability to the server's id. An unknown kind throws
// before anything has changed.
void ZidurezController::_applyLocalStructure(const QString &kind, const Json &entity) {
    if (kind == QLatin1String("group")) {
        const TaskGroup group = TaskGroup::fromJson(entity);
        std::vector<TaskGroup> confirmed = m_columns.confirmedGroups.toVector();
        confirmed.push_back(group);
        // A group goes into the confirmed list, not straight into m_data.groups. Each change to
        // the confirmed list in these methods is followed by _replayColumns, and the same is
        // needed for any new one.
        m_columns.confirmedGroups = SharedList<TaskGroup>(std::move(confirmed));
        _replayColumns();
        m_access.groupCapabilities.insert(group.id(), _tmpCapability(group.id()));
    } else if (kind == QLatin1String("document")) {
        const TaskDocument document = TaskDocument::fromJson(entity);
        std::vector<TaskDocument> documents = m_data.documents.toVector();
        documents.push_back(document);
        m_data.documents = SharedList<TaskDocument>(std::move(documents));
        m_access.documentCapabilities.insert(document.id(), _tmpCapability(document.id()));
        if (m_services.recentItems) m_services.recentItems->add(QStringLiteral("document"), document.id());
    } else if (kind == QLatin1String("sprint")) {
        const Sprint sprint = Sprint::fromJson(entity);
        std::vector<Sprint> sprints = m_data.sprints.toVector();
        sprints.push_back(sprint);
        m_data.sprints = SharedList<Sprint>(std::move(sprints));
        m_access.sprintCapabilities.insert(sprint.id(), _tmpCapability(sprint.id()));
    } else {
        throw ArgumentError(QStringLiteral("Entidad no admitida"));
    }
    ++m_data.localRevision;
}

// ---- the creation drain -----------------------------------------------------------------------------

void ZidurezController::_drainCreateOps(qint64 epoch) {
    // Only one drain runs at a time, so creations leave one by one. A request during a run is
    // remembered and makes _runCreateDrain start again at its end. Otherwise an object queued just
    // after the last scan would wait for some later trigger.
    if (m_creates.createDrainRunning) {
        m_creates.createDrainAgain = true;
        return;
    }
    if (!m_sync.queue || m_sync.offline || epoch != m_session.sessionEpoch || m_session.disposed) return;
    // The flag is set before the coroutine starts, so a call made while it is starting already
    // finds a drain running.
    m_creates.createDrainRunning = true;
    _start(_runCreateDrain(epoch));
}

// Each round picks one creation, sends it and applies the reply, then scans the queue afresh. The
// fresh scan matters because a confirmed group may release the tasks that waited for its id. The
// loop also ends if the session, the connection or the queue object changes.
QCoro::Task<> ZidurezController::_runCreateDrain(qint64 epoch) {
    QPointer<ZidurezController> self(this);
    std::shared_ptr<DurableQueue> queue = m_sync.queue;
    while (_alive(self, epoch) && !m_sync.offline && m_sync.queue == queue) {
        std::optional<PendingOperation> next;
        for (const PendingOperation &op : queue->operations()) {
            // A creation that still depends on a temporary id is passed over, not waited for, so
            // an independent one behind it can go first. The operation is copied, since the queue
            // may change during the send.
            if (DurableQueue::isCreateOperation(op) && op.phase() == PendingPhase::queued && !_blockedByTemp(op)) {
                next = op;
                break;
            }
        }
        if (!next) break;
        const std::optional<QString> tmpId = _createOpTmpId(*next);
        const QString kind = metaKindOf(*next);

        std::exception_ptr error;
        Json reply;
        try {
            auto send = queue->sendAction(next->id());
            reply = co_await std::move(send);
        } catch (...) {
            // The handler only stores the exception, because the sign-out below has to be awaited
            // and a catch block can't do that.
            error = std::current_exception();
        }
        if (!_alive(self, epoch)) break;

        if (error) {
            const std::optional<ZidurezException> failure = zidurezErrorOf(error);
            // An expired session concerns each remaining creation, not just this one. The drain
            // stops and the object isn't marked as failed.
            if (failure && failure->status() == 401) {
                auto signOut = _writeFailure(error);
                co_await std::move(signOut);
                break;
            }
            // The request arrived, or may have. The failure is tied to this one object and the
            // loop goes on, so one refused creation doesn't hold up the others.
            if (failure && (!failure->notDelivered() || failure->outcomeUnknown())) {
                if (tmpId) {
                    m_creates.createFailures.insert(*tmpId, failure->message());
                    // The server may hold it: no second copy is sent before a load says otherwise.
                    if (failure->outcomeUnknown()) m_review.unknownCreates.insert(*tmpId, m_sync.confirmedLoads);
                }
                _notify();
                continue;
            }
            if (failure) {
                // What remains is a request known not to have been delivered. The object gets no
                // failure mark. The drain stops and a reconnect is scheduled, because further
                // sends would meet the same lack of connection.
                m_sync.offline = true;
                m_sync.syncError = QCoreApplication::translate("ZidurezController", "You're offline: changes will be sent when you reconnect.");
                _notify();
                _scheduleReconnect(epoch);
                break;
            }
            // An exception that isn't a ZidurezException says nothing about whether the server
            // acted, so the drain marks the object and stops instead of trying the next one.
            if (tmpId) m_creates.createFailures.insert(*tmpId, QCoreApplication::translate("ZidurezController", "Couldn't confirm the creation."));
            _notify();
            break;
        }

        ++m_sync.settledCount;
        if (!tmpId) continue;
        // Without a usable id in the reply, the temporary id is recorded as its own value. The
        // entry still marks the creation as confirmed, which is what a later retry checks, and the
        // apply step below then fails for lack of an id.
        const QString serverId = textOf(field(reply, "id"));
        // Recorded before anything else can fail: a confirmed creation is never offered for sending again.
        m_creates.tmpIds.insert(*tmpId, serverId.isEmpty() ? *tmpId : serverId);
        m_review.unknownCreates.remove(*tmpId);
        bool applied = true;
        try {
            // The queue is remapped before the lists, since _applyCreated asks it for pending
            // edits by the server's id. A sprint that kept its own id needs no remapping.
            if (!serverId.isEmpty() && serverId != *tmpId) {
                auto remap = queue->remapResourceId(*tmpId, serverId);
                co_await std::move(remap);
                if (!_alive(self, epoch)) break;
            }
            if (kind == QLatin1String("task")) _applyCreated(*tmpId, reply, epoch);
            else _applyCreatedStructure(kind, *tmpId, reply, epoch);
        } catch (...) {
            applied = false;
        }
        // The server has the object but it couldn't be shown here. The message offers a retry, and
        // since tmpIds already holds the id, retryCreateTask refreshes instead of sending a second
        // creation.
        if (!applied) {
            if (!_alive(self, epoch)) break;
            m_creates.createFailures.insert(*tmpId, QCoreApplication::translate("ZidurezController", "Couldn't confirm the creation."));
            _notify();
            break;
        }
    }
    // If the controller is gone, no member may be touched, not even to reset the running flag.
    if (!self) co_return;
    if (epoch != m_session.sessionEpoch) co_return; // _clear reset the flags of the new session
    m_creates.createDrainRunning = false;
    // The flag is cleared before the new call, so a single request leads to a single further run.
    // That call repeats the offline and session checks and may return at once.
    if (m_creates.createDrainAgain && !m_session.disposed) {
        m_creates.createDrainAgain = false;
        _drainCreateOps(epoch);
    }
}

// ---- applying a confirmed creation ------------------------------------------------------------------

void ZidurezController::_applyCreated(const QString &tmpId, const Json &row, qint64 epoch) {
    // Swaps a temporary task for the server's, in the task list and wherever else the id appears.
    // Both the queue drain and _repositoryCreate use it, and both catch what it throws.
    const QString id = textOf(field(row, "id"));
    if (id.isEmpty()) throw FormatError(QStringLiteral("Tarea sin id"));
    // The drain has already recorded this pair, but a direct creation reaches the map only here.
    m_creates.tmpIds.insert(tmpId, id);

    // This stays empty if the temporary task is no longer in the list. The server's copy is then
    // left alone in the loop below instead of being dropped as a duplicate.
    std::optional<TaskItem> confirmed;
    for (const TaskItem &task : m_data.tasks) {
        if (task.id() != tmpId) continue;
        Json merged = laidOver(_taskJson(task), row);
        // A reply may omit the subtasks or give null. The merged record gets an empty array, so it
        // has a list either way.
        if (!merged.contains("subtasks") || merged["subtasks"].is_null()) merged["subtasks"] = Json::array();
        // Edits made while the creation was on its way are laid over the reply. Without this step
        // the server's older values would show until those edits were sent.
        if (m_sync.queue) merged = m_sync.queue->overlay(PendingKind::task, id, merged);
        confirmed = TaskItem::fromJson(merged);
        break;
    }
    std::vector<TaskItem> tasks;
    tasks.reserve(m_data.tasks.size());
    for (const TaskItem &task : m_data.tasks) {
        if (task.id() == tmpId) {
            // The optional surely has a value here, since the loop above fills it from the same
            // list for the same id.
            tasks.push_back(*confirmed);
            continue;
        }
        // A copy that a realtime event or a refresh brought before the confirmation.
        if (confirmed && task.id() == id) continue;
        // Another task may hold subtasks whose parent is the temporary id. Only those tasks are
        // rebuilt through JSON, and the rest are copied unchanged.
        bool child = false;
        for (const Subtask &subtask : task.subtasks().value_or(std::vector<Subtask>{}))
            child = child || subtask.parentTaskId() == tmpId;
        if (!child) {
            tasks.push_back(task);
            continue;
        }
        Json raw = _taskJson(task);
        for (Json &subtask : raw["subtasks"]) {
            if (field(subtask, "parentTaskId") == Json(tmpId)) subtask["parentTaskId"] = id;
        }
        tasks.push_back(TaskItem::fromJson(raw));
    }

    // Entries under both ids are removed, and _patchCalendarFromTask is called later with the
    // confirmed task. That must come after the new lists are in place, or its changes would be
    // overwritten by the assignment.
    std::vector<CalendarItem> calendar;
    for (const CalendarItem &item : m_data.calendarItems) {
        if (item.id() != tmpId && item.id() != id) calendar.push_back(item);
    }
    std::vector<WorkflowItem> workflow;
    bool workflowChanged = false;
    for (const WorkflowItem &item : m_data.workflowItems) {
        // The type is tested along with the id, so only an item that stands for the task is
        // renamed.
        if (item.workflowType() == QLatin1String("task") && item.id() == tmpId) {
            WorkflowItem::Fields f = item.fields();
            f.id = id;
            workflow.emplace_back(std::move(f));
            workflowChanged = true;
        } else {
            workflow.push_back(item);
        }
    }

    // All lists are built before the first is assigned. If a conversion above throws, the shown
    // data is still the old state and the caller can mark the creation as failed.
    m_data.tasks = SharedList<TaskItem>(std::move(tasks));
    m_data.calendarItems = SharedList<CalendarItem>(std::move(calendar));
    if (confirmed) _patchCalendarFromTask(*confirmed);
    if (workflowChanged) m_data.workflowItems = SharedList<WorkflowItem>(std::move(workflow));
    _moveCapability(m_access.taskCapabilities, tmpId, id);
    // The new id is added only if the old one was in the set, so the waiting or uncertain mark
    // moves with the task and isn't given to one that had none.
    if (m_sync.pendingTaskIds.remove(tmpId)) m_sync.pendingTaskIds.insert(id);
    if (m_sync.uncertainTaskIds.remove(tmpId)) m_sync.uncertainTaskIds.insert(id);
    m_creates.createDrafts.remove(tmpId);
    m_creates.createFailures.remove(tmpId);
    if (m_services.recentItems) m_services.recentItems->replaceId(QStringLiteral("task"), tmpId, id);
    _settleCreated(QStringLiteral("tasks"), id, epoch);
}

// The common end of each confirmed creation: views are told at once, the real capabilities are
// loaded in the background, and waiting writes are flushed.
void ZidurezController::_settleCreated(const QString &capabilityKind, const QString &id, qint64 epoch) {
    _markLocal(id);
    ++m_data.localRevision;
    _notify();
    // The lambda captures nothing and gets everything as parameters. The lambda object dies at the
    // end of this statement, while parameters live on in the coroutine frame, so a capture would
    // dangle after the first suspension.
    _start([](QPointer<ZidurezController> self, QString kind, QString entityId, qint64 at) -> QCoro::Task<> {
        if (!self) co_return;
        auto load = self->_loadEntityCapabilities(kind, entityId, at);
        co_await std::move(load);
        // The first notification went out with the moved temporary capability. This second one
        // shows what the load brought, if the session is still the same.
        if (self && self->_alive(self, at)) self->_notify();
    }(QPointer<ZidurezController>(this), capabilityKind, id, epoch));
    // Edits held back while the object had only a temporary id can go out now, so the queue is
    // flushed without waiting for another trigger.
    if (m_sync.queue) _start(_flushDurable(epoch));
}

// Does for groups, documents and sprints what _applyCreated does for tasks. A group needs the most
// work, because tasks, sprints, documents and workflow items can all point to it. The drain
// catches the exceptions for a missing id and an unknown kind.
void ZidurezController::_applyCreatedStructure(const QString &kind, const QString &tmpId, const Json &row,
                                               qint64 epoch) {
    const QString id = textOf(field(row, "id"));
    if (id.isEmpty()) throw FormatError(QStringLiteral("Creación sin id"));
    QString capabilityKind;
    if (kind == QLatin1String("group")) {
        capabilityKind = QStringLiteral("groups");
        m_columns.confirmedGroups =
            SharedList<TaskGroup>(withConfirmed(m_columns.confirmedGroups.items(), tmpId, id, row, true));
        _replayColumns();

        // Tasks created inside the group before it was confirmed still name the temporary id. Left
        // so, they would belong to a group that no longer exists.
        std::vector<TaskItem> tasks;
        for (const TaskItem &task : m_data.tasks) {
            if (task.groupId() != tmpId) {
                tasks.push_back(task);
                continue;
            }
            Json raw = _taskJson(task);
            raw["groupId"] = id;
            tasks.push_back(TaskItem::fromJson(raw));
        }
        m_data.tasks = SharedList<TaskItem>(std::move(tasks));
        std::vector<Sprint> sprints;
        for (const Sprint &sprint : m_data.sprints) {
            if (sprint.groupId() != tmpId) {
                sprints.push_back(sprint);
                continue;
            }
            Json raw = sprint.toJson();
            raw["groupId"] = id;
            sprints.push_back(Sprint::fromJson(raw));
        }
        m_data.sprints = SharedList<Sprint>(std::move(sprints));
        std::vector<TaskDocument> documents;
        for (const TaskDocument &document : m_data.documents) {
            if (!document.linkedGroupIds().contains(tmpId)) {
                documents.push_back(document);
                continue;
            }
            TaskDocument::Fields f = document.fields();
            // Only the one link is replaced, and the others keep their order: links a, temporary,
            // b become a, server id, b.
            f.linkedGroupIds = swapped(f.linkedGroupIds, tmpId, id);
            documents.emplace_back(std::move(f));
        }
        m_data.documents = SharedList<TaskDocument>(std::move(documents));
        std::vector<WorkflowItem> workflow;
        for (const WorkflowItem &item : m_data.workflowItems) {
            // An item can stand for the group itself or merely lie inside it. The two cases are
            // tested apart, so its own id is swapped in the first, its group id in the second, and
            // both if both apply.
            const bool own = item.workflowType() == QLatin1String("group") && item.id() == tmpId;
            if (!own && item.groupId() != tmpId) {
                workflow.push_back(item);
                continue;
            }
            WorkflowItem::Fields f = item.fields();
            if (own) f.id = id;
            if (f.groupId == tmpId) f.groupId = id;
            workflow.emplace_back(std::move(f));
        }
        m_data.workflowItems = SharedList<WorkflowItem>(std::move(workflow));
        _moveCapability(m_access.groupCapabilities, tmpId, id);
        if (m_services.recentItems) m_services.recentItems->replaceId(QStringLiteral("group"), tmpId, id);
    } else if (kind == QLatin1String("document")) {
        capabilityKind = QStringLiteral("documents");
        m_data.documents = SharedList<TaskDocument>(withConfirmed(m_data.documents.items(), tmpId, id, row, false));
        std::vector<WorkflowItem> workflow;
        for (const WorkflowItem &item : m_data.workflowItems) {
            if (item.workflowType() == QLatin1String("document") && item.id() == tmpId) {
                WorkflowItem::Fields f = item.fields();
                f.id = id;
                workflow.emplace_back(std::move(f));
            } else {
                workflow.push_back(item);
            }
        }
        m_data.workflowItems = SharedList<WorkflowItem>(std::move(workflow));
        _moveCapability(m_access.documentCapabilities, tmpId, id);
        if (m_services.recentItems) m_services.recentItems->replaceId(QStringLiteral("document"), tmpId, id);
        // A request to put the cursor in the title of the new document follows it to the new id,
        // and is added only if one was waiting.
        if (m_creates.titleFocusDocumentIds.remove(tmpId)) m_creates.titleFocusDocumentIds.insert(id);
        const auto noted = m_creates.unconfirmedDocumentTitles.find(tmpId);
        if (noted != m_creates.unconfirmedDocumentTitles.end()) {
            const QString title = *noted;
            m_creates.unconfirmedDocumentTitles.erase(noted);
            // The edit is needed only if the server holds another title. Created as "A" and
            // renamed "B" meanwhile, the reply says "A" and "B" is sent. If the reply already says
            // "B", the note is simply dropped.
            if (title != textOf(field(row, "title"))) {
                // Renamed while the creation was on its way: the new title follows as an edit, once
                // the swap to the server's id has finished.
                QPointer<ZidurezController> self(this);
                QMetaObject::invokeMethod(
                    this,
                    [self, id, title, epoch] {
                        // The queued call runs in a later turn of the event loop, so the
                        // controller or session may have changed since it was posted.
                        if (!_alive(self, epoch)) return;
                        DocumentPatch patch;
                        patch.title = title;
                        self->_start(dropResult(self->updateDocumentFields(id, patch)));
                    },
                    Qt::QueuedConnection);
            }
        }
    } else if (kind == QLatin1String("sprint")) {
        capabilityKind = QStringLiteral("sprints");
        m_data.sprints = SharedList<Sprint>(withConfirmed(m_data.sprints.items(), tmpId, id, row, true));
        _moveCapability(m_access.sprintCapabilities, tmpId, id);
    } else {
        throw ArgumentError(QStringLiteral("Entidad no admitida"));
    }

    m_creates.createFailures.remove(tmpId);
    _settleCreated(capabilityKind, id, epoch);
}

// ---- local removal and renaming ---------------------------------------------------------------------

void ZidurezController::_dropLocalCreate(const QString &id) {
    // Works for any list whose items have an id, and returns a plain vector for the caller to
    // wrap. A list without the id comes back with the same items.
    auto without = [&id](const auto &list) {
        auto items = list.toVector();
        std::erase_if(items, [&id](const auto &item) { return item.id() == id; });
        return items;
    };
    // Callers pass only an id, not a kind, so each list is searched. tmpIds and unknownCreates
    // aren't touched here, and the discard paths remove the unknownCreates entry themselves.
    m_data.tasks = SharedList<TaskItem>(without(m_data.tasks));
    m_data.calendarItems = SharedList<CalendarItem>(without(m_data.calendarItems));
    m_data.sprints = SharedList<Sprint>(without(m_data.sprints));
    m_data.documents = SharedList<TaskDocument>(without(m_data.documents));
    const auto holds = [&id](const SharedList<TaskGroup> &groups) {
        return std::any_of(groups.begin(), groups.end(), [&id](const TaskGroup &g) { return g.id() == id; });
    };
    // The columns are replayed only if a group was really removed, so dropping a task or document
    // doesn't rebuild them.
    if (holds(m_columns.confirmedGroups) || holds(m_data.groups)) {
        m_columns.confirmedGroups = SharedList<TaskGroup>(without(m_columns.confirmedGroups));
        m_data.groups = SharedList<TaskGroup>(without(m_data.groups));
        _replayColumns();
    }
    m_access.taskCapabilities.remove(id);
    m_access.groupCapabilities.remove(id);
    m_access.sprintCapabilities.remove(id);
    m_access.documentCapabilities.remove(id);
    m_creates.createDrafts.remove(id);
    m_creates.directCreates.remove(id);
    m_creates.createFailures.remove(id);
    if (m_services.recentItems) {
        for (const char *kind : {"task", "document", "group"})
            m_services.recentItems->remove(QString::fromLatin1(kind), id);
    }
    ++m_data.localRevision;
}

// ---- discarding ---------------------------------------------------------------------------------------

QCoro::Task<> ZidurezController::_discardTempWrites(QString id) {
    // Takes the creation and those that depend on it out of the queue. The dependents' local
    // objects are dropped here too, but the object itself is left for the caller, which removes it
    // only once this has succeeded.
    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    std::shared_ptr<DurableQueue> queue = m_sync.queue;
    if (!queue) co_return;
    // Creations that name this one (a task inside a new group) go with it.
    QStringList dependents;
    // The ids are collected first and discarded afterwards, because discarding changes the queue
    // this loop is reading.
    for (const PendingOperation &op : queue->operations()) {
        const std::optional<QString> other = _createOpTmpId(op);
        if (!other || *other == id) continue;
        // The id is searched for in the text of the whole patch, so a reference counts in
        // whichever field it stands, for instance a task's group or a document's links.
        if (jsonText(op.patch()).find(toStdString(id)) != std::string::npos) dependents << *other;
    }
    for (const QString &dependent : dependents) {
        auto discard = queue->discardTemp(dependent);
        co_await std::move(discard);
        if (!_alive(self, epoch)) co_return;
        _dropLocalCreate(dependent);
        m_review.unknownCreates.remove(dependent);
    }
    // The named creation goes last. If discarding a dependent throws, this one is still queued and
    // the group that the dependent needs still exists.
    auto discard = queue->discardTemp(id);
    co_await std::move(discard);
}

QCoro::Task<> ZidurezController::discardCreate(QString id) {
    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    m_creates.unconfirmedDocumentTitles.remove(id);
    m_creates.titleFocusDocumentIds.remove(id);
    try {
        auto discard = _discardTempWrites(id);
        co_await std::move(discard);
    } catch (...) {
        // The creation is still in the queue and would be sent: the object stays in sight.
        if (!_alive(self, epoch)) co_return;
        m_session.errorMessage = QCoreApplication::translate("ZidurezController", "Couldn't discard the creation.");
        _notify();
        co_return;
    }
    // The queue no longer holds the creation, so the object can go from view. The mark for an
    // unknown outcome goes with it, since no retry will ask for it again.
    if (!_alive(self, epoch)) co_return;
    _dropLocalCreate(id);
    m_review.unknownCreates.remove(id);
    _notify();
}

// ---- sending a failed creation again ------------------------------------------------------------------

std::optional<QString> ZidurezController::_unknownCreateHold(const QString &tmpId, const QString &kind,
                                                             const Json &entity) {
    const QString wait = QCoreApplication::translate("ZidurezController", "Refresh before retrying: the creation may have reached the server.");
    const auto since = m_review.unknownCreates.find(tmpId);
    if (since == m_review.unknownCreates.end()) {
        // Its outcome became unknown before this session saw it (a restart): the next load decides.
        m_review.unknownCreates.insert(tmpId, m_sync.confirmedLoads);
        return wait;
    }
    // The stored number is the count of confirmed loads when the outcome became unknown. If it was
    // 3, a retry at 3 has to wait. From 4 on, the loaded workspace can show whether the creation
    // arrived.
    if (m_sync.confirmedLoads <= *since || !m_data.lastWorkspace) return wait;

    // The load confirmed after the uncertainty is read as the server sent it. A sprint carries the
    // id this device chose; the other kinds get their id from the server, so an own object with the
    // same title counts as the one that may have been created.
    const Workspace &loaded = *m_data.lastWorkspace;
    const QString userId = m_session.user ? m_session.user->id() : QString();
    const QString title = textOf(field(entity, "title"));
    bool found = false;
    if (kind == QLatin1String("sprint")) {
        found = std::any_of(loaded.sprints().begin(), loaded.sprints().end(),
                            [&](const Sprint &s) { return s.id() == tmpId; });
    } else if (kind == QLatin1String("group")) {
        found = std::any_of(loaded.groups().begin(), loaded.groups().end(),
                            [&](const TaskGroup &g) { return g.userId() == userId && g.title() == title; });
    } else if (kind == QLatin1String("document")) {
        found = std::any_of(loaded.documents().begin(), loaded.documents().end(),
                            [&](const TaskDocument &d) { return d.userId() == userId && d.title() == title; });
    } else {
        found = std::any_of(loaded.tasks().begin(), loaded.tasks().end(),
                            [&](const TaskItem &t) { return t.userId() == userId && t.title() == title; });
    }
    // The entry stays in unknownCreates, so a further retry makes the same comparison again until
    // the match is gone or the copy is discarded.
    if (found) return QCoreApplication::translate("ZidurezController", "A matching item already exists; discard this copy if it is the same.");
    // The load shows no such object, so the creation can be sent again. The entry is removed, and
    // a later unknown outcome starts with a new count.
    m_review.unknownCreates.remove(tmpId);
    return std::nullopt;
}

// Queues a new creation under the same temporary id, so the object in view keeps its place and its
// links. The caller has made sure that no operation for this id is in the queue.
QCoro::Task<> ZidurezController::_requeueFromLocal(QString id, QString kind, Json body, Json entity, qint64 epoch) {
    QPointer<ZidurezController> self(this);
    std::shared_ptr<DurableQueue> queue = m_sync.queue;
    // The failure mark goes before the await, so the object looks pending while it is being
    // stored. If that fails, the handler below puts a mark back.
    m_creates.createFailures.remove(id);
    m_creates.unconfirmedDocumentTitles.remove(id);
    _notify();
    try {
        auto enqueue = enqueueStructureCreate(queue, kind, id, body, entity);
        co_await std::move(enqueue);
    } catch (...) {
        if (!_alive(self, epoch)) co_return;
        m_creates.createFailures.insert(id, QCoreApplication::translate("ZidurezController", "Couldn't retry the creation."));
        _notify();
        co_return;
    }
    if (_alive(self, epoch)) _drainCreateOps(epoch);
}

// Rebuilds a refused document, group or sprint from its local record. All other cases go on to
// retryCreateTask: tasks, creations still in the queue, those already confirmed, and sessions
// without a queue.
QCoro::Task<> ZidurezController::retryCreate(QString id) {
    const qint64 epoch = m_session.sessionEpoch;
    const std::vector<PendingOperation> operations = pendingOperations();
    // An operation without a temporary id gives an empty optional, which never equals the id, so
    // only creations of this object count.
    const bool queued = std::any_of(operations.begin(), operations.end(),
                                    [&](const PendingOperation &op) { return _createOpTmpId(op) == id; });
    if (!m_creates.tmpIds.contains(id) && m_sync.queue && _sharedApiClient() && !queued) {
        // A creation the server refused left the queue: a new one is built from what is shown.
        for (const TaskDocument &document : m_data.documents) {
            if (document.id() != id) continue;
            const Json raw = document.toJson();
            // The body is built from the present record, so changes made to the document since the
            // first attempt are included.
            Json body = Json{{"title", document.title()},
                             {"status", field(raw, "status")},
                             {"urgency", field(raw, "urgency")},
                             {"tagIds", field(raw, "tagIds").is_array() ? field(raw, "tagIds") : Json::array()},
                             {"linkedTaskIds", field(raw, "linkedTaskIds")},
                             {"linkedGroupIds", field(raw, "linkedGroupIds")}};
            // Absent fields stay absent: the receipt compares every field the body names.
            for (const char *key : {"status", "urgency", "linkedTaskIds", "linkedGroupIds"}) {
                if (body[key].is_null()) body.erase(key);
            }
            auto requeue = _requeueFromLocal(id, QStringLiteral("document"), body, raw, epoch);
            co_await std::move(requeue);
            // Leaving right after the await matters: the loop runs over a list that may have been
            // replaced while the coroutine was suspended.
            co_return;
        }
        for (const TaskGroup &group : m_columns.confirmedGroups) {
            if (group.id() != id) continue;
            const Json raw = group.toJson();
            Json body = Json::object();
            // Only fields with a value are copied. The position is the one worked out when the
            // group was first shown, so the retry asks for the place the user already sees.
            for (const char *key : {"title", "description", "color", "columnIndex", "positionInColumn"}) {
                if (!field(raw, key).is_null()) body[key] = raw[key];
            }
            auto requeue = _requeueFromLocal(id, QStringLiteral("group"), body, raw, epoch);
            co_await std::move(requeue);
            co_return;
        }
        for (const Sprint &sprint : m_data.sprints) {
            if (sprint.id() != id) continue;
            const Json raw = sprint.toJson();
            // The sprint's own id goes out again, so a second attempt names the same sprint as the
            // first.
            Json body = Json{{"id", sprint.id()}, {"groupId", sprint.groupId()}, {"name", sprint.name()}};
            if (sprint.icon()) body["icon"] = *sprint.icon();
            auto requeue = _requeueFromLocal(id, QStringLiteral("sprint"), body, raw, epoch);
            co_await std::move(requeue);
            co_return;
        }
    }
    auto retry = retryCreateTask(id);
    co_await std::move(retry);
}

QCoro::Task<> ZidurezController::retryCreateTask(QString tmpId) {
    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    if (m_creates.tmpIds.contains(tmpId)) {
        // The server accepted it and only showing it here failed: sending it again would make a
        // second copy. The temporary object goes, and a refresh brings the server's own.
        _dropLocalCreate(tmpId);
        m_review.unknownCreates.remove(tmpId);
        _notify();
        auto reload = refresh();
        co_await std::move(reload);
        co_return;
    }

    std::shared_ptr<DurableQueue> queue = m_sync.queue;
    std::optional<PendingOperation> existing;
    if (queue) {
        for (const PendingOperation &op : queue->operations()) {
            // The operation is copied out, because it is still needed after the queue may have
            // changed.
            if (_createOpTmpId(op) == tmpId) existing = op;
        }
    }
    // A queued or sending creation has no open outcome, so it skips the check. In any other phase
    // the earlier attempt may have reached the server, and _unknownCreateHold must agree before it
    // is sent again.
    if (existing && existing->phase() != PendingPhase::queued && existing->phase() != PendingPhase::sending) {
        if (const std::optional<QString> hold = _unknownCreateHold(tmpId, metaKindOf(*existing), metaEntityOf(*existing))) {
            // The reason to wait takes the place of the failure text, so the object still shows as
            // failed and can be retried after a refresh.
            m_creates.createFailures.insert(tmpId, *hold);
            _notify();
            co_return;
        }
    }

    m_creates.createFailures.remove(tmpId);
    // The drain returns at once while this flag is set. A retry by the user therefore counts as a
    // reason to try the connection again.
    m_sync.offline = false;
    _notify();

    if (!queue || !_sharedApiClient()) {
        const auto draft = m_creates.createDrafts.find(tmpId);
        if (draft == m_creates.createDrafts.end()) co_return;
        // The completion is registered before the coroutine starts, because _repositoryCreate
        // looks it up by this id to report the outcome.
        m_creates.directCreates.insert(tmpId, SharedCompletion<std::optional<Json>>());
        _start(_repositoryCreate(tmpId, *draft, epoch));
        co_return;
    }
    try {
        if (existing) {
            // An operation still in the queue is set going again with the body it already has. A
            // second one would create the task twice.
            auto requeue = queue->requeueCreate(existing->id());
            co_await std::move(requeue);
        } else {
            const auto draft = m_creates.createDrafts.find(tmpId);
            const auto task = std::find_if(m_data.tasks.begin(), m_data.tasks.end(),
                                           [&](const TaskItem &t) { return t.id() == tmpId; });
            // Both parts are needed to queue the task anew: the draft gives the body to send, and
            // the shown task gives the local copy kept in the meta.
            if (draft == m_creates.createDrafts.end() || task == m_data.tasks.end()) co_return;
            DurableQueue::ActionOptions options;
            // No kind is written, which metaKindOf reads as a task. Temporary ids confirmed since
            // the first attempt, such as that of the task's group, are replaced in both the meta
            // and the body.
            options.meta = Json{{"tmpId", tmpId}, {"task", withConfirmedIds(_taskJson(*task), m_creates.tmpIds)}};
            auto enqueue = queue->enqueueAction(QStringLiteral("create-task"), QStringLiteral("/api/tasks"),
                                                withConfirmedIds(draft->toJson(), m_creates.tmpIds), options);
            co_await std::move(enqueue);
        }
    } catch (...) {
        if (!_alive(self, epoch)) co_return;
        m_creates.createFailures.insert(tmpId, QCoreApplication::translate("ZidurezController", "Couldn't retry the creation."));
        _notify();
        co_return;
    }
    if (_alive(self, epoch)) _drainCreateOps(epoch);
}

// ---- direct creation (no queue) -------------------------------------------------------------------------

QCoro::Task<> ZidurezController::_repositoryCreate(QString tmpId, TaskDraft draft, qint64 epoch) {
    // Creates a task straight through the repository, with the same ending as the drain: apply the
    // record, sign out on 401, or mark the object as failed. It then completes the entry in
    // directCreates for whoever waits on it.
    QPointer<ZidurezController> self(this);
    std::optional<Json> created;
    std::exception_ptr error;
    try {
        auto create = m_repository->createTask(draft);
        const TaskItem task = co_await std::move(create);
        // The task is turned into JSON because _applyCreated takes a server row, so both ways of
        // creating share one swap.
        created = _taskJson(task);
    } catch (...) {
        error = std::current_exception();
    }
    if (!_alive(self, epoch)) co_return;
    if (created) {
        try {
            _applyCreated(tmpId, *created, epoch);
        } catch (...) {
            // The repository has created the task and only the local swap failed, so `created`
            // keeps its value and waiters still receive the record.
            m_creates.createFailures.insert(tmpId, QCoreApplication::translate("ZidurezController", "Couldn't confirm the creation."));
            _notify();
        }
    } else if (hasStatus(error, 401)) {
        auto signOut = _writeFailure(error);
        co_await std::move(signOut);
        if (!_alive(self, epoch)) co_return;
    } else {
        m_creates.createFailures.insert(tmpId, errorText(error, QCoreApplication::translate("ZidurezController", "Couldn't create the task.")));
        _notify();
    }
    const auto entry = m_creates.directCreates.find(tmpId);
    if (entry != m_creates.directCreates.end()) {
        // The completion is copied and the map entry erased before it is completed. Code that
        // resumes from it then finds no old entry for this id. Waiters get the created record, or
        // nullopt if the creation failed.
        SharedCompletion<std::optional<Json>> done = *entry;
        m_creates.directCreates.erase(entry);
        if (!done.isCompleted()) done.complete(created);
    }
}

} // namespace zidurez
