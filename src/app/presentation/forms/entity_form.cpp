/*
 * Edits one text field of a group, sprint or other entity and keeps each edit as a draft in the
 * controller until it is submitted or discarded. Typing runs through changed() to saveDraft(),
 * which queues its write on m_saves; submitting and closing both wait for that queue before they
 * decide. Flags such as m_loading, m_saving and m_closing hold the state, and refresh() turns them
 * into what is shown and enabled. The coroutines keep a QPointer to the form and test it after
 * each wait, because the form can be deleted while they are suspended.
 */
#include "app/presentation/forms/entity_form.h"

#include "app/ui/mv_autofocus.h"

#include "app/core/detach.h"
#include "app/presentation/forms/form_parts.h"
#include "app/presentation/task_tools/task_tool_sheet.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_bare_scroll.h"
#include "app/ui/guided_tour.h"
#include "app/ui/mv_async.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_pop_guard.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_tokens.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace zidurez {

// Folds the English and Spanish labels and the id itself into one id: "Group title" and "Título
// del grupo" both give "title". The form's own label and the one stored in a draft both pass
// through here, so a language switch does not make a draft look foreign. An unknown label comes
// back unchanged and matches only itself.
QString entityFormFieldId(const QString &label) {
    if (label == QLatin1String("Group title") || label == QStringLiteral("Título del grupo") ||
        label == QLatin1String("title"))
        return QStringLiteral("title");
    if (label == QLatin1String("Group description") || label == QStringLiteral("Descripción del grupo") ||
        label == QLatin1String("description"))
        return QStringLiteral("description");
    if (label == QLatin1String("Group name") || label == QLatin1String("Nombre del grupo") ||
        label == QLatin1String("Sprint name") || label == QLatin1String("Nombre del sprint") ||
        label == QLatin1String("name"))
        return QStringLiteral("name");
    return label;
}

namespace {

// A draft save that outlives the form: the chain calls it once the earlier saves ended.
QCoro::Task<bool> saveOrDiscardDraft(QPointer<ZidurezController> controller, QString kind, QString key, Json fields,
                                     Json base, bool discard) {
    // The parameters are values, so they live in the coroutine's frame for as long as the save
    // waits in the queue. A controller that is gone by then counts as a save that did not succeed.
    if (!controller)
        co_return false;
    if (discard) {
        auto drop = controller->discardEntityFormDraft(kind, key);
        co_return co_await std::move(drop);
    }
    auto save = controller->saveEntityFormDraft(kind, key, std::move(fields), std::move(base));
    co_return co_await std::move(save);
}

// These answers travel as the dialog's result and also end the buttons' object names, as in
// "entity-form-changes-keep", so changing one changes both.
QString closeAnswerStay() { return QStringLiteral("stay"); }
QString closeAnswerKeep() { return QStringLiteral("keep"); }
QString closeAnswerDiscard() { return QStringLiteral("discard"); }

// Asks what to do with unsaved changes: "stay", "keep" or "discard" (a dismissal is "stay").
QCoro::Task<QString> askFormChanges(QWidget *context, bool draftSaveFailed) {
    MvDialogRoute::Builder builder = [draftSaveFailed](MvDialogRoute &route) -> QWidget * {
        auto *dialog = new MvDialog(EntityForm::tr("Form changes"));
        dialog->setMaxWidth(420);
        dialog->setObjectName(QStringLiteral("entity-form-changes"));
        dialog->setParent(&route);
        dialog->setBodyText(draftSaveFailed
                                ? EntityForm::tr("The draft couldn't be saved. You can keep editing or discard it.")
                                : EntityForm::tr("The draft will be kept on this device."));
        // The buttons hold the route weakly, so a press after it is gone does nothing.
        QPointer<MvDialogRoute> r = &route;
        QList<QWidget *> actions;
        // The list is captured by reference, which holds because this helper is called only while
        // the builder runs. The press handler outlives the builder and therefore copies what it
        // needs.
        const auto answer = [&actions, r](const QString &label, const QString &value, MvButtonVariant variant) {
            auto *button = new MvButton(label);
            button->setObjectName(QStringLiteral("entity-form-changes-") + value);
            button->setVariant(variant);
            button->setOnPressed([r, value] {
                if (r)
                    r->pop(QVariant(value));
            });
            actions << button;
        };
        answer(EntityForm::tr("Keep editing"), closeAnswerStay(), MvButtonVariant::secondary);
        // After a failed save there is no stored draft to rely on, so keeping it is not offered.
        if (!draftSaveFailed)
            answer(EntityForm::tr("Close and keep"), closeAnswerKeep(), MvButtonVariant::secondary);
        answer(EntityForm::tr("Discard"), closeAnswerDiscard(), MvButtonVariant::danger);
        dialog->setActions(actions);
        return dialog;
    };
    auto dialog = showMvDialog<QString>(context, std::move(builder), true);
    const std::optional<QString> answer = co_await std::move(dialog);
    co_return answer.value_or(closeAnswerStay());
}

} // namespace

