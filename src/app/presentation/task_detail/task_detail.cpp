/*
 * Shows one task and turns each control on its page into a write through the controller. The id
 * the detail is bound to selects the schedule and repeat-rule tools, and both are rebuilt when
 * that id resolves to another. Controller and tool notifications lead to one refresh, while the
 * actions look the task up again instead of trusting the copy given at construction. Flags for
 * saves in progress and content not yet stored decide whether the tab or dialog around the detail
 * may close. Actions that wait hold a weak pointer to the detail, because it can be destroyed
 * before they resume.
 */
#include "app/presentation/task_detail/task_detail.h"

#include "app/editor/editor_chrome.h"
#include "app/editor/editor_keyboard_box.h"

#include "app/core/detach.h"
#include "app/core/secure_random.h"
#include "app/models/task_draft.h"
#include "app/models/workflow_ref.h"
#include "app/presentation/documents/document_reader.h"
#include "app/presentation/forms/task_form.h"
#include "app/presentation/documents/rich_content.h"
#include "app/presentation/settings/settings_screen.h"
#include "app/presentation/task_detail/subtasks_editor.h"
#include "app/presentation/task_detail/workflow_toggle.h"
#include "app/presentation/flow/workflow_entry_actions.h"
#include "app/presentation/task_tools/task_context_menu.h"
#include "app/presentation/task_tools/task_date_picker.h"
#include "app/presentation/task_tools/task_schedule_dialog.h"
#include "app/presentation/task_tools/task_status_button.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/presentation/zidurez_app/tab_navigator.h"
#include "app/editor/resource_editor.h"
#include "app/state/task_tools/task_recurrence.h"
#include "app/state/task_tools/task_schedule.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/taskwindow/task_window_mirror.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_toast.h"
#include "app/ui/mv_tokens.h"

#include <QKeyEvent>
#include <QRegularExpression>

#include <algorithm>

