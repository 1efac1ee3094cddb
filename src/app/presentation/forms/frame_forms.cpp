/*
 * Connects a workspace frame to its two dialogs by giving it presenter callbacks. When the frame
 * runs one, a coroutine fills the dialog's options from the frame, shows the dialog and waits for
 * it to end. Results come back through callbacks that act on the frame's tabs.
 */
#include "app/presentation/forms/frame_forms.h"

#include "app/presentation/forms/task_form.h"
#include "app/presentation/quick_open/quick_open.h"
#include "app/presentation/zidurez_app/workspace_frame.h"

namespace zidurez {

namespace {

// The frame comes in as a QPointer by value, so the coroutine and each callback hold their own
// guarded handle. It is tested again at every use, because the frame can be destroyed while the
// palette is open.
QCoro::Task<> presentQuickOpen(QPointer<WorkspaceFrame> frame, std::optional<QString> initialText) {
    if (!frame)
        co_return;
    QuickOpenOptions options;
    options.controller = frame->controller();
    options.recent = frame->recentItems();
    options.initialText = std::move(initialText);
    options.onOpenTask = [frame](const TaskItem &task) {
        if (frame)
            frame->tabs().clickTask(task);
    };
    options.onOpenDocument = [frame](const TaskDocument &document) {
        if (frame)
            frame->tabs().clickDocument(document);
    };
    options.onOpenGroup = [frame](const QString &groupId, std::optional<QString> sprint, bool resetView) {
        if (frame)
            frame->tabs().openFocus(groupId, std::move(sprint), resetView);
    };
    auto show = showQuickOpen(frame, std::move(options));
    co_await std::move(show);
}

// No task is put in the options, so the form opens for a new one, prefilled from the preset.
QCoro::Task<> presentTaskForm(QPointer<WorkspaceFrame> frame, NewTaskPreset preset) {
    if (!frame)
        co_return;
    TaskFormOptions options;
    options.controller = frame->controller();
    options.title = std::move(preset.title);
    options.status = std::move(preset.status);
    options.customStatusId = std::move(preset.customStatusId);
    options.groupId = std::move(preset.groupId);
    options.sprintId = std::move(preset.sprintId);
    options.onCreated = [frame](const TaskItem &task) {
        if (frame)
            frame->tabs().openTask(task);
    };
    options.onReviewPending = [frame] {
        if (frame)
            frame->tabs().reviewActions();
    };
    auto show = showTaskForm(frame, std::move(options));
    co_await std::move(show);
}

} // namespace

void installFrameForms(WorkspaceFrame *frame) {
    if (!frame)
        return;
    // The lambda captures nothing and passes its arguments by value to a coroutine, whose frame
    // then owns them during the wait.
    frame->setQuickOpenPresenter([](WorkspaceFrame *target, std::optional<QString> initialText) {
        return presentQuickOpen(QPointer<WorkspaceFrame>(target), std::move(initialText));
    });
    frame->setTaskFormPresenter([](WorkspaceFrame *target, NewTaskPreset preset) {
        return presentTaskForm(QPointer<WorkspaceFrame>(target), std::move(preset));
    });
}

} // namespace zidurez