// The later members read m_options because the parameter has been moved from by then, so m_options
// must stay declared before them in the class. A base that is not a JSON object is replaced by an
// empty one.
EntityForm::EntityForm(EntityFormOptions options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_controller(m_options.controller),
      m_fieldId(entityFormFieldId(label())), m_base(m_options.base.is_object() ? m_options.base : Json::object()) {
    setObjectName(QStringLiteral("entity-form"));
    // Filling the field with its initial value is not an edit.
    m_settingText = true;
    build();
    m_settingText = false;
    if (m_controller)
        connect(m_controller, &ZidurezController::changed, this, &EntityForm::refresh);
    // Both calls need the widgets made by build(): refresh() sets their state at once, and
    // restore() later writes the stored draft into the field.
    refresh();
    detach(restore());
}

EntityForm::~EntityForm() = default;

// The key tells a sprint being created from a stored one: with kind "sprint", "create:7" is new
// and "7" exists.
bool EntityForm::newSprint() const {
    return m_options.kind == QLatin1String("sprint") && m_options.entityKey.startsWith(QLatin1String("create:"));
}

bool EntityForm::existingSprint() const { return m_options.kind == QLatin1String("sprint") && !newSprint(); }

bool EntityForm::hasUncertainActions() const { return m_controller && !m_controller->uncertainActions().empty(); }

// No controller means no access, which makes refresh() hide the field and show the notice instead.
bool EntityForm::hasAccess() const {
    return m_controller && m_controller->entityDraftAllowed(m_options.kind, m_options.entityKey);
}

bool EntityForm::isReady() const {
    // A queued draft write is enough to make the form not ready, so the primary button goes off
    // with an edit and comes back when the last save has ended. A failed read or save, or a draft
    // of another field, keeps it off.
    if (!m_controller || m_loading || m_saving || m_closing || m_pendingSaves >= 1 || m_draftSaveFailed ||
        m_otherFieldDraft || m_readFailed)
        return false;
    return !m_controller->guardedActionRunning() && !m_controller->offline() && !m_controller->refreshing();
}

QString EntityForm::text() const { return m_input->text(); }

// Creates the widgets once, in reading order. Some exist in just one look, such as m_intro,
// m_label and m_savingDraft, which is why refresh() and retranslate() test those pointers before
// use.
void EntityForm::build() {
    auto *layout = new QVBoxLayout(this);
    const bool inlineLook = m_options.inlineLook;
    const double pad = m_options.card ? 14 : 0;
    layout->setContentsMargins(pad, pad, pad, pad);
    layout->setSpacing(inlineLook ? 6 : 10);
    const ZidurezPalette palette = ZidurezPalette::of(this);

    if (m_options.card) {
        m_heading = formText(this, m_options.heading ? m_options.heading() : QString(), MvText::title(palette.text),
                             QStringLiteral("entity-form-heading"));
        layout->addWidget(m_heading);
    }
    m_noAccess = formText(this, tr("Access unavailable."), MvText::body(palette.textSecondary),
                          QStringLiteral("entity-form-no-access"));
    layout->addWidget(m_noAccess);
    if (!inlineLook) {
        m_intro = formText(this,
                           tr("Organize a stage of the project around a clear goal. You can add tasks and pick its "
                              "icon afterward."),
                           MvText::body(palette.textSecondary), QStringLiteral("entity-form-intro"));
        layout->addWidget(m_intro);
        m_otherDraft = formText(this, tr("There's a draft for another field. Open it to review it before editing."),
                                MvText::body(MvToneColors::color(MvTone::warning)),
                                QStringLiteral("entity-form-other-draft"));
        layout->addWidget(m_otherDraft);
        m_label = formText(this, label(), MvText::label(palette.textSecondary),
                           QStringLiteral("entity-form-label"));
        layout->addWidget(m_label);
    }

    MvTextFieldOptions field;
    field.maxLines = isDescription() ? 4 : 1;
    field.minLines = isDescription() ? 4 : 1;
    m_text = new MvTextController(m_options.initialValue, this);
    field.controller = m_text;
    // The label serves as hint only for a field that started empty outside the inline look;
    // retranslate() repeats this condition.
    if (m_options.initialValue.isEmpty() && !inlineLook)
        field.hint = label();
    field.inputAction = inlineLook ? MvInputAction::done : MvInputAction::go;
    if (inlineLook)
        field.style = isTitle() ? formStyle(palette.text, 600, 18) : formStyle(palette.text, 400, 13.5);
    // The field may report its text again without an edit (when it is shown or enabled): only a
    // text that differs from the last one seen is a change, or reopening would drop a stored draft.
    m_lastValue = m_options.initialValue;
    // m_settingText stops text the form sets itself. m_lastValue is updated before changed() runs,
    // so a repeated report caused by the refresh() inside it is ignored rather than saved again.
    field.onChanged = [this](const QString &value) {
        if (m_settingText || value == m_lastValue)
            return;
        m_lastValue = value;
        changed(value);
    };
    field.onSubmitted = [this](const QString &) { submit(); };
    m_input = new MvTextField(field, this);
    m_input->setObjectName(QStringLiteral("entity-form-input"));
    m_input->setAccessibleName(label());
    if (QWidget *editor = m_input->editor()) {
        // This is how eventFilter() gets to see Escape and the loss of focus in the editor.
        editor->installEventFilter(this);
        // The form opens on its field: a dialog holding it gives it the keyboard as it opens (an
        // inline form focuses it once its draft is read).
        mvMarkAutofocus(editor, false);
    }
    // A new group is a step of the guided tour: its name field and create button are its targets.
    const bool tourGroupCreate =
        m_options.kind == QLatin1String("group") && m_options.entityKey.startsWith(QLatin1String("create"));
    // The anchor takes the input's place in the layout; m_input still points to the field itself,
    // so the other methods need not know about it.
    if (tourGroupCreate)
        layout->addWidget(new GuidedTourAnchor(TourTarget::groupNameField, m_input, nullptr, std::nullopt, true, this));
    else
        layout->addWidget(m_input);

    if (inlineLook) {
        m_savingDraft = formText(this, tr("Saving draft…"), MvText::small(palette.textSecondary),
                                 QStringLiteral("entity-form-saving-draft"));
        layout->addWidget(m_savingDraft);
        m_otherDraft = formText(this, tr("Review the other field's draft before editing."),
                                MvText::small(MvToneColors::color(MvTone::warning)),
                                QStringLiteral("entity-form-other-draft"));
        layout->addWidget(m_otherDraft);
    }
    m_retryRead = formButton(this, inlineLook ? tr("Retry reading") : tr("Retry reading draft"),
                             MvButtonVariant::ghost, QStringLiteral("entity-form-retry-read"), [this] { retryRead(); });
    layout->addWidget(m_retryRead, 0, Qt::AlignLeft);
    m_retrySave = formButton(this, tr("Retry saving draft"), MvButtonVariant::ghost,
                             QStringLiteral("entity-form-retry-save"), [this] { retrySave(); });
    layout->addWidget(m_retrySave, 0, Qt::AlignLeft);
    if (!inlineLook) {
        m_saveFailed = formText(this, tr("Couldn't save the local draft."),
                                MvText::small(MvToneColors::color(MvTone::danger)),
                                QStringLiteral("entity-form-save-failed"));
        layout->addWidget(m_saveFailed);
    }
    m_error = formText(this, {}, MvText::small(MvToneColors::color(MvTone::warning)),
                       QStringLiteral("entity-form-error"));
    layout->addWidget(m_error);
    m_reviewSync = formButton(this, tr("Review sync"), MvButtonVariant::ghost, QStringLiteral("entity-form-review-sync"),
                              [this] {
                                  if (m_options.onReviewSync)
                                      m_options.onReviewSync();
                              });
    layout->addWidget(m_reviewSync, 0, Qt::AlignLeft);

    // The inline look ends here without a button row. Enter or leaving the field submits, and
    // Close appears only in the blocked states that refresh() tests for, so m_primary and m_cancel
    // are not created.
    if (inlineLook) {
        m_closeInlineButton = formButton(this, tr("Close"), MvButtonVariant::ghost,
                                         QStringLiteral("entity-form-close-inline"), [this] { closeInline(); });
        layout->addWidget(m_closeInlineButton, 0, Qt::AlignLeft);
        return;
    }

    m_buttons = new QWidget(this);
    auto *row = new QHBoxLayout(m_buttons);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(8);
    // An existing sprint gets one save button across the full width; the other forms get Cancel
    // beside their primary button.
    if (existingSprint()) {
        m_primary = formButton(m_buttons, tr("Save changes"), MvButtonVariant::primary,
                               QStringLiteral("entity-form-primary"), [this] { submit(); });
        m_primary->setSize(MvButtonSize::lg);
        m_primary->setExpand(true);
        row->addWidget(m_primary, 1);
    } else {
        row->addStretch(1);
        m_cancel = formButton(m_buttons, tr("Cancel"), MvButtonVariant::secondary, QStringLiteral("entity-form-cancel"),
                              [this] { requestClose(); });
        row->addWidget(m_cancel);
        // The label is empty because refresh() picks it from the state, such as "Saving…" during a
        // write.
        m_primary = formButton(m_buttons, {}, MvButtonVariant::primary, QStringLiteral("entity-form-primary"),
                               [this] { submit(); });
        if (tourGroupCreate)
            row->addWidget(new GuidedTourAnchor(TourTarget::groupCreateButton, m_primary, nullptr, std::nullopt, true,
                                                m_buttons));
        else
            row->addWidget(m_primary);
    }
    layout->addWidget(m_buttons);
}

void EntityForm::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // The input stands for a finished build(): a language change that comes earlier has no texts
    // to replace.
    if (event->type() == QEvent::LanguageChange && m_input)
        retranslate();
}