namespace zidurez {

namespace {

// A missing value and an empty string count as equal, so choosing "none" for a field that is
// already null causes no write.
bool sameText(const std::optional<QString> &a, const QString &b) { return a.value_or(QString()) == b; }

// An empty choice becomes JSON null in the patch, not an empty string: "" gives null, "g1" gives
// "g1".
Json detailTextOrNull(const QString &value) { return value.isEmpty() ? Json(nullptr) : Json(value.toStdString()); }

} // namespace

// The tools are bound before the page is built, and the first refresh comes last because it needs
// both.
TaskDetail::TaskDetail(TaskItem task, ZidurezController *controller, Options options, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_task(std::move(task)), m_options(std::move(options)) {
    setObjectName(QStringLiteral("task-detail"));
    m_boundId = m_controller ? m_controller->resolveTaskId(m_task.id()) : m_task.id();
    // A task that is still being created has no server copy to load yet; a task window always loads.
    const bool load = !m_controller || inTaskWindow() || !m_controller->isTaskCreatePending(m_boundId);
    _bind(load);
    if (m_controller)
        connect(m_controller.data(), &ZidurezController::changed, this, [this] {
            // The id is checked first, so that the refresh already reads tools bound to the
            // current id.
            _idChanged();
            _refresh();
        });
    if (m_options.guard) {
        // The guard may outlive this detail: it then lets the tab go.
        QPointer<TaskDetail> weak(this);
        m_options.guard->canClose = [weak] { return !weak || weak->canLeave(); };
        // Both draft hooks answer false once the detail or its content editor is gone, so a guard
        // that is still held sees no draft to wait for.
        m_options.guard->strandedDraft = [weak] { return weak && weak->m_contentEditor && weak->m_contentEditor->strandedDraft(); };
        m_options.guard->unsentDraft = [weak] { return weak && weak->m_contentEditor && weak->m_contentEditor->holdsUnsentDraft(); };
        // The hooks are installed once; after this the detail keeps no reference to the guard.
        m_options.guard = nullptr;
    }
    _buildPage();
    _refresh();
}

// Connections and the event filter are taken down before the tools are disposed, so no
// notification reaches a half-destroyed page.
TaskDetail::~TaskDetail() {
    if (m_toolbarSlot) m_toolbarSlot->dispose();
    if (m_controller) disconnect(m_controller.data(), nullptr, this, nullptr);
    if (m_route) m_route->removeEventFilter(this);
    _unbind();
}

bool TaskDetail::inTaskWindow() const { return m_controller && m_controller->isTaskWindow(); }

// Null outside a task window, which is how the other methods choose between relaying to the main
// window and acting here.
TaskWindowMirror *TaskDetail::_mirror() const { return qobject_cast<TaskWindowMirror *>(m_controller.data()); }

// Looks the task up in the controller's list under its resolved id. It is empty without a
// controller, without a signed-in user, or once the task has left the list. A value therefore also
// proves that m_controller was set, and callers rely on this when they use the controller without
// checking it again.
std::optional<TaskItem> TaskDetail::shownTask() const {
    if (!m_controller || !m_controller->user()) return std::nullopt;
    const QString id = m_controller->resolveTaskId(m_task.id());
    for (const TaskItem &task : m_controller->tasks())
        if (task.id() == id) return task;
    return std::nullopt;
}

// Takes the newest listed copy with the same id, so that a write starts from the present task and
// not from one captured before a wait. If the task is no longer listed, the captured copy is used.
TaskItem TaskDetail::_current(const TaskItem &captured) const {
    if (m_controller)
        for (const TaskItem &task : m_controller->tasks())
            if (task.id() == captured.id()) return task;
    return captured;
}

// ---- binding ------------------------------------------------------------------------------------

void TaskDetail::_bind(bool load) {
    ++m_bindCount;
    m_schedule = new TaskScheduleController(m_controller, m_boundId, this);
    connect(m_schedule, &TaskToolHolder::changed, this, &TaskDetail::_refresh);
    m_recurrence = new TaskRecurrenceController(m_controller, m_boundId, this);
    connect(m_recurrence, &TaskToolHolder::changed, this, &TaskDetail::_refresh);
    if (load) {
        detach(m_schedule->load());
        detach(m_recurrence->load());
    }
}

// Works for tools that are null, so the destructor can call it in any state. Each tool is
// disconnected before it is disposed, so nothing it emits while ending reaches _refresh, and
// deleteLater lets a handler of the tool that is still running finish first.
void TaskDetail::_unbind() {
    for (TaskToolHolder *holder : {static_cast<TaskToolHolder *>(m_recurrence), static_cast<TaskToolHolder *>(m_schedule)}) {
        if (!holder) continue;
        disconnect(holder, nullptr, this, nullptr);
        holder->dispose();
        holder->deleteLater();
    }
    m_recurrence = nullptr;
    m_schedule = nullptr;
}

// When the resolved id differs from the bound one, the tools still point at the old id and have to
// be replaced. The new ones load at once, even if the constructor skipped loading because the task
// was still being created.
void TaskDetail::_idChanged() {
    if (!m_controller) return;
    const QString id = m_controller->resolveTaskId(m_task.id());
    if (id == m_boundId) return;
    m_boundId = id;
    _unbind();
    _bind(true);
}

// ---- leave guard ---------------------------------------------------------------------------------

bool TaskDetail::busy() const {
    if (m_assigneesBusy || m_tagsBusy || (m_schedule && m_schedule->saving()) || m_dateSaving || m_recurrenceSaving)
        return true;
    if (m_recurrenceDraftFailed) return m_recurrence && m_recurrence->canEdit();
    return false;
}

// The answer behind both the tab guard and the dialog's event filter. A running save or unstored
// content refuses at once. A failed repeat rule refuses only while it can be edited: if the right
// to edit is lost, retrying is no longer possible and the detail is let go.
bool TaskDetail::canLeave() const {
    if (m_assigneesBusy || m_tagsBusy || (m_schedule && m_schedule->saving()) || m_dateSaving || m_recurrenceSaving
        || m_contentUnpersisted)
        return false;
    // A repeat rule that was not kept on this device holds the detail while it can still be edited.
    if (m_recurrenceDraftFailed) return !(m_recurrence && m_recurrence->canEdit());
    return true;
}

// m_contentEdited is set the first time content is unstored and is not cleared here when the value
// returns to false, so it records that an edit took place. An unchanged value causes no refresh.
void TaskDetail::setContentUnpersisted(bool value) {
    if (value && !m_contentEdited) m_contentEdited = true;
    if (m_contentUnpersisted == value) return;
    m_contentUnpersisted = value;
    _refresh();
}

void TaskDetail::setAssigneesBusy(bool busy) {
    if (m_assigneesBusy == busy) return;
    m_assigneesBusy = busy;
    _refresh();
}

void TaskDetail::setTagsBusy(bool busy) {
    if (m_tagsBusy == busy) return;
    m_tagsBusy = busy;
    _refresh();
}

// Moves the event filter to the route that now encloses the detail. It runs on every show, since
// the detail may have been placed elsewhere meanwhile; the old route loses its filter so that it
// is not held back by a detail it no longer contains.
void TaskDetail::_watchRoute() {
    QWidget *route = mvEnclosingRoute<MvRouteBarrier>(this);
    if (route == m_route) return;
    if (m_route) m_route->removeEventFilter(this);
    m_route = route;
    if (m_route) m_route->installEventFilter(this);
}

// 55 percent of the window height, kept within 320 to 640: a window of 800 gives 440, one of 500
// gives 275 and so 320, one of 1200 gives 660 and so 640.
int TaskDetail::inlineWebEditorHeight(int windowHeight) { return std::clamp(int(windowHeight * 0.55), 320, 640); }

void TaskDetail::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (m_editorBox) m_editorBox->setHeight(inlineWebEditorHeight(window()->height()));
}

void TaskDetail::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    _watchRoute();
}

