/*
 * Builds a task's schedule card and runs the coroutines that load it, store drafts, save, settle a
 * differing version and close. Edits pass through editField into draftStep, which appends a save
 * to m_chain; saving, applying, reloading and closing first await that chain, so they act on
 * drafts that have already been handled. The holder keeps the task's state, and refresh redraws
 * the widgets from it and from the dialog's own flags. The step coroutines hold the dialog as a
 * QPointer and check it, with m_closed, before they touch it again after an await.
 */
#include "app/presentation/task_tools/task_schedule_dialog.h"

#include "app/core/detach.h"
#include "app/presentation/task_tools/task_date_picker.h"
#include "app/presentation/task_tools/task_tool_sheet.h"
#include "app/presentation/ui/zidurez_icon.h"
#include "app/state/task_tools/task_schedule.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/guided_tour.h"
#include "app/ui/mv_bare_scroll.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_pickers.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/mv_plain_label.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace zidurez {

namespace {

constexpr int kScheduleDialogMaxWidth = 520;

// Plain text keeps a message or a stored value that contains markup characters from being rendered
// as rich text. The secondary ink set here is a default: the constructor recolours m_message with
// the warning tone.
QLabel *note(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    mvFollowInk(label, QPalette::WindowText, ZidurezPalette::of(parent).textSecondary);
    return label;
}

// The parent may be null, as for the date and time buttons, which are handed to their fields as
// suffixes. The size of 28 is a default that the caller can raise, as the close button does with
// 32.
MvIconButton *pickerButton(const QString &icon, const QString &tooltip, const QString &name, QWidget *parent) {
    auto *button = new MvIconButton(MvGlyph{}, parent);
    button->setChild(new ZidurezIcon(icon, 16));
    button->setTooltip(tooltip);
    button->setObjectName(name);
    button->setButtonSize(28);
    return button;
}

MvButton *button(const QString &label, const QString &name, MvButtonVariant variant, QWidget *parent) {
    auto *b = new MvButton(label, parent);
    b->setObjectName(name);
    b->setVariant(variant);
    b->setSize(MvButtonSize::sm);
    return b;
}

// Escape and other ways out of the route become the dialog's own close step.
class CloseFilter : public QObject {
public:
    CloseFilter(TaskScheduleDialog *dialog, QObject *parent) : QObject(parent), m_dialog(dialog) {}
    // Escape is swallowed even when the dialog is already gone. Returning false here would let the
    // route handle the key itself and leave without waiting for the pending draft.
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            if (m_dialog)
                m_dialog->requestClose();
            return true;
        }
        return false;
    }

private:
    // The filter belongs to the route, not to the dialog, so the dialog may be destroyed first;
    // the pointer then reads as null.
    QPointer<TaskScheduleDialog> m_dialog;
};

// The dialog's fields, as tall as they need to be: the card grows with them and scrolls them only
// when the window is shorter, its buttons staying in sight below.
class ScheduleBody : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    bool hasHeightForWidth() const override { return true; }
    // The width is passed to the content unchanged. Word-wrapped notes make the content's height
    // depend on its width, so the plain size hint serves just for content that reports no such
    // dependency, and the height is 0 until setWidget has run.
    int heightForWidth(int width) const override {
        const QWidget *content = widget();
        if (!content) return 0;
        return content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
    }
    // QScrollArea caps its own hint at a size derived from the font, which would make the card
    // scroll although the window has room. The height is therefore replaced by what the content
    // needs at the hinted width.
    QSize sizeHint() const override {
        QSize hint = QScrollArea::sizeHint();
        hint.setHeight(heightForWidth(hint.width()));
        return hint;
    }
};

} // namespace

// Reorders the digits without asking the calendar: "2025-13-40" becomes "40/13/2025". Text that
// does not match passes through, so an unfinished date in a stored draft comes back as it was
// typed.
QString TaskScheduleDialog::shownDate(const QString &day) {
    static const QRegularExpression iso(QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})$"));
    const QRegularExpressionMatch m = iso.match(day);
    if (!m.hasMatch())
        return day;
    return m.captured(3) + QLatin1Char('/') + m.captured(2) + QLatin1Char('/') + m.captured(1);
}

