// The filter state that outlives a screen (Blockers filters and sections, the focus scope, the
// calendar grouping), the filtering operations over the controller's lists, urgent tasks, and the
// focus timer's hooks.

#include "app/data/durable_queue.h"
#include "app/data/repository.h"
#include "app/data/zidurez_exception.h"
#include "app/state/controller/controller_errors.h"
#include "app/state/focus_filtering.h"
#include "app/state/controller/zidurez_controller.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSet>

namespace zidurez {

namespace {

// setFocusScope stores these texts on the device, so changing one would break the match with a
// choice saved earlier. A value outside the enum is also stored as "all".
QString scopeName(FocusTaskScope scope) {
    switch (scope) {
    case FocusTaskScope::mine: return QStringLiteral("mine");
    case FocusTaskScope::unassigned: return QStringLiteral("unassigned");
    case FocusTaskScope::assigned: return QStringLiteral("assigned");
    case FocusTaskScope::all: break;
    }
    return QStringLiteral("all");
}

} // namespace

// ---- Blockers view ---------------------------------------------------------------------------------

BlockerFilters ZidurezController::blockerFiltersFor() const {
    // Must use the same key as setBlockerFilters. Default filters are returned until that setter
    // has run.
    return m_prefs.blockerFilters.value(QString(), BlockerFilters{});
}

void ZidurezController::setBlockerFilters(const BlockerFilters &filters) {
    // Equal filters return early, which spares the views a needless notification. Unlike the
    // collapsed sections below, the filters are not handed to the device store here.
    if (filters == blockerFiltersFor()) return;
    QHash<QString, BlockerFilters> next = m_prefs.blockerFilters;
    next.insert(QString(), filters);
    m_prefs.blockerFilters = next;
    _notify();
}

void ZidurezController::setBlockerSectionCollapsed(const QString &section, bool collapsed) {
    // Unlike setWorkflowSectionCollapsed, this accepts whatever section name it is given.
    if (m_prefs.blockerCollapsedSections.contains(section) == collapsed) return;
    QSet<QString> next = m_prefs.blockerCollapsedSections;
    if (collapsed) next.insert(section);
    else next.remove(section);
    m_prefs.blockerCollapsedSections = next;
    _notify();
    // The set has no fixed order; sorting makes the stored list depend on its content alone.
    QStringList sorted(next.begin(), next.end());
    sorted.sort();
    Json stored = Json::array();
    for (const QString &name : sorted) stored.push_back(name);
    _start(_persistPreferenceQuietly(QStringLiteral("blockerCollapsedSections"), std::move(stored),
                                     m_session.sessionEpoch));
}

// ---- focus scope and calendar grouping ---------------------------------------------------------------

QCoro::Task<bool> ZidurezController::setFocusScope(FocusTaskScope scope) {
    // Cleared at the start, so that an old failure does not stay on screen while the new choice is
    // being saved.
    m_prefs.focusScopeError.reset();
    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    auto write = [this, scope, epoch]() {
        return _persistDevicePreference(QStringLiteral("focusTaskScope"), scopeName(scope), epoch);
    };
    auto apply = [this, scope]() { m_prefs.focusTaskScope = scope; };
    auto save = _saveSetting(write, apply);
    const bool saved = co_await std::move(save);
    if (!_alive(self, epoch)) co_return false;
    // Copies the general settings error into the scope's own field, where it stays even if another
    // setting later changes settingsError.
    if (!saved) m_prefs.focusScopeError = m_data.settingsError;
    _notify();
    co_return saved;
}

QCoro::Task<bool> ZidurezController::setCalendarGroupByAssignee(bool value) {
    const qint64 epoch = m_session.sessionEpoch;
    auto write = [this, value, epoch]() {
        // Stored as a word and not as a boolean, so code that reads the preference has to compare
        // with these two texts.
        return _persistDevicePreference(QStringLiteral("calendarGrouping"),
                                        value ? QStringLiteral("assignee") : QStringLiteral("mixed"), epoch);
    };
    auto apply = [this, value]() { m_prefs.calendarGroupByAssignee = value; };
    auto save = _saveSetting(write, apply);
    co_return co_await std::move(save);
}

// ---- filtering over the workspace ------------------------------------------------------------------

std::vector<FocusTag> ZidurezController::focusTagOptions(const QString &groupId) const {
    // The qualifier is needed: inside the class, the plain name would find this method and not the
    // free function of the same name. The same holds for the two methods below.
    return zidurez::focusTagOptions(groupId, m_data.tags.items(), m_data.tasks.items());
}

std::vector<FocusAssignee> ZidurezController::focusAssigneeOptions(const QString &groupId) const {
    return zidurez::focusAssigneeOptions(m_session.user, groupId, m_data.tasks.items());
}

std::vector<TaskItem> ZidurezController::filterFocusTasks(const QString &groupId, const FocusFilters &filters) const {
    // The filter is also told whether the Flow loaded without an error, since an empty list after
    // a failed load does not mean an empty Flow. With nobody signed in, an empty user id is
    // passed.
    return zidurez::filterFocusTasks(filters, groupId, m_data.tasks.items(),
                                     m_session.user ? m_session.user->id() : QString(), !m_data.workflowError,
                                     m_data.workflowItems.items());
}

std::vector<CalendarItem> ZidurezController::filterFocusCalendarItems(const QString &groupId,
                                                                      const FocusFilters &filters) const {
    // Filters the tasks first and then keeps the calendar items with a matching id, so both views
    // follow the same rules. Items without such a task are left out, and the calendar's own order
    // is kept.
    QSet<QString> ids;
    for (const TaskItem &task : filterFocusTasks(groupId, filters)) ids.insert(task.id());
    std::vector<CalendarItem> out;
    for (const CalendarItem &item : m_data.calendarItems) {
        if (ids.contains(item.id())) out.push_back(item);
    }
    return out;
}

UrgentTasks ZidurezController::urgentTasks(std::optional<DateTime> now) const {
    // Urgency is worked out for a user, so with nobody signed in the result is empty.
    if (!m_session.user) return {};
    // The function takes one list of shares, so the owned ones come first and the received ones
    // are appended to a copy.
    std::vector<ShareInvitation> shares = m_access.ownedShares.toVector();
    const auto &received = m_access.receivedShares.items();
    shares.insert(shares.end(), received.begin(), received.end());
    return computeUrgentTasks(urgencyDaysFrom(m_data.sharedConfig), shares, m_data.groups.items(),
                              now.value_or(m_clock->now()), m_data.sprints.items(), m_data.tasks.items(),
                              m_session.user->id());
}

// ---- focus-time hooks ------------------------------------------------------------------------------

bool ZidurezController::focusTimeRegistrationAvailable() const {
    if (m_access.focusTimeRegistrationSupported) return true;
    // Until the capabilities have loaded a server is taken to register focus time.
    return _apiClient() && !m_access.capabilitiesLoaded;
}

// With an API client, exactly one of this and focusTimeRegistrationAvailable is true. Until the
// capabilities have loaded it is the other one; without a client this is false.
bool ZidurezController::usesWebFocusTime() const {
    return _apiClient() && m_access.capabilitiesLoaded && !m_access.focusTimeRegistrationSupported;
}

// Resolves to true when a load newer than the request was confirmed and the connection is up. If
// generation 7 was current at the call, a confirmation of 7 is not enough, but one of 8 is.
QCoro::Task<bool> ZidurezController::refreshForFocusReview() {
    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    // Only a load that began after this request proves a state that includes the registration: a
    // refresh already running may have read the server before it.
    const qint64 requested = m_sync.refreshGeneration;
    m_sync.refreshConfirmed = false;
    if (m_sync.refreshing) {
        auto running = refresh();
        co_await std::move(running);
        if (!_alive(self, epoch)) co_return false;
    }
    // Skipped when the wait above already led to a newer load that has finished. Otherwise the
    // load just awaited was the old one, or another is still running, and one more is needed.
    if (m_sync.refreshGeneration == requested || m_sync.refreshing) {
        // The old load may have set the flag while it was awaited, so it is cleared a second time.
        if (m_sync.refreshGeneration == requested) m_sync.refreshConfirmed = false;
        auto fresh = refresh();
        co_await std::move(fresh);
        if (!_alive(self, epoch)) co_return false;
    }
    co_return m_sync.refreshConfirmed && m_sync.confirmedRefreshGeneration > requested && !m_sync.offline;
}

void ZidurezController::markFocusActionPending() {
    m_sync.refreshConfirmed = false;
    _notify();
}

namespace {

// A registration is recognised by a text focusGroupId in its base. Just the queued phase counts,
// so one that is already being sent or that failed is not picked up.
bool queuedFocusTime(const PendingOperation &op) {
    return op.isAction() && op.phase() == PendingPhase::queued && DurableQueue::fieldValue(op.base(), "focusGroupId").is_string();
}

QString focusTimeTaskId(const PendingOperation &op) {
    // The type is checked before get, which would throw on a value that is not text.
    const Json id = DurableQueue::fieldValue(op.base(), "focusTaskId");
    return id.is_string() ? toQString(id.get<std::string>()) : QString();
}

} // namespace

// An empty result means that no registration is waiting, and callers then use their own text, as
// _workflowAction does.
std::optional<QString> ZidurezController::focusTimeWaitingText() const {
    const std::vector<PendingOperation> uncertain = uncertainActions();
    if (std::none_of(uncertain.begin(), uncertain.end(), queuedFocusTime)) return std::nullopt;
    return QCoreApplication::translate("ZidurezController",
                                       "A focus time log is waiting to be sent: other changes wait until it is. It "
                                       "goes out when the connection returns, or send it now from the focus timer.");
}

// Returns false when the log was not sent because a condition failed, and throws when the queue
// reports an error. Callers therefore have to handle both.
QCoro::Task<bool> ZidurezController::sendQueuedFocusTime(QString opId) {
    std::shared_ptr<DurableQueue> queue = m_sync.queue;
    // The in-flight set refuses a second send of the same operation, for example when the user
    // sends it while the drain is waiting on it.
    if (!queue || m_sync.offline || !focusTimeRegistrationAvailable() || m_flowArea.focusTimeInFlight.contains(opId))
        co_return false;
    std::optional<PendingOperation> op;
    for (const PendingOperation &candidate : queue->operations()) {
        if (candidate.id() == opId && queuedFocusTime(candidate)) op = candidate;
    }
    if (!op) co_return false;
    const QString taskId = focusTimeTaskId(*op);
    // Looks the task up by id on each call, because the list may be replaced during the wait. It
    // uses this, so the second call has to stay behind _alive in its condition.
    const auto editable = [this, taskId] {
        for (const TaskItem &task : m_data.tasks) {
            if (task.id() == taskId) return canEditTask(task);
        }
        return false;
    };
    if (!editable()) co_return false;
    const QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    m_flowArea.focusTimeInFlight.insert(opId);
    bool sent = false;
    std::exception_ptr error;
    try {
        auto upgrade = queue->upgradeQueuedFocusTime(opId, usesWebFocusTime());
        co_await std::move(upgrade);
        // Checked again after the wait: the connection, the capability or the task may have gone.
        if (_alive(self, epoch) && !m_sync.offline && focusTimeRegistrationAvailable() && editable()) {
            auto send = queue->sendAction(opId);
            co_await std::move(send);
            sent = true;
        }
    } catch (...) {
        error = std::current_exception();
    }
    // Checks that the controller exists but not the epoch: the mark must go even after a change of
    // session, or this operation would be refused from then on.
    if (!self) co_return false;
    m_flowArea.focusTimeInFlight.remove(opId);
    // Thrown again after the mark is gone, so that a failed operation can be tried later.
    if (error) std::rethrow_exception(error);
    co_return sent && _alive(self, epoch);
}

void ZidurezController::_drainFocusTimeOps(qint64 epoch) {
    // Task windows leave the drain to others. One drain runs per session, as with the reviews.
    if (_isTaskWindow() || (m_flowArea.focusDrainRunning && m_flowArea.focusDrainEpoch == epoch)) return;
    _start(_runFocusTimeDrain(epoch));
}

QCoro::Task<> ZidurezController::_runFocusTimeDrain(qint64 epoch) {
    const QPointer<ZidurezController> self(this);
    m_flowArea.focusDrainRunning = true;
    m_flowArea.focusDrainEpoch = epoch;
    // The ids are copied first because sending changes the queue. Each operation gets one attempt
    // per drain, so one that fails and stays queued cannot keep the loop going.
    QList<std::pair<QString, QString>> waiting; // operation id, task id
    if (m_sync.queue) {
        for (const PendingOperation &op : m_sync.queue->operations()) {
            if (queuedFocusTime(op)) waiting.append({op.id(), focusTimeTaskId(op)});
        }
    }
    bool sent = false;
    for (const auto &[opId, taskId] : std::as_const(waiting)) {
        if (!_alive(self, epoch) || m_sync.offline) break;
        std::exception_ptr error;
        try {
            auto send = sendQueuedFocusTime(opId);
            // A false result is no error: that operation was not ready, and the loop goes on with
            // the next one.
            if (co_await std::move(send)) sent = true;
        } catch (...) {
            error = std::current_exception();
        }
        if (!_alive(self, epoch)) break;
        if (!error) continue;
        if (hasStatus(error, 401)) {
            // The server forgot the session: it ends, and the registration waits for the next sign-in.
            auto signOut = _writeFailure(error);
            co_await std::move(signOut);
            break;
        }
        const std::optional<ZidurezException> failure = zidurezErrorOf(error);
        // Applies when the request certainly did not arrive. The rest of the list would meet the
        // same lost connection, so the loop ends here.
        if (failure && failure->notDelivered() && !failure->outcomeUnknown()) {
            // Queued again; the next reconnect sends it.
            m_sync.offline = true;
            m_sync.syncError = tr("You're offline: changes will be sent when you reconnect.");
            _scheduleReconnect(epoch);
            break;
        }
        // A 403 takes the local edit right on the task away, a 404 the task itself; the registration
        // waits for review like one whose send failed at its board.
        if (failure && (failure->status() == 403 || failure->status() == 404))
            invalidateFocusTaskAccess(taskId, failure->status() == 404);
    }
    // If a newer session has started its own drain, the flag now belongs to that one and stays
    // set.
    if (self && m_flowArea.focusDrainEpoch == epoch) m_flowArea.focusDrainRunning = false;
    if (!_alive(self, epoch)) co_return;
    // Every flush asks for this drain: with no registration waiting it changed nothing to show.
    if (!waiting.isEmpty()) _notify();
    // One refresh after the loop covers however many logs were sent.
    if (sent) _start(refresh());
}

} // namespace zidurez
