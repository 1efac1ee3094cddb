// Shares, invitations, contact suggestions and the advanced permissions of groups. Every share write
// is a guarded action; after it the workspace and the shares are reloaded, so a true answer means
// the lists already show the change.

#include "app/data/api_client.h"
#include "app/data/fixture_repository.h"
#include "app/data/repository.h"
#include "app/data/zidurez_exception.h"
#include "app/state/controller/controller_errors.h"
#include "app/state/controller/zidurez_controller.h"

namespace zidurez {

namespace {

// The roles a share may carry. createShare and updateShare turn down a role outside this list
// before any request is made. The list is a function-local static, built on the first call, so the
// returned reference stays valid afterwards.
const QStringList &shareRoles() {
    static const QStringList roles{QStringLiteral("viewer"), QStringLiteral("commenter"), QStringLiteral("editor"),
                                   QStringLiteral("admin")};
    return roles;
}

// The kinds of resource createShare accepts. The match is exact, so "Task" fails where "task"
// passes.
bool sharedResourceType(const QString &type) {
    return type == u"task" || type == u"document" || type == u"group" || type == u"sprint";
}

// The JSON text of both lists: equal texts mean nothing a screen shows has changed.
std::string sharesSignature(const SharedList<ShareInvitation> &owned, const SharedList<ShareInvitation> &received) {
    // Order counts: the same shares in another sequence give another text and so register as a
    // change. Two empty lists give "[]|[]".
    Json ownedJson = Json::array();
    for (const ShareInvitation &share : owned) ownedJson.push_back(share.toJson());
    Json receivedJson = Json::array();
    for (const ShareInvitation &share : received) receivedJson.push_back(share.toJson());
    return ownedJson.dump() + "|" + receivedJson.dump();
}

// Compares ids alone, so a caller's older copy of a share, with a role or status that has since
// changed, still counts as listed.
bool listsIn(const ShareInvitation &share, const SharedList<ShareInvitation> &list) {
    for (const ShareInvitation &known : list) {
        if (known.id() == share.id()) return true;
    }
    return false;
}

} // namespace

// ---- reading ---------------------------------------------------------------------------------------

std::vector<ShareInvitation> ZidurezController::_parseShares(const Json &value) {
    // A single malformed entry fails the whole list, so callers don't store a partial one. A JSON
    // null is not an array either, which is how _loadSharesOnce turns a missing key into an error.
    if (!value.is_array()) throw FormatError(QStringLiteral("Share list is not a list"));
    std::vector<ShareInvitation> shares;
    shares.reserve(value.size());
    for (const Json &entry : value) {
        if (!entry.is_object()) throw FormatError(QStringLiteral("Share is not an object"));
        shares.push_back(ShareInvitation::fromJson(entry));
    }
    return shares;
}

// Filters the list from the last load at call time and returns copies, so the result doesn't
// follow later reloads.
std::vector<ShareInvitation> ZidurezController::pendingInvitations() const {
    std::vector<ShareInvitation> pending;
    for (const ShareInvitation &share : m_access.receivedShares) {
        if (share.status() == u"pending") pending.push_back(share);
    }
    return pending;
}

// Runs at most one load per session epoch and lets later callers wait for it. Failures don't reach
// the caller as exceptions: _loadSharesOnce stores them in sharesError. Without a user nothing is
// loaded.
QCoro::Task<> ZidurezController::loadShares() {
    if (!m_session.user) co_return;
    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    // A run begun under another epoch is not joined, because its result is thrown away. The caller
    // then starts a run of its own.
    if (m_sharing.sharesRun && m_sharing.sharesRunEpoch == epoch) {
        // The running load may have read the server before the caller's change: one more follows.
        m_sharing.sharesAgain = true;
        SharedCompletion<void> running = *m_sharing.sharesRun;
        co_await running;
        co_return;
    }
    SharedCompletion<void> run;
    // Stored before the first co_await, so that a call arriving during the load finds this run
    // instead of starting a second one.
    m_sharing.sharesRun = run;
    m_sharing.sharesRunEpoch = epoch;
    do {
        // Cleared before each pass, so a request made during the pass sets it again. Two callers
        // arriving during pass one lead to a single pass two, and both wake only when that one is
        // done.
        m_sharing.sharesAgain = false;
        auto once = _loadSharesOnce(epoch);
        co_await std::move(once);
    } while (_alive(self, epoch) && m_sharing.sharesAgain);
    // A newer session may have put its own run here in the meantime. Only the run that is still
    // registered may remove itself, or the newer run's callers would lose their shared load.
    if (self && m_sharing.sharesRun && m_sharing.sharesRun->sameAs(run)) {
        m_sharing.sharesRun.reset();
        m_sharing.sharesAgain = false;
    }
    // The local copy is completed even when the controller is gone or the session has changed,
    // since waiting callers would otherwise stay suspended.
    run.complete();
}

// One pass of loadShares. When the lists already hold entries and no error was showing, it works
// silently and notifies only if something changed; otherwise the loading state is announced first.
QCoro::Task<> ZidurezController::_loadSharesOnce(qint64 epoch) {
    QPointer<ZidurezController> self(this);
    // Taken before the request: this is the state the screen shows now, and both later comparisons
    // are made against it.
    const std::string signatureBefore = sharesSignature(m_access.ownedShares, m_access.receivedShares);
    const std::optional<QString> errorBefore = m_access.sharesError;
    const bool wasEmpty = m_access.ownedShares.empty() && m_access.receivedShares.empty();
    m_access.sharesLoading = true;
    m_access.sharesError.reset();
    if (wasEmpty || errorBefore) _notify();

    try {
        std::vector<ShareInvitation> owned;
        std::vector<ShareInvitation> received;
        if (_demoMode()) {
            // Demo mode reads the fixtures without suspending. If there is neither demo mode nor a
            // client, both vectors stay empty and replace what was listed.
            FixtureZidurezRepository *demo = m_repository->fixtureRepository();
            owned = demo->fixtureOwnedShares();
            received = demo->fixtureReceivedShares();
        } else if (std::shared_ptr<ZidurezApiClient> client = guardedApiClient()) {
            auto request = client->request(QStringLiteral("GET"), QStringLiteral("/api/shares"), std::nullopt);
            const Json reply = co_await std::move(request);
            if (!_alive(self, epoch)) co_return;
            if (!reply.is_object()) throw FormatError(QStringLiteral("Shares reply is not an object"));
            // A missing "owned" or "received" is passed on as null, which _parseShares refuses.
            // The old lists then stay and the error is shown, rather than the shares seeming to
            // vanish.
            owned = _parseShares(reply.contains("owned") ? reply["owned"] : Json());
            received = _parseShares(reply.contains("received") ? reply["received"] : Json());
        }
        SharedList<ShareInvitation> nextOwned(std::move(owned));
        SharedList<ShareInvitation> nextReceived(std::move(received));
        // The lists are replaced only when their text differs, so an identical reply leaves the
        // existing list objects in place.
        if (sharesSignature(nextOwned, nextReceived) != signatureBefore) {
            m_access.ownedShares = std::move(nextOwned);
            m_access.receivedShares = std::move(nextReceived);
        }
    } catch (...) {
        if (!_alive(self, epoch)) co_return;
        m_access.sharesError = errorText(std::current_exception(), tr("Couldn't load shared items."));
    }
    if (!_alive(self, epoch)) co_return;
    m_access.sharesLoading = false;
    // A load that began with empty lists always notifies, even if the reply is empty too, because
    // the loading state was announced above and has to be taken back on screen.
    const bool unchanged = !wasEmpty && m_access.sharesError == errorBefore &&
                           sharesSignature(m_access.ownedShares, m_access.receivedShares) == signatureBefore;
    if (!unchanged) _notify();
}

// Fills receivedGrants, a list kept apart from the receivedShares that loadShares maintains. It
// never notifies; showing the result is up to the caller.
QCoro::Task<> ZidurezController::_loadPermissionGrants(qint64 epoch) {
    std::shared_ptr<ZidurezApiClient> client = _sharedApiClient();
    if (!client) co_return;
    QPointer<ZidurezController> self(this);
    try {
        auto request = client->request(QStringLiteral("GET"), QStringLiteral("/api/shares"), std::nullopt);
        const Json reply = co_await std::move(request);
        if (!_alive(self, epoch)) co_return;
        // Unlike in _loadSharesOnce, a missing "received" counts as an empty list here and so
        // clears the grants. A "received" that is present but not a list throws and keeps them.
        const Json received = reply.is_object() && reply.contains("received") ? reply["received"] : Json::array();
        m_access.receivedGrants = SharedList<ShareInvitation>(_parseShares(received));
    } catch (...) {
        // The session ends through the caller; any other failure keeps the grants already known.
        if (hasStatus(std::current_exception(), 401)) throw;
    }
}

// Looks up contacts for a typed query. A blank query is answered without a lookup, and a failed
// lookup looks the same as one without matches, so typing never raises an error message.
QCoro::Task<std::vector<ContactSuggestion>> ZidurezController::contactSuggestions(QString query, int limit) {
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty()) co_return std::vector<ContactSuggestion>{};
    // The local reference keeps the repository alive during the lookup. No member is touched after
    // the await, so this coroutine needs no check that the controller still exists.
    std::shared_ptr<ZidurezRepository> repository = m_repository;
    try {
        auto lookup = repository->contactSuggestions(trimmed, limit);
        std::vector<ContactSuggestion> found = co_await std::move(lookup);
        co_return found;
    } catch (...) {
        co_return std::vector<ContactSuggestion>{};
    }
}

