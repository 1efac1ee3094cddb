#pragma once

// The full view of one task: its properties, texts, subtasks and content, in a workspace tab, a
// dialog over the workspace, the dialog of a linked task or a separate task window. It owns the
// task's schedule and repeat holders (bound to the task's resolved id, and bound again when a
// temporary id is confirmed), follows the busy state of its pickers and decides whether it may be
// left. Every write goes through the controller (or, in a task window, through its mirror).

#include "app/core/json.h"
#include "app/models/recurrence_rule.h"
#include "app/models/structure.h"
#include "app/models/task_item.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace zidurez {

struct EntityTabGuard;
class InlineAutosaveField;
class MvButton;
class MvIconButton;
class NotesBubbleButton;
class MvCombobox;
class MvDialog;
class MvMenuButton;
class MvObservable;
class MvTextLabel;
class MvRowStatus;
class MvSwitch;
class SubtasksEditor;
class TaskAssigneePicker;
class TaskRecurrencePicker;
class TaskRecurrenceController;
class TaskScheduleController;
class TaskTagPicker;
class TaskWindowMirror;
class ZidurezController;
class BackReferencesSection;
class CreateFailureNotice;
class ZidurezRichContent;
class ResourcePresenceBadge;
class TaskContentEditor;
class EditorKeyboardBox;
class TaskContentReadOnlyNotice;
class EditorToolbarSlot;
class NativeContentView;
class WorkflowToggle;

class TaskDetail : public QWidget {
    Q_OBJECT

public:
    struct Options {
        // Opens a task in a workspace tab; given by the hosts that may open tabs.
        std::function<void(TaskItem)> openInTab;
        // Given only when the detail is the body of a workspace tab: it closes that tab.
        std::function<void()> close;
        // The tab's guard: its test becomes this detail's leave test, holding the detail weakly.
        // Read only while the detail is built.
        EntityTabGuard *guard = nullptr;
    };

    TaskDetail(TaskItem task, ZidurezController *controller, Options options, QWidget *parent = nullptr);
    ~TaskDetail() override;

    ZidurezController *controller() const { return m_controller.data(); }
    // The task the detail was opened with (only its id is used).
    const TaskItem &task() const { return m_task; }
    // The copy shown now: the controller's task under the resolved id, none when it is gone or
    // nobody is signed in.
    std::optional<TaskItem> shownTask() const;
    bool inTaskWindow() const;
    bool hasClose() const { return bool(m_options.close); }
    bool hasOpenInTab() const { return bool(m_options.openInTab); }

    // ---- state -----------------------------------------------------------------------------------
    TaskScheduleController *schedule() const { return m_schedule; }
    TaskRecurrenceController *recurrence() const { return m_recurrence; }
    const QString &boundId() const { return m_boundId; }
    // How often the holders were bound (1 at start, one more for every rebinding).
    int bindCount() const { return m_bindCount; }
    bool busy() const;
    bool canLeave() const;
    bool contentUnpersisted() const { return m_contentUnpersisted; }
    bool recurrenceSaving() const { return m_recurrenceSaving; }
    bool recurrenceDraftFailed() const { return m_recurrenceDraftFailed; }
    bool dateSaving() const { return m_dateSaving; }
    // The content editor's report: true while it holds changes not yet persisted.
    void setContentUnpersisted(bool value);
    // The pickers' busy reports.
    void setAssigneesBusy(bool busy);
    void setTagsBusy(bool busy);

    // ---- what the page computes ----------------------------------------------------------------
    bool statusSaving() const;
    bool statusUncertain() const;
    bool canEdit() const;
    bool editable() const { return canEdit() && !statusSaving() && !statusUncertain(); }
    bool textEditable() const { return canEdit() && !statusUncertain(); }
    bool canTrash() const;
    bool inFlow() const;
    // No value: any sprint of the task's group; a list: the allowed sprint ids.
    std::optional<QStringList> sprintChoices() const;
    std::vector<Sprint> groupSprints() const;
    // The sprints the sprint box offers: those of the group, limited to the choices when they are a
    // list (the current sprint always stays).
    static std::vector<Sprint> sprintOptions(const std::vector<Sprint> &sprints, const std::optional<QString> &groupId,
                                             const std::optional<QStringList> &choices,
                                             const std::optional<QString> &currentSprint);
    bool contentSectionShown() const;
    // The group's colour: the low 24 bits of its hexadecimal text, opaque; #5B4BD6 when unreadable.
    static QColor groupColor(const std::optional<QString> &color);
    // Whether a description holds markup and is shown as rich text instead of the plain field.
    static bool isHtmlDescription(const std::optional<QString> &description);

