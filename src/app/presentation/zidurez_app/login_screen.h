#pragma once

// The sign-in screen shown while the controller is signed out: the card with the e-mail and password
// form, the Google and Apple buttons and the verification e-mail resend; in the demo workspace a
// one-button entry.

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <qcoro/qcorotask.h>

namespace zidurez {

class MvButton;
class RegistrationForm;
class MvTextField;
class MvTextLabel;
class ZidurezController;

class LoginScreen : public QWidget {
    Q_OBJECT
public:
    LoginScreen(ZidurezController *controller, bool demo, QWidget *parent = nullptr);
    ~LoginScreen() override;

    // Whether registration and the e-mail requests are offered: a server repository with the
    // account interface, never in the demo workspace.
    bool canRegister() const;
    // The message to show for a raw sign-in error.
    static QString loginError(const QString &raw);

    // Signs in with the e-mail trimmed and the password as typed; does not wait.
    void submit();
    // Asks for a new verification e-mail.
    QCoro::Task<> resendVerification();

    // The e-mail field as typed; empty in the demo workspace.
    QString typedEmail() const;
    void setTypedEmail(const QString &email);

    bool passwordHidden() const { return m_passwordHidden; }
    // The card shows the registration form instead of the sign-in form (only with the account
    // interface); turning it on clears the controller's error.
    void setRegistering(bool registering);
    bool registering() const { return m_registering; }
    RegistrationForm *registration() const;
    std::optional<QString> resendMessage() const { return m_resendMessage; }
    bool resending() const { return m_resending; }

    // The screen scrolls the card only where it does not fit: none of its own size is needed.
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    // The texts in the colours of the palette in force.
    void restyle();
    // Whether the centred card needs more room than the screen has.
    bool overflows() const;
    // Puts the centred card in a scroll area, keeping the focus where it was.
    void scrollContent();
    // Builds `line` (a notice at `index` of the form) the first time it has a text, then shows or
    // hides it with the text.
    void showNotice(MvTextLabel *&line, const QString &name, const QColor &color, int index,
                    const std::optional<QString> &text);
    void buildErrorBlock();
    void setPasswordHidden(bool hidden);
    static QCoro::Task<> runResend(QPointer<LoginScreen> self, QString email);

    QPointer<ZidurezController> m_controller;
    bool m_demo = false;
    bool m_passwordHidden = true;
    bool m_resending = false;
    bool m_registering = false;
    QWidget *m_signInForm = nullptr;
    class QVBoxLayout *m_cardColumn = nullptr;
    // The sign-in form's column and its send button.
    class QVBoxLayout *m_formColumn = nullptr;
    MvButton *m_primary = nullptr;
    QPointer<RegistrationForm> m_registration;
    std::optional<QString> m_resendMessage;

    // The column that centres the card, and the scroll area around it once the card has not fitted.
    QWidget *m_centre = nullptr;
    class QScrollArea *m_scroll = nullptr;
    QWidget *m_card = nullptr;
    MvTextLabel *m_tagline = nullptr;
    MvTextLabel *m_heading = nullptr;
    MvTextLabel *m_subtitle = nullptr;
    MvTextLabel *m_notice = nullptr;
    // Why this device will keep nothing and refuse edits, and how to mend it.
    MvTextLabel *m_storageNotice = nullptr;
    MvTextField *m_email = nullptr;
    MvTextField *m_password = nullptr;
    class MvIconButton *m_eye = nullptr;
    // Built the first time there is something to show in them.
    QWidget *m_errorBlock = nullptr;
    MvTextLabel *m_error = nullptr;
    MvTextLabel *m_resendLine = nullptr;
    MvButton *m_resendButton = nullptr;
    QWidget *m_passwordGap = nullptr;
};

} // namespace zidurez
