#pragma once

// Deleting the account: the page that loads and shows what the deletion removes, the slide control
// that guards the last step, the final dialog that sends it, and the farewell that stays after the
// sign-out tears the workspace down.

#include "app/data/account_api.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_motion.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace zidurez {

class MvButton;
class MvTextField;
class ZidurezController;

// The initials of the account card: the name (or the e-mail when the name is empty) split at runs
// of blanks, "@", ".", "_" and "-"; the first grapheme of the first two pieces upper-cased; "?"
// when nothing is left.
QString accountDeletionInitials(const QString &name, const QString &email);

// ---- slide to confirm ------------------------------------------------------------------------------

class MvSlideTrack;

class MvSlideToConfirm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTrackHeight = 56;
    static constexpr int kThumb = 48;

    struct Options {
        QString label;
        QString semanticLabel;
        QString semanticHint;
        QString buttonLabel;
        std::function<QCoro::Task<>()> onConfirmed;
        double threshold = 0.9;
        Duration holdDuration = std::chrono::milliseconds(1200);
    };
    explicit MvSlideToConfirm(Options options, QWidget *parent = nullptr);
    ~MvSlideToConfirm() override;

    double progress() const;
    // The thumb's travel in pixels (the track width − 56, at least 1).
    double travel() const;
    bool completing() const { return m_completing; }
    bool armed() const { return m_armed; }
    bool holding() const { return m_holding; }
    QWidget *track() const;
    MvButton *accessibleButton() const { return m_button; }

    // The gestures, as the track reports them (tests drive them directly too).
    void dragStart();
    void dragUpdate(double dx);
    void dragEnd();
    void holdStart();
    void holdEnd();
    // Completes without a gesture (keyboard, screen reader, accessible button).
    void activate();

private:
    friend class MvSlideTrack;
    void setArmed(bool value);
    void stopProgress();
    SharedCompletion<void> animateProgress(double target, Duration duration, MvCurve curve);
    void progressStepped();
    static QCoro::Task<> runComplete(QPointer<MvSlideToConfirm> self);
    static QCoro::Task<> runReset(QPointer<MvSlideToConfirm> self, bool feedback);
    static QCoro::Task<> runHold(QPointer<MvSlideToConfirm> self, SharedCompletion<void> filled);

    Options m_options;
    MvSlideTrack *m_track = nullptr;
    MvButton *m_button = nullptr;
    std::unique_ptr<MvValueAnim> m_progress;
    std::optional<SharedCompletion<void>> m_running;
    bool m_completing = false;
    bool m_armed = false;
    bool m_holding = false;
};

// ---- final dialog ----------------------------------------------------------------------------------

class AccountDeletionFinalDialog : public MvDialog {
    Q_OBJECT
public:
    AccountDeletionFinalDialog(ZidurezController *controller, AccountDeletionSummary summary, QWidget *parent = nullptr);

    // "DELETE ACCOUNT" in the active language.
    static QString phrase();
    bool ready() const;
    bool submitting() const { return m_submitting; }
    std::optional<QString> error() const { return m_error; }
    void submit();

private:
    void refresh();
    void phraseSubmitted();
    static QCoro::Task<> runSubmit(QPointer<AccountDeletionFinalDialog> self, QPointer<ZidurezController> controller,
                                   QString confirmation, std::optional<QString> password);

    QPointer<ZidurezController> m_controller;
    AccountDeletionSummary m_summary;
    bool m_submitting = false;
    bool m_passwordHidden = true;
    std::optional<QString> m_error;
    MvTextField *m_phrase = nullptr;
    MvTextField *m_password = nullptr;
    class MvIconButton *m_eye = nullptr;
    class MvTextLabel *m_errorLabel = nullptr;
    QWidget *m_progress = nullptr;
    MvButton *m_cancel = nullptr;
    MvButton *m_confirm = nullptr;
};

// Shows the final dialog over the window of `context`; the outcome of a deletion, none on cancel.
QCoro::Task<std::optional<AccountDeletionOutcome>> showAccountDeletionFinalDialog(QWidget *context,
                                                                                 ZidurezController *controller,
                                                                                 AccountDeletionSummary summary);

// ---- page ------------------------------------------------------------------------------------------

class AccountDeletionPage : public QWidget {
    Q_OBJECT
public:
    explicit AccountDeletionPage(ZidurezController *controller, QWidget *parent = nullptr);
    ~AccountDeletionPage() override;

    bool loading() const { return m_loading; }
    bool done() const { return m_done; }
    std::optional<AccountDeletionOutcome> outcome() const { return m_outcome; }
    const std::optional<AccountDeletionSummary> &summary() const { return m_summary; }
    QWidget *body() const { return m_body; }

    // Loads the summary again ("Retry").
    void load();
    // The final step the slide control opens.
    static QCoro::Task<> openFinalStep(QPointer<AccountDeletionPage> self);
    // A leave attempt (the back button, Escape): before the farewell the page pops; after it, exit.
    void leave();
    // Pops every route of the window: the sign-in screen is what remains.
    void exit();

    QSize sizeHint() const override;
    // The page covers the whole window, whatever its content's height.
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Keeps the back arrow and the title below the window's own buttons when the page covers them.
    void clearWindowButtons();
    void rebuild();
    QWidget *summaryView(const AccountDeletionSummary &summary);
    QWidget *farewell();
    static QCoro::Task<> runLoad(QPointer<AccountDeletionPage> self);

    QPointer<ZidurezController> m_controller;
    std::optional<ZidurezUser> m_user;
    std::optional<AccountDeletionSummary> m_summary;
    std::exception_ptr m_error;
    bool m_loading = true;
    bool m_done = false;
    std::optional<AccountDeletionOutcome> m_outcome;
    class MvIconButton *m_back = nullptr;
    class QHBoxLayout *m_barRow = nullptr;
    class QScrollArea *m_scroll = nullptr;
    QWidget *m_body = nullptr;
};

// Opens the page over the whole window of `context`; completes when it is gone.
QCoro::Task<> openAccountDeletion(QWidget *context, ZidurezController *controller);

} // namespace zidurez