// Each text and its condition must match the one in build(), or a language switch would also
// change the wording. m_fieldId is left alone because it does not depend on the language.
void EntityForm::retranslate() {
    const bool inlineLook = m_options.inlineLook;
    if (m_heading)
        m_heading->setText(m_options.heading ? m_options.heading() : QString());
    m_noAccess->setText(tr("Access unavailable."));
    if (m_intro)
        m_intro->setText(tr("Organize a stage of the project around a clear goal. You can add tasks and pick its "
                            "icon afterward."));
    m_otherDraft->setText(inlineLook ? tr("Review the other field's draft before editing.")
                                     : tr("There's a draft for another field. Open it to review it before editing."));
    if (m_label)
        m_label->setText(label());
    if (m_options.initialValue.isEmpty() && !inlineLook)
        m_input->setHint(label());
    m_input->setAccessibleName(label());
    if (m_savingDraft)
        m_savingDraft->setText(tr("Saving draft…"));
    m_retryRead->setLabel(inlineLook ? tr("Retry reading") : tr("Retry reading draft"));
    m_retrySave->setLabel(tr("Retry saving draft"));
    if (m_saveFailed)
        m_saveFailed->setText(tr("Couldn't save the local draft."));
    m_reviewSync->setLabel(tr("Review sync"));
    if (m_closeInlineButton)
        m_closeInlineButton->setLabel(tr("Close"));
    if (m_cancel)
        m_cancel->setLabel(tr("Cancel"));
    // The primary button's label follows its state in refresh().
    refresh();
}

