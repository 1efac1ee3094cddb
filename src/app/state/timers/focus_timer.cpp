/*
 * Runs one group's focus timer: it advances a session by clock time, stores it through a durable
 * queue and turns the worked time into a pending operation on a task's accumulated total. Loading
 * comes first, since saves and registrations are refused until a queue is held. Actions adopt a
 * newer stored session and then save under its version; time that could not be sent stays pending
 * and is settled by a review and then a resolve. Coroutines that touch members after a wait test a
 * QPointer first, because the timer may be destroyed meanwhile. The demo uses an in-process client
 * and a queue of its own.
 */
#include "app/state/timers/focus_timer.h"

#include "app/core/clock.h"
#include "app/core/detach.h"
#include "app/core/errors.h"
#include "app/core/shared_completion.h"
#include "app/data/api_client.h"
#include "app/data/durable_queue.h"
#include "app/data/fixture_repository.h"
#include "app/data/memory_focus_store.h"
#include "app/data/repository.h"
#include "app/data/zidurez_exception.h"
#include "app/state/controller/zidurez_controller.h"

#include <QCoreApplication>
#include <QUrl>

#include <cmath>

namespace zidurez {

namespace {

// The demo queue's scope when the workspace has no server origin: a reserved test domain.
const char kDemoOrigin[] = "https://focus-demo.example";

// Focus registrations keep their own values, such as focusTaskId and focusProtocol, in the
// operation's base object.
Json focusTimerBaseValue(const PendingOperation &op, const char *key) { return DurableQueue::fieldValue(op.base(), key); }

// A value that is not a string gives an empty text. _groupTask finds no task for an empty id, so
// such an operation is hidden by pendingOperation and not sent by _dispatchQueued.
QString focusTimerBaseText(const PendingOperation &op, const char *key) {
    const Json v = focusTimerBaseValue(op, key);
    return v.is_string() ? toQString(v.get<std::string>()) : QString();
}

// An exception_ptr can only be inspected by rethrowing it. Errors of other types give nullopt,
// which equals no number, so comparisons with 403, 404 or 409 simply fail.
std::optional<int> focusTimerErrorStatus(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ZidurezException &e) {
        return e.status();
    } catch (...) {
    }
    return std::nullopt;
}

// A whole number of at least 0 (the only accumulated time the demo stores).
bool focusTimerWholeTotal(const Json &v) {
    // A JSON float is refused even when it has no fraction: 1500 passes, 1500.0 does not.
    if (!v.is_number_integer()) return false;
    // Unsigned values are settled first: they cannot be negative, and a very large one could turn
    // negative when read as qint64.
    return v.is_number_unsigned() || v.get<qint64>() >= 0;
}

// Answers the demo's task update from the fixture repository. It holds the repository weakly, so a
// client kept by a queue does not keep it alive; once the repository is gone, a request ends with
// 404.
class FixtureFocusApi final : public ZidurezApiClient {
    Q_DECLARE_TR_FUNCTIONS(FixtureFocusApi)
public:
    explicit FixtureFocusApi(std::weak_ptr<ZidurezRepository> repository) : m_repository(std::move(repository)) {}

    QCoro::Task<Json> request(QString method, QString path, std::optional<Json> body) override {
        std::shared_ptr<ZidurezRepository> owner = m_repository.lock();
        FixtureZidurezRepository *fixture = owner ? owner->fixtureRepository() : nullptr;
        if (!fixture) throw ZidurezException(tr("Task unavailable."), 404);
        // The caller percent-encodes the id into the path's last segment.
        const QString encoded = path.section(QLatin1Char('/'), -1);
        const QString taskId = QUrl::fromPercentEncoding(encoded.toUtf8());
        auto load = fixture->loadWorkspace();
        const Workspace workspace = co_await std::move(load);
        std::optional<TaskItem> task;
        for (const TaskItem &t : workspace.tasks()) {
            if (t.id() == taskId) {
                task = t;
                break;
            }
        }
        // The task is checked before the request's shape, so an unknown id gives 404 even when the
        // method is wrong as well.
        if (!task || taskId.isEmpty()) throw ZidurezException(tr("Task unavailable."), 404);
        if (method != QLatin1String("PUT") || !body || !body->is_object()) throw ZidurezException(tr("Invalid action."), 400);
        // A body without a usable total would write null or junk over the task's time.
        const Json total = DurableQueue::fieldValue(*body, "timerElapsed");
        if (!focusTimerWholeTotal(total)) throw ZidurezException(tr("Invalid action."), 400);
        const Json expected = DurableQueue::fieldValue(DurableQueue::fieldValue(*body, "expectedFields"), "timerElapsed");
        // Compare before writing: with 5000 stored, a body that expects 4000 gets 409 and changes
        // nothing. A task whose total is null is matched by an expected null.
        if (expected != task->timerElapsed()) throw ZidurezException(tr("The time changed."), 409);
        auto update = fixture->updateTask(*task, TaskPatch(Json{{"timerElapsed", total}}));
        const TaskItem updated = co_await std::move(update);
        // registerTime compares these three values with what it sent and confirms the operation
        // only if they agree.
        Json reply = Json::object();
        reply["id"] = updated.id();
        reply["userId"] = updated.userId();
        reply["timerElapsed"] = updated.timerElapsed();
        co_return reply;
    }

private:
    std::weak_ptr<ZidurezRepository> m_repository;
};


} // namespace