// The inverse of shownDate, equally without a calendar check: "12/31/2026" becomes "2026-31-12".
// Drafts may therefore carry an impossible date; refuseMalformedDate stops it before the schedule
// is saved or applied.
QString TaskScheduleDialog::typedDate(const QString &text) {
    static const QRegularExpression shown(QStringLiteral("^([0-9]{2})/([0-9]{2})/([0-9]{4})$"));
    const QRegularExpressionMatch m = shown.match(text);
    if (!m.hasMatch())
        return text;
    return m.captured(3) + QLatin1Char('-') + m.captured(2) + QLatin1Char('-') + m.captured(1);
}

std::optional<QString> TaskScheduleDialog::dateProblem(const QString &text) {
    if (text.isEmpty())
        return std::nullopt;
    static const QRegularExpression shown(QStringLiteral("^([0-9]{2})/([0-9]{2})/([0-9]{4})$"));
    static const QRegularExpression iso(QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})$"));
    const QString shape = tr("Write the due date as DD/MM/YYYY, for example 05/03/2025.");
    // A date in year-first form is accepted too, since typedDate passes it on unchanged. An
    // impossible one such as "2025-02-30" gets the general format message, not the month or day
    // message below.
    if (const QRegularExpressionMatch m = iso.match(text); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()).isValid()
                   ? std::nullopt
                   : std::optional<QString>(shape);
    const QRegularExpressionMatch m = shown.match(text);
    if (!m.hasMatch())
        return shape;
    const int day = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const int year = m.captured(3).toInt();
    // The month is tested before the whole date because QDate reports just valid or not.
    // "05/13/2025" stops here with month 13, while "31/02/2025" passes this test and fails the
    // next one, which names day 31.
    if (month < 1 || month > 12)
        return tr("“%1” has no month %2: write the day, then the month and the year (DD/MM/YYYY).").arg(text).arg(month);
    if (!QDate(year, month, day).isValid())
        return tr("“%1” is not a day of the calendar: that month has no day %2.").arg(text).arg(day);
    return std::nullopt;
}

