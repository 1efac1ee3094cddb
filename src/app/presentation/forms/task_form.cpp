/*
 * Shows one form for both creating a task and editing an existing one. The widgets are built once,
 * and after that every change of the controller or of the form's own state goes through refresh(),
 * which derives what is visible, enabled and listed. Loading people, picking a date and saving are
 * coroutines that check the form still exists after each wait. If the edited task disappears while
 * its texts hold typing, the form keeps that text and resists closing until it is copied or
 * discarded. Saving sends a draft for a new task, or a patch of just the changed fields for an
 * existing one.
 */
#include "app/presentation/forms/task_form.h"

#include "app/core/detach.h"
#include "app/editor/resource_editor.h"
#include "app/models/task_draft.h"
#include "app/presentation/forms/form_parts.h"
#include "app/presentation/zidurez_app/app_context.h"
#include "app/state/unsaved_work.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/taskwindow/task_window_mirror.h"
#include "app/ui/mv_bare_scroll.h"
#include "app/ui/mv_chip.h"
#include "app/ui/mv_combobox.h"
#include "app/ui/mv_date_grid.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_menu.h"
#include "app/ui/mv_pop_guard.h"
#include "app/ui/mv_route.h"
#include "app/ui/mv_select.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_toast.h"
#include "app/ui/mv_wrap_layout.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zidurez {

namespace {

// The width limit also stands in for the window's width when there is no window to measure.
constexpr int kFormMaxWidth = 670;
constexpr int kMaxHeight = 720;

// A person's round badge with their initials.
class Avatar : public QWidget {
public:
    // The widget is a square with the diameter as its side: radius 8 gives 16 by 16 pixels.
    Avatar(QString initials, double radius, QWidget *parent = nullptr)
        : QWidget(parent), m_initials(std::move(initials)), m_radius(radius) {
        setFixedSize(int(radius * 2), int(radius * 2));
    }
    // A chip or a row places its leading widget at its size hint.
    QSize sizeHint() const override { return QSize(int(m_radius * 2), int(m_radius * 2)); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ZidurezPalette palette = ZidurezPalette::of(this);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette.accentSoft());
        painter.drawEllipse(QRectF(rect()));
        QFont font = this->font();
        // The text scales with the badge but never drops below 7 pixels: radius 10 gives 8, while
        // radius 8 would give 6 and is raised to 7.
        font.setPixelSize(std::max(7, int(m_radius * 0.8)));
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(palette.accent);
        painter.drawText(rect(), Qt::AlignCenter, m_initials);
    }

private:
    QString m_initials;
    double m_radius;
};

// A person without a name is shown by email, so a chip or menu row has a text to show whenever
// either one is known.
QString personLabel(const FocusAssignee &person) { return person.name().isEmpty() ? person.email() : person.name(); }

// Needs at least one character between the brackets, so "<b>" counts as a tag, while "<>" and "a <
// b" do not.
bool hasHtmlTag(const QString &text) {
    static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    return tag.match(text).hasMatch();
}

// Keeps the first ten characters, the day part of an ISO date and time: "2025-03-14T09:00" becomes
// "2025-03-14", and a missing date becomes an empty text.
QString datePart(const std::optional<QString> &due) { return due.value_or(QString()).left(10); }

// Turns a missing id into an empty text, which is the value carried by the "No group" and "No
// sprint" entries, so those become the selected ones.
QVariant textValue(const std::optional<QString> &value) { return QVariant(value.value_or(QString())); }

// Keeps "no value" apart from a text: a missing id is written as JSON null, which is how a patch
// takes a task out of its group or sprint.
Json optionalJsonText(const std::optional<QString> &value) {
    return value ? Json(toStdString(*value)) : Json(nullptr);
}

// The default source of people when the options bring no loader of their own. A controller that is
// already gone gives an empty list.
QCoro::Task<std::vector<FocusAssignee>> controllerCandidates(QPointer<ZidurezController> controller,
                                                             std::optional<QString> groupId,
                                                             std::optional<QString> sprintId) {
    if (!controller)
        co_return std::vector<FocusAssignee>{};
    auto load = controller->createAssigneeCandidates(std::move(groupId), std::move(sprintId));
    co_return co_await std::move(load);
}

} // namespace