// Used for the demo queue and also directly by registerTime, which sends the demo update itself.
std::shared_ptr<ZidurezApiClient> makeFixtureFocusApi(std::weak_ptr<ZidurezRepository> repository) {
    return std::make_shared<FixtureFocusApi>(std::move(repository));
}

// ---- demo queues -----------------------------------------------------------------------------------

struct FocusDemoQueues::Holder {
    // The session the queue was built for. queueFor replaces the holder when the controller's key
    // differs from it.
    QString sessionKey;
    std::shared_ptr<DurableQueue> queue;
    // Settled when the restore ends, with its error if it failed. The first caller and later ones
    // wait on the same completion.
    SharedCompletion<void> restored;
};

namespace {

// Runs detached, so a failure is handed to the completion that queueFor awaits instead of being
// lost. The shared pointer taken by value keeps the queue alive until the restore ends, even if
// its holder is replaced meanwhile.
QCoro::Task<> restoreDemoQueue(std::shared_ptr<DurableQueue> queue, SharedCompletion<void> restored) {
    try {
        auto restore = queue->restore();
        co_await std::move(restore);
        restored.complete();
    } catch (...) {
        restored.completeError(std::current_exception());
    }
}

} // namespace

FocusDemoQueues::FocusDemoQueues(QObject *parent) : QObject(parent) {}

FocusDemoQueues::~FocusDemoQueues() = default;

// Gives the demo queue of the controller's present session, built on first use and again after the
// session key changes. The queue is handed out only once its restore has finished.
QCoro::Task<std::shared_ptr<DurableQueue>> FocusDemoQueues::queueFor(ZidurezController &controller) {
    const QString key = controller.sessionKey();
    // Thrown before an entry is made. The scope below reads the user's id and relies on this
    // check.
    if (!controller.user()) throw StateError(QStringLiteral("Sesión no disponible"));
    // The address serves as a map key and is not dereferenced in the handler. Removing the entry
    // on destruction keeps a later controller at the same address from finding the old queue.
    const ZidurezController *id = &controller;
    if (!m_entries.contains(id)) {
        // The queue and its journal go with their controller.
        connect(&controller, &QObject::destroyed, this, [this, id] { m_entries.remove(id); });
    }
    // This reference is used only before the first suspension. After the wait just the local
    // holder is touched, because the entry may have been removed by then.
    Entry &entry = m_entries[id];
    std::shared_ptr<Holder> holder = entry.holder;
    if (!holder || holder->sessionKey != key) {
        std::shared_ptr<WorkspaceStore> store = controller.workspaceStore();
        if (!store) {
            // The memory store belongs to the entry and not to the holder, so a queue rebuilt for
            // a new session key works on the same store.
            if (!entry.store) entry.store = std::make_shared<MemoryFocusStore>();
            store = entry.store;
        }
        const WorkspaceScope scope{controller.workspaceOrigin().value_or(QUrl(QString::fromLatin1(kDemoOrigin))),
                                   controller.user()->id()};
        QPointer<ZidurezController> owner(&controller);
        // The queue can outlive the controller, so the test goes through a QPointer. It turns
        // false once the controller is gone, its session key has changed or it has no user.
        DurableQueue::ActivityTest live = [owner, key] { return owner && owner->sessionKey() == key && owner->user(); };
        DurableQueue::Options options;
        options.synthetic = true;
        holder = std::make_shared<Holder>();
        holder->sessionKey = key;
        holder->queue = std::make_shared<DurableQueue>(makeFixtureFocusApi(controller.sharedRepository()), std::move(live),
                                                       scope, std::move(store), std::move(options));
        // Stored before the restore starts, so a call arriving during the restore finds this
        // holder and waits for it instead of building a second queue.
        entry.holder = holder;
        detach(restoreDemoQueue(holder->queue, holder->restored));
    }
    SharedCompletion<void> restored = holder->restored;
    co_await restored;
    // A copy: `co_return` of the member itself would move it out of the holder.
    std::shared_ptr<DurableQueue> queue = holder->queue;
    co_return queue;
}

// ---- the timer ----------------------------------------------------------------------------------------

FocusSession FocusTimerController::defaultSession() { return FocusSession(FocusSession::Fields{}); }

// Null is accepted as a task without time so far. Unlike focusTimerWholeTotal this also takes
// fractions: 12.5 passes, while -1 and text do not.
bool FocusTimerController::validBase(const Json &timerElapsed) {
    if (timerElapsed.is_null()) return true;
    return timerElapsed.is_number() && std::isfinite(timerElapsed.get<double>()) && timerElapsed.get<double>() >= 0;
}

