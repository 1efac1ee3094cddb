/*
 * Takes one group's pending focus-time registration through a check and, if wanted, its return.
 * The operation is not stored but looked up in the controller's queue each time, since it can
 * change or vanish during a wait. A review refreshes the workspace, asks for the receipt unless
 * the operation is still queued, and then either acknowledges an applied receipt or marks the
 * review as ready, which returning the work requires. Results count only for the session recorded
 * at construction.
 */
#include "app/state/timers/focus_time_private_review.h"

#include "app/data/durable_queue.h"
#include "app/data/zidurez_exception.h"
#include "app/state/controller/zidurez_controller.h"

#include <limits>

namespace zidurez {

namespace {

Json focusRegistrationValue(const PendingOperation &op, const char *key) { return DurableQueue::fieldValue(op.base(), key); }

} // namespace

FocusTimePrivateReview::FocusTimePrivateReview(ZidurezController &controller, QString groupId, QObject *parent)
    : QObject(parent), m_controller(&controller), m_groupId(std::move(groupId)), m_sessionKey(controller.sessionKey()) {
    connect(&controller, &ZidurezController::changed, this, &FocusTimePrivateReview::_workspaceChanged);
}

FocusTimePrivateReview::~FocusTimePrivateReview() { dispose(); }

void FocusTimePrivateReview::dispose() {
    if (m_disposed) return;
    m_disposed = true;
    // Cuts only the link from the controller to this object; those listening to this object stay
    // connected.
    if (m_controller) disconnect(m_controller, nullptr, this, nullptr);
}

bool FocusTimePrivateReview::_current() const {
    return !m_disposed && m_controller && m_controller->sessionKey() == m_sessionKey && m_controller->user().has_value();
}

std::optional<PendingOperation> FocusTimePrivateReview::_operation() const {
    if (!_current() || !m_controller->queue()) return std::nullopt;
    return m_controller->queue()->focusTimeForGroup(m_groupId);
}

std::optional<QString> FocusTimePrivateReview::operationId() const {
    const std::optional<PendingOperation> op = _operation();
    if (!op) return std::nullopt;
    return op->id();
}

std::optional<qint64> FocusTimePrivateReview::durationMs() const {
    const std::optional<PendingOperation> op = _operation();
    if (!op) return std::nullopt;
    const Json delta = focusRegistrationValue(*op, "deltaMs");
    if (!delta.is_number_integer()) return std::nullopt;
    // The cast below would turn an unsigned value above the signed 64-bit maximum into a different
    // number, so it counts as no duration.
    if (delta.is_number_unsigned() && delta.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max())) {
        return std::nullopt;
    }
    return delta.get<qint64>();
}

bool FocusTimePrivateReview::reviewReady() const {
    // Computed on each call: a finished review stops being ready while a refresh runs, when the
    // refresh is no longer confirmed, or once the operation has left the queue.
    return _current() && m_reviewed && _operation() && m_controller->refreshConfirmed() && !m_controller->refreshing();
}

void FocusTimePrivateReview::notifyIfCurrent() {
    if (_current()) emit changed();
}

void FocusTimePrivateReview::_workspaceChanged() {
    if (m_disposed) return;
    // When the session ends, its results are dropped but the signal is still sent, so listeners
    // can clear what they show; notifyIfCurrent() would stay silent here.
    if (!_current()) {
        m_reviewed = false;
        m_receiptStatus.reset();
        m_message.reset();
    }
    emit changed();
}

QCoro::Task<> FocusTimePrivateReview::load() {
    if (!_current()) co_return;
    m_loading = true;
    m_message.reset();
    emit changed();
    if (!m_controller->queue()) m_message = tr("The private log isn't available.");
    m_loading = false;
    emit changed();
}

