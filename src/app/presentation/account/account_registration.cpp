/*
 * Shows a registration form and, once the account has been created, a result page in its place.
 * Both views are built up front, and refresh() derives what is visible, enabled and written in
 * them from the state members, so the handlers change state first and call refresh() afterwards.
 * submit() and resend() set a busy flag and start a detached static coroutine that holds the form
 * through a guarded pointer. Each coroutine ends by clearing its flag and storing either a success
 * or an error, unless the form has been destroyed meanwhile. The e-mail field stays filled behind
 * the result page, since the page text, resend() and back() read it.
 */
#include "app/presentation/account/account_registration.h"

#include "app/core/detach.h"
#include "app/data/repository.h"
#include "app/data/zidurez_exception.h"
#include "app/presentation/account/account_settings.h"
#include "app/presentation/account/account_widgets.h"
#include "app/presentation/account/social_sign_in.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_text_label.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace zidurez {

namespace {

// Both colours carry FF as alpha in the top byte. They are read with QColor::fromRgba, which uses
// that byte, so a value without it would give invisible text.
constexpr QRgb kRegistrationGreen = 0xFF2F8F5B;
constexpr QRgb kRegistrationRed = 0xFFD0443A;


// The form's column has a spacing of 0, so uneven distances between its parts are made with these
// empty widgets of fixed height.
QWidget *registrationGap(int height, QWidget *parent) {
    auto *w = new QWidget(parent);
    w->setFixedHeight(height);
    return w;
}

} // namespace

bool looksLikeEmail(const QString &text) {
    // The blanks are spelled out: the pattern must mean what the same check means on the web,
    // where a blank is any white space or line terminator.
    static const QRegularExpression pattern(QStringLiteral(
        "^[^ \\t\\n\\r\\f\\v\\x{00A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}@]+"
        "@[^ \\t\\n\\r\\f\\v\\x{00A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}@]+"
        "\\.[^ \\t\\n\\r\\f\\v\\x{00A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}@]+"
        "\\z"));
    return pattern.match(text.trimmed()).hasMatch();
}

// Checks name, e-mail and password in that order and stops at the first problem, so the user sees
// one message at a time. The name is measured after trimming and the password as typed, blanks
// included. Exactly 100 and exactly 6 are accepted. Sizes are UTF-16 code units, so a character
// outside the basic plane counts as two.
std::optional<QString> validateRegistration(const QString &name, const QString &email, const QString &password) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return QCoreApplication::translate("RegistrationForm", "Enter your name.");
    if (trimmed.size() > 100) return QCoreApplication::translate("RegistrationForm", "Your name can be up to 100 characters.");
    if (!looksLikeEmail(email)) return QCoreApplication::translate("RegistrationForm", "Enter a valid email address.");
    if (password.size() < 6) return QCoreApplication::translate("RegistrationForm", "Your password must be at least 6 characters.");
    return std::nullopt;
}