TaskScheduleDialog::TaskScheduleDialog(ZidurezController *controller, QString taskId, QString title,
                                       std::optional<QString> initialDay, std::function<void()> close, QWidget *parent)
    : QWidget(parent), m_title(std::move(title)), m_initialDay(std::move(initialDay)), m_close(std::move(close)) {
    setObjectName(QStringLiteral("task-schedule-dialog"));
    // The chain starts out completed with true. Without this, the first draft, or a save or close
    // made before any edit, would await a completion that nobody fulfils.
    m_chain.complete(true);
    m_holder = new TaskScheduleController(controller, std::move(taskId), this);
    m_date = new MvTextController(QString(), this);
    m_time = new MvTextController(QString(), this);
    m_zone = new MvTextController(QString(), this);
    m_duration = new MvTextController(QString(), this);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 16, 20, 18);
    outer->setSpacing(10);
    auto *head = new QHBoxLayout;
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("task-schedule-heading"));
    m_heading->setTextFormat(Qt::PlainText);
    m_heading->setWordWrap(true);
    // Sized where the dialog is shown, not where it was built: zoomed, the title grows with the body.
    const MvTextStyle headingStyle = MvText::title(ZidurezPalette::of(this).text);
    m_heading->setFont(headingStyle.font(font()));
    mvFollowFontSize(m_heading, headingStyle.size);
    head->addWidget(m_heading, 1);
    m_closeButton = pickerButton(QStringLiteral("x"), tr("Close"), QStringLiteral("task-schedule-close"), this);
    m_closeButton->setButtonSize(32);
    m_closeButton->setOnPressed([this] { requestClose(); });
    head->addWidget(m_closeButton);
    outer->addLayout(head);
    outer->addWidget(mvRule(this, [](const ZidurezPalette &p) { return p.border; }));

    auto *scroll = new ScheduleBody(this);
    m_body = scroll;
    // The fields sit on the card itself: a filled viewport showed as a darker band in the dark theme.
    mvMakeBareScroll(scroll, QStringLiteral("task-schedule-body"));
    auto *body = new QWidget(scroll);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(10);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    m_unavailable = note(tr("This task is no longer available."), body);
    bodyLayout->addWidget(m_unavailable);

    m_loadBox = new QWidget(body);
    auto *loadLayout = new QVBoxLayout(m_loadBox);
    loadLayout->setContentsMargins(0, 0, 0, 0);
    m_progress = new QProgressBar(m_loadBox);
    // An equal minimum and maximum of 0 turns the bar into Qt's busy indicator, as the load
    // reports no progress.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(4);
    loadLayout->addWidget(m_progress);
    m_loadMessage = note(QString(), m_loadBox);
    loadLayout->addWidget(m_loadMessage);
    m_retryLoad = button(tr("Retry"), QStringLiteral("task-schedule-retry-load"), MvButtonVariant::secondary, m_loadBox);
    m_retryLoad->setOnPressed([this] { runLoad(); });
    loadLayout->addWidget(m_retryLoad, 0, Qt::AlignLeft);
    bodyLayout->addWidget(m_loadBox);

    m_form = new QWidget(body);
    auto *form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(10);
    form->addWidget(note(tr("The due date and time set the start of the Google Calendar event when the task is "
                            "assigned to you and your account is connected."),
                         m_form));

    // Makes one labelled field bound to its text controller. The lambda reads m_fieldsBox when it
    // is called, so the box has to be created before the first call. The captured controller tells
    // editField which text changed, and the m_syncing test keeps texts set by the dialog itself
    // from counting as edits.
    const auto field = [this](MvTextController *text, const QString &label, const QString &name, QWidget *suffix,
                              std::optional<QString> hint = std::nullopt) {
        MvTextFieldOptions options;
        options.controller = text;
        options.label = label;
        options.hint = std::move(hint);
        options.suffix = suffix;
        options.onChanged = [this, text](const QString &value) {
            if (!m_syncing)
                editField(text, value);
        };
        auto *f = new MvTextField(options, m_fieldsBox);
        f->setObjectName(name);
        return f;
    };
    m_fieldsBox = new QWidget(m_form);
    m_fieldsGrid = new QGridLayout(m_fieldsBox);
    m_fieldsGrid->setContentsMargins(0, 0, 0, 0);
    m_fieldsGrid->setHorizontalSpacing(12);
    m_fieldsGrid->setVerticalSpacing(8);
    m_pickDate = pickerButton(QStringLiteral("calendar"), tr("Choose date"), QStringLiteral("task-schedule-pick-date"),
                              nullptr);
    m_pickDate->setOnPressed([this] { pickDate(); });
    m_pickTime = pickerButton(QStringLiteral("clock"), tr("Choose time"), QStringLiteral("task-schedule-pick-time"),
                              nullptr);
    m_pickTime->setOnPressed([this] { pickTime(); });
    // The field takes the day first, whatever the language: its hint shows the order.
    m_dateField = field(m_date, tr("Due date"), QStringLiteral("task-schedule-date"), m_pickDate, tr("DD/MM/YYYY"));
    m_timeField = field(m_time, tr("Due time"), QStringLiteral("task-schedule-time"), m_pickTime);
    m_zoneField = field(m_zone, tr("Time zone"), QStringLiteral("task-schedule-zone"), nullptr);
    m_durationField =
        field(m_duration, tr("Google Calendar duration (minutes)"), QStringLiteral("task-schedule-duration"), nullptr);
    // The grid is still empty here, so this call places the fields whatever the width; later calls
    // do so just when the column count changes.
    placeFields();
    form->addWidget(new GuidedTourAnchor(TourTarget::scheduleDate, m_fieldsBox, nullptr, std::nullopt, true, m_form));
    form->addWidget(note(tr("Leave the time empty for an all-day event. Dragging a task only changes its schedule, "
                            "not its status or assignment."),
                         m_form));
    m_message = note(QString(), m_form);
    m_message->setObjectName(QStringLiteral("task-schedule-message"));
    // The palette is set after note() has applied the secondary ink, so the warning colour
    // replaces it.
    QPalette warning = m_message->palette();
    warning.setColor(QPalette::WindowText, MvToneColors::color(MvTone::warning));
    m_message->setPalette(warning);
    form->addWidget(m_message);
    m_retryDraft = button(tr("Retry saving draft"), QStringLiteral("task-schedule-retry-draft"),
                          MvButtonVariant::secondary, m_form);
    m_retryDraft->setOnPressed([this] { draftStep(); });
    form->addWidget(m_retryDraft, 0, Qt::AlignLeft);
    m_remote = note(QString(), m_form);
    m_remote->setObjectName(QStringLiteral("task-schedule-remote"));
    form->addWidget(m_remote);

    // The row is a child of the dialog and not of the scrolled body, so refresh has to hide it
    // separately from the form.
    m_actions = new QWidget(this);
    auto *buttons = new QHBoxLayout(m_actions);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    m_cancel = button(tr("Cancel"), QStringLiteral("task-schedule-cancel"), MvButtonVariant::ghost, m_actions);
    m_cancel->setOnPressed([this] { requestClose(); });
    m_reload = button(tr("Reload version"), QStringLiteral("task-schedule-reload"), MvButtonVariant::secondary, m_actions);
    m_reload->setOnPressed([this] { runReload(); });
    m_useCurrent =
        button(tr("Use current version"), QStringLiteral("task-schedule-use-current"), MvButtonVariant::secondary, m_actions);
    m_useCurrent->setOnPressed([this] { runUseCurrent(); });
    m_main = button(tr("Save schedule"), QStringLiteral("task-schedule-save"), MvButtonVariant::primary, m_actions);
    m_main->setOnPressed([this] { runMain(); });
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_reload);
    buttons->addWidget(m_useCurrent);
    buttons->addWidget(new GuidedTourAnchor(TourTarget::scheduleSave, m_main, nullptr, std::nullopt, true, m_actions));
    bodyLayout->addWidget(m_form);
    bodyLayout->addStretch(1);
    outer->addWidget(m_actions);

    // Connected after all widgets exist, because refresh touches nearly all of them without null
    // checks. The refresh that follows shows the unloaded state before the load begins.
    connect(m_holder, &TaskToolHolder::changed, this, &TaskScheduleDialog::refresh);
    refresh();
    runLoad();
}