QCoro::Task<bool> FocusTimePrivateReview::review() {
    const std::optional<PendingOperation> start = _operation();
    // An operation being sent has no settled outcome to review yet.
    if (!start || m_loading || m_busy || m_controller->offline() || start->phase() == PendingPhase::sending) co_return false;
    QPointer<FocusTimePrivateReview> self(this);
    const QString opId = start->id();
    m_loading = true;
    m_message.reset();
    m_reviewed = false;
    emit changed();

    bool result = false;
    bool failed = false;
    try {
        auto refresh = m_controller->refreshForFocusReview();
        const bool confirmed = co_await std::move(refresh);
        if (!self) co_return false;
        // Looked up again after the wait; the id comparison keeps a newer registration of the same
        // group from being taken for the one under review.
        const std::optional<PendingOperation> now = _operation();
        if (!confirmed) {
            // An unconfirmed refresh is a failure to report only if the session still holds.
            failed = _current();
        } else if (!now || now->id() != opId || now->phase() == PendingPhase::sending) {
            // Settled or taken up meanwhile: there is nothing of this registration to review.
        } else if (now->phase() == PendingPhase::queued) {
            // A queued operation has no receipt to ask for, so it is ready at once.
            m_receiptStatus = QStringLiteral("unsent");
            m_reviewed = true;
            result = true;
        } else if (focusRegistrationValue(*now, "focusProtocol") != Json(1) || !m_controller->focusTimeRegistrationAvailable()) {
            m_message = tr("The previous log needs a manual review.");
        } else {
            // The local pointer keeps the queue alive across the waits below.
            std::shared_ptr<DurableQueue> queue = m_controller->queue();
            Json answer;
            QString status;
            std::optional<int> inspectStatus;
            try {
                auto inspect = queue->inspectFocusReceipt(opId);
                answer = co_await std::move(inspect);
                const Json statusValue = DurableQueue::fieldValue(answer, "status");
                status = statusValue.is_string() ? toQString(statusValue.get<std::string>()) : QString();
            } catch (const ZidurezException &e) {
                inspectStatus = e.status();
                // A 404 is an answer here, recorded as "missing"; other errors go on to the outer
                // catch and become the failure message.
                if (e.status() != 404) throw;
            }
            if (!self) co_return false;
            if (inspectStatus) status = QStringLiteral("missing");
            const std::optional<PendingOperation> after = _operation();
            if (_current() && after && after->id() == opId) {
                m_receiptStatus = status;
                // An applied receipt closes the registration. The review is not marked as ready,
                // so returnWork() refuses to give back time that was already logged.
                if (status == QLatin1String("applied")) {
                    auto acknowledge = queue->acknowledgeFocusReceipt(opId, answer);
                    co_await std::move(acknowledge);
                    if (!self) co_return false;
                    if (_current()) {
                        m_controller->notifyListeners();
                        result = true;
                    }
                } else if (m_controller->refreshConfirmed()) {
                    m_reviewed = true;
                    result = true;
                }
            }
        }
    } catch (...) {
        failed = true;
    }
    if (!self) co_return false;
    if (failed && _current()) m_message = tr("Couldn't check the private receipt.");
    m_loading = false;
    notifyIfCurrent();
    // The session is tested once more because listeners have just run.
    co_return result && _current();
}

QCoro::Task<bool> FocusTimePrivateReview::returnWork() {
    const std::optional<PendingOperation> op = _operation();
    if (!reviewReady() || !op || m_busy || m_controller->offline()) co_return false;
    // A queued operation can be cancelled without the registration service, while one in a later
    // phase needs it.
    if (op->phase() != PendingPhase::queued && !m_controller->focusTimeRegistrationAvailable()) co_return false;
    QPointer<FocusTimePrivateReview> self(this);
    const QString opId = op->id();
    std::shared_ptr<DurableQueue> queue = m_controller->queue();
    m_busy = true;
    m_message.reset();
    emit changed();

    bool result = false;
    try {
        auto cancel = queue->cancelFocusTime(opId);
        const bool returned = co_await std::move(cancel);
        if (!self) co_return false;
        // If the session changed during the wait, nothing is recorded and the answer stays false.
        if (_current()) {
            // False from the cancellation means the time was already applied. That settles the
            // matter as well, so the result is true in both cases, with a message only in this
            // one.
            m_receiptStatus = returned ? QStringLiteral("cancelled") : QStringLiteral("applied");
            // Another return needs a new review first.
            m_reviewed = false;
            if (!returned) m_message = tr("The time was already logged, so it wasn't returned to the session.");
            result = true;
            m_controller->notifyListeners();
        }
    } catch (...) {
        if (!self) co_return false;
        if (_current()) m_message = tr("Couldn't confirm the cancellation.");
    }
    if (!self) co_return false;
    m_busy = false;
    notifyIfCurrent();
    co_return result;
}

} // namespace zidurez