// Returning true swallows the event before the route sees it. Only Escape and mouse presses and
// releases are held; other events pass, and once canLeave is true nothing is held.
bool TaskDetail::eventFilter(QObject *watched, QEvent *event) {
    // The pop guard: while the detail may not be left, neither Escape nor a tap outside closes its
    // dialog.
    if (watched == m_route && !canLeave()) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            // Waiting cannot store a draft that can no longer be saved: the guard says what to do.
            if (m_contentEditor && m_contentEditor->strandedDraft())
                m_contentEditor->closeGuard()->attempt(qobject_cast<MvRouteBarrier *>(m_route.data()));
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Pending text edits are flushed first, while the detail still exists. Then exactly one way out is
// taken: the host's own callback, else the enclosing dialog route, else the closeRequested signal
// for a parent that is neither.
void TaskDetail::close() {
    _flushTexts();
    if (m_options.close) {
        m_options.close();
        return;
    }
    auto *route = qobject_cast<MvRouteBarrier *>(m_route.data());
    // m_route is set when the detail is shown, so a detail closed before that looks for its route
    // here.
    if (!route) route = mvEnclosingRoute<MvRouteBarrier>(this);
    if (route) {
        // Asked like the reader's close: content not yet stored on this device is flushed first,
        // and a draft that can no longer be stored keeps the detail, with a toast that says how to
        // let it go (the card of a task that left the workspace closes through here too).
        if (m_contentEditor) m_contentEditor->closeGuard()->attempt(route);
        else route->pop();
        return;
    }
    emit closeRequested();
}

// ---- values the page computes -------------------------------------------------------------------

bool TaskDetail::statusSaving() const {
    return m_controller && m_controller->pendingTaskWrites().contains(m_boundId);
}

bool TaskDetail::statusUncertain() const {
    return m_controller && m_controller->uncertainTaskWrites().contains(m_boundId);
}

// A task window may edit only the one task it mirrors, and only with the capability the mirror
// reports; elsewhere the controller decides for the listed task. A task that is no longer shown is
// never editable.
bool TaskDetail::canEdit() const {
    const std::optional<TaskItem> task = shownTask();
    if (!task) return false;
    if (TaskWindowMirror *mirror = _mirror()) return task->id() == mirror->taskId() && mirror->_cap(QStringLiteral("edit"));
    return m_controller->canEditTask(*task);
}

bool TaskDetail::canTrash() const {
    const std::optional<TaskItem> task = shownTask();
    if (!task) return false;
    if (TaskWindowMirror *mirror = _mirror()) return task->id() == mirror->taskId() && mirror->_cap(QStringLiteral("trash"));
    return m_controller->canTrashTask(*task);
}

// Workflow entries can have other types, so the type is compared as well as the id.
bool TaskDetail::inFlow() const {
    if (!m_controller) return false;
    for (const WorkflowItem &item : m_controller->workflowItems())
        if (item.workflowType() == QLatin1String("task") && item.id() == m_boundId) return true;
    return false;
}

// An empty list and no list differ: sprintOptions reads no list as no restriction, and an empty
// list as nothing to offer but the current sprint.
std::optional<QStringList> TaskDetail::sprintChoices() const {
    const std::optional<TaskItem> task = shownTask();
    if (!task) return QStringList();
    return m_controller->taskSprintChoices(*task);
}

std::vector<Sprint> TaskDetail::groupSprints() const {
    const std::optional<TaskItem> task = shownTask();
    if (!task) return {};
    return sprintOptions(m_controller->sprints(), task->groupId(), sprintChoices(), task->sprintId());
}

// Keeps the order of `sprints`. The group is tested first, so a current sprint from another group
// is dropped, while one of the same group stays even if it is not among the choices. With choices
// {s1} and current sprint s3, a group holding s1, s2 and s3 yields s1 and s3. A task without a
// group has no sprints.
std::vector<Sprint> TaskDetail::sprintOptions(const std::vector<Sprint> &sprints, const std::optional<QString> &groupId,
                                              const std::optional<QStringList> &choices,
                                              const std::optional<QString> &currentSprint) {
    if (!groupId) return {};
    std::vector<Sprint> out;
    for (const Sprint &sprint : sprints) {
        if (sprint.groupId() != *groupId) continue;
        if (choices && !choices->contains(sprint.id()) && !sameText(currentSprint, sprint.id())) continue;
        out.push_back(sprint);
    }
    return out;
}

bool TaskDetail::contentSectionShown() const { return canEdit() && !statusSaving() && !statusUncertain(); }

// Reads hexadecimal text with or without '#'. Only the low 24 bits count and the colour is always
// opaque, so "#80FF0000" gives plain red, FF0000. Missing, empty or unreadable text gives the
// fallback.
QColor TaskDetail::groupColor(const std::optional<QString> &color) {
    const QColor fallback = QColor::fromRgb(0x5B4BD6);
    if (!color) return fallback;
    QString text = *color;
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    if (hash >= 0) text.remove(hash, 1);
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 16);
    if (!ok || text.isEmpty()) return fallback;
    return QColor::fromRgb(QRgb(0xFF000000u | (value & 0xFFFFFFu)));
}

