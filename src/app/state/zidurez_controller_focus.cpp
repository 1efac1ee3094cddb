// The filter state that outlives a screen (Blockers filters and sections, the focus scope, the
// calendar grouping), the filtering operations over the controller's lists, urgent tasks, and the
// focus timer's hooks.

#include "app/data/repository.h"
#include "app/state/focus_filtering.h"
#include "app/state/zidurez_controller.h"

#include <QSet>

namespace zidurez {

namespace {

// The text under which a scope is saved. `all` leaves the switch and shares the final return, so a
// value outside the listed cases is saved as "all" too.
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
    // The setter stores under this same key, so the hash works as a single slot; before the first
    // change the default filters are returned.
    return m_prefs.blockerFilters.value(QString(), BlockerFilters{});
}

void ZidurezController::setBlockerFilters(const BlockerFilters &filters) {
    // Unchanged filters end here, which spares listeners a notification.
    if (filters == blockerFiltersFor()) return;
    QHash<QString, BlockerFilters> next = m_prefs.blockerFilters;
    next.insert(QString(), filters);
    m_prefs.blockerFilters = next;
    _notify();
}

void ZidurezController::setBlockerSectionCollapsed(const QString &section, bool collapsed) {
    // Already in the wanted state: no notification and no write. Collapsing a collapsed section or
    // opening an open one both end here.
    if (m_prefs.blockerCollapsedSections.contains(section) == collapsed) return;
    QSet<QString> next = m_prefs.blockerCollapsedSections;
    if (collapsed) next.insert(section);
    else next.remove(section);
    m_prefs.blockerCollapsedSections = next;
    _notify();
    // A QSet has no fixed iteration order; sorting makes the same set of sections always produce
    // the same stored array.
    QStringList sorted(next.begin(), next.end());
    sorted.sort();
    Json stored = Json::array();
    for (const QString &name : sorted) stored.push_back(name);
    // Not awaited and started after the notification, so the view changes at once whatever becomes
    // of the write.
    _start(_persistPreferenceQuietly(QStringLiteral("blockerCollapsedSections"), std::move(stored),
                                     m_session.sessionEpoch));
}

// ---- focus scope and calendar grouping ---------------------------------------------------------------

QCoro::Task<bool> ZidurezController::setFocusScope(FocusTaskScope scope) {
    // Drops the error of an earlier attempt, so a successful save does not leave it standing.
    m_prefs.focusScopeError.reset();
    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    // Neither lambda runs here: saving and applying are handed to _saveSetting, and this method
    // does not set the scope itself. The epoch is taken now, so the write is tied to the session
    // in which the choice was made.
    auto write = [this, scope, epoch]() {
        return _persistDevicePreference(QStringLiteral("focusTaskScope"), scopeName(scope), epoch);
    };
    auto apply = [this, scope]() { m_prefs.focusTaskScope = scope; };
    auto save = _saveSetting(write, apply);
    const bool saved = co_await std::move(save);
    // The controller may be gone or the session replaced by now, so no member is touched before
    // this check.
    if (!_alive(self, epoch)) co_return false;
    // Copies the general settings error into the scope's own field, where it stays until the next
    // attempt.
    if (!saved) m_prefs.focusScopeError = m_data.settingsError;
    _notify();
    co_return saved;
}

// Saves like setFocusScope but keeps no error of its own. No _alive check is needed, because
// nothing of the controller is used after the await.
QCoro::Task<bool> ZidurezController::setCalendarGroupByAssignee(bool value) {
    const qint64 epoch = m_session.sessionEpoch;
    auto write = [this, value, epoch]() {
        return _persistDevicePreference(QStringLiteral("calendarGrouping"),
                                        value ? QStringLiteral("assignee") : QStringLiteral("mixed"), epoch);
    };
    auto apply = [this, value]() { m_prefs.calendarGroupByAssignee = value; };
    auto save = _saveSetting(write, apply);
    co_return co_await std::move(save);
}

// ---- filtering over the workspace ------------------------------------------------------------------

std::vector<FocusTag> ZidurezController::focusTagOptions(const QString &groupId) const {
    // The qualification is required: the plain name would find this member function and not the
    // free function.
    return zidurez::focusTagOptions(groupId, m_data.tags.items(), m_data.tasks.items());
}

std::vector<FocusAssignee> ZidurezController::focusAssigneeOptions(const QString &groupId) const {
    return zidurez::focusAssigneeOptions(m_session.user, groupId, m_data.tasks.items());
}

std::vector<TaskItem> ZidurezController::filterFocusTasks(const QString &groupId, const FocusFilters &filters) const {
    return zidurez::filterFocusTasks(filters, groupId, m_data.tasks.items(),
                                     m_session.user ? m_session.user->id() : QString(), !m_data.workflowError,
                                     m_data.workflowItems.items());
}

std::vector<CalendarItem> ZidurezController::filterFocusCalendarItems(const QString &groupId,
                                                                      const FocusFilters &filters) const {
    // Runs the task filter and keeps the calendar items whose id belongs to a passing task. With
    // tasks 1 and 3 passing, items 3, 2, 1 give 3, 1: calendar order is kept, and an item without
    // a matching task is dropped.
    QSet<QString> ids;
    for (const TaskItem &task : filterFocusTasks(groupId, filters)) ids.insert(task.id());
    std::vector<CalendarItem> out;
    for (const CalendarItem &item : m_data.calendarItems) {
        if (ids.contains(item.id())) out.push_back(item);
    }
    return out;
}

UrgentTasks ZidurezController::urgentTasks(std::optional<DateTime> now) const {
    if (!m_session.user) return {};
    // A copy, since the received shares are appended to it and the access state must stay as it
    // is.
    std::vector<ShareInvitation> shares = m_access.ownedShares.toVector();
    const auto &received = m_access.receivedShares.items();
    shares.insert(shares.end(), received.begin(), received.end());
    // A given `now` replaces the controller's clock, which lets a caller compute for a chosen
    // moment.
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

// With a server this is the exact opposite of focusTimeRegistrationAvailable; while capabilities
// are loading it is false. Without a server it is false as well.
bool ZidurezController::usesWebFocusTime() const {
    return _apiClient() && m_access.capabilitiesLoaded && !m_access.focusTimeRegistrationSupported;
}

// Answers true only for a confirmed load newer than the request. If the generation is 7 when this
// is called, a load confirmed as 7 does not count, while one confirmed as 8 does.
QCoro::Task<bool> ZidurezController::refreshForFocusReview() {
    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    // Only a load that began after this request proves a state that includes the registration: a
    // refresh already running may have read the server before it.
    const qint64 requested = m_sync.refreshGeneration;
    m_sync.refreshConfirmed = false;
    if (m_sync.refreshing) {
        // Waits for the refresh already under way before deciding whether another one is needed.
        auto running = refresh();
        co_await std::move(running);
        if (!_alive(self, epoch)) co_return false;
    }
    // Still the old generation means that no newer load has begun, and a load still running has
    // confirmed nothing yet; both call for another refresh.
    if (m_sync.refreshGeneration == requested || m_sync.refreshing) {
        // The older load may have set the flag when it ended, so it is cleared again before the
        // fresh one starts.
        if (m_sync.refreshGeneration == requested) m_sync.refreshConfirmed = false;
        auto fresh = refresh();
        co_await std::move(fresh);
        if (!_alive(self, epoch)) co_return false;
    }
    // The generation is compared as well because the flag alone does not tell which load set it.
    co_return m_sync.refreshConfirmed && m_sync.confirmedRefreshGeneration > requested && !m_sync.offline;
}

// Withdraws the confirmation of earlier loads, since they cannot include the action now pending.
void ZidurezController::markFocusActionPending() {
    m_sync.refreshConfirmed = false;
    _notify();
}

} // namespace zidurez
