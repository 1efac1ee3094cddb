/*
 * Edits one task's due date, time, zone and duration as a form backed by a stored draft, and
 * settles it against the server's version. A draft pairs the form values with the base, the
 * schedule they started from; saveSchedule() sends them when the server's schedule still equals
 * that base. When it doesn't, review() fetches both sides and resolve() either rebases the draft
 * or drops it. Receipts of sent saves are worked off at the start of load() and after a send.
 * Coroutines test a Guard after waiting, before they touch members again.
 */
#include "app/state/task_tools/task_schedule.h"

#include "app/core/date_time.h"
#include "app/data/api_client.h"
#include "app/data/durable_queue.h"
#include "app/data/fixture_repository.h"
#include "app/data/repository.h"
#include "app/data/zidurez_exception.h"
#include "app/models/task_draft.h"
#include "app/state/controller/zidurez_controller.h"

#include <QRegularExpression>

namespace zidurez {

namespace {

const QString kScheduleDraft = QStringLiteral("task-schedule");
const QString kDateDraft = QStringLiteral("task-date");

// How an operation of the holder ends early: a failure with its message, or a quiet stop.
struct Failed {
    QString message;
};
struct Stopped {};

bool sameJson(const Json &a, const Json &b) { return jsonText(a) == jsonText(b); }

// The result points into `map`, so it holds while that object lives unchanged. Null covers a
// missing key as well as a value that isn't an object.
const Json *objectAt(const Json &map, const char *key) {
    if (!map.is_object())
        return nullptr;
    const auto it = map.find(key);
    return it != map.end() && it->is_object() ? &*it : nullptr;
}

// A missing key and a non-string value both give the fallback. Callers that must tell a missing
// key from an empty text ask contains() as well.
QString textAt(const Json &map, const char *key, const QString &fallback = {}) {
    if (!map.is_object())
        return fallback;
    const auto it = map.find(key);
    return it != map.end() && it->is_string() ? jsonString(*it) : fallback;
}

std::optional<TaskItem> findTask(const ZidurezController &controller, const QString &id) {
    for (const TaskItem &t : controller.tasks()) {
        if (t.id() == id)
            return t;
    }
    return std::nullopt;
}

bool isDemo(ZidurezController &controller) {
    return !controller.guardedApiClient() && controller.repository().fixtureRepository();
}

bool taskOperationQueued(const ZidurezController &controller, const QString &taskId) {
    for (const PendingOperation &op : controller.pendingOperations()) {
        if (op.isTask() && op.resourceId() == taskId)
            return true;
    }
    return false;
}

} // namespace

// ---- receipt recovery ----------------------------------------------------------------------------

QCoro::Task<bool> recoverScheduleReceipts(QPointer<ZidurezController> controller, QString taskId,
                                          std::function<bool()> holds) {
    // Without a queue there are no receipts to work off, which counts as success and lets load()
    // go on.
    if (!controller || !controller->queue())
        co_return true;
    // The shared pointer keeps the queue alive across the waits, and comparing it with the
    // controller's current queue shows whether that was replaced meanwhile.
    const std::shared_ptr<DurableQueue> queue = controller->queue();
    const std::vector<Json> receipts = queue->scheduleReceipts(taskId);
    for (const Json &receipt : receipts) {
        // Run before the first step and after each wait, since the controller, the session or the
        // right to edit may be gone by then.
        const auto usable = [&] {
            return controller && holds() && controller->queue() == queue && receipt.is_object() &&
                   receipt.contains("opId") && receipt["opId"].is_string() && objectAt(receipt, "formDraft");
        };
        if (!usable())
            co_return false;
        // The order matters: apply the schedule, clear its draft, consume the receipt last. If the
        // run stops after the draft was cleared, the receipt is still queued and the next recovery
        // repeats the earlier steps.
        auto apply = controller->applyScheduleReceipt(taskId, receipt);
        co_await std::move(apply);
        if (!usable())
            co_return false;
        auto clear = controller->clearScheduleDraftReceipt(taskId, receipt["formDraft"]);
        co_await std::move(clear);
        if (!usable())
            co_return false;
        auto consume = queue->consumeScheduleReceipt(jsonString(receipt["opId"]));
        co_await std::move(consume);
    }
    co_return true;
}

namespace {

// What the main window checks when it recovers without a holder.
struct SessionHolds {
    QPointer<ZidurezController> controller;
    QString key;
    QString taskId;
    // The session key is the one from the start of the recovery, so a change of session stops it,
    // as do a missing user, a missing task or a lost right to edit.
    bool operator()() const {
        if (!controller || controller->disposed() || controller->sessionKey() != key || !controller->user())
            return false;
        const std::optional<TaskItem> task = findTask(*controller, taskId);
        return task && controller->canEditTask(*task);
    }
};

} // namespace

QCoro::Task<bool> recoverScheduleReceipts(QPointer<ZidurezController> controller, QString taskId) {
    if (!controller)
        co_return false;
    const SessionHolds holds{controller, controller->sessionKey(), taskId};
    auto run = recoverScheduleReceipts(controller, taskId, holds);
    co_return co_await std::move(run);
}

// ---- the holder ----------------------------------------------------------------------------------

TaskScheduleController::TaskScheduleController(ZidurezController *controller, QString taskId, QObject *parent)
    : TaskToolHolder(controller, std::move(taskId), parent) {
    _resetForm();
}

// Keeps the calendar part of a timestamp: "2025-03-04T00:00:00Z" gives "2025-03-04". None and
// empty both give an empty text.
QString TaskScheduleController::day(const std::optional<QString> &value) {
    if (!value || value->isEmpty())
        return {};
    return value->left(10);
}

QString TaskScheduleController::invalidFormMessage() { return tr("Check the date, time, time zone and duration."); }

// Decides whether a form can be sent. Both the form and the probes built from a single day go
// through it, so all four keys have to be present with the right type.
bool TaskScheduleController::valid(const Json &map) {
    static const QRegularExpression dayPattern(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    static const QRegularExpression timePattern(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
    if (!map.is_object())
        return false;
    const auto date = map.find("dueDate");
    if (date == map.end() || !date->is_string())
        return false;
    const QString day = jsonString(*date);
    if (!dayPattern.match(day).hasMatch())
        return false;
    // The pattern alone lets "2025-02-30" through. Comparing the parsed day with the typed one
    // refuses it whether parsing fails or rolls over to "2025-03-01".
    const std::optional<DateTime> parsed = DateTime::tryParse(QString(day + QStringLiteral("T00:00:00Z")));
    if (!parsed || parsed->toIso8601String().left(10) != day)
        return false;
    const auto time = map.find("dueTime");
    if (time == map.end() || !time->is_string())
        return false;
    const QString timeText = jsonString(*time);
    // An empty time is allowed and stands for a due date without a time; "9:05" is refused because
    // the hour needs two digits.
    if (!timeText.isEmpty() && !timePattern.match(timeText).hasMatch())
        return false;
    const auto zone = map.find("dueTimeZone");
    // Checks that a zone is given, not that its name exists.
    if (zone == map.end() || !zone->is_string() || jsonString(*zone).isEmpty())
        return false;
    const auto minutes = map.find("calendarDurationMinutes");
    if (minutes == map.end() || !minutes->is_number_integer())
        return false;
    const qint64 value = minutes->get<qint64>();
    // From one minute up to a full day of 24 * 60 = 1440 minutes.
    return value >= 1 && value <= 1440;
}

// Brings a task into the four-key shape used for bases and comparisons. Missing values get the
// form's defaults, so a task without a duration compares equal to one that has the default
// duration.
Json TaskScheduleController::scheduleOf(const TaskItem &task) {
    Json map = Json::object();
    map["dueDate"] = day(task.dueDate());
    map["dueTime"] = task.dueTime().value_or(QString());
    map["dueTimeZone"] = task.dueTimeZone().value_or(defaultZone());
    map["calendarDurationMinutes"] = task.calendarDurationMinutes().value_or(defaultMinutes);
    return map;
}

// Nine digits at most, so the conversion can't overflow. " 45 " gives 45, while "", "-5" and "1.5"
// give none. "0" passes here and is refused by the range check in valid().
std::optional<qint64> TaskScheduleController::parseDuration(const QString &text) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    const QString trimmed = text.trimmed();
    if (!digits.match(trimmed).hasMatch())
        return std::nullopt;
    return trimmed.toLongLong();
}

TaskItem TaskScheduleController::_remoteTask(const Json &remote) {
    Json map = remote;
    map["dueDateKnown"] = true;
    map["recurrenceKnown"] = true;
    return TaskItem::fromJson(map);
}

Json TaskScheduleController::_fields() const {
    Json map = Json::object();
    map["dueDate"] = m_dueDate;
    map["dueTime"] = m_dueTime;
    map["dueTimeZone"] = m_dueTimeZone;
    map["calendarDurationMinutes"] = m_minutes;
    return map;
}

// The typed duration is kept as text beside the number, so an unfinished entry such as "4x"
// survives in the draft. It is not part of what is sent.
Json TaskScheduleController::_draftFields() const {
    Json map = _fields();
    map["durationText"] = m_durationText;
    return map;
}

void TaskScheduleController::_resetForm() {
    m_dueDate.clear();
    m_dueTime.clear();
    m_dueTimeZone = defaultZone();
    m_minutes = defaultMinutes;
    m_durationText = QString::number(defaultMinutes);
}

// Fills the form from a draft or a plain schedule, with defaults for missing or mistyped values. A
// schedule has no "durationText", so 45 minutes give the text "45".
void TaskScheduleController::_takeForm(const Json &values) {
    m_dueDate = textAt(values, "dueDate");
    m_dueTime = textAt(values, "dueTime");
    m_dueTimeZone = textAt(values, "dueTimeZone", defaultZone());
    const auto minutes = values.is_object() ? values.find("calendarDurationMinutes") : values.end();
    m_minutes = values.is_object() && minutes != values.end() && minutes->is_number_integer() ? minutes->get<qint64>()
                                                                                                : defaultMinutes;
    m_durationText = textAt(values, "durationText", QString::number(m_minutes));
}

bool TaskScheduleController::canEdit() const {
    const std::optional<TaskItem> t = task();
    return t && controller()->canEditTask(*t);
}

// The key is the same text that saveSchedule() passes to performGuardedAction(); the two have to
// stay equal, or a waiting save would no longer block a second one.
std::optional<PendingOperation> TaskScheduleController::pendingOperation() const {
    if (!current())
        return std::nullopt;
    const QString key = QStringLiteral("schedule:") + taskId();
    for (const PendingOperation &op : controller()->pendingOperations()) {
        if (op.isAction() && op.resourceId() == key)
            return op;
    }
    return std::nullopt;
}

// Stricter than canEdit(): the task must also still belong to the owner seen when the operation
// started.
bool TaskScheduleController::_editable(const QString &ownerId) const {
    const std::optional<TaskItem> t = task();
    return t && t->userId() == ownerId && controller()->canEditTask(*t);
}

void TaskScheduleController::_setMessage(const QString &text) {
    if (current())
        m_message = text;
}

// Tells whether the error means that the task is gone (404) or forbidden (403). True comes back
// even when the holder is no longer current; just the report to the controller is left out then.
bool TaskScheduleController::_lostAccess(const Guard &g, const ZidurezException &e) {
    if (e.status() != 403 && e.status() != 404)
        return false;
    if (g.holds())
        controller()->invalidateFocusTaskAccess(taskId(), e.status() == 404);
    return true;
}

// `busy` is m_loading or m_saving, whichever the caller had set. Without a failure text an earlier
// message stays, which review() relies on. Callers test g.alive() first, because this touches
// members.
void TaskScheduleController::_endFailed(bool &busy, const std::optional<QString> &failure) {
    if (failure)
        _setMessage(*failure);
    busy = false;
    if (current())
        notifyListeners();
}

QString TaskScheduleController::_path() const {
    return QStringLiteral("/api/tasks/") + encodeUriComponent(taskId()) + QStringLiteral("/schedule");
}

void TaskScheduleController::controllerChanged() {
    // m_draft and m_base are left as they are. With m_loaded false, saveDraft(), saveSchedule()
    // and resolve() refuse, and the next successful load() replaces both.
    if (!current() || !canEdit()) {
        _resetForm();
        m_remote.reset();
        m_loaded = false;
    }
    notifyListeners();
}

QCoro::Task<Json> TaskScheduleController::_readRemote(TaskItem task) {
    const Guard g = guard();
    ZidurezController *c = controller();
    if (!c)
        throw ZidurezException(tr("Service unavailable."));
    // Demo data has no server, so the local task answers in the shape of a server reply and the
    // callers can compare both alike.
    if (isDemo(*c)) {
        const std::optional<TaskItem> local = findTask(*c, taskId());
        if (!local)
            throw ZidurezException(tr("Couldn't check the task version."));
        Json answer = scheduleOf(*local);
        answer["id"] = local->id();
        answer["userId"] = local->userId();
        answer["updatedAt"] = local->updatedAt() ? Json(*local->updatedAt()) : Json();
        co_return answer;
    }
    const std::shared_ptr<ZidurezApiClient> client = c->guardedApiClient();
    if (!client)
        throw ZidurezException(tr("Service unavailable."));
    const QString path = QStringLiteral("/api/tasks/") + encodeUriComponent(task.id());
    auto request = client->request(QStringLiteral("GET"), path);
    const Json reply = co_await std::move(request);
    const auto versionUnchecked = [] { return ZidurezException(tr("Couldn't check the task version.")); };
    // The right to edit or the owner may have changed during the request; a reply for the earlier
    // state must not serve as the current version.
    if (!g.holds() || !canEdit())
        throw versionUnchecked();
    const std::optional<TaskItem> local = this->task();
    if (!local || local->userId() != task.userId())
        throw versionUnchecked();
    // The reply has to name the same task and owner. contains() is asked too, because textAt()
    // turns a missing key into an empty text.
    if (textAt(reply, "id") != task.id() || !reply.contains("id") || textAt(reply, "userId") != task.userId() ||
        !reply.contains("userId"))
        throw versionUnchecked();
    const QString updatedAt = textAt(reply, "updatedAt");
    // saveSchedule() sends this stamp back as the expected version, so a missing or unreadable one
    // is refused here.
    if (updatedAt.isEmpty() || !DateTime::tryParse(updatedAt))
        throw versionUnchecked();
    co_return reply;
}

QCoro::Task<bool> TaskScheduleController::_recoverReceipts() {
    const Guard g = guard();
    const auto holds = [g]() {
        auto *self = static_cast<TaskScheduleController *>(g.holder());
        return g.holds() && self->canEdit();
    };
    auto run = recoverScheduleReceipts(QPointer<ZidurezController>(controller()), taskId(), holds);
    co_return co_await std::move(run);
}

// ---- load ----------------------------------------------------------------------------------------

QCoro::Task<bool> TaskScheduleController::load(std::optional<QString> initialDay) {
    const std::optional<TaskItem> start = task();
    if (!current() || !start || !canEdit() || m_loading || m_saving)
        co_return false;
    const Guard g = guard();
    const QPointer<ZidurezController> c(controller());
    const QString owner = start->userId();
    // m_loaded stays false until the end, which keeps saveDraft() and saveSchedule() out while the
    // form is being filled.
    m_loading = true;
    m_message.reset();
    m_loaded = false;
    notifyListeners();

    std::optional<QString> failure;
    try {
        // Receipts come before the draft is read: recovery clears the draft of a confirmed save,
        // and reading first would bring back a form that is already done with.
        auto recover = _recoverReceipts();
        const bool recovered = co_await std::move(recover);
        if (!g.alive())
            co_return false;
        if (!recovered)
            throw Stopped{};

        auto read = c->getEntityFormDraftOrThrow(kScheduleDraft, taskId());
        std::optional<Json> stored = co_await std::move(read);
        if (!g.alive())
            co_return false;
        if (!g.holds() || !_editable(owner))
            throw Stopped{};

        std::optional<Json> remote;
        // The server isn't asked while offline or while a task change is queued. A stored draft
        // can still be opened then, with a message that stays after the successful load.
        bool readFailed = c->offline() || taskOperationQueued(*c, taskId());
        if (!readFailed) {
            try {
                auto fetch = _readRemote(*task());
                remote = co_await std::move(fetch);
            } catch (const ZidurezException &e) {
                if (!g.alive())
                    co_return false;
                // Lost access ends the load even when a draft is stored; other read errors fall
                // back to that draft.
                if (_lostAccess(g, e))
                    throw Failed{tr("Couldn't read the schedule draft.")};
                readFailed = true;
            }
            if (!g.alive())
                co_return false;
        }
        if (readFailed) {
            if (!stored)
                throw Failed{tr("Couldn't read the schedule draft.")};
            _setMessage(tr("Go online and refresh before saving the schedule."));
        }
        if (!g.holds() || !_editable(owner))
            throw Stopped{};

        const std::optional<PendingOperation> pending = pendingOperation();
        // A save is waiting but its draft is gone, so the draft is rebuilt from the copy that
        // saveSchedule() put into the receipt. Without both halves of it there is nothing to show,
        // and the load fails.
        if (!stored && pending) {
            const Json receipt = pending->base().is_object() && pending->base().contains("receipt")
                                     ? pending->base()["receipt"]
                                     : Json();
            const Json *formDraft = objectAt(receipt, "formDraft");
            if (!formDraft || !objectAt(*formDraft, "fields") || !objectAt(*formDraft, "base"))
                throw Failed{tr("Review the pending action before changing the date.")};
            const Json record = *formDraft;
            auto restore = c->compareAndSaveEntityFormDraft(taskId(), record["base"], std::nullopt, record["fields"]);
            const bool restored = co_await std::move(restore);
            if (!g.alive())
                co_return false;
            // The same operation must still be waiting. If it was settled during the store, the
            // restored draft belongs to a save that is over.
            const std::optional<PendingOperation> now = pendingOperation();
            if (!g.holds() || !_editable(owner) || !now || now->id() != pending->id())
                throw Stopped{};
            if (!restored)
                throw Failed{tr("Couldn't recover the pending draft.")};
            stored = Json{{"fields", record["fields"]}, {"base", record["base"]}};
        }

        const Json *storedFields = stored ? objectAt(*stored, "fields") : nullptr;
        const Json *storedBase = stored ? objectAt(*stored, "base") : nullptr;
        if ((!storedFields || !storedBase) && !remote)
            throw Failed{tr("Couldn't read the schedule draft.")};
        const std::optional<Json> remoteSchedule = remote ? std::optional<Json>(scheduleOf(_remoteTask(*remote)))
                                                          : std::nullopt;
        // Each half falls back to the server on its own. The check above guarantees a remote
        // schedule whenever either half is missing, so the dereference holds.
        Json values = storedFields ? *storedFields : *remoteSchedule;
        const Json base = storedBase ? *storedBase : *remoteSchedule;

        // A proposed day applies to an untouched form; an existing draft or a waiting save takes
        // precedence and the day is ignored.
        if (initialDay && !stored && !pending) {
            // The other three values are filled in as valid, so the result depends on the day
            // alone.
            Json probe = Json::object();
            probe["dueDate"] = *initialDay;
            probe["dueTime"] = "";
            probe["dueTimeZone"] = "UTC";
            probe["calendarDurationMinutes"] = defaultMinutes;
            if (!valid(probe))
                throw Failed{tr("Choose a valid date.")};
            values["dueDate"] = *initialDay;
            const auto minutes = values.find("calendarDurationMinutes");
            values["durationText"] = minutes != values.end() && minutes->is_number_integer()
                                         ? QString::number(minutes->get<qint64>())
                                         : QString::number(defaultMinutes);
            // The proposal is stored as a draft before it is shown, so the form and the stored
            // draft start out equal.
            auto propose = c->compareAndSaveEntityFormDraft(taskId(), base, std::nullopt, values);
            const bool proposed = co_await std::move(propose);
            if (!g.alive())
                co_return false;
            if (!proposed)
                throw Failed{tr("Couldn't save the proposed date. Review the draft.")};
            if (!g.holds() || !_editable(owner))
                throw Stopped{};
            const Json record{{"fields", values}, {"base", base}};
            // A save that turned up during the store would now sit beside a draft it knows nothing
            // of, so the new draft is taken back and the load fails.
            if (pendingOperation()) {
                auto clear = c->clearScheduleDraftReceipt(taskId(), record);
                co_await std::move(clear);
                if (!g.alive())
                    co_return false;
                throw Failed{tr("The task changed. Reopen the form.")};
            }
            stored = record;
        }

        // Later saves hand m_draft over as the draft they expect to find stored, so it has to
        // mirror the stored record.
        m_draft = stored;
        m_base = base;
        _takeForm(values);
        m_loaded = true;
        m_loading = false;
        notifyListeners();
        co_return true;
    } catch (const Failed &f) {
        failure = f.message;
    } catch (const Stopped &) {
    } catch (...) {
        failure = tr("Couldn't read the schedule draft.");
    }
    // When the guard is no longer alive, even the busy flag must not be touched.
    if (!g.alive())
        co_return false;
    _endFailed(m_loading, failure);
    co_return false;
}

// ---- draft ---------------------------------------------------------------------------------------

QCoro::Task<bool> TaskScheduleController::saveDraft(QString dueDate, qint64 calendarDurationMinutes, QString durationText,
                                                    QString dueTime, QString dueTimeZone) {
    if (!canEdit() || !m_loaded || m_saving)
        co_return false;
    const Guard g = guard();
    // The form takes the values before the store, so it shows them even if storing fails.
    m_dueDate = dueDate;
    m_minutes = calendarDurationMinutes;
    m_durationText = durationText;
    m_dueTime = dueTime;
    m_dueTimeZone = dueTimeZone;
    notifyListeners();
    const Json fields = _draftFields();
    const Json base = m_base ? *m_base : Json::object();
    bool stored = false;
    try {
        auto save = controller()->saveEntityFormDraft(kScheduleDraft, taskId(), fields, base);
        stored = co_await std::move(save);
    } catch (...) {
        stored = false;
    }
    if (!g.alive())
        co_return false;
    // The form may have moved on during the store. If "3" was being stored while "30" was typed,
    // the finished store of "3" no longer matches and m_draft is left to the later call.
    if (stored && g.holds() && sameJson(_draftFields(), fields))
        m_draft = Json{{"fields", fields}, {"base", base}};
    if (!stored && g.holds()) {
        m_message = tr("Couldn't save the schedule draft.");
        notifyListeners();
    }
    co_return stored && canEdit();
}

// ---- save ----------------------------------------------------------------------------------------

namespace {

// Ends the controller's schedule mark of the task on every way out, once.
class ScheduleMark {
public:
    ScheduleMark(QPointer<ZidurezController> controller, QString taskId, qint64 epoch)
        : m_controller(std::move(controller)), m_taskId(std::move(taskId)), m_epoch(epoch) {}
    // Covers the early returns and exceptions of saveSchedule(), where no explicit end() runs.
    ~ScheduleMark() { end(); }
    ScheduleMark(const ScheduleMark &) = delete;
    ScheduleMark &operator=(const ScheduleMark &) = delete;
    // The flag is set first, so an explicit end() turns the destructor's call into a no-op.
    void end() {
        if (m_ended)
            return;
        m_ended = true;
        if (m_controller)
            m_controller->endTaskSchedule(m_taskId, m_epoch);
    }

private:
    QPointer<ZidurezController> m_controller;
    QString m_taskId;
    qint64 m_epoch;
    bool m_ended = false;
};

} // namespace

QCoro::Task<bool> TaskScheduleController::saveSchedule() {
    const std::optional<TaskItem> start = task();
    if (!canEdit() || !start || !m_loaded || m_loading || m_saving || pendingOperation())
        co_return false;
    const QPointer<ZidurezController> c(controller());
    // A receipt that is still queued belongs to an earlier save not yet worked off; sending
    // another one has to wait until recovery has consumed it.
    if (c->queue() && !c->queue()->scheduleReceipts(taskId()).empty()) {
        m_message = tr("Recover the saved confirmation before trying again.");
        notifyListeners();
        co_return false;
    }
    const std::optional<qint64> typed = parseDuration(m_durationText);
    // Text and number must agree. "45" with 45 passes; "45" with 30 or "4x" with any number is
    // refused, so what is sent is what the field shows.
    if (!valid(_fields()) || !typed || *typed != m_minutes) {
        m_message = invalidFormMessage();
        notifyListeners();
        co_return false;
    }
    // Comes after the other checks, and the mark is created right behind it, so no return lies
    // between a successful begin and the object that ends it.
    if (!c->beginTaskSchedule(*start)) {
        m_message = tr("Wait for or review this task's pending changes.");
        notifyListeners();
        co_return false;
    }
    ScheduleMark mark(c, taskId(), c->sessionEpoch());
    const Guard g = guard();
    m_saving = true;
    m_message.reset();
    notifyListeners();

    std::optional<QString> failure;
    try {
        const Json fields = _draftFields();
        const Json base = m_base ? *m_base : Json::object();
        const Json record{{"fields", fields}, {"base", base}};
        // Stores the form against the draft last known here; a refusal means the stored draft
        // changed elsewhere, and nothing is sent.
        auto store = c->compareAndSaveEntityFormDraft(taskId(), base, m_draft, fields);
        const bool stored = co_await std::move(store);
        if (!g.alive())
            co_return false;
        if (!stored)
            throw Failed{tr("The draft changed. Review it again.")};
        m_draft = record;

        auto read = _readRemote(*start);
        const Json remote = co_await std::move(read);
        if (!g.alive())
            co_return false;
        // An edit made during the read would otherwise leave the form showing values other than
        // those sent.
        if (!g.holds() || !canEdit() || !sameJson(_draftFields(), fields))
            throw Stopped{};
        // Compares schedules, not time stamps. If the title was changed on the server, updatedAt
        // differs but the save goes on; if the due date was changed there, it stops for a review.
        if (!sameJson(scheduleOf(_remoteTask(remote)), base))
            throw Failed{tr("The schedule changed. Review the current version.")};
        Json body = _fields();
        // Carries the version just read. The key is present, since _readRemote() refuses a reply
        // without it and the demo answer sets it.
        body["expectedUpdatedAt"] = remote["updatedAt"];

        if (isDemo(*c)) {
            c->repository().fixtureRepository()->updateFixtureSchedule(taskId(), body);
            if (!g.holds())
                throw Stopped{};
            auto discard = c->discardEntityFormDraft(kScheduleDraft, taskId());
            co_await std::move(discard);
            if (!g.alive())
                co_return false;
        } else {
            Json receipt = Json::object();
            receipt["ownerId"] = start->userId();
            receipt["taskId"] = taskId();
            // Holds both fields and base: recovery uses it to clear the matching draft, and load()
            // to rebuild a lost one.
            receipt["formDraft"] = record;
            auto send = c->performGuardedAction(QStringLiteral("schedule:") + taskId(), _path(), body,
                                                QStringLiteral("PUT"), receipt);
            co_await std::move(send);
            if (!g.alive())
                co_return false;
            if (!g.holds())
                throw Stopped{};
            if (taskWindow()) {
                // The confirmation stays with the main window's queue; the window's own draft of
                // this save is done with.
                auto clear = c->clearScheduleDraftReceipt(taskId(), record);
                co_await std::move(clear);
                if (!g.alive())
                    co_return false;
                if (g.holds())
                    m_draft.reset();
            }
            // Applies the confirmation just received, clears its draft and consumes the receipt,
            // by the same path as after a restart.
            auto recover = _recoverReceipts();
            const bool recovered = co_await std::move(recover);
            if (!g.alive())
                co_return false;
            if (!recovered)
                throw Stopped{};
        }
        // Ended explicitly so that the mark is gone before the refresh starts, not when the
        // coroutine finishes.
        mark.end();
        auto refresh = c->refresh();
        co_await std::move(refresh);
        if (!g.alive())
            co_return false;
        const bool ok = g.holds();
        m_saving = false;
        if (ok)
            notifyListeners();
        co_return ok;
    } catch (const Failed &f) {
        failure = f.message;
    } catch (const Stopped &) {
    } catch (const ZidurezException &e) {
        _lostAccess(g, e);
        // With an unknown outcome the request may have taken effect, so the message asks for a
        // check instead of reporting a failure.
        failure = e.outcomeUnknown() ? tr("Uncertain result. Check the schedule before trying again.") : e.message();
    } catch (...) {
        failure = tr("Couldn't save the schedule.");
    }
    // On this way out the destructor of the mark still ends it, as it holds its own pointer and
    // id.
    if (!g.alive())
        co_return false;
    mark.end();
    _endFailed(m_saving, failure);
    co_return false;
}

// ---- quick date writes ---------------------------------------------------------------------------

QCoro::Task<bool> TaskScheduleController::setDate(QString date) {
    auto run = _quickDate(std::move(date), false);
    co_return co_await std::move(run);
}

QCoro::Task<bool> TaskScheduleController::clearDate() {
    auto run = _quickDate(QString(), true);
    co_return co_await std::move(run);
}

// Writes the day past the form, as an ordinary task update with its own kind of draft. Clearing
// sends an empty text and skips the check, since valid() would refuse an empty day. Refusals come
// back as false without a message.
QCoro::Task<bool> TaskScheduleController::_quickDate(QString date, bool clear) {
    const std::optional<TaskItem> start = task();
    if (!canEdit() || !start || !start->dueDateKnown() || m_saving || pendingOperation())
        co_return false;
    if (!clear) {
        Json probe = Json::object();
        probe["dueDate"] = date;
        probe["dueTime"] = "";
        probe["dueTimeZone"] = defaultZone();
        probe["calendarDurationMinutes"] = defaultMinutes;
        if (!valid(probe))
            co_return false;
    }
    const Guard g = guard();
    const QPointer<ZidurezController> c(controller());
    const std::optional<QString> before = start->dueDate();
    const Json fields{{"dueDate", date}};
    const Json base{{"dueDate", before ? Json(*before) : Json()}};
    try {
        auto store = c->saveEntityFormDraft(kDateDraft, taskId(), fields, base);
        const bool stored = co_await std::move(store);
        if (!g.alive() || !stored)
            co_return false;
        const std::optional<TaskItem> now = task();
        // The date must still be the one recorded as base. If it went from the 10th to the 11th
        // during the store, the update is dropped.
        if (!now || !c->canEditTask(*now) || now->userId() != start->userId() || now->dueDate() != before)
            co_return false;
        auto update = c->updateTask(*now, TaskPatch(Json{{"dueDate", date}}));
        const bool ok = co_await std::move(update);
        if (!g.alive())
            co_return false;
        // The draft is discarded here when there is no API client; with one it stays stored after
        // the update.
        if (ok && g.holds() && !c->guardedApiClient()) {
            auto discard = c->discardEntityFormDraft(kDateDraft, taskId());
            co_await std::move(discard);
        }
        co_return ok;
    } catch (...) {
        co_return false;
    }
}

// ---- review --------------------------------------------------------------------------------------

QCoro::Task<bool> TaskScheduleController::review() {
    if (!canEdit() || !task() || m_loading || m_saving)
        co_return false;
    const Guard g = guard();
    const QPointer<ZidurezController> c(controller());
    const TaskItem start = *task();
    m_loading = true;
    // Without a reviewed version resolve() refuses, so a failed review can't be resolved against
    // an older one.
    m_remote.reset();
    notifyListeners();
    try {
        auto read = c->getEntityFormDraftOrThrow(kScheduleDraft, taskId());
        const std::optional<Json> stored = co_await std::move(read);
        if (!g.alive())
            co_return false;
        if (!canEdit())
            throw Stopped{};
        auto fetch = _readRemote(start);
        const Json remote = co_await std::move(fetch);
        if (!g.alive())
            co_return false;
        if (!canEdit())
            throw Stopped{};
        // The draft and the server version are set together, as the pair that resolve() later
        // checks for changes.
        m_reviewedDraft = stored;
        m_remote = remote;
        m_loading = false;
        notifyListeners();
        co_return true;
    } catch (const Stopped &) {
    } catch (const ZidurezException &e) {
        _lostAccess(g, e);
        if (g.alive())
            _setMessage(e.message());
    } catch (...) {
        if (g.alive())
            _setMessage(tr("Couldn't review the schedule."));
    }
    if (!g.alive())
        co_return false;
    // No text is passed, because the handlers above have already set the message.
    _endFailed(m_loading, std::nullopt);
    co_return false;
}

QCoro::Task<bool> TaskScheduleController::resolve(QString expectedUpdatedAt, QString choice) {
    const std::optional<TaskItem> start = task();
    const std::optional<PendingOperation> pending = pendingOperation();
    const bool reapply = choice == QLatin1String("reapply");
    // The caller names the version that was on screen; it has to be the reviewed one. Just
    // "reapply" and "reload" are accepted as choices.
    if (!canEdit() || !start || !m_loaded || !m_remote || textAt(*m_remote, "updatedAt") != expectedUpdatedAt ||
        !m_remote->contains("updatedAt") || !(reapply || choice == QLatin1String("reload")) || m_saving)
        co_return false;
    const Guard g = guard();
    const QPointer<ZidurezController> c(controller());
    // True when there was no waiting save and still is none, or when it is the same one. `pending`
    // is read only after both are known to exist.
    const auto samePending = [&] {
        const std::optional<PendingOperation> now = pendingOperation();
        return now.has_value() == pending.has_value() && (!now || now->id() == pending->id());
    };
    m_saving = true;
    notifyListeners();
    std::optional<QString> failure;
    try {
        // Read again, because the task may have changed between the review and the choice; an
        // updatedAt other than the reviewed one calls for a new review.
        auto fetch = _readRemote(*start);
        const Json fresh = co_await std::move(fetch);
        if (!g.alive())
            co_return false;
        if (!canEdit() || textAt(fresh, "updatedAt") != expectedUpdatedAt || !samePending())
            throw Failed{tr("The schedule changed. Review it again.")};
        const Json serverSchedule = scheduleOf(_remoteTask(fresh));

        if (reapply) {
            const Json fields = _draftFields();
            const Json *reviewedFields = m_reviewedDraft ? objectAt(*m_reviewedDraft, "fields") : nullptr;
            // The form has to equal the draft as reviewed, so edits made since then aren't sent
            // unseen.
            if (!reviewedFields || !sameJson(*reviewedFields, fields))
                throw Failed{tr("The draft changed. Review it again.")};
            // Keeps the fields and moves them to a new base. With a base of the 10th, a draft of
            // the 12th and a server at the 11th, the record becomes the 12th on the 11th, and
            // saveSchedule() then finds its base unchanged.
            auto store = c->compareAndSaveEntityFormDraft(taskId(), serverSchedule, m_reviewedDraft, fields);
            const bool stored = co_await std::move(store);
            if (!g.alive())
                co_return false;
            if (!stored)
                throw Failed{tr("The draft changed. Review it again.")};
            m_draft = Json{{"fields", fields}, {"base", serverSchedule}};
            if (!canEdit() || !samePending())
                throw Stopped{};
        }
        // The old save has to be settled first, since saveSchedule() refuses while one is waiting.
        if (pending) {
            const std::shared_ptr<DurableQueue> queue = c->queue();
            if (!queue)
                throw StateError(QStringLiteral("no queue"));
            auto settle = queue->resolveAction(pending->id(), true);
            co_await std::move(settle);
            if (!g.alive())
                co_return false;
            if (!g.holds())
                throw Stopped{};
            c->notifyListeners();
        }
        m_base = serverSchedule;
        if (!reapply) {
            // Reloading gives up the draft as reviewed and fills the form from the server's
            // schedule.
            if (m_reviewedDraft) {
                auto clear = c->clearScheduleDraftReceipt(taskId(), m_reviewedDraft);
                co_await std::move(clear);
                if (!g.alive())
                    co_return false;
            }
            m_draft.reset();
            Json values = serverSchedule;
            values["durationText"] = QString::number(serverSchedule["calendarDurationMinutes"].get<qint64>());
            _takeForm(values);
        }
        m_remote.reset();
        // Must be cleared before saveSchedule(), which refuses while a save is marked as running.
        m_saving = false;
        if (current())
            notifyListeners();
        if (!reapply)
            co_return true;
        // The result of reapplying is that of the save, which makes its own checks and sets its
        // own message.
        auto save = saveSchedule();
        co_return co_await std::move(save);
    } catch (const Failed &f) {
        failure = f.message;
    } catch (const Stopped &) {
    } catch (const ZidurezException &e) {
        _lostAccess(g, e);
        failure = e.message();
    } catch (...) {
        failure = tr("Couldn't confirm the review.");
    }
    if (!g.alive())
        co_return false;
    _endFailed(m_saving, failure);
    co_return false;
}

QCoro::Task<bool> TaskScheduleController::archiveReview() {
    const std::optional<PendingOperation> pending = pendingOperation();
    const QPointer<ZidurezController> c(controller());
    // An operation that is being sent can't be archived.
    if (!current() || !pending || !c->queue() || m_saving || pending->phase() == PendingPhase::sending)
        co_return false;
    const Guard g = guard();
    const std::shared_ptr<DurableQueue> queue = c->queue();
    m_saving = true;
    notifyListeners();
    try {
        auto archive = queue->archiveScheduleAction(pending->id(), taskId());
        co_await std::move(archive);
        if (!g.alive())
            co_return false;
        // Success also needs the queue to be the one archived into; a queue replaced meanwhile
        // gives false without a message.
        const bool ok = g.holds() && c->queue() == queue;
        if (ok)
            c->notifyListeners();
        m_saving = false;
        if (current())
            notifyListeners();
        co_return ok;
    } catch (...) {
    }
    if (!g.alive())
        co_return false;
    _endFailed(m_saving, tr("Couldn't archive the local review."));
    co_return false;
}

} // namespace zidurez
