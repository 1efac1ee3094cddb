#pragma once

// What stands in front of the people data while the vault is not open: a spinner while the status
// loads, why People cannot work, the error with "Retry", and the forms that create the vault, open
// it with the password, or open it with the recovery code and set a new password. It only collects
// input and shows the vault's state; the vault does the work.

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace zidurez {

class CrmVaultController;
class MvButton;
class MvCheckbox;
class MvTextController;

class CrmVaultGate : public QWidget {
    Q_OBJECT
public:
    enum class Mode { password, recovery };
    static constexpr int kMaxWidth = 460;

    explicit CrmVaultGate(CrmVaultController *vault, QWidget *parent = nullptr);
    ~CrmVaultGate() override;

    Mode mode() const { return m_mode; }
    const std::optional<QString> &localMessage() const { return m_local; }
    // The "new password" check: at least 10 characters, then both fields equal.
    static std::optional<QString> newPasswordProblem(const QString &password, const QString &repeat);

    // The three actions, as the buttons run them.
    QCoro::Task<> submitOpen();
    QCoro::Task<> submitCreate();
    QCoro::Task<> submitRecover();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitCard();
    void rebuild();
    void setMode(Mode mode);
    void clearFields();
    void addHeader(QVBoxLayout *column, const QString &title, const QString &line);
    void addPasswordFields(QVBoxLayout *column, bool fresh);
    void addFeedback(QVBoxLayout *column);

    QPointer<CrmVaultController> m_vault;
    Mode m_mode = Mode::password;
    bool m_consent = false;
    std::optional<QString> m_local;
    MvTextController *m_password;
    MvTextController *m_confirm;
    MvTextController *m_code;
    QWidget *m_card = nullptr;
    int m_shownPhase = -1;
    bool m_shownBusy = false;
};

// The recovery code, once, in a dialog that only its "Done" button closes: after the box is ticked
// and the code's last group typed. Completes when it closes.
QCoro::Task<> showCrmRecoveryCode(QWidget *context, QString code);

} // namespace zidurez
