#pragma once

// The Apple and Google buttons above the e-mail fields of the sign-in and registration forms, with
// the cancel and retry of a running browser sign-in and the "or use your email" separator. All the
// work is the controller's; the block shows its state and calls it.

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

namespace zidurez {

class AppleSignInButton;
class MvButton;
class MvTextLabel;
class ZidurezController;

class SocialSignIn : public QWidget {
    Q_OBJECT
public:
    // `showMessages`: the block shows the controller's sign-in notice and error itself.
    SocialSignIn(ZidurezController *controller, bool showMessages, QWidget *parent = nullptr);

    // Apple or Google is offered (only against the server).
    static bool available(const ZidurezController *controller);
    void refresh();
    bool googleStarting() const { return m_googleStarting; }

    AppleSignInButton *appleButton() const { return m_apple; }
    MvButton *googleButton() const { return m_google; }
    MvButton *cancelButton() const { return m_cancel; }
    MvButton *retryButton() const { return m_retry; }

private:
    static QCoro::Task<> runGoogle(QPointer<SocialSignIn> self);

    QPointer<ZidurezController> m_controller;
    bool m_showMessages;
    bool m_googleStarting = false;
    AppleSignInButton *m_apple = nullptr;
    MvButton *m_google = nullptr;
    MvButton *m_cancel = nullptr;
    MvButton *m_retry = nullptr;
    MvTextLabel *m_notice = nullptr;
    MvTextLabel *m_error = nullptr;
};

} // namespace zidurez
