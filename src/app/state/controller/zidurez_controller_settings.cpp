// The user's custom statuses and the account's shared settings, theme and Flow layout.

#include "app/core/errors.h"
#include "app/data/api_client.h"
#include "app/data/repository.h"
#include "app/data/settings_api.h"
#include "app/data/zidurez_exception.h"
#include "app/state/controller/controller_errors.h"
#include "app/state/governance/shared_config_rules.h"
#include "app/state/controller/zidurez_controller.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace zidurez {

namespace {

// Validates and saves the user's custom statuses and the account's settings, reporting refusals
// and failures through m_data.settingsError. Status changes go through _mutateStatuses, which
// shows the new list at once and undoes just its own change if the server refuses. Shared
// settings, theme and Flow layout go through _saveSetting, which queues the writes on one chain
// and applies a value only after its write succeeds. Both paths compare the session epoch after
// awaiting, so a late reply cannot change another session's state.
constexpr qsizetype kMaxStatusText = 40;

// Accepts # and six hex digits: #1A2b3C passes, #fff does not. The static pattern is compiled
// once.
const QRegularExpression &hexColor() {
    static const QRegularExpression pattern(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    return pattern;
}

// Used for names and for icons. The size counts UTF-16 units, so an emoji outside the basic plane
// takes two of the 40. Names are trimmed by the callers first, so one made of spaces fails as
// empty.
bool validText(const QString &text) { return !text.isEmpty() && text.size() <= kMaxStatusText; }

bool isCategory(const QString &category) {
    return category == QLatin1String("pending") || category == QLatin1String("in_progress") ||
           category == QLatin1String("completed");
}

// The id is encoded so that a character such as a slash in it cannot change the path.
QString statusPath(const QString &id) { return QStringLiteral("/api/custom-statuses/") + encodeUriComponent(id); }

// Undoes one status write on the list shown now, leaving alone what other writes changed since:
// a status it added goes, a status it removed comes back near its old place, and the fields it
// changed return to their old values unless something else has changed them again.
std::vector<CustomStatus> revertStatusWrite(const std::vector<CustomStatus> &before,
                                            const std::vector<CustomStatus> &after,
                                            const std::vector<CustomStatus> &current) {
    auto find = [](const std::vector<CustomStatus> &list, const QString &id) -> const CustomStatus * {
        for (const CustomStatus &s : list) {
            if (s.id() == id) return &s;
        }
        return nullptr;
    };
    std::vector<CustomStatus> next;
    next.reserve(current.size() + 1);
    for (const CustomStatus &shown : current) {
        const CustomStatus *was = find(before, shown.id());
        const CustomStatus *written = find(after, shown.id());
        if (!was && written) continue; // added by the failed write
        // Kept as shown: statuses this write did not touch, those that other writes added, and
        // those it removed that have come back since.
        if (!was || !written || *was == *written) {
            next.push_back(shown);
            continue;
        }
        const Json old = was->toJson();
        const Json mine = written->toJson();
        Json now = shown.toJson();
        for (auto it = mine.begin(); it != mine.end(); ++it) {
            const Json oldValue = old.value(it.key(), Json());
            // Say the failed write renamed A to B. If B is still shown, the name returns to A; if
            // another write has made it C meanwhile, C stays. Fields that the write left equal are
            // not looked at.
            if (oldValue != it.value() && now.value(it.key(), Json()) == it.value()) now[it.key()] = oldValue;
        }
        next.push_back(CustomStatus::fromJson(now));
    }
    for (size_t i = 0; i < before.size(); ++i) {
        const CustomStatus &was = before[i];
        if (find(after, was.id()) || find(next, was.id())) continue; // not removed by the failed write
        // With before [a, b, c] and a failed deletion of b, the list shown is [a, c] and b goes
        // back in at index 1. The minimum keeps the position valid when the list has become
        // shorter.
        next.insert(next.begin() + qsizetype(std::min(i, next.size())), was);
    }
    return next;
}

// POST of a new status; a reply that is not a status fails like a refused write.
QCoro::Task<Json> createStatusRequest(ZidurezApiClient *client, Json body) {
    auto request = client->request(QStringLiteral("POST"), QStringLiteral("/api/custom-statuses"), body);
    Json reply = co_await std::move(request);
    if (!reply.is_object()) throw FormatError(QStringLiteral("status"));
    // Parsed only for the check; the raw reply is returned and the confirm step parses it again.
    CustomStatus::fromJson(reply); // throws on a map that is not a status
    co_return reply;
}

// Stands in for _settingStep when the controller is gone by the time the queued step runs, so that
// whoever waits on done still gets an answer.
QCoro::Task<> settle(SharedCompletion<bool> done, bool value) {
    done.complete(value);
    co_return;
}

} // namespace

// A status without a user id counts as the user's own, and without a signed-in user they all do.
std::vector<CustomStatus> ZidurezController::ownStatuses() const {
    std::vector<CustomStatus> own;
    for (const CustomStatus &status : m_data.customStatuses) {
        if (!m_session.user || status.userId().isEmpty() || status.userId() == m_session.user->id())
            own.push_back(status);
    }
    return own;
}

// Returns false in every case so that callers can refuse and finish in one statement, before
// anything is sent or changed.
bool ZidurezController::_refuseSetting(const QString &message) {
    m_data.settingsError = message;
    _notify();
    return false;
}

QCoro::Task<bool> ZidurezController::createCustomStatus(QString category, QString color, QString icon, QString name) {
    name = name.trimmed();
    if (!validText(name) || !isCategory(category) || !hexColor().match(color).hasMatch() || !validText(icon))
        co_return _refuseSetting(QCoreApplication::translate("ZidurezController", "Check the status name, color and icon."));
    qint64 order = 0;
    // The new status goes last in its category: with orders 0 and 3 it gets 4, and in an empty
    // category 0.
    for (const CustomStatus &status : ownStatuses()) {
        if (status.category() == category) order = std::max(order, status.order() + 1);
    }
    CustomStatus::Fields local;
    local.userId = m_session.user ? m_session.user->id() : QString();
    local.name = name;
    local.category = category;
    local.color = color;
    local.icon = icon;
    local.order = order;

    // Without a server there is no one to assign an id, so one is built from the clock and the
    // status is added straight away.
    if (!_apiClient()) {
        local.id = QStringLiteral("status-%1").arg(m_clock->now().microsecondsSinceEpoch());
        std::vector<CustomStatus> next = m_data.customStatuses.toVector();
        next.push_back(CustomStatus(std::move(local)));
        m_data.customStatuses = std::move(next);
        m_data.settingsError.reset();
        _notify();
        co_return true;
    }
    const Json body = {{"name", name}, {"category", category}, {"color", color}, {"icon", icon}, {"order", order}};
    // The lambda is not a coroutine itself: it hands the captured body to createStatusRequest,
    // whose frame holds a copy for as long as the request lasts.
    StatusRequest request = [body](ZidurezApiClient &client) -> QCoro::Task<Json> {
        return createStatusRequest(&client, body);
    };
    // A reply that is not a status the server created fails the write: a status kept under an id the
    // server does not know would break every later change of it.
    StatusConfirm confirm = [](const Json &reply, const std::vector<CustomStatus> &current) {
        const CustomStatus created = CustomStatus::fromJson(reply);
        // Works on the list as it is when the reply arrives. An entry with the same id, which a
        // refresh may already have brought, is dropped first so that the status does not appear
        // twice.
        std::vector<CustomStatus> next;
        for (const CustomStatus &status : current) {
            if (status.id() != created.id()) next.push_back(status);
        }
        next.push_back(created);
        return next;
    };
    // The current list is passed unchanged, as the status has no id until the server replies. A
    // failure therefore has nothing to undo, and confirm adds the status on success.
    auto mutate = _mutateStatuses(m_data.customStatuses.toVector(), std::move(request),
                                  QCoreApplication::translate("ZidurezController", "Couldn't create the status."), std::move(confirm));
    co_return co_await std::move(mutate);
}

QCoro::Task<bool> ZidurezController::updateCustomStatus(QString id, std::optional<QString> name,
                                                         std::optional<QString> color, std::optional<QString> icon) {
    // Points into the list held by m_data, so it may be used only until _mutateStatuses replaces
    // that list.
    const CustomStatus *status = nullptr;
    for (const CustomStatus &s : m_data.customStatuses) {
        if (s.id() == id) {
            status = &s;
            break;
        }
    }
    if (name) name = name->trimmed();
    // A default status cannot be renamed, even to its own name, but its color and icon may change.
    if (!status || (name && (!validText(*name) || status->isDefault())) ||
        (color && !hexColor().match(*color).hasMatch()) || (icon && !validText(*icon)))
        co_return _refuseSetting(QCoreApplication::translate("ZidurezController", "Check the status name, color and icon."));

    CustomStatus::Fields f = status->fields();
    // Collects only the fields that really differ, so the request does not write back values the
    // user left alone.
    Json changes = Json::object();
    if (name && *name != status->name()) {
        changes["name"] = *name;
        f.name = *name;
    }
    if (color && color != status->color()) {
        changes["color"] = *color;
        f.color = color;
    }
    if (icon && icon != status->icon()) {
        changes["icon"] = *icon;
        f.icon = icon;
    }
    // Nothing differs, so the call succeeds without a request.
    if (changes.empty()) co_return true;

    std::vector<CustomStatus> next = m_data.customStatuses.toVector();
    for (CustomStatus &s : next) {
        if (s.id() == id) s = CustomStatus(f);
    }
    const QString path = statusPath(id);
    StatusRequest request = [path, changes](ZidurezApiClient &client) {
        return client.request(QStringLiteral("PUT"), path, changes);
    };
    auto mutate = _mutateStatuses(std::move(next), std::move(request));
    co_return co_await std::move(mutate);
}

QCoro::Task<bool> ZidurezController::reorderCustomStatuses(QString category, QStringList ids) {
    QSet<QString> own;
    for (const CustomStatus &status : ownStatuses()) {
        if (status.category() == category) own.insert(status.id());
    }
    const QSet<QString> given(ids.begin(), ids.end());
    // The ids must be exactly the user's statuses of this category, each once. With own statuses a
    // and b, the list [a, a] has the right length but shrinks to one entry as a set, and is
    // refused.
    if (qsizetype(given.size()) != ids.size() || ids.size() != own.size() || given != own)
        co_return _refuseSetting(QCoreApplication::translate("ZidurezController", "Invalid status order."));

    std::vector<CustomStatus> next = m_data.customStatuses.toVector();
    for (CustomStatus &status : next) {
        // The position in ids becomes the order, starting at 0. Statuses not listed, such as those
        // of other categories, keep theirs.
        const qsizetype index = ids.indexOf(status.id());
        if (index < 0) continue;
        CustomStatus::Fields f = status.fields();
        f.order = index;
        status = CustomStatus(std::move(f));
    }
    Json body = {{"ids", Json::array()}};
    for (const QString &id : ids) body["ids"].push_back(id);
    StatusRequest request = [body](ZidurezApiClient &client) {
        // Same path and method as creating a status; the body carries ids instead of the fields of
        // one.
        return client.request(QStringLiteral("POST"), QStringLiteral("/api/custom-statuses"), body);
    };
    auto mutate = _mutateStatuses(std::move(next), std::move(request), QCoreApplication::translate("ZidurezController", "Couldn't reorder the statuses."));
    co_return co_await std::move(mutate);
}

QCoro::Task<bool> ZidurezController::deleteCustomStatus(QString id) {
    const auto &statuses = m_data.customStatuses.items();
    const auto found = std::find_if(statuses.begin(), statuses.end(), [&](const CustomStatus &s) { return s.id() == id; });
    // An unknown id is refused here too, with the same message as a default status.
    if (found == statuses.end() || found->isDefault()) co_return _refuseSetting(QCoreApplication::translate("ZidurezController", "Default statuses can't be deleted."));

    std::vector<CustomStatus> next;
    for (const CustomStatus &status : statuses) {
        if (status.id() != id) next.push_back(status);
    }
    const QString path = statusPath(id);
    StatusRequest request = [path](ZidurezApiClient &client) {
        return client.request(QStringLiteral("DELETE"), path);
    };
    const qint64 epoch = m_session.sessionEpoch;
    const QPointer<ZidurezController> self(this);
    auto mutate = _mutateStatuses(std::move(next), std::move(request), QCoreApplication::translate("ZidurezController", "Couldn't delete the status."));
    const bool deleted = co_await std::move(mutate);
    // The reload makes sense only with a server and in the session that asked for the deletion;
    // the epoch was noted before the await for this.
    if (deleted && _alive(self, epoch) && _apiClient()) {
        const auto &tasks = m_data.tasks.items();
        // Tasks that used the status now show the server's fallback, which only a reload brings.
        if (std::any_of(tasks.begin(), tasks.end(), [&](const TaskItem &t) { return t.customStatusId() == id; }))
            _start(_timerRefresh(false));
    }
    co_return deleted;
}

// Shared path of the status writes. next is shown before the request is sent, and request, failure
// and confirm carry what differs between them. The result is true once the server accepts, or at
// once when there is no API client.
QCoro::Task<bool> ZidurezController::_mutateStatuses(std::vector<CustomStatus> next, StatusRequest request,
                                                     std::optional<QString> failure, StatusConfirm confirm) {
    // Kept together with next, which is copied rather than moved below: the undo needs the list on
    // both sides of this write.
    const std::vector<CustomStatus> before = m_data.customStatuses.toVector();
    const qint64 epoch = m_session.sessionEpoch;
    const QPointer<ZidurezController> self(this);
    ZidurezApiClient *client = _apiClient();
    m_data.customStatuses = next;
    m_data.settingsError.reset();
    _notify();
    if (!client) co_return true;

    std::exception_ptr error;
    try {
        auto send = request(*client);
        const Json reply = co_await std::move(send);
        // The session changed while waiting, so the list now belongs to another state and must be
        // neither confirmed nor undone.
        if (!_alive(self, epoch)) co_return false;
        if (confirm) {
            // Confirm runs inside the try block, so a reply it cannot parse is undone and reported
            // like a refused write.
            m_data.customStatuses = confirm(reply, m_data.customStatuses.toVector());
            _notify();
        }
        co_return true;
    } catch (...) {
        // Stored for use after the block, because co_await is not allowed inside a catch handler
        // and the 401 branch needs it.
        error = std::current_exception();
    }
    if (!_alive(self, epoch)) co_return false;
    // A 401 is handed to _writeFailure instead of being shown as a status error, and the list is
    // not reverted here.
    if (hasStatus(error, 401)) {
        auto end = _writeFailure(error);
        co_await std::move(end);
        co_return false;
    }
    // Other status writes may have finished meanwhile: only this one is undone.
    m_data.customStatuses = revertStatusWrite(before, next, m_data.customStatuses.toVector());
    m_data.settingsError =
        errorText(error, failure.value_or(QCoreApplication::translate("ZidurezController", "Couldn't save the status.")));
    _notify();
    co_return false;
}

// Queues one settings write and waits for its own result. The step runs through _start, apart from
// this coroutine, and reports back through done, which both share.
QCoro::Task<bool> ZidurezController::_saveSetting(std::function<QCoro::Task<>()> write, std::function<void()> apply) {
    const qint64 epoch = m_session.sessionEpoch;
    SharedCompletion<bool> done;
    // A counter rather than a flag, since several writes may be queued: with two waiting, the end
    // of the first leaves 1 and settingsSaving stays true until the second ends.
    ++m_settings.settingsWritesInFlight;
    m_settings.settingsSaving = true;
    m_data.settingsError.reset();
    _notify();
    std::shared_ptr<SerialChain> chain = m_settings.settingsChain;
    const QPointer<ZidurezController> self(this);
    _start(chain->run([self, epoch, write, apply, done]() {
        return self ? self->_settingStep(epoch, write, apply, done) : settle(done, false);
    }));
    auto result = done.wait();
    co_return co_await std::move(result);
}

QCoro::Task<> ZidurezController::_settingStep(qint64 epoch, std::function<QCoro::Task<>()> write,
                                               std::function<void()> apply, SharedCompletion<bool> done) {
    const QPointer<ZidurezController> self(this);
    bool ok = false;
    std::exception_ptr error;
    // The step may have waited behind others, so the session is checked again before writing. If
    // it has changed, write is never called and the result is false.
    if (_alive(self, epoch) && m_session.user) {
        try {
            auto writing = write();
            co_await std::move(writing);
            if (_alive(self, epoch)) {
                // Applied only after a successful write, so a failure has nothing to undo. Raising
                // settingsRevision tells a start-up load already in progress not to overwrite this
                // value.
                apply();
                ++m_settings.settingsRevision;
                ok = true;
            }
        } catch (...) {
            error = std::current_exception();
        }
    }
    if (error && _alive(self, epoch)) {
        if (hasStatus(error, 401)) {
            auto end = _writeFailure(error);
            co_await std::move(end);
        } else {
            m_data.settingsError = errorText(error, QCoreApplication::translate("ZidurezController", "Couldn't save the settings."));
        }
    }
    // The counter is lowered only in the session that raised it; the count of a newer session must
    // not be touched by an older step.
    if (_alive(self, epoch)) {
        --m_settings.settingsWritesInFlight;
        m_settings.settingsSaving = m_settings.settingsWritesInFlight > 0;
        _notify();
    }
    // Completed last, so the caller resumes with the state and settingsSaving already up to date.
    // It also runs for a skipped step, as the caller is still waiting.
    done.complete(ok);
}

QCoro::Task<bool> ZidurezController::updateSharedConfig(Json changes) {
    if (!isValidSharedConfigChange(changes)) co_return _refuseSetting(QCoreApplication::translate("ZidurezController", "Invalid preference."));
    if (!m_repository->settingsApi()) co_return _refuseSetting(QCoreApplication::translate("ZidurezController", "Settings aren't available."));
    std::shared_ptr<ZidurezRepository> repository = m_repository;
    // The lambda holds the repository by shared_ptr, as the write may run well after this call,
    // behind others on the chain.
    auto write = [repository, changes]() { return repository->settingsApi()->saveSharedConfig(changes); };
    auto apply = [this, changes]() {
        // Merges over the configuration at the moment of applying, so changes from writes that
        // finished earlier in the queue are kept. Each key given replaces the old value whole,
        // nested objects included.
        Json config = m_data.sharedConfig.is_object() ? m_data.sharedConfig : defaultSharedConfig();
        for (auto it = changes.begin(); it != changes.end(); ++it) config[it.key()] = it.value();
        m_data.sharedConfig = config;
    };
    auto save = _saveSetting(write, apply);
    co_return co_await std::move(save);
}

QCoro::Task<bool> ZidurezController::updateTheme(QString theme) {
    if (!settingsThemeIds().contains(theme)) co_return _refuseSetting(QCoreApplication::translate("ZidurezController", "Invalid theme."));
    if (!m_repository->settingsApi()) co_return _refuseSetting(QCoreApplication::translate("ZidurezController", "Settings aren't available."));
    std::shared_ptr<ZidurezRepository> repository = m_repository;
    auto write = [repository, theme]() { return repository->settingsApi()->saveTheme(theme); };
    // Capturing this is sound because _settingStep calls apply only after checking that the
    // controller and the session are still there.
    auto apply = [this, theme]() { m_data.theme = theme; };
    auto save = _saveSetting(write, apply);
    co_return co_await std::move(save);
}

QCoro::Task<bool> ZidurezController::updateWorkflowLayout(QString layout) {
    if (layout != QLatin1String("cards") && layout != QLatin1String("list"))
        co_return _refuseSetting(QCoreApplication::translate("ZidurezController", "Invalid Flow view."));
    // Noted when the user chooses, so a write that waits in the queue cannot land in the
    // preferences of a later session.
    const qint64 epoch = m_session.sessionEpoch;
    // The Flow layout is a setting of this device, kept in the account's encrypted preferences.
    auto write = [this, layout, epoch]() { return _persistDevicePreference(QStringLiteral("workflowLayout"), layout, epoch); };
    auto apply = [this, layout]() { m_prefs.workflowLayout = layout; };
    auto save = _saveSetting(write, apply);
    co_return co_await std::move(save);
}

} // namespace zidurez