// The session key is taken once and kept. When the controller moves to another session, _current
// turns false and this timer no longer loads or saves. Nothing is read from storage until load is
// called.
FocusTimerController::FocusTimerController(ZidurezController &controller, QString groupId,
                                           FocusDemoQueues *demoQueues, QObject *parent)
    : QObject(parent), m_controller(&controller), m_groupId(std::move(groupId)), m_demoQueues(demoQueues),
      m_sessionKey(controller.sessionKey()), m_session(defaultSession()) {
    // Starting value for the hidden-to-visible test in _workspaceChanged.
    m_wasVisible = _visible();
    connect(&controller, &ZidurezController::changed, this, &FocusTimerController::_workspaceChanged);
}

FocusTimerController::~FocusTimerController() { dispose(); }

// May be called repeatedly; the destructor calls it too. Afterwards _current and _visible are
// false, so loads and saves return early even while the object still exists.
void FocusTimerController::dispose() {
    if (m_disposed) return;
    m_disposed = true;
    if (m_controller) disconnect(m_controller, nullptr, this, nullptr);
}

bool FocusTimerController::_current() const {
    return !m_disposed && m_controller && m_controller->sessionKey() == m_sessionKey && m_controller->user().has_value();
}

// Stricter than _current: the group must be listed as well. A true result also proves that
// m_controller is not null, which callers rely on when they use it without another check.
bool FocusTimerController::_visible() const {
    if (!_current()) return false;
    for (const TaskGroup &group : m_controller->groups()) {
        if (group.id() == m_groupId) return true;
    }
    return false;
}

bool FocusTimerController::_demo() const { return m_controller && m_controller->demoMode(); }

qint64 FocusTimerController::_now() const {
    return m_controller ? m_controller->clock().now().millisecondsSinceEpoch() : 0;
}

// The settled message is dropped before the signal, so a listener that reads the state on changed
// no longer sees it.
void FocusTimerController::_notifyIfVisible() {
    if (!_visible()) return;
    _dropSettledLogMessage();
    emit changed();
}

// m_pendingLogMessage pairs an operation's id with the text its failed send produced. The pair
// stays while that operation is pending and goes once the group has none or a different one.
void FocusTimerController::_dropSettledLogMessage() {
    if (!m_pendingLogMessage || !m_queue || !_visible()) return;
    const std::optional<PendingOperation> pending = m_queue->focusTimeForGroup(m_groupId);
    if (pending && pending->id() == m_pendingLogMessage->first) return;
    // Another message since then is about something else and stays.
    if (m_message == m_pendingLogMessage->second) m_message.reset();
    m_pendingLogMessage.reset();
}

// The group's registration without regard to its task. pendingOperation adds the check that the
// task is still here and editable.
std::optional<PendingOperation> FocusTimerController::_pendingOperation() const {
    if (!_visible() || !m_queue) return std::nullopt;
    return m_queue->focusTimeForGroup(m_groupId);
}

// Both id and group must match, so a selected task that moved to another group counts as not
// found.
std::optional<TaskItem> FocusTimerController::_groupTask(const QString &taskId) const {
    if (!m_controller || taskId.isEmpty()) return std::nullopt;
    for (const TaskItem &task : m_controller->tasks()) {
        if (task.id() == taskId && task.groupId() == m_groupId) return task;
    }
    return std::nullopt;
}

bool FocusTimerController::editableForTimer(const TaskItem &task) const {
    // A task window's controller grants exactly its own task, with the "edit" capability.
    return m_controller && m_controller->canEditTask(task);
}

std::vector<TaskItem> FocusTimerController::choosableTasks() const {
    std::vector<TaskItem> out;
    if (!_visible()) return out;
    for (const TaskItem &task : m_controller->tasks()) {
        if (task.groupId() == m_groupId && editableForTimer(task)) out.push_back(task);
    }
    return out;
}

// The session stores only the task's id. The task is looked up at each call, so its current total
// and group are used and a deleted task gives nullopt.
std::optional<TaskItem> FocusTimerController::selectedTask() const {
    if (!_visible()) return std::nullopt;
    return _groupTask(m_session.taskId());
}

bool FocusTimerController::invalidTaskTotal() const {
    const std::optional<TaskItem> task = selectedTask();
    return task && !validBase(task->timerElapsed());
}

// Hides a registration whose task is gone or not editable. canSendNow, review and resolve start
// from this view, while _dispatchQueued uses the plain one and checks the task itself.
std::optional<PendingOperation> FocusTimerController::pendingOperation() const {
    std::optional<PendingOperation> op = _pendingOperation();
    if (!op) return std::nullopt;
    const std::optional<TaskItem> task = _groupTask(focusTimerBaseText(*op, "focusTaskId"));
    if (!task || !editableForTimer(*task)) return std::nullopt;
    return op;
}

bool FocusTimerController::canRegister() const {
    if (!_visible() || m_loading || m_busy || m_saveFailed) return false;
    if (m_controller->offline()) return false;
    // The demo writes the time through its own client, so it does not depend on the registration
    // being available.
    if (!_demo() && !m_controller->focusTimeRegistrationAvailable()) return false;
    // One registration per group at a time. The worked time here is the last value shown;
    // registerTime advances the session again before it takes the amount.
    if (hasPendingRecord() || m_session.workMs() <= 0) return false;
    const std::optional<TaskItem> task = selectedTask();
    if (!task || !editableForTimer(*task) || !validBase(task->timerElapsed())) return false;
    if (!m_queue) return false;
    if (m_queue->hasFocusTimeForTask(task->id())) return false;
    // An open operation of any kind on this task blocks the registration, because the new total is
    // based on the time shown now and a pending change could still alter the task.
    for (const PendingOperation &op : m_queue->operations()) {
        if (op.resourceId() == task->id()) return false;
    }
    return true;
}