// The flag is set before dispose, so a change signal raised while the holder shuts down finds
// refresh returning at once instead of working on a dialog that is being destroyed.
TaskScheduleDialog::~TaskScheduleDialog() {
    m_closed = true;
    m_holder->dispose();
}

QString TaskScheduleDialog::messageText() const {
    if (m_notice)
        return *m_notice;
    return m_holder->message().value_or(QString());
}

// Lays the four fields out in two columns when the box is at least 400 scaled units wide, else in
// one. In two columns index 2, the time zone, lands at row 1, column 0 (2 / 2, 2 % 2), so date and
// time share the first row and the two fields that depend on a time share the second.
void TaskScheduleDialog::placeFields() {
    const bool two = m_fieldsBox->width() >= MvTokens::px(this, 400);
    if (two == m_twoColumns && m_fieldsGrid->count() > 0)
        return;
    m_twoColumns = two;
    // removeWidget takes a field out of the layout without deleting or hiding it. Skipping this
    // would leave old cells behind beside the new ones.
    for (MvTextField *f : {m_dateField, m_timeField, m_zoneField, m_durationField})
        m_fieldsGrid->removeWidget(f);
    const QList<MvTextField *> fields{m_dateField, m_timeField, m_zoneField, m_durationField};
    for (int i = 0; i < fields.size(); ++i) {
        if (two)
            m_fieldsGrid->addWidget(fields[i], i / 2, i % 2);
        else
            m_fieldsGrid->addWidget(fields[i], i, 0);
    }
}

void TaskScheduleDialog::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeFields();
}

