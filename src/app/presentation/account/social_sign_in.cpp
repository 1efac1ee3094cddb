/*
 * Shows the provider buttons that the controller supports and keeps them in step with its sign-in
 * state. The constructor creates the widgets once; afterwards the controller's changed signal
 * calls refresh(), which derives labels, enabled states and visibility anew. Presses go to the
 * controller through detached tasks. The only sign-in state kept here is m_googleStarting, which
 * runGoogle sets around the start of a Google sign-in.
 */
#include "app/presentation/account/social_sign_in.h"

#include "app/core/detach.h"
#include "app/presentation/account/apple_sign_in_button.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_text_label.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace zidurez {

namespace {

constexpr QRgb kSocialNoticeGreen = 0xFF2F8F5B;
constexpr QRgb kSocialErrorRed = 0xFFD0443A;


// "or use your email" between two hairlines in the row-line colour.
class SocialSignInSeparator : public QWidget {
public:
    explicit SocialSignInSeparator(QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("social-sign-in-separator"));
        setFixedHeight(52);
    }
    QString text() const { return QCoreApplication::translate("SocialSignIn", "or use your email"); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const ZidurezPalette palette = ZidurezPalette::of(this);
        const QFont font = MvText::small(palette.textFaint).font(this, this->font());
        const QFontMetricsF fm(font);
        const QString words = text();
        const double textWidth = fm.horizontalAdvance(words);
        const double mid = height() / 2.0;
        // The text is centred and each line stops 10 short of it. At width 300 with text 100 wide,
        // left is 100 and the lines run from 0 to 90 and from 210 to 300; the max calls keep a
        // narrow widget from giving negative widths.
        const double left = (width() - textWidth) / 2.0;
        p.fillRect(QRectF(0, mid, std::max(0.0, left - 10), 1), palette.rowLine());
        p.fillRect(QRectF(left + textWidth + 10, mid, std::max(0.0, width() - left - textWidth - 10), 1), palette.rowLine());
        p.setFont(font);
        p.setPen(palette.textFaint);
        p.drawText(QRectF(left, 0, textWidth + 1, height()), Qt::AlignCenter, words);
    }
};

} // namespace

// Accepts null and answers false, so the constructor can rely on a non-null controller once this
// has passed.
bool SocialSignIn::available(const ZidurezController *controller) {
    return controller && (controller->supportsAppleLogin() || controller->supportsGoogleLogin());
}