// A review holds only for the state it saw. One made at event generation 7 no longer counts when
// the controller reports 8; the same goes for the local revision, and nothing counts while a
// refresh runs.
bool FocusTimerController::reviewReady() const {
    return m_reviewed && m_controller && m_reviewRemoteRevision == m_controller->taskEventGeneration()
           && m_reviewLocalRevision == m_controller->localRevision() && !m_controller->refreshing();
}

void FocusTimerController::_workspaceChanged() {
    if (m_disposed) return;
    const bool visible = _visible();
    if (!visible) {
        // Clears only the copy in memory. The stored session is left alone, so it can be read
        // again if the group returns.
        m_session = defaultSession();
        m_dirty = false;
        m_reviewed = false;
        m_remoteTimerElapsed.reset();
    }
    if (visible) _dropSettledLogMessage();
    emit changed();
    // A group that left and came back, or a session stored meanwhile by another window, is read again
    // instead of being shown as the default and refused at every save.
    if (visible && !m_wasVisible && m_loadedOnce) detach(load());
    m_wasVisible = visible;
}

// Takes over the stored session when its version differs from the one held, counting no stored
// session as version 0. With 3 held and 4 stored, unsaved progress here is replaced. An equal
// version or a failed read gives false and leaves the session as it was.
bool FocusTimerController::_adoptStoredSession() {
    if (!m_queue) return false;
    try {
        const std::optional<FocusSession> stored = m_queue->focusSession(m_groupId);
        const qint64 storedVersion = stored ? stored->version() : 0;
        if (storedVersion == m_session.version()) return false;
        // The stored copy dates from its last save, so it is advanced to the present before it is
        // shown.
        m_session = advanceFocusSession(stored.value_or(defaultSession()), _now());
        m_dirty = false;
        return true;
    } catch (...) {
        return false;
    }
}

// Left alone while busy, because the save or registration under way replaces the session itself
// when it ends. _save therefore calls _adoptStoredSession directly.
bool FocusTimerController::_followStored() {
    if (m_busy || !_adoptStoredSession()) return false;
    // The version that failed the last save is no longer the one held.
    m_saveFailed = false;
    return true;
}

// ---- loading and saving -----------------------------------------------------------------------------

QCoro::Task<std::shared_ptr<DurableQueue>> FocusTimerController::_resolveQueue() {
    // The account's queue comes first, even in demo mode. A null result means there is nowhere to
    // store sessions, and load reports that. The caller must have checked that m_controller is
    // alive.
    if (std::shared_ptr<DurableQueue> account = m_controller->queue()) co_return account;
    if (_demo() && m_controller->user() && m_demoQueues) {
        auto queue = m_demoQueues->queueFor(*m_controller);
        co_return co_await std::move(queue);
    }
    co_return std::shared_ptr<DurableQueue>();
}

QCoro::Task<> FocusTimerController::load() {
    if (!_visible() || m_loading) co_return;
    // m_loading makes a second call return at once and holds back ticks, saves and registrations
    // until the session has been read.
    QPointer<FocusTimerController> self(this);
    m_loading = true;
    m_message.reset();
    emit changed();

    std::shared_ptr<DurableQueue> queue;
    try {
        auto resolve = _resolveQueue();
        queue = co_await std::move(resolve);
    } catch (...) {
        // A failure to get the queue is handled like having none and leads to the storage message
        // below.
        queue.reset();
    }
    if (!self) co_return;
    // The group may have gone during the wait. The flag still has to be cleared, or every later
    // load would return at once.
    if (!_visible()) {
        m_loading = false;
        co_return;
    }
    m_loadedOnce = true;
    if (!queue) {
        m_message = tr("Secure storage isn't available.");
        m_session = defaultSession();
    } else {
        m_queue = queue;
        try {
            const std::optional<FocusSession> stored = queue->focusSession(m_groupId);
            m_session = advanceFocusSession(stored.value_or(defaultSession()), _now());
            m_dirty = false;
            m_saveFailed = false;
        } catch (...) {
            m_message = tr("Couldn't recover the session.");
        }
    }
    m_loading = false;
    if (!_visible()) co_return;
    emit changed();
    const std::optional<PendingOperation> pending = _pendingOperation();
    // A registration still queued from earlier is sent now if the connection allows it. One in
    // another phase is left for review.
    if (pending && pending->phase() == PendingPhase::queued && m_controller->focusTimeRegistrationAvailable()
        && !m_controller->offline()) {
        detach(_dispatchQueued());
    }
}

