/*
 * Ties a text field to an autosaver and steers it from four events: each keystroke hands the saver
 * new text, Enter and losing focus flush it, and Escape takes it back. The host's value is kept
 * apart in the options and reaches the field only through settle(), once the saver has nothing
 * unsaved and the field is not focused. Two flags guard the loop: one marks text set by the code
 * rather than typed, the other marks teardown. The four subclasses at the end only fill in
 * options.
 */
#include "app/presentation/task_tools/task_inline_fields.h"

#include "app/ui/mv_autofocus.h"

#include "app/core/detach.h"
#include "app/core/system_clock.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_environment.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

namespace zidurez {

namespace {

// Takes a context widget because subclasses call it while building their base, when only the
// parent exists to ask for a palette. Size times line height also sets how tall the save indicator
// is.
MvTextStyle titleStyle(const QWidget *context) {
    MvTextStyle style;
    style.color = ZidurezPalette::of(context).text;
    style.size = 21;
    style.weight = 600;
    style.letterSpacing = -0.3;
    style.lineHeight = 1.25;
    return style;
}

MvTextStyle bodyStyle(const QWidget *context) {
    MvTextStyle style;
    style.color = ZidurezPalette::of(context).textSecondary;
    style.size = 13.5;
    style.lineHeight = 1.5;
    return style;
}

} // namespace

// The edit start is copied from m_options, not from the parameter, which has already been moved
// from by then. This relies on m_options being declared before m_editStart.
InlineAutosaveField::InlineAutosaveField(Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_editStart(m_options.value) {
    // Without an environment the field makes its own registry and clock, so the saver below always
    // gets real references.
    MvEnvironment *env = MvEnvironment::of(parent);
    TextAutosaverRegistry *registry = env ? &env->autosavers() : nullptr;
    Clock *clock = env ? &env->clock() : nullptr;
    if (!registry) {
        m_ownRegistry = std::make_unique<TextAutosaverRegistry>();
        registry = m_ownRegistry.get();
    }
    if (!clock) {
        m_ownClock = std::make_unique<SystemClock>();
        clock = m_ownClock.get();
    }
    TextAutosaver::Options saverOptions;
    // A required text is trimmed for saving and refused when nothing remains: "  Plan " counts as
    // "Plan", while three spaces are invalid. Optional texts get neither rule, so they may be
    // emptied.
    if (m_options.required) {
        saverOptions.normalize = [](const QString &text) { return text.trimmed(); };
        saverOptions.isValid = [](const QString &text) { return !text.trimmed().isEmpty(); };
    }
    m_saver = TextAutosaver::create(m_options.value, m_options.onSave, *registry, *clock, saverOptions);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    MvTextFieldOptions fieldOptions;
    fieldOptions.initialValue = m_options.value;
    fieldOptions.bare = true;
    fieldOptions.style = m_options.style;
    fieldOptions.minLines = m_options.minLines;
    fieldOptions.enabled = m_options.editable;
    if (m_options.editable) {
        fieldOptions.hint = m_options.hint;
        // A minimum line count lifts the upper limit so the field can grow; without one the text
        // stays on a single line.
        fieldOptions.maxLines = m_options.minLines ? std::nullopt : std::optional<int>(1);
        fieldOptions.inputAction = m_options.inputAction;
        fieldOptions.inputFormatters = m_options.inputFormatters;
        fieldOptions.onChanged = [this](const QString &text) { edited(text); };
        if (m_options.required)
            fieldOptions.onSubmitted = [this](const QString &) { submitted(); };
    } else {
        fieldOptions.maxLines = m_options.minLines ? std::nullopt : std::optional<int>(1);
    }
    m_field = new MvTextField(fieldOptions, this);
    m_field->setObjectName(m_options.fieldKey);
    row->addWidget(m_field, 1, Qt::AlignTop);

    // Must come after the saver, whose status object it is given to show.
    m_indicator = new MvAutosaveIndicator(&m_saver->status(), this);
    m_indicator->setErrorMessage(m_options.errorMessage);
    // Runs on every status change but acts only on errors, and only when a storage source was
    // named. Otherwise the message set above stands.
    connect(&m_saver->status(), &AutosaveStatusValue::changed, this, [this] {
        if (!m_storageSource || m_saver->status().value() != AutosaveStatus::error) return;
        // Said when the save failed: the controller may have its store by now.
        QString message = m_options.errorMessage;
        // The extra sentence needs both halves: a controller that has an API client but no queue.
        // The message is rebuilt from the options each time, so the sentence does not pile up over
        // repeated failures.
        if (m_storageSource->guardedApiClient() && !m_storageSource->queue())
            message += QLatin1Char(' ') + m_storageSource->storageUnavailableText();
        m_indicator->setErrorMessage(message);
    });
    m_indicator->setActions({MvRowStatusAction{tr("Retry"), [this] { detach(m_saver->flush()); }}});
    // Makes the indicator as tall as one line of text, so it sits level with the first line of a
    // taller field. A title gives 21 * 1.25 = 26.25, rounded up to 27; a style without a line
    // height falls back to 18.9, so 19.
    const double lineHeight = m_options.style.size * m_options.style.lineHeight;
    m_indicator->setFixedHeight(static_cast<int>(std::ceil(lineHeight > 0 ? lineHeight : 13.5 * 1.4)));
    row->addWidget(m_indicator, 0, Qt::AlignTop);

    if (m_options.editable) {
        if (QWidget *editor = m_field->editor())
            editor->installEventFilter(this);
    }
    if (m_options.autofocus && m_options.editable) {
        // Selecting and focusing wait for the next turn of the event loop, after the constructors
        // have finished. The field may be gone or closing by then, hence the checks inside.
        mvMarkAutofocus(m_field->editor(), false);
        const QPointer<InlineAutosaveField> self(this);
        QTimer::singleShot(0, this, [self] {
            if (!self || self->m_closing)
                return;
            if (QLineEdit *line = self->m_field->lineEdit())
                line->selectAll();
            else if (QPlainTextEdit *plain = self->m_field->textEdit())
                plain->selectAll();
            if (QWidget *editor = self->m_field->editor())
                editor->setFocus(Qt::OtherFocusReason);
        });
    }
}

// The closing flag goes up first, so a focus loss during teardown cannot start another flush or
// settle. The filter is removed before the members it uses are destroyed.
InlineAutosaveField::~InlineAutosaveField() {
    m_closing = true;
    if (QWidget *editor = m_field ? m_field->editor() : nullptr)
        editor->removeEventFilter(this);
    // The last save still completes.
    m_saver->close();
}

QString InlineAutosaveField::text() const { return m_field->text(); }

void InlineAutosaveField::nameMissingStorageOf(ZidurezController *controller) { m_storageSource = controller; }

// Shows a text without treating it as typing: the flag makes edited() ignore the change the field
// reports. Callers that also want the saver to follow must tell it themselves, as escape() does
// with revertTo().
void InlineAutosaveField::setText(const QString &text) {
    m_syncing = true;
    m_field->setText(text);
    m_syncing = false;
}

// Sets or clears the message in both places. The stored copy is more than display: focusOut() and
// settle() leave the field alone while it is set.
void InlineAutosaveField::setValidation(std::optional<QString> message) {
    m_validation = std::move(message);
    m_indicator->setMessage(m_validation);
}

// The first real keystroke after a refused Enter removes the message, which also lets settle()
// work again.
void InlineAutosaveField::edited(const QString &text) {
    if (m_syncing)
        return;
    m_saver->edit(text);
    if (m_validation)
        setValidation(std::nullopt);
}

// On a blank Enter the saver returns to the saved text while the field stays blank under the
// message. With "Plan" saved, clearing the field and pressing Enter leaves nothing to save, and
// the user can still type a new title.
void InlineAutosaveField::submitted() {
    if (m_field->text().trimmed().isEmpty()) {
        m_saver->revertTo(m_saver->savedText());
        setValidation(tr("Enter a title."));
        return;
    }
    // The save is started but not awaited, so the host's callback runs before its outcome is
    // known.
    detach(m_saver->flush());
    if (m_options.onSubmitted)
        m_options.onSubmitted();
}

// Reads the saver and not the field, since the two differ after a blank Enter: the field is empty
// then, but Escape should bring back the saved title.
void InlineAutosaveField::focusIn() { m_editStart = m_saver->currentText(); }

void InlineAutosaveField::focusOut() {
    if (m_closing)
        return;
    // A required field left blank gets its saved text back without a save. If Enter has already
    // shown the message, the blank and the message both stay, and the saver was reverted at that
    // time.
    if (m_options.required && m_field->text().trimmed().isEmpty()) {
        if (m_validation)
            return;
        const QString saved = m_saver->savedText();
        setText(saved);
        m_saver->revertTo(saved);
        return;
    }
    detach(flushThenSettle(QPointer<InlineAutosaveField>(this), m_saver));
}

// Static, with both arguments held by value, because the widget may be destroyed while the save is
// awaited. The shared pointer keeps the saver alive until then, and the guarded pointer tells
// whether there is still a field to settle.
QCoro::Task<> InlineAutosaveField::flushThenSettle(QPointer<InlineAutosaveField> self,
                                                   std::shared_ptr<TextAutosaver> saver) {
    auto flush = saver->flush();
    co_await std::move(flush);
    if (self)
        self->settle();
}

// The order matters: clearing the focus sends FocusOut back through eventFilter(), which flushes.
// The saver must already hold the old text by then, or the abandoned edit would be saved.
void InlineAutosaveField::escape() {
    setText(m_editStart);
    setValidation(std::nullopt);
    m_saver->revertTo(m_editStart);
    if (QWidget *editor = m_field->editor())
        editor->clearFocus();
}

// Brings field and saver to the host's value, unless the user is still editing, has unsaved text
// or is looking at a validation message. The host's value wins here, so a host must report a newly
// stored text through setValue().
void InlineAutosaveField::settle() {
    if (m_closing || m_field->hasFieldFocus() || m_saver->dirty() || m_validation)
        return;
    m_saver->acceptRemote(m_options.value);
    if (m_field->text() != m_options.value)
        setText(m_options.value);
}

// The value is recorded even when settle() declines to show it. A change that arrives during
// typing is therefore kept and considered again after the flush that follows the focus loss.
void InlineAutosaveField::setValue(const QString &value) {
    if (value == m_options.value)
        return;
    m_options.value = value;
    settle();
}

// Focus events are only observed and still reach the editor. Escape is consumed, and only for
// required fields; in a description or blocking reason it passes through with the text unchanged.
bool InlineAutosaveField::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_field->editor()) {
        switch (event->type()) {
        case QEvent::FocusIn:
            focusIn();
            break;
        case QEvent::FocusOut:
            focusOut();
            break;
        case QEvent::KeyPress:
            if (m_options.required && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
                escape();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// When not editable, the base wires no change or submit handler, so the title is only displayed
// and follows setValue().
InlineTaskTitle::InlineTaskTitle(const QString &value, bool editable, SaveFn onSave, QWidget *parent)
    : InlineAutosaveField(
          Options{.fieldKey = QStringLiteral("task-detail-title-field"),
                  .value = value,
                  .errorMessage = tr("Couldn't save the title."),
                  .editable = editable,
                  .required = true,
                  .style = titleStyle(parent),
                  .inputAction = MvInputAction::done,
                  .onSave = std::move(onSave)},
          parent) {}

// The submit callback runs for a non-blank Enter only, since the base returns early on a blank
// one.
InlineDocumentTitle::InlineDocumentTitle(const QString &value, bool autofocus, std::function<void()> onSubmitted,
                                         SaveFn onSave, QWidget *parent)
    : InlineAutosaveField(Options{.autofocus = autofocus,
                                  .onSubmitted = std::move(onSubmitted),
                                  .fieldKey = QStringLiteral("document-reader-title"),
                                  .value = value,
                                  .errorMessage = tr("Couldn't save the title."),
                                  .hint = tr("Document title"),
                                  .required = true,
                                  .style = titleStyle(parent),
                                  .inputAction = MvInputAction::done,
                                  .onSave = std::move(onSave)},
                          parent) {}

// Not required, so an empty description can be saved and Enter has no submit handler here.
InlineTaskDescription::InlineTaskDescription(const QString &value, SaveFn onSave, QWidget *parent)
    : InlineAutosaveField(Options{.fieldKey = QStringLiteral("task-detail-description-field"),
                                  .value = value,
                                  .errorMessage = tr("Couldn't save the description."),
                                  .hint = tr("Add a description…"),
                                  .minLines = 2,
                                  .style = bodyStyle(parent),
                                  .onSave = std::move(onSave)},
                          parent) {}

// The formatter keeps the first 500 UTF-16 units: a pasted text of 620 loses its last 120. A
// character outside the basic plane, such as many emoji, counts as two.
InlineBlockingReason::InlineBlockingReason(const QString &value, SaveFn onSave, QWidget *parent)
    : InlineAutosaveField(Options{.fieldKey = QStringLiteral("task-detail-blocking-reason-field"),
                                  .value = value,
                                  .errorMessage = tr("Couldn't save the reason."),
                                  .hint = tr("E.g. Waiting for client approval…"),
                                  .minLines = 2,
                                  .style = bodyStyle(parent),
                                  .inputFormatters = {[](const QString &text) { return text.left(maxLength); }},
                                  .onSave = std::move(onSave)},
                          parent) {}

} // namespace zidurez
