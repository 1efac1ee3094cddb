#pragma once

// Asking the server to e-mail a link for a new password. The answer never tells whether the
// address has an account: every accepted request leads to the same "Check your email".

#include "app/ui/mv_dialog.h"

#include <QPointer>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace zidurez {

class MvButton;
class MvTextField;
class MvTextLabel;
class ZidurezController;

// 429: the wait sentence; nothing came back or the outcome is open: the connection sentence; else
// the account error text.
QString passwordResetErrorMessage(std::exception_ptr error);

// The request view; once the server took the request it closes with true and the "Check your
// email" view follows in its place.
class ForgotPasswordDialog : public MvDialog {
    Q_OBJECT
public:
    // The account interface is the controller's server repository's.
    ForgotPasswordDialog(ZidurezController *controller, QString initialEmail, QWidget *parent = nullptr);

    void send();
    bool sending() const { return m_sending; }
    std::optional<QString> error() const { return m_error; }

private:
    void refresh();
    static QCoro::Task<> runSend(QPointer<ForgotPasswordDialog> self, QString email);

    QPointer<ZidurezController> m_controller;
    bool m_sending = false;
    std::optional<QString> m_error;
    MvTextField *m_email = nullptr;
    MvTextLabel *m_errorLabel = nullptr;
    MvTextLabel *m_sendingLabel = nullptr;
    MvButton *m_cancel = nullptr;
    MvButton *m_send = nullptr;
};

// Shows the dialog over the window of `context` with the e-mail trimmed; completes when it closes.
QCoro::Task<> showForgotPasswordDialog(QWidget *context, ZidurezController *controller, QString email);

} // namespace zidurez