// Time comes from the clock given to advanceFocusSession and not from counting ticks, so calls
// need not be evenly spaced.
void FocusTimerController::tick() {
    if (!_visible() || m_loading || m_busy || hasPendingRecord()) return;
    // The group's timer in another window saved: count on from its copy, not from ours.
    if (_followStored()) {
        emit changed();
        return;
    }
    const FocusSession next = advanceFocusSession(m_session, _now());
    if (next == m_session) return;
    // Ordinary ticks change only memory and mark the session dirty. A change of phase or of the
    // running state is written at once, after the new state has been shown.
    const bool phaseEnded = next.phase() != m_session.phase() || next.running() != m_session.running();
    m_session = next;
    m_dirty = true;
    emit changed();
    if (phaseEnded) detach(flush());
}

// Shared path of flush, toggle, reset, setMode and setTask. The new session is shown before it is
// stored, and the result tells whether this very write was stored.
QCoro::Task<bool> FocusTimerController::_save(FocusSession next) {
    if (!_visible() || m_loading || m_busy || hasPendingRecord() || !m_queue) co_return false;
    QPointer<FocusTimerController> self(this);
    // The version held now goes to the queue with the session, as the one this write builds on.
    // The callers adopt a newer stored copy first so that it is up to date.
    const qint64 version = m_session.version();
    m_session = next.copy(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, version);
    m_dirty = true;
    // Set before changed is emitted, so an action started by a listener is refused instead of
    // running beside this save.
    m_busy = true;
    m_message.reset();
    emit changed();

    // A reference of its own keeps the queue alive during the write, even if the timer is
    // destroyed.
    std::shared_ptr<DurableQueue> queue = m_queue;
    std::optional<FocusSession> stored;
    try {
        auto save = queue->saveFocusSession(m_groupId, m_session, version);
        stored = co_await std::move(save);
    } catch (...) {
        stored.reset();
    }
    if (!self) co_return false;
    // The result is not applied to a hidden group; only the busy flag is released, so that actions
    // work if the group returns.
    if (!_visible()) {
        m_busy = false;
        co_return false;
    }
    if (stored) {
        m_session = *stored;
        m_dirty = false;
        m_saveFailed = false;
    } else {
        // Blocks canRegister for now. m_dirty stays set unless a stored copy is adopted, so
        // registerTime tries the save again before it goes on.
        m_saveFailed = true;
        m_message = tr("Couldn't save the session on this device.");
        // Another timer of the group, or a returned registration, stored a newer copy: show that one,
        // so the next save builds on it instead of failing on its version again.
        if (_adoptStoredSession()) m_saveFailed = false;
    }
    m_busy = false;
    emit changed();
    // False even when a newer stored copy was adopted, since the caller's change was not stored.
    co_return stored.has_value();
}

QCoro::Task<bool> FocusTimerController::flush() {
    _followStored();
    auto save = _save(advanceFocusSession(m_session, _now()));
    co_return co_await std::move(save);
}

QCoro::Task<bool> FocusTimerController::toggle() {
    // Every action builds on the stored copy, even one taken before the next tick showed it.
    _followStored();
    const qint64 now = _now();
    const FocusSession advanced = advanceFocusSession(m_session, now);
    // Advance first, then flip: the time up to now is settled under the old state. The flip starts
    // from the advanced session, so if advancing has already stopped it, toggle starts it again.
    auto save = _save(advanced.copy(now, std::nullopt, std::nullopt, std::nullopt, !advanced.running()));
    co_return co_await std::move(save);
}

namespace {

// Only mode, task and version carry over; the other fields take their defaults. The version has to
// be kept so that the save builds on the copy now held.
FocusSession freshFocusSession(const QString &mode, const QString &taskId, qint64 version) {
    FocusSession::Fields f;
    f.mode = mode;
    f.taskId = taskId;
    f.version = version;
    return FocusSession(std::move(f));
}

} // namespace

QCoro::Task<bool> FocusTimerController::reset(bool force) {
    _followStored();
    // Worked time is not discarded unasked: at 0 ms a plain reset goes through, at 1500 ms only a
    // forced one does.
    if (m_session.workMs() != 0 && !force) co_return false;
    auto save = _save(freshFocusSession(m_session.mode(), m_session.taskId(), m_session.version()));
    co_return co_await std::move(save);
}

QCoro::Task<bool> FocusTimerController::setMode(QString mode) {
    if (mode != QLatin1String("free") && mode != QLatin1String("pomodoro")) co_return false;
    _followStored();
    // The fresh session below would lose its progress, so the mode changes only while the timer is
    // stopped and has no worked time.
    if (m_session.running() || m_session.workMs() != 0) co_return false;
    auto save = _save(freshFocusSession(mode, m_session.taskId(), m_session.version()));
    co_return co_await std::move(save);
}

QCoro::Task<bool> FocusTimerController::setTask(QString taskId) {
    _followStored();
    if (m_session.running()) co_return false;
    // Worked time stays with its task while that task can still take it.
    const std::optional<TaskItem> selected = selectedTask();
    if (m_session.workMs() != 0 && selected && editableForTimer(*selected)) co_return false;
    // An empty id skips the check and clears the selection.
    if (!taskId.isEmpty()) {
        const std::optional<TaskItem> task = _groupTask(taskId);
        if (!task || !editableForTimer(*task)) co_return false;
    }
    // Only the task is replaced. Worked time whose old task can no longer take it moves to the new
    // one.
    auto save = _save(m_session.copy(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, taskId));
    co_return co_await std::move(save);
}

