/*
 * Keeps the table of live AI signals, one slot per task or subtask, in step with events, full
 * loads, dismissals and expiry. m_table holds the signals, m_order the order in which slots were
 * filled and m_byTask the keys per task; put and take change all three together. Events and
 * dismissals can overlap a load, so the keys they touch override its reply. Steps that add or
 * remove single signals rearm the one expiry timer and then emit changed. After dispose nothing
 * more is reported.
 */
#include "app/state/signals/task_signals.h"

#include "app/core/detach.h"
#include "app/data/api_client.h"
#include "app/data/repository.h"
#include "app/data/zidurez_exception.h"
#include "app/state/controller/zidurez_controller.h"

#include <QCoreApplication>
#include <QUrl>
#include <algorithm>

namespace zidurez {

namespace {

// The controllers by the service pointer their owner hands out, so that screens reach the full
// table through ZidurezController::taskSignals() without a cast of unknown safety.
QHash<const TaskSignalsService *, TaskSignalsController *> &registry() {
    // Filled by the constructor and emptied by the destructor, so a pointer found here belongs to
    // a living controller.
    static QHash<const TaskSignalsService *, TaskSignalsController *> all;
    return all;
}

// The lower rank is listed first, so signals that wait for the user come before those that only
// inform.
int kindRank(TaskSignalKind kind) {
    switch (kind) {
    case TaskSignalKind::needsReview: return 0;
    case TaskSignalKind::waitingReply: return 1;
    case TaskSignalKind::blocked: return 2;
    case TaskSignalKind::working: return 3;
    case TaskSignalKind::doneFyi: return 4;
    }
    return 5;
}

// Falls back from the update time to the creation time; with neither, the empty text sorts last
// within its group.
QString newestText(const TaskSignal &signal) {
    if (signal.updatedAt()) return *signal.updatedAt();
    if (signal.createdAt()) return *signal.createdAt();
    return {};
}

// The device notification of a new signal is the controller's own step; it is not part of its
// public surface, so it is reached the way a subclass would.
struct NotifyAccess : ZidurezController {
    using ZidurezController::_notifyAiSignal;
};

} // namespace

SignalKey SignalKey::normalized(const QString &taskId, const std::optional<QString> &subtaskId) {
    // An empty subtask id means the task's own slot, so ("t1", "") and ("t1", none) become one key
    // instead of two.
    if (subtaskId && subtaskId->isEmpty()) return {taskId, std::nullopt};
    return {taskId, subtaskId};
}

TaskSignalsController::TaskSignalsController(std::function<void(const TaskSignal &)> onSignal, RequestSource client,
                                             Clock *clock, QObject *parent)
    : QObject(parent), m_onSignal(std::move(onSignal)), m_client(std::move(client)), m_clock(clock) {
    // The key must be the address of the service base, because that is the pointer of() gets from
    // the controller.
    registry().insert(static_cast<const TaskSignalsService *>(this), this);
}

TaskSignalsController::~TaskSignalsController() {
    registry().remove(static_cast<const TaskSignalsService *>(this));
}

TaskSignalsController *TaskSignalsController::of(ZidurezController *controller) {
    if (!controller) return nullptr;
    TaskSignalsService *service = controller->taskSignals();
    // A service that is not a TaskSignalsController was never registered, so the lookup gives null
    // for it.
    return service ? registry().value(service) : nullptr;
}

std::unique_ptr<TaskSignalsService> TaskSignalsController::makeFor(ZidurezController &controller) {
    QPointer<ZidurezController> owner(&controller);
    auto notify = [owner](const TaskSignal &signal) {
        if (!owner) return;
        // Naming the member through NotifyAccess gets past its access level, yet the pointer's
        // type is still that of a ZidurezController member, so it can be called on the plain
        // controller.
        void (ZidurezController::*step)(const TaskSignal &) = &NotifyAccess::_notifyAiSignal;
        (owner.data()->*step)(signal);
    };
    // Only a controller over the server repository talks to the server; the demo workspace keeps
    // its signals local. (Task windows build no signals controller at all.)
    RequestSource client = [owner]() -> Request {
        // An empty request means there is no server to talk to: loadNow then does nothing, and
        // dismiss finishes locally.
        if (!owner) return {};
        ZidurezApiClient *api = owner->repository().apiClient();
        if (!api) return {};
        return [owner, api](QString method, QString path, std::optional<Json> body) -> QCoro::Task<Json> {
            // The owner can go between the making of the request and its use; api is a raw pointer
            // obtained from the owner's repository, so it is not touched once the owner is gone.
            if (!owner) throw ZidurezException(QStringLiteral("The workspace closed."));
            return api->request(std::move(method), std::move(path), std::move(body));
        };
    };
    return std::make_unique<TaskSignalsController>(std::move(notify), std::move(client), &controller.clock());
}

// ---- reads --------------------------------------------------------------------------------------

bool TaskSignalsController::compare(const TaskSignal &a, const TaskSignal &b) {
    const int ra = kindRank(a.kind()), rb = kindRank(b.kind());
    if (ra != rb) return ra < rb;
    const bool sa = a.subtaskId().has_value(), sb = b.subtaskId().has_value();
    // Within one kind, a task's own signal comes before those of subtasks.
    if (sa != sb) return !sa;
    return newestText(a) > newestText(b);
}

std::vector<TaskSignal> TaskSignalsController::sorted(std::vector<TaskSignal> list) const {
    // The stable sort leaves signals that compare equal in the order their slots were filled.
    std::stable_sort(list.begin(), list.end(), &TaskSignalsController::compare);
    return list;
}

std::vector<TaskSignal> TaskSignalsController::signalList() const {
    std::vector<TaskSignal> out;
    out.reserve(size_t(m_order.size()));
    // The hash has no order of its own, so the keys come from m_order. The empty signal is only
    // the fallback value() asks for: put and take keep each listed key in the table.
    for (const SignalKey &key : m_order) out.push_back(m_table.value(key, TaskSignal({})));
    return sorted(std::move(out));
}

std::optional<TaskSignal> TaskSignalsController::signalFor(const QString &taskId) const {
    return subtaskSignal(taskId, std::nullopt);
}

std::optional<TaskSignal> TaskSignalsController::subtaskSignal(const QString &taskId,
                                                               const std::optional<QString> &subtaskId) const {
    const auto it = m_table.constFind(SignalKey{taskId, subtaskId});
    if (it == m_table.constEnd()) return std::nullopt;
    return *it;
}

std::vector<TaskSignal> TaskSignalsController::signalsForTask(const QString &taskId) const {
    std::vector<TaskSignal> out;
    const auto keys = m_byTask.constFind(taskId);
    if (keys == m_byTask.constEnd()) return out;
    for (const SignalKey &key : *keys) out.push_back(m_table.value(key, TaskSignal({})));
    return sorted(std::move(out));
}

// Answers once per mark: the mark is erased even when it is too old, so a second call returns
// false until a new event sets it again. An age of exactly kFreshFor still counts as fresh.
bool TaskSignalsController::takeFresh(const QString &taskId, const std::optional<QString> &subtaskId) {
    const SignalKey key = SignalKey::normalized(taskId, subtaskId);
    const auto it = m_firstSeen.find(key);
    if (it == m_firstSeen.end()) return false;
    const DateTime at = *it;
    m_firstSeen.erase(it);
    return now() - at <= kFreshFor;
}

std::optional<SignalKey> TaskSignalsController::takeFreshRowKey(const QString &taskId) {
    const auto it = m_freshRows.find(taskId);
    if (it == m_freshRows.end()) return std::nullopt;
    // Copies the pair out, since the erase below invalidates the iterator.
    const auto [at, key] = *it;
    m_freshRows.erase(it);
    if (now() - at > kFreshFor) return std::nullopt;
    return key;
}

std::optional<QString> TaskSignalsController::dismissError(const QString &taskId,
                                                           const std::optional<QString> &subtaskId) const {
    const auto it = m_dismissErrors.constFind(SignalKey::normalized(taskId, subtaskId));
    if (it == m_dismissErrors.constEnd()) return std::nullopt;
    return *it;
}

QString TaskSignalsController::dismissFailed() {
    return QCoreApplication::translate("TaskSignalsController", "Couldn't dismiss the alert.");
}

QString TaskSignalsController::taskPath(const QString &taskId, const std::optional<QString> &subtaskId) {
    // The characters a URI component leaves as they are.
    static const QByteArray kept = QByteArrayLiteral("!'()*");
    QString path = QStringLiteral("/api/tasks/") + QString::fromLatin1(QUrl::toPercentEncoding(taskId, kept)) +
                   QStringLiteral("/signal");
    // For task "a/b" and subtask "s1" this gives "/api/tasks/a%2Fb/signal?subtaskId=s1"; the
    // encoding keeps a slash inside an id from splitting the path.
    if (subtaskId)
        path += QStringLiteral("?subtaskId=") + QString::fromLatin1(QUrl::toPercentEncoding(*subtaskId, kept));
    return path;
}

// ---- table steps --------------------------------------------------------------------------------

void TaskSignalsController::put(const SignalKey &key, const TaskSignal &signal) {
    // A signal that replaces another in its slot keeps its place; adding the key again would list
    // it twice.
    if (!m_table.contains(key)) {
        m_order.append(key);
        m_byTask[key.taskId].append(key);
    }
    m_table.insert(key, signal);
}

// Undoes put and returns false when the slot was empty. Errors and fresh marks stay behind, so
// callers follow up with dropOrphans or clear them themselves.
bool TaskSignalsController::take(const SignalKey &key) {
    if (!m_table.remove(key)) return false;
    m_order.removeOne(key);
    const auto keys = m_byTask.find(key.taskId);
    if (keys != m_byTask.end()) {
        keys->removeOne(key);
        // Keeps m_byTask to tasks that still have a signal.
        if (keys->isEmpty()) m_byTask.erase(keys);
    }
    return true;
}

void TaskSignalsController::notify() {
    if (!m_disposed) emit changed();
}

void TaskSignalsController::scheduleExpiry() {
    // The old timer goes first, as the earliest expiry may have changed. One timer is enough:
    // pruneExpired calls back here for the next signal due.
    m_expiryTimer.reset();
    if (m_disposed) return;
    std::optional<DateTime> earliest;
    for (const SignalKey &key : m_order) {
        const std::optional<DateTime> &at = m_table.value(key, TaskSignal({})).expiresAt();
        if (at && (!earliest || at->isBefore(*earliest))) earliest = at;
    }
    if (!earliest) return;
    // A signal due in 30 s waits 30 s plus the grace; one that ran out 5 s ago waits the grace
    // alone, never a negative time.
    const Duration wait = std::max(Duration::zero(), *earliest - now()) + kExpiryGrace;
    QPointer<TaskSignalsController> self(this);
    m_expiryTimer = m_clock->singleShot(wait, [self] {
        if (self) self->pruneExpired();
    });
}

void TaskSignalsController::pruneExpired() {
    const DateTime at = now();
    const int before = int(m_order.size());
    // Walks a copy, because take() removes keys from m_order during the loop.
    const QList<SignalKey> keys = m_order;
    for (const SignalKey &key : keys)
        if (m_table.value(key, TaskSignal({})).isExpired(at)) take(key);
    dropOrphans();
    // Rearms even when nothing was dropped, since the timer fires only once.
    scheduleExpiry();
    if (int(m_order.size()) != before) notify();
}

void TaskSignalsController::dropOrphans() {
    // An entry lives only as long as its slot, so this must run after the table has changed.
    // m_freshRows is keyed by task, so there the slot key is the one stored in the value.
    for (auto it = m_dismissErrors.begin(); it != m_dismissErrors.end();)
        it = m_table.contains(it.key()) ? std::next(it) : m_dismissErrors.erase(it);
    for (auto it = m_firstSeen.begin(); it != m_firstSeen.end();)
        it = m_table.contains(it.key()) ? std::next(it) : m_firstSeen.erase(it);
    for (auto it = m_freshRows.begin(); it != m_freshRows.end();)
        it = m_table.contains(it->second) ? std::next(it) : m_freshRows.erase(it);
}

void TaskSignalsController::remove(const SignalKey &key) {
    const bool removed = take(key);
    const bool hadError = m_dismissErrors.remove(key) > 0;
    m_firstSeen.remove(key);
    // With no signal and no error gone there is nothing to redraw, so a repeated removal stays
    // silent.
    if (!removed && !hadError) return;
    dropOrphans();
    scheduleExpiry();
    notify();
}

// ---- events -------------------------------------------------------------------------------------

void TaskSignalsController::applyEvent(const Json &data) {
    if (m_disposed || !data.is_object()) return;
    // Tells two cases apart: "signal": null asks for a removal, while a signal that is present but
    // does not parse is ignored and leaves the slot alone.
    const bool hasSignalValue = data.contains("signal") && !data["signal"].is_null();
    std::optional<TaskSignal> signal = hasSignalValue ? TaskSignal::tryParse(data["signal"]) : std::nullopt;
    if (hasSignalValue && !signal) return;
    // Some senders push the signal record itself as the event's data. A removal carries no id and
    // no kind, so a record that parses whole is a signal, never a removal of its own slot.
    if (!data.contains("signal")) signal = TaskSignal::tryParse(data);

    QString taskId;
    // The event's own task id wins over the one inside the signal.
    if (data.contains("taskId") && data["taskId"].is_string()) taskId = jsonString(data["taskId"]);
    else if (signal) taskId = signal->taskId();
    if (taskId.isEmpty()) return;

    std::optional<QString> subtaskId;
    if (data.contains("subtaskId")) {
        const Json &value = data["subtaskId"];
        // A null or empty subtaskId in the event names the task's own slot; the signal's own value
        // is used only when the event has no such field.
        if (value.is_string() && !jsonString(value).isEmpty()) subtaskId = jsonString(value);
    } else if (signal) {
        subtaskId = signal->subtaskId();
        if (subtaskId && subtaskId->isEmpty()) subtaskId.reset();
    }
    const SignalKey key{taskId, subtaskId};
    // Noted before the outcome is known, so that removals too win over the reply of the running
    // load.
    if (m_loading) m_touchedDuringLoad.insert(key);

    if (!signal) {
        remove(key);
        return;
    }
    // A task-level payload in an event that names a subtask belongs to that subtask.
    if (signal->taskId() == taskId && !signal->subtaskId()) signal = signal->forSubtask(subtaskId);
    // Rejects a payload for another slot: an event for subtask "s1" carrying a signal of "s2"
    // changes nothing.
    if (SignalKey::normalized(signal->taskId(), signal->subtaskId()) != key) return;
    // A signal that arrives already expired also clears what the slot held.
    if (signal->isExpired(now())) {
        remove(key);
        return;
    }

    const QString version = signal->versionKey();
    const bool isNew = !m_seenVersions.contains(version);
    // Remembers the version so that the same signal sent again updates the table but raises no
    // second alert.
    m_seenVersions.insert(version);
    // Must be read before put() overwrites the slot.
    const std::optional<TaskSignal> previous = subtaskSignal(key.taskId, key.subtaskId);
    put(key, *signal);
    m_dismissErrors.remove(key);
    // Marks a slot as fresh when it was empty or its kind changed. A new version of the same kind
    // sets no mark, though it can still raise an alert below.
    if (isNew && (!previous || previous->kind() != signal->kind())) {
        const DateTime at = now();
        m_firstSeen.insert(key, at);
        if (key.subtaskId) m_freshRows.insert(key.taskId, {at, key});
    }
    scheduleExpiry();
    notify();
    // Runs after the table has been updated and reported, so the callback finds the signal already
    // held.
    if (isNew && (signal->kind() == TaskSignalKind::needsReview || signal->kind() == TaskSignalKind::waitingReply) &&
        m_onSignal)
        m_onSignal(*signal);
}

// ---- load ---------------------------------------------------------------------------------------

void TaskSignalsController::load() { detach(loadNow()); }

QCoro::Task<> TaskSignalsController::loadNow() {
    if (m_disposed || !m_client) co_return;
    Request request = m_client();
    if (!request) co_return;
    // A newer load makes the older one stale: its reply no longer matches the generation and is
    // dropped.
    const int generation = ++m_loadGeneration;
    // If a load is already running its touched keys are kept, as the new load takes over from it.
    if (!m_loading) m_touchedDuringLoad.clear();
    m_loading = true;
    auto loading = runLoad(QPointer<TaskSignalsController>(this), std::move(request), generation);
    co_await std::move(loading);
}

// Reaches the controller only through the QPointer, since it may be destroyed during the wait; the
// request is held by value so that it outlives the suspended call.
QCoro::Task<> TaskSignalsController::runLoad(QPointer<TaskSignalsController> self, Request request, int generation) {
    std::optional<Json> reply;
    try {
        auto requesting = request(QStringLiteral("GET"), QStringLiteral("/api/task-signals"), std::nullopt);
        reply = co_await std::move(requesting);
    } catch (const ZidurezException &error) {
        // A 404 counts as an empty list and so clears the table. Other failures leave reply unset,
        // and the table stays as it was.
        if (error.status() == 404) reply = Json::object({{"signals", Json::array()}});
    } catch (...) {
    }
    // Checked before m_loading is reset: a stale load must not end the loading state of the newer
    // one.
    if (!self || self->m_disposed || self->m_loadGeneration != generation) co_return;
    TaskSignalsController &c = *self;
    c.m_loading = false;
    if (!reply) co_return;

    Json value = *reply;
    // Accepts a bare array, {"signals": [...]} and {"data": {"signals": [...]}}. An object with
    // neither ends up null and is treated as an empty list.
    if (value.is_object() && (!value.contains("signals") || value["signals"].is_null()) && value.contains("data") &&
        value["data"].is_object())
        value = Json(value["data"]);
    if (value.is_object()) value = value.contains("signals") ? Json(value["signals"]) : Json();

    const DateTime at = c.now();
    QList<SignalKey> order;
    QHash<SignalKey, TaskSignal> fresh;
    auto store = [&](const SignalKey &key, const TaskSignal &signal) {
        // A repeated key takes the later signal but keeps its first place.
        if (!fresh.contains(key)) order.append(key);
        fresh.insert(key, signal);
    };
    if (value.is_array()) {
        for (const Json &element : value) {
            const std::optional<TaskSignal> signal = TaskSignal::tryParse(element);
            if (!signal || signal->isExpired(at)) continue;
            store(SignalKey::normalized(signal->taskId(), signal->subtaskId()), *signal);
        }
    }
    // Events and dismissals that came during the load are newer than the reply: a held signal
    // replaces the loaded one, and a removed one is not brought back.
    for (const SignalKey &key : std::as_const(c.m_touchedDuringLoad)) {
        if (const auto held = c.m_table.constFind(key); held != c.m_table.constEnd()) {
            store(key, *held);
        } else if (fresh.remove(key)) {
            order.removeOne(key);
        }
    }
    // The server may still list a signal whose DELETE has not finished.
    for (const SignalKey &key : std::as_const(c.m_dismissing))
        if (fresh.remove(key)) order.removeOne(key);

    c.m_touchedDuringLoad.clear();
    c.m_order.clear();
    c.m_table.clear();
    c.m_byTask.clear();
    for (const SignalKey &key : std::as_const(order)) {
        c.put(key, fresh.value(key, TaskSignal({})));
        // Loaded versions count as seen, so a later event repeating one does not alert. Loading
        // itself sets no fresh marks and raises no alerts.
        c.m_seenVersions.insert(fresh.value(key, TaskSignal({})).versionKey());
    }
    // Runs after the rebuild, so errors and marks survive for slots that are still filled.
    c.dropOrphans();
    c.scheduleExpiry();
    emit c.changed();
}

// ---- dismissal ----------------------------------------------------------------------------------

QCoro::Task<bool> TaskSignalsController::dismiss(QString taskId, std::optional<QString> subtaskId) {
    const SignalKey key = SignalKey::normalized(taskId, subtaskId);
    const auto heldIt = m_table.constFind(key);
    // A slot whose dismissal is still running cannot be dismissed a second time.
    if (m_disposed || heldIt == m_table.constEnd() || m_dismissing.contains(key)) co_return false;
    // A copy, because take() removes the entry; runDismiss needs it to put the signal back on
    // failure.
    const TaskSignal held = *heldIt;
    Request request = m_client ? m_client() : Request();

    m_dismissing.insert(key);
    // The signal disappears at once, before the server answers.
    take(key);
    m_dismissErrors.remove(key);
    m_firstSeen.remove(key);
    dropOrphans();
    // Keeps a running load from restoring the signal even if the DELETE ends before the load's
    // reply arrives.
    if (m_loading) m_touchedDuringLoad.insert(key);
    scheduleExpiry();
    notify();

    // Without a server the local removal is final.
    if (!request) {
        m_dismissing.remove(key);
        co_return true;
    }
    // The current clear count goes along, so that a failure reported after a clear() restores
    // nothing.
    auto dismissing = runDismiss(QPointer<TaskSignalsController>(this), std::move(request), key, held, m_clears);
    co_return co_await std::move(dismissing);
}

QCoro::Task<bool> TaskSignalsController::runDismiss(QPointer<TaskSignalsController> self, Request request,
                                                    SignalKey key, TaskSignal held, int clears) {
    std::optional<int> failure;
    bool failed = false;
    try {
        auto requesting = request(QStringLiteral("DELETE"), taskPath(key.taskId, key.subtaskId), std::nullopt);
        co_await std::move(requesting);
    } catch (const ZidurezException &error) {
        failed = true;
        failure = error.status();
    } catch (...) {
        failed = true;
    }
    // Comes before the returns below, so the key is released on success and on failure alike.
    if (self) self->m_dismissing.remove(key);
    // A 404 means the server no longer has the signal, which is what the dismissal wanted.
    if (!failed || failure == 404) co_return true;
    if (!self || self->m_disposed || self->m_clears != clears) co_return false;
    TaskSignalsController &c = *self;
    // The signal returns with an error message only if the slot is still empty, so that a newer
    // event is not overwritten, and only if it has not expired meanwhile.
    if (!c.m_table.contains(key) && !held.isExpired(c.now())) {
        c.put(key, held);
        c.m_dismissErrors.insert(key, dismissFailed());
        c.scheduleExpiry();
        c.notify();
    }
    co_return false;
}

// ---- lifecycle ----------------------------------------------------------------------------------

void TaskSignalsController::clear() {
    // Raising both counters makes a running load drop its reply and a failed dismissal leave the
    // table alone.
    ++m_loadGeneration;
    ++m_clears;
    m_loading = false;
    m_touchedDuringLoad.clear();
    m_expiryTimer.reset();
    // Read before the containers are emptied, so that changed is emitted only when there was
    // something to lose.
    const bool held = !m_order.isEmpty() || !m_dismissErrors.isEmpty();
    m_order.clear();
    m_table.clear();
    m_byTask.clear();
    m_firstSeen.clear();
    m_freshRows.clear();
    m_dismissErrors.clear();
    // Versions are forgotten too, so a signal seen before the clear can alert again.
    m_seenVersions.clear();
    m_dismissing.clear();
    if (held) notify();
}

void TaskSignalsController::dispose() {
    // From here on events, loads and dismissals return early, and calls still waiting for a reply
    // find the flag and change nothing in the table.
    m_disposed = true;
    m_expiryTimer.reset();
    disconnect(this, &TaskSignalsController::changed, nullptr, nullptr);
}

} // namespace zidurez