// Works out visibility, enabled state and labels afresh from the flags and the controller, so it
// can run any number of times. Code that changes a flag calls it afterwards, and the controller's
// changed signal leads here too.
void EntityForm::refresh() {
    const bool access = hasAccess();
    const bool inlineLook = m_options.inlineLook;
    const bool busy = m_loading || m_saving || m_closing;
    const bool guarded = m_controller && m_controller->guardedActionRunning();
    const bool uncertain = hasUncertainActions();
    const std::optional<QString> error = m_controller ? m_controller->errorMessage() : std::nullopt;

    // Without access this notice replaces the field, its draft messages and the primary button,
    // while Cancel and the inline Close stay within reach.
    m_noAccess->setVisible(!access);
    m_input->setVisible(access);
    // A pending or failed draft save does not lock the field, so typing can go on. Loading locks
    // it because the stored draft may still replace the text, and a draft of another field locks
    // it because an edit here would write over that draft.
    bool inputEnabled = !busy && !m_otherFieldDraft && !m_readFailed;
    // An inline field stays editable while a guarded action runs; in the other looks it is locked
    // for that time.
    if (!inlineLook)
        inputEnabled = inputEnabled && !guarded;
    m_input->setFieldEnabled(inputEnabled);
    if (m_intro)
        m_intro->setVisible(access && newSprint());
    if (m_label)
        m_label->setVisible(access);
    m_otherDraft->setVisible(access && m_otherFieldDraft);
    if (m_savingDraft)
        m_savingDraft->setVisible(access && (m_saving || m_pendingSaves > 0));
    m_retryRead->setVisible(access && m_readFailed);
    // Inline, a failed read hides this button, so one retry is offered at a time.
    m_retrySave->setVisible(access && m_draftSaveFailed && !(inlineLook && m_readFailed));
    if (m_saveFailed)
        m_saveFailed->setVisible(access && m_draftSaveFailed);
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(access && error && !error->isEmpty());
    m_reviewSync->setVisible(access && uncertain);
    // Apart from lost access these are draft states, and each of the four makes runSubmit()
    // refuse, so Enter cannot complete the form and a button is shown.
    if (m_closeInlineButton)
        m_closeInlineButton->setVisible(!access || m_otherFieldDraft || m_readFailed || m_draftSaveFailed);

    if (m_cancel)
        m_cancel->setActionEnabled(!m_saving && !m_closing);
    if (m_primary) {
        m_primary->setVisible(access);
        QString label;
        if (m_saving)
            label = tr("Saving…");
        else if (newSprint())
            label = tr("Create sprint");
        else if (m_options.kind == QLatin1String("group") && m_options.entityKey.startsWith(QLatin1String("create")))
            label = tr("Create");
        else
            label = tr("Save changes");
        m_primary->setLabel(label);
        // Trimmed as runSubmit() will send it, so three spaces count as empty. The button accepts
        // an empty description, except on an existing sprint.
        const bool hasText = !m_input->text().trimmed().isEmpty();
        const bool allowEmpty = isDescription() && !existingSprint();
        m_primary->setActionEnabled(access && isReady() && !uncertain && (hasText || allowEmpty));
    }
}

// The optional callback hears true for an edit, a running submit or a failed draft read or save,
// and false once the form is idle.
void EntityForm::reportActive(bool active) {
    if (m_options.onActiveChanged)
        m_options.onActiveChanged(active);
}

// The focus is set from the event loop, after the current call and its refresh() are done. By then
// the form may be deleted or its field hidden, so both are tested again.
void EntityForm::focusInputLater() {
    QPointer<EntityForm> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self && self->m_input->isVisible())
                if (QWidget *editor = self->m_input->editor())
                    editor->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

