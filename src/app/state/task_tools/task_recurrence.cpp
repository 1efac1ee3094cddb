/*
 * Loads, edits and stores the repeat rule of one task. load() takes the rule from the stored draft
 * when that has one and from the task otherwise; it has to succeed before enqueue() accepts a
 * change. enqueue() shows the new rule, starts storing it as a draft and lines up the task write
 * behind earlier ones. Draft store and write are static coroutines joined by a shared completion,
 * and they reach the holder through a Guard that is tested after each wait.
 */
#include "app/state/task_tools/task_recurrence.h"

#include "app/core/detach.h"
#include "app/core/errors.h"
#include "app/models/task_draft.h"
#include "app/state/controller/zidurez_controller.h"

namespace zidurez {

namespace {

const QString kRecurrenceDraft = QStringLiteral("task-recurrence");

// No rule becomes JSON null. In a draft, null therefore means "does not repeat", while a missing
// "recurrence" key makes load() fall back to the task's own rule.
Json ruleJson(const std::optional<RecurrenceRule> &rule) { return rule ? rule->toJson() : Json(); }

} // namespace

TaskRecurrenceController::TaskRecurrenceController(ZidurezController *controller, QString taskId, QObject *parent)
    : TaskToolHolder(controller, std::move(taskId), parent) {}

bool TaskRecurrenceController::canEdit() const {
    const std::optional<TaskItem> t = task();
    return t && t->recurrenceKnown() && controller()->canEditTask(*t);
}

void TaskRecurrenceController::controllerChanged() {
    // Dropping the loaded flag makes enqueue() refuse until load() has run again.
    if (!current() || !canEdit()) {
        m_recurrence.reset();
        m_loaded = false;
    }
    notifyListeners();
}

QCoro::Task<bool> TaskRecurrenceController::load() {
    if (!current() || m_loading || !canEdit())
        co_return false;
    const Guard g = guard();
    // Remembered so that a draft read for one owner isn't shown after the task passed to another.
    const QString owner = task()->userId();
    m_loading = true;
    m_error.reset();
    m_loaded = false;
    notifyListeners();
    try {
        auto read = controller()->getEntityFormDraftOrThrow(kRecurrenceDraft, taskId());
        const std::optional<Json> stored = co_await std::move(read);
        if (!g.alive())
            co_return false;
        if (!canEdit() || task()->userId() != owner) {
            m_loading = false;
            if (current())
                notifyListeners();
            co_return false;
        }
        // The draft wins over the task: a weekly task whose draft holds null loads as not
        // repeating.
        Json value = ruleJson(task()->recurrence());
        if (stored && stored->is_object()) {
            const Json &fields = stored->contains("fields") ? (*stored)["fields"] : Json();
            if (fields.is_object() && fields.contains("recurrence"))
                value = fields["recurrence"];
            // The base is checked for shape here and not otherwise used; a value that is neither
            // object nor null counts as a broken draft.
            const Json &base = stored->contains("base") ? (*stored)["base"] : Json();
            if (base.is_object() && base.contains("recurrence") && !base["recurrence"].is_object() &&
                !base["recurrence"].is_null())
                throw FormatError(QStringLiteral("recurrence base"));
        }
        std::optional<RecurrenceRule> rule;
        if (!value.is_null()) {
            rule = RecurrenceRule::parse(value);
            if (!rule)
                throw FormatError(QStringLiteral("recurrence"));
        }
        m_recurrence = rule;
        m_loaded = true;
        m_loading = false;
        notifyListeners();
        co_return true;
    } catch (...) {
    }
    if (!g.alive())
        co_return false;
    if (current())
        m_error = tr("Couldn't read the recurrence draft.");
    m_loading = false;
    if (current())
        notifyListeners();
    co_return false;
}

QCoro::Task<bool> TaskRecurrenceController::enqueue(std::optional<RecurrenceRule> rule) {
    const std::optional<TaskItem> start = task();
    if (!canEdit() || !m_loaded || !start || (rule && !rule->isValid()))
        co_return false;
    // Shown before anything is stored, and kept on screen with an error if the write fails.
    m_recurrence = rule;
    m_error.reset();
    notifyListeners();
    const Json draft{{"fields", Json{{"recurrence", ruleJson(rule)}}},
                     {"base", Json{{"recurrence", ruleJson(start->recurrence())}}}};
    const Guard g = guard();
    // The draft is stored at once; its write waits behind the writes of earlier changes.
    SharedCompletion<bool> stored;
    detach(_storeDraft(g, taskId(), draft, stored));
    const QString owner = start->userId();
    // The lambda passes copies into the static coroutine's parameters, so the queued write owns
    // its data and needs no captures.
    auto step = m_writeChain.run([g, stored, draft, owner]() { return _write(g, stored, draft, owner); });
    co_return co_await std::move(step);
}

QCoro::Task<> TaskRecurrenceController::_storeDraft(Guard g, QString taskId, Json draft, SharedCompletion<bool> stored) {
    bool ok = false;
    try {
        if (g.holds()) {
            auto save = g.holder()->controller()->saveEntityFormDraft(kRecurrenceDraft, taskId, draft["fields"],
                                                                      draft["base"]);
            ok = co_await std::move(save);
        }
    } catch (...) {
        ok = false;
    }
    // Reached on failure too; otherwise _write() would wait forever and hold up the chain behind
    // it.
    stored.complete(ok);
}

QCoro::Task<bool> TaskRecurrenceController::_write(Guard g, SharedCompletion<bool> stored, Json draft, QString ownerId) {
    const bool kept = co_await stored;
    // The cast pointer is used after g.holds() has passed; the order of the conditions below
    // matters.
    auto *self = static_cast<TaskRecurrenceController *>(g.holder());
    if (!kept || !g.holds() || !self->canEdit() || self->task()->userId() != ownerId)
        co_return false;
    const QPointer<ZidurezController> c(self->controller());
    const QString taskId = self->taskId();
    const Json fields = draft["fields"]["recurrence"];
    bool ok = false;
    bool failed = false;
    try {
        if (self->taskWindow()) {
            // A task window sends the change through its main window as an ordinary task update.
            auto update = c->updateTask(*self->task(), TaskPatch(Json{{"recurrence", fields}}));
            ok = co_await std::move(update);
            if (ok && g.holds()) {
                auto read = c->getEntityFormDraftOrThrow(kRecurrenceDraft, taskId);
                const std::optional<Json> now = co_await std::move(read);
                // A newer change may have replaced the draft during the update. If weekly was sent
                // and daily is stored by now, the texts differ and the daily draft stays.
                if (g.holds() && now && jsonText(*now) == jsonText(draft)) {
                    auto discard = c->discardEntityFormDraft(kRecurrenceDraft, taskId);
                    co_await std::move(discard);
                }
            }
        } else {
            auto queue = c->enqueueRecurrenceInput(taskId, fields.is_null() ? std::nullopt : std::optional<Json>(fields),
                                                   draft);
            ok = co_await std::move(queue);
            // Without a server no acknowledgement will come to clear the draft.
            if (ok && g.holds() && !c->guardedApiClient()) {
                auto clear = c->clearRecurrenceDraftReceipt(taskId, draft);
                co_await std::move(clear);
            }
        }
    } catch (...) {
        // Recorded instead of handled here, because the holder has to be checked before its error
        // can be set.
        failed = true;
    }
    if (!g.holds())
        co_return false;
    if (failed || !ok) {
        self->m_error = tr("Couldn't save the recurrence on this device.");
        self->notifyListeners();
        co_return false;
    }
    co_return true;
}

} // namespace zidurez