    // ---- edits and actions ----------------------------------------------------------------------
    QCoro::Task<bool> savePatch(Json fields);
    QCoro::Task<bool> saveText(Json fields);
    QCoro::Task<> chooseStatus(QString status, std::optional<QString> customStatusId);
    QCoro::Task<> chooseUrgency(QString urgency);
    QCoro::Task<> chooseGroup(QString groupId);
    QCoro::Task<> chooseSprint(QString sprintId);
    QCoro::Task<bool> createSprint(QString name);
    QCoro::Task<> setBlocked(bool blocked);
    QCoro::Task<> changeRecurrence(std::optional<RecurrenceRule> rule);
    QCoro::Task<> retryRecurrenceDraft();
    // The date picker's answer: none (dismissed), empty (no date) or a day.
    QCoro::Task<> applyQuickDate(std::optional<QString> answer);
    QCoro::Task<> pickQuickDate();
    QCoro::Task<> toggleWorkflow();
    void openSchedule();
    void refreshStatus();
    void openNotes();
    // Opens the task form over the detail for the task as shown now.
    void editTask();
    void trash();
    void openInTab();
    // Leaves the detail: the close callback, else the enclosing dialog route, else `closeRequested`.
    void close();
    // A reference inside the content or in "Referenced from".
    void openContentReference(const QString &type, const QString &id);
    void openLinkedTask(const TaskItem &task);

    // ---- widgets (for tests and hosts) -----------------------------------------------------------
    QWidget *page() const { return m_page; }
    QWidget *unavailableCard() const { return m_unavailable; }
    SubtasksEditor *subtasks() const { return m_subtasks; }
    // The content read-only through the native editor, once the device uses it and there is content.
    NativeContentView *nativeContent() const { return m_nativeContent; }
    // The content editor, while content is edited here.
    TaskContentEditor *contentEditor() const { return m_contentEditor; }
    BackReferencesSection *backReferences() const { return m_backReferences; }
    ResourcePresenceBadge *presence() const { return m_presence; }
    // Lists the earlier versions of the content; the editor reloads afterwards.
    QCoro::Task<> openHistory();
    // Where the page's editors show their toolbar (its dock sits at the page's bottom edge).
    EditorToolbarSlot *toolbarSlot() const { return m_toolbarSlot; }
    QSize sizeHint() const override;
    // The height of the inline web editor's box in a window of that height.
    static int inlineWebEditorHeight(int windowHeight);

signals:
    // `close` found neither a close callback nor a dialog route: the host closes the detail.
    void closeRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _bind(bool load);
    void _idChanged();
    void _unbind();
    void _buildPage();
    void _refresh();
    // "Access unavailable", with a way out for a draft the content editor can no longer store.
    void _refreshUnavailable();
    void _refreshHeader(const TaskItem &task);
    void _refreshRows(const TaskItem &task);
    void _refreshTexts(const TaskItem &task);
    void _refreshContent(const TaskItem &task);
    void _setTextField(InlineAutosaveField *field, const QString &value, bool editable);
    void _watchRoute();
    void _flushTexts();
    TaskItem _current(const TaskItem &captured) const;
    static bool sameGroup(const TaskItem &task, const QString &groupId);
    TaskWindowMirror *_mirror() const;
    // A property row: its label is centred on the first `lineHeight` pixels of `line` (the whole of
    // it when 0), a widget inside `value` (`value` itself when none).
    QWidget *_row(const QString &key, const QString &label, const QString &icon, QWidget *value,
                  QWidget *status = nullptr, QWidget *line = nullptr, int lineHeight = 0);
    static QCoro::Task<> _recurrenceSave(QPointer<TaskDetail> self, std::optional<RecurrenceRule> rule,
                                         bool retry);

    QPointer<ZidurezController> m_controller;
    TaskItem m_task;
    Options m_options;

