#pragma once

// Creating an account on the server from the sign-in screen: name, e-mail and password, checked
// here before anything is sent, then "Check your email" with a resend of the verification e-mail.

#include "app/data/account_api.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace zidurez {

class MvButton;
class MvIconButton;
class MvTextField;
class MvTextLabel;
class ZidurezController;

// The first problem of the input in the current language, or none.
std::optional<QString> validateRegistration(const QString &name, const QString &email, const QString &password);
// The trimmed text matches something-without-blanks-or-"@", "@", the same, ".", the same.
bool looksLikeEmail(const QString &text);

class RegistrationForm : public QWidget {
    Q_OBJECT
public:
    // `onBack` receives the e-mail field's text trimmed (not lower-cased).
    RegistrationForm(ZidurezController *controller, std::function<void(QString)> onBack, QString initialEmail,
                     QWidget *parent = nullptr);

    void submit();
    void resend();
    void back();

    bool submitting() const { return m_submitting; }
    bool resending() const { return m_resending; }
    std::optional<QString> error() const { return m_error; }
    std::optional<QString> notice() const { return m_notice; }
    const std::optional<RegistrationResult> &result() const { return m_result; }

private:
    void refresh();
    void showResult();
    static QCoro::Task<> runSubmit(QPointer<RegistrationForm> self, QString email, QString name, QString password);
    static QCoro::Task<> runResend(QPointer<RegistrationForm> self, QString email);

    QPointer<ZidurezController> m_controller;
    std::function<void(QString)> m_onBack;
    bool m_passwordHidden = true;
    bool m_submitting = false;
    bool m_resending = false;
    std::optional<QString> m_error;
    std::optional<QString> m_notice;
    std::optional<RegistrationResult> m_result;

    QWidget *m_formView = nullptr;
    QWidget *m_resultView = nullptr;
    MvTextField *m_name = nullptr;
    MvTextField *m_email = nullptr;
    MvTextField *m_password = nullptr;
    MvIconButton *m_eye = nullptr;
    MvTextLabel *m_formError = nullptr;
    MvButton *m_create = nullptr;
    MvButton *m_signIn = nullptr;
    MvTextLabel *m_resultText = nullptr;
    MvTextLabel *m_resultNotice = nullptr;
    MvTextLabel *m_resultError = nullptr;
    MvButton *m_resend = nullptr;
};

} // namespace zidurez