// One tag-like piece is enough: "<b>x</b>" matches, while "1 < 2" and "<>" do not, as at least one
// character must stand between the brackets.
bool TaskDetail::isHtmlDescription(const std::optional<QString> &description) {
    static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    return description && tag.match(*description).hasMatch();
}

// ---- edits and actions ----------------------------------------------------------------------------

namespace {

// Takes everything by value, so the write does not depend on the detail staying alive. A
// controller that is already gone counts as a failed write.
QCoro::Task<bool> writePatch(QPointer<ZidurezController> controller, TaskItem task, Json fields) {
    if (!controller) co_return false;
    // A task window's mirror relays the write to the main window through its own updateTask.
    auto write = controller->updateTask(std::move(task), TaskPatch(std::move(fields)));
    co_return co_await std::move(write);
}

} // namespace

// Answers false without writing when the task is no longer shown.
QCoro::Task<bool> TaskDetail::savePatch(Json fields) {
    const std::optional<TaskItem> shown = shownTask();
    if (!shown) co_return false;
    auto write = writePatch(m_controller, _current(*shown), std::move(fields));
    co_return co_await std::move(write);
}

// Goes by the bound id and not by shownTask, so text can still be handed to the controller when
// the task is not in its list.
QCoro::Task<bool> TaskDetail::saveText(Json fields) {
    QPointer<ZidurezController> controller = m_controller;
    if (!controller) co_return false;
    auto write = controller->updateTaskText(m_boundId, std::move(fields));
    co_return co_await std::move(write);
}

