/*
 * Shows a modal dialog that loads one group's private focus time record and lets the user check it
 * again or return the time to the session. The dialog keeps no copy of the record: it reads the
 * review object, and a change in that object or in the controller redraws the lines, the progress
 * bar and the action button. The session key taken at construction ties the dialog to one session;
 * once that key no longer matches, only closing is left. Closing by button or Escape takes one
 * path, which refuses while a step is running in a live session.
 */
#include "app/presentation/focus/focus_time_private_review_view.h"

#include "app/core/detach.h"
#include "app/presentation/focus/focus_timer_text.h"
#include "app/state/timers/focus_time_private_review.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/ui/mv_button.h"
#include "app/ui/mv_dialog.h"
#include "app/ui/mv_text_label.h"
#include "app/ui/zidurez_palette.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include <memory>

namespace zidurez {

namespace {

// Gives the strings their own translation context. The dialog class has no Q_OBJECT, so a plain
// tr() there would look them up under a base class's context.
struct PrivateFocusReviewTexts {
    Q_DECLARE_TR_FUNCTIONS(PrivateFocusReview)
};

class PrivateFocusReview : public MvDialog {
public:
    PrivateFocusReview(ZidurezController &controller, QString groupId, MvDialogRoute &route)
        : MvDialog(PrivateFocusReviewTexts::tr("Review focus time")), m_controller(&controller), m_route(&route),
          m_epoch(controller.sessionKey()),
          m_review(std::make_unique<FocusTimePrivateReview>(controller, std::move(groupId))) {
        setObjectName(QStringLiteral("private-focus-review"));
        setTone(MvTone::violet);
        setMaxWidth(420);

        auto *body = new QWidget();
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        m_duration = line(QStringLiteral("private-focus-review-duration"), body, column);
        m_progress = new QProgressBar(body);
        m_progress->setObjectName(QStringLiteral("private-focus-review-progress"));
        // An empty range (0 to 0) makes Qt draw a busy indicator instead of a percentage.
        m_progress->setRange(0, 0);
        m_progress->setTextVisible(false);
        m_progress->setMaximumHeight(4);
        column->addWidget(m_progress);
        m_returned = line(QStringLiteral("private-focus-review-returned"), body, column);
        m_applied = line(QStringLiteral("private-focus-review-applied"), body, column);
        m_status = line(QStringLiteral("private-focus-review-status"), body, column);
        m_message = line(QStringLiteral("private-focus-review-message"), body, column);
        m_action = new MvButton(QString(), body);
        m_action->setVariant(MvButtonVariant::secondary);
        m_action->setSize(MvButtonSize::sm);
        column->addWidget(m_action, 0, Qt::AlignLeft);
        setBody(body);

        m_close = new MvButton(PrivateFocusReviewTexts::tr("Close"));
        m_close->setObjectName(QStringLiteral("private-focus-review-close"));
        m_close->setVariant(MvButtonVariant::ghost);
        m_close->setOnPressed([this] { closeDialog(); });
        setActions({m_close});

        // Escape is the Close button: refused while a step runs.
        route.installEventFilter(this);
        // Both connections come before load(), so a change signalled while loading starts is not
        // missed. The controller's signal is what lets an open dialog notice that its session has
        // ended.
        connect(m_review.get(), &FocusTimePrivateReview::changed, this, &PrivateFocusReview::refresh);
        connect(&controller, &ZidurezController::changed, this, &PrivateFocusReview::refresh);
        refresh();
        detach(m_review->load());
    }

    // Runs before the members are destroyed, so the review still exists when it is told to stop.
    ~PrivateFocusReview() override { m_review->dispose(); }

protected:
    // Only Escape without modifiers is taken. Returning true keeps the key from the route even
    // when closeDialog() refuses, so the route can't close itself in the middle of a step.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_route && event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                key->accept();
                closeDialog();
                return true;
            }
        }
        return MvDialog::eventFilter(watched, event);
    }

