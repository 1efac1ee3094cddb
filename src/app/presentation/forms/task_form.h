#pragma once

#include "app/models/focus_records.h"
#include "app/models/task_item.h"

#include <QDate>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace zidurez {

class AppContext;
class MvButton;
class MvMultiCombobox;
class MvSelect;
class MvTextField;
class MvTextLabel;
class MvWrapLayout;
class TaskWindowMirror;
class ZidurezController;

// Whether `text` is a day written "YYYY-MM-DD" that exists (2024-02-30 and 2024-2-5 are not).
bool isTaskFormDay(const QString &text);

// The initials of a person: of the name, else of the e-mail; the first character of each of the first
// two words, upper-cased.
QString taskFormInitials(const QString &name, const QString &email);

using AssigneeCandidateLoader =
    std::function<QCoro::Task<std::vector<FocusAssignee>>(std::optional<QString> groupId, std::optional<QString> sprintId)>;

struct TaskFormOptions {
    ZidurezController *controller = nullptr;
    // The task to edit; none when creating.
    std::optional<TaskItem> task;
    std::optional<QString> title;
    QString status = QStringLiteral("pending");
    std::optional<QString> customStatusId;
    std::optional<QString> groupId;
    std::optional<QString> sprintId;
    // Called with the new task once it was created and the dialog closed.
    std::function<void(const TaskItem &)> onCreated;
    // Opens the review of pending and uncertain actions.
    std::function<void()> onReviewPending;
    // The people a new task may be assigned to; the controller's candidates when not set.
    AssigneeCandidateLoader candidates;
    // The device's local date; the system clock's when not set.
    std::function<QDate()> today;
};

// The dialog in which a task is created with its main fields, or the main fields of a task are
// edited. A new task goes to the controller's local-first creation; an edit sends only the fields
// that changed, with the values the user saw when the form opened as the expected ones.
class TaskForm : public QWidget {
    Q_OBJECT
public:
    explicit TaskForm(TaskFormOptions options, QWidget *parent = nullptr);
    ~TaskForm() override;

    bool isCreating() const { return !m_options.task.has_value(); }
    // The workspace's copy of the edited task, found through the id it has now (a task opened under
    // its temporary id is still found once the server id replaced it).
    std::optional<TaskItem> currentTask() const;
    bool isUnavailable() const;
    // The task went (deleted, unshared) while its title or description held typing: the form keeps
    // it, read-only, to copy or discard; until either, it does not close.
    bool holdsStrandedText() const;
    bool canSave() const;
    QStringList chosenAssignees() const { return m_assignees; }
    const std::vector<FocusAssignee> &candidates() const { return m_candidates; }
    bool loadingCandidates() const { return m_loadingCandidates; }
    std::optional<QString> assigneeNotice() const { return m_assigneeNotice; }
    std::optional<QString> formError() const { return m_error; }
    std::optional<QString> groupId() const { return m_groupId; }
    std::optional<QString> sprintId() const { return m_sprintId; }

    // The user's actions.
    void setGroup(const QString &groupId);
    void setSprint(const QString &sprintId);
    void toggleAssignee(const QString &userId);
    void save();
    void pickDate();
    // Closes, unless typing that can no longer be saved is held (a toast says what to do).
    void close();
    // The held title and description to the clipboard; the form may close afterwards.
    void copyStrandedText();
    // Asks, then lets the held typing go.
    QCoro::Task<> discardStrandedText();

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void closed();
    // The chosen people or the candidates changed (an open assignee picker follows).
    void changed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void refresh();
    void refreshDestination();
    void refreshAssignees();
    void makePicker();
    void destinationChanged();
    TaskWindowMirror *mirror() const;
    bool uncertain() const;
    bool savingTask() const;
    // The title or the description differ from what the form opened with.
    bool typedTextChanged() const;
    // Registers the held typing with the work only memory holds, or takes it off.
    void followHeldText();
    double fieldWidth() const;
    QCoro::Task<> loadCandidates();
    QCoro::Task<> runSave();
    QCoro::Task<> runPickDate();

    TaskFormOptions m_options;
    QPointer<ZidurezController> m_controller;
    QString m_urgency;
    QString m_createStatus;
    std::optional<QString> m_groupId;
    std::optional<QString> m_sprintId;
    std::optional<QString> m_error;
    QStringList m_assignees;
    std::vector<FocusAssignee> m_candidates;
    bool m_loadingCandidates = false;
    std::optional<QString> m_assigneeNotice;
    int m_candidateLoad = 0;
    bool m_saving = false;
    bool m_closed = false;
    // The held typing of a task that went was copied (the form may close) or discarded.
    bool m_strandedCopied = false;
    bool m_strandedDiscarded = false;
    bool m_guardInstalled = false;
    // The task's title while the workspace held it: the held typing is named by it.
    QString m_lastTitle;
    // Where the held typing is registered, while it is.
    QPointer<AppContext> m_heldIn;

    QWidget *m_content = nullptr;
    QWidget *m_unavailable = nullptr;
    MvTextField *m_title = nullptr;
    MvTextField *m_date = nullptr;
    MvTextField *m_description = nullptr;
    MvSelect *m_status = nullptr;
    MvSelect *m_urgencySelect = nullptr;
    MvSelect *m_group = nullptr;
    MvSelect *m_sprint = nullptr;
    QWidget *m_fieldsBox = nullptr;
    MvWrapLayout *m_fieldsLayout = nullptr;
    QWidget *m_assigneesBox = nullptr;
    MvMultiCombobox *m_assigneePicker = nullptr;
    QVBoxLayout *m_pickerSlot = nullptr;
    bool m_pickerLoading = false;
    QWidget *m_assigneeChips = nullptr;
    MvTextLabel *m_noticeLabel = nullptr;
    QWidget *m_assigneesLocked = nullptr;
    QWidget *m_stranded = nullptr;
    MvTextLabel *m_warning = nullptr;
    MvTextLabel *m_errorLabel = nullptr;
    MvButton *m_review = nullptr;
    MvButton *m_primary = nullptr;
    QStringList m_shownChips;
    QStringList m_groupChoices;
    QStringList m_sprintChoices;
};

// Opens the task form as a dialog over the window of `context` and completes when it closes.
QCoro::Task<> showTaskForm(QWidget *context, TaskFormOptions options);

} // namespace zidurez
