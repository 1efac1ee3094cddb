/*
 * Builds and runs the sign-in card: a form that sends email and password to the controller, and a
 * registration form that takes its place. The constructor lays out the fixed part; the notices,
 * the error block and the scroll area are made on first need and then kept. The controller's
 * change signal leads to refresh(), which rewrites the notices and errors from the controller's
 * state. Resize and layout events lead to event(), which moves the card into a scroll area once it
 * no longer fits. In demo mode the email and password fields are not made.
 */
#include "app/presentation/zidurez_app/login_screen.h"

#include "app/core/detach.h"
#include "app/data/account_api.h"
#include "app/data/repository.h"
#include "app/presentation/account/account_registration.h"
#include "app/presentation/account/account_settings.h"
#include "app/presentation/account/password_reset.h"
#include "app/presentation/account/social_sign_in.h"
#include "app/presentation/zidurez_app/shared_views.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_bare_scroll.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dot_grid.h"
#include "app/ui/mv_text_field.h"
#include "app/ui/mv_shadow.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/mv_tokens.h"
#include "app/ui/zidurez_palette.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace zidurez {

namespace {

// These two colours are the same on light and dark palettes, so restyle() has no need to renew
// them.
constexpr QRgb kNoticeGreen = 0xFF2F8F5B;
constexpr QRgb kErrorRed = 0xFFD0443A;

// The card: surface fill, 1-point border, radius 14 and its two soft shadows.
// The card's column: the screen's layout asks the card's height at the whole width it has, but the
// card is never wider than its maximum, where a wrapped notice takes more lines.
class CardColumn : public QVBoxLayout {
public:
    using QVBoxLayout::QVBoxLayout;
    int heightForWidth(int width) const override
    {
        const QMargins margins = contentsMargins();
        const QWidget *card = parentWidget();
        // For the card's maximum of 400 and side margins of 24, a width of 900 is cut to 352.
        if (card) width = std::min(width, card->maximumWidth() - margins.left() - margins.right());
        return QVBoxLayout::heightForWidth(width);
    }
};

class LoginCard : public QWidget {
public:
    using QWidget::QWidget;

    // Centred on the screen, the card is given the height of its hint, and its hint is taken at
    // the width of its widest line: at the width it really gets, a wrapped notice has more lines.
    QSize sizeHint() const override
    {
        QSize hint = QWidget::sizeHint();
        int width = std::min(hint.width(), maximumWidth());
        if (const QWidget *room = parentWidget(); room && room->layout())
            width = std::min(width, room->layout()->contentsRect().width());
        // The width is the least of the hint, the card's maximum and the room in the parent's
        // layout, and the height can only grow. For a hint of 390 by 300 in a room 330 wide, the
        // result is 330 wide and as high as the text wrapped at 330 needs, but not under 300.
        if (width > 0 && hasHeightForWidth()) hint = QSize(width, std::max(hint.height(), heightForWidth(width)));
        return hint;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ZidurezPalette palette = ZidurezPalette::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        mvPaintOutlinedBox(p, rect(), palette.border, palette.surface, 14);
    }
};

} // namespace