// Reads the stored draft and puts it in the field if it belongs there. It expects an object like
// {"fields": {"field": "title", "value": "Alpha"}, "base": {}}; with no draft or no "fields"
// object the initial value stays. It runs from the constructor and again from retryRead().
QCoro::Task<> EntityForm::restore() {
    QPointer<EntityForm> self(this);
    QPointer<ZidurezController> controller = m_controller;
    if (!controller) {
        m_loading = false;
        // Having no controller is recorded as a failed read, not as an absent draft, which keeps
        // submitting blocked.
        m_readFailed = true;
        refresh();
        co_return;
    }
    auto read = controller->getEntityFormDraft(m_options.kind, m_options.entityKey);
    const std::optional<Json> draft = co_await std::move(read);
    if (!self)
        co_return;
    // An empty result alone cannot tell "nothing stored" from "could not read", so the
    // controller's error decides. Both flags are set anew here because a retry starts with the
    // values of the failed attempt.
    m_readFailed = controller && controller->entityDraftError().has_value();
    m_otherFieldDraft = false;
    if (draft && draft->is_object()) {
        const auto fields = draft->find("fields");
        if (fields != draft->end() && fields->is_object()) {
            // A missing or non-text "field" is read as an empty id. It then fails the comparison
            // with m_fieldId, and the draft is treated as belonging to another field.
            const auto field = fields->find("field");
            const QString stored = field != fields->end() && field->is_string() ? toQString(field->get<std::string>())
                                                                               : QString();
            // Drafts written before field ids were stored hold the label in the language of the day.
            if (entityFormFieldId(stored) != m_fieldId) {
                m_otherFieldDraft = true;
            } else if (const auto value = fields->find("value"); value != fields->end() && value->is_string()) {
                const QString text = toQString(value->get<std::string>());
                // m_settingText keeps the restored text from being taken for an edit and saved
                // again, and m_lastValue does the same for a later repeat of it.
                m_settingText = true;
                m_text->setText(text);
                m_lastValue = text;
                m_settingText = false;
                // The edit began from the base stored with it, so that base replaces the one given
                // in the options and is what onSubmit and later draft saves receive.
                const auto base = draft->find("base");
                if (base != draft->end() && base->is_object())
                    m_base = *base;
                // A draft equal to the initial value leaves the form clean, so closing it asks
                // nothing.
                m_dirty = text != m_options.initialValue;
            }
        }
    }
    // Cleared before refresh(), which would otherwise keep the field locked.
    m_loading = false;
    refresh();
    reportActive(m_readFailed);
    // A form in the page (inline, or the create card) takes the keyboard itself: no dialog opens
    // around it to give it the focus.
    if ((m_options.inlineLook || m_options.card) && !m_readFailed && !m_otherFieldDraft)
        focusInputLater();
}

void EntityForm::changed(const QString &value) {
    // Compared with the initial value, not the previous text: from "Alpha", typing "Alphas" makes
    // the form dirty and going back to "Alpha" makes it clean again.
    m_dirty = value != m_options.initialValue;
    // Counted before the save is started, so refresh() already sees it as pending; saveDraft()
    // takes it off once it ends. The old failure is cleared because this save brings its own
    // outcome.
    ++m_pendingSaves;
    m_draftSaveFailed = false;
    reportActive(true);
    refresh();
    detach(saveDraft(value));
}

// Stores one edit as a draft, or removes the draft if the text is back at its start. Kind, key,
// fields and base are copied before the first wait, so a queued save writes the text of its own
// edit even if the form has since changed or gone.
QCoro::Task<> EntityForm::saveDraft(QString value) {
    QPointer<EntityForm> self(this);
    QPointer<ZidurezController> controller = m_controller;
    const QString kind = m_options.kind;
    const QString key = m_options.entityKey;
    const Json fields = {{"field", toStdString(m_fieldId)}, {"value", toStdString(value)}};
    const Json base = m_base;
    // Text typed back to where it started holds nothing worth keeping: the draft goes, so it cannot
    // stand in the way of the entity's other field.
    const bool discard = value == m_options.initialValue;
    bool stored = false;
    // An exception counts as a failed save. If it escaped, the count below would not go down and
    // the form would stay not ready.
    try {
        // The queue starts a save once the earlier ones have ended, so the text typed last is also
        // the one stored last. The lambda holds copies and a weak controller pointer, not the
        // form.
        auto step = m_saves.run([controller, kind, key, fields, base, discard] {
            return saveOrDiscardDraft(controller, kind, key, fields, base, discard);
        });
        stored = co_await std::move(step);
    } catch (...) {
        stored = false;
    }
    if (!self)
        co_return;
    --m_pendingSaves;
    // The latest outcome replaces earlier ones: a failed save followed by a successful one ends
    // without a failure, since the newer text is stored.
    m_draftSaveFailed = !stored;
    refresh();
    // With three quick edits the count falls from 3 to 2, 1 and 0. The first two results still
    // report true, and the last reports whether a draft failure remains.
    if (m_pendingSaves > 0)
        reportActive(true);
    else if (hasAccess())
        reportActive(m_draftSaveFailed || m_readFailed);
    else
        reportActive(false);
}

