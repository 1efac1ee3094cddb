/*
 * Keeps one task window's copy of the main window's state and sends its changes to the hub.
 * connect() installs the handler for incoming messages, then repeats "hello" until a snapshot
 * comes back; applySnapshot() writes every snapshot into the inherited controller state and
 * notifies. Writes pass through _write, _rpc and _call, which record the error text, turn silence
 * into a refusal and count the calls in flight. Nothing a write returns is the new state: that
 * comes with a snapshot, except for the text updateTaskText shows early. The mirror can be
 * destroyed during any wait, so coroutines that use it afterwards hold a QPointer and check it
 * first.
 */
#include "app/taskwindow/task_window_mirror.h"

#include "app/core/clock.h"
#include "app/data/api_client.h"
#include "app/data/fixture_repository.h"
#include "app/data/repository.h"
#include "app/data/workspace_codec.h"
#include "app/data/zidurez_exception.h"
#include "app/l10n/app_locale_prefs.h"
#include "app/models/workspace.h"
#include "app/taskwindow/task_window_protocol.h"

namespace zidurez {

namespace {

ZidurezException mainWindowOnly() { return ZidurezException(taskwindow::mainWindowOnlyText(), 403); }

// A task window's repository outside the demo: it reads through the main window and refuses
// everything else, since only the main window talks to the server.
class RelayRepository final : public ZidurezRepository, public ZidurezApiClient {
public:
    using Get = std::function<QCoro::Task<Json>(QString path)>;
    explicit RelayRepository(Get get) : m_get(std::move(get)) {}

    // Only the path of a GET is passed on; a body is dropped. As this is a coroutine, the refusal
    // is kept in the task and rethrown where the caller awaits it, not at the call.
    QCoro::Task<Json> request(QString method, QString path, std::optional<Json> body) override
    {
        Q_UNUSED(body);
        if (method != u"GET") throw mainWindowOnly();
        auto read = m_get(std::move(path));
        co_return co_await std::move(read);
    }