SocialSignIn::SocialSignIn(ZidurezController *controller, bool showMessages, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_showMessages(showMessages) {
    setObjectName(QStringLiteral("social-sign-in"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!available(controller)) {
        // Nothing at all, not even the separator.
        setVisible(false);
        // This early return leaves all button and label pointers null and makes no connection to
        // the controller; refresh() has to cope with that.
        setFixedHeight(0);
        return;
    }
    // The handlers below capture this QPointer rather than the raw pointer, so a press after the
    // controller is gone does nothing.
    QPointer<ZidurezController> c = controller;
    if (controller->supportsAppleLogin()) {
        m_apple = new AppleSignInButton(this);
        column->addWidget(m_apple);
    }
    // The gap is added only between two buttons; a single one gets no extra space.
    if (controller->supportsAppleLogin() && controller->supportsGoogleLogin()) column->addSpacing(10);
    if (controller->supportsGoogleLogin()) {
        m_google = new MvButton(QCoreApplication::translate("SocialSignIn", "Continue with Google"), this);
        m_google->setObjectName(QStringLiteral("login-google"));
        m_google->setVariant(MvButtonVariant::secondary);
        m_google->setSize(MvButtonSize::lg);
        m_google->setExpand(true);
        m_google->setIcon(MvGlyph{0xE0E8});
        m_google->setOnPressed([this] { detach(runGoogle(QPointer<SocialSignIn>(this))); });
        column->addWidget(m_google);
    }
    m_cancel = new MvButton(QCoreApplication::translate("SocialSignIn", "Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("login-social-cancel"));
    m_cancel->setVariant(MvButtonVariant::ghost);
    m_cancel->setSize(MvButtonSize::md);
    m_cancel->setOnPressed([c] { if (c) detach(c->cancelServerLogin()); });
    column->addWidget(m_cancel, 0, Qt::AlignHCenter);
    m_retry = new MvButton(QCoreApplication::translate("SocialSignIn", "Retry"), this);
    m_retry->setObjectName(QStringLiteral("login-social-retry"));
    m_retry->setVariant(MvButtonVariant::ghost);
    m_retry->setSize(MvButtonSize::md);
    m_retry->setOnPressed([c] { if (c) detach(c->retryServerLogin()); });
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    // The two labels exist only with showMessages, and refresh() tests the same flag before it
    // uses them.
    if (showMessages) {
        m_notice = new MvTextLabel(QString(), this);
        m_notice->setObjectName(QStringLiteral("social-sign-in-notice"));
        m_notice->setStyle(MvText::small(QColor::fromRgba(kSocialNoticeGreen)));
        m_notice->setMaxLines(4);
        m_notice->setContentsMargins(0, 8, 0, 0);
        column->addWidget(m_notice);
        m_error = new MvTextLabel(QString(), this);
        m_error->setObjectName(QStringLiteral("social-sign-in-error"));
        m_error->setStyle(MvText::small(QColor::fromRgba(kSocialErrorRed)));
        m_error->setMaxLines(4);
        m_error->setContentsMargins(0, 8, 0, 0);
        column->addWidget(m_error);
    }
    auto *separator = new SocialSignInSeparator(this);
    column->addWidget(separator);
    // Connected only after all widgets exist, because refresh() uses them. The direct call that
    // follows sets the first state without waiting for a signal.
    connect(controller, &ZidurezController::changed, this, &SocialSignIn::refresh);
    refresh();
}

void SocialSignIn::refresh() {
    // With neither provider button the constructor stopped early, so this test also protects the
    // use of m_cancel and m_retry below.
    if (!m_controller || (!m_apple && !m_google)) return;
    const bool running = m_controller->serverLoginRunning();
    // While the controller runs a browser sign-in its provider decides; before that, the press.
    const bool googleBusy = running ? m_controller->googleInProgress() : m_googleStarting;
    const bool appleBusy = m_controller->appleLoginRunning();
    if (m_apple) {
        QPointer<ZidurezController> c = m_controller;
        // An empty action disables the Apple button while either provider is busy; setBusy below
        // changes its label only for Apple's own sign-in. Once both are idle, a later refresh puts
        // the action back.
        if (googleBusy || appleBusy) m_apple->setAction({});
        else m_apple->setAction([c] { if (c) detach(c->loginWithApple()); });
        m_apple->setBusy(appleBusy);
    }
    if (m_google) {
        m_google->setLabel(googleBusy ? QCoreApplication::translate("SocialSignIn", "Opening Google…") : QCoreApplication::translate("SocialSignIn", "Continue with Google"));
        m_google->setActionEnabled(!googleBusy && !appleBusy);
    }
    // Cancel and retry are never visible together: one needs a running sign-in, the other needs
    // none and a provider to retry.
    m_cancel->setVisible(running);
    m_retry->setVisible(!running && m_controller->retryLoginProvider().has_value());
    if (m_showMessages) {
        const std::optional<QString> &notice = m_controller->authNotice();
        m_notice->setText(notice.value_or(QString()));
        m_notice->setVisible(notice.has_value());
        const std::optional<QString> &error = m_controller->errorMessage();
        m_error->setText(error.value_or(QString()));
        m_error->setVisible(error.has_value());
    }
}

// Static with a QPointer because the block can be destroyed while the start is awaited.
QCoro::Task<> SocialSignIn::runGoogle(QPointer<SocialSignIn> self) {
    if (!self || !self->m_controller) co_return;
    self->m_googleStarting = true;
    // Disables both provider buttons at once, before the controller has had a chance to signal a
    // change.
    self->refresh();
    std::exception_ptr failure;
    try {
        auto start = self->m_controller->startGoogleLogin();
        co_await std::move(start);
    } catch (...) {
        // The exception is kept rather than left to escape, so that the flag is cleared on failure
        // as well; otherwise the buttons could stay disabled.
        failure = std::current_exception();
    }
    if (self) {
        self->m_googleStarting = false;
        self->refresh();
    }
    // Passes the failure on to whoever runs the task, even when the block itself no longer exists.
    if (failure) std::rethrow_exception(failure);
}

} // namespace zidurez