// ---- share writes ----------------------------------------------------------------------------------

QCoro::Task<> ZidurezController::_reportWriteFailure(std::exception_ptr error, qint64 epoch) {
    QPointer<ZidurezController> self(this);
    if (!_alive(self, epoch)) co_return;
    auto failure = _writeFailure(error);
    co_await std::move(failure);
    // A 401 has signed out and notified already.
    if (_alive(self, epoch)) _notify();
}

// True only when signed in, online, not refreshing, with no guarded action running and no earlier
// action of uncertain outcome. Since the user is tested first, callers may dereference
// m_session.user after a true answer.
bool ZidurezController::_shareMutationReady() const {
    return m_session.user && !m_sync.offline && !m_sync.refreshing && !m_sync.guardedActionRunning &&
           uncertainActions().empty();
}

// The common path of createShare, updateShare, revokeShare and respondToShare: write, refresh the
// workspace, then reload the shares. False means the write was refused or failed, or the session
// ended on the way.
QCoro::Task<bool> ZidurezController::_shareAction(QString key, QString method, QString path, Json body) {
    if (!_shareMutationReady()) {
        m_session.errorMessage = tr("Wait for or review the pending actions.");
        _notify();
        co_return false;
    }
    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    // Copied before the first await, so that the check afterwards compares with the session that
    // asked for the write and not with whichever one is current by then.
    const QString userId = m_session.user->id();
    const QString key0 = sessionKey();
    auto sameSession = [&] {
        return _alive(self, epoch) && m_session.user && m_session.user->id() == userId && sessionKey() == key0;
    };
    std::exception_ptr error;
    try {
        // Demo writes change the fixtures directly and don't use the key; real ones go through
        // performGuardedAction under it.
        if (_demoMode()) {
            auto write = m_repository->fixtureRepository()->mutateShare(method, path, body);
            co_await std::move(write);
        } else {
            auto write = performGuardedAction(key, path, body, method);
            co_await std::move(write);
        }
        if (!sameSession()) co_return false;
        // The reloads follow the write in this order and are awaited, so a true answer comes after
        // both. An error while loading the shares goes to sharesError and doesn't turn a finished
        // write into false.
        auto reload = refresh();
        co_await std::move(reload);
        if (!_alive(self, epoch)) co_return false;
        auto shares = loadShares();
        co_await std::move(shares);
        co_return _alive(self, epoch);
    } catch (...) {
        // Kept for later because C++ doesn't allow co_await inside a handler, and the report has
        // to be awaited.
        error = std::current_exception();
    }
    auto report = _reportWriteFailure(error, epoch);
    co_await std::move(report);
    co_return false;
}