// Derives what is shown and enabled from the current state rather than from what changed, so it
// can be called at any time and repeatedly. A step that changes m_loaded, m_dirty or m_notice has
// to call it afterwards, as those flags raise no signal of their own.
void TaskScheduleDialog::refresh() {
    if (m_closed)
        return;
    const bool hasTask = m_holder->task().has_value();
    const bool canEdit = m_holder->canEdit();
    const bool saving = m_holder->saving();
    const bool loading = m_holder->loading();
    const bool hasRemote = m_holder->remote().has_value();
    const bool pending = m_holder->uncertain();
    m_heading->setText(hasTask ? tr("Schedule: ") + m_title : tr("Access unavailable"));
    // Three states exclude one another: no task shows just the unavailable line, a task not yet
    // loaded shows the load box, and a loaded task shows the form and its buttons.
    m_unavailable->setVisible(!hasTask);
    m_loadBox->setVisible(hasTask && !m_loaded);
    m_form->setVisible(hasTask && m_loaded);
    m_actions->setVisible(hasTask && m_loaded);
    if (hasTask && !m_loaded) {
        m_progress->setVisible(loading);
        m_loadMessage->setVisible(!loading);
        m_retryLoad->setVisible(!loading);
        m_loadMessage->setText(m_holder->message().value_or(tr("Couldn't load the schedule.")));
    }
    // Any character in the time field counts, valid or not, so zone and duration appear while the
    // time is still being typed. Hiding them does not clear them: draftStep still passes their
    // texts on.
    const bool timed = !m_time->text().isEmpty();
    m_zoneField->setVisible(timed);
    m_durationField->setVisible(timed);
    for (MvTextField *f : {m_dateField, m_timeField, m_zoneField, m_durationField})
        f->setFieldEnabled(canEdit && !saving);
    m_pickDate->setActionEnabled(canEdit);
    m_pickTime->setActionEnabled(canEdit && !saving);
    const QString message = messageText();
    m_message->setVisible(!message.isEmpty());
    m_message->setText(message);
    // Dirty without a notice means that a draft save is still under way, and a notice without
    // dirty is a refused date, so neither offers a retry. Both together mean that the last draft
    // failed to store.
    m_retryDraft->setVisible(m_dirty && m_notice.has_value());
    m_remote->setVisible(hasRemote);
    if (hasRemote) {
        const Json &remote = *m_holder->remote();
        // The value is read only if it is present and a string; a missing or null date or time
        // turns into an empty text and is shown as "No date" or "All day".
        const QString day = remote.contains("dueDate") && remote["dueDate"].is_string()
                                ? TaskScheduleController::day(jsonString(remote["dueDate"]))
                                : QString();
        const QString time = remote.contains("dueTime") && remote["dueTime"].is_string() ? jsonString(remote["dueTime"])
                                                                                           : QString();
        m_remote->setText(tr("Current version in Zidurez: ") + (day.isEmpty() ? tr("No date") : day) +
                          QStringLiteral(" · ") + (time.isEmpty() ? tr("All day") : time));
    }
    m_cancel->setActionEnabled(!saving);
    // A refusal of the fields themselves is mended in the fields: no version review helps there.
    m_reload->setVisible(((m_holder->message().has_value() && !m_holder->formRefused()) || pending) && !hasRemote);
    m_reload->setActionEnabled(!loading && !saving);
    m_useCurrent->setVisible(hasRemote);
    m_useCurrent->setActionEnabled(!saving);
    m_main->setLabel(saving ? tr("Saving…") : hasRemote ? tr("Apply my schedule") : tr("Save schedule"));
    // Saving waits for a date and for the last draft to be stored. An uncertain earlier write
    // blocks it too until a remote version is known: the user first presses "Reload version", and
    // once that version has arrived the button returns as "Apply my schedule".
    m_main->setActionEnabled(canEdit && !saving && !m_date->text().isEmpty() && !m_dirty && !(pending && !hasRemote));
    update();
    // Fields and lines that came or went change the card's height: the sheet places it again once
    // the layouts have taken them.
    QTimer::singleShot(0, this, [self = QPointer<TaskScheduleDialog>(this)] {
        // Without a TaskToolSheet as its direct parent the dialog has nothing to place, and the
        // step ends.
        auto *sheet = self ? qobject_cast<TaskToolSheet *>(self->parentWidget()) : nullptr;
        if (!sheet) return;
        // The card's layout keeps the fields' last height until the scroll area around them asks
        // again.
        self->m_body->updateGeometry();
        sheet->place();
    });
}