// Enter, the primary button and, inline, the loss of focus all come through here. A busy form
// ignores the call.
void EntityForm::submit() {
    if (m_saving || m_loading || m_closing)
        return;
    // An unchanged inline form has nothing to write, so submitting it just closes it.
    if (m_options.inlineLook && !m_dirty) {
        closeInline();
        return;
    }
    detach(runSubmit());
}

QCoro::Task<> EntityForm::runSubmit() {
    QPointer<EntityForm> self(this);
    // Set before the first wait, so a second submit or a close is turned away and refresh() locks
    // the field.
    m_saving = true;
    reportActive(true);
    refresh();
    // The wait comes before the checks, so that they judge the draft after its queued saves rather
    // than in the middle of them.
    auto settled = m_saves.settled();
    co_await std::move(settled);
    if (!self)
        co_return;
    // The field has been locked since the refresh() above, so this is still the text the user
    // submitted, less the outer spaces.
    const QString value = m_input->text().trimmed();
    const bool offline = !m_controller || m_controller->offline();
    // Access, connection and draft state can change during the wait, and Enter does not pass the
    // primary button's test, so everything is checked here. A refusal unlocks the form and leaves
    // the text in it.
    if (m_draftSaveFailed || m_otherFieldDraft || m_readFailed || offline || hasUncertainActions() ||
        !hasAccess() || (value.isEmpty() && !isDescription())) {
        m_saving = false;
        refresh();
        reportActive(m_draftSaveFailed || m_readFailed);
        co_return;
    }
    bool done = false;
    // A missing callback, an exception and a false result are handled alike: done stays false and
    // the form remains open with its text.
    if (m_options.onSubmit) {
        try {
            auto write = m_options.onSubmit(value, m_base);
            done = co_await std::move(write);
        } catch (...) {
            done = false;
        }
    }
    // The write can lead the owner to remove the form, so no member is touched before this test.
    if (!self)
        co_return;
    m_saving = false;
    reportActive(false);
    refresh();
    // After a failed write the inline and card looks ask for the keyboard again, because the field
    // was locked while the write ran.
    if (done) {
        finish();
    } else if ((m_options.inlineLook || m_options.card) && hasAccess()) {
        focusInputLater();
    }
}

void EntityForm::requestClose() {
    startClose(false);
}

void EntityForm::closeInline() {
    startClose(true);
}

void EntityForm::startClose(bool inlineClose) {
    // Refusing a second close keeps repeated Escape presses from opening the question twice. A
    // close during loading or saving is dropped, not remembered for later.
    if (m_saving || m_loading || m_closing)
        return;
    detach(runClose(inlineClose));
}

// Takes back m_closing. A path in runClose() that leaves the form open must end here, or the field
// would stay locked.
void EntityForm::stayOpen() {
    m_closing = false;
    refresh();
}

// Both roads wait for the queued draft saves first, so the checks below see their outcome. The
// inline form keeps its draft without asking and stays open only while the draft is not safe; the
// other looks ask what to do with unsaved changes.
QCoro::Task<> EntityForm::runClose(bool inlineClose) {
    QPointer<EntityForm> self(this);
    // Set before the first wait, so startClose() refuses further calls and the focus-out branch of
    // eventFilter() does not submit while the form is closing.
    m_closing = true;
    refresh();
    auto settled = m_saves.settled();
    co_await std::move(settled);
    if (!self)
        co_return;
    if (inlineClose) {
        // Without access this test is skipped and the form closes, since its draft can no longer
        // be saved from here.
        if (hasAccess() && (m_draftSaveFailed || m_readFailed)) {
            stayOpen();
            co_return;
        }
    } else if (hasAccess() && (m_dirty || m_draftSaveFailed)) {
        // m_dirty measures against the initial value, so changed text leads to the question even
        // when its draft is safely stored.
        auto ask = askFormChanges(this, m_draftSaveFailed);
        const QString answer = co_await std::move(ask);
        if (!self)
            co_return;
        if (answer == closeAnswerStay()) {
            stayOpen();
            co_return;
        }
        // "keep" needs no branch: the draft was written by the saves awaited above, so it goes
        // straight on to finish().
        if (answer == closeAnswerDiscard()) {
            bool discarded = false;
            if (m_controller) {
                auto drop = m_controller->discardEntityFormDraft(m_options.kind, m_options.entityKey);
                discarded = co_await std::move(drop);
            }
            if (!self)
                co_return;
            // When the draft could not be removed the form stays open, because closing would leave
            // behind what the user asked to drop.
            if (!discarded) {
                stayOpen();
                co_return;
            }
        }
    }
    reportActive(false);
    finish();
}