RegistrationForm::RegistrationForm(ZidurezController *controller, std::function<void(QString)> onBack,
                                   QString initialEmail, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_onBack(std::move(onBack)) {
    // Creates both views with their handlers; the closing refresh() decides which of them shows.
    // That call has to stay last because it uses the fields, labels and buttons made here.
    setObjectName(QStringLiteral("registration-form"));
    const ZidurezPalette palette = ZidurezPalette::of(parent);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // ---- the form
    m_formView = new QWidget(this);
    m_formView->setObjectName(QStringLiteral("registration-form-view"));
    auto *column = new QVBoxLayout(m_formView);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *heading = new MvTextLabel(QCoreApplication::translate("RegistrationForm", "Create account"), m_formView);
    heading->setObjectName(QStringLiteral("registration-heading"));
    heading->setStyle(MvText::heading(palette.text));
    column->addWidget(heading);
    column->addWidget(registrationGap(4, m_formView));
    auto *line = new MvTextLabel(QCoreApplication::translate("RegistrationForm", "Start organizing your tasks and projects."), m_formView);
    line->setStyle(MvText::body(palette.textSecondary));
    line->setMaxLines(3);
    column->addWidget(line);
    column->addWidget(registrationGap(20, m_formView));
    column->addWidget(new SocialSignIn(controller, true, m_formView));

    MvTextFieldOptions name;
    name.label = QCoreApplication::translate("RegistrationForm", "Name");
    name.autofillHints = {QStringLiteral("name")};
    name.inputAction = MvInputAction::next;
    name.capitalization = MvCapitalization::words;
    m_name = new MvTextField(name, m_formView);
    m_name->setObjectName(QStringLiteral("registration-name"));
    column->addWidget(m_name);
    column->addWidget(registrationGap(12, m_formView));
    MvTextFieldOptions email;
    email.label = QCoreApplication::translate("RegistrationForm", "Email");
    email.keyboardType = Qt::ImhEmailCharactersOnly;
    email.autofillHints = {QStringLiteral("email")};
    email.inputAction = MvInputAction::next;
    email.capitalization = MvCapitalization::none;
    email.initialValue = initialEmail;
    m_email = new MvTextField(email, m_formView);
    m_email->setObjectName(QStringLiteral("registration-email"));
    column->addWidget(m_email);
    column->addWidget(registrationGap(12, m_formView));
    // Made before the password options because it is passed in as the field's suffix. The handler
    // flips the flag and leaves it to refresh() to apply it to the line edit.
    m_eye = accountPasswordEye(QStringLiteral("registration-password-toggle"), [this] {
        m_passwordHidden = !m_passwordHidden;
        refresh();
    });
    MvTextFieldOptions password;
    password.label = QCoreApplication::translate("RegistrationForm", "Password");
    password.helpText = QCoreApplication::translate("RegistrationForm", "At least 6 characters.");
    password.obscure = true;
    password.autofillHints = {QStringLiteral("newPassword")};
    password.capitalization = MvCapitalization::none;
    password.inputAction = MvInputAction::go;
    password.suffix = m_eye;
    // Submitting from the keyboard takes the same path as the button, and the guard in submit()
    // absorbs a second trigger while a request is running.
    password.onSubmitted = [this](const QString &) { submit(); };
    m_password = new MvTextField(password, m_formView);
    m_password->setObjectName(QStringLiteral("registration-password"));
    column->addWidget(m_password);
    column->addWidget(registrationGap(12, m_formView));
    m_formError = new MvTextLabel(QString(), m_formView);
    m_formError->setObjectName(QStringLiteral("registration-error"));
    m_formError->setStyle(MvText::small(QColor::fromRgba(kRegistrationRed)));
    m_formError->setMaxLines(0);
    // The gap of 12 below belongs to the label itself, so it disappears with the label when there
    // is no error.
    m_formError->setContentsMargins(0, 0, 0, 12);
    column->addWidget(m_formError);
    m_create = new MvButton(QCoreApplication::translate("RegistrationForm", "Create account"), m_formView);
    m_create->setObjectName(QStringLiteral("registration-submit"));
    m_create->setVariant(MvButtonVariant::primary);
    m_create->setSize(MvButtonSize::lg);
    m_create->setExpand(true);
    m_create->setOnPressed([this] { submit(); });
    column->addWidget(m_create);
    column->addWidget(registrationGap(14, m_formView));
    column->addWidget(new LegalNotice(m_formView));
    column->addWidget(registrationGap(6, m_formView));
    m_signIn = new MvButton(QCoreApplication::translate("RegistrationForm", "Already have an account? Sign in"), m_formView);
    m_signIn->setObjectName(QStringLiteral("registration-sign-in"));
    m_signIn->setVariant(MvButtonVariant::ghost);
    m_signIn->setSize(MvButtonSize::md);
    m_signIn->setExpand(true);
    m_signIn->setOnPressed([this] { back(); });
    column->addWidget(m_signIn);
    outer->addWidget(m_formView);

    // ---- the result
    m_resultView = new QWidget(this);
    m_resultView->setObjectName(QStringLiteral("registration-result"));
    auto *result = new QVBoxLayout(m_resultView);
    result->setContentsMargins(0, 0, 0, 0);
    result->setSpacing(12);
    auto *check = new MvTextLabel(QCoreApplication::translate("RegistrationForm", "Check your email"), m_resultView);
    check->setObjectName(QStringLiteral("registration-result-heading"));
    check->setStyle(MvText::heading(palette.text));
    result->addWidget(check);
    m_resultText = new MvTextLabel(QString(), m_resultView);
    m_resultText->setObjectName(QStringLiteral("registration-result-text"));
    m_resultText->setStyle(MvText::body(palette.textSecondary));
    m_resultText->setMaxLines(0);
    result->addWidget(m_resultText);
    // Notice and error of a resend have a label each, in green and red; refresh() hides the one
    // that has no text to show.
    m_resultNotice = new MvTextLabel(QString(), m_resultView);
    m_resultNotice->setObjectName(QStringLiteral("registration-result-notice"));
    m_resultNotice->setStyle(MvText::small(QColor::fromRgba(kRegistrationGreen)));
    m_resultNotice->setMaxLines(0);
    result->addWidget(m_resultNotice);
    m_resultError = new MvTextLabel(QString(), m_resultView);
    m_resultError->setObjectName(QStringLiteral("registration-result-error"));
    m_resultError->setStyle(MvText::small(QColor::fromRgba(kRegistrationRed)));
    m_resultError->setMaxLines(0);
    result->addWidget(m_resultError);
    auto *go = new MvButton(QCoreApplication::translate("RegistrationForm", "Go to sign in"), m_resultView);
    go->setObjectName(QStringLiteral("registration-go-sign-in"));
    go->setVariant(MvButtonVariant::primary);
    go->setSize(MvButtonSize::lg);
    go->setExpand(true);
    go->setOnPressed([this] { back(); });
    result->addWidget(go);
    m_resend = new MvButton(QCoreApplication::translate("RegistrationForm", "Resend email"), m_resultView);
    m_resend->setObjectName(QStringLiteral("registration-resend"));
    m_resend->setVariant(MvButtonVariant::ghost);
    m_resend->setSize(MvButtonSize::md);
    m_resend->setExpand(true);
    m_resend->setIcon(MvGlyph{0xE10F});
    m_resend->setOnPressed([this] { resend(); });
    result->addWidget(m_resend);
    outer->addWidget(m_resultView);
    refresh();
}

// Brings the widgets in line with the state and can be called at any time after construction. It
// updates just the view on show, so a state change meant for the other view appears when that one
// takes over.
void RegistrationForm::refresh() {
    const bool showResult = m_result.has_value();
    m_formView->setVisible(!showResult);
    m_resultView->setVisible(showResult);
    if (!showResult) {
        // Locked during a request, so the e-mail on the result page is the one that was submitted.
        for (MvTextField *field : {m_name, m_email, m_password}) field->setFieldEnabled(!m_submitting);
        accountShowPassword(m_eye, m_password->lineEdit(), m_passwordHidden);
        m_formError->setText(m_error.value_or(QString()));
        m_formError->setVisible(m_error.has_value());
        m_create->setBusy(m_submitting);
        m_create->setLabel(m_submitting ? QCoreApplication::translate("RegistrationForm", "Creating account…") : QCoreApplication::translate("RegistrationForm", "Create account"));
        m_signIn->setActionEnabled(!m_submitting);
        // Everything after this point reads m_result, which is empty in the form state.
        return;
    }
    // Shown with the capitals the user typed, although submit() and resend() send it in lower
    // case.
    const QString email = m_email->text().trimmed();
    // The text about a link appears only if the server reports that the e-mail was sent; otherwise
    // its own message is shown.
    m_resultText->setText(m_result->verificationEmailSent
                              ? QCoreApplication::translate("RegistrationForm", "We sent a link to %1. Open it to verify your account, then sign in. Check your "
                                        "spam folder too.")
                                    .arg(email)
                              : m_result->message);
    m_resultNotice->setText(m_notice.value_or(QString()));
    m_resultNotice->setVisible(m_notice.has_value());
    m_resultError->setText(m_error.value_or(QString()));
    m_resultError->setVisible(m_error.has_value());
    m_resend->setLabel(m_resending ? QCoreApplication::translate("RegistrationForm", "Sending…") : QCoreApplication::translate("RegistrationForm", "Resend email"));
    m_resend->setActionEnabled(!m_resending);
}

// Does nothing while a request is running or after an account was created, so one form does not
// register twice. Invalid input stops here with a message and no request.
void RegistrationForm::submit() {
    if (m_submitting || m_result) return;
    if (const std::optional<QString> problem = validateRegistration(m_name->text(), m_email->text(), m_password->text())) {
        m_error = problem;
        refresh();
        return;
    }
    // State is set before the coroutine starts, because a QCoro task runs immediately up to its
    // first suspension. A failure that comes at once would clear the flag inside the call, and
    // setting it afterwards would leave the form busy for good.
    m_submitting = true;
    m_error.reset();
    refresh();
    // E-mail and name are normalized, while the password goes out exactly as typed.
    detach(runSubmit(QPointer<RegistrationForm>(this), m_email->text().trimmed().toLower(), m_name->text().trimmed(),
                     m_password->text()));
}

// Static, with its values copied into the coroutine, so that nothing depends on the form surviving
// the wait. After the try block exactly one of result and failure is set.
QCoro::Task<> RegistrationForm::runSubmit(QPointer<RegistrationForm> self, QString email, QString name, QString password) {
    std::optional<RegistrationResult> result;
    std::exception_ptr failure;
    try {
        // The controller is held by a guarded pointer and can be null. Throwing here sends that
        // case through the same error path as a failed request.
        if (!self->m_controller) throw ZidurezException(QCoreApplication::translate("RegistrationForm", "Creating accounts isn't available here."));
        auto created = self->m_controller->registerAccount(std::move(email), std::move(name), std::move(password));
        result = co_await std::move(created);
    } catch (...) {
        failure = std::current_exception();
    }
    // The form may have been destroyed during the wait, so this check has to come before any
    // member is touched.
    if (!self) co_return;
    self->m_submitting = false;
    if (result) {
        // The password is dropped once it has served its purpose. After a failure it stays in the
        // field, so the user can correct the rest and try again.
        self->m_password->setText(QString());
        self->m_result = result;
    } else {
        self->m_error = accountErrorMessage(failure);
    }
    self->refresh();
}

// Ignored while a resend is running or when the repository offers no account API. Both earlier
// messages are cleared first, so the page shows the outcome of the latest attempt and not an old
// notice beside a new error.
void RegistrationForm::resend() {
    if (m_resending || !m_controller || !m_controller->repository().accountApi()) return;
    m_resending = true;
    m_error.reset();
    m_notice.reset();
    refresh();
    // The address is trimmed and lower-cased just as in submit(), so it matches the one that was
    // registered.
    detach(runResend(QPointer<RegistrationForm>(this), m_email->text().trimmed().toLower()));
}

// Follows the pattern of runSubmit: copied values, errors caught and kept, then a check of the
// form before its state changes. Exactly one of message and failure is set at the end.
QCoro::Task<> RegistrationForm::runResend(QPointer<RegistrationForm> self, QString email) {
    std::optional<QString> message;
    std::exception_ptr failure;
    try {
        AccountApi *api = self->m_controller ? self->m_controller->repository().accountApi() : nullptr;
        if (!api) throw ZidurezException(QCoreApplication::translate("RegistrationForm", "Creating accounts isn't available here."));
        auto asked = api->resendVerification(std::move(email));
        const QString answer = co_await std::move(asked);
        // An answer made up of blanks would give an empty notice, so a general sentence replaces
        // it. Any other answer is shown unchanged.
        message = answer.trimmed().isEmpty() ? QCoreApplication::translate("RegistrationForm", "If the account exists and isn't verified, we've sent you a new email.")
                                             : answer;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    self->m_resending = false;
    if (message) self->m_notice = message;
    else self->m_error = accountErrorMessage(failure);
    self->refresh();
}

// Refused while an account is being created, but allowed during a resend, whose coroutine copes
// with the form going away. The typed e-mail goes to the callback so it need not be entered again;
// without a callback nothing happens.
void RegistrationForm::back() {
    if (m_submitting) return;
    if (m_onBack) m_onBack(m_email->text().trimmed());
}

} // namespace zidurez