// ---- registration ---------------------------------------------------------------------------------

QCoro::Task<bool> FocusTimerController::registerTime() {
    // The order is: save unsaved progress, check, put the time into the queue, then send it. If
    // the first save fails, nothing is registered.
    QPointer<FocusTimerController> self(this);
    if (m_dirty) {
        auto save = flush();
        const bool saved = co_await std::move(save);
        if (!self || !saved) co_return false;
    }
    // Checked after the save, because the group, the task or the connection may have changed
    // during that wait.
    if (!canRegister()) {
        if (_visible()) {
            m_message = invalidTaskTotal()
                            ? tr("The task's accumulated time is invalid. Review it before logging.")
                            : tr("Select an editable task and check your connection.");
            emit changed();
        }
        co_return false;
    }
    const TaskItem task = *selectedTask();
    // Advanced once, and this same session goes to the queue and supplies the amount, so the
    // queued time and the demo's new total agree.
    const FocusSession advanced = advanceFocusSession(m_session, _now());
    const qint64 amount = advanced.workMs();
    if (amount <= 0) co_return false;
    const bool demo = _demo();
    const bool web = m_controller->usesWebFocusTime();
    std::shared_ptr<DurableQueue> queue = m_queue;
    m_busy = true;
    m_message.reset();
    m_reviewed = false;
    emit changed();

    bool failed = false;
    try {
        auto enqueue = queue->enqueueFocusTime(m_groupId, task.id(), task.userId(), task.timerElapsed(), advanced, web);
        const QString opId = co_await std::move(enqueue);
        if (!self) co_return false;
        if (_visible()) {
            // Enqueueing may change the stored session, so it is read back; later saves must build
            // on its version.
            if (const std::optional<FocusSession> stored = queue->focusSession(m_groupId)) m_session = *stored;
            m_dirty = false;
            m_saveFailed = false;
            m_controller->markFocusActionPending();
        }
        if (demo && _visible()) {
            const Json base = task.timerElapsed();
            // A null base counts as 0 and a fraction is cut off, which keeps the total a whole
            // number as the fixture requires. With 600000 stored and 90000 worked, the total is
            // 690000; with null it is 90000.
            const qint64 total = (base.is_number() ? qint64(base.get<double>()) : 0) + amount;
            Json body = Json::object();
            body["timerElapsed"] = total;
            // The base read before the wait, so the fixture answers 409 if the task's time changed
            // in between.
            body["expectedFields"] = Json::object({{"timerElapsed", base}});
            std::shared_ptr<ZidurezApiClient> api = makeFixtureFocusApi(m_controller->sharedRepository());
            auto send = api->request(QStringLiteral("PUT"), QStringLiteral("/api/tasks/") + encodeUriComponent(task.id()),
                                     std::move(body));
            const Json reply = co_await std::move(send);
            if (!self) co_return false;
            // An answer for another task, user or total must not settle the operation. The throw
            // skips the confirmation below.
            if (!reply.is_object() || DurableQueue::fieldValue(reply, "id") != Json(task.id())
                || DurableQueue::fieldValue(reply, "userId") != Json(task.userId())
                || DurableQueue::fieldValue(reply, "timerElapsed") != Json(total)) {
                throw StateError(QStringLiteral("Respuesta inválida"));
            }
            auto confirm = queue->confirmDemoFocusTime(opId);
            co_await std::move(confirm);
            if (!self) co_return false;
            if (m_controller) {
                auto refresh = m_controller->refresh();
                co_await std::move(refresh);
                if (!self) co_return false;
            }
        } else if (_visible()) {
            // Runs with m_busy already set, so the flag stays set until this method ends. Send
            // errors are caught in there and shown as a message, so a true result here means the
            // time was queued, not that it has arrived.
            auto dispatch = _dispatchQueued();
            co_await std::move(dispatch);
            if (!self) co_return false;
        }
    } catch (...) {
        failed = true;
    }
    if (!self) co_return false;
    const bool visible = _visible();
    if (failed && visible) m_message = tr("Couldn't save the log on this device.");
    m_busy = false;
    if (visible) emit changed();
    co_return visible && !failed;
}

// The demo is left out because registerTime sends its update directly.
bool FocusTimerController::canSendNow() const {
    if (!_visible() || m_loading || m_busy || _demo()) return false;
    const std::optional<PendingOperation> op = pendingOperation();
    return op && op->phase() == PendingPhase::queued && !m_controller->offline()
           && m_controller->focusTimeRegistrationAvailable();
}

QCoro::Task<bool> FocusTimerController::sendNow() {
    if (!canSendNow()) co_return false;
    QPointer<FocusTimerController> self(this);
    auto dispatch = _dispatchQueued();
    co_await std::move(dispatch);
    // The dispatch returns nothing, so success is read from no record being pending any more. A
    // destroyed timer gives false before any member is touched.
    co_return self && _visible() && !hasPendingRecord();
}

