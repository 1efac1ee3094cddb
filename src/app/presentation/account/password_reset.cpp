/*
 * Runs the password reset request as two dialogs in a row. showForgotPasswordDialog opens the
 * request dialog and waits for its result; send() checks the address and starts runSend, which
 * calls the account interface and either closes the dialog with true or shows an error in it. The
 * state lives in m_sending and m_error, and refresh() copies both to the widgets, so each change
 * to them is followed by refresh() unless the dialog is closing. Code that continues after a wait
 * holds QPointers, since the widgets may be gone by then.
 */
#include "app/presentation/account/password_reset.h"

#include "app/core/detach.h"
#include "app/data/account_api.h"
#include "app/data/repository.h"
#include "app/data/zidurez_exception.h"
#include "app/presentation/account/account_registration.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_label.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QVBoxLayout>

namespace zidurez {

namespace {

constexpr QRgb kResetErrorRed = 0xFFD0443A;


// Raises an alert event on the widget for assistive technology. It does nothing when accessibility
// is inactive, so callers need no test of their own.
void announceResetText(QWidget *label) {
    if (!QAccessible::isActive() || !label) return;
    QAccessibleEvent event(label, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

} // namespace

// Rethrows the stored exception to get its type back. The 429 test comes first and so wins even if
// the outcome is unknown; other statuses with a known outcome, other exception types and a null
// pointer all fall through to accountErrorMessage.
QString passwordResetErrorMessage(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const ZidurezException &e) {
        if (e.status() == 429) return QCoreApplication::translate("PasswordReset", "Too many attempts. Wait a few minutes and try again.");
        if (!e.status() || e.outcomeUnknown())
            return QCoreApplication::translate("PasswordReset", "We couldn’t reach Zidurez. Check your connection and try again.");
    } catch (...) {
    }
    return accountErrorMessage(error);
}

ForgotPasswordDialog::ForgotPasswordDialog(ZidurezController *controller, QString initialEmail, QWidget *parent)
    : MvDialog(QCoreApplication::translate("PasswordReset", "Reset your password"), parent), m_controller(controller) {
    setObjectName(QStringLiteral("forgot-password-dialog"));
    setIcon(MvGlyph{0xE531});
    setMaxWidth(420);
    const ZidurezPalette palette = ZidurezPalette::of(parent);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *line = new MvTextLabel(QCoreApplication::translate("PasswordReset", "Enter your account email and we’ll send you a link to create a new password."), body);
    line->setStyle(MvText::body(palette.textSecondary));
    line->setMaxLines(0);
    column->addWidget(line);
    MvTextFieldOptions email;
    email.label = QCoreApplication::translate("PasswordReset", "Email");
    email.keyboardType = Qt::ImhEmailCharactersOnly;
    email.autofillHints = {QStringLiteral("email")};
    email.autofocus = true;
    email.inputAction = MvInputAction::send;
    email.initialValue = initialEmail;
    email.capitalization = MvCapitalization::none;
    // Submitting from the keyboard takes the same path as the send button, so the checks in send()
    // cover both.
    email.onSubmitted = [this](const QString &) { send(); };
    m_email = new MvTextField(email, body);
    m_email->setObjectName(QStringLiteral("forgot-password-email"));
    column->addWidget(m_email);
    m_errorLabel = new MvTextLabel(QString(), body);
    m_errorLabel->setObjectName(QStringLiteral("forgot-password-error"));
    m_errorLabel->setStyle(MvText::small(QColor::fromRgba(kResetErrorRed)));
    m_errorLabel->setMaxLines(0);
    column->addWidget(m_errorLabel);
    m_sendingLabel = new MvTextLabel(QCoreApplication::translate("PasswordReset", "Sending…"), body);
    m_sendingLabel->setObjectName(QStringLiteral("forgot-password-sending"));
    m_sendingLabel->setStyle(MvText::small(palette.textSecondary));
    column->addWidget(m_sendingLabel);
    setBody(body);

    m_cancel = new MvButton(QCoreApplication::translate("PasswordReset", "Cancel"));
    m_cancel->setObjectName(QStringLiteral("forgot-password-cancel"));
    m_cancel->setVariant(MvButtonVariant::secondary);
    m_cancel->setOnPressed([this] {
        // While a request runs the dialog stays open, so that its result can still be shown here.
        if (m_sending) return;
        if (MvDialogRoute *route = MvDialogRoute::of(this)) route->pop();
    });
    m_send = new MvButton(QCoreApplication::translate("PasswordReset", "Send link"));
    m_send->setObjectName(QStringLiteral("forgot-password-send"));
    m_send->setVariant(MvButtonVariant::primary);
    m_send->setOnPressed([this] { send(); });
    setActions({m_cancel, m_send});
    // Hides the empty error line and the "Sending…" line before the dialog is first shown.
    refresh();
}

// The one place where m_sending and m_error reach the widgets. Field and cancel button are locked
// while sending, and the error line takes part in the layout only when there is an error.
void ForgotPasswordDialog::refresh() {
    m_email->setFieldEnabled(!m_sending);
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
    m_sendingLabel->setVisible(m_sending);
    m_cancel->setActionEnabled(!m_sending);
    m_send->setBusy(m_sending);
}

void ForgotPasswordDialog::send() {
    // Stops a second request while one is running, for instance from a repeated submit in the
    // field.
    if (m_sending) return;
    const QString email = m_email->text().trimmed().toLower();
    if (!looksLikeEmail(email)) {
        m_error = QCoreApplication::translate("PasswordReset", "Enter a valid email address.");
        refresh();
        // Announced after refresh(), when the label already has its text and is visible.
        announceResetText(m_errorLabel);
        return;
    }
    // Set before runSend starts, so the guard above already holds; the old error is cleared so
    // that it does not stand beside "Sending…".
    m_sending = true;
    m_error.reset();
    refresh();
    detach(runSend(QPointer<ForgotPasswordDialog>(this), email));
}

// Static with a QPointer because the dialog can be destroyed while the request is awaited. The
// address is passed by value, so the coroutine keeps its own copy.
QCoro::Task<> ForgotPasswordDialog::runSend(QPointer<ForgotPasswordDialog> self, QString email) {
    std::exception_ptr failure;
    try {
        AccountApi *api = self->m_controller ? self->m_controller->repository().accountApi() : nullptr;
        // A missing controller or account interface becomes an exception, so it ends in the same
        // error handling as a failed request.
        if (!api) throw ZidurezException(QCoreApplication::translate("PasswordReset", "We couldn’t reach Zidurez. Check your connection and try again."));
        auto request = api->requestPasswordReset(email);
        co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    // Must come before any member is touched after the wait; a destroyed dialog has nothing left
    // to update.
    if (!self) co_return;
    self->m_sending = false;
    if (!failure) {
        // The value true is what showForgotPasswordDialog waits for before it shows the second
        // dialog. Cancel pops without a value.
        if (MvDialogRoute *route = MvDialogRoute::of(self)) route->pop(QVariant(true));
        co_return;
    }
    self->m_error = passwordResetErrorMessage(failure);
    self->refresh();
    announceResetText(self->m_errorLabel);
}

QCoro::Task<> showForgotPasswordDialog(QWidget *context, ZidurezController *controller, QString email) {
    if (!context) co_return;
    // The raw pointers may dangle after the first wait, so the window and the controller are
    // tracked by QPointer from here on.
    QPointer<QWidget> origin(context);
    QPointer<ZidurezController> guard(controller);
    const QString initial = email.trimmed();
    MvDialogRoute::Builder request = [guard, initial](MvDialogRoute &route) -> QWidget * {
        return new ForgotPasswordDialog(guard.data(), initial, &route);
    };
    auto asked = showMvDialog<bool>(context, request);
    const std::optional<bool> sent = co_await std::move(asked);
    // Goes on only for an explicit true; a dialog closed without a result, or a context widget
    // destroyed meanwhile, ends the flow here.
    if (!sent || !*sent || !origin) co_return;
    MvDialogRoute::Builder done = [](MvDialogRoute &route) -> QWidget * {
        auto *dialog = new MvDialog(QCoreApplication::translate("PasswordReset", "Check your email"), &route);
        dialog->setObjectName(QStringLiteral("forgot-password-sent"));
        dialog->setIcon(MvGlyph{0xE361});
        dialog->setMaxWidth(420);
        dialog->setBodyText(
            QCoreApplication::translate("PasswordReset", "If the email exists, we sent you a link to reset it. Open it within the next hour and check your spam "
                      "folder too."));
        auto *ok = new MvButton(QCoreApplication::translate("PasswordReset", "Done"));
        ok->setObjectName(QStringLiteral("forgot-password-done"));
        ok->setVariant(MvButtonVariant::primary);
        QPointer<MvDialogRoute> r(&route);
        ok->setOnPressed([r] { if (r) r->pop(); });
        dialog->setActions({ok});
        announceResetText(dialog);
        return dialog;
    };
    auto shown = showMvDialog<bool>(origin, done);
    // Waiting here makes the whole task finish only when the confirmation has closed too.
    co_await std::move(shown);
}

} // namespace zidurez
