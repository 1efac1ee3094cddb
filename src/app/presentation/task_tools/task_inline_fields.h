#pragma once

#include "app/ui/mv_autosave.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_tokens.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace zidurez {

class Clock;
class ZidurezController;

// One text edited in place and saved by itself 600 ms after the user stops typing, with its save
// status beside it. It does not know what it saves: the host passes the stored value and a save
// callback. What it adds to the autosaver: Escape returns to the text the edit started from, a
// required text is trimmed and never saved blank, and a value that changes elsewhere is taken in
// only while nothing typed here is unsaved and the field is not being edited.
class InlineAutosaveField : public QWidget {
    Q_OBJECT
public:
    using SaveFn = std::function<QCoro::Task<bool>(QString)>;

    struct Options {
        bool autofocus = false;
        std::function<void()> onSubmitted;
        QString fieldKey;
        QString value;
        QString errorMessage;
        std::optional<QString> hint;
        bool editable = true;
        bool required = false;
        std::optional<int> minLines;
        MvTextStyle style;
        MvInputAction inputAction = MvInputAction::none;
        QList<std::function<QString(const QString &)>> inputFormatters;
        SaveFn onSave;
    };

    // The parent must sit in a kit environment (it gives the clock and the engine's autosavers).
    InlineAutosaveField(Options options, QWidget *parent);
    ~InlineAutosaveField() override;

    // The host's stored value changed.
    void setValue(const QString &value);
    QString value() const { return m_options.value; }
    QString text() const;

    MvTextField *field() const { return m_field; }
    MvAutosaveIndicator *indicator() const { return m_indicator; }
    TextAutosaver *saver() const { return m_saver.get(); }
    const std::optional<QString> &validationMessage() const { return m_validation; }
    const QString &editStart() const { return m_editStart; }
    // A refused save also names the missing secure storage when `controller` talks to a server
    // without it (every edit is refused then), as its other refusals do.
    void nameMissingStorageOf(ZidurezController *controller);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void edited(const QString &text);
    void submitted();
    void focusIn();
    void focusOut();
    void escape();
    void settle();
    void setText(const QString &text);
    void setValidation(std::optional<QString> message);
    static QCoro::Task<> flushThenSettle(QPointer<InlineAutosaveField> self, std::shared_ptr<TextAutosaver> saver);

    Options m_options;
    std::shared_ptr<TextAutosaver> m_saver;
    std::unique_ptr<TextAutosaverRegistry> m_ownRegistry;
    std::unique_ptr<Clock> m_ownClock;
    MvTextField *m_field = nullptr;
    MvAutosaveIndicator *m_indicator = nullptr;
    QString m_editStart;
    std::optional<QString> m_validation;
    bool m_syncing = false;
    bool m_closing = false;
    QPointer<ZidurezController> m_storageSource;
};

// The task detail's title: required, one line, saved through the host.
class InlineTaskTitle : public InlineAutosaveField {
    Q_OBJECT
public:
    InlineTaskTitle(const QString &value, bool editable, SaveFn onSave, QWidget *parent);
};

// A document's title in the reader: required and always editable.
class InlineDocumentTitle : public InlineAutosaveField {
    Q_OBJECT
public:
    InlineDocumentTitle(const QString &value, bool autofocus, std::function<void()> onSubmitted, SaveFn onSave,
                        QWidget *parent);
};

// The task detail's description: free text of two lines or more.
class InlineTaskDescription : public InlineAutosaveField {
    Q_OBJECT
public:
    InlineTaskDescription(const QString &value, SaveFn onSave, QWidget *parent);
};

// Why a task is blocked: free text of at most 500 characters.
class InlineBlockingReason : public InlineAutosaveField {
    Q_OBJECT
public:
    static constexpr int maxLength = 500;
    InlineBlockingReason(const QString &value, SaveFn onSave, QWidget *parent);
};

} // namespace zidurez