QCoro::Task<> TaskDetail::chooseStatus(QString status, std::optional<QString> customStatusId) {
    const std::optional<TaskItem> shown = shownTask();
    if (!shown) co_return;
    auto apply = applyTaskStatus(this, m_controller, _current(*shown), status, customStatusId);
    co_await std::move(apply);
}

QCoro::Task<> TaskDetail::chooseUrgency(QString urgency) {
    const std::optional<TaskItem> shown = shownTask();
    if (!shown || sameText(shown->urgency(), urgency)) co_return;
    auto write = savePatch(Json{{"urgency", urgency.toStdString()}});
    co_await std::move(write);
}

// Both fields travel in one patch, so no state arises in which the task has the new group with the
// old group's sprint. Clearing the group of a task in a sprint sends null for both.
QCoro::Task<> TaskDetail::chooseGroup(QString groupId) {
    const std::optional<TaskItem> captured = shownTask();
    if (!captured || sameText(captured->groupId(), groupId)) co_return;
    Json fields{{"groupId", detailTextOrNull(groupId)}};
    // Another group never keeps the task's sprint.
    if (captured->sprintId()) fields["sprintId"] = nullptr;
    auto write = writePatch(m_controller, *captured, std::move(fields));
    co_await std::move(write);
}

QCoro::Task<> TaskDetail::chooseSprint(QString sprintId) {
    const std::optional<TaskItem> captured = shownTask();
    if (!captured || sameText(captured->sprintId(), sprintId)) co_return;
    auto write = writePatch(m_controller, *captured, Json{{"sprintId", detailTextOrNull(sprintId)}});
    co_await std::move(write);
}

// The sprint gets its id here, so the task can be moved into it without reading the id back from
// the reply. The order matters: the patch names that id, so it is sent only after the creation
// succeeded. If the detail is gone by then, the result is false and the task is not moved, though
// the sprint exists.
QCoro::Task<bool> TaskDetail::createSprint(QString name) {
    const std::optional<TaskItem> captured = shownTask();
    const QString trimmed = name.trimmed();
    if (!captured || !captured->groupId() || trimmed.isEmpty()) co_return false;
    const QString clientId = secureRandomHex(6);
    const SprintDraft draft{*captured->groupId(), trimmed};
    QPointer<TaskDetail> self(this);
    auto write = m_controller->_createSprint(draft, clientId);
    const bool created = co_await std::move(write);
    if (!created || !self) co_return false;
    auto move = writePatch(self->m_controller, self->_current(*captured), Json{{"sprintId", clientId.toStdString()}});
    co_return co_await std::move(move);
}

QCoro::Task<> TaskDetail::setBlocked(bool blocked) {
    Json fields{{"isBlocked", blocked}};
    // An unblocked task keeps no reason.
    if (!blocked) fields["blockingReason"] = nullptr;
    auto write = savePatch(std::move(fields));
    co_await std::move(write);
}

QCoro::Task<> TaskDetail::changeRecurrence(std::optional<RecurrenceRule> rule) {
    auto step = _recurrenceSave(QPointer<TaskDetail>(this), std::move(rule), false);
    co_await std::move(step);
}

// Sends again the rule the tool now holds. Without a tool, _recurrenceSave returns before it
// touches any flag.
QCoro::Task<> TaskDetail::retryRecurrenceDraft() {
    std::optional<RecurrenceRule> rule = m_recurrence ? m_recurrence->recurrence() : std::nullopt;
    auto step = _recurrenceSave(QPointer<TaskDetail>(this), std::move(rule), true);
    co_await std::move(step);
}