QCoro::Task<> FocusTimerController::_dispatchQueued() {
    // Checks everything itself, as load, registerTime and sendNow all lead here. An operation is
    // found only while the group is visible, so m_controller can be used after the first test.
    const std::optional<PendingOperation> op = _pendingOperation();
    if (!op || op->phase() != PendingPhase::queued || m_controller->offline()
        || !m_controller->focusTimeRegistrationAvailable()) {
        co_return;
    }
    const QString opId = op->id();
    const QString taskId = focusTimerBaseText(*op, "focusTaskId");
    const std::optional<TaskItem> task = _groupTask(taskId);
    if (!task || !editableForTimer(*task)) co_return;
    QPointer<FocusTimerController> self(this);
    // Only the call that set the flag clears it. Under registerTime it is already set and must
    // outlast this send.
    const bool setBusy = !m_busy;
    if (setBusy) {
        m_busy = true;
        emit changed();
    }
    std::exception_ptr error;
    bool sent = false;
    try {
        // Through the workspace controller, which also sends registrations left queued on reconnect:
        // one send at a time.
        auto send = m_controller->sendQueuedFocusTime(opId);
        sent = co_await std::move(send);
        if (!self) co_return;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) co_return;
    if (sent && _visible()) {
        m_message.reset();
        try {
            auto refresh = m_controller->refresh();
            co_await std::move(refresh);
        } catch (...) {
            // The time is logged; the list shows it with the next refresh.
        }
        if (!self) co_return;
    }
    // _current is enough here: lost access concerns the workspace's task even when the group is no
    // longer listed.
    if (error && _current()) {
        const std::optional<int> status = _dropAccessAfter(error, taskId);
        // An error without a status gets the second text too.
        m_message = status == 409 ? tr("The log needs review.") : tr("Time pending review.");
        // A registration the queue dropped at the refusal is not settled later: its message stays.
        const std::optional<PendingOperation> kept = _pendingOperation();
        if (kept && kept->id() == opId) m_pendingLogMessage = std::pair(opId, *m_message);
        else m_pendingLogMessage.reset();
    }
    if (setBusy) m_busy = false;
    _notifyIfVisible();
}

// ---- review and resolution ----------------------------------------------------------------------------

// A 403 takes the local edit right on the task away, a 404 the task itself. Gives the status.
std::optional<int> FocusTimerController::_dropAccessAfter(std::exception_ptr error, const QString &taskId) {
    const std::optional<int> status = focusTimerErrorStatus(error);
    // Callers test _current first, which guarantees that m_controller is alive.
    if (status == 403 || status == 404) m_controller->invalidateFocusTaskAccess(taskId, status == 404);
    return status;
}