void EntityForm::finish() {
    // Lets the form finish once, so its signal is not sent again if another path arrives here.
    if (m_finished)
        return;
    m_finished = true;
    // In the plain look an enclosing dialog is the form's own and gets popped, and onClose is not
    // called. A card or inline form may sit inside a dialog that belongs to something else, so it
    // leaves that route alone.
    if (auto *route = MvDialogRoute::of(this); route && !m_options.card && !m_options.inlineLook) {
        m_popAllowed = true;
        QPointer<MvDialogRoute> r = route;
        // Queued, so the route is not popped while this method and its callers are still running
        // in the form; listeners of finished() hear it first. The weak pointer covers a route that
        // goes away in between.
        QMetaObject::invokeMethod(
            route,
            [r] {
                if (r)
                    r->pop(QVariant(true));
            },
            Qt::QueuedConnection);
        emit finished();
        return;
    }
    // The signal goes out before onClose, as that callback may have the owner remove the form.
    emit finished();
    if (m_options.onClose)
        m_options.onClose();
}

void EntityForm::retryRead() {
    // Works only after a failed read, and a second press during the new read is ignored. m_loading
    // locks the field until restore() has its answer.
    if (!m_readFailed || m_loading)
        return;
    m_loading = true;
    refresh();
    detach(restore());
}

// Calls changed() directly, because the text is the same as m_lastValue and the field's own
// handler would ignore it. The failure flag is cleared and the current text is queued again.
void EntityForm::retrySave() { changed(m_input->text()); }