// Invites someone to one resource. The arguments are checked before anything is sent, and a
// rejected call ends in _structureDenied instead of a request.
QCoro::Task<bool> ZidurezController::createShare(QString granteeEmail, QString resourceType, QString resourceId,
                                                 QString role, std::optional<bool> viewOwnTasksOnly,
                                                 std::optional<bool> editOwnTasksOnly) {
    const QString email = granteeEmail.trimmed();
    // The address is trimmed first and only has to contain an "@"; nothing more about its form is
    // checked here.
    if (!email.contains(QLatin1Char('@')) || !sharedResourceType(resourceType) || resourceId.isEmpty() ||
        !shareRoles().contains(role)) {
        auto denied = _structureDenied();
        co_return co_await std::move(denied);
    }
    Json body = Json::object();
    body["granteeEmail"] = email;
    body["resourceType"] = resourceType;
    body["resourceId"] = resourceId;
    body["role"] = role;
    // An unset option is left out of the body, which is different from sending false: the server
    // can tell "not given" from "off".
    if (viewOwnTasksOnly) body["viewOwnTasksOnly"] = *viewOwnTasksOnly;
    if (editOwnTasksOnly) body["editOwnTasksOnly"] = *editOwnTasksOnly;
    auto action = _shareAction(QStringLiteral("share:create"), QStringLiteral("POST"), QStringLiteral("/api/shares"),
                               std::move(body));
    co_return co_await std::move(action);
}