private:
    MvTextLabel *line(const QString &name, QWidget *parent, QVBoxLayout *column) {
        auto *label = new MvTextLabel(QString(), parent);
        label->setObjectName(name);
        label->setMaxLines(0);
        column->addWidget(label);
        return label;
    }

    // The null check comes first because the controller may be destroyed while the dialog is open.
    // Signing in again under a different key still counts as gone, as the key is compared with the
    // one stored at construction.
    bool sessionGone() const { return !m_controller || !m_controller->user() || m_controller->sessionKey() != m_epoch; }
    bool stepRunning() const { return m_review->loading() || m_review->busy(); }

    void closeDialog() {
        if (!sessionGone() && stepRunning()) return;
        // The cast yields null when the route is gone or already reduced to its widget part, and
        // then nothing is popped.
        if (auto *route = qobject_cast<MvDialogRoute *>(m_route.data())) route->pop(std::nullopt);
    }

    void setTitleText(const QString &text) {
        if (auto *title = findChild<QLabel *>(QStringLiteral("mv-dialog-title"))) title->setText(text);
    }

    // No value hides the line; an empty string is still a value and keeps it visible.
    void showLine(MvTextLabel *label, const std::optional<QString> &text, const QColor &color) {
        label->setVisible(text.has_value());
        if (!text) return;
        label->setStyle(MvText::body(color));
        label->setText(*text);
    }

    void refresh() {
        const ZidurezPalette palette = ZidurezPalette::of(this);
        const bool gone = sessionGone();
        setTitleText(gone ? PrivateFocusReviewTexts::tr("Session unavailable") : PrivateFocusReviewTexts::tr("Review focus time"));
        m_close->setActionEnabled(gone || !stepRunning());
        const FocusTimePrivateReview &review = *m_review;
        // Hides what belonged to the earlier session and returns before any review data is read.
        if (gone) {
            for (MvTextLabel *label : {m_duration, m_returned, m_applied, m_status, m_message}) label->hide();
            m_progress->hide();
            m_action->hide();
            fitToContent();
            return;
        }
        // The test is for presence, not for zero, so a duration of 0 ms still gets its line.
        const std::optional<qint64> duration = review.durationMs();
        showLine(m_duration, duration ? std::optional<QString>(PrivateFocusReviewTexts::tr("Duration: ") + focusTimerText(*duration)) : std::nullopt,
             palette.text);
        m_progress->setVisible(review.loading());
        showLine(m_returned, m_returnedWork ? std::optional<QString>(PrivateFocusReviewTexts::tr("Time returned to the session.")) : std::nullopt,
             palette.text);
        const bool applied = review.receiptStatus() == QStringLiteral("applied");
        // Once the time has been returned, that message replaces both receipt lines, whatever the
        // receipt status says.
        showLine(m_applied,
             !m_returnedWork && applied ? std::optional<QString>(PrivateFocusReviewTexts::tr("The receipt confirms the time was logged."))
                                        : std::nullopt,
             palette.text);
        showLine(m_status,
             !m_returnedWork && review.reviewReady()
                 ? std::optional<QString>(focusReceiptStatusText(review.receiptStatus().value_or(QString())))
                 : std::nullopt,
             palette.textSecondary);
        showLine(m_message, review.message(), palette.textSecondary);

        const bool offer = !review.loading() && !review.busy() && !m_returnedWork && review.operationId();
        m_action->setVisible(offer);
        if (!offer) return;
        // One button serves two steps: until the review is ready it refreshes, afterwards it
        // returns the time. Name, label and handler must change together.
        if (review.reviewReady()) {
            m_action->setObjectName(QStringLiteral("private-focus-review-return"));
            m_action->setLabel(PrivateFocusReviewTexts::tr("Return time to the session"));
            m_action->setOnPressed([this] { detach(returnWork()); });
        } else {
            m_action->setObjectName(QStringLiteral("private-focus-review-refresh"));
            m_action->setLabel(PrivateFocusReviewTexts::tr("Refresh and review"));
            m_action->setOnPressed([this] { detach(m_review->review()); });
        }
        fitToContent();
    }

    // The route centres the card when it opens; lines that come and go keep it centred and sized.
    void fitToContent() {
        QWidget *route = m_route.data();
        if (!route || !body()) return;
        // Showing or hiding lines only marks the layout as outdated; activating it now makes the
        // size hints below current.
        if (QLayout *layout = body()->layout()) layout->activate();
        // Width is clamped first because the height depends on it. In an 800 by 600 route, a card
        // 420 wide and 300 high lands at (190, 150); in a route 360 wide it becomes 360 wide at x
        // = 0.
        const int w = std::min(sizeHint().width(), route->width());
        const int h = std::min(heightForWidth(w), route->height());
        const QRect target((route->width() - w) / 2, (route->height() - h) / 2, w, h);
        if (target == geometry()) {
            // Same box, new lines: the card lays its parts out again all the same.
            QResizeEvent again(size(), size());
            // setGeometry() with an unchanged rectangle would send no resize event. sendEvent()
            // delivers at once and takes no ownership, so the event can live on the stack.
            QCoreApplication::sendEvent(this, &again);
            return;
        }
        setGeometry(target);
    }

    QCoro::Task<> returnWork() {
        QPointer<PrivateFocusReview> self(this);
        auto step = m_review->returnWork();
        const bool stored = co_await std::move(step);
        // The dialog may have been destroyed during the wait, so no member may be touched before
        // this check.
        if (!self) co_return;
        // A stored result alone is not enough: the time counts as returned only if the receipt now
        // reads "cancelled".
        if (stored) m_returnedWork = m_review->receiptStatus() == QStringLiteral("cancelled");
        // The flag has no signal of its own, so the lines must be redrawn here.
        refresh();
    }

    QPointer<ZidurezController> m_controller;
    // Held as a plain widget: the filter still hears events while the route's widget part is destroyed.
    QPointer<QWidget> m_route;
    // Session key at construction, never updated.
    QString m_epoch;
    std::unique_ptr<FocusTimePrivateReview> m_review;
    bool m_returnedWork = false;
    MvTextLabel *m_duration = nullptr;
    QProgressBar *m_progress = nullptr;
    MvTextLabel *m_returned = nullptr;
    MvTextLabel *m_applied = nullptr;
    MvTextLabel *m_status = nullptr;
    MvTextLabel *m_message = nullptr;
    MvButton *m_action = nullptr;
    MvButton *m_close = nullptr;
};

} // namespace

// The group id is taken by value because the coroutine outlives the caller's expression. The task
// finishes when the dialog closes, and its result is dropped.
QCoro::Task<> showFocusTimePrivateReview(QWidget *context, ZidurezController *controller, QString groupId) {
    if (!context || !controller) co_return;
    QPointer<ZidurezController> owner(controller);
    // The builder holds a guarded pointer and checks it again, since the controller could be gone
    // by the time it is called.
    MvDialogRoute::Builder builder = [owner, groupId](MvDialogRoute &route) -> QWidget * {
        if (!owner) return nullptr;
        return new PrivateFocusReview(*owner, groupId, route);
    };
    auto dialog = showMvDialog<bool>(context, std::move(builder), false);
    co_await std::move(dialog);
}

} // namespace zidurez