bool EntityForm::eventFilter(QObject *watched, QEvent *event) {
    // A card has no close icon: Escape in its field is its Cancel.
    if (m_options.card && watched == m_input->editor() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // Returning true swallows the key, so Escape does not also reach a parent that would react
        // to it.
        requestClose();
        return true;
    }
    if (m_options.inlineLook && watched == m_input->editor()) {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Escape) {
                closeInline();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // The window losing its activation (another application, the window closing) or a popup
            // opening over the field is not the user leaving the field: that writes nothing.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            const bool left = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
            // m_dirty is needed because submit() would close an unchanged inline form when the
            // user merely leaves the field. Offline, or with uncertain actions, no write is tried
            // and the text remains as a draft.
            if (left && m_dirty && !m_closing && !m_saving && !m_loading && m_controller && !m_controller->offline() &&
                !hasUncertainActions())
                submit();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void EntityForm::paintEvent(QPaintEvent *) {
    // Only the card look paints a surface of its own; an inline form shows the page behind it, and
    // in a dialog the page class paints the card.
    if (!m_options.card)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ZidurezPalette palette = ZidurezPalette::of(this);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(path, palette.surface);
    painter.setPen(QPen(palette.border, 1));
    painter.drawPath(path);
}

// ---- the dialog presentation -----------------------------------------------------------------------

namespace {

// The dialog's page covers the whole barrier and places its card: centred with margins, or, for a
// sprint in a narrow window, along the bottom edge. A press outside the card tries to leave, which
// the form decides.
class EntityFormDialogPage : public QWidget {
public:
    // Over the window blurred by 4, as the group and sprint forms are shown.
    EntityFormDialogPage(EntityFormOptions options, MvDialogRoute &route) : m_backdrop(this, &route, 4) {
        setObjectName(options.dialogKey.isEmpty() ? QStringLiteral("entity-form-dialog") : options.dialogKey);
        // Keeps mouse events on the page from travelling on to the route that is its parent.
        setAttribute(Qt::WA_NoMousePropagation);
        m_sprint = options.kind == QLatin1String("sprint");
        m_card = new QWidget(this);
        m_card->setObjectName(QStringLiteral("entity-form-dialog-card"));
        auto *layout = new QVBoxLayout(m_card);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto *header = new QWidget(m_card);
        auto *headerRow = new QHBoxLayout(header);
        headerRow->setContentsMargins(20, 14, 12, 10);
        // The page gets its parent only after construction, in the builder, so the palette is
        // looked up through the route.
        const ZidurezPalette palette = ZidurezPalette::of(&route);
        headerRow->addWidget(formText(header, options.heading ? options.heading() : QString(), MvText::title(palette.text),
                                      QStringLiteral("entity-form-heading")),
                             1);
        m_closeButton = formIconButton(header, QStringLiteral("x"), EntityForm::tr("Close"),
                                       QStringLiteral("entity-form-close"));
        headerRow->addWidget(m_closeButton);
        layout->addWidget(header);
        layout->addWidget(formDivider(m_card));
        m_scroll = new QScrollArea(m_card);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        mvClearScrollBackground(m_scroll);
        auto *inner = new QWidget;
        auto *innerLayout = new QVBoxLayout(inner);
        innerLayout->setContentsMargins(20, 16, 20, 20);
        // The page supplies card and header, so the form gets the plain look whatever the caller
        // set. finish() also depends on both flags being false to pop the route.
        options.card = false;
        options.inlineLook = false;
        // The options are moved away here, so the object name, kind and heading have to be read
        // before this line.
        m_form = new EntityForm(std::move(options), inner);
        innerLayout->addWidget(m_form);
        m_scroll->setWidget(inner);
        layout->addWidget(m_scroll, 1);
        QPointer<EntityForm> form = m_form;
        m_closeButton->setOnPressed([form] {
            if (form)
                form->requestClose();
        });
        // The guard and the close icon share one road, so leaving either way waits for the draft
        // saves and asks about changes.
        m_guard = MvPopGuard::install(&route, this, [form] {
            if (form)
                form->requestClose();
        });
        // The pop is only queued when the form finishes, so the icon is disabled to stop another
        // press in the meantime.
        connect(m_form, &EntityForm::finished, this, [this] { m_closeButton->setActionEnabled(false); });
    }

    EntityForm *form() const { return m_form; }

    // Asks for the whole parent, since the page covers it and places the card itself; the fixed
    // size serves when there is no parent.
    QSize sizeHint() const override { return parentWidget() ? parentWidget()->size() : QSize(520, 400); }

protected:
    void resizeEvent(QResizeEvent *) override {
        place();
        m_backdrop.resized();
    }
    void changeEvent(QEvent *event) override {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::PaletteChange) m_backdrop.paletteChanged();
    }
    void showEvent(QShowEvent *) override { place(); }

    // A press beside the card does not close the form: it is modal, closed by its own buttons or
    // Escape, so a stray click never asks about (or drops) what was typed.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }

    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        // The backdrop goes first and the card's surface over it. The card widget's contents
        // appear on top as children, so this outline has to follow the card's geometry.
        m_backdrop.paint(painter, rect());
        painter.setRenderHint(QPainter::Antialiasing);
        const ZidurezPalette palette = ZidurezPalette::of(this);
        QPainterPath path;
        const double radius = MvTokens::px(this, 14);
        path.addRoundedRect(QRectF(m_card->geometry()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        painter.fillPath(path, palette.surface);
        painter.setPen(QPen(palette.border, 1));
        painter.drawPath(path);
    }

private:
    // Widths, margins and the narrow-window rule are logical pixels: the card grows with the interface.
    void place() {
        const auto px = [this](double logical) { return int(std::lround(MvTokens::px(this, logical))); };
        // At scale 1 a sprint in a window 599 wide sits at the bottom edge without margins, while
        // at 600 it is centred like the other forms.
        const bool bottom = m_sprint && width() < px(600);
        const int marginX = bottom ? 0 : px(20);
        const int marginY = bottom ? 0 : px(24);
        // At scale 1 and a window width of 400, a centred card gets min(520, 400 - 40) = 360 and a
        // sprint at the bottom gets 400. The outer limit of 0 covers a window narrower than its
        // margins.
        const int w = std::max(0, std::min(px(520), width() - 2 * marginX));
        // The body at the card's own width (its texts wrap there) under the header and its rule:
        // the card is as tall as that, so the body scrolls only when the window is too short.
        QWidget *inner = m_scroll->widget();
        // Wrapped text needs its height for this exact width; a plain size hint could assume
        // another number of lines.
        const int contentHeight = !inner ? 0 : inner->hasHeightForWidth() ? inner->heightForWidth(w) : inner->sizeHint().height();
        // Adds up what surrounds the body: the scroll area's frame and the other parts of the
        // card, here the header and the rule below it.
        int chrome = 2 * m_scroll->frameWidth();
        for (int i = 0; i < m_card->layout()->count(); ++i) {
            QWidget *part = m_card->layout()->itemAt(i)->widget();
            if (!part || part == m_scroll) continue;
            const int hint = part->hasHeightForWidth() ? part->heightForWidth(w) : part->sizeHint().height();
            // The minimum height counts where it exceeds the hint, so a part with a fixed height
            // keeps its room in the sum.
            chrome += std::max(part->minimumHeight(), hint);
        }
        const int natural = chrome + contentHeight;
        // In a window 600 high at scale 1 a tall centred form is limited to min(580, 552) = 552,
        // and one at the bottom to 580, which leaves 20 of the backdrop above it. A shorter form
        // keeps its natural height.
        const int h = std::max(0, std::min({natural, height() - px(20), height() - 2 * marginY}));
        const int x = (width() - w) / 2;
        const int y = bottom ? height() - h : (height() - h) / 2;
        m_card->setGeometry(x, y, w, h);
        // The card's surface is painted by the page, so moving the card alone would leave the old
        // outline behind.
        update();
    }

    BlurredBackdrop m_backdrop;
    QPointer<MvPopGuard> m_guard;
    QWidget *m_card = nullptr;
    QScrollArea *m_scroll = nullptr;
    MvIconButton *m_closeButton = nullptr;
    EntityForm *m_form = nullptr;
    bool m_sprint = false;
};

} // namespace

QCoro::Task<> showEntityFormDialog(QWidget *context, EntityFormOptions options) {
    // The builder owns a copy of the options and passes another to the page, so the form's move
    // does not empty the builder's own.
    MvDialogRoute::Builder builder = [options](MvDialogRoute &route) -> QWidget * {
        auto *page = new EntityFormDialogPage(options, route);
        page->setParent(&route);
        return page;
    };
    auto dialog = showMvDialog<bool>(context, std::move(builder), true);
    // Waits until the dialog closes and drops its result; the caller learns of a submit through
    // the onSubmit in its options.
    co_await std::move(dialog);
}

} // namespace zidurez