// Setting the texts under m_syncing keeps them from being stored again as a draft the user never
// made. The date is turned into day-first form here and back by typedDate in draftStep. An empty
// zone is filled with the default one, ready for when a time is entered.
void TaskScheduleDialog::fillFromHolder() {
    m_syncing = true;
    m_date->setText(shownDate(m_holder->dueDate()));
    m_time->setText(m_holder->dueTime());
    m_zone->setText(m_holder->dueTimeZone().isEmpty() ? TaskScheduleController::defaultZone() : m_holder->dueTimeZone());
    m_duration->setText(m_holder->durationText());
    m_syncing = false;
}

void TaskScheduleDialog::runLoad() { detach(loadStep(QPointer<TaskScheduleDialog>(this))); }

// The pointer is used before the first await, so callers must pass a live dialog; runLoad passes
// this and useCurrentStep checks beforehand. A failed load clears m_loaded, which replaces the
// form with the message and Retry, even if the form was showing before.
QCoro::Task<> TaskScheduleDialog::loadStep(QPointer<TaskScheduleDialog> self) {
    TaskScheduleController *holder = self->m_holder;
    auto load = holder->load(self->m_initialDay);
    const bool ok = co_await std::move(load);
    if (!self || self->m_closed)
        co_return;
    if (ok)
        self->fillFromHolder();
    self->m_loaded = ok;
    self->refresh();
}

// A caller may pass a value that the controller does not hold yet. It is then written under
// m_syncing, so the change does not come back through onChanged and queue a second draft for the
// same edit.
void TaskScheduleDialog::editField(MvTextController *text, const QString &value) {
    if (m_syncing)
        return;
    if (text->text() != value) {
        m_syncing = true;
        text->setText(value);
        m_syncing = false;
    }
    draftStep();
}

// Marks the form dirty, then puts a new link at the end of the chain. The field texts are passed
// by value now, so a link that waits its turn still stores what was typed at its own edit. A
// duration that cannot be parsed goes out as 0 minutes, with the raw text beside it.
void TaskScheduleDialog::draftStep() {
    const QString durationText = m_duration->text();
    const qint64 minutes = TaskScheduleController::parseDuration(durationText).value_or(0);
    m_dirty = true;
    m_notice.reset();
    refresh();
    // The old end must be copied before m_chain is replaced, or the new link would await its own
    // completion and never run. The copies of mine share one completion: what draftLink completes
    // is what later steps await in m_chain.
    const SharedCompletion<bool> previous = m_chain;
    SharedCompletion<bool> mine;
    m_chain = mine;
    const qint64 generation = ++m_chainGeneration;
    detach(draftLink(QPointer<TaskScheduleDialog>(this), previous, mine, generation, typedDate(m_date->text()), minutes,
                     durationText, m_time->text(), m_zone->text()));
}

QCoro::Task<> TaskScheduleDialog::draftLink(QPointer<TaskScheduleDialog> self, SharedCompletion<bool> previous,
                                            SharedCompletion<bool> mine, qint64 generation, QString date, qint64 minutes,
                                            QString durationText, QString time, QString zone) {
    // The previous result is ignored on purpose of order alone: a failed save does not keep the
    // next edit from being tried.
    co_await previous;
    bool ok = false;
    if (self && !self->m_closed) {
        try {
            auto save = self->m_holder->saveDraft(date, minutes, durationText, time, zone);
            ok = co_await std::move(save);
        } catch (...) {
            ok = false;
        }
    }
    // Completed on all paths, also when the save threw or the dialog is gone; otherwise the next
    // link and any step awaiting this one would hang.
    mine.complete(ok);
    // Just the newest link may settle the dirty flag. With three quick edits the links carry
    // generations 1, 2 and 3; when 1 and 2 finish they return here, and the form stays dirty until
    // 3 has ended.
    if (!self || self->m_closed || generation != self->m_chainGeneration)
        co_return;
    self->m_dirty = !ok;
    if (!ok)
        self->m_notice = self->m_holder->message().value_or(tr("Couldn't save the draft."));
    self->refresh();
}