// Changes only what is given: a role alone sends {"role": ...} and no other key. The share must be
// among the owned ones, so a received share can't be edited through here.
QCoro::Task<bool> ZidurezController::updateShare(ShareInvitation share, std::optional<QString> role,
                                                 std::optional<bool> viewOwnTasksOnly,
                                                 std::optional<bool> editOwnTasksOnly) {
    Json body = Json::object();
    if (role) body["role"] = *role;
    if (viewOwnTasksOnly) body["viewOwnTasksOnly"] = *viewOwnTasksOnly;
    if (editOwnTasksOnly) body["editOwnTasksOnly"] = *editOwnTasksOnly;
    // With all three options unset the body is {} and there is nothing to change, so the call is
    // denied without a request.
    if (body.empty() || (role && !shareRoles().contains(*role)) || !listsIn(share, m_access.ownedShares)) {
        auto denied = _structureDenied();
        co_return co_await std::move(denied);
    }
    auto action = _shareAction(QStringLiteral("share:") + share.id(), QStringLiteral("PUT"),
                               QStringLiteral("/api/shares/") + encodeUriComponent(share.id()), std::move(body));
    co_return co_await std::move(action);
}

// Deletes an owned share. The key is built from the share's id just as in updateShare and
// respondToShare, so writes to the same share go under the same key.
QCoro::Task<bool> ZidurezController::revokeShare(ShareInvitation share) {
    if (!listsIn(share, m_access.ownedShares)) {
        auto denied = _structureDenied();
        co_return co_await std::move(denied);
    }
    auto action = _shareAction(QStringLiteral("share:") + share.id(), QStringLiteral("DELETE"),
                               QStringLiteral("/api/shares/") + encodeUriComponent(share.id()), Json::object());
    co_return co_await std::move(action);
}

// Whether the signed-in user may answer this invitation now: it is pending, still in the received
// list and addressed to their email, ignoring letter case. _shareMutationReady has to stay first,
// as it guarantees the user dereferenced last.
bool ZidurezController::canRespondToShare(const ShareInvitation &invitation) const {
    return _shareMutationReady() && invitation.status() == u"pending" &&
           listsIn(invitation, m_access.receivedShares) &&
           invitation.granteeEmail().toLower() == m_session.user->email().toLower();
}