    QCoro::Task<Workspace> loadWorkspace() override
    {
        // The co_return below is never reached, but it makes this function a coroutine. Without it
        // the exception would leave the call itself instead of arriving at the caller's co_await.
        // The other refusing methods follow the same pattern.
        throw mainWindowOnly();
        co_return Workspace();
    }
    QCoro::Task<ZidurezUser> me() override
    {
        throw mainWindowOnly();
        co_return ZidurezUser();
    }
    // Answers an empty list instead of refusing, so a form that asks for suggestions has none to
    // offer but does not fail.
    QCoro::Task<std::vector<ContactSuggestion>> contactSuggestions(QString, int) override
    {
        co_return std::vector<ContactSuggestion>{};
    }
    QCoro::Task<ZidurezUser> login(QString, QString) override
    {
        throw mainWindowOnly();
        co_return ZidurezUser();
    }
    QCoro::Task<TaskItem> updateStatus(TaskItem task, QString, std::optional<QString>) override
    {
        throw mainWindowOnly();
        co_return task;
    }
    QCoro::Task<TaskItem> createTask(TaskDraft) override
    {
        throw mainWindowOnly();
        co_return TaskItem(TaskItem::Fields{});
    }
    QCoro::Task<TaskItem> updateTask(TaskItem task, TaskPatch) override
    {
        throw mainWindowOnly();
        co_return task;
    }
    QCoro::Task<> reviewFlashcard(FlashcardItem, int) override
    {
        throw mainWindowOnly();
        co_return;
    }
    QCoro::Task<> logout() override
    {
        throw mainWindowOnly();
        co_return;
    }
    // The repository is its own client, so this pointer is valid only while the repository lives.
    ZidurezApiClient *apiClient() override { return this; }

private:
    Get m_get;
};

// Takes the pointer by value so the coroutine frame owns its copy. A null mirror, either not built
// yet or already destroyed, fails like a main window that does not answer.
QCoro::Task<Json> relayThrough(QPointer<TaskWindowMirror> mirror, QString path)
{
    if (!mirror) throw ZidurezException(taskwindow::mainNotRespondingText());
    auto read = mirror->_relayGet(std::move(path));
    co_return co_await std::move(read);
}

ZidurezControllerOptions mirrorOptions(Clock *clock)
{
    ZidurezControllerOptions options;
    options.clock = clock;
    return options;
}

// The demo differs only in this repository, which answers from fixtures on the given clock. The
// mirror's own overrides below go through the link in both modes.
std::shared_ptr<ZidurezRepository> mirrorRepository(bool demo, Clock *clock,
                                                    std::shared_ptr<QPointer<TaskWindowMirror>> owner)
{
    if (demo) return std::make_shared<FixtureZidurezRepository>(clock);
    // The lambda shares the slot and reads it at each request, so it sees the mirror once the
    // constructor has filled it in, and null after the mirror is destroyed.
    return std::make_shared<RelayRepository>([owner](QString path) { return relayThrough(*owner, std::move(path)); });
}

// Kind "task-schedule" with id "42" gives "task-schedule/42", so drafts of different kinds for one
// task stay apart.
QString draftKey(const QString &kind, const QString &id) { return kind + QLatin1Char('/') + id; }

// The repository is made before the mirror exists; the relay finds the mirror through this slot.
std::shared_ptr<QPointer<TaskWindowMirror>> newOwnerSlot() { return std::make_shared<QPointer<TaskWindowMirror>>(); }

} // namespace

// The slot is needed both by the base class initializer and by the constructor body, so it is made
// once here and passed on as a parameter.
TaskWindowMirror::TaskWindowMirror(Parts parts, QObject *parent)
    : TaskWindowMirror(std::move(parts), newOwnerSlot(), parent)
{
}

// The base is initialised first and reads demo and clock while parts is still whole; the members
// then move their values out. The slot is filled last, so a relayed read started inside the base
// constructor would find no mirror and fail.
TaskWindowMirror::TaskWindowMirror(Parts parts, std::shared_ptr<QPointer<TaskWindowMirror>> owner, QObject *parent)
    : ZidurezController(mirrorRepository(parts.demo, parts.clock, owner), mirrorOptions(parts.clock), parent),
      m_link(std::move(parts.link)), m_taskId(std::move(parts.taskId)), m_windowId(std::move(parts.windowId)),
      m_localePrefs(std::move(parts.localePrefs))
{
    *owner = this;
}

// Does the handler part of dispose() if that was never called. The link is shared and can outlive
// the mirror, so it must not keep the handler.
TaskWindowMirror::~TaskWindowMirror()
{
    if (!m_mirrorDisposed) {
        m_mirrorDisposed = true;
        if (m_link) m_link->setHandler({});
    }
    // Wakes a coroutine still waiting in quiesce(), which would otherwise sit there until its time
    // limit. The member is emptied before complete() runs.
    if (m_idle && !m_idle->isCompleted()) std::exchange(m_idle, std::nullopt)->complete();
}

// May be called more than once: the flag lets the handler be removed a single time. Calls in
// flight are not cancelled; they still count down in _leaveCall, so quiesce() works after this
// too.
void TaskWindowMirror::dispose()
{
    if (!m_mirrorDisposed) {
        m_mirrorDisposed = true;
        if (m_link) m_link->setHandler({});
    }
    ZidurezController::dispose();
}

// Only a JSON true counts. A missing key, a 1 or the text "true" all read as false.
bool TaskWindowMirror::_cap(const QString &name) const
{
    const auto it = m_caps.find(name.toStdString());
    return it != m_caps.end() && it->is_boolean() && it->get<bool>();
}

// ---- capabilities ------------------------------------------------------------------------------------

bool TaskWindowMirror::canEditTask(const TaskItem &task) const { return task.id() == m_taskId && _cap(QStringLiteral("edit")); }
// The caps describe the window's own task, so the id is compared first: with m_taskId "7" and
// "assign" true, task "7" gives true and task "8" gives false.
bool TaskWindowMirror::canAssignTask(const TaskItem &task) const { return task.id() == m_taskId && _cap(QStringLiteral("assign")); }
bool TaskWindowMirror::canEditTaskTags(const TaskItem &task) const
{
    return task.id() == m_taskId && _cap(QStringLiteral("editTags"));
}
bool TaskWindowMirror::canWriteTaskTags(const TaskItem &task) const
{
    return task.id() == m_taskId && _cap(QStringLiteral("writeTags"));
}
bool TaskWindowMirror::canTrashTask(const TaskItem &task) const { return task.id() == m_taskId && _cap(QStringLiteral("trash")); }
// This and the next two ignore the snapshot's task and their own argument: one flag answers for
// the whole window. A missing "scheduleBlocked" therefore means not blocked.
bool TaskWindowMirror::canEditGroup(const QString &) const { return _cap(QStringLiteral("editGroup")); }
bool TaskWindowMirror::canMutateWorkflow() const { return _cap(QStringLiteral("workflow")); }
bool TaskWindowMirror::scheduleTaskBlocked(const QString &) const { return _cap(QStringLiteral("scheduleBlocked")); }

// ---- the way to the hub ------------------------------------------------------------------------------

Json TaskWindowMirror::_envelope(Json body) const
{
    // A body that is not an object is replaced by an empty one. The three keys are written last,
    // so a body key of the same name is overwritten.
    Json message = body.is_object() ? std::move(body) : Json::object();
    message["windowId"] = m_windowId.toStdString();
    message["taskId"] = m_taskId.toStdString();
    message["epoch"] = m_epoch;
    return message;
}

// Pairs with the increment in _call. With two calls in flight the first return leaves 1 and wakes
// nobody; the second reaches 0 and completes the wait. The member is reset before completing, so a
// quiesce() started by the woken code gets a wait of its own. The time limit may have completed it
// already, hence the check.
void TaskWindowMirror::_leaveCall()
{
    if (--m_inFlight == 0 && m_idle) {
        SharedCompletion<void> idle = *m_idle;
        m_idle.reset();
        if (!idle.isCompleted()) idle.complete();
    }
}

// Answers nullopt when no reply came, whether the link is missing or the call threw; no exception
// gets out. A reply with "ok" false is still a reply. The local copy of the link keeps it alive
// through the wait even if the mirror goes.
QCoro::Task<std::optional<Json>> TaskWindowMirror::_call(QString method, Json body)
{
    ++m_inFlight;
    QPointer<TaskWindowMirror> self(this);
    std::shared_ptr<PluginTaskWindowLink> link = m_link;
    std::optional<Json> reply;
    try {
        // Thrown inside the try so that a missing link takes the same way out as a failed call and
        // the count still goes down.
        if (!link) throw StateError(QStringLiteral("No link to the main window"));
        auto call = link->callHub(method, _envelope(std::move(body)));
        reply = co_await std::move(call);
    } catch (...) {
        reply.reset();
    }
    if (self) self->_leaveCall();
    co_return reply;
}

// Gives callers one form to test: no reply becomes {"ok": false} with an error text. connect()
// uses _call directly, because it must tell silence from a refusal.
QCoro::Task<Json> TaskWindowMirror::_rpc(QString method, Json body)
{
    auto call = _call(std::move(method), std::move(body));
    std::optional<Json> reply = co_await std::move(call);
    if (reply) co_return *reply;
    co_return Json{{"ok", false}, {"error", taskwindow::mainNotRespondingText().toStdString()}};
}

// Clears the last error before sending and sets a new one when the write is refused, with a
// general text if the reply has none. The result is returned even when the mirror is gone; a
// disposed mirror no longer notifies.
QCoro::Task<bool> TaskWindowMirror::_write(QString method, Json body)
{
    m_session.errorMessage.reset();
    QPointer<TaskWindowMirror> self(this);
    auto call = _rpc(std::move(method), std::move(body));
    const Json reply = co_await std::move(call);
    const bool ok = taskwindow::replyOk(reply);
    if (!self) co_return ok;
    if (!ok) self->m_session.errorMessage = taskwindow::replyError(reply).value_or(taskwindow::couldNotSaveText());
    if (!self->m_mirrorDisposed) self->_notify();
    co_return ok;
}

// The handler goes in before the first "hello", so a message arriving during that wait is already
// answered. Silence or "unknownWindow" leads to a pause and another try; any other refusal ends
// the attempts at once.
QCoro::Task<bool> TaskWindowMirror::connect()
{
    if (m_link) {
        QPointer<TaskWindowMirror> self(this);
        // Captures the guarded pointer, not this, since the link may call after the mirror is
        // destroyed.
        m_link->setHandler([self](QString method, Json body) { return _answerFrom(self, std::move(method), std::move(body)); });
    }
    QPointer<TaskWindowMirror> self(this);
    for (int attempt = 0; attempt < kTaskWindowHelloAttempts; ++attempt) {
        auto hello = _call(QStringLiteral("hello"), Json::object());
        const std::optional<Json> reply = co_await std::move(hello);
        if (!self || self->m_mirrorDisposed) co_return false;
        if (reply && taskwindow::replyOk(*reply)) {
            const auto snapshot = reply->find("snapshot");
            // An accepted "hello" without a snapshot is applied as an empty object: the window
            // becomes ready but signed out.
            self->applySnapshot(snapshot != reply->end() ? *snapshot : Json::object());
            co_return true;
        }
        const bool unknown = reply && reply->contains("unknownWindow") && (*reply)["unknownWindow"] == Json(true);
        if (reply && !unknown) co_return false;
        auto pause = sleep(self->clock(), kTaskWindowHelloPause);
        co_await std::move(pause);
        if (!self || self->m_mirrorDisposed) co_return false;
    }
    co_return false;
}

// Missing keys are not all treated alike. The user, the sync flags and the caps fall back to none,
// false and empty, while epoch, theme, language and workspace keep their last value. A snapshot
// that is no object, or that comes after dispose, changes nothing.
void TaskWindowMirror::applySnapshot(const Json &snapshot)
{
    if (m_mirrorDisposed || !snapshot.is_object()) return;
    m_ready = true;
    if (const auto epoch = snapshot.find("epoch"); epoch != snapshot.end() && epoch->is_number_integer())
        m_epoch = epoch->get<qint64>();
    // The phase follows the user alone: one that is missing or cannot be parsed puts the window in
    // signedOut.
    std::optional<ZidurezUser> user;
    if (const auto it = snapshot.find("user"); it != snapshot.end() && it->is_object()) {
        try {
            user = ZidurezUser::fromJson(*it);
        } catch (const std::exception &) {
            user.reset();
        }
    }
    m_session.user = user;
    m_session.phase = user ? ZidurezPhase::ready : ZidurezPhase::signedOut;
    if (const auto theme = snapshot.find("theme"); theme != snapshot.end() && theme->is_string())
        m_data.theme = toQString(theme->get<std::string>());
    if (const auto language = snapshot.find("language"); m_localePrefs && language != snapshot.end() && language->is_string())
        m_localePrefs->mirror(parseAppLanguage(*language));
    const auto flag = [&snapshot](const char *key) {
        const auto it = snapshot.find(key);
        return it != snapshot.end() && it->is_boolean() && it->get<bool>();
    };
    m_sync.offline = flag("offline");
    m_sync.refreshing = flag("refreshing");
    // The snapshot has one flag for the window's task, while the controller keeps sets of ids.
    // With m_taskId "7", "pending" true gives {"7"} and false gives an empty set.
    m_sync.pendingTaskIds = flag("pending") ? QSet<QString>{m_taskId} : QSet<QString>{};
    m_sync.uncertainTaskIds = flag("uncertain") ? QSet<QString>{m_taskId} : QSet<QString>{};
    const auto caps = snapshot.find("caps");
    m_caps = caps != snapshot.end() && caps->is_object() ? *caps : Json::object();
    if (const auto workspace = snapshot.find("workspace"); workspace != snapshot.end() && workspace->is_object()) {
        try {
            // Decoding ends before the first list is assigned, so a failure cannot leave the tasks
            // of one snapshot beside the groups of another.
            const Workspace decoded = decodeWorkspace(*workspace);
            m_data.tasks = SharedList<TaskItem>(decoded.tasks());
            m_data.groups = SharedList<TaskGroup>(decoded.groups());
            m_data.sprints = SharedList<Sprint>(decoded.sprints());
            m_data.customStatuses = SharedList<CustomStatus>(decoded.statuses());
            m_data.tags = SharedList<FocusTag>(decoded.tags());
            m_data.workflowItems = SharedList<WorkflowItem>(decoded.workflowItems());
        } catch (const std::exception &) {
            // A workspace that cannot be read leaves the window's copy as it was.
        }
    } else if (flag("gone")) {
        // Reached only when the snapshot has no workspace object. Just the tasks are emptied;
        // groups, tags and the other lists stay.
        m_data.tasks = SharedList<TaskItem>();
    }
    _notify();
}

QCoro::Task<std::optional<bool>> TaskWindowMirror::_answerFrom(QPointer<TaskWindowMirror> mirror, QString method, Json body)
{
    if (!mirror) co_return std::nullopt;
    auto answer = mirror->_answerHub(std::move(method), std::move(body));
    co_return co_await std::move(answer);
}

// True means the message was taken, even if its payload could not be read; nullopt means the
// method is unknown here. The snapshot comes as JSON text in "payload", not as a nested object.
QCoro::Task<std::optional<bool>> TaskWindowMirror::_answerHub(QString method, Json body)
{
    if (method == u"snapshot") {
        const auto payload = body.find("payload");
        if (payload != body.end() && payload->is_string()) {
            const Json snapshot = tryParseJson(QByteArray::fromStdString(payload->get<std::string>()));
            if (!snapshot.is_discarded()) applySnapshot(snapshot);
        }
        co_return true;
    }
    if (method == u"sessionEnded") {
        if (m_onSessionEnded) m_onSessionEnded();
        co_return true;
    }
    // With no handler set the window agrees to close. Otherwise the handler's answer decides, and
    // the hub's call stays open until it is given.
    if (method == u"requestClose") {
        if (!m_onRequestClose) co_return true;
        auto ask = m_onRequestClose();
        co_return co_await std::move(ask);
    }
    co_return std::nullopt;
}

// Waits until no call is in flight or the time limit passes, whichever is first, and returns at
// once when nothing is pending.
QCoro::Task<> TaskWindowMirror::quiesce()
{
    if (m_inFlight == 0) co_return;
    // Callers waiting at the same time share one completion. One that the time limit has completed
    // may still be stored here; reusing it would end the new wait immediately, so it is replaced.
    if (!m_idle || m_idle->isCompleted()) m_idle = SharedCompletion<void>();
    SharedCompletion<void> idle = *m_idle;
    // Holds its own copy of the completion and not the mirror, so it can fire after the mirror is
    // destroyed.
    std::unique_ptr<TimerHandle> limit = clock().singleShot(kTaskWindowQuiesceLimit, [idle]() mutable {
        if (!idle.isCompleted()) idle.complete();
    });
    co_await idle;
}

// Goes through _call, so a failed farewell is swallowed, and quiesce() counts it like any other
// call.
QCoro::Task<> TaskWindowMirror::sayGoodbye()
{
    auto bye = _call(QStringLiteral("bye"), Json::object());
    co_await std::move(bye);
}

// ---- writes ------------------------------------------------------------------------------------------

QCoro::Task<bool> TaskWindowMirror::_sendTaskUpdate(TaskItem task, TaskPatch patch, bool merge)
{
    // "fields" holds the changes and "expected" the values this window had for them, taken from
    // the request body built for the same patch.
    Json message = Json::object();
    message["fields"] = patch.fields();
    try {
        const Json body = taskPatchBody(task, patch);
        if (const auto expected = body.find("expectedFields"); expected != body.end()) message["expected"] = *expected;
    } catch (const ZidurezException &) {
        // Without the window's values the hub writes without checking them.
    }
    if (merge) message["merge"] = true;
    auto write = _write(QStringLiteral("updateTask"), std::move(message));
    co_return co_await std::move(write);
}

QCoro::Task<bool> TaskWindowMirror::updateTask(TaskItem task, TaskPatch patch)
{
    auto write = _sendTaskUpdate(std::move(task), std::move(patch));
    co_return co_await std::move(write);
}

// Answers false without sending anything when the task is not in the window's copy. The task is
// copied out because a snapshot may replace the list during the wait.
QCoro::Task<bool> TaskWindowMirror::updateTaskText(QString taskId, Json fields)
{
    std::optional<TaskItem> task;
    for (const TaskItem &candidate : static_cast<const std::vector<TaskItem> &>(m_data.tasks)) {
        if (candidate.id() == taskId) task = candidate;
    }
    if (!task) co_return false;
    QPointer<TaskWindowMirror> self(this);
    auto write = _sendTaskUpdate(*task, TaskPatch(fields), true);
    const bool ok = co_await std::move(write);
    // From here the list is read again from the mirror, so the new text is laid over whatever a
    // snapshot brought in meanwhile, not over the older copy.
    if (!ok || !self || self->m_mirrorDisposed) co_return ok;
    // The text shows at once; the next snapshot confirms it.
    std::vector<TaskItem> tasks = self->m_data.tasks.toVector();
    for (TaskItem &current : tasks) {
        if (current.id() != taskId || !fields.is_object()) continue;
        try {
            // Merges by key through JSON: fields {"a": 2} over a stored {"a": 1, "b": 5} gives
            // {"a": 2, "b": 5}. The task is assigned only after fromJson succeeds, so a failure
            // leaves it unchanged.
            Json stored = current.toJson();
            for (auto it = fields.begin(); it != fields.end(); ++it) stored[it.key()] = it.value();
            current = TaskItem::fromJson(stored);
        } catch (const std::exception &) {
            // A field the task cannot hold waits for the snapshot.
        }
    }
    self->m_data.tasks = SharedList<TaskItem>(std::move(tasks));
    self->_notify();
    co_return ok;
}

// Sends the status the window saw along with the new one, so the hub has both to compare. No
// custom status is written as an explicit null, which keeps it distinct from a missing key.
QCoro::Task<bool> TaskWindowMirror::updateStatus(TaskItem task, QString status, std::optional<QString> customStatusId)
{
    Json message = Json::object();
    message["status"] = status.toStdString();
    message["customStatusId"] = customStatusId ? Json(customStatusId->toStdString()) : Json(nullptr);
    message["expectedStatus"] = task.status().toStdString();
    message["expectedCustomStatusId"] = task.customStatusId() ? Json(task.customStatusId()->toStdString()) : Json(nullptr);
    // A refusal shows as the error text.
    auto write = _write(QStringLiteral("updateStatus"), std::move(message));
    co_return co_await std::move(write);
}

// Only the subtask's id is sent; its parent is the window's own task, named by the envelope.
QCoro::Task<bool> TaskWindowMirror::updateSubtaskStatus(TaskItem task, Subtask subtask, QString status)
{
    Q_UNUSED(task);
    auto write = _write(QStringLiteral("updateSubtaskStatus"),
                        Json{{"subtaskId", subtask.id().toStdString()}, {"status", status.toStdString()}});
    co_return co_await std::move(write);
}

// The message names no task of its own, so the one trashed is the window's task, whatever the
// argument holds.
QCoro::Task<bool> TaskWindowMirror::trashTask(TaskItem task)
{
    Q_UNUSED(task);
    auto write = _write(QStringLiteral("trashTask"), Json::object());
    co_return co_await std::move(write);
}

// Copies a refusal's text to the workflow error and clears that error on success. _write has
// already notified by then, so a second notification is needed to show the copy.
QCoro::Task<bool> TaskWindowMirror::_workflowWrite(QString method)
{
    QPointer<TaskWindowMirror> self(this);
    auto write = _write(std::move(method), Json::object());
    const bool ok = co_await std::move(write);
    if (self) {
        self->m_flow.workflowActionError = ok ? std::nullopt : self->m_session.errorMessage;
        if (!self->m_mirrorDisposed) self->_notify();
    }
    co_return ok;
}

// Accepts exactly two changes, both about the window's own task. With m_taskId "7", adding item
// task/7 with no further items becomes "addWorkflow", and removing the list [task/7] becomes
// "removeWorkflow"; removing [task/7, task/8] is refused here without a message to the hub.
QCoro::Task<bool> TaskWindowMirror::_workflowAction(QString action, WorkflowChange change)
{
    const WorkflowRef own(QStringLiteral("task"), m_taskId);
    QString method;
    if (action == u"add" && change.item == own && change.items.isEmpty())
        method = QStringLiteral("addWorkflow");
    else if (action == u"remove" && !change.item && change.items == QList<WorkflowRef>{own})
        method = QStringLiteral("removeWorkflow");
    if (method.isEmpty()) {
        // Any other Flow change belongs to the main window's Flow view.
        m_flow.workflowActionError = taskwindow::mainWindowOnlyText();
        _notify();
        co_return false;
    }
    auto write = _workflowWrite(std::move(method));
    co_return co_await std::move(write);
}

// The caller's key travels as "id", or as null when there is none.
QCoro::Task<bool> TaskWindowMirror::_createSprint(SprintDraft draft, std::optional<QString> clientKey)
{
    auto write = _write(QStringLiteral("createSprint"),
                        Json{{"groupId", draft.groupId.toStdString()},
                             {"name", draft.name.toStdString()},
                             {"id", clientKey ? Json(clientKey->toStdString()) : Json(nullptr)}});
    co_return co_await std::move(write);
}

// Uses _rpc and not _write, so a refusal reaches the caller only as false and leaves the session's
// error text alone.
QCoro::Task<bool> TaskWindowMirror::openInMain()
{
    auto call = _rpc(QStringLiteral("openInMain"), Json::object());
    const Json reply = co_await std::move(call);
    co_return taskwindow::replyOk(reply);
}

QCoro::Task<bool> TaskWindowMirror::openTaskWindowFor(QString targetTaskId)
{
    // _envelope writes the window's own id over "taskId", so the other task has to travel under a
    // different key.
    auto call = _rpc(QStringLiteral("openTaskWindow"), Json{{"targetTaskId", targetTaskId.toStdString()}});
    const Json reply = co_await std::move(call);
    co_return taskwindow::replyOk(reply);
}

// Unlike the writes above, a refusal is thrown with the reply's text, because the return value is
// the reply's "data", or null when there is none.
QCoro::Task<Json> TaskWindowMirror::performGuardedAction(QString resourceId, QString path, Json body, QString method,
                                                         std::optional<Json> receipt)
{
    auto call = _rpc(QStringLiteral("guardedAction"), Json{{"resourceId", resourceId.toStdString()},
                                                           {"path", path.toStdString()},
                                                           {"body", std::move(body)},
                                                           {"method", method.toStdString()},
                                                           {"receipt", receipt ? *receipt : Json(nullptr)}});
    const Json reply = co_await std::move(call);
    if (!taskwindow::replyOk(reply))
        throw ZidurezException(taskwindow::replyError(reply).value_or(taskwindow::couldNotSaveText()));
    const auto data = reply.find("data");
    co_return data != reply.end() ? *data : Json(nullptr);
}

// Serves the relay repository, so failure is an exception. Silence already carries a text from
// _rpc; the general one covers a refusal that has none.
QCoro::Task<Json> TaskWindowMirror::_relayGet(QString path)
{
    auto call = _rpc(QStringLiteral("apiGet"), Json{{"path", path.toStdString()}});
    const Json reply = co_await std::move(call);
    if (!taskwindow::replyOk(reply))
        throw ZidurezException(taskwindow::replyError(reply).value_or(taskwindow::couldNotReadText()));
    const auto data = reply.find("data");
    co_return data != reply.end() ? *data : Json(nullptr);
}

// The reply is dropped, a failure included. Fresh data reaches the window only through a snapshot.
QCoro::Task<> TaskWindowMirror::refresh()
{
    auto call = _rpc(QStringLiteral("refresh"), Json::object());
    co_await std::move(call);
}

// ---- drafts, kept only while the window lives ---------------------------------------------------------

QCoro::Task<bool> TaskWindowMirror::saveEntityFormDraft(QString kind, QString key, Json fields, Json base)
{
    // Saving again under the same kind and key replaces the earlier draft.
    m_formDrafts.insert(draftKey(kind, key), Json{{"fields", std::move(fields)}, {"base", std::move(base)}});
    co_return true;
}

// A missing draft is answered with nullopt, not with an exception.
QCoro::Task<std::optional<Json>> TaskWindowMirror::getEntityFormDraftOrThrow(QString kind, QString key)
{
    const auto it = m_formDrafts.constFind(draftKey(kind, key));
    if (it == m_formDrafts.constEnd()) co_return std::nullopt;
    co_return *it;
}

// Answers true whether or not there was a draft to remove.
QCoro::Task<bool> TaskWindowMirror::discardEntityFormDraft(QString kind, QString key)
{
    m_formDrafts.remove(draftKey(kind, key));
    co_return true;
}

// Stores the draft under the key that getEntityFormDraftOrThrow looks up for kind "task-schedule",
// replacing any draft already there.
QCoro::Task<bool> TaskWindowMirror::compareAndSaveEntityFormDraft(QString taskId, Json base, std::optional<Json> expected,
                                                                  Json fields)
{
    Q_UNUSED(expected);
    m_formDrafts.insert(draftKey(QStringLiteral("task-schedule"), taskId),
                        Json{{"fields", std::move(fields)}, {"base", std::move(base)}});
    co_return true;
}

// Removes the whole schedule draft, fields and base together.
QCoro::Task<> TaskWindowMirror::clearScheduleDraftReceipt(QString taskId, std::optional<Json> draft)
{
    Q_UNUSED(draft);
    m_formDrafts.remove(draftKey(QStringLiteral("task-schedule"), taskId));
    co_return;
}

// Same for kind "task-recurrence"; a schedule draft of the same task stays.
QCoro::Task<> TaskWindowMirror::clearRecurrenceDraftReceipt(QString taskId, Json draft)
{
    Q_UNUSED(draft);
    m_formDrafts.remove(draftKey(QStringLiteral("task-recurrence"), taskId));
    co_return;
}

} // namespace zidurez
