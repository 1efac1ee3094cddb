#pragma once

#include "app/core/json.h"
#include "app/core/serial_chain.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

namespace zidurez {

class MvButton;
class MvIconButton;
class MvTextController;
class MvTextField;
class MvTextLabel;
class ZidurezController;

// The language-neutral id of a form field, as drafts store it: "title", "description" or "name" for
// the labels the hosts use (in English or Spanish); any other label stands for itself. Drafts written
// under a label in either language read back as the same id.
QString entityFormFieldId(const QString &label);

struct EntityFormOptions {
    ZidurezController *controller = nullptr;
    // The draft kind ("group" or "sprint") and key (the entity id, "create:<group id>" for a new sprint,
    // "create:column:<index>" for a new group in that column).
    QString kind;
    QString entityKey;
    // The heading and the field's label as shown (the label decides which field is edited). They are
    // made each time the form is made, in the language in force then: a change of language makes a
    // dialog holding the form again, and texts made before it would stay in the old language.
    std::function<QString()> heading;
    std::function<QString()> label;
    QString initialValue;
    // The entity as the host last saw it; travels with the draft and comes back to `onSubmit`.
    Json base = Json::object();
    // Performs the write with the trimmed value and the working base; true when done.
    std::function<QCoro::Task<bool>(QString value, Json base)> onSubmit;
    std::function<void()> onReviewSync;
    bool card = false;
    bool inlineLook = false;
    std::function<void()> onClose;
    // Whether the form holds work in progress (hosts keep an inline editor or a new-group card open).
    std::function<void(bool)> onActiveChanged;
    // The dialog look's object name, when the host keys its dialog; else "entity-form-dialog".
    QString dialogKey;
};

// The form of one text field of a group or a sprint. Every change is kept at once as a local draft
// through the controller, so an unfinished edit survives closing the form or the application; it
// restores that draft on opening, refuses to overwrite another field's draft, asks before closing with
// unsaved changes and hands the final value to the host's submit callback (it never writes the entity
// itself). Shown as a card, inline, or inside the dialog of showEntityFormDialog().
class EntityForm : public QWidget {
    Q_OBJECT
public:
    explicit EntityForm(EntityFormOptions options, QWidget *parent = nullptr);
    ~EntityForm() override;

    const EntityFormOptions &options() const { return m_options; }
    QString fieldId() const { return m_fieldId; }
    QString label() const { return m_options.label ? m_options.label() : QString(); }
    bool isTitle() const { return m_fieldId == QLatin1String("title"); }
    bool isDescription() const { return m_fieldId == QLatin1String("description"); }
    QString text() const;

    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    bool isClosing() const { return m_closing; }
    bool isDirty() const { return m_dirty; }
    bool hasOtherFieldDraft() const { return m_otherFieldDraft; }
    bool readFailed() const { return m_readFailed; }
    bool draftSaveFailed() const { return m_draftSaveFailed; }
    int pendingSaves() const { return m_pendingSaves; }
    const Json &workingBase() const { return m_base; }
    // Ready to submit: nothing loading, saving, closing or failing, and the controller idle and online.
    bool isReady() const;
    bool hasAccess() const;

    // The user's actions, as the buttons, keys and focus run them.
    void submit();
    void requestClose();
    void closeInline();
    void retryRead();
    void retrySave();

signals:
    // A card or inline form is done, or a dialog form popped its route.
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void build();
    // The form's own texts in the language now in force; the text being typed stays.
    void retranslate();
    void refresh();
    void changed(const QString &value);
    void reportActive(bool active);
    void finish();
    void focusInputLater();
    bool newSprint() const;
    bool existingSprint() const;
    bool hasUncertainActions() const;
    QCoro::Task<> restore();
    QCoro::Task<> saveDraft(QString value);
    QCoro::Task<> runSubmit();
    void startClose(bool inlineClose);
    void stayOpen();
    QCoro::Task<> runClose(bool inlineClose);

    EntityFormOptions m_options;
    QPointer<ZidurezController> m_controller;
    QString m_fieldId;
    Json m_base;
    SerialChain m_saves;
    bool m_loading = true;
    bool m_saving = false;
    bool m_draftSaveFailed = false;
    bool m_popAllowed = false;
    bool m_dirty = false;
    bool m_closing = false;
    bool m_otherFieldDraft = false;
    bool m_readFailed = false;
    bool m_finished = false;
    int m_pendingSaves = 0;
    bool m_settingText = false;
    QString m_lastValue;

    MvTextLabel *m_heading = nullptr;
    MvTextLabel *m_intro = nullptr;
    MvTextLabel *m_otherDraft = nullptr;
    MvTextLabel *m_label = nullptr;
    MvTextController *m_text = nullptr;
    MvTextField *m_input = nullptr;
    MvTextLabel *m_savingDraft = nullptr;
    MvButton *m_retryRead = nullptr;
    MvButton *m_retrySave = nullptr;
    MvTextLabel *m_saveFailed = nullptr;
    MvTextLabel *m_error = nullptr;
    MvButton *m_reviewSync = nullptr;
    MvTextLabel *m_noAccess = nullptr;
    MvButton *m_closeInlineButton = nullptr;
    QWidget *m_buttons = nullptr;
    MvButton *m_cancel = nullptr;
    MvButton *m_primary = nullptr;
};

// Shows the form in a dialog over the window of `context` and completes when it is closed. The
// dialog may be left only through the form: Escape and a tap outside run the form's close, which asks
// about unsaved changes.
QCoro::Task<> showEntityFormDialog(QWidget *context, EntityFormOptions options);

} // namespace zidurez
