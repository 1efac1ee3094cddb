/*
 * Edits one id list of a task, its tags or its assignees, as a locally stored draft that is later
 * written to the task. load fetches the candidates and reads the draft into m_selection (the
 * choice) and m_base (the task's list when the choice began); saveDraft and save refuse until it
 * has succeeded. save writes only while the task still holds m_base, so a change made elsewhere is
 * not overwritten. These methods are coroutines: after each wait they check the guard before
 * touching members, then check again that the task, the rights and the scope still hold.
 */
#include "app/state/task_tools/drafted_selection.h"

#include "app/core/errors.h"
#include "app/data/repository.h"
#include "app/data/zidurez_exception.h"
#include "app/models/json_read.h"
#include "app/models/task_draft.h"
#include "app/state/controller/zidurez_controller.h"

#include <QSet>

namespace zidurez {

namespace {

// The list of `field` in the draft's `part` when it is a list; a list holding anything but texts is
// unreadable.
std::optional<QStringList> draftList(const std::optional<Json> &draft, const char *part, const QString &field) {
    if (!draft || !draft->is_object())
        return std::nullopt;
    const Json *map = jsonread::objectIfObject(*draft, part);
    if (!map)
        return std::nullopt;
    const auto value = map->find(toStdString(field));
    if (value == map->end() || !value->is_array())
        return std::nullopt;
    QStringList ids;
    for (const Json &id : *value) {
        // The exception lands in load's catch, so an unreadable draft fails the load, whereas a
        // missing list makes load fall back to the task's own ids.
        if (!id.is_string())
            throw FormatError(QStringLiteral("draft list"));
        ids << jsonString(id);
    }
    return ids;
}

} // namespace

// An empty list is a valid choice, since it clears the field. A repeated or empty id refuses the
// whole list, and without `maxIds` the length is not limited.
bool validChoice(const QStringList &ids, std::optional<int> maxIds) {
    if (maxIds && ids.size() > *maxIds)
        return false;
    QSet<QString> seen;
    for (const QString &id : ids) {
        if (id.isEmpty() || seen.contains(id))
            return false;
        seen.insert(id);
    }
    return true;
}

DraftedSelection::DraftedSelection(ZidurezController *controller, QString taskId, QString kind, QString field)
    : TaskToolHolder(controller, std::move(taskId)), m_kind(std::move(kind)), m_field(std::move(field)) {}

// Runs once the selection and base are set, and its result becomes the result of load.
QCoro::Task<bool> DraftedSelection::_afterLoad() { co_return true; }

// Returns a copy, which callers keep across waits as a snapshot to compare with. Once load has
// recorded the owner, a task with the same id but another owner is not found.
std::optional<TaskItem> DraftedSelection::_task() const {
    if (!controller())
        return std::nullopt;
    for (const TaskItem &task : controller()->tasks()) {
        if (task.id() == taskId() && (!m_taskOwner || task.userId() == *m_taskOwner))
            return task;
    }
    return std::nullopt;
}

// Every field name other than "tagIds" selects the assignees.
const QStringList &DraftedSelection::_taskList(const TaskItem &task) const {
    return m_field == u"tagIds" ? task.tagIds() : task.assigneeUserIds();
}

bool DraftedSelection::_editable() const {
    if (!_current())
        return false;
    const std::optional<TaskItem> task = _task();
    return task && _right(*task);
}

bool DraftedSelection::_demo() const {
    return controller() && !_hasGuardedClient() && controller()->repository().fixtureRepository();
}

bool DraftedSelection::_hasGuardedClient() const {
    return controller() && controller()->guardedApiClient() != nullptr;
}

void DraftedSelection::_notifyIfCurrent() {
    if (_current())
        notifyListeners();
}

// Candidates are fetched for the task's group and sprint, so a move to another of either during a
// wait makes the fetched list unusable.
bool DraftedSelection::_sameScope(const std::optional<QString> &groupId, const std::optional<QString> &sprintId) const {
    if (!_current())
        return false;
    const std::optional<TaskItem> task = _task();
    return task && _right(*task) && task->groupId() == groupId && task->sprintId() == sprintId;
}

// The base is stored beside the choice so that a later load can still tell which list the choice
// started from.
QCoro::Task<bool> DraftedSelection::_storeDraft(QStringList fields, QStringList base) {
    if (!controller())
        co_return false;
    Json fieldMap = Json::object();
    fieldMap[toStdString(m_field)] = jsonread::textList(fields);
    Json baseMap = Json::object();
    baseMap[toStdString(m_field)] = jsonread::textList(base);
    auto store = controller()->saveEntityFormDraft(m_kind, taskId(), std::move(fieldMap), std::move(baseMap));
    const bool stored = co_await std::move(store);
    co_return stored;
}

QCoro::Task<bool> DraftedSelection::load() {
    const Guard g = guard();
    if (!_current() || m_loading || m_saving)
        co_return false;
    const std::optional<TaskItem> start = _task();
    if (!start || !_right(*start))
        co_return false;
    const std::optional<QString> groupId = start->groupId();
    const std::optional<QString> sprintId = start->sprintId();
    m_taskOwner = start->userId();
    m_loading = true;
    m_error.reset();
    // Stays false until both lists are set, which keeps saveDraft and save from working on the
    // previous selection.
    m_loaded = false;
    _beginLoad();
    _notify();
    try {
        auto fetch = _fetch();
        co_await std::move(fetch);
        // With a dead guard the coroutine leaves without touching any member, not even m_loading.
        if (!g.alive())
            co_return false;
        if (!_sameScope(groupId, sprintId)) {
            _endLoad();
            co_return false;
        }
        auto read = controller()->getEntityFormDraftOrThrow(m_kind, taskId());
        const std::optional<Json> draft = co_await std::move(read);
        if (!g.alive())
            co_return false;
        if (!_sameScope(groupId, sprintId)) {
            _endLoad();
            co_return false;
        }
        _adoptFetched(*_task());
        // Taken from the snapshot made before the waits. If the task's list changed meanwhile and
        // the draft has no base, save will see the difference and refuse.
        const QStringList own = _taskList(*start);
        // For a task holding [a] and a draft with fields [a, b] and base [a], the selection
        // becomes [a, b] and the base [a]. Without a draft both are [a].
        m_selection = draftList(draft, "fields", m_field).value_or(own);
        m_base = draftList(draft, "base", m_field).value_or(own);
        m_loaded = true;
        auto after = _afterLoad();
        const bool ok = co_await std::move(after);
        if (!g.alive())
            co_return false;
        _endLoad();
        co_return ok;
    } catch (...) {
        if (!g.alive())
            co_return false;
        _recordFailure(Phase::load, std::current_exception());
    }
    _endLoad();
    co_return false;
}

QCoro::Task<bool> DraftedSelection::saveDraft(QStringList ids) {
    const Guard g = guard();
    if (!_editable() || !m_loaded || m_saving || !validChoice(ids, _maxIds()))
        co_return false;
    // The choice is shown before it is stored and stays selected if storing fails; m_base is left
    // alone because the task itself has not changed.
    m_selection = ids;
    _notify();
    auto store = _storeDraft(ids, m_base);
    const bool stored = co_await std::move(store);
    if (!g.alive())
        co_return false;
    if (!stored) {
        if (_current()) {
            m_error = tr("Couldn't save the local draft.");
            _notify();
        }
        co_return false;
    }
    co_return _editable();
}

// Rethrowing is how the stored exception's type is recovered. The pointer given to _failed refers
// to the exception being handled and must not be kept after the call.
void DraftedSelection::_recordFailure(Phase phase, std::exception_ptr error) {
    if (!_current())
        return;
    try {
        std::rethrow_exception(error);
    } catch (const ZidurezException &e) {
        _failed(phase, &e);
    } catch (...) {
        _failed(phase, nullptr);
    }
}

void DraftedSelection::_endLoad() {
    m_loading = false;
    _notifyIfCurrent();
}

// The guard is checked first because m_saving may be touched only while it is alive.
void DraftedSelection::_endSave(const Guard &g) {
    if (!g.alive())
        return;
    m_saving = false;
    _notifyIfCurrent();
}

QCoro::Task<bool> DraftedSelection::save() {
    const Guard g = guard();
    const std::optional<TaskItem> start = _task();
    if (!_editable() || !start || !m_loaded || m_loading || m_saving)
        co_return false;
    // The write replaces the whole list. With base [a], choice [a, b] and a task that now holds
    // [a, c], it would drop c, so the save stops here. The comparison is sensitive to order.
    if (_taskList(*start) != m_base) {
        m_error = _text(Text::baseChanged);
        _notify();
        co_return false;
    }
    // Copies are needed because the members can change during the waits; the check before the
    // write compares against them.
    const QStringList chosen = m_selection;
    const QStringList started = m_base;
    const std::optional<QString> groupId = start->groupId();
    const std::optional<QString> sprintId = start->sprintId();
    const QString owner = start->userId();
    m_saving = true;
    _notify();
    try {
        // Storing the draft first keeps the choice if the fetch or the write fails afterwards.
        auto store = _storeDraft(chosen, started);
        const bool stored = co_await std::move(store);
        if (!g.alive())
            co_return false;
        if (!stored) {
            _endSave(g);
            co_return false;
        }
        auto fetch = _fetch();
        co_await std::move(fetch);
        if (!g.alive())
            co_return false;
        if (!_editable() || !_sameScope(groupId, sprintId)) {
            _endSave(g);
            co_return false;
        }
        _adoptFetched(*_task());
        const QStringList fresh = _fetchedIds();
        // One chosen id missing from the fresh candidates refuses the whole save: [a, b] against
        // [a, c] writes nothing, not even a.
        for (const QString &id : chosen) {
            if (!fresh.contains(id)) {
                m_error = _text(Text::unavailable);
                _endSave(g);
                co_return false;
            }
        }
        const std::optional<TaskItem> live = _task();
        // Last check before the write: the owner, the task's list and the selection must all be as
        // they were when the save began. Otherwise it ends without a write and without a new error
        // text.
        if (!live || !_editable() || live->userId() != owner || _taskList(*live) != started || m_selection != chosen) {
            _endSave(g);
            co_return false;
        }
        Json fields = Json::object();
        fields[toStdString(m_field)] = jsonread::textList(chosen);
        auto write = controller()->updateTask(*live, TaskPatch(std::move(fields)));
        const bool ok = co_await std::move(write);
        if (!g.alive())
            co_return false;
        const bool current = _current();
        if (!ok && current) {
            // The controller's own message is preferred, with the general text used when it is
            // absent or empty.
            const std::optional<QString> &message = controller()->errorMessage();
            m_error = message && !message->isEmpty() ? *message : _text(Text::writeFailed);
        }
        // With a server the queue carries the draft with the write and drops it once acknowledged.
        // A task window's write is carried by its main window's queue, which never sees the window's
        // own draft: kept, its old base would refuse every later change of this task.
        if (ok && current && (!_hasGuardedClient() || taskWindow())) {
            auto discard = controller()->discardEntityFormDraft(m_kind, taskId());
            co_await std::move(discard);
            if (!g.alive())
                co_return false;
            // The accepted write is the new starting point of the next change.
            if (_current()) {
                m_selection = chosen;
                m_base = chosen;
            }
        }
        _endSave(g);
        // An accepted write still reports false if this selection stopped being current during the
        // wait.
        co_return ok && _current();
    } catch (...) {
        if (!g.alive())
            co_return false;
        _recordFailure(Phase::save, std::current_exception());
    }
    _endSave(g);
    co_return false;
}

QCoro::Task<bool> DraftedSelection::discardDraft() {
    const Guard g = guard();
    if (!_editable())
        co_return false;
    auto discard = controller()->discardEntityFormDraft(m_kind, taskId());
    const bool done = co_await std::move(discard);
    if (!g.alive())
        co_return false;
    // Choice and base both return to the task's present list, so the next change starts from what
    // the task holds now. If the discard fails, both stay as they are.
    if (done && _current()) {
        if (const std::optional<TaskItem> task = _task()) {
            m_selection = _taskList(*task);
            m_base = m_selection;
            _notify();
        }
    }
    co_return done;
}

void DraftedSelection::controllerChanged() {
    if (disposed())
        return;
    const std::optional<TaskItem> task = _current() ? _task() : std::nullopt;
    // When the task is gone or the right to edit it is lost, clearing m_loaded blocks saveDraft
    // and save until load succeeds again. Listeners are notified in either case, since the task
    // itself may have changed.
    if (!task || !_right(*task)) {
        _clearCandidates();
        m_selection.clear();
        m_loaded = false;
    }
    _notify();
}

} // namespace zidurez