// The pattern checks the shape and QDate checks the calendar. "2025-3-4" fails the pattern, and
// "2025-02-30" passes it but is not a real day. Writing the day back and comparing makes sure that
// the text is exactly the form that gets saved.
bool isTaskFormDay(const QString &text) {
    static const QRegularExpression shape(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    if (!shape.match(text).hasMatch())
        return false;
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return day.isValid() && day.toString(QStringLiteral("yyyy-MM-dd")) == text;
}

// Takes the first letter of at most two words, in upper case: "jane mary doe" gives "JM". A blank
// name falls back to the email, which normally has no spaces and so gives one letter; with both
// blank the result is empty.
QString taskFormInitials(const QString &name, const QString &email) {
    const QString source = name.trimmed().isEmpty() ? email : name;
    static const QRegularExpression space(QStringLiteral("[ \\t\\n\\r\\f\\v]+"));
    const QStringList parts = source.trimmed().split(space, Qt::SkipEmptyParts);
    QString initials;
    for (int i = 0; i < parts.size() && i < 2; ++i)
        initials += parts[i].left(1).toUpper();
    return initials;
}

TaskForm::TaskForm(TaskFormOptions options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_controller(m_options.controller) {
    setObjectName(QStringLiteral("task-form"));
    // Stops mouse events on the form from travelling on to its parent, which in the dialog is the
    // route that handles presses beside the form.
    setAttribute(Qt::WA_NoMousePropagation);
    if (m_options.task) {
        const TaskItem &task = *m_options.task;
        m_urgency = task.urgency().value_or(QStringLiteral("medium"));
        m_groupId = task.groupId();
        m_sprintId = task.sprintId();
    } else {
        m_urgency = QStringLiteral("medium");
        m_groupId = m_options.groupId;
        m_sprintId = m_options.sprintId;
    }
    // The chosen values must be set before build(), because the selects take their first value
    // from them. The first refresh() has to come after build(), since it uses the widgets without
    // testing most of them.
    m_createStatus = m_options.status;
    if (m_options.task)
        m_lastTitle = m_options.task->title();
    build();
    if (m_controller)
        connect(m_controller, &ZidurezController::changed, this, &TaskForm::refresh);
    refresh();
    if (isCreating())
        detach(loadCandidates());
}

// A registration is keyed by this form's address, so it must not outlive the form.
TaskForm::~TaskForm() {
    if (m_heldIn)
        m_heldIn->unsavedWork().unregister(this);
}

// Brings the registration in line with the current state, so it can be called after any change. It
// runs from refresh() and after copying. The context where the form registered is remembered in
// m_heldIn, so the entry is later removed from that same one.
void TaskForm::followHeldText() {
    // Quitting and signing out ask about it as they do about an editor's stranded draft, until it is
    // copied, discarded or the task is back.
    if (!m_closed && holdsStrandedText() && !m_strandedCopied) {
        if (!m_heldIn)
            m_heldIn = AppContext::of(this);
        // Without an application context there is nowhere to register. The text is still held, and
        // close() still guards it.
        if (!m_heldIn)
            return;
        QPointer<TaskForm> self(this);
        m_heldIn->unsavedWork().registerOwner(
            this, [self] { return self ? self->m_lastTitle : QString(); }, [] { return UnsavedWork::Reason::itemGone; });
    } else if (m_heldIn) {
        m_heldIn->unsavedWork().unregister(this);
        m_heldIn = nullptr;
    }
}

// Null when the controller is the ordinary one. A non-null result switches permission checks and
// saving to the task window's own path.
TaskWindowMirror *TaskForm::mirror() const { return qobject_cast<TaskWindowMirror *>(m_controller.data()); }

// Finds the live version of the task the form was opened on. Its id can change while the form is
// open, so the opened id is first resolved to the present one, and a task carrying either of them
// is accepted. The result is a copy; it is empty when creating, or when the task is no longer
// listed.
std::optional<TaskItem> TaskForm::currentTask() const {
    if (!m_controller || !m_options.task)
        return std::nullopt;
    const QString opened = m_options.task->id();
    const QString now = m_controller->resolveTaskId(opened);
    for (const TaskItem &task : m_controller->tasks()) {
        if (task.id() == now || task.id() == opened)
            return task;
    }
    return std::nullopt;
}

// A new task needs just a signed-in user, while an edited one must also still be in the
// controller's list. A false result guarantees that the controller exists, which the later part of
// refresh() relies on.
bool TaskForm::isUnavailable() const {
    if (!m_controller || !m_controller->user())
        return true;
    return !isCreating() && !currentTask();
}

// Compares with the task as it was opened, not with its present version, so an update from
// elsewhere does not count as typing. Only title and description are compared; the choices made in
// the selects and the date are not kept as stranded text.
bool TaskForm::typedTextChanged() const {
    if (!m_options.task)
        return false;
    const TaskItem &opened = *m_options.task;
    return m_title->text() != opened.title() ||
           (m_description && m_description->text() != opened.description().value_or(QString()));
}

// True only when all of this holds: an edited task is gone, the user is still signed in, the typed
// text differs from the opened one, and it has not been discarded.
bool TaskForm::holdsStrandedText() const {
    // Signing out ends the whole screen; only an account still signed in keeps what it typed here.
    return !m_strandedDiscarded && !isCreating() && m_controller && m_controller->user() && !currentTask() &&
           typedTextChanged();
}

// For a new task the controller keeps one flag for creating as a whole; for an existing task the
// question is asked by its present id. While this is true, refresh() blocks saving and offers the
// review button.
bool TaskForm::uncertain() const {
    if (!m_controller)
        return false;
    if (isCreating())
        return m_controller->uncertainCreate();
    const std::optional<TaskItem> task = currentTask();
    return task && m_controller->uncertainTaskWrites().contains(task->id());
}

// Asks the controller about writes to this task, whoever started them, whereas m_saving covers
// only the save this form is running. Either one disables the save button.
bool TaskForm::savingTask() const {
    if (!m_controller || isCreating())
        return false;
    const std::optional<TaskItem> task = currentTask();
    return task && m_controller->pendingTaskWrites().contains(task->id());
}

// A new task is judged by the chosen group and sprint, so the answer can change with each
// selection. In a task window, editing also requires that the task is the one the window was
// opened for.
bool TaskForm::canSave() const {
    if (!m_controller)
        return false;
    if (isCreating())
        return m_controller->canCreateTaskIn(m_groupId, m_sprintId);
    const std::optional<TaskItem> task = currentTask();
    if (!task)
        return false;
    if (TaskWindowMirror *window = mirror())
        return task->id() == window->taskId() && window->_cap(QStringLiteral("edit"));
    return m_controller->canEditTask(*task);
}

// A window at least 600 wide gets fixed fields of 296. At the form's full width of 670 the body
// keeps 622 between its margins, so two fields and their gap, 296 + 12 + 296 = 604, fit side by
// side. A narrower window gives one field the width less 72, so 500 gives 428, with 120 as the
// lower limit.
double TaskForm::fieldWidth() const {
    const QWidget *w = window();
    const double width = w ? w->width() : kFormMaxWidth;
    return width >= 600 ? 296 : std::max(120.0, width - 72);
}

// Runs once, from the constructor. It creates the widgets for the mode the form is in, so the
// status and assignee widgets exist only when creating, and code touching them must check the mode
// first. Texts, lists and visibility that depend on the controller are left to refresh().
void TaskForm::build() {
    const ZidurezPalette palette = ZidurezPalette::of(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Header.
    auto *header = new QWidget(this);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(24, 16, 14, 12);
    headerRow->addWidget(formText(header, isCreating() ? tr("New task") : tr("Edit task"), MvText::title(palette.text),
                                  QStringLiteral("task-form-heading")),
                         1);
    MvIconButton *closeButton = formIconButton(header, QStringLiteral("x"), tr("Close"), QStringLiteral("task-form-close"));
    closeButton->setOnPressed([this] { close(); });
    headerRow->addWidget(closeButton);
    outer->addWidget(header);

    m_content = new QWidget(this);
    auto *contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    contentLayout->addWidget(formDivider(m_content));

    // Only the fields scroll. The footer is added outside the scroll area, so Cancel and the save
    // button stay in reach in a low window.
    auto *scroll = new QScrollArea(m_content);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    mvClearScrollBackground(scroll);
    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(24, 18, 24, 18);
    bodyLayout->setSpacing(14);

    MvTextFieldOptions title;
    title.bare = true;
    title.hint = tr("Task title");
    // When editing, the title comes from the task and the preset is ignored. Focus goes to the
    // title only for a new task.
    title.initialValue = m_options.task ? m_options.task->title() : m_options.title.value_or(QString());
    title.style = formStyle(palette.text, 600, 22, -0.3);
    title.autofocus = isCreating();
    m_title = new MvTextField(title, body);
    m_title->setObjectName(QStringLiteral("task-form-title"));
    bodyLayout->addWidget(m_title);

    m_fieldsBox = new QWidget(body);
    m_fieldsLayout = new MvWrapLayout(m_fieldsBox, 12, 12);
    // The chosen assignees' chips grow their field: the field beside it stays where it was.
    m_fieldsLayout->setItemAlignment(Qt::AlignTop);
    // Gives every field the same width at the start; resizeEvent() later applies the same rule to
    // whatever the wrap layout holds.
    const auto addField = [this](QWidget *field) {
        field->setFixedWidth(int(fieldWidth()));
        // A select's box fills its field like the date field's does.
        if (auto *select = qobject_cast<MvSelect *>(field))
            select->setExpand(true);
        m_fieldsLayout->addWidget(field);
    };
    if (isCreating()) {
        m_status = new MvSelect({MvMenuItem::of(QStringLiteral("pending"), tr("Pending")),
                                 MvMenuItem::of(QStringLiteral("in_progress"), tr("In progress")),
                                 MvMenuItem::of(QStringLiteral("completed"), tr("Completed"))},
                                m_fieldsBox);
        m_status->setObjectName(QStringLiteral("task-form-status"));
        m_status->setLabel(tr("Status"));
        m_status->setValue(m_createStatus);
        m_status->setOnChanged([this](const QVariant &value) {
            m_createStatus = value.toString();
            m_status->setValue(value);
        });
        addField(m_status);
    }
    m_urgencySelect = new MvSelect({MvMenuItem::of(QStringLiteral("low"), tr("Low")),
                                    MvMenuItem::of(QStringLiteral("medium"), tr("Medium")),
                                    MvMenuItem::of(QStringLiteral("high"), tr("High")),
                                    MvMenuItem::of(QStringLiteral("critical"), tr("Critical"))},
                                   m_fieldsBox);
    m_urgencySelect->setObjectName(QStringLiteral("task-form-urgency"));
    m_urgencySelect->setLabel(tr("Urgency"));
    m_urgencySelect->setValue(m_urgency);
    m_urgencySelect->setOnChanged([this](const QVariant &value) {
        m_urgency = value.toString();
        m_urgencySelect->setValue(value);
    });
    addField(m_urgencySelect);

    MvTextFieldOptions date;
    date.label = tr("Due date");
    date.hint = tr("YYYY-MM-DD");
    date.initialValue = m_options.task ? datePart(m_options.task->dueDate()) : QString();
    // Made without a parent because the text field it belongs to does not exist yet; it is handed
    // over as that field's suffix.
    MvIconButton *pick = formIconButton(nullptr, QStringLiteral("calendar"), tr("Pick date"),
                                        QStringLiteral("task-form-pick-date"), 28);
    pick->setOnPressed([this] { pickDate(); });
    date.suffix = pick;
    m_date = new MvTextField(date, m_fieldsBox);
    m_date->setObjectName(QStringLiteral("task-form-date"));
    addField(m_date);

    // Both destination selects start empty and are filled by refreshDestination(), since their
    // entries depend on the controller and on the chosen group.
    m_group = new MvSelect({}, m_fieldsBox);
    m_group->setObjectName(QStringLiteral("task-form-group"));
    m_group->setLabel(tr("Group"));
    m_group->setOnChanged([this](const QVariant &value) { setGroup(value.toString()); });
    addField(m_group);
    m_sprint = new MvSelect({}, m_fieldsBox);
    m_sprint->setObjectName(QStringLiteral("task-form-sprint"));
    m_sprint->setLabel(tr("Sprint"));
    m_sprint->setOnChanged([this](const QVariant &value) { setSprint(value.toString()); });
    addField(m_sprint);

    if (isCreating()) {
        m_assigneesBox = new QWidget(m_fieldsBox);
        m_assigneesBox->setObjectName(QStringLiteral("task-form-assignees"));
        auto *assigneeLayout = new QVBoxLayout(m_assigneesBox);
        assigneeLayout->setContentsMargins(0, 0, 0, 0);
        assigneeLayout->setSpacing(6);
        assigneeLayout->addWidget(formText(m_assigneesBox, tr("Assignees"), MvText::label(palette.textSecondary),
                                           QStringLiteral("task-form-assignees-label")));
        // The picker gets a layout of its own so that a rebuilt one takes the same place, between
        // the label and the chips.
        m_pickerSlot = new QVBoxLayout;
        m_pickerSlot->setContentsMargins(0, 0, 0, 0);
        assigneeLayout->addLayout(m_pickerSlot);
        makePicker();
        m_assigneeChips = new QWidget(m_assigneesBox);
        new MvWrapLayout(m_assigneeChips, 6, 6);
        assigneeLayout->addWidget(m_assigneeChips);
        m_noticeLabel = formText(m_assigneesBox, {}, MvText::caption(palette.textSecondary),
                                 QStringLiteral("task-form-assignee-notice"));
        assigneeLayout->addWidget(m_noticeLabel);
        addField(m_assigneesBox);

        m_assigneesLocked = new QWidget(m_fieldsBox);
        m_assigneesLocked->setObjectName(QStringLiteral("task-form-assignees-locked"));
        auto *lockedLayout = new QVBoxLayout(m_assigneesLocked);
        lockedLayout->setContentsMargins(0, 0, 0, 0);
        lockedLayout->setSpacing(6);
        auto *locked = new MvSelect({}, m_assigneesLocked);
        locked->setLabel(tr("Assignees"));
        locked->setHint(tr("No permission to assign"));
        locked->setEnabledField(false);
        locked->setExpand(true);
        lockedLayout->addWidget(locked);
        lockedLayout->addWidget(formText(m_assigneesLocked,
                                         tr("Your access to this destination doesn't allow assigning people."),
                                         MvText::caption(palette.textSecondary), QStringLiteral("task-form-assign-note")));
        addField(m_assigneesLocked);
    }
    bodyLayout->addWidget(m_fieldsBox);

    // A description holding markup would appear in this plain field as raw tags, so the field is
    // left out. m_description then stays null, which is why every other use of it is guarded, and
    // saving leaves the stored description alone.
    const bool showDescription = isCreating() || !hasHtmlTag(m_options.task->description().value_or(QString()));
    if (showDescription) {
        MvTextFieldOptions description;
        description.label = tr("Short description");
        description.minLines = 1;
        description.maxLines = 3;
        description.initialValue = m_options.task ? m_options.task->description().value_or(QString()) : QString();
        m_description = new MvTextField(description, body);
        m_description->setObjectName(QStringLiteral("task-form-description"));
        bodyLayout->addWidget(m_description);
    }

    // The task went while its texts held typing: what was typed is offered here.
    m_stranded = new QWidget(body);
    m_stranded->setObjectName(QStringLiteral("task-form-stranded"));
    auto *strandedLayout = new QVBoxLayout(m_stranded);
    strandedLayout->setContentsMargins(0, 0, 0, 0);
    strandedLayout->setSpacing(6);
    strandedLayout->addWidget(formText(m_stranded, ResourceEditor::strandedDraftText(),
                                       MvText::small(MvToneColors::color(MvTone::warning)),
                                       QStringLiteral("task-form-stranded-text")));
    auto *strandedActions = new QHBoxLayout;
    strandedActions->setContentsMargins(0, 0, 0, 0);
    strandedActions->setSpacing(8);
    strandedActions->addWidget(formButton(m_stranded, ResourceEditor::copyDraftText(), MvButtonVariant::ghost,
                                          QStringLiteral("task-form-copy-draft"), [this] { copyStrandedText(); }));
    strandedActions->addWidget(formButton(m_stranded, ResourceEditor::discardDraftText(), MvButtonVariant::ghost,
                                          QStringLiteral("task-form-discard-draft"), [this] { detach(discardStrandedText()); }));
    strandedActions->addStretch(1);
    strandedLayout->addLayout(strandedActions);
    bodyLayout->addWidget(m_stranded);

    m_warning = formText(body, tr("Permission to save to this destination hasn't been confirmed."),
                         MvText::small(MvToneColors::color(MvTone::warning)), QStringLiteral("task-form-warning"));
    bodyLayout->addWidget(m_warning);
    m_errorLabel = formText(body, {}, MvText::small(MvToneColors::color(MvTone::danger)),
                            QStringLiteral("task-form-error"));
    bodyLayout->addWidget(m_errorLabel);
    m_review = formButton(body, tr("Review pending action"), MvButtonVariant::ghost, QStringLiteral("task-form-review"),
                          [this] {
                              // Calling an empty std::function throws, and a host need not supply
                              // this callback.
                              if (m_options.onReviewPending)
                                  m_options.onReviewPending();
                          });
    bodyLayout->addWidget(m_review, 0, Qt::AlignLeft);
    bodyLayout->addStretch(1);
    scroll->setWidget(body);
    contentLayout->addWidget(scroll, 1);
    contentLayout->addWidget(formDivider(m_content));

    auto *footer = new QWidget(m_content);
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(24, 12, 24, 14);
    footerRow->setSpacing(8);
    footerRow->addStretch(1);
    footerRow->addWidget(formButton(footer, tr("Cancel"), MvButtonVariant::ghost, QStringLiteral("task-form-cancel"),
                                    [this] { close(); }));
    // The label is empty here because refresh() chooses between creating, saving changes and a
    // save in progress.
    m_primary = formButton(footer, {}, MvButtonVariant::primary, QStringLiteral("task-form-save"), [this] { save(); });
    footerRow->addWidget(m_primary);
    contentLayout->addWidget(footer);
    outer->addWidget(m_content, 1);

    // Shown instead of everything else while the task is gone or nobody is signed in.
    auto *unavailable = new MvDialog(tr("Access unavailable"), this);
    unavailable->setObjectName(QStringLiteral("task-form-unavailable"));
    unavailable->setTone(MvTone::violet);
    unavailable->setMaxWidth(420);
    unavailable->setBodyText(tr("This task is no longer available."));
    unavailable->setActions({formButton(unavailable, tr("Close"), MvButtonVariant::ghost,
                                        QStringLiteral("task-form-unavailable-close"), [this] { close(); })});
    m_unavailable = unavailable;
    outer->addWidget(m_unavailable);
}

void TaskForm::makePicker() {
    // The picker's text for an empty list is fixed when it is built: it is built again when the load
    // starts or ends.
    if (m_assigneePicker)
        m_assigneePicker->deleteLater();
    // Remembers which load state this picker was built for. refreshAssignees() compares it with
    // the present state to decide on a rebuild.
    m_pickerLoading = m_loadingCandidates;
    MvMultiComboOptions multi;
    multi.searchHint = tr("Name or email…");
    multi.title = tr("Assignees");
    multi.emptyText = m_loadingCandidates ? tr("Loading people…") : tr("No one has access to this destination");
    multi.listenable = this;
    multi.onToggle = [this](const QVariant &value) { toggleAssignee(value.toString()); };
    // The chosen people show as chips under the field.
    multi.closeOnToggle = true;
    // Follows the order in which people were chosen. An id not found among the candidates keeps
    // the id itself as its label, so a selection is never silently left out.
    multi.selection = [this] {
        QList<MvMenuItem> chosen;
        for (const QString &id : m_assignees) {
            MvMenuItem item = MvMenuItem::of(id, id);
            for (const FocusAssignee &person : m_candidates) {
                if (person.id() != id)
                    continue;
                item.label = personLabel(person);
                const QString initials = taskFormInitials(person.name(), person.email());
                item.leading = [initials]() -> QWidget * { return new Avatar(initials, 8); };
            }
            chosen << item;
        }
        return chosen;
    };
    const auto items = [this] {
        QList<MvMenuItem> list;
        for (const FocusAssignee &person : m_candidates) {
            MvMenuItem item = MvMenuItem::of(person.id(), personLabel(person));
            // The email goes on the second line only when the first shows a name; otherwise the
            // label already is the email.
            if (!person.name().isEmpty())
                item.description = person.email();
            const QString initials = taskFormInitials(person.name(), person.email());
            item.leading = [initials]() -> QWidget * { return new Avatar(initials, 10); };
            list << item;
        }
        return list;
    };
    m_assigneePicker = new MvMultiCombobox(multi, items, MvGlyph{}, tr("No assignees"), m_assigneesBox);
    m_assigneePicker->setObjectName(QStringLiteral("task-form-assignees-picker"));
    m_pickerSlot->addWidget(m_assigneePicker);
}

// Fills the group and sprint lists from the controller and marks the current choice. For a new
// task, groups where it may not be created are left out; when editing, all groups are listed.
void TaskForm::refreshDestination() {
    if (!m_controller)
        return;
    QList<MvMenuItem> groups{MvMenuItem::of(QString(), tr("No group"))};
    QStringList groupChoices;
    for (const TaskGroup &group : m_controller->groups()) {
        if (isCreating() && !m_controller->canCreateTaskIn(group.id(), std::nullopt))
            continue;
        groups << MvMenuItem::of(group.id(), group.title());
        // Id and title together form the comparison key, so a renamed group refreshes the list as
        // a new one does. Without a difference the items are left alone, as this runs on every
        // controller change.
        groupChoices << group.id() + QLatin1Char('\n') + group.title();
    }
    if (groupChoices != m_groupChoices) {
        m_groupChoices = groupChoices;
        m_group->setItems(groups);
    }
    m_group->setValue(textValue(m_groupId));

    QList<MvMenuItem> sprints{MvMenuItem::of(QString(), tr("No sprint"))};
    QStringList sprintChoices;
    for (const Sprint &sprint : m_controller->sprints()) {
        // Sprints are offered only for the chosen group, so without a group the list holds just
        // "No sprint".
        if (!m_groupId || sprint.groupId() != *m_groupId)
            continue;
        sprints << MvMenuItem::of(sprint.id(), sprint.name());
        sprintChoices << sprint.id() + QLatin1Char('\n') + sprint.name();
    }
    // The remembered list starts empty, so with no sprints to offer the comparison alone would see
    // no change and "No sprint" would never be set. The second test covers that case.
    if (sprintChoices != m_sprintChoices || m_sprintChoices.isEmpty()) {
        m_sprintChoices = sprintChoices;
        m_sprint->setItems(sprints);
    }
    m_sprint->setValue(textValue(m_sprintId));
}

// Shows either the picker with its chips or the locked field, according to the permission at the
// chosen destination. Chips are made again only when the visible people or their labels changed.
void TaskForm::refreshAssignees() {
    if (!isCreating() || !m_controller)
        return;
    const bool allowed = m_controller->canAssignOnCreate(m_groupId, m_sprintId);
    m_assigneesBox->setVisible(allowed);
    m_assigneesLocked->setVisible(!allowed);
    if (!allowed)
        return;
    if (m_pickerLoading != m_loadingCandidates)
        makePicker();
    // The field invites adding or removing instead of listing names, because the chips below
    // already show who is chosen.
    m_assigneePicker->field()->setText(m_assignees.isEmpty() ? tr("No assignees") : tr("Add or remove…"),
                                       m_assignees.isEmpty());
    // The picker's empty-list text follows the load.
    QStringList shown;
    for (const QString &id : m_assignees) {
        // A chosen person missing from the loaded candidates gets no chip, as there is no name to
        // show.
        for (const FocusAssignee &person : m_candidates)
            if (person.id() == id)
                shown << id + QLatin1Char('\n') + personLabel(person);
    }
    if (shown != m_shownChips) {
        m_shownChips = shown;
        QLayout *layout = m_assigneeChips->layout();
        // takeAt() passes the layout item to the caller, so it is deleted here. The chip itself is
        // deleted later, because this code can be running inside that chip's own remove handler.
        while (QLayoutItem *item = layout->takeAt(0)) {
            if (QWidget *w = item->widget())
                w->deleteLater();
            delete item;
        }
        for (const QString &id : m_assignees) {
            for (const FocusAssignee &person : m_candidates) {
                if (person.id() != id)
                    continue;
                auto *chip = new MvChip(personLabel(person), m_assigneeChips);
                chip->setObjectName(QStringLiteral("task-form-assignee-") + id);
                chip->setLeading(new Avatar(taskFormInitials(person.name(), person.email()), 8));
                chip->setOnRemove([this, id] { toggleAssignee(id); });
                layout->addWidget(chip);
            }
        }
    }
    m_assigneeChips->setVisible(!m_shownChips.isEmpty());
    m_noticeLabel->setText(m_assigneeNotice.value_or(QString()));
    m_noticeLabel->setVisible(m_assigneeNotice.has_value());
}

// The single place that turns state into what the user sees. Once the form has closed it does
// nothing, so late signals and finished coroutines cannot bring parts of it back.
void TaskForm::refresh() {
    if (m_closed)
        return;
    const bool unavailable = isUnavailable();
    const bool stranded = unavailable && holdsStrandedText();
    if (!unavailable) {
        // The task is back: what was typed is edited and saved again.
        m_strandedCopied = false;
        m_strandedDiscarded = false;
    }
    // Keeps the last title that was not blank. After the task is gone, this is the name under
    // which the held text is registered.
    if (const std::optional<TaskItem> task = currentTask(); task && !task->title().trimmed().isEmpty())
        m_lastTitle = task->title();
    // Has to run before the early returns below, which are exactly the cases where the text can
    // become stranded, and after the flags above are reset.
    followHeldText();
    m_content->setVisible(!unavailable || stranded);
    m_unavailable->setVisible(unavailable && !stranded);
    m_stranded->setVisible(stranded);
    m_title->setFieldEnabled(!stranded);
    if (m_description)
        m_description->setFieldEnabled(!stranded);
    // The typed text stays on view but cannot be edited or saved; only the copy and discard
    // buttons and closing remain useful. Returning here keeps the lines below from enabling the
    // save button again.
    if (stranded) {
        m_fieldsBox->setEnabled(false);
        m_warning->setVisible(false);
        m_errorLabel->setVisible(false);
        m_review->setVisible(false);
        m_primary->setActionEnabled(false);
        return;
    }
    m_fieldsBox->setEnabled(true);
    if (unavailable)
        return;
    refreshDestination();
    refreshAssignees();
    const bool permitted = canSave();
    const bool isUncertain = uncertain();
    const bool saving = savingTask();
    m_warning->setVisible(!permitted);
    // The form's own validation message comes before the controller's. The controller may be used
    // without a test, since an unavailable form has already returned above.
    const std::optional<QString> shownError = m_error ? m_error : m_controller->errorMessage();
    m_errorLabel->setText(shownError.value_or(QString()));
    m_errorLabel->setVisible(shownError && !shownError->isEmpty());
    m_review->setVisible(isUncertain);
    m_primary->setLabel(saving ? tr("Saving…") : isCreating() ? tr("Create task") : tr("Save changes"));
    // With people already chosen, saving waits until the new destination's list has arrived.
    // Before that, the candidates still belong to the previous destination, and runSave() would
    // pick the assignees from them.
    const bool waitingForPeople = isCreating() && m_loadingCandidates && !m_assignees.isEmpty();
    m_primary->setActionEnabled(permitted && !saving && !isUncertain && !waitingForPeople && !m_saving);
}

void TaskForm::setGroup(const QString &groupId) {
    m_groupId = groupId.isEmpty() ? std::nullopt : std::optional<QString>(groupId);
    // A sprint belongs to one group, so a new group clears the sprint even when the same group is
    // picked again.
    m_sprintId.reset();
    destinationChanged();
}

void TaskForm::setSprint(const QString &sprintId) {
    m_sprintId = sprintId.isEmpty() ? std::nullopt : std::optional<QString>(sprintId);
    destinationChanged();
}

// Only a new task has assignees here, so only then does a change of group or sprint ask again who
// may be assigned. When editing, a redraw is enough.
void TaskForm::destinationChanged() {
    if (isCreating()) {
        m_assigneeNotice.reset();
        m_loadingCandidates = true;
        refresh();
        detach(loadCandidates());
        return;
    }
    refresh();
}

// Loads the people who may be assigned at the present destination, then removes chosen ones who
// are not among them. Group and sprint are copied first, because the user can change both while
// the answer is under way.
QCoro::Task<> TaskForm::loadCandidates() {
    QPointer<TaskForm> self(this);
    // Numbers each load. If load 5 is still waiting when a new group starts load 6, the answer to
    // 5 finds the counter at 6 and is dropped.
    const int load = ++m_candidateLoad;
    const std::optional<QString> groupId = m_groupId;
    const std::optional<QString> sprintId = m_sprintId;
    m_loadingCandidates = true;
    refresh();
    std::vector<FocusAssignee> result;
    if (m_controller && m_controller->canAssignOnCreate(groupId, sprintId)) {
        // The callable is copied into the coroutine, so it stays alive during the wait even if the
        // form and its options are destroyed.
        AssigneeCandidateLoader loader = m_options.candidates;
        if (loader) {
            auto fetch = loader(groupId, sprintId);
            result = co_await std::move(fetch);
        } else {
            auto fetch = controllerCandidates(m_controller, groupId, sprintId);
            result = co_await std::move(fetch);
        }
    }
    // A newer load owns the field; an older answer is dropped.
    if (!self || self->m_closed || self->m_candidateLoad != load)
        co_return;
    m_loadingCandidates = false;
    // The old list is kept because a removed person is no longer in the new one, and the notice
    // needs their name. Without permission to assign, the new list is empty and everyone chosen is
    // removed.
    const std::vector<FocusAssignee> previous = m_candidates;
    m_candidates = std::move(result);
    QStringList keep;
    for (const QString &id : m_assignees) {
        for (const FocusAssignee &person : m_candidates)
            if (person.id() == id) {
                keep << id;
                break;
            }
    }
    if (keep.size() != m_assignees.size()) {
        QStringList dropped;
        for (const QString &id : m_assignees)
            if (!keep.contains(id))
                dropped << id;
        const FocusAssignee *known = nullptr;
        // A single removed person is named if the old list knew them. Two or more, or one unknown
        // person, are reported by number.
        if (dropped.size() == 1) {
            for (const FocusAssignee &person : previous)
                if (person.id() == dropped.front())
                    known = &person;
        }
        if (known)
            m_assigneeNotice = tr("%1 was removed: they don't have access to this destination.").arg(personLabel(*known));
        else
            m_assigneeNotice =
                tr("%1 assignees without access to this destination were removed.").arg(dropped.size());
        m_assignees = keep;
    }
    refresh();
    emit changed();
}

// Serves both the picker and the chips' remove buttons. Any notice about removed people is
// cleared, since the selection is now the user's own again.
void TaskForm::toggleAssignee(const QString &userId) {
    if (m_assignees.contains(userId))
        m_assignees.removeAll(userId);
    else
        m_assignees << userId;
    m_assigneeNotice.reset();
    refresh();
    emit changed();
}

void TaskForm::pickDate() { detach(runPickDate()); }

QCoro::Task<> TaskForm::runPickDate() {
    QPointer<TaskForm> self(this);
    const QDate first(1900, 1, 1);
    const QDate last(2100, 1, 1);
    const QString typed = m_date->text().trimmed();
    // The calendar opens on the typed day if that is a real one between the years 1900 and 2100.
    // Otherwise, as with an empty field or "1850-01-01", it opens on today, which the options can
    // supply in place of the system clock.
    QDate initial = isTaskFormDay(typed) ? QDate::fromString(typed, QStringLiteral("yyyy-MM-dd")) : QDate();
    if (!initial.isValid() || initial.year() < 1900 || initial.year() > 2100)
        initial = m_options.today ? m_options.today() : QDate::currentDate();
    auto picking = showMvDateGrid(this, [] { return tr("Due date"); }, initial, first, last);
    const std::optional<QDate> chosen = co_await std::move(picking);
    // The form may have been destroyed while the calendar was open, and leaving it without a
    // choice gives no date. In both cases the field is left untouched.
    if (!self || !chosen)
        co_return;
    m_date->setText(chosen->toString(QStringLiteral("yyyy-MM-dd")));
}

void TaskForm::save() {
    // The button's state is tested again here, so that every condition refresh() placed on saving
    // also holds for the call itself, and a second press during a save starts nothing.
    if (m_saving || m_closed || !m_primary->isButtonEnabled())
        return;
    detach(runSave());
}

// Checks title and date, then either creates the task or writes the changed fields. The form
// closes only on success; after a failure it stays open with everything typed. Members are used
// after a wait only once self has been tested.
QCoro::Task<> TaskForm::runSave() {
    QPointer<TaskForm> self(this);
    QPointer<ZidurezController> controller = m_controller;
    if (!controller)
        co_return;
    const QString title = m_title->text().trimmed();
    if (title.isEmpty()) {
        m_error = tr("Enter a title.");
        refresh();
        co_return;
    }
    const QString date = m_date->text().trimmed();
    // An empty date is allowed and means no due date.
    if (!date.isEmpty() && !isTaskFormDay(date)) {
        m_error = tr("Use a valid date in YYYY-MM-DD format.");
        refresh();
        co_return;
    }
    const QString description = m_description ? m_description->text() : QString();

    if (isCreating()) {
        TaskDraft draft;
        draft.title = title;
        draft.description = description;
        draft.urgency = m_urgency;
        draft.status = m_createStatus;
        draft.customStatusId = m_options.customStatusId;
        draft.dueDate = date.isEmpty() ? std::nullopt : std::optional<QString>(date);
        draft.groupId = m_groupId;
        draft.sprintId = m_sprintId;
        // Permission is asked again at the moment of saving. Only chosen people found among the
        // candidates enter the draft, once as ids in the order chosen and once as full entries in
        // the order of the candidates.
        if (controller->canAssignOnCreate(m_groupId, m_sprintId)) {
            for (const QString &id : m_assignees) {
                for (const FocusAssignee &person : m_candidates)
                    if (person.id() == id)
                        draft.assigneeUserIds << id;
            }
            for (const FocusAssignee &person : m_candidates)
                if (draft.assigneeUserIds.contains(person.id()))
                    draft.assignees.push_back(person);
        }
        // Set before the wait and followed by a refresh, so the button is already disabled while
        // the request runs.
        m_saving = true;
        refresh();
        auto create = controller->createTaskNow(std::move(draft));
        const std::optional<TaskItem> created = co_await std::move(create);
        if (!self)
            co_return;
        m_saving = false;
        if (!created) {
            refresh();
            co_return;
        }
        // The callback is copied first because closing pops the dialog's route, and the form with
        // its options may not outlast that. Nothing of the form is used after close().
        const std::function<void(const TaskItem &)> onCreated = m_options.onCreated;
        close();
        if (onCreated)
            onCreated(*created);
        co_return;
    }

    const TaskItem &opened = *m_options.task;
    // Collects only what differs from the opened task, so fields the user left alone are not
    // written. Moving from group g1 and sprint s1 to group g2 gives groupId "g2" and sprintId
    // null, because setGroup() clears the sprint.
    Json fields = Json::object();
    if (title != opened.title())
        fields["title"] = toStdString(title);
    if (m_description && description != opened.description().value_or(QString()))
        fields["description"] = toStdString(description);
    if (m_urgency != opened.urgency().value_or(QString()))
        fields["urgency"] = toStdString(m_urgency);
    // Compared by day only: a stored "2025-03-14T09:00" shown as "2025-03-14" counts as unchanged,
    // so its time is not overwritten. A cleared date is sent as an empty text.
    if (date != datePart(opened.dueDate()))
        fields["dueDate"] = toStdString(date);
    if (m_groupId != opened.groupId())
        fields["groupId"] = optionalJsonText(m_groupId);
    if (m_sprintId != opened.sprintId())
        fields["sprintId"] = optionalJsonText(m_sprintId);
    // With nothing changed there is nothing to write, so the form just closes.
    if (fields.empty()) {
        close();
        co_return;
    }
    // The expected values are those the user saw; the id is the one the task has now.
    TaskItem::Fields target = opened.fields();
    const std::optional<TaskItem> current = currentTask();
    if (current)
        target.id = current->id();
    // Task and patch are locals of the coroutine, so they stay valid until the write has finished.
    const TaskItem task(std::move(target));
    const TaskPatch patch(std::move(fields));
    m_saving = true;
    refresh();
    bool done = false;
    // In a task window the update is sent through the mirror; elsewhere it goes to the controller
    // directly. Both report success as a bool.
    if (TaskWindowMirror *window = mirror()) {
        auto send = window->_sendTaskUpdate(task, patch);
        done = co_await std::move(send);
    } else {
        auto update = controller->updateTask(task, patch);
        done = co_await std::move(update);
    }
    if (!self)
        co_return;
    m_saving = false;
    if (done)
        close();
    else
        refresh();
}

void TaskForm::copyStrandedText() {
    if (!holdsStrandedText())
        return;
    // The title comes first, then the description after a blank line. An empty or absent
    // description adds nothing, so no trailing blank lines are copied.
    QStringList parts{m_title->text()};
    if (m_description && !m_description->text().isEmpty())
        parts << m_description->text();
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(parts.join(QStringLiteral("\n\n")));
    // Still shown until the form closes or it is discarded: the copy may not be the last word.
    m_strandedCopied = true;
    // The copied flag ends the registration, so quitting no longer asks about this text, and
    // close() now lets the form go.
    followHeldText();
}

QCoro::Task<> TaskForm::discardStrandedText() {
    if (!holdsStrandedText())
        co_return;
    QPointer<TaskForm> self(this);
    auto asking = ResourceEditor::confirmDiscardDraft(this);
    const bool confirmed = co_await std::move(asking);
    // Checked again after the question, because the task may have come back while it was open; the
    // text can then be saved and must not be thrown away.
    if (!confirmed || !self || !self->holdsStrandedText())
        co_return;
    m_strandedDiscarded = true;
    const TaskItem &opened = *m_options.task;
    // The opened texts are put back, so if the task returns later the form does not show the
    // discarded typing as a change. The refresh that follows replaces the fields with the notice
    // that the task is unavailable.
    m_title->setText(opened.title());
    if (m_description)
        m_description->setText(opened.description().value_or(QString()));
    refresh();
}

void TaskForm::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Escape and a press beside the form close it as its buttons do, through close().
    auto *route = qobject_cast<MvRouteBarrier *>(MvDialogRoute::of(this));
    // A widget can be shown many times, but the guard is installed once. Outside a dialog there is
    // no route, and the form works without a guard.
    if (m_guardInstalled || !route)
        return;
    m_guardInstalled = true;
    QPointer<TaskForm> self(this);
    MvPopGuard::install(route, route->page(), [self] {
        if (self)
            self->close();
    });
}

// Every way out of the form ends here: its buttons, the guard and a finished save. Stranded text
// that has been neither copied nor discarded stops it with a message.
void TaskForm::close() {
    if (m_closed)
        return;
    if (holdsStrandedText() && !m_strandedCopied) {
        MvToastOptions options;
        options.tone = MvTone::warning;
        MvToast::show(this, tr("This draft can no longer be saved here. Copy it or discard it before closing."), options);
        return;
    }
    // Set before the signal and the pop, so that a call coming back into close() from either one
    // returns at once.
    m_closed = true;
    emit closed();
    if (auto *route = MvDialogRoute::of(this))
        route->pop(QVariant(true));
}

// Leaves 32 pixels of the window's width free, up to the limit: a window of 500 gives 468, one of
// 1000 gives 670.
QSize TaskForm::sizeHint() const {
    const QWidget *w = window();
    const int width = w ? std::min(kFormMaxWidth, w->width() - 32) : kFormMaxWidth;
    return {width, heightForWidth(width)};
}

// The height depends on the window and not on the width passed in, as the fields scroll. A window
// 700 high gives 652, one of 1000 gives the limit of 720, and a very low one still gives 200. The
// notice for an unavailable task takes at most 240.
int TaskForm::heightForWidth(int) const {
    const QWidget *w = window();
    const int available = w ? w->height() - 48 : kMaxHeight;
    if (m_unavailable && m_unavailable->isVisible())
        return std::min(available, 240);
    return std::max(200, std::min(kMaxHeight, available));
}

void TaskForm::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const int width = int(fieldWidth());
    // Fixed widths do not follow a resize by themselves, so each field gets the newly computed
    // one, and the wrap layout can change between one and two columns.
    for (int i = 0; i < m_fieldsLayout->count(); ++i)
        if (QWidget *field = m_fieldsLayout->itemAt(i)->widget())
            field->setFixedWidth(width);
}

void TaskForm::paintEvent(QPaintEvent *) {
    // The notice is a dialog box of its own, so the form's card is not drawn behind it.
    if (m_unavailable->isVisible())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    QPainterPath path;
    // Moving the outline in by half a pixel puts the one-pixel border on pixel centres, where it
    // is drawn sharp and inside the widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter.fillPath(path, palette.surface);
    painter.setPen(QPen(palette.border, 1));
    painter.drawPath(path);
}

QCoro::Task<> showTaskForm(QWidget *context, TaskFormOptions options) {
    // The builder holds its own copy of the options, so it does not depend on this function's
    // parameter when the dialog runs it. The route becomes the form's parent, and the wait below
    // ends when the dialog does.
    MvDialogRoute::Builder builder = [options](MvDialogRoute &route) -> QWidget * {
        auto *form = new TaskForm(options, &route);
        return form;
    };
    auto dialog = showMvDialog<bool>(context, std::move(builder), true);
    co_await std::move(dialog);
}

} // namespace zidurez