// Awaiting the newest link is enough, since it cannot complete before those ahead of it. The chain
// is copied first, so edits made during the wait are not waited for, and the dialog is not read
// after the await.
QCoro::Task<bool> TaskScheduleDialog::draftsSettled() const {
    const SharedCompletion<bool> chain = m_chain;
    co_return co_await chain;
}

void TaskScheduleDialog::runMain() {
    if (m_holder->remote())
        detach(applyStep(QPointer<TaskScheduleDialog>(this)));
    else
        detach(saveStep(QPointer<TaskScheduleDialog>(this)));
}

// Awaits the chain as it stood when the button was pressed. An edit made during that wait sets
// m_dirty again, and the save is then dropped instead of sending a schedule older than the fields.
// A failed save leaves the dialog open.
QCoro::Task<> TaskScheduleDialog::saveStep(QPointer<TaskScheduleDialog> self) {
    const SharedCompletion<bool> chain = self->m_chain;
    const bool drafted = co_await chain;
    if (!drafted || !self || self->m_closed || self->m_dirty)
        co_return;
    if (self->refuseMalformedDate())
        co_return;
    auto save = self->m_holder->saveSchedule();
    const bool saved = co_await std::move(save);
    if (saved && self && !self->m_closed && self->m_close)
        self->m_close();
}

bool TaskScheduleDialog::refuseMalformedDate() {
    // A date that is no day is refused here, saying what is wrong with it.
    const std::optional<QString> problem = dateProblem(m_date->text());
    if (!problem)
        return false;
    // m_dirty stays false, so the refusal shows without the draft retry button; the next edit
    // clears it in draftStep.
    m_notice = problem;
    refresh();
    return true;
}

void TaskScheduleDialog::runReload() { detach(reloadStep(QPointer<TaskScheduleDialog>(this))); }

// Asks the holder for a review once the draft is stored. Nothing is redrawn here: the result
// reaches the widgets through the holder's changed signal.
QCoro::Task<> TaskScheduleDialog::reloadStep(QPointer<TaskScheduleDialog> self) {
    const SharedCompletion<bool> chain = self->m_chain;
    const bool drafted = co_await chain;
    if (!drafted || !self || self->m_closed)
        co_return;
    auto review = self->m_holder->review();
    co_await std::move(review);
}

void TaskScheduleDialog::runUseCurrent() { detach(useCurrentStep(QPointer<TaskScheduleDialog>(this))); }

// Gives up the typed schedule for the remote one, named by its updatedAt; without a string there,
// nothing is done. After the holder has settled it, the load runs again because the fields still
// show the user's own texts.
QCoro::Task<> TaskScheduleDialog::useCurrentStep(QPointer<TaskScheduleDialog> self) {
    const std::optional<Json> remote = self->m_holder->remote();
    if (!remote || !remote->contains("updatedAt") || !(*remote)["updatedAt"].is_string())
        co_return;
    auto resolve = self->m_holder->resolve(jsonString((*remote)["updatedAt"]), QStringLiteral("reload"));
    const bool ok = co_await std::move(resolve);
    if (!ok || !self || self->m_closed)
        co_return;
    auto load = loadStep(self);
    co_await std::move(load);
}

// The remote version is copied before the wait, so the updatedAt sent with "reapply" is that of
// the version present when the button was pressed, even if the holder's has changed since. Without
// a usable updatedAt the step falls back to an ordinary save.
QCoro::Task<> TaskScheduleDialog::applyStep(QPointer<TaskScheduleDialog> self) {
    const std::optional<Json> remote = self->m_holder->remote();
    if (!remote || !remote->contains("updatedAt") || !(*remote)["updatedAt"].is_string()) {
        auto save = saveStep(self);
        co_await std::move(save);
        co_return;
    }
    const QString updatedAt = jsonString((*remote)["updatedAt"]);
    const SharedCompletion<bool> chain = self->m_chain;
    const bool drafted = co_await chain;
    if (!drafted || !self || self->m_closed || self->refuseMalformedDate())
        co_return;
    auto resolve = self->m_holder->resolve(updatedAt, QStringLiteral("reapply"));
    const bool ok = co_await std::move(resolve);
    if (ok && self && !self->m_closed && self->m_close)
        self->m_close();
}