QCoro::Task<> TaskDetail::_recurrenceSave(QPointer<TaskDetail> self, std::optional<RecurrenceRule> rule, bool retry) {
    if (!self || !self->m_recurrence) co_return;
    // Numbers the saves. If save 2 starts while save 1 waits, save 1 finds 1 against 2 on its
    // return and leaves the flags alone; save 2 then clears the saving flag and records its own
    // result.
    const qint64 generation = ++self->m_recurrenceGeneration;
    self->m_recurrenceSaving = true;
    // A new rule counts as not kept until the tool confirms it. A retry leaves the flag as it was.
    if (!retry) self->m_recurrenceDraftFailed = true;
    self->_refresh();
    QPointer<TaskRecurrenceController> holder = self->m_recurrence;
    auto enqueue = holder->enqueue(std::move(rule));
    const bool ok = co_await std::move(enqueue);
    // Only the newest save may settle the flags: an older one that ends later changes nothing.
    if (!self || generation != self->m_recurrenceGeneration) co_return;
    self->m_recurrenceSaving = false;
    self->m_recurrenceDraftFailed = !ok;
    self->_refresh();
}

// The answer has three meanings: no value is a cancelled choice and changes nothing, an empty
// string clears the date, and other text sets it.
QCoro::Task<> TaskDetail::applyQuickDate(std::optional<QString> answer) {
    if (!answer || !m_schedule) co_return;
    QPointer<TaskDetail> self(this);
    QPointer<TaskScheduleController> holder = m_schedule;
    m_dateSaving = true;
    _refresh();
    // A failure is held back until the saving flag is cleared, since a flag left set would keep
    // canLeave false for good. It is then rethrown to the caller, even if the detail has gone.
    std::exception_ptr failure;
    try {
        if (answer->isEmpty()) {
            auto write = holder->clearDate();
            co_await std::move(write);
        } else {
            auto write = holder->setDate(*answer);
            co_await std::move(write);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        self->m_dateSaving = false;
        self->_refresh();
    }
    if (failure) std::rethrow_exception(failure);
}

// Waits for the picker and passes its answer on, so an empty answer reaches applyQuickDate and
// clears the date.
QCoro::Task<> TaskDetail::pickQuickDate() {
    const std::optional<TaskItem> shown = shownTask();
    if (!shown) co_return;
    QPointer<TaskDetail> self(this);
    auto pick = showTaskDatePicker(this, shown->dueDate());
    const std::optional<QString> answer = co_await std::move(pick);
    // A detail closed meanwhile drops the chosen date.
    if (!self || !answer) co_return;
    auto apply = self->applyQuickDate(answer);
    co_await std::move(apply);
}

QCoro::Task<> TaskDetail::toggleWorkflow() {
    // In a task window the mirror relays its own task to the main window, which checks again.
    QCoro::Task<bool> toggle = toggleWorkflowLink(QPointer<QWidget>(window()), QPointer<ZidurezController>(m_controller),
                                                  WorkflowRef(QStringLiteral("task"), m_boundId));
    co_await std::move(toggle);
}

void TaskDetail::openSchedule() {
    const std::optional<TaskItem> shown = shownTask();
    if (shown) detach(showTaskScheduleDialog(this, m_controller, shown->id(), shown->title()));
}

void TaskDetail::refreshStatus() {
    if (m_controller) detach(m_controller->refresh());
}

// A task window sends its user to the main window instead of opening the notes itself.
void TaskDetail::openNotes() {
    if (TaskWindowMirror *mirror = _mirror()) {
        detach(mirror->openInMain());
        return;
    }
    const std::optional<TaskItem> shown = shownTask();
    if (shown) detach(showTaskNotes(this, m_controller, *shown));
}

// The form works on the task as listed at this moment. Its callback can run after the detail has
// closed, and then does nothing.
void TaskDetail::editTask() {
    const std::optional<TaskItem> captured = shownTask();
    if (!captured || !m_controller) return;
    TaskFormOptions options;
    options.controller = m_controller;
    options.task = *captured;
    // An edit whose outcome is uncertain is reviewed in the settings' Sync section, opened over
    // this window with the detail's own controller.
    QPointer<TaskDetail> self(this);
    options.onReviewPending = [self] {
        if (!self || !self->m_controller) return;
        detach(showSettingsScreen(self, self->m_controller, false, SettingsScreen::kSync, AppContext::of(self.data())));
    };
    detach(showTaskForm(this, std::move(options)));
}

void TaskDetail::trash() {
    const std::optional<TaskItem> captured = shownTask();
    if (!captured) return;
    detach(trashTaskWithUndo(this, m_controller, *captured));
    // The detail closes at once; the outcome and its undo come in the toast.
    close();
}

void TaskDetail::openInTab() {
    const std::optional<TaskItem> captured = shownTask();
    if (!captured || !m_options.openInTab) return;
    // The callback and the task are copied out first, because closing the route may destroy this
    // detail; after the pop no member is used. A detail with its own close callback is not in a
    // dialog of its own, so no route is popped for it.
    const std::function<void(TaskItem)> open = m_options.openInTab;
    if (!m_options.close) {
        if (auto *route = mvEnclosingRoute<MvRouteBarrier>(this)) route->pop();
    }
    open(*captured);
}

// Ids that are not listed are ignored, as are other types. In a task window a document reference
// does nothing, since it fails the first test and then the test for a task.
void TaskDetail::openContentReference(const QString &type, const QString &id) {
    if (!m_controller) return;
    if (type == QLatin1String("document") && !inTaskWindow()) {
        for (const TaskDocument &document : m_controller->documents()) {
            if (document.id() != id) continue;
            QPointer<TaskDetail> self(this);
            detach(showLinkedDocument(this, m_controller, document, [self](TaskItem task) {
                if (self) self->openLinkedTask(task);
            }));
            return;
        }
        return;
    }
    if (type != QLatin1String("task")) return;
    for (const TaskItem &task : m_controller->tasks()) {
        if (task.id() == id) {
            openLinkedTask(task);
            return;
        }
    }
}

void TaskDetail::openLinkedTask(const TaskItem &task) {
    if (TaskWindowMirror *mirror = _mirror()) {
        detach(mirror->openTaskWindowFor(task.id()));
        return;
    }
    std::function<void(TaskItem)> openInTab;
    // Each dialog wraps the callback of the one beneath it. If dialog A opens B and B opens C,
    // opening C in a tab closes C, then B, then A, and last runs the callback A was given. Without
    // a callback here, the linked detail gets none either.
    if (m_options.openInTab) {
        QPointer<TaskDetail> self(this);
        const std::function<void(TaskItem)> mine = m_options.openInTab;
        const bool dialog = !m_options.close;
        openInTab = [self, mine, dialog](TaskItem linked) {
            // This detail is itself a dialog: it closes too before the tab opens.
            if (self && dialog)
                if (auto *route = mvEnclosingRoute<MvRouteBarrier>(self)) route->pop();
            mine(std::move(linked));
        };
    }
    detach(showTaskDetailDialog(this, m_controller, task, std::move(openInTab)));
}

// With a close callback the host sets the size. A dialog takes the window's height less 48 but at
// least 320: 700 gives 652, and 300 gives 320. A detail that is itself the window uses 640.
QSize TaskDetail::sizeHint() const {
    if (m_options.close) return QWidget::sizeHint();
    const int height = window() && window() != this ? window()->height() - 48 : 640;
    // The card's width grows with the interface, as its rows and texts do.
    return {int(MvTokens::px(this, 760)), std::max(320, height)};
}

// Leaves Options::close unset, which is what marks the detail as a dialog for close, openInTab and
// sizeHint. The builder captures by value and holds the controller weakly; the route becomes the
// detail's parent and so its owner.
QCoro::Task<> showTaskDetailDialog(QWidget *context, ZidurezController *controller, TaskItem task,
                                   std::function<void(TaskItem)> openInTab) {
    if (!context || !controller) co_return;
    QPointer<ZidurezController> owner(controller);
    auto shown = showMvDialog<bool>(context, [owner, task, openInTab](MvDialogRoute &route) -> QWidget * {
        TaskDetail::Options options;
        options.openInTab = openInTab;
        return new TaskDetail(task, owner, options, &route);
    });
    co_await std::move(shown);
}

} // namespace zidurez