// Checks again at the moment of answering, because the invitation may have been withdrawn or
// another action started since the screen was drawn.
QCoro::Task<bool> ZidurezController::respondToShare(ShareInvitation invitation, bool accept) {
    if (!canRespondToShare(invitation)) {
        auto denied = _structureDenied();
        co_return co_await std::move(denied);
    }
    Json body = Json::object();
    body["decision"] = accept ? "accept" : "decline";
    auto action = _shareAction(QStringLiteral("share:") + invitation.id(), QStringLiteral("POST"),
                               QStringLiteral("/api/shares/") + encodeUriComponent(invitation.id()) +
                                   QStringLiteral("/respond"),
                               std::move(body));
    co_return co_await std::move(action);
}

// ---- advanced permissions --------------------------------------------------------------------------

QString ZidurezController::_advancedPath(const QString &groupId) {
    return QStringLiteral("/api/groups/") + encodeUriComponent(groupId) + QStringLiteral("/advanced-permissions");
}

// True only for a group in the loaded workspace whose userId is the signed-in user's. A group that
// isn't loaded counts as not owned.
bool ZidurezController::_ownsGroup(const QString &groupId) const {
    if (!m_session.user) return false;
    for (const TaskGroup &group : m_data.groups) {
        if (group.id() == groupId) return group.userId() == m_session.user->id();
    }
    return false;
}

// Reads a group's advanced permissions, caches them by group id and notifies. An empty answer
// comes with an error message only when something was thrown; an unknown group, a lacking client
// or a reply that doesn't parse gives none.
QCoro::Task<std::optional<AdvancedPermissionsState>> ZidurezController::loadAdvancedPermissions(QString groupId) {
    bool known = false;
    for (const TaskGroup &group : m_data.groups) known = known || group.id() == groupId;
    if (!m_session.user || !known) co_return std::nullopt;
    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    try {
        Json reply;
        if (_demoMode()) {
            reply = m_repository->fixtureRepository()->fixtureAdvancedPermissions(groupId, true);
        } else {
            std::shared_ptr<ZidurezApiClient> client = guardedApiClient();
            if (!client) co_return std::nullopt;
            auto request = client->request(QStringLiteral("GET"), _advancedPath(groupId) + QStringLiteral("?preview=simple"),
                                           std::nullopt);
            reply = co_await std::move(request);
        }
        // Checked before the cache is written, so a late reply can't place one session's
        // permissions into the next.
        if (!_alive(self, epoch)) co_return std::nullopt;
        std::optional<AdvancedPermissionsState> state = AdvancedPermissionsState::fromJson(reply, groupId);
        if (!state) co_return std::nullopt;
        m_access.advancedPermissions.insert(groupId, *state);
        _notify();
        co_return state;
    } catch (...) {
        if (!_alive(self, epoch)) co_return std::nullopt;
        m_session.errorMessage = errorText(std::current_exception(), tr("Couldn't load the settings."));
        _notify();
        co_return std::nullopt;
    }
}

// Shared write of enableAdvancedPermissions and applySimpleSharing. It has no handler for failures
// on purpose of its callers: they catch them, and applySimpleSharing needs the original error to
// recognise a stale dialog.
QCoro::Task<std::optional<AdvancedPermissionsState>> ZidurezController::_advancedAction(QString groupId, Json body) {
    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    Json reply;
    if (_demoMode()) {
        reply = m_repository->fixtureRepository()->mutateAdvancedPermissions(groupId, body);
    } else {
        auto write = performGuardedAction(QStringLiteral("group-advanced:") + groupId, _advancedPath(groupId), body);
        reply = co_await std::move(write);
    }
    if (!_alive(self, epoch)) co_return std::nullopt;
    std::optional<AdvancedPermissionsState> state = AdvancedPermissionsState::fromJson(reply, groupId);
    // Stored before the refresh below, so that whatever the refresh redraws already finds the new
    // permissions.
    if (state) m_access.advancedPermissions.insert(groupId, *state);
    // The configuration names the permission model: the next read must fetch it again.
    m_access.groupConfigurations.remove(groupId);
    auto reload = refresh();
    co_await std::move(reload);
    if (!_alive(self, epoch)) co_return std::nullopt;
    // The write has succeeded by now. If its reply couldn't be parsed, the state cached for the
    // group is answered instead, and only without one is the result empty.
    if (state) co_return state;
    const auto stored = m_access.advancedPermissions.constFind(groupId);
    if (stored != m_access.advancedPermissions.constEnd()) co_return *stored;
    co_return std::nullopt;
}