// Checks the pending registration against a fresh copy of the task and, once it has left the
// queued phase, against its receipt. True means either that resolve may now act or that an applied
// receipt was acknowledged here.
QCoro::Task<bool> FocusTimerController::review() {
    const std::optional<PendingOperation> op = pendingOperation();
    if (!op || !_visible() || m_busy || m_controller->offline()) co_return false;
    QPointer<FocusTimerController> self(this);
    // Kept by id, because the group's pending operation can be settled or replaced during the
    // waits below.
    const QString opId = op->id();
    const QString taskId = focusTimerBaseText(*op, "focusTaskId");
    std::exception_ptr error;
    bool result = false;
    try {
        auto refresh = m_controller->refreshForFocusReview();
        const bool confirmed = co_await std::move(refresh);
        if (!self) co_return false;
        const std::optional<PendingOperation> now = pendingOperation();
        const std::optional<TaskItem> task = _groupTask(taskId);
        if (!confirmed || !_visible() || !now || now->id() != opId || m_controller->offline() || !task
            || !editableForTimer(*task)) {
            _notifyIfVisible();
            co_return false;
        }
        // Read after the refresh, which may itself move these counters, and before the task is
        // fetched, so a change during the later waits is noticed.
        const qint64 remoteRevision = m_controller->taskEventGeneration();
        const qint64 localRevision = m_controller->localRevision();
        Json copy;
        if (std::shared_ptr<ZidurezApiClient> client = m_controller->guardedApiClient()) {
            auto read = client->request(QStringLiteral("GET"), QStringLiteral("/api/tasks/") + encodeUriComponent(taskId));
            copy = co_await std::move(read);
            if (!self) co_return false;
        } else {
            // Without an API client the refreshed local task serves as the copy and passes through
            // the same checks.
            copy = Json::object();
            copy["id"] = task->id();
            copy["userId"] = task->userId();
            copy["timerElapsed"] = task->timerElapsed();
        }
        // Asked after the task is read and again before the review is published. Both times the
        // same operation must be pending and both revisions must stand.
        const auto unchanged = [&] {
            const std::optional<PendingOperation> pending = pendingOperation();
            return _visible() && pending && pending->id() == opId && m_controller->taskEventGeneration() == remoteRevision
                   && m_controller->localRevision() == localRevision;
        };
        if (!unchanged() || !copy.is_object() || DurableQueue::fieldValue(copy, "id") != Json(task->id())
            || DurableQueue::fieldValue(copy, "userId") != Json(task->userId())
            || !validBase(DurableQueue::fieldValue(copy, "timerElapsed"))) {
            _notifyIfVisible();
            co_return false;
        }
        // The operation is certain to exist: unchanged has just found it and there is no
        // suspension in between.
        const PendingOperation current = *pendingOperation();
        QString status;
        if (current.phase() == PendingPhase::queued) {
            // Still queued, so no receipt is asked for.
            status = QStringLiteral("unsent");
        } else if (focusTimerBaseValue(current, "focusProtocol") == Json(1) && m_controller->focusTimeRegistrationAvailable()) {
            std::shared_ptr<DurableQueue> queue = m_queue;
            Json answer;
            bool missing = false;
            try {
                auto inspect = queue->inspectFocusReceipt(opId);
                answer = co_await std::move(inspect);
            } catch (const ZidurezException &e) {
                // A 404 is an answer in itself, namely that there is no receipt. Other errors go
                // to the outer handler and end the review.
                if (e.status() != 404) throw;
                missing = true;
            }
            if (!self) co_return false;
            const Json statusValue = DurableQueue::fieldValue(answer, "status");
            status = missing ? QStringLiteral("missing")
                             : (statusValue.is_string() ? toQString(statusValue.get<std::string>()) : QString());
            if (status == QLatin1String("applied")) {
                // The time has already been applied, so the operation is closed with its receipt
                // and nothing is returned to the session. m_reviewed stays false below, which
                // keeps resolve from acting on it.
                auto acknowledge = queue->acknowledgeFocusReceipt(opId, answer);
                co_await std::move(acknowledge);
                if (!self) co_return false;
                if (!_visible()) co_return false;
                if (const std::optional<FocusSession> stored = queue->focusSession(m_groupId)) m_session = *stored;
                m_dirty = false;
                m_receiptStatus = status;
                m_reviewed = false;
                auto refreshAfter = m_controller->refresh();
                co_await std::move(refreshAfter);
                if (!self) co_return false;
                _notifyIfVisible();
                co_return _visible();
            }
        } else {
            m_message = tr("The previous log needs a manual review.");
            _notifyIfVisible();
            co_return false;
        }
        // Published together with the revisions taken before the read, so reviewReady compares
        // with the state this copy belongs to. If something changed, the result stays false.
        if (unchanged()) {
            m_remoteTimerElapsed = DurableQueue::fieldValue(copy, "timerElapsed");
            m_receiptStatus = status;
            m_reviewRemoteRevision = remoteRevision;
            m_reviewLocalRevision = localRevision;
            m_reviewed = true;
            result = true;
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) co_return false;
    if (error && _current()) {
        _dropAccessAfter(error, taskId);
        m_message = tr("Couldn't review the time.");
    }
    _notifyIfVisible();
    co_return result;
}

// Cancels the pending registration, on the strength of a review that still holds, so that its time
// can return to the session.
QCoro::Task<bool> FocusTimerController::resolve() {
    const std::optional<PendingOperation> op = pendingOperation();
    if (!_visible() || !reviewReady() || m_controller->refreshing() || !op || m_busy) co_return false;
    const std::optional<TaskItem> selected = selectedTask();
    if (!selected || !editableForTimer(*selected)) co_return false;
    QPointer<FocusTimerController> self(this);
    const QString opId = op->id();
    const QString taskId = focusTimerBaseText(*op, "focusTaskId");
    m_busy = true;
    emit changed();
    // An operation past the queued phase may already have been applied, so it is not cancelled
    // while the registration is unavailable. A queued one can be.
    if (op->phase() != PendingPhase::queued && !m_controller->focusTimeRegistrationAvailable()) {
        m_busy = false;
        emit changed();
        co_return false;
    }
    std::shared_ptr<DurableQueue> queue = m_queue;
    std::exception_ptr error;
    bool result = false;
    try {
        auto cancel = queue->cancelFocusTime(opId);
        // True means the time went back to the session. False means it had already been logged:
        // the user is told and the workspace refreshed. Both settle the matter and count as
        // success.
        const bool returned = co_await std::move(cancel);
        if (!self) co_return false;
        if (_visible()) {
            // The cancel can change the stored session, so the copy here is replaced by it before
            // anything else is saved.
            if (const std::optional<FocusSession> stored = queue->focusSession(m_groupId)) m_session = *stored;
            m_dirty = false;
            m_saveFailed = false;
            // The review is used up; another resolve needs a new one.
            m_reviewed = false;
            m_remoteTimerElapsed.reset();
            m_receiptStatus = returned ? QStringLiteral("cancelled") : QStringLiteral("applied");
            if (!returned) {
                m_message = tr("The time was already logged, so it wasn't returned to the session.");
                auto refresh = m_controller->refresh();
                co_await std::move(refresh);
                if (!self) co_return false;
            }
            result = true;
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) co_return false;
    if (error && _current()) {
        _dropAccessAfter(error, taskId);
        m_message = tr("Couldn't save your decision.");
    }
    m_busy = false;
    _notifyIfVisible();
    co_return result;
}

} // namespace zidurez

