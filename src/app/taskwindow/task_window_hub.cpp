/*
 * Keeps the list of open task windows in the main window and carries out their requests on its
 * controller. A request enters through handle, which checks the window, the session and the task,
 * then goes to _dispatch and, for changes to the task, to _dispatchTaskWrite. State flows back as
 * snapshots, pushed after a request or shortly after the controller changes, and only when their
 * text differs from the last one recorded for that window. A window must be in the list before its
 * messages count, and a new session ends the windows of the old one. Code that resumes after a
 * wait tests the hub again, since it can be destroyed meanwhile.
 */
#include "app/taskwindow/task_window_hub.h"

#include "app/core/detach.h"
#include "app/core/errors.h"
#include "app/core/system_clock.h"
#include "app/data/api_client.h"
#include "app/data/repository.h"
#include "app/data/workspace_codec.h"
#include "app/data/zidurez_exception.h"
#include "app/l10n/app_locale_prefs.h"
#include "app/models/workspace.h"
#include "app/state/task_tools/task_schedule.h"
#include "app/state/task_tools/task_tags.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/taskwindow/task_window_protocol.h"
#include "engine/engine.h"
#include "engine/method_channel.h"
#include "engine/multi_window_service.h"

#include <QDebug>
#include <QUrl>

namespace zidurez {

namespace {

constexpr const char *kHubProperty = "zidurezTaskWindowHub";

// An absent key, a null and a value of another type all give nullopt, so callers cannot tell them
// apart. Where null has a meaning of its own, the raw value is compared instead.
std::optional<QString> textOf(const Json &map, const char *key)
{
    if (!map.is_object()) return std::nullopt;
    const auto it = map.find(key);
    if (it == map.end() || !it->is_string()) return std::nullopt;
    return toQString(it->get<std::string>());
}

// A text or null, as the JSON value holds it: anything else is not a match for either.
bool sameOptionalText(const Json &value, const std::optional<QString> &current)
{
    if (value.is_null()) return !current.has_value();
    if (!value.is_string()) return false;
    return current && *current == toQString(value.get<std::string>());
}

Json withError(bool ok, const std::optional<QString> &error)
{
    // The error counts only on failure, so callers pass none on success and an old message of the
    // controller cannot slip into a good reply.
    if (ok) return Json{{"ok", true}};
    return taskwindow::failedReply(error);
}

QString queryComponent(const QString &text)
{
    // Keeps an id in one query value whatever characters it has: "a&b" becomes "a%26b".
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

// ---- PluginHost -----------------------------------------------------------------------------------

namespace {

QCoro::Task<zengine::MethodResult> answerHubCall(TaskWindowHost::HubHandler handler, zengine::MethodCall call)
{
    std::optional<QString> argument;
    // An argument that is no string reaches the decoder as nullopt, like a call without any
    // argument.
    if (call.arguments && call.arguments->isString()) argument = call.arguments->toString();
    const Json message = taskwindow::decodeMessageText(argument);
    auto handle = handler(call.method, message);
    const Json reply = co_await std::move(handle);
    co_return zengine::MethodResult::success(zengine::Value(jsonQText(reply)));
}

} // namespace

PluginHost::PluginHost(zengine::MultiWindowService *service) : m_service(service) {}

PluginHost::~PluginHost() = default;

void PluginHost::setHubHandler(HubHandler handler)
{
    if (!m_service) return;
    if (!m_hub)
        m_hub = std::make_unique<zengine::MethodChannel>(m_service->channelMessenger(),
                                                         QString::fromLatin1(kTaskWindowHubChannel));
    if (!handler) {
        m_hub->clearMethodCallHandler();
        return;
    }
    m_hub->setMethodCallHandler(
        [handler = std::move(handler)](zengine::MethodCall call) { return answerHubCall(handler, std::move(call)); });
}

QCoro::Task<TaskWindowHost::Answer> PluginHost::call(QString windowId, QString method, Json body)
{
    QPointer<zengine::BinaryMessenger> messenger = m_service ? m_service->channelMessenger() : nullptr;
    auto invoke = zengine::MethodChannel::invoke(messenger, taskWindowChannel(windowId), std::move(method),
                                                 zengine::Value(jsonQText(body)));
    const zengine::MethodResult result = co_await std::move(invoke);
    Answer answer;
    // `delivered` says that the window's handler answered with success. `value` is set only for a
    // boolean answer, so a delivered call can still come without one; agreesToClose depends on
    // that difference.
    answer.delivered = result.isSuccess();
    if (answer.delivered && result.value() && result.value()->isBool()) answer.value = result.value()->toBool();
    co_return answer;
}

QCoro::Task<QString> PluginHost::create(QString taskId, bool demo)
{
    // Thrown through open() to its caller; openTaskWindow turns it into false.
    if (!m_service) throw StateError(QStringLiteral("No window service"));
    co_return m_service->createWindow(taskWindowArgumentText(taskId, demo), true);
}

void PluginHost::focus(const QString &windowId)
{
    if (m_service) m_service->showWindow(windowId);
}

void PluginHost::setWindowsChanged(std::function<void(const QSet<QString> &)> listener)
{
    // m_watch is the receiver of the connection below, so destroying it disconnects the previous
    // listener. At most one is connected, and an empty listener only ends the watching.
    m_watch.reset();
    if (!m_service || !listener) return;
    m_watch = std::make_unique<QObject>();
    QPointer<zengine::MultiWindowService> service = m_service;
    QObject::connect(m_service.data(), &zengine::MultiWindowService::windowsChanged, m_watch.get(),
                     [service, listener = std::move(listener)] {
                         if (!service) return;
                         const QStringList ids = service->windowIds();
                         listener(QSet<QString>(ids.begin(), ids.end()));
                     });
}

QString taskWindowArgumentText(const QString &taskId, bool demo)
{
    return jsonQText(Json{{"kind", "task"}, {"taskId", taskId.toStdString()}, {"demo", demo}});
}

// ---- TaskWindowHub --------------------------------------------------------------------------------

namespace {

QCoro::Task<Json> hubAnswer(QPointer<TaskWindowHub> hub, QString method, Json message)
{
    // A hub that is gone answers like one that does not know the window.
    if (!hub) co_return taskwindow::unknownWindowReply();
    auto handle = hub->handle(std::move(method), std::move(message));
    co_return co_await std::move(handle);
}

QCoro::Task<zengine::MethodResult> answerLifeCall(QPointer<TaskWindowHub> hub,
                                                  std::function<QCoro::Task<bool>()> shouldQuit,
                                                  zengine::MethodCall call)
{
    if (call.method == u"shouldQuit") {
        // Without a function to ask, nothing objects to quitting. This question does not need the
        // hub, so it is answered before the hub is tested.
        if (!shouldQuit) co_return zengine::MethodResult::success(zengine::Value(true));
        auto ask = shouldQuit();
        const bool agreed = co_await std::move(ask);
        co_return zengine::MethodResult::success(zengine::Value(agreed));
    }
    if (!hub || call.method != u"closeSecondaries") co_return zengine::MethodResult::success();
    auto close = hub->closeAll();
    const bool agreed = co_await std::move(close);
    co_return zengine::MethodResult::success(zengine::Value(agreed));
}

} // namespace

TaskWindowHub::TaskWindowHub(ZidurezController *controller, std::unique_ptr<TaskWindowHost> host, Options options,
                             QObject *parent)
    : QObject(parent), m_controller(controller), m_host(std::move(host)), m_localePrefs(std::move(options.localePrefs))
{
    // The hub keeps a clock of its own only when the options bring none; a given clock is borrowed
    // and must outlive the hub.
    if (options.clock) {
        m_clock = options.clock;
    } else {
        m_ownClock = std::make_unique<SystemClock>();
        m_clock = m_ownClock.get();
    }
    QPointer<TaskWindowHub> self(this);
    // The callbacks hold a guarded pointer, since a call already on its way can arrive after the
    // hub is gone.
    m_host->setHubHandler([self](QString method, Json message) { return hubAnswer(self, std::move(method), std::move(message)); });
    if (m_controller) connect(m_controller, &ZidurezController::changed, this, &TaskWindowHub::_changed);
    if (m_localePrefs) connect(m_localePrefs.get(), &AppLocalePrefs::changed, this, &TaskWindowHub::_changed);
    m_host->setWindowsChanged([self](const QSet<QString> &live) {
        if (self) self->_reconcile(live);
    });
    // The starting point for _changed, which takes any other epoch as the end of the session.
    m_epoch = m_controller ? m_controller->sessionEpoch() : 0;
}

TaskWindowHub::~TaskWindowHub()
{
    // Stops a waiting push and unhooks the host first, so that no new request comes in while the
    // waiters below are answered.
    m_pushTimer.reset();
    if (m_host) {
        m_host->setHubHandler({});
        m_host->setWindowsChanged({});
    }
    // Whoever waits for an opening hears "no".
    const auto opening = std::exchange(m_opening, {});
    // The map was emptied beforehand, so code woken by an answer cannot change what this loop
    // walks over. The open() that began the creation later sees its completion done and does not
    // complete it twice.
    for (SharedCompletion<bool> waiter : opening) {
        if (!waiter.isCompleted()) waiter.complete(false);
    }
}

TaskWindowHub *TaskWindowHub::of(const zengine::Engine *engine)
{
    if (!engine) return nullptr;
    // Without an installed hub the property is unset and the cast gives null.
    return qobject_cast<TaskWindowHub *>(engine->property(kHubProperty).value<QObject *>());
}

QStringList TaskWindowHub::windowIds() const
{
    QStringList ids;
    for (const Window &window : m_windows) ids << window.windowId;
    return ids;
}

std::optional<QString> TaskWindowHub::windowTask(const QString &windowId) const
{
    for (const Window &window : m_windows) {
        if (window.windowId == windowId) return window.taskId;
    }
    return std::nullopt;
}

std::optional<QString> TaskWindowHub::_windowFor(const QString &taskId) const
{
    for (const Window &window : m_windows) {
        if (window.taskId == taskId) return window.windowId;
    }
    return std::nullopt;
}

std::optional<TaskItem> TaskWindowHub::_task(const QString &taskId) const
{
    // Signed out means no task at all, so open() refuses and snapshotFor reports the task as gone.
    // The task is returned as a copy, which stays valid when the controller's list changes during
    // a wait.
    if (!m_controller || !m_controller->user()) return std::nullopt;
    for (const TaskItem &task : static_cast<const std::vector<TaskItem> &>(m_controller->tasks())) {
        if (task.id() == taskId) return task;
    }
    return std::nullopt;
}

bool TaskWindowHub::_demo() const
{
    // Both conditions count: a fixture repository that also has an API client is not a demo.
    return m_controller && m_controller->repository().fixtureRepository() && !m_controller->repository().apiClient();
}

// ---- opening ----------------------------------------------------------------------------------------

QCoro::Task<bool> TaskWindowHub::open(QString taskId)
{
    if (!m_controller) co_return false;
    // Resolved before anything else, so that the window list and m_opening are searched and filled
    // under one and the same id.
    const QString id = m_controller->resolveTaskId(taskId);
    if (!m_controller->user()) co_return false;
    // A task created offline opens once the server has confirmed it, under either id.
    if (m_controller->isTaskCreatePending(id)) co_return false;
    if (!_task(id)) co_return false;
    if (const std::optional<QString> existing = _windowFor(id)) {
        m_host->focus(*existing);
        co_return true;
    }
    // A window enters the list only once its creation ends, so until then only m_opening shows
    // that one is coming. Two quick requests for a task thus give one window: the second finds the
    // entry of the first and waits for its result.
    if (const auto running = m_opening.constFind(id); running != m_opening.constEnd()) {
        const SharedCompletion<bool> joined = *running;
        co_return co_await joined;
    }
    SharedCompletion<bool> opening;
    m_opening.insert(id, opening);
    QPointer<TaskWindowHub> self(this);
    std::exception_ptr failure;
    bool created = false;
    try {
        auto create = _create(id);
        created = co_await std::move(create);
    } catch (...) {
        // Kept instead of leaving at once, so the entry is removed and the joined callers get the
        // same error before it is thrown on.
        failure = std::current_exception();
    }
    // Removes only its own entry, and before completing it, so a caller woken by a failure can try
    // again with a new creation.
    if (self && self->m_opening.value(id).sameAs(opening)) self->m_opening.remove(id);
    // Already completed with false when the hub was destroyed during the creation.
    if (!opening.isCompleted()) {
        if (failure) opening.completeError(failure);
        else opening.complete(created);
    }
    if (failure) std::rethrow_exception(failure);
    co_return created;
}

QCoro::Task<bool> TaskWindowHub::_create(QString taskId)
{
    QPointer<TaskWindowHub> self(this);
    auto create = m_host->create(taskId, _demo());
    const QString windowId = co_await std::move(create);
    if (!self) co_return false;
    // From here on the window's messages are accepted; earlier ones get the unknown-window reply.
    // With no snapshot recorded yet, the first push is sent whatever it holds.
    self->m_windows.append(Window{windowId, taskId, std::nullopt});
    co_return true;
}

void TaskWindowHub::_reconcile(const QSet<QString> &live)
{
    // Only removes. With a and b in the list and b and c alive, b remains; c is not added, as its
    // task is not known here.
    m_windows.removeIf([&](const Window &window) { return !live.contains(window.windowId); });
}

// ---- messages ---------------------------------------------------------------------------------------

QCoro::Task<Json> TaskWindowHub::handle(QString method, Json message)
{
    // "bye" and "hello" are answered before the session checks: the first has to work after a
    // sign-out as well, and the second is how a window gets the epoch it must send with later
    // requests.
    const QString windowId = textOf(message, "windowId").value_or(QString());
    const auto found = std::find_if(m_windows.begin(), m_windows.end(),
                                    [&](const Window &window) { return window.windowId == windowId; });
    if (found == m_windows.end()) co_return taskwindow::unknownWindowReply();
    // Copied, because the list can change during the waits below and leave `found` invalid.
    const QString taskId = found->taskId;
    if (method == u"bye") {
        m_windows.erase(found);
        co_return Json{{"ok", true}};
    }
    if (method == u"hello") {
        Json snapshot = snapshotFor(taskId);
        // Recorded as sent because the reply carries it, so the next push stays silent unless
        // something has changed since.
        found->lastSnapshot = jsonQText(snapshot);
        co_return Json{{"ok", true}, {"snapshot", std::move(snapshot)}};
    }
    if (!m_controller) co_return taskwindow::staleSessionReply();
    // The epoch must be an integer equal to the current one. A window that still sends 3 after a
    // new session made it 4 gets the stale reply, and its write does not reach the other session.
    const auto epoch = message.find("epoch");
    const bool sameSession = epoch != message.end() && epoch->is_number_integer() &&
                             epoch->get<qint64>() == m_controller->sessionEpoch();
    if (!sameSession || !m_controller->user()) co_return taskwindow::staleSessionReply();
    // A window speaks for its own task only. An absent taskId is nullopt, which equals no id, so
    // it is refused too.
    if (textOf(message, "taskId") != taskId) co_return taskwindow::refusedReply(taskwindow::otherTaskText());

    QPointer<TaskWindowHub> self(this);
    Json reply;
    try {
        auto dispatch = _dispatch(method, message, windowId, taskId);
        reply = co_await std::move(dispatch);
    } catch (const ZidurezException &error) {
        // The exception's own message goes to the window, while any other error gets a general
        // text. Neither path pushes a snapshot.
        co_return taskwindow::refusedReply(error.message());
    } catch (...) {
        co_return taskwindow::refusedReply(taskwindow::applyFailedText());
    }
    // The window sees the effect of its request without the delay of _changed. The window is
    // looked up again by id, since it may have closed during the wait.
    if (self) self->_push(windowId);
    co_return reply;
}

// Handles the requests that need no task object, then looks the task up for the rest. Exceptions
// are left to handle(), which turns them into refusals.
QCoro::Task<Json> TaskWindowHub::_dispatch(QString method, Json message, QString windowId, QString taskId)
{
    Q_UNUSED(windowId);
    QPointer<ZidurezController> controller = m_controller;
    if (method == u"openInMain") {
        if (m_openInMain) m_openInMain(taskId);
        co_return Json{{"ok", true}};
    }
    if (method == u"openTaskWindow") {
        const std::optional<QString> target = textOf(message, "targetTaskId");
        if (!target) co_return Json{{"ok", false}};
        // Uses the same path as an opening from the main window, so an existing window is brought
        // up and a running creation is joined.
        auto opening = open(*target);
        const bool opened = co_await std::move(opening);
        co_return Json{{"ok", opened}};
    }
    if (method == u"refresh") {
        auto refresh = controller->refresh();
        co_await std::move(refresh);
        co_return Json{{"ok", true}};
    }
    if (method == u"apiGet") {
        std::shared_ptr<ZidurezApiClient> client = controller->guardedApiClient();
        const QString path = textOf(message, "path").value_or(QString());
        // Paths are compared whole: the tag catalog, this window's task and the assignees for it.
        // Another read needs its own entry here, or it is refused.
        const bool allowed = path == u"/api/tags" || path == taskPath(taskId) ||
                             path == QStringLiteral("/api/shares/assignees?taskId=") + queryComponent(taskId);
        if (!client || !allowed) co_return taskwindow::refusedReply(taskwindow::readRefusedText());
        QPointer<TaskWindowHub> self(this);
        auto read = client->request(QStringLiteral("GET"), path);
        Json data = co_await std::move(read);
        if (self && path == u"/api/tags") self->_confirmTagCatalog(taskId, data);
        co_return Json{{"ok", true}, {"data", std::move(data)}};
    }
    if (method == u"guardedAction") {
        const QString path = textOf(message, "path").value_or(QString());
        const QString verb = textOf(message, "method").value_or(QString());
        // Path and verb must fit together, so a PUT to the tags or a POST to the schedule is
        // refused.
        const bool schedule = path == taskPath(taskId) + QStringLiteral("/schedule") && verb == u"PUT";
        const bool allowed = schedule || (path == u"/api/tags" && verb == u"POST");
        if (!allowed) co_return taskwindow::refusedReply(taskwindow::actionRefusedText());
        const QString resourceId = textOf(message, "resourceId").value_or(QString());
        const auto body = message.find("body");
        const auto receipt = message.find("receipt");
        // A receipt counts only as an object; anything else is passed on as none. An absent body
        // becomes null.
        std::optional<Json> receiptCopy;
        if (receipt != message.end() && receipt->is_object()) receiptCopy = *receipt;
        Json bodyCopy = body != message.end() ? *body : Json(nullptr);
        auto action = controller->performGuardedAction(resourceId, path, std::move(bodyCopy), verb, receiptCopy);
        Json data = co_await std::move(action);
        if (schedule) {
            // The window's save left its confirmation in this window's queue, where it would hold
            // every other write of the task until a schedule editor here happened to load it.
            auto recover = _recoverSchedule(controller, taskId);
            // Waited for before the reply, so the window hears of its save only after the recovery
            // was tried. _recoverSchedule catches standard exceptions, so a recovery that fails
            // this way still leaves the save reported as done.
            co_await std::move(recover);
        }
        co_return Json{{"ok", true}, {"data", std::move(data)}};
    }
    // Looked up anew for each request, so the expectations below are compared with what the
    // controller holds now.
    const std::optional<TaskItem> task = _task(taskId);
    if (!task) co_return taskwindow::goneReply();
    auto write = _dispatchTaskWrite(method, std::move(message), *task);
    co_return co_await std::move(write);
}

void TaskWindowHub::_confirmTagCatalog(const QString &taskId, const Json &data)
{
    // The window's tag editor read the catalog through this window; the task's tags are written
    // here, and that needs the same confirmation a tag editor of this window would have given.
    ZidurezController *controller = m_controller;
    // The user and the task are looked up again because both can have gone while the catalog was
    // being read.
    const std::optional<TaskItem> task = _task(taskId);
    if (!controller || !controller->user() || !task) return;
    try {
        controller->confirmTaskTagCatalog(*task, TaskTagsController::readCatalog(data, controller->user()->id()));
    } catch (const std::exception &) {
        // A catalog the window's editor refuses as well confirms nothing.
    }
}

QCoro::Task<> TaskWindowHub::_recoverSchedule(QPointer<ZidurezController> controller, QString taskId)
{
    // The save itself succeeded; a recovery that fails leaves the confirmation for the next
    // schedule editor of the task to apply, as before.
    try {
        auto recover = recoverScheduleReceipts(controller, taskId);
        co_await std::move(recover);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Task window: schedule confirmation kept for later:") << error.what();
    }
}

// The branches share one shape: compare what the window expected, where it says so, let the
// controller write, then turn its boolean into a reply. A conflict or gone reply is returned
// before any write.
QCoro::Task<Json> TaskWindowHub::_dispatchTaskWrite(QString method, Json message, TaskItem task)
{
    QPointer<ZidurezController> controller = m_controller;
    // Read after the write has ended, when the controller itself may be gone; then there is no
    // text to give.
    const auto errorText = [&controller]() -> std::optional<QString> {
        return controller ? controller->errorMessage() : std::nullopt;
    };
    if (method == u"updateTask") {
        const auto fields = message.find("fields");
        const Json patchFields = fields != message.end() && fields->is_object() ? *fields : Json::object();
        const TaskPatch patch(patchFields);
        // The same patch is worked out on this window's copy of the task, and its expected fields
        // are compared with the sent ones. If the window expects the title "A" and the copy here
        // gives "B", the answer is a conflict and nothing is written.
        const auto expected = message.find("expected");
        if (expected != message.end() && expected->is_object()) {
            std::optional<Json> mainExpected;
            try {
                const Json body = taskPatchBody(task, patch);
                if (const auto it = body.find("expectedFields"); it != body.end()) mainExpected = *it;
            } catch (const ZidurezException &) {
                // With no body to compare, this check is passed over and the write goes on to the
                // controller.
                mainExpected.reset();
            }
            if (mainExpected && !jsonDeepEquals(*mainExpected, *expected)) co_return taskwindow::conflictReply();
        }
        const auto merge = message.find("merge");
        // Only a literal true chooses the text path, which takes the plain fields; everything else
        // goes through the patch. The conflict check above holds for both.
        const bool textEdit = merge != message.end() && merge->is_boolean() && merge->get<bool>();
        bool ok = false;
        if (textEdit) {
            auto write = controller->updateTaskText(task.id(), patchFields);
            ok = co_await std::move(write);
        } else {
            auto write = controller->updateTask(task, patch);
            ok = co_await std::move(write);
        }
        co_return withError(ok, ok ? std::nullopt : errorText());
    }
    if (method == u"updateStatus") {
        const auto expectedStatus = message.find("expectedStatus");
        const auto expectedCustom = message.find("expectedCustomStatusId");
        // The expected status must be present and equal, and an absent custom id counts as null.
        // For a task at "open" with custom id "c1", a request expecting "open" and null is a
        // conflict, because the custom status differs.
        const bool statusMatches = expectedStatus != message.end() && expectedStatus->is_string() &&
                                   toQString(expectedStatus->get<std::string>()) == task.status();
        const Json customValue = expectedCustom != message.end() ? *expectedCustom : Json(nullptr);
        if (!statusMatches || !sameOptionalText(customValue, task.customStatusId())) co_return taskwindow::conflictReply();
        const QString status = textOf(message, "status").value_or(QString());
        const std::optional<QString> customStatusId = textOf(message, "customStatusId");
        auto write = controller->updateStatus(task, status, customStatusId);
        const bool ok = co_await std::move(write);
        co_return withError(ok, ok ? std::nullopt : errorText());
    }
    if (method == u"updateSubtaskStatus") {
        const QString subtaskId = textOf(message, "subtaskId").value_or(QString());
        std::optional<Subtask> subtask;
        if (task.subtasks()) {
            for (const Subtask &candidate : *task.subtasks()) {
                if (candidate.id() == subtaskId) subtask = candidate;
            }
        }
        // The subtask was removed here while the window still showed it.
        if (!subtask) co_return taskwindow::goneReply();
        auto write = controller->updateSubtaskStatus(task, *subtask, textOf(message, "status").value_or(QString()));
        const bool ok = co_await std::move(write);
        co_return withError(ok, ok ? std::nullopt : errorText());
    }
    if (method == u"trashTask") {
        auto write = controller->trashTask(task);
        const bool ok = co_await std::move(write);
        co_return withError(ok, ok ? std::nullopt : errorText());
    }
    if (method == u"addWorkflow" || method == u"removeWorkflow") {
        WorkflowChange change;
        const WorkflowRef ref(QStringLiteral("task"), task.id());
        const bool add = method == u"addWorkflow";
        // Adding names one item and puts it at position 0; removing uses the list field instead.
        if (add) {
            change.item = ref;
            change.position = 0;
        } else {
            change.items = {ref};
        }
        auto write = controller->_workflowAction(add ? QStringLiteral("add") : QStringLiteral("remove"), change);
        const bool ok = co_await std::move(write);
        // Workflow actions have an error text of their own, apart from the one that errorText
        // reads.
        co_return withError(ok, ok || !controller ? std::nullopt : controller->workflowActionError());
    }
    if (method == u"createSprint") {
        const QString groupId = textOf(message, "groupId").value_or(QString());
        // The window chose the group from its snapshot. If the task has since moved or lost its
        // group, the sprint would land in the wrong one, so this is a conflict.
        if (!task.groupId() || *task.groupId() != groupId) co_return taskwindow::conflictReply();
        SprintDraft draft{groupId, textOf(message, "name").value_or(QString())};
        auto write = controller->_createSprint(draft, textOf(message, "id"));
        const bool ok = co_await std::move(write);
        co_return withError(ok, ok ? std::nullopt : errorText());
    }
    co_return taskwindow::refusedReply(taskwindow::unknownMessageText());
}

// ---- snapshots --------------------------------------------------------------------------------------

Json TaskWindowHub::snapshotFor(const QString &taskId) const
{
    // Works without a controller and without the task, giving epoch 0 or an empty task list. _push
    // compares the resulting text, so a field that changes by itself, such as the current time,
    // would make each push send again.
    const ZidurezController *c = m_controller.data();
    const std::optional<TaskItem> task = _task(taskId);
    Json snapshot = Json::object();
    snapshot["epoch"] = c ? c->sessionEpoch() : 0;
    snapshot["taskId"] = taskId.toStdString();
    // Also true after a sign-out, since _task finds nothing then.
    snapshot["gone"] = !task.has_value();
    if (c && c->user()) {
        snapshot["user"] = Json{{"id", c->user()->id().toStdString()},
                                {"name", c->user()->name().toStdString()},
                                {"email", c->user()->email().toStdString()}};
    }
    snapshot["theme"] = c ? Json(c->theme().toStdString()) : Json(nullptr);
    snapshot["language"] = appLanguageName(m_localePrefs ? m_localePrefs->language() : AppLanguage::automatic).toStdString();
    snapshot["offline"] = c && c->offline();
    snapshot["refreshing"] = c && c->refreshing();
    snapshot["pending"] = c && c->pendingTaskWrites().contains(taskId);
    snapshot["uncertain"] = c && c->uncertainTaskWrites().contains(taskId);
    if (task && c) {
        // The rights are worked out here and sent as plain booleans, and left out when the task is
        // gone. Workflow buttons need the right itself, no action running and none with an
        // uncertain outcome.
        const bool workflow = c->canMutateWorkflow() && !c->workflowBusy() && c->uncertainActions().empty();
        snapshot["caps"] = Json{{"edit", c->canEditTask(*task)},
                                {"assign", c->canAssignTask(*task)},
                                {"editTags", c->canEditTaskTags(*task)},
                                {"writeTags", c->canWriteTaskTags(*task)},
                                {"trash", c->canTrashTask(*task)},
                                {"editGroup", task->groupId() ? c->canEditGroup(*task->groupId()) : false},
                                {"workflow", workflow},
                                {"scheduleBlocked", c->scheduleTaskBlocked(task->id())}};
    }
    // Holds the part of the workspace that concerns this task. For a task in group g1 the sprints
    // of g2 stay out, and a task without a group gets none; groups, statuses and tags go whole,
    // even when the task is gone.
    Workspace::Fields fields;
    if (task && c) {
        fields.tasks = {*task};
        for (const Sprint &sprint : static_cast<const std::vector<Sprint> &>(c->sprints())) {
            if (task->groupId() && sprint.groupId() == *task->groupId()) fields.sprints.push_back(sprint);
        }
        for (const WorkflowItem &item : static_cast<const std::vector<WorkflowItem> &>(c->workflowItems())) {
            if (item.workflowType() == u"task" && item.id() == taskId) fields.workflowItems.push_back(item);
        }
    }
    if (c) {
        fields.groups = c->groups().toVector();
        fields.statuses = c->customStatuses().toVector();
        fields.tags = c->tags().toVector();
    }
    snapshot["workspace"] = encodeWorkspace(Workspace(std::move(fields)));
    return snapshot;
}

void TaskWindowHub::_push(const QString &windowId)
{
    const auto found = std::find_if(m_windows.begin(), m_windows.end(),
                                    [&](const Window &window) { return window.windowId == windowId; });
    if (found == m_windows.end()) return;
    const QString text = jsonQText(snapshotFor(found->taskId));
    // Recorded before the sending ends, so a second push of the same state during that time sends
    // nothing.
    if (found->lastSnapshot == text) return;
    found->lastSnapshot = text;
    detach(_sendSnapshot(windowId, text));
}

QCoro::Task<> TaskWindowHub::_sendSnapshot(QString windowId, QString text)
{
    QPointer<TaskWindowHub> self(this);
    auto call = m_host->call(windowId, QStringLiteral("snapshot"), Json{{"payload", text.toStdString()}});
    const TaskWindowHost::Answer answer = co_await std::move(call);
    if (!self || answer.delivered) co_return;
    // The window missed it: the next push sends it again even when nothing changed.
    for (Window &window : self->m_windows) {
        // Compares the text as well, because a newer push may have gone out meanwhile. If A fails
        // after B was recorded, the record stays at B; only a failed latest snapshot is forgotten.
        if (window.windowId == windowId && window.lastSnapshot == text) window.lastSnapshot.reset();
    }
}

void TaskWindowHub::_pushAll()
{
    // Walks a copy, so a window that leaves the list during a push does not disturb the loop.
    const QList<Window> windows = m_windows;
    for (const Window &window : windows) _push(window.windowId);
}

void TaskWindowHub::_changed()
{
    if (!m_controller) return;
    // With no windows there is nobody to tell, but the epoch is still followed. Otherwise a window
    // opened after a new sign-in would be ended at the next change.
    if (m_windows.isEmpty()) {
        m_epoch = m_controller->sessionEpoch();
        return;
    }
    // Signing out ends the session even when the epoch is unchanged.
    if (m_controller->sessionEpoch() != m_epoch || !m_controller->user()) {
        m_epoch = m_controller->sessionEpoch();
        _endSession();
        return;
    }
    // A waiting push is left to run, not started over. Changes in quick succession share it, and a
    // steady stream of them cannot put it off for ever; the snapshot is taken when it fires, so it
    // holds the latest state.
    if (m_pushTimer && m_pushTimer->isActive()) return;
    QPointer<TaskWindowHub> self(this);
    m_pushTimer = m_clock->singleShot(kTaskWindowPushDelay, [self] {
        if (!self) return;
        self->_pushAll();
    });
}

namespace {

QCoro::Task<> callQuietly(QCoro::Task<TaskWindowHost::Answer> call)
{
    try {
        co_await std::move(call);
    } catch (...) {
        // A window that is gone does not need to hear it.
    }
}

// Only a delivered false is a refusal. A call that did not arrive, or an answer that is no
// boolean, counts as agreement, so a dead window does not block closing.
QCoro::Task<bool> agreesToClose(QCoro::Task<TaskWindowHost::Answer> call)
{
    const TaskWindowHost::Answer answer = co_await std::move(call);
    co_return !(answer.delivered && answer.value && !*answer.value);
}

// Goes on after a refusal, so each answer is waited for: true, false, true takes all three waits
// and gives false.
QCoro::Task<bool> allAgree(std::vector<QCoro::Task<bool>> answers)
{
    bool all = true;
    for (QCoro::Task<bool> &answer : answers) {
        const bool agreed = co_await std::move(answer);
        all = all && agreed;
    }
    co_return all;
}

} // namespace

void TaskWindowHub::_endSession()
{
    // Stops a waiting push, which has no window left to serve.
    m_pushTimer.reset();
    // The list is emptied before the calls, so a late request from one of these windows gets the
    // unknown-window reply and a push finds none of them.
    const QList<Window> windows = std::exchange(m_windows, {});
    for (const Window &window : windows) {
        auto call = m_host->call(window.windowId, QStringLiteral("sessionEnded"), Json::object());
        detach(callQuietly(std::move(call)));
    }
}

QCoro::Task<bool> TaskWindowHub::closeAll()
{
    // The windows are asked one after another without waiting in between, each with its own time
    // limit, so the waits overlap instead of adding up. Entries stay in the list until the window
    // says goodbye or the host reports it gone. One refusal does not call the others back: a
    // window that agreed closes all the same.
    std::vector<QCoro::Task<bool>> answers;
    for (const Window &window : m_windows) {
        auto call = m_host->call(window.windowId, QStringLiteral("requestClose"), Json::object());
        auto ask = agreesToClose(std::move(call));
        auto limited = withCloseTimeout(*m_clock, std::move(ask));
        answers.push_back(std::move(limited));
    }
    auto all = allAgree(std::move(answers));
    co_return co_await std::move(all);
}

// ---- installation -----------------------------------------------------------------------------------

TaskWindowHub *installTaskWindowHub(zengine::Engine *engine, ZidurezController *controller,
                                    TaskWindowHub::Options options)
{
    if (!engine || !engine->multiWindow()) return nullptr;
    // Copied out before the options are moved into the hub, which does not keep this function.
    std::function<QCoro::Task<bool>()> shouldQuit = options.shouldQuit;
    // The engine is the parent and so owns the hub; callers get a borrowed pointer.
    auto *hub = new TaskWindowHub(controller, std::make_unique<PluginHost>(engine->multiWindow()), std::move(options),
                                  engine);
    // Stored as a plain QObject pointer because TaskWindowHub::of reads it back as one.
    engine->setProperty(kHubProperty, QVariant::fromValue(static_cast<QObject *>(hub)));
    hub->m_life = std::make_unique<zengine::MethodChannel>(engine->messenger(), QString::fromLatin1(kWindowLifeChannelName));
    QPointer<TaskWindowHub> self(hub);
    hub->m_life->setMethodCallHandler([self, shouldQuit](zengine::MethodCall call) {
        return answerLifeCall(self, shouldQuit, std::move(call));
    });
    return hub;
}

// Turns a failed creation into false, so callers need no handling of their own. Without an
// installed hub the answer is false as well.
QCoro::Task<bool> openTaskWindow(QPointer<zengine::Engine> engine, QString taskId)
{
    TaskWindowHub *hub = TaskWindowHub::of(engine.data());
    if (!hub) co_return false;
    try {
        auto open = hub->open(taskId);
        co_return co_await std::move(open);
    } catch (...) {
        qDebug().noquote() << "No se pudo abrir la ventana de tarea:" << exceptionTypeName(std::current_exception());
        co_return false;
    }
}

} // namespace zidurez