// Switches a group to advanced permissions. Only the owner may do this, and only when no other
// write is in the way.
QCoro::Task<bool> ZidurezController::enableAdvancedPermissions(QString groupId) {
    if (!_ownsGroup(groupId) || !_shareMutationReady()) {
        auto denied = _structureDenied();
        co_return co_await std::move(denied);
    }
    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    std::exception_ptr error;
    try {
        Json body = Json::object();
        body["action"] = "enable";
        auto action = _advancedAction(groupId, std::move(body));
        const std::optional<AdvancedPermissionsState> state = co_await std::move(action);
        // True needs both a known state and a session that is still the same one; _advancedAction
        // gives an empty state if the session ended during its refresh.
        co_return state.has_value() && _alive(self, epoch);
    } catch (...) {
        error = std::current_exception();
    }
    auto report = _reportWriteFailure(error, epoch);
    co_await std::move(report);
    co_return false;
}

// Sends the sharing decisions for a group in one confirmed write and tells the dialog one of three
// things: applied, stale (reload and ask again) or failed.
QCoro::Task<SimpleSharingOutcome> ZidurezController::applySimpleSharing(QString groupId,
                                                                        std::vector<SimpleShareDecision> decisions) {
    if (!_ownsGroup(groupId) || !_shareMutationReady()) {
        auto denied = _structureDenied();
        co_await std::move(denied);
        co_return SimpleSharingOutcome::failed;
    }
    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    std::exception_ptr error;
    try {
        // No decisions give an empty "decisions" array, and the request is still sent.
        Json list = Json::array();
        for (const SimpleShareDecision &decision : decisions) list.push_back(decision.toJson());
        Json body = Json::object();
        body["action"] = "simple";
        body["confirm"] = true;
        body["decisions"] = std::move(list);
        auto action = _advancedAction(groupId, std::move(body));
        const std::optional<AdvancedPermissionsState> state = co_await std::move(action);
        if (!state || !_alive(self, epoch)) co_return SimpleSharingOutcome::failed;
        // The decisions can alter shares, so the lists are reloaded before "applied" is answered.
        // enableAdvancedPermissions skips this step.
        auto shares = loadShares();
        co_await std::move(shares);
        co_return SimpleSharingOutcome::applied;
    } catch (...) {
        error = std::current_exception();
    }
    // Comes before the stale check: once the session is over there is no dialog state worth
    // reloading, and the answer is "failed" without a message.
    if (!_alive(self, epoch)) co_return SimpleSharingOutcome::failed;
    // A 409 counts as stale only if its outcome is known. For example, 409 with outcomeUnknown()
    // true and another code goes on to the report below, since the write may have taken effect.
    if (const std::optional<ZidurezException> failure = zidurezErrorOf(error)) {
        // The members changed since the dialog read them: it reloads them, no message needed.
        if (failure->code() == QStringLiteral("ADVANCED_SIMPLE_STALE") ||
            (failure->status() == 409 && !failure->outcomeUnknown()))
            co_return SimpleSharingOutcome::stale;
    }
    auto report = _reportWriteFailure(error, epoch);
    co_await std::move(report);
    co_return SimpleSharingOutcome::failed;
}

} // namespace zidurez