// A null controller is accepted: the links for registering and resetting a password are then left
// out, and submit() does nothing. m_controller and m_demo are set before the body because
// canRegister() reads them while the form is built.
LoginScreen::LoginScreen(ZidurezController *controller, bool demo, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_demo(demo)
{
    setObjectName(QStringLiteral("login-screen"));
    // It covers itself with the background: the window need not fill what lies under it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    const ZidurezPalette palette = ZidurezPalette::of(parent);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The card sits straight on the screen until it first needs more room than the window gives: a
    // scroll area is seven widgets, and most windows never need it.
    auto *centre = new QWidget(this);
    m_centre = centre;
    outer->addWidget(centre);
    auto *centreLayout = new QVBoxLayout(centre);
    centreLayout->setContentsMargins(16, 16, 16, 16);
    centreLayout->setAlignment(Qt::AlignCenter);

    m_card = new LoginCard(centre);
    m_card->setObjectName(QStringLiteral("login-card"));
    // The card's shadows lie outside it, on this screen: they follow the card where it goes, also
    // when its column scrolls.
    m_card->installEventFilter(this);
    // The centre is watched as well as the card: when the scroll area moves it, the card keeps its
    // place inside it and gets no move event of its own.
    centre->installEventFilter(this);
    m_card->setMaximumWidth(400);
    // This comes to 280. With the 16 margins on both sides the content needs 312, so a narrower
    // screen makes overflows() true by its width alone.
    m_card->setMinimumWidth(std::min(400, 280));
    m_card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    centreLayout->addWidget(m_card, 0, Qt::AlignCenter);
    QVBoxLayout *column = new CardColumn(m_card);
    column->setContentsMargins(24, 28, 24, 24);
    column->setSpacing(0);

    auto *brand = new Brand(m_card);
    brand->setFixedSize(140, 26);
    column->addWidget(brand, 0, Qt::AlignHCenter);
    column->addSpacing(4);
    auto *tagline = new MvTextLabel(QCoreApplication::translate("LoginScreen", "Organize your tasks"), m_card);
    tagline->setObjectName(QStringLiteral("login-tagline"));
    tagline->setStyle(MvText::small(palette.textSecondary));
    m_tagline = tagline;
    tagline->setAlignment(Qt::AlignHCenter);
    column->addWidget(tagline);
    column->addSpacing(24);

    // The sign-in form and, in its place while registering, the registration form.
    m_signInForm = new QWidget(m_card);
    m_signInForm->setObjectName(QStringLiteral("login-sign-in-form"));
    column->addWidget(m_signInForm);
    // The card's layout is kept for setRegistering() to append to; from the next line on, `column`
    // is the layout of the sign-in form.
    m_cardColumn = column;
    column = new QVBoxLayout(m_signInForm);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The notices and the error block are built the first time they have something to say: most
    // starts show none of them, and each widget more is paid for before the first frame.
    m_formColumn = column;

    // The widgets below are created under the card, but adding them to the form's layout makes
    // them children of m_signInForm. Hiding that form therefore hides them all.
    auto *heading = new MvTextLabel(demo ? QCoreApplication::translate("LoginScreen", "Explore Zidurez") : QCoreApplication::translate("LoginScreen", "Sign in"), m_card);
    heading->setObjectName(QStringLiteral("login-heading"));
    heading->setStyle(MvText::heading(palette.text));
    m_heading = heading;
    column->addWidget(heading);
    column->addSpacing(4);
    auto *subtitle = new MvTextLabel(demo ? QCoreApplication::translate("LoginScreen", "See the workspace with demo data.") : QCoreApplication::translate("LoginScreen", "Access your tasks and projects."), m_card);
    subtitle->setObjectName(QStringLiteral("login-subtitle"));
    subtitle->setStyle(MvText::body(palette.textSecondary));
    m_subtitle = subtitle;
    subtitle->setMaxLines(3);
    column->addWidget(subtitle);
    column->addSpacing(20);

    if (!demo) {
        // Its own notice and error lines stay off: this screen shows the controller's.
        column->addWidget(new SocialSignIn(controller, false, m_card));

        MvTextFieldOptions email;
        email.label = QCoreApplication::translate("LoginScreen", "Email");
        email.keyboardType = Qt::ImhEmailCharactersOnly;
        email.inputAction = MvInputAction::next;
        email.autofillHints = {QStringLiteral("username"), QStringLiteral("email")};
        email.capitalization = MvCapitalization::none;
        m_email = new MvTextField(email, m_card);
        m_email->setObjectName(QStringLiteral("login-email"));
        column->addWidget(m_email);
        column->addSpacing(12);

        m_eye = new MvIconButton(MvGlyph{0xE0BA}, nullptr);
        m_eye->setObjectName(QStringLiteral("login-password-toggle"));
        m_eye->setButtonSize(28);
        m_eye->setIconSize(16);
        m_eye->setTone(MvTone::neutral);
        m_eye->setOnPressed([this] { setPasswordHidden(!m_passwordHidden); });
        MvTextFieldOptions password;
        password.label = QCoreApplication::translate("LoginScreen", "Password");
        password.obscure = true;
        password.autofillHints = {QStringLiteral("password")};
        password.capitalization = MvCapitalization::none;
        password.suffix = m_eye;
        password.inputAction = MvInputAction::go;
        password.onSubmitted = [this](const QString &) { submit(); };
        m_password = new MvTextField(password, m_card);
        m_password->setObjectName(QStringLiteral("login-password"));
        column->addWidget(m_password);
        if (canRegister()) {
            column->addSpacing(4);
            auto *forgot = new MvButton(QCoreApplication::translate("LoginScreen", "Forgot your password?"), m_card);
            forgot->setObjectName(QStringLiteral("login-forgot-password"));
            forgot->setVariant(MvButtonVariant::ghost);
            forgot->setSize(MvButtonSize::sm);
            // The address is read at the moment of the press, so the dialog starts with what is in
            // the field by then.
            forgot->setOnPressed([this] { detach(showForgotPasswordDialog(this, m_controller, m_email->text())); });
            column->addWidget(forgot, 0, Qt::AlignRight);
        }
        m_passwordGap = new QWidget(m_card);
        // The gap is 10 under the password link and 16 when the field comes straight above.
        m_passwordGap->setFixedHeight(canRegister() ? 10 : 16);
        m_passwordGap->setObjectName(QStringLiteral("login-password-gap"));
        column->addWidget(m_passwordGap);
        // Called only after both the field and the eye button exist, since it sets the echo mode,
        // the icon and the tooltip together.
        setPasswordHidden(true);
    }

    auto *primary = new MvButton(demo ? QCoreApplication::translate("LoginScreen", "Enter the demo") : QCoreApplication::translate("LoginScreen", "Sign in"), m_card);
    primary->setObjectName(QStringLiteral("login-submit"));
    primary->setVariant(MvButtonVariant::primary);
    primary->setSize(MvButtonSize::lg);
    primary->setExpand(true);
    primary->setOnPressed([this] { submit(); });
    column->addWidget(primary);
    // Kept so that buildErrorBlock() can look up this button's row, which moves down when notices
    // are inserted above it.
    m_primary = primary;

    if (!demo) {
        column->addSpacing(14);
        column->addWidget(new LegalNotice(m_card));
    }
    if (canRegister()) {
        column->addSpacing(6);
        auto *create = new MvButton(QCoreApplication::translate("LoginScreen", "Don’t have an account? Create one"), m_card);
        create->setObjectName(QStringLiteral("login-create-account"));
        create->setVariant(MvButtonVariant::ghost);
        create->setSize(MvButtonSize::md);
        create->setExpand(true);
        create->setOnPressed([this] { setRegistering(true); });
        column->addWidget(create);
    }

    if (controller) connect(controller, &ZidurezController::changed, this, &LoginScreen::refresh);
    // The controller may hold a notice or an error already, so its state is read once here without
    // waiting for a signal.
    refresh();
}

LoginScreen::~LoginScreen() = default;

RegistrationForm *LoginScreen::registration() const { return m_registration.data(); }

// Switches between the two forms; asking for the state already in force, or for registration where
// it isn't offered, does nothing. The sign-in form is only hidden, so what was typed there is
// still in it on return, while the registration form is made anew each time.
void LoginScreen::setRegistering(bool registering)
{
    if (registering == m_registering || (registering && !canRegister())) return;
    m_registering = registering;
    if (registering) {
        if (m_controller) m_controller->clearErrorMessage();
        const QString email = m_email ? m_email->text().trimmed() : QString();
        QPointer<LoginScreen> self(this);
        m_registration = new RegistrationForm(m_controller, [self](QString typed) {
            // The screen is tested here and again in the queued call, because it may be destroyed
            // between the two. An address handed back replaces the one in the sign-in field; an
            // empty one leaves that field alone.
            if (!self) return;
            // Leaving the form deletes it: do that after its button's press has finished.
            QMetaObject::invokeMethod(self, [self, typed] {
                if (!self) return;
                self->setRegistering(false);
                if (!typed.isEmpty() && self->m_email) self->m_email->setText(typed);
            }, Qt::QueuedConnection);
        }, email, m_card);
        m_cardColumn->addWidget(m_registration);
        // A hidden widget takes no room in a layout, so the registration form moves up into this
        // one's place.
        m_signInForm->hide();
        m_registration->show();
    } else {
        // Opening the form again starts afresh.
        if (m_registration) {
            // Hidden at once, because deleteLater() leaves the form in the layout until the event
            // loop runs. Clearing the pointer makes registration() return null from now on, not
            // only after the deletion.
            m_registration->hide();
            m_registration->deleteLater();
            m_registration = nullptr;
        }
        m_signInForm->show();
    }
}

// The one condition for registering, resetting a password and resending the verification email: a
// screen outside demo mode, with a controller whose repository has an account API.
bool LoginScreen::canRegister() const
{
    if (m_demo || !m_controller) return false;
    return m_controller->repository().accountApi() != nullptr;
}

// Looks for known phrases anywhere in the message, whatever their case, and the first match wins.
// "Error: Invalid Email or Password" becomes "Incorrect email or password.", while a text with
// none of the phrases is returned unchanged. refresh() looks for the "verify your email" phrase
// too, so the two must be changed together.
QString LoginScreen::loginError(const QString &raw)
{
    const QString lower = raw.toLower();
    if (lower.contains(QLatin1String("verify your email")))
        return QCoreApplication::translate("LoginScreen", "Verify your email before signing in. Check your inbox and your spam folder.");
    if (lower.contains(QLatin1String("invalid email or password"))) return QCoreApplication::translate("LoginScreen", "Incorrect email or password.");
    if (lower.contains(QLatin1String("account is deactivated"))) return QCoreApplication::translate("LoginScreen", "This account is deactivated.");
    return raw;
}

void LoginScreen::submit()
{
    if (!m_controller) return;
    // The email loses the spaces around it; the password goes exactly as typed, since spaces can
    // be part of it. In demo mode there are no fields, and both are sent empty.
    const QString email = m_email ? m_email->text().trimmed() : QString();
    const QString password = m_password ? m_password->text() : QString();
    detach(m_controller->login(email, password));
}

QString LoginScreen::typedEmail() const { return m_email ? m_email->text() : QString(); }

void LoginScreen::setTypedEmail(const QString &email)
{
    // An empty address is ignored, so it can't wipe what the user has typed.
    if (m_email && !email.isEmpty()) m_email->setText(email);
}

// The single place that changes the password's visibility, so that the flag, the echo mode, the
// icon and the tooltip stay in step. The tooltip names what a press will do, not the present
// state: a hidden password gives "Show password".
void LoginScreen::setPasswordHidden(bool hidden)
{
    m_passwordHidden = hidden;
    if (!m_password) return;
    if (QLineEdit *line = m_password->lineEdit()) line->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    m_eye->setIcon(MvGlyph{hidden ? char32_t(0xE0BA) : char32_t(0xE0BB)});
    m_eye->setTooltip(hidden ? QCoreApplication::translate("LoginScreen", "Show password") : QCoreApplication::translate("LoginScreen", "Hide password"));
}

// Allows one request at a time: m_resending turns a second press away until runResend() clears it.
// An empty address returns without a message. The previous answer is dropped and refresh() runs
// before the request, so the button reads "Sending…" and is disabled during the wait.
QCoro::Task<> LoginScreen::resendVerification()
{
    if (!canRegister() || m_resending || !m_email) co_return;
    const QString email = m_email->text().trimmed();
    if (email.isEmpty()) co_return;
    m_resending = true;
    m_resendMessage.reset();
    refresh();
    auto run = runResend(QPointer<LoginScreen>(this), email.toLower());
    // Nothing follows this wait, so the screen's members are not touched here if the screen was
    // destroyed meanwhile.
    co_await std::move(run);
}

// Takes the screen as a guarded pointer and the address by value, because the screen can be
// destroyed while the request is under way. `self` is used without a test only before the wait;
// after it, the pointer is tested before the answer is stored.
QCoro::Task<> LoginScreen::runResend(QPointer<LoginScreen> self, QString email)
{
    AccountApi *api = self->m_controller->repository().accountApi();
    std::optional<QString> message;
    try {
        auto ask = api->resendVerification(email);
        const QString answer = co_await std::move(ask);
        message = answer.trimmed().isEmpty()
                      ? QCoreApplication::translate("LoginScreen", "If the account exists and isn't verified, we've sent you a new email.")
                      : answer;
    } catch (...) {
        // A failure becomes a message like any other answer, so the code below still clears
        // m_resending. If the exception left this method, the button would stay disabled on
        // "Sending…".
        message = accountErrorMessage(std::current_exception());
    }
    if (!self) co_return;
    self->m_resendMessage = message;
    self->m_resending = false;
    self->refresh();
}

// Makes the label when there is first a text for it, and afterwards only updates it. `line` is a
// reference to the member's pointer, so the new label is stored there for later calls. `name`,
// `color` and `index` count only when the label is made; later palette changes are left to
// restyle().
void LoginScreen::showNotice(MvTextLabel *&line, const QString &name, const QColor &color, int index,
                             const std::optional<QString> &text)
{
    if (!line) {
        if (!text) return;
        line = new MvTextLabel(QString(), m_signInForm);
        line->setObjectName(name);
        line->setStyle(MvText::small(color));
        // A notice is guidance to follow: every line of it shows, none is cut.
        line->setMaxLines(0);
        m_formColumn->insertWidget(index, line);
    }
    line->setText(text.value_or(QString()));
    line->setVisible(text.has_value());
    // The space under a notice is the label's own margin, so a hidden notice leaves no gap in the
    // form.
    line->setContentsMargins(0, 0, 0, text ? 12 : 0);
}

// Must run only once, which refresh() ensures by testing m_errorBlock. The error, the resend
// answer and the resend button share one container, so hiding it takes all three away together
// with the 12 of space below them.
void LoginScreen::buildErrorBlock()
{
    const ZidurezPalette palette = ZidurezPalette::of(this);
    m_errorBlock = new QWidget(m_signInForm);
    m_errorBlock->setObjectName(QStringLiteral("login-error-block"));
    auto *errorColumn = new QVBoxLayout(m_errorBlock);
    errorColumn->setContentsMargins(0, 0, 0, 12);
    errorColumn->setSpacing(0);
    m_error = new MvTextLabel(QString(), m_errorBlock);
    m_error->setObjectName(QStringLiteral("login-error"));
    m_error->setStyle(MvText::small(QColor::fromRgba(kErrorRed)));
    m_error->setMaxLines(6);
    errorColumn->addWidget(m_error);
    m_resendLine = new MvTextLabel(QString(), m_errorBlock);
    m_resendLine->setObjectName(QStringLiteral("login-resend-message"));
    m_resendLine->setStyle(MvText::small(palette.textSecondary));
    m_resendLine->setMaxLines(4);
    m_resendLine->setContentsMargins(0, 6, 0, 0);
    errorColumn->addWidget(m_resendLine);
    m_resendButton = new MvButton(QCoreApplication::translate("LoginScreen", "Resend verification email"), m_errorBlock);
    m_resendButton->setObjectName(QStringLiteral("login-resend"));
    m_resendButton->setVariant(MvButtonVariant::ghost);
    m_resendButton->setSize(MvButtonSize::sm);
    m_resendButton->setIcon(MvGlyph{0xE10F});
    m_resendButton->setOnPressed([this] { detach(resendVerification()); });
    errorColumn->addWidget(m_resendButton, 0, Qt::AlignLeft);
    // Just above the button that sends the form.
    m_formColumn->insertWidget(m_formColumn->indexOf(m_primary), m_errorBlock);
}

// Brings the notices and the error block in line with the controller. It runs at the end of the
// constructor, on each change signal and around a resend, so it must give the same result when
// repeated.
void LoginScreen::refresh()
{
    showNotice(m_notice, QStringLiteral("login-notice"), QColor::fromRgba(kNoticeGreen), 0,
               m_controller ? m_controller->authNotice() : std::nullopt);
    // The storage notice belongs under the sign-in notice, whichever is made first. If m_notice
    // exists, even hidden, this one goes in at 1; if not, it takes 0 and is pushed down to 1 when
    // m_notice is later inserted at 0.
    showNotice(m_storageNotice, QStringLiteral("login-storage-notice"), ZidurezPalette::of(this).textSecondary,
               m_notice ? 1 : 0, m_controller && !m_demo ? m_controller->secretServiceNotice() : std::nullopt);

    const std::optional<QString> error = m_controller ? m_controller->errorMessage() : std::nullopt;
    if (error && !m_errorBlock) buildErrorBlock();
    // Without an error the block is only hidden; its old texts stay in it until the next error
    // rewrites them.
    if (m_errorBlock) m_errorBlock->setVisible(error.has_value());
    if (error) {
        m_error->setText(loginError(*error));
        // The controller's own text is tested here, not the result of loginError(), which may be
        // in the user's language and then lacks the phrase.
        const bool verify = canRegister() && error->toLower().contains(QLatin1String("verify your email"));
        m_resendLine->setVisible(verify && m_resendMessage.has_value());
        m_resendLine->setText(m_resendMessage.value_or(QString()));
        m_resendButton->setVisible(verify);
        m_resendButton->setLabel(m_resending ? QCoreApplication::translate("LoginScreen", "Sending…") : QCoreApplication::translate("LoginScreen", "Resend verification email"));
        m_resendButton->setActionEnabled(!m_resending);
    }
}

// With no minimum of its own, the screen can be made smaller than the card, and scrolling takes
// over. If the layout's minimum were returned, a parent layout would hold the window at the card's
// size.
QSize LoginScreen::minimumSizeHint() const { return QSize(0, 0); }

// The move to a scroll area goes one way: once m_scroll is set the test is skipped, and a card
// that would fit again stays in the scroll area.
bool LoginScreen::event(QEvent *event)
{
    // Read first: some events (a deferred delete) end the screen.
    const bool reflowed = event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest;
    // The card's hint follows the room it has.
    if (event->type() == QEvent::Resize && m_card) m_card->updateGeometry();
    const bool handled = QWidget::event(event);
    // A smaller window, or a taller card (the registration form, a notice, an error).
    if (reflowed && !m_scroll && overflows()) scrollContent();
    return handled;
}

// Compares the room the content needs with the screen's size. The height is asked at the present
// width, because wrapped lines make the card taller than its minimum. On a screen of 360 by 500,
// content with a minimum of 312 by 480 that needs 530 at a width of 360 overflows, by its height
// alone.
bool LoginScreen::overflows() const
{
    const QSize least = m_centre->minimumSizeHint().expandedTo(m_centre->minimumSize());
    int tall = least.height();
    if (m_centre->hasHeightForWidth()) tall = std::max(tall, m_centre->heightForWidth(width()));
    return least.width() > width() || tall > height();
}

void LoginScreen::scrollContent()
{
    // Moving the card into the scroll area takes the focus off whatever field has it.
    QWidget *focused = QApplication::focusWidget();
    // Only a focus inside the content being moved is given back at the end; a focus elsewhere is
    // left where it is.
    if (focused && !m_centre->isAncestorOf(focused)) focused = nullptr;
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    mvClearScrollBackground(scroll);
    scroll->viewport()->setAutoFillBackground(false);
    // replaceWidget() returns the layout item that held the centre, and the caller has to delete
    // it; the centre itself lives on. This must come before setWidget(), which gives the centre a
    // new parent and so takes it out of this layout.
    delete layout()->replaceWidget(m_centre, scroll);
    scroll->setWidget(m_centre);
    // The scroll area fills its content's background; the dots behind must show through.
    m_centre->setAutoFillBackground(false);
    m_scroll = scroll;
    // A child made under a parent that is already visible stays hidden until it is shown. Before
    // the first show, it appears along with the screen.
    if (isVisible()) scroll->show();
    if (focused) focused->setFocus(Qt::OtherFocusReason);
}

void LoginScreen::changeEvent(QEvent *event)
{
    // The card is often made while a theme fades in (leaving the demo, signing out): its texts take
    // the colours of the palette in force whenever it changes, not those of the moment it was made.
    if (event->type() == QEvent::PaletteChange) restyle();
    QWidget::changeEvent(event);
}

// Renews the texts whose colour comes from the palette. The storage notice and the resend line may
// not have been made yet, so null pointers are passed over; when made later, they take the palette
// of that moment.
void LoginScreen::restyle()
{
    const ZidurezPalette palette = ZidurezPalette::of(this);
    if (m_tagline) m_tagline->setStyle(MvText::small(palette.textSecondary));
    if (m_heading) m_heading->setStyle(MvText::heading(palette.text));
    if (m_subtitle) m_subtitle->setStyle(MvText::body(palette.textSecondary));
    if (m_storageNotice) m_storageNotice->setStyle(MvText::small(palette.textSecondary));
    if (m_resendLine) m_resendLine->setStyle(MvText::small(palette.textSecondary));
}

void LoginScreen::paintEvent(QPaintEvent *)
{
    const ZidurezPalette palette = ZidurezPalette::of(this);
    QPainter p(this);
    // Covers the whole rectangle, as WA_OpaquePaintEvent requires: Qt doesn't clear the background
    // first, so a part left out would show old pixels. The shadows go on top of this, and the
    // card, being a child, is painted after both.
    mvFillDotted(p, rect(), palette.background, palette.dot, 2);
    if (m_card && m_card->isVisible()) {
        p.setRenderHint(QPainter::Antialiasing);
        // mapTo() goes up through the centre and, if there is one, the scroll area, so the shadows
        // also fit a scrolled card.
        const QRect card(m_card->mapTo(this, QPoint(0, 0)), m_card->size());
        mvPaintShadows(p, card, 14, mvCardShadows(palette));
    }
}

bool LoginScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The whole screen is repainted, because a repaint of the card alone would leave its old
    // shadows behind. The events are only observed and still reach their widgets.
    if ((watched == m_card || watched == m_centre) && (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show
                              || event->type() == QEvent::Hide))
        update();
    return QWidget::eventFilter(watched, event);
}

} // namespace zidurez