void TaskScheduleDialog::requestClose() { detach(closeStep(QPointer<TaskScheduleDialog>(this))); }

// A second request while one is waiting, or any request during a save, is ignored. The dialog
// stays open if the draft failed or a newer edit is still unsaved; m_closing is then reset so that
// the user can try again. A task that can no longer be edited closes regardless, since its draft
// could never be stored.
QCoro::Task<> TaskScheduleDialog::closeStep(QPointer<TaskScheduleDialog> self) {
    if (self->m_closing || self->m_holder->saving() || self->m_closed)
        co_return;
    self->m_closing = true;
    self->refresh();
    const SharedCompletion<bool> chain = self->m_chain;
    const bool drafted = co_await chain;
    if (!self || self->m_closed)
        co_return;
    if ((!drafted || self->m_dirty) && self->m_holder->canEdit()) {
        self->m_closing = false;
        if (!self->m_notice)
            self->m_notice = tr("Check the details and save the draft before closing.");
        self->refresh();
        co_return;
    }
    if (self->m_close)
        self->m_close();
}

void TaskScheduleDialog::pickDate() { detach(pickDateStep(QPointer<TaskScheduleDialog>(this))); }

// Cancelling the picker leaves the field and the draft untouched. A chosen day is written under
// m_syncing and followed by one explicit draftStep, so one choice makes one draft.
QCoro::Task<> TaskScheduleDialog::pickDateStep(QPointer<TaskScheduleDialog> self) {
    auto pick = showTaskDatePicker(self, typedDate(self->m_date->text()));
    const std::optional<QString> day = co_await std::move(pick);
    if (!day || !self || self->m_closed)
        co_return;
    self->m_syncing = true;
    self->m_date->setText(shownDate(*day));
    self->m_syncing = false;
    self->draftStep();
}

void TaskScheduleDialog::pickTime() { detach(pickTimeStep(QPointer<TaskScheduleDialog>(this))); }

QCoro::Task<> TaskScheduleDialog::pickTimeStep(QPointer<TaskScheduleDialog> self) {
    // A full 24-hour time such as "09:30" opens the picker at 9:30; an empty field, "9:30" or
    // "24:00" does not match, and the picker opens at the current time.
    static const QRegularExpression pattern(QStringLiteral("^([01][0-9]|2[0-3]):([0-5][0-9])$"));
    const QRegularExpressionMatch m = pattern.match(self->m_time->text());
    const QTime start = m.hasMatch() ? QTime(m.captured(1).toInt(), m.captured(2).toInt()) : QTime::currentTime();
    auto pick = showMvTimePicker(self, start);
    const std::optional<QTime> time = co_await std::move(pick);
    if (!time || !self || self->m_closed)
        co_return;
    self->m_syncing = true;
    self->m_time->setText(time->toString(QStringLiteral("HH:mm")));
    self->m_syncing = false;
    self->draftStep();
}

void TaskScheduleDialog::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    QPainterPath path;
    // The half-pixel inset centres the one-pixel border on whole pixels, so it is neither blurred
    // nor cut off at the widget's edge.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    painter.fillPath(path, palette.surface);
    painter.setPen(palette.border);
    painter.drawPath(path);
}

QCoro::Task<> showTaskScheduleDialog(QWidget *context, ZidurezController *controller, QString taskId, QString title,
                                     std::optional<QString> initialDay) {
    if (!context || !controller)
        co_return;
    auto builder = [controller, taskId, title, initialDay](MvDialogRoute &route) -> QWidget * {
        // The close callback can run after a long await, when the route may already be gone; the
        // guarded pointer turns that late call into a no-op.
        QPointer<MvDialogRoute> routeRef(&route);
        auto *dialog = new TaskScheduleDialog(controller, taskId, title, initialDay, [routeRef] {
            if (routeRef)
                routeRef->pop();
        });
        // The route is the filter's parent, so the filter lives exactly as long as the object it
        // watches.
        route.installEventFilter(new CloseFilter(dialog, &route));
        return new TaskToolSheet(route, dialog, kScheduleDialogMaxWidth, true);
    };
    auto dialog = showMvDialog<bool>(context, builder, false);
    co_await std::move(dialog);
}

} // namespace zidurez
