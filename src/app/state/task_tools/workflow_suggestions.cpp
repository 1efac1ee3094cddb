/*
 * Offers the suggestion notices fetched from a repository, minus those dismissed on this device.
 * The dismissal store reads its file once into a map; each dismissal changes the map first, then
 * merges it with the file in the file's write chain. A refresh waits for that first read, fetches
 * the notices and keeps them unfiltered, and the filter runs on each query, so a dismissal takes
 * effect without another fetch. A generation counter lets a refresh that outlives disposal be
 * dropped.
 */
#include "app/state/task_tools/workflow_suggestions.h"

#include "app/core/detach.h"
#include "app/data/zidurez_exception.h"

namespace zidurez {

// ---- dismissals ----------------------------------------------------------------------------------

WorkflowSuggestionDismissals::WorkflowSuggestionDismissals(std::shared_ptr<PrefsFolder> folder)
    : m_folder(std::move(folder)) {}

WorkflowSuggestionDismissals::Map WorkflowSuggestionDismissals::decode(const Json &value) {
    Map map;
    if (!value.is_object())
        return map;
    for (auto account = value.begin(); account != value.end(); ++account) {
        if (!account->is_object())
            continue;
        QHash<QString, qint64> groups;
        for (auto group = account->begin(); group != account->end(); ++group) {
            // Entries are judged one by one: {"a": {"g": 3, "h": "x"}} still yields revision 3 for
            // group g of account a, and only h is left out.
            if (group->is_number_integer())
                groups.insert(toQString(group.key()), group->get<qint64>());
        }
        map.insert(toQString(account.key()), groups);
    }
    return map;
}

QCoro::Task<> WorkflowSuggestionDismissals::load() {
    // The completion must exist before the read starts, because the read ends by completing it.
    if (!m_load) {
        m_load.emplace();
        detach(read(shared_from_this()));
    }
    const SharedCompletion<void> done = *m_load;
    co_await done;
}

QCoro::Task<> WorkflowSuggestionDismissals::read(std::shared_ptr<WorkflowSuggestionDismissals> self) {
    try {
        auto read = readPrefsJson(self->m_folder, QString::fromLatin1(fileName));
        const std::optional<Json> value = co_await std::move(read);
        if (value)
            self->m_map = decode(*value);
    } catch (const std::exception &) {
        // Dismissals that cannot be read count as none.
    }
    // Also reached after a failed read, since the catch above swallows the error; otherwise every
    // caller waiting in load() would hang.
    self->m_load->complete();
}

qint64 WorkflowSuggestionDismissals::dismissedRevision(const QString &accountId, const QString &groupId) const {
    const auto account = m_map.constFind(accountId);
    if (account == m_map.constEnd())
        return -1;
    return account->value(groupId, -1);
}

QCoro::Task<> WorkflowSuggestionDismissals::dismiss(QString accountId, WorkflowSuggestionNotice notice) {
    // The first read replaces the whole map, so an entry set before it ended would be lost.
    auto wait = load();
    co_await std::move(wait);
    m_map[accountId][notice.groupId] = notice.revision;
    auto self = shared_from_this();
    const QString groupId = notice.groupId;
    const qint64 revision = notice.revision;
    // Reading, merging and saving form one step of the chain, so a second dismissal reads the file
    // after the first has ended. The lambda is a plain function that passes copies to a static
    // coroutine, whose frame then owns them and does not depend on the closure's lifetime.
    auto step = m_folder->writeChain(QString::fromLatin1(fileName)).run([self, accountId, groupId, revision]() {
        return write(self, accountId, groupId, revision);
    });
    co_await std::move(step);
}

QCoro::Task<> WorkflowSuggestionDismissals::write(std::shared_ptr<WorkflowSuggestionDismissals> self, QString accountId,
                                                  QString groupId, qint64 revision) {
    try {
        // Another window may have written since this one read: take the file's entries, keep what
        // only this window knows, and put this dismissal on top.
        Map merged;
        // An unreadable file leaves the merged map empty, and the save goes on with what memory
        // holds.
        try {
            auto read = readPrefsJson(self->m_folder, QString::fromLatin1(fileName));
            const std::optional<Json> value = co_await std::move(read);
            if (value)
                merged = decode(*value);
        } catch (const std::exception &) {
        }
        for (auto account = self->m_map.constBegin(); account != self->m_map.constEnd(); ++account) {
            QHash<QString, qint64> &groups = merged[account.key()];
            for (auto group = account->constBegin(); group != account->constEnd(); ++group) {
                // On a conflict the file wins: with 5 in the file and 3 in memory, the group keeps
                // 5.
                if (!groups.contains(group.key()))
                    groups.insert(group.key(), group.value());
            }
        }
        // Set after the merge and without comparing, so the given revision replaces a higher one
        // too.
        merged[accountId][groupId] = revision;
        // Taken over before the save, so what other windows dismissed counts here even if writing
        // fails.
        self->m_map = merged;

        Json out = Json::object();
        for (auto account = merged.constBegin(); account != merged.constEnd(); ++account) {
            Json groups = Json::object();
            for (auto group = account->constBegin(); group != account->constEnd(); ++group)
                groups[group.key().toStdString()] = group.value();
            out[account.key().toStdString()] = std::move(groups);
        }
        auto fileTask = self->m_folder->appPrefsFile(QString::fromLatin1(fileName));
        const std::shared_ptr<PrefsFile> file = co_await std::move(fileTask);
        auto mkdir = file->parent()->create(true);
        co_await std::move(mkdir);
        auto save = file->writeAsString(toQString(jsonText(out)));
        co_await std::move(save);
    } catch (const std::exception &) {
        // The dismissal stays in memory for this run.
    }
}

// ---- the controller ------------------------------------------------------------------------------

WorkflowSuggestionsController::WorkflowSuggestionsController(std::shared_ptr<WorkflowSuggestionsRepository> repository,
                                                             QString accountId, std::shared_ptr<PrefsFolder> folder,
                                                             QObject *parent)
    : QObject(parent), m_repository(std::move(repository)), m_accountId(std::move(accountId)),
      m_dismissals(std::make_shared<WorkflowSuggestionDismissals>(std::move(folder))) {}

WorkflowSuggestionsController::~WorkflowSuggestionsController() { dispose(); }

QList<WorkflowSuggestionNotice> WorkflowSuggestionsController::notices() const {
    QList<WorkflowSuggestionNotice> visible;
    for (const WorkflowSuggestionNotice &n : m_raw) {
        // Strictly above: once revision 4 is dismissed, 4 and lower stay hidden and 5 shows again.
        // With nothing stored the bound is -1, so even revision 0 is visible.
        if (n.revision > m_dismissals->dismissedRevision(m_accountId, n.groupId))
            visible << n;
    }
    return visible;
}

void WorkflowSuggestionsController::notify() {
    if (!m_disposed)
        emit changed();
}

QCoro::Task<> WorkflowSuggestionsController::refresh() {
    if (m_disposed)
        co_return;
    if (m_loading) {
        // An event may have arrived after this refresh's request went out: load once more after it.
        m_again = true;
        co_return;
    }
    const QPointer<WorkflowSuggestionsController> self(this);
    const qint64 generation = ++m_generation;
    m_loading = true;
    notify();
    // These local pointers keep the store and the repository alive across the waits if the
    // controller is deleted meanwhile.
    const std::shared_ptr<WorkflowSuggestionDismissals> dismissals = m_dismissals;
    const std::shared_ptr<WorkflowSuggestionsRepository> repository = m_repository;
    enum class Outcome { ok, serverError, otherError } outcome = Outcome::ok;
    std::optional<int> status;
    QList<WorkflowSuggestionNotice> fresh;
    try {
        auto load = dismissals->load();
        co_await std::move(load);
        auto read = repository->notices();
        fresh = co_await std::move(read);
    } catch (const ZidurezException &e) {
        outcome = Outcome::serverError;
        status = e.status();
    } catch (...) {
        outcome = Outcome::otherError;
    }
    // No member may be touched before this test. A deleted controller fails its first half, a
    // disposed one the second, because dispose() raises the counter.
    if (!self || m_generation != generation)
        co_return;
    if (outcome == Outcome::ok) {
        m_raw = fresh;
        m_unavailable = false;
        m_succeeded = true;
    } else if (outcome == Outcome::serverError) {
        // A 404 withdraws the notices even after earlier successes. Another server error, such as
        // 500, does so only while no refresh has ever succeeded; later it leaves the last list and
        // flag as they were.
        if (status == 404 || !m_succeeded) {
            m_unavailable = true;
            m_raw.clear();
        }
    } else if (!m_succeeded) {
        m_unavailable = true;
    }
    m_loading = false;
    m_loaded = true;
    notify();
    // A listener of the signal just sent may have deleted or disposed the controller, so both are
    // tested again. Three calls during one run set the same flag and lead to one extra refresh;
    // the flag is cleared first so that calls during that one count anew.
    if (self && m_again && !m_disposed) {
        m_again = false;
        QCoro::Task<> again = refresh();
        co_await std::move(again);
    }
}

QCoro::Task<> WorkflowSuggestionsController::dismiss(WorkflowSuggestionNotice notice) {
    const QPointer<WorkflowSuggestionsController> self(this);
    // Holds the store while its file is written, even if the controller is gone by then.
    const std::shared_ptr<WorkflowSuggestionDismissals> dismissals = m_dismissals;
    auto run = dismissals->dismiss(m_accountId, std::move(notice));
    co_await std::move(run);
    if (self)
        notify();
}

// Drops the group's notices from memory only and stores no dismissal, so the next successful
// refresh decides again whether they appear.
void WorkflowSuggestionsController::markApplied(const QString &groupId) {
    QList<WorkflowSuggestionNotice> kept;
    for (const WorkflowSuggestionNotice &n : m_raw) {
        if (n.groupId != groupId)
            kept << n;
    }
    m_raw = kept;
    notify();
}

void WorkflowSuggestionsController::dispose() {
    if (m_disposed)
        return;
    m_disposed = true;
    // Makes a refresh still waiting fail its generation test.
    ++m_generation;
}

} // namespace zidurez