    bool m_assigneesBusy = false;
    bool m_tagsBusy = false;
    bool m_dateSaving = false;
    bool m_contentEdited = false;
    bool m_contentUnpersisted = false;
    bool m_recurrenceSaving = false;
    bool m_recurrenceDraftFailed = false;
    qint64 m_recurrenceGeneration = 0;
    QString m_boundId;
    int m_bindCount = 0;
    TaskScheduleController *m_schedule = nullptr;
    TaskRecurrenceController *m_recurrence = nullptr;
    QPointer<QWidget> m_route;
    bool m_refreshing = false;

    // The page, built once and updated in place.
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_page = nullptr;
    QWidget *m_unavailable = nullptr;
    QScrollArea *m_scroll = nullptr;
    MvTextLabel *m_overline = nullptr;
    InlineAutosaveField *m_title = nullptr;
    NotesBubbleButton *m_notes = nullptr;
    MvIconButton *m_edit = nullptr;
    MvIconButton *m_trash = nullptr;
    MvIconButton *m_expand = nullptr;
    MvIconButton *m_close = nullptr;
    MvRowStatus *m_errorStatus = nullptr;
    // A creation of this task that the server refused or left unconfirmed, with Retry and Discard.
    CreateFailureNotice *m_createFailure = nullptr;
    QWidget *m_statusRow = nullptr;
    MvMenuButton *m_statusMenu = nullptr;
    QWidget *m_statusReadOnly = nullptr;
    MvRowStatus *m_statusSlot = nullptr;
    MvMenuButton *m_urgencyMenu = nullptr;
    QWidget *m_urgencyReadOnly = nullptr;
    MvButton *m_dateButton = nullptr;
    MvButton *m_scheduleButton = nullptr;
    MvRowStatus *m_dateSlot = nullptr;
    TaskRecurrencePicker *m_repeatPicker = nullptr;
    QLabel *m_repeatUnavailable = nullptr;
    MvCombobox *m_groupBox = nullptr;
    QLabel *m_groupText = nullptr;
    MvCombobox *m_sprintBox = nullptr;
    QLabel *m_sprintText = nullptr;
    TaskAssigneePicker *m_assignees = nullptr;
    TaskTagPicker *m_tags = nullptr;
    MvSwitch *m_blockedSwitch = nullptr;
    WorkflowToggle *m_flow = nullptr;
    QWidget *m_reasonBlock = nullptr;
    InlineAutosaveField *m_reason = nullptr;
    SubtasksEditor *m_subtasks = nullptr;
    QWidget *m_descriptionBlock = nullptr;
    InlineAutosaveField *m_description = nullptr;
    BackReferencesSection *m_backReferences = nullptr;
    QWidget *m_contentSection = nullptr;
    MvButton *m_history = nullptr;
    TaskContentReadOnlyNotice *m_readOnlyNotice = nullptr;
    QLabel *m_contentNote = nullptr;
    QWidget *m_contentArea = nullptr;
    // Each change asks the content editor to put the caret at the end of its text.
    MvObservable *m_contentFocus = nullptr;
    QVBoxLayout *m_contentAreaLayout = nullptr;
    QString m_contentKey;
    TaskContentEditor *m_contentEditor = nullptr;
    // The box of the inline web editor; none for the native editor, which grows in the page.
    EditorKeyboardBox *m_editorBox = nullptr;
    bool m_unavailableStranded = false;
    ResourcePresenceBadge *m_presence = nullptr;
    std::optional<bool> m_compatible;
    bool m_unreadable = false;
    bool m_contentEditingStarted = false;
    bool m_contentTapped = false;
    int m_contentRestores = 0;
    ZidurezRichContent *m_readView = nullptr;
    NativeContentView *m_nativeContent = nullptr;
    MvButton *m_editInMain = nullptr;
    // An HTML description shown below an empty content's editor.
    QWidget *m_descriptionArea = nullptr;
    QVBoxLayout *m_descriptionAreaLayout = nullptr;
    QString m_descriptionKind;
    ZidurezRichContent *m_descriptionRead = nullptr;
    NativeContentView *m_descriptionNative = nullptr;
    EditorToolbarSlot *m_toolbarSlot = nullptr;
};

// Shows the detail of `task` in a modal dialog over `context`'s window (the workspace's task dialog
// and the dialog of a linked task); completes when it closes.
QCoro::Task<> showTaskDetailDialog(QWidget *context, ZidurezController *controller, TaskItem task,
                                   std::function<void(TaskItem)> openInTab);

} // namespace zidurez
