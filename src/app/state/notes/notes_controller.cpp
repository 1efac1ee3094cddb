/*
 * Keeps the notes of one workspace item in step between the screen, the server or demo repository,
 * and the local draft store. The last list the server gave stays in m_serverNotes, while unsent
 * notes, running edits and waiting deletions are laid over it by _visitShown, so a change shows at
 * once and can be rolled back if it fails. Creates, edits and deletes queue on m_writeChain, and
 * draft reads and writes queue on a second chain shared through the parent controller. After a
 * co_await the code tests its guard before touching members, and usually tests session and
 * visibility again, because either may have changed meanwhile. A load must succeed before the user
 * can comment, edit, delete or save a draft.
 */
#include "app/state/notes/notes_controller.h"

#include "app/core/detach.h"
#include "app/core/errors.h"
#include "app/data/api_client.h"
#include "app/data/fixture_repository.h"
#include "app/data/repository.h"
#include "app/data/zidurez_exception.h"
#include "app/models/json_read.h"
#include "app/state/controller/controller_errors.h"
#include "app/state/notes/note_summary.h"
#include "app/state/controller/zidurez_controller.h"

#include <QMetaObject>
#include <QUrl>

#include <algorithm>

namespace zidurez {

namespace {

// One slot holds the drafts of all items as a single object, so saving one draft means reading the
// object, changing one key and writing everything back.
const QString kDraftsSlot = QStringLiteral("note-drafts");

// An empty deletedAt counts as not deleted. Tombstones, which _forget leaves for roots that still
// have replies, are the deleted notes that stay in the list.
bool notesControllerIsDeleted(const WorkflowNote &note) { return note.deletedAt() && !note.deletedAt()->isEmpty(); }

// Matches the ids _localNote makes up. The server does not know them, so such a note can't be
// replied to or edited under that id.
bool isPendingId(const QString &id) { return id.startsWith(QLatin1String("pending-")); }

// Folds an empty string into "no value", so a parent id of "" and a missing one compare equal and
// both mean a root note.
std::optional<QString> nonEmpty(const std::optional<QString> &text) {
    return text && !text->isEmpty() ? text : std::nullopt;
}

// Percent-encoding leaves plain ASCII, so reading the bytes as Latin-1 loses nothing. Ids and
// timestamps can hold characters such as ':' or '+' that would change the meaning of a query.
QString encodedComponent(const QString &text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

// Empty both for foreign exceptions and for failures without a status. Callers compare the
// optional directly with a number, which is then simply false.
std::optional<int> statusOf(std::exception_ptr error) {
    const std::optional<ZidurezException> failure = zidurezErrorOf(error);
    return failure ? failure->status() : std::nullopt;
}

// The exception's own message, or none when it is not a ZidurezException.
std::optional<QString> zidurezMessage(std::exception_ptr error) {
    const std::optional<ZidurezException> failure = zidurezErrorOf(error);
    return failure ? std::optional<QString>(failure->message()) : std::nullopt;
}

// True when the failure leaves open whether the server carried out the request. The error texts
// then use the exception's own message, since "try again" could repeat a change that did happen.
bool outcomeOpen(std::exception_ptr error) {
    const std::optional<ZidurezException> failure = zidurezErrorOf(error);
    return failure && failure->outcomeUnknown();
}

} // namespace

// ---- draft chains -------------------------------------------------------------------------------

NoteDraftChains &NoteDraftChains::of(ZidurezController &controller) {
    // The chains hang as a named child on the shared controller, so note panels opened on the same
    // controller find the same object. Qt's parent ownership deletes it together with the
    // controller.
    const QString name = QStringLiteral("note-draft-chains");
    if (auto *chains = controller.findChild<NoteDraftChains *>(name, Qt::FindDirectChildrenOnly))
        return *chains;
    auto *chains = new NoteDraftChains(&controller);
    chains->setObjectName(name);
    return *chains;
}

// The chain of the store the drafts live in (the demo repository when there is no store).
template <typename Step> auto NotesController::_serial(Step step) {
    // The address serves only as an identity. Two panels using one store must share a chain: if
    // both read the drafts object and then both wrote it, the second write would drop the first
    // panel's draft.
    const void *key = m_controller->workspaceStore() ? static_cast<const void *>(m_controller->workspaceStore().get())
                                                     : static_cast<const void *>(&m_controller->repository());
    return NoteDraftChains::of(*m_controller).chain(key).run(std::move(step));
}

// ---- lifecycle ----------------------------------------------------------------------------------

std::shared_ptr<NotesController> NotesController::make(ZidurezController *controller, QString resourceType,
                                                       QString resourceId) {
    // The object has to be owned by a shared_ptr, because _keep() relies on weak_from_this() to
    // hold it alive across queued steps.
    return std::make_shared<NotesController>(controller, std::move(resourceType), std::move(resourceId));
}

// Remembers the session and notes revision it was opened under, so later signals can be compared
// with them. Nothing is loaded here; the caller starts load().
NotesController::NotesController(ZidurezController *controller, QString resourceType, QString resourceId)
    : m_controller(controller), m_type(std::move(resourceType)), m_id(std::move(resourceId)) {
    m_sessionKey = controller->sessionKey();
    m_notesRevision = controller->notesRevision();
    m_listening = connect(controller, &ZidurezController::changed, this, [this] { _workspaceChanged(); });
    // Paired with closed() in dispose(), under the same type and id.
    if (NotesSyncService *sync = controller->notesSync())
        sync->opened(m_type, m_id);
}

NotesController::~NotesController() {
    if (!m_disposed)
        dispose();
}

// Ends the panel but not its work: sends already queued go on while the session lasts. Calling it
// again does nothing.
void NotesController::dispose() {
    if (m_disposed)
        return;
    // Set before anything else, so the commits started below no longer emit changed().
    m_disposed = true;
    disconnect(m_listening);
    if (m_controller) {
        if (NotesSyncService *sync = m_controller->notesSync())
            sync->closed(m_type, m_id);
    }
    // Deletions still in their undo window are sent now; what they answer no longer shows anywhere.
    const QList<Delete> records = m_deletes.values();
    // Walks a copied list, because a commit may remove its record from m_deletes along the way.
    // Records already being committed are turned away inside _commitDelete.
    for (const Delete &record : records)
        detach(_commitDelete(record), [](std::exception_ptr) {});
}

// A strong reference for queued work, so closing the panel does not destroy the controller under a
// running step. It is null once no shared_ptr owns the object, which is why the steps test the
// guard as well.
NotesController::Keep NotesController::_keep() { return weak_from_this().lock(); }

void NotesController::_notify() {
    if (!m_disposed)
        emit changed();
}

// Key of this item inside the drafts object: type "task" with id "42" gives "task:42".
QString NotesController::_key() const { return m_type + QLatin1Char(':') + m_id; }

// Leaves m_disposed out on purpose: a write queued before the panel closed may still go out as
// long as the same user session is running.
bool NotesController::_sessionAlive() const {
    return m_controller && !m_controller->disposed() && m_controller->sessionKey() == m_sessionKey &&
           m_controller->user();
}

// Demo mode means no API client and a fixture repository behind the controller. Writes then go
// straight to the fixture, without a request.
bool NotesController::_demo() const {
    return m_controller && !m_controller->repository().apiClient() && m_controller->repository().fixtureRepository();
}

// An item is visible while its id is in the controller's list for its type. An unknown type is not
// visible, so its notes are neither loaded nor editable.
bool NotesController::_resourceVisible() const {
    if (!m_controller)
        return false;
    // Generic because the four lists hold different model types that share only id().
    const auto has = [this](const auto &list) {
        return std::any_of(list.begin(), list.end(), [this](const auto &item) { return item.id() == m_id; });
    };
    if (m_type == QLatin1String("task"))
        return has(m_controller->tasks());
    if (m_type == QLatin1String("document"))
        return has(m_controller->documents());
    if (m_type == QLatin1String("group"))
        return has(m_controller->groups());
    if (m_type == QLatin1String("sprint"))
        return has(m_controller->sprints());
    return false;
}

// The read permission counts only once capabilities are loaded and the server supports changing
// notes; before that, or without that support, the notes are taken as readable. The caller must
// have checked m_controller.
bool NotesController::_readable() const {
    return !m_controller->capabilitiesLoaded() || !m_controller->notesMutationSupported() ||
           m_controller->canReadNotes(m_type, m_id);
}

// A share change made by someone else awaits the refresh that tells whether access remains. Until
// then the notes are hidden, but what this panel is sending or deleting is kept.
bool NotesController::_accessChangeHides() const {
    // Under the two conditions on the right a pending share change can matter, since otherwise
    // _readable() does not consult the read permission at all.
    return m_controller->accessChangePending() && m_controller->capabilitiesLoaded() &&
           m_controller->notesMutationSupported();
}

// ---- loading ------------------------------------------------------------------------------------

QCoro::Task<> NotesController::load() {
    // A load asked for from outside is not quiet: it clears the old errors and announces the
    // loading state.
    auto run = _loadImpl(false);
    co_await std::move(run);
}

// Works through the guard instead of "this", and takes both handles by value so they live in the
// coroutine's own frame for as long as it runs.
QCoro::Task<> NotesController::_loadStep(Guard guard, Keep /*keep: holds the controller while the step runs*/, bool quiet) {
    if (!guard)
        co_return;
    auto run = guard->_loadImpl(quiet);
    co_await std::move(run);
}

// Fetches the list, checks all of it, swaps it in, then restores the draft. Until the check has
// passed, the shown notes stay as they were, so a bad response leaves them on screen.
QCoro::Task<> NotesController::_loadImpl(bool quiet) {
    // m_loading keeps loads from overlapping. A caller that finds one running gets no second load
    // from here; _workspaceChanged sets m_reloadAfterLoad when it needs another.
    if (!_current() || !_resourceVisible() || m_loading)
        co_return;
    Guard self(this);
    Keep keep = _keep();
    // Taken before any wait. If the user types while the load runs, the revision moves on and
    // _restoreDraft leaves the newer text alone.
    const qint64 draftRevision = m_draftRevision;
    // Only notes delivered before the request goes out may be dropped once the list arrives. One
    // delivered while the request is under way may be missing from the answer, and dropping it
    // would make it vanish from the screen.
    QSet<QString> delivered;
    for (const Pending &pending : m_pending)
        if (pending->delivered)
            delivered.insert(pending->note.id());
    m_loading = true;
    // A quiet load keeps the current error texts and sends no signal at its start, so background
    // reloads don't make the panel flicker.
    if (!quiet) {
        m_error.reset();
        m_draftError.reset();
        _notify();
    }
    // Ends a load on the paths where the controller is still alive. An exit that skipped it would
    // leave m_loading set and block later loads.
    const auto stop = [this] {
        m_loading = false;
        if (_current())
            _notify();
    };
    // The error is carried out of the try block and handled below, so that the check for a
    // vanished controller comes before any member is touched.
    std::exception_ptr failure;
    try {
        // While a write has an unknown result, the workspace is refreshed first, unless that is
        // already confirmed, so the list loaded next can be used to judge what happened.
        if (needsReview() && !m_controller->refreshConfirmed()) {
            auto refresh = m_controller->refresh();
            co_await std::move(refresh);
            if (!self)
                co_return;
        }
        // The refresh may have ended the session or removed the item from the lists, so both tests
        // are repeated before a request is made.
        if (!_current() || !_resourceVisible()) {
            stop();
            co_return;
        }
        // Read before the request goes out. markNotesReviewed below is given this value, so
        // changes that arrive during the request are not reported as reviewed.
        const qint64 revision = m_controller->notesRevision();
        std::shared_ptr<ZidurezApiClient> client = m_controller->guardedApiClient();
        if (client && m_controller->notesMutationSupported()) {
            if (_accessChangeHides()) {
                // Loaded again once the refresh has said whether access remains.
                m_loaded = false;
                // _workspaceChanged sees this flag when the refresh is over and starts a quiet
                // load.
                m_reloadAfterRefresh = true;
                stop();
                co_return;
            }
            // Access is gone for certain, so notes and composer text are removed, unlike the
            // pending share change above, which only hides them.
            if (!m_controller->canReadNotes(m_type, m_id)) {
                _clearNotes();
                m_draft.clear();
                m_loaded = false;
                m_error = tr("This item is no longer available.");
                stop();
                co_return;
            }
        }
        Json data = Json::array();
        std::vector<WorkflowNote> list;
        bool fromDemo = false;
        // Exactly one source is used: the server when there is a client, otherwise the demo notes.
        // With neither, the data stays an empty array and the item shows no notes.
        if (client) {
            auto request = client->request(QStringLiteral("GET"), QStringLiteral("/api/notes?resourceType=") +
                                                                      encodedComponent(m_type) +
                                                                      QStringLiteral("&resourceId=") +
                                                                      encodedComponent(m_id));
            data = co_await std::move(request);
            if (!self)
                co_return;
        } else if (FixtureZidurezRepository *fixture = m_controller->repository().fixtureRepository()) {
            list = fixture->fixtureNotes(m_type, m_id);
            fromDemo = true;
        }
        // Same test after the second wait: an answer for an ended session or a vanished item must
        // not be put on screen.
        if (!_current() || !_resourceVisible()) {
            stop();
            co_return;
        }
        // Demo notes are already typed; only a server answer needs parsing.
        if (!fromDemo) {
            if (!data.is_array())
                throw FormatError(QStringLiteral("Notas inválidas"));
            for (const Json &entry : data)
                list.push_back(WorkflowNote::fromJson(entry));
        }
        // A single note of another item rejects the whole answer. This runs before
        // _setServerNotes, so no part of the list has been taken over by then.
        for (const WorkflowNote &note : list)
            if (note.resourceType() != m_type || note.resourceId() != m_id)
                throw FormatError(QStringLiteral("Nota de otro recurso"));
        // Tells the first successful load from later ones. The first marks the notes read without
        // delay, later ones after kReadDelay.
        const bool wasCaptured = m_captured;
        // The last-read time is captured once, before this load marks anything read. Reading it
        // again later would return the updated time and the "new" marks would disappear while the
        // user is still looking.
        if (!m_captured) {
            if (NoteSummaryStore *summary = m_controller->noteSummary())
                m_lastReadAtOnOpen = summary->of(m_type, m_id).lastReadAt;
            m_captured = true;
        }
        _setServerNotes(std::move(list));
        // The fresh list stands in for the notes that were delivered before the request. Failed
        // ones and those still being sent stay.
        std::erase_if(m_pending, [&](const Pending &pending) { return delivered.contains(pending->note.id()); });
        // The list brought the server's current versions, so edited notes can be edited or deleted
        // again.
        m_unconfirmedEdits.clear();
        m_loaded = true;
        _markShownRead(wasCaptured);
        // A 403 on an earlier send closed commenting; a successful load gives it another chance.
        m_commentDenied = false;
        if (needsReview())
            m_controller->markNotesReviewed(m_type, m_id, revision);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Most failures keep the notes already shown and only set the error. With 403 or 404 the item
    // is no longer available to this user, so notes and draft are cleared too.
    if (failure) {
        if (_current()) {
            m_error = zidurezMessage(failure).value_or(tr("Couldn't load the notes."));
            const std::optional<int> status = statusOf(failure);
            if (status == 403 || status == 404) {
                _clearNotes();
                m_draft.clear();
                m_loaded = false;
            }
        }
        stop();
        co_return;
    }
    // Runs while m_loading is still set, so no other load can start between the list and its
    // draft.
    auto restore = _restoreDraft(draftRevision);
    co_await std::move(restore);
    if (!self)
        co_return;
    stop();
    // The revision moved during this load. The follow-up starts only after stop(), because
    // _loadImpl returns at once while m_loading is set.
    if (m_reloadAfterLoad && _current()) {
        m_reloadAfterLoad = false;
        detach(_loadStep(self, keep, true));
    }
}

// Walks the notes as the user sees them: server notes in their order with edits applied and
// deletions hidden, then unsent notes at the end. It copies no list, so counting can use it
// cheaply.
template <typename Visit> void NotesController::_visitShown(Visit visit) const {
    // Without deletions or edits the two hash lookups per note are skipped.
    const bool overlaid = !m_deletes.isEmpty() || !m_edits.isEmpty();
    for (const WorkflowNote &note : m_serverNotes) {
        if (!overlaid) {
            visit(note);
            continue;
        }
        if (m_deletes.contains(note.id()))
            continue;
        const auto edited = m_edits.constFind(note.id());
        visit(edited == m_edits.cend() ? note : edited.value());
    }
    if (m_pending.empty())
        return;
    // Each server note can stand for one pending note only. With two identical "ok" notes on their
    // way and one new "ok" in the list, the first is absorbed and the second still shows as
    // pending.
    QSet<QString> used;
    for (const Pending &pending : m_pending) {
        // A failed note is shown as it is, without looking for a match, so it stays there to be
        // retried or discarded.
        if (pending->state == NoteSendState::failed) {
            visit(pending->note);
            continue;
        }
        // The note was delivered and then deleted before a list contained it; without this test
        // its pending entry would bring it back on screen.
        if (pending->server && m_deletes.contains(pending->server->id()))
            continue;
        if (const std::optional<WorkflowNote> match = _matchServer(*pending, used)) {
            used.insert(match->id());
            // The server's note takes over the key the pending one had, so for the view it remains
            // the same row when the id changes.
            m_stableKeys.insert(match->id(), pending->note.id());
            continue;
        }
        visit(pending->server ? *pending->server : pending->note);
    }
}

// Returns a fresh copy on each call. When only counts are needed, shownCounts() avoids building
// it.
std::vector<WorkflowNote> NotesController::notes() const {
    if (m_pending.empty() && m_deletes.isEmpty() && m_edits.isEmpty())
        return m_serverNotes;
    std::vector<WorkflowNote> shown;
    shown.reserve(m_serverNotes.size() + m_pending.size());
    _visitShown([&](const WorkflowNote &note) { shown.push_back(note); });
    return shown;
}

// Finds the server's copy of a pending note. A known server id decides alone; otherwise author,
// text, thread and time must agree.
std::optional<WorkflowNote> NotesController::_matchServer(const PendingSend &pending, const QSet<QString> &used) const {
    const WorkflowNote &local = pending.note;
    const std::optional<DateTime> localTime = m_times.createdAt(local);
    for (const WorkflowNote &note : m_serverNotes) {
        if (used.contains(note.id()))
            continue;
        if (pending.server) {
            if (note.id() == pending.server->id())
                return note;
            continue;
        }
        // knownIds holds the notes that existed when this one was written, so posting the same
        // text twice does not match the new note to the old copy.
        if (pending.knownIds.contains(note.id()) || note.authorUserId() != local.authorUserId() ||
            note.content() != local.content() || nonEmpty(note.parentNoteId()) != nonEmpty(local.parentNoteId()))
            continue;
        const std::optional<DateTime> serverTime = m_times.createdAt(note);
        // If either time is missing or unreadable, the time test is skipped and the other fields
        // decide.
        if (localTime && serverTime) {
            // The difference is in microseconds and the division drops the rest: 9 min 59 s gives
            // 599,000,000 / 60,000,000 = 9 and matches, while exactly 10 minutes gives 10 and does
            // not. The margin allows for clocks that differ.
            const qint64 minutes = std::llabs((*serverTime - *localTime).count()) / 60'000'000LL;
            if (minutes >= 10)
                continue;
        }
        return note;
    }
    return std::nullopt;
}

// Reacts to any change of the workspace. The order of the tests matters: a running refresh and an
// undecided share change are handled first, because clearing the notes at the end would also throw
// away pending notes and waiting deletions.
void NotesController::_workspaceChanged() {
    if (m_disposed || !m_controller)
        return;
    if (_current() && m_controller->refreshing()) {
        // The list stays shown while the workspace refreshes and is loaded again quietly after it.
        m_reloadAfterRefresh = true;
        return;
    }
    if (_current() && _resourceVisible() && _accessChangeHides()) {
        m_reloadAfterRefresh = true;
        // Signals only when the state flips, so repeated changes during the wait cause no repeated
        // redraws.
        if (m_loaded) {
            m_loaded = false;
            _notify();
        }
        return;
    }
    if (_current() && _resourceVisible() && _readable()) {
        // Cleared before the load starts, so one refresh leads to one quiet reload.
        if (m_reloadAfterRefresh) {
            m_reloadAfterRefresh = false;
            if (!m_loading)
                detach(_loadStep(Guard(this), _keep(), true));
        }
        // The notes themselves changed. A running load may have asked too early, so another is
        // queued behind it; a panel that has not loaded yet just remembers the revision.
        const qint64 revision = m_controller->notesRevision();
        if (revision != m_notesRevision) {
            m_notesRevision = revision;
            if (m_loading)
                m_reloadAfterLoad = true;
            else if (m_loaded)
                detach(_loadStep(Guard(this), _keep(), false));
        }
        return;
    }
    // Reached when the session ended, the item left the lists or reading is no longer allowed.
    // Nothing of the item may stay on screen then, the composer text included.
    _clearNotes();
    m_draft.clear();
    m_loaded = false;
    _notify();
}

// Reports the newest creation time among the server's notes as read. Pending notes are left out,
// as their times come from the local clock.
void NotesController::_markShownRead(bool delayed) {
    if (!_current() || !m_loaded)
        return;
    std::optional<DateTime> latest;
    for (const WorkflowNote &note : m_serverNotes) {
        const std::optional<DateTime> time = m_times.createdAt(note);
        if (time && (!latest || time->isAfter(*latest)))
            latest = time;
    }
    // Without a single readable time there is nothing to mark, and the read position stays where
    // it was.
    if (!latest)
        return;
    Guard self(this);
    const DateTime time = *latest;
    // Queued to the event loop, so the sync service is not called from the middle of a load. By
    // the time it runs the panel may be gone or closed, hence the tests inside.
    QMetaObject::invokeMethod(
        this,
        [self, time, delayed] {
            if (!self || !self->_current())
                return;
            if (NotesSyncService *sync = self->m_controller->notesSync())
                sync->markRead(self->m_type, self->m_id, time, delayed ? kReadDelay : Duration::zero());
        },
        Qt::QueuedConnection);
}

// ---- permissions --------------------------------------------------------------------------------

bool NotesController::_ownerFallback() const {
    // Only for servers that offer neither capabilities nor note changes. As soon as one of the two
    // is present, the server's own permissions decide and this answers no.
    if (m_controller->capabilitiesLoaded() || m_controller->notesMutationSupported())
        return false;
    const std::optional<QString> owner = m_controller->notesResourceOwner(m_type, m_id);
    if (owner && m_controller->user() && *owner == m_controller->user()->id())
        return true;
    return m_controller->canCommentNotesLocally(m_type, m_id);
}

// The first matching rule wins. Offline comes before demo, so commenting is off while offline even
// with demo data.
bool NotesController::_commentRule() const {
    if (m_controller->offline())
        return false;
    if (_demo())
        return true;
    // Without a known owner the item can't be tied to any permission, so commenting is refused
    // before the permissions are asked.
    if (!m_controller->notesResourceOwner(m_type, m_id))
        return false;
    if (m_controller->canCommentNotes(m_type, m_id))
        return true;
    return _ownerFallback();
}

// m_commentDenied remembers a 403 from an earlier send. It overrules the local permission data
// until a load succeeds.
bool NotesController::canComment() const {
    if (!_current() || !_resourceVisible() || !m_loaded || m_commentDenied)
        return false;
    return _commentRule();
}

// A send queued before the panel closed still goes out while its session lasts.
bool NotesController::_sendAllowed() const {
    // With the panel open, a send needs everything canComment() asks for, including a loaded list.
    if (!m_disposed)
        return canComment();
    return _sessionAlive() && _resourceVisible() && !m_commentDenied && _commentRule();
}

// Works out the checks for this one note. For a whole list, call checks() once and pass it to the
// other overload, since it copies the uncertain actions each time.
bool NotesController::canReply(const WorkflowNote &note) const { return canReply(note, checks()); }

// Pending notes can't be answered, as the request has to name a parent id the server knows.
bool NotesController::canReply(const WorkflowNote &note, const NoteChecks &checks) const {
    return checks.reply && !notesControllerIsDeleted(note) && !isPendingId(note.id());
}

// Says whether deleting is possible here at all; canDelete then judges the single note.
bool NotesController::_deleteAllowed() const {
    if (!_current() || !_resourceVisible() || !m_loaded || m_controller->offline())
        return false;
    return _demo() || (m_controller->notesMutationSupported() && m_controller->canReadNotes(m_type, m_id)) ||
           _ownerFallback();
}

std::optional<QString> NotesController::_userId() const {
    if (!m_controller || !m_controller->user())
        return std::nullopt;
    return m_controller->user()->id();
}

bool NotesController::canDelete(const WorkflowNote &note) const { return canDelete(note, checks()); }

// Editing builds on this test too, so its rules about author and version hold for both.
bool NotesController::canDelete(const WorkflowNote &note, const NoteChecks &checks) const {
    if (!checks.remove)
        return false;
    // After an edit without a server copy the note's version is a local guess. Deleting with it
    // would name a version the server never gave, so it waits for the next load.
    if (m_deleteDenied.contains(note.id()) || notesControllerIsDeleted(note) || m_unconfirmedEdits.contains(note.id()))
        return false;
    // updatedAt is required because the request sends it as expectedUpdatedAt. Without a signed-in
    // user the comparison with the author fails as a whole.
    return checks.userId && note.authorUserId() == *checks.userId && note.updatedAt() &&
           note.resourceType() == m_type && note.resourceId() == m_id;
}

bool NotesController::editSupported() const { return _demo() || (m_controller && m_controller->notesEditSupported()); }

bool NotesController::canEdit(const WorkflowNote &note) const { return canEdit(note, checks()); }

bool NotesController::canEdit(const WorkflowNote &note, const NoteChecks &checks) const {
    // Whoever can't delete a note can't edit it either; only the tests below are particular to
    // editing.
    if (!checks.edit || !canDelete(note, checks))
        return false;
    const QString &id = note.id();
    // One change per note at a time: a note with an edit or a deletion under way must finish that
    // first.
    if (m_editDenied.contains(id) || m_deletes.contains(id) || m_edits.contains(id) || isPendingId(id))
        return false;
    // A delivered note shown from its pending entry is editable only once a load has brought it
    // into the server's list.
    return m_serverNoteIds.contains(id);
}

// Takes the answers that are the same for every note once, to be used for a whole list. The result
// is a snapshot and must be taken again after the state changes.
NotesController::NoteChecks NotesController::checks() const {
    NoteChecks checks;
    checks.review = needsReview();
    checks.reply = !checks.review && canComment();
    checks.remove = _deleteAllowed();
    checks.edit = editSupported();
    checks.userId = _userId();
    _readNewRule(checks);
    return checks;
}

// Applies to the plain text of the body, not to its HTML. QString counts UTF-16 units, so most
// emoji take two of them.
int NotesController::maxTextLength() const {
    return _demo() || (m_controller && m_controller->notesRichSupported()) ? 2000 : 500;
}

// ---- new notes ----------------------------------------------------------------------------------

void NotesController::_readNewRule(NoteChecks &checks) const {
    // Stays false until the first load has captured the last-read time; before that every note
    // could look new.
    checks.counts = false;
    if (!m_captured || !m_controller)
        return;
    NotesSyncService *sync = m_controller->notesSync();
    NoteSummaryStore *summary = sync ? sync->summary() : nullptr;
    // With only counts at hand the summary gives no basis for marking single notes, so none is
    // marked new.
    if (summary && summary->countsOnly())
        return;
    checks.counts = true;
    checks.countOwnAgentNotes = sync ? sync->countOwnAgentNotes() : true;
    if (summary)
        checks.since = summary->since();
}

// Compares with the last-read time from when the panel opened, so a note stays marked as new even
// after it has been reported as read.
bool NotesController::isNew(const WorkflowNote &note, const NoteChecks &checks) const {
    return checks.counts && noteCountsAsNew(note, m_times.createdAt(note), checks.countOwnAgentNotes,
                                            m_lastReadAtOnOpen, checks.userId, checks.since);
}

// Counts what the list shows, pending and failed notes included. Tombstones are left out of both
// numbers, so fresh is at most live.
NotesController::ShownCounts NotesController::shownCounts() const {
    const NoteChecks checks = this->checks();
    ShownCounts counts;
    _visitShown([&](const WorkflowNote &note) {
        if (notesControllerIsDeleted(note))
            return;
        ++counts.live;
        counts.fresh += isNew(note, checks) ? 1 : 0;
    });
    return counts;
}

// ---- review -------------------------------------------------------------------------------------

bool NotesController::needsReview() const {
    // True while a write for this item has an unknown result. Creating, replying, retrying,
    // editing and deleting are all refused until that is settled, since a further write could
    // double or overwrite the first.
    if (!m_controller)
        return false;
    const QString key = _actionKey();
    const std::vector<PendingOperation> actions = m_controller->uncertainActions();
    return std::any_of(actions.begin(), actions.end(), [&](const PendingOperation &op) { return op.resourceId() == key; });
}

bool NotesController::reviewReady() const {
    return needsReview() && m_controller->notesReviewReady(m_type, m_id);
}

// Settles the one write with an unknown result. The list must have been loaded, so the user has
// seen the present state before deciding.
QCoro::Task<bool> NotesController::resolveAction() {
    if (!reviewReady() || !_current() || !m_loaded)
        co_return false;
    const QString key = _actionKey();
    std::vector<QString> ids;
    for (const PendingOperation &op : m_controller->uncertainActions())
        if (op.resourceId() == key)
            ids.push_back(op.id());
    // With two open actions it is unclear which one the user means, so nothing is resolved; with
    // none there is nothing to do.
    if (ids.size() != 1)
        co_return false;
    Guard self(this);
    Keep keep = _keep();
    auto resolve = m_controller->resolveUncertainAction(ids.front());
    const bool resolved = co_await std::move(resolve);
    // The panel may have closed during the wait. The result still goes to the caller, only the
    // signal is skipped.
    if (self && _current())
        _notify();
    co_return resolved;
}

// ---- sending ------------------------------------------------------------------------------------

WorkflowNote NotesController::_localNote(const NoteBody &body, const std::optional<QString> &parent,
                                         const std::optional<QString> &parentAuthor) {
    // Builds the note shown until the server answers. A signed-in user is required; canComment()
    // or canReply() is tested before this is called.
    const ZidurezUser &user = *m_controller->user();
    WorkflowNote::Fields fields;
    // The serial goes up before use, so ids run "pending-1", "pending-2" and so on and stay unique
    // within this controller.
    fields.id = QStringLiteral("pending-%1").arg(++m_pendingSerial);
    fields.ownerId = m_controller->notesResourceOwner(m_type, m_id).value_or(user.id());
    fields.authorUserId = user.id();
    fields.resourceType = m_type;
    fields.resourceId = m_id;
    fields.content = body.text;
    fields.contentHtml = body.html;
    // Taken from the controller's clock in UTC; _matchServer later compares it with the server's
    // creation time.
    fields.createdAt = m_controller->clock().nowUtc().toIso8601String();
    fields.authorName = user.name();
    fields.authorEmail = user.email();
    fields.originKind = QStringLiteral("human");
    fields.parentNoteId = parent;
    fields.parentAuthorUserId = parentAuthor;
    return WorkflowNote(std::move(fields));
}

// Records the previews as they are now, so a failed send can put them back. It therefore has to
// run before _showPreviews replaces them.
NotesController::Pending NotesController::_newPending(const WorkflowNote &note, const QString &text) {
    auto pending = std::make_shared<PendingSend>(PendingSend{note, text, {}, {}, {}, {}});
    // Notes already in the list can't be the server's copy of this one, so their ids are set aside
    // for _matchServer.
    for (const WorkflowNote &known : m_serverNotes)
        pending->knownIds.insert(known.id());
    if (m_type == QLatin1String("group"))
        pending->groupLastBefore = m_controller->lastNoteForGroup(m_id);
    pending->flowEntryBefore = m_controller->workflowEntry(m_type, m_id);
    pending->latestBefore = m_controller->latestNote(m_type, m_id);
    return pending;
}

void NotesController::_showPreviews(const Pending &pending) {
    if (m_type == QLatin1String("group"))
        m_controller->setGroupLastNote(m_id, pending->note);
    m_controller->setWorkflowNotePreview(pending->note, true);
}

// Posts the composer text as a root note. The composer empties and the note appears before
// anything is sent; a refusal returns false and leaves the draft untouched.
QCoro::Task<bool> NotesController::create() {
    const NoteBody body = noteBodyFromDraft(m_draft);
    // A draft error blocks posting until the draft is saved again, which clears it. The length
    // limit is tested on the converted text, as that is what gets sent.
    if (!canComment() || needsReview() || m_draftError || body.text.trimmed().isEmpty() ||
        body.text.size() > maxTextLength())
        co_return false;
    // Clearing m_draft below does not advance the revision, so any later difference means the user
    // has typed again.
    const qint64 revision = m_draftRevision;
    // The raw text is kept next to the converted body: it is what the draft store holds, and what
    // returns to the composer if the send is refused.
    const QString raw = m_draft;
    Pending pending = _newPending(_localNote(body, std::nullopt, std::nullopt), raw);
    m_pending.push_back(pending);
    m_draft.clear();
    m_error.reset();
    ++m_inFlight;
    m_sending = true;
    _showPreviews(pending);
    _notify();
    // The last argument makes _send compare the stored draft with this text before posting.
    auto send = _enqueueSend(pending, revision, true);
    co_return co_await std::move(send);
}

// Sends an answer without touching the composer draft. The target's state and the text are checked
// before anything is shown.
QCoro::Task<bool> NotesController::reply(WorkflowNote target, QString text) {
    const NoteBody body = noteBodyFromDraft(text);
    if (!canReply(target) || body.text.trimmed().isEmpty() || body.text.size() > maxTextLength())
        co_return false;
    // Threads are flat: a reply to a reply joins the thread's root.
    const QString rootId = nonEmpty(target.parentNoteId()).value_or(target.id());
    // If the thread's root is not in the list, the author of the answered note is used. Answering
    // B, whose parent is A, gives parent A and A's author when A is loaded.
    QString rootAuthor = target.authorUserId();
    for (const WorkflowNote &note : m_serverNotes) {
        if (note.id() == rootId) {
            rootAuthor = note.authorUserId();
            break;
        }
    }
    // The empty text marks a note without a stored draft, so later steps have nothing to compare
    // or put back.
    Pending pending = _newPending(_localNote(body, rootId, rootAuthor), QString());
    m_pending.push_back(pending);
    m_error.reset();
    ++m_inFlight;
    m_sending = true;
    _showPreviews(pending);
    _notify();
    auto send = _enqueueSend(pending, m_draftRevision, false);
    co_return co_await std::move(send);
}

// Sends a failed note again through the same entry. Its knownIds remain those of the first
// attempt, so a copy the server stored back then can still be matched.
QCoro::Task<bool> NotesController::retry(WorkflowNote note) {
    Pending pending = _pendingFor(note);
    if (!pending || pending->state != NoteSendState::failed || needsReview())
        co_return false;
    if (!canComment()) {
        // The note stays failed; its line says why this attempt did not go out.
        pending->error = _refusalReason();
        _notify();
        co_return false;
    }
    pending->state = NoteSendState::sending;
    pending->error.reset();
    m_error.reset();
    ++m_inFlight;
    m_sending = true;
    _showPreviews(pending);
    _notify();
    // The stored draft is not compared again: the composer may hold other text by now, which must
    // not stop this note.
    auto send = _enqueueSend(pending, m_draftRevision, false);
    co_return co_await std::move(send);
}

QCoro::Task<bool> NotesController::_enqueueSend(Pending pending, qint64 revision, bool checkDraft) {
    Guard guard(this);
    Keep keep = _keep();
    // Edits and deletions use the same chain, so writes go out in the order they were made. The
    // captured keep holds the controller while the step waits, even if the panel closes.
    auto step = m_writeChain.run([guard, keep, pending, revision, checkDraft] {
        return _sendStep(guard, keep, pending, revision, checkDraft);
    });
    co_return co_await std::move(step);
}

QCoro::Task<bool> NotesController::_sendStep(Guard guard, Keep /*keep: holds the controller while the step runs*/, Pending pending, qint64 revision, bool checkDraft) {
    if (!guard)
        co_return false;
    auto send = guard->_send(std::move(pending), revision, checkDraft);
    co_return co_await std::move(send);
}

// Sends one note in stages: check the stored draft, check permission again, post, record the
// result, then remove the draft. A failure before the last stage leaves the note's text available
// to the user unless the item itself is gone.
QCoro::Task<bool> NotesController::_send(Pending pending, qint64 revision, bool checkDraft) {
    Guard self(this);
    Keep keep = _keep();
    const auto finish = [this](bool result) {
        // Several sends can be queued, so the sending state ends only when the last one is done.
        // Exits with a living controller go through here to keep the count right.
        if (--m_inFlight <= 0) {
            m_inFlight = 0;
            m_sending = false;
        }
        if (_current())
            _notify();
        return result;
    };
    // The session, not the panel: a note queued before the panel closed is still sent.
    if (!_sessionAlive())
        co_return finish(false);
    const bool isReplyNote = nonEmpty(pending->note.parentNoteId()).has_value();
    std::exception_ptr failure;
    std::optional<WorkflowNote> parsed;
    try {
        // Posting removes the stored draft afterwards, so it must first be certain that the draft
        // on disk is the text being posted.
        if (checkDraft) {
            auto read = _serial([guard = self, keep] { return _readDraftStep(guard, keep); });
            const QString stored = co_await std::move(read);
            if (!self)
                co_return false;
            // The store holds something else although the user has typed nothing since, so the
            // draft was not saved. The note is withdrawn and its text goes back into an empty
            // composer. If the revision moved, newer typing explains the difference and the send
            // goes on.
            if (stored != pending->text && m_draftRevision == revision) {
                m_draftError = tr("Save the draft before posting.");
                _dropPending(pending, true);
                co_return finish(false);
            }
        }
        // The note may have waited in the queue for some time, so permission is tested now and not
        // only when it was written.
        if (!_sessionAlive() || !_sendAllowed()) {
            _refuseBeforeSending(pending);
            co_return finish(false);
        }
        const WorkflowNote &local = pending->note;
        if (_demo()) {
            parsed = m_controller->repository().fixtureRepository()->addFixtureNote(
                m_type, m_id, local.content(), local.contentHtml(), nonEmpty(local.parentNoteId()));
        } else {
            Json body = {{"resourceType", m_type}, {"resourceId", m_id}, {"content", local.content()}};
            // Formatting is sent only to servers that accept it; others get the plain text alone.
            if (local.isRich() && m_controller->notesRichSupported())
                body["contentHtml"] = *local.contentHtml();
            if (nonEmpty(local.parentNoteId()))
                body["replyToNoteId"] = *local.parentNoteId();
            const std::optional<QString> owner = m_controller->notesResourceOwner(m_type, m_id);
            // The owner goes along with the recorded action, as JSON null when it is unknown.
            Json receipt = {{"ownerId", owner ? Json(*owner) : Json()}};
            auto action = m_controller->performGuardedAction(_actionKey(), QStringLiteral("/api/notes"),
                                                             std::move(body), QStringLiteral("POST"),
                                                             std::move(receipt));
            const Json value = co_await std::move(action);
            if (!self)
                co_return false;
            parsed = _parseCreated(value);
        }
        if (!_sessionAlive())
            co_return finish(false);
        // Clearing the notes during the request also removes this entry. Its previews and state
        // are then left alone.
        if (std::find(m_pending.begin(), m_pending.end(), pending) != m_pending.end()) {
            pending->delivered = true;
            pending->server = parsed;
            // Without a readable server copy the note still counts as delivered and keeps showing
            // its local version; the quiet load at the end fetches the real one.
            if (parsed) {
                m_stableKeys.insert(parsed->id(), pending->note.id());
                m_controller->setWorkflowNotePreview(*parsed, true);
                if (NotesSyncService *sync = m_controller->notesSync())
                    sync->noteCreated(*parsed);
            }
            if (_demo())
                m_controller->invalidateNoteSummary();
            if (m_type == QLatin1String("group")) {
                // The group preview is replaced only if it still shows this note, so a newer note
                // that arrived meanwhile stays.
                const std::optional<WorkflowNote> last = m_controller->lastNoteForGroup(m_id);
                if (last && last->id() == pending->note.id())
                    m_controller->setGroupLastNote(m_id, parsed ? *parsed : pending->note);
            }
        }
        _notify();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    // A 404 means the item is gone and takes the whole list with it. Other failures keep the note
    // in the list as failed, and a 403 also closes commenting until a load succeeds.
    if (failure) {
        if (_current()) {
            const std::optional<int> status = statusOf(failure);
            if (status == 403)
                m_commentDenied = true;
            if (status == 404) {
                _clearNotes();
                m_draft.clear();
                m_loaded = false;
                m_error = zidurezMessage(failure);
            } else if (std::find(m_pending.begin(), m_pending.end(), pending) != m_pending.end()) {
                pending->state = NoteSendState::failed;
                pending->error = zidurezMessage(failure).value_or(tr("Couldn't create the note."));
                _revertGroupNote(*pending);
            }
        }
        co_return finish(false);
    }
    // Replies are never saved as drafts, so only root notes have one to remove.
    if (!isReplyNote) {
        auto clean = _serial([guard = self, keep, text = pending->text, revision] {
            return _cleanupAfterPostStep(guard, keep, text, revision);
        });
        // The note is already posted at this point. A failed cleanup therefore sets only the draft
        // error and does not turn the send into a failure.
        std::exception_ptr cleanFailure;
        try {
            co_await std::move(clean);
        } catch (...) {
            cleanFailure = std::current_exception();
        }
        if (!self)
            co_return false;
        if (cleanFailure && _current())
            m_draftError = tr("The note was posted, but the local draft is still there.");
    }
    // Without updatedAt the note can be neither edited nor deleted, so a quiet load fetches the
    // full version.
    if (_current() && (!parsed || !parsed->updatedAt()))
        detach(_loadStep(self, keep, true));
    co_return finish(_current());
}

// Accepts the note itself or an object that wraps it under "note". An unreadable answer, or a note
// of another item, gives no value instead of an error, because the server has accepted the write
// either way.
std::optional<WorkflowNote> NotesController::_parseCreated(const Json &value) const {
    const Json *map = &value;
    if (value.is_object()) {
        if (const Json *inner = jsonread::find(value, "note"); inner && inner->is_object())
            map = inner;
    }
    if (!map->is_object())
        return std::nullopt;
    try {
        WorkflowNote note = WorkflowNote::fromJson(*map);
        if (note.resourceType() != m_type || note.resourceId() != m_id)
            return std::nullopt;
        return note;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// Takes a note off the list and undoes its previews. The text returns only to an empty composer,
// so newer typing is not overwritten.
void NotesController::_dropPending(const Pending &pending, bool restoreDraft) {
    const auto it = std::find(m_pending.begin(), m_pending.end(), pending);
    if (it != m_pending.end()) {
        m_pending.erase(it);
        _revertGroupNote(*pending);
    }
    if (restoreDraft && m_draft.isEmpty())
        m_draft = pending->text;
}

// A note refused before it went out keeps its text. A root note goes back into an empty composer;
// a reply has no draft to go back to, and a composer holding newer text must not lose it, so the
// note stays in the list as failed, to be retried or discarded.
void NotesController::_refuseBeforeSending(const Pending &pending) {
    const bool isReplyNote = nonEmpty(pending->note.parentNoteId()).has_value();
    if (!isReplyNote && m_draft.isEmpty()) {
        _dropPending(pending, true);
        return;
    }
    // The entry was cleared in the meantime, so there is no line left to show the refusal on.
    if (std::find(m_pending.begin(), m_pending.end(), pending) == m_pending.end())
        return;
    pending->state = NoteSendState::failed;
    pending->error = _refusalReason();
    _revertGroupNote(*pending);
}

QString NotesController::_refusalReason() const {
    if (m_controller && m_controller->offline())
        return tr("You're offline: the note wasn't sent.");
    return tr("The note wasn't sent: you can't comment here right now.");
}

// Undoes what _showPreviews did for the group, the workflow entry and the latest note. The pending
// id goes along so that previews which have moved on to another note can be told apart.
void NotesController::_revertGroupNote(const PendingSend &pending) {
    if (!m_controller)
        return;
    if (m_type == QLatin1String("group")) {
        const std::optional<WorkflowNote> last = m_controller->lastNoteForGroup(m_id);
        if (last && last->id() == pending.note.id())
            m_controller->setGroupLastNote(m_id, pending.groupLastBefore);
    }
    if (pending.flowEntryBefore)
        m_controller->restoreWorkflowNotePreview(*pending.flowEntryBefore, pending.note.createdAt());
    m_controller->revertLatestNote(m_type, m_id, pending.note.id(), pending.latestBefore);
}

// Looks under both ids, because a delivered note is shown under its server id while its entry
// still carries the pending one.
NotesController::Pending NotesController::_pendingFor(const WorkflowNote &note) const {
    for (const Pending &pending : m_pending) {
        if (pending->note.id() == note.id() || (pending->server && pending->server->id() == note.id()))
            return pending;
    }
    return nullptr;
}

// Only failed notes can be discarded; one still on its way might reach the server regardless.
void NotesController::discard(const WorkflowNote &note) {
    Pending pending = _pendingFor(note);
    if (!pending || pending->state != NoteSendState::failed)
        return;
    _dropPending(pending, false);
    _notify();
    // The stored draft may still hold the discarded text and would come back at the next load.
    // Errors are dropped, as the note has already left the screen.
    detach(_serial([guard = Guard(this), keep = _keep(), text = pending->text] {
               return _cleanupAfterDiscardStep(guard, keep, text);
           }),
           [](std::exception_ptr) {});
}

// A note without an entry came from the server and counts as sent. Failure is tested first, then
// delivery.
NoteSendState NotesController::sendState(const WorkflowNote &note) const {
    const Pending pending = _pendingFor(note);
    if (!pending)
        return NoteSendState::sent;
    if (pending->state == NoteSendState::failed)
        return NoteSendState::failed;
    return pending->delivered ? NoteSendState::sent : NoteSendState::sending;
}

std::optional<QString> NotesController::sendError(const WorkflowNote &note) const {
    const Pending pending = _pendingFor(note);
    return pending ? pending->error : std::nullopt;
}

// Notes that were sent from here keep their pending id as key; all others use their own id.
QString NotesController::noteKey(const WorkflowNote &note) const { return m_stableKeys.value(note.id(), note.id()); }

// ---- drafts -------------------------------------------------------------------------------------

QCoro::Task<Json> NotesController::_drafts() {
    // Reads the drafts of all items. Callers run it inside _serial together with the write that
    // follows, so no other panel changes the object in between.
    if (!_sessionAlive())
        throw StateError(QStringLiteral("session changed"));
    std::shared_ptr<WorkspaceStore> store = m_controller->workspaceStore();
    const std::optional<QUrl> origin = m_controller->workspaceOrigin();
    // Without a store only demo mode has drafts, kept in memory by the fixture. With a real server
    // this is an error and not an empty result, so the user learns that drafts are not being kept.
    if (!store || !origin) {
        FixtureZidurezRepository *fixture = m_controller->repository().fixtureRepository();
        if (m_controller->repository().apiClient() || !fixture)
            throw StateError(QStringLiteral("no local store"));
        Json drafts = Json::object();
        const QHash<QString, QString> &kept = fixture->fixtureNoteDrafts();
        for (auto it = kept.cbegin(); it != kept.cend(); ++it)
            drafts[toStdString(it.key())] = toStdString(it.value());
        co_return drafts;
    }
    Guard self(this);
    Keep keep = _keep();
    // The scope joins origin and user id, so accounts on one device do not see each other's
    // drafts.
    auto read = store->read(WorkspaceScope{*origin, m_controller->user()->id()}, kDraftsSlot);
    const std::optional<Json> stored = co_await std::move(read);
    if (!self || !_sessionAlive())
        throw StateError(QStringLiteral("session changed"));
    // Nothing saved yet reads as an empty object, from which the first draft can be written.
    if (!stored || !stored->is_object())
        co_return Json::object();
    const Json *drafts = jsonread::find(*stored, "drafts");
    if (!drafts)
        co_return Json::object();
    if (!drafts->is_object())
        throw FormatError(QStringLiteral("Borradores inválidos"));
    co_return *drafts;
}

QCoro::Task<> NotesController::_writeDrafts(Json drafts) {
    // Replaces the whole slot. The caller must pass the complete object it has just read, or the
    // drafts of other items are lost.
    if (!_sessionAlive())
        throw StateError(QStringLiteral("session changed"));
    std::shared_ptr<WorkspaceStore> store = m_controller->workspaceStore();
    const std::optional<QUrl> origin = m_controller->workspaceOrigin();
    if (!store || !origin) {
        FixtureZidurezRepository *fixture = m_controller->repository().fixtureRepository();
        if (m_controller->repository().apiClient() || !fixture)
            throw StateError(QStringLiteral("no local store"));
        QHash<QString, QString> kept;
        // All entries are converted before the fixture's map is replaced, so one bad value leaves
        // the old drafts in place.
        for (auto it = drafts.begin(); it != drafts.end(); ++it) {
            if (!it.value().is_string())
                throw FormatError(QStringLiteral("Borradores inválidos"));
            kept.insert(toQString(it.key()), jsonread::toText(it.value()));
        }
        fixture->fixtureNoteDrafts() = std::move(kept);
        co_return;
    }
    Guard self(this);
    Keep keep = _keep();
    auto write = store->writeAtomic(WorkspaceScope{*origin, m_controller->user()->id()}, kDraftsSlot,
                                    Json{{"drafts", std::move(drafts)}});
    co_await std::move(write);
    // The write itself has finished by now; the error only keeps the caller from going on under a
    // different session.
    if (!self || !_sessionAlive())
        throw StateError(QStringLiteral("session changed"));
}

// Takes the text over at once and then stores it. False means it was not stored, though the
// composer keeps the text either way.
QCoro::Task<bool> NotesController::saveDraft(QString text) {
    if (!_current() || !_resourceVisible() || !m_loaded)
        co_return false;
    // Advanced before the first wait, so a running load or send can tell that the user has typed
    // since it started.
    ++m_draftRevision;
    m_draft = text;
    m_draftError.reset();
    _notify();
    Guard self(this);
    Keep keep = _keep();
    auto step = _serial([guard = self, keep, text] { return _saveDraftStep(guard, keep, text); });
    bool saved = false;
    bool failed = false;
    try {
        saved = co_await std::move(step);
    } catch (...) {
        // Caught here so that a full or missing store shows up as a draft error and does not reach
        // the caller as an exception.
        failed = true;
    }
    if (failed && self && _current()) {
        m_draftError = tr("Couldn't save the local draft.");
        _notify();
    }
    co_return saved;
}

// Reads, changes one key and writes within one step of the draft chain. An emptied composer is
// stored as an empty string, not removed.
QCoro::Task<bool> NotesController::_saveDraftStep(Guard guard, Keep /*keep: holds the controller while the step runs*/, QString text) {
    if (!guard)
        co_return false;
    auto read = guard->_drafts();
    Json drafts = co_await std::move(read);
    if (!guard || !guard->_current())
        co_return false;
    drafts[toStdString(guard->_key())] = toStdString(text);
    auto write = guard->_writeDrafts(std::move(drafts));
    co_await std::move(write);
    co_return true;
}

// Gives an empty string when no draft exists, while a failed read throws. The callers treat these
// two cases differently.
QCoro::Task<QString> NotesController::_readDraftStep(Guard guard, Keep /*keep: holds the controller while the step runs*/) {
    if (!guard)
        throw StateError(QStringLiteral("gone"));
    auto read = guard->_drafts();
    const Json drafts = co_await std::move(read);
    if (!guard)
        throw StateError(QStringLiteral("gone"));
    const Json *value = jsonread::find(drafts, toStdString(guard->_key()));
    if (!value)
        co_return QString();
    if (!value->is_string())
        throw FormatError(QStringLiteral("Borrador inválido"));
    co_return jsonread::toText(*value);
}

// Puts the stored draft into the composer after a load, unless the user typed meanwhile.
QCoro::Task<> NotesController::_restoreDraft(qint64 revision) {
    Guard self(this);
    Keep keep = _keep();
    auto read = _serial([guard = self, keep] { return _readDraftStep(guard, keep); });
    std::optional<QString> stored;
    try {
        stored = co_await std::move(read);
    } catch (...) {
        // No value stands for "could not be read", as opposed to an empty draft, which is a valid
        // result.
        stored.reset();
    }
    if (!self)
        co_return;
    if (!stored) {
        // Without the local store no draft can ever be read: the text says why and how to mend it.
        const bool noStore = m_controller && !m_controller->workspaceStore() && m_controller->repository().apiClient();
        m_draftError = noStore ? m_controller->storageUnavailableText() : tr("Couldn't read the local draft.");
        co_return;
    }
    // A stored text that belongs to a note still on its way is not put back into the composer.
    const bool matched = std::any_of(m_pending.begin(), m_pending.end(),
                                     [&](const Pending &pending) { return pending->text == *stored; });
    // The revision was taken when the load began; if it moved on, the text in the composer is
    // newer than the stored one.
    if (!_current() || !_resourceVisible() || m_draftRevision != revision)
        co_return;
    // Replies carry an empty text, so an empty stored draft can count as matched while one is
    // pending. The second branch still clears the composer then.
    if (!matched)
        m_draft = *stored;
    else if (stored->isEmpty())
        m_draft.clear();
}

// Removes the draft of a posted note from the store, and from the composer if nothing was typed
// since.
QCoro::Task<> NotesController::_cleanupAfterPostStep(Guard guard, Keep /*keep: holds the controller while the step runs*/, QString text, qint64 revision) {
    if (!guard)
        co_return;
    auto read = guard->_drafts();
    Json drafts = co_await std::move(read);
    if (!guard)
        co_return;
    const std::string key = toStdString(guard->_key());
    const Json *value = jsonread::find(drafts, key);
    // If the store holds other text, the user has saved a new draft after posting, and that one
    // must stay.
    const bool same = value && value->is_string() && jsonread::toText(*value) == text;
    if (!same || !guard->_sessionAlive())
        co_return;
    // Compared before and again after the write, since the user can start typing while the write
    // is running.
    const bool untouched = guard->m_draftRevision == revision;
    drafts.erase(key);
    auto write = guard->_writeDrafts(std::move(drafts));
    co_await std::move(write);
    if (guard && untouched && guard->m_draftRevision == revision)
        guard->m_draft.clear();
}

QCoro::Task<> NotesController::_cleanupAfterDiscardStep(Guard guard, Keep /*keep: holds the controller while the step runs*/, QString text) {
    if (!guard)
        co_return;
    auto read = guard->_drafts();
    Json drafts = co_await std::move(read);
    // A composer with text in it means a new draft is in use, so the stored one is left to it.
    if (!guard || !guard->_current() || !guard->m_draft.isEmpty())
        co_return;
    const std::string key = toStdString(guard->_key());
    const Json *value = jsonread::find(drafts, key);
    if (!value || !value->is_string() || jsonread::toText(*value) != text)
        co_return;
    drafts.erase(key);
    auto write = guard->_writeDrafts(std::move(drafts));
    co_await std::move(write);
}

// ---- edits --------------------------------------------------------------------------------------

QCoro::Task<bool> NotesController::edit(WorkflowNote note, QString text) {
    const NoteBody body = noteBodyFromDraft(text);
    if (!canEdit(note) || needsReview() || body.text.trimmed().isEmpty() || body.text.size() > maxTextLength())
        co_return false;
    // Saving without a change sends nothing and leaves the note without an "edited" time.
    if (body.text == note.content() && body.html == note.contentHtml())
        co_return false;
    WorkflowNote::Changes changes;
    changes.content = std::optional<QString>(body.text);
    // The outer optional says that the field changes, the inner one holds the value. An inner
    // empty value removes earlier formatting when the new text is plain.
    changes.contentHtml = std::optional<std::optional<QString>>(body.html);
    changes.editedAt = std::optional<QString>(m_controller->clock().nowUtc().toIso8601String());
    const WorkflowNote copy = note.copyWith(changes);
    m_edits.insert(note.id(), copy);
    m_error.reset();
    _swapPreview(note, copy);
    _notify();
    Guard guard(this);
    Keep keep = _keep();
    // The unedited note goes along for two reasons: it names the version the server should still
    // have, and it is what comes back if the edit fails.
    auto step = m_writeChain.run([guard, keep, note, copy] { return _sendEditStep(guard, keep, note, copy); });
    co_return co_await std::move(step);
}

QCoro::Task<bool> NotesController::_sendEditStep(Guard guard, Keep /*keep: holds the controller while the step runs*/, WorkflowNote before, WorkflowNote edited) {
    if (!guard)
        co_return false;
    auto send = guard->_sendEdit(std::move(before), std::move(edited));
    co_return co_await std::move(send);
}

// Sends one edit and settles the overlay: the server's copy takes its place on success, the
// earlier note on failure.
QCoro::Task<bool> NotesController::_sendEdit(WorkflowNote before, WorkflowNote edited) {
    const QString id = before.id();
    if (!_sessionAlive()) {
        m_edits.remove(id);
        co_return false;
    }
    Guard self(this);
    Keep keep = _keep();
    std::exception_ptr failure;
    std::optional<WorkflowNote> saved;
    try {
        if (_demo()) {
            saved = m_controller->repository().fixtureRepository()->updateFixtureNote(id, edited.content(),
                                                                                       edited.contentHtml());
        } else {
            Json body = {{"content", edited.content()}};
            if (edited.isRich() && m_controller->notesRichSupported())
                body["contentHtml"] = *edited.contentHtml();
            // Names the version the edit is based on, so a change made elsewhere can be answered
            // with a conflict instead of being overwritten.
            if (before.updatedAt())
                body["expectedUpdatedAt"] = *before.updatedAt();
            auto action = m_controller->performGuardedAction(_actionKey(), QStringLiteral("/api/notes/") +
                                                                               encodedComponent(id),
                                                             std::move(body), QStringLiteral("PATCH"));
            const Json value = co_await std::move(action);
            if (!self)
                co_return false;
            saved = _parseCreated(value);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    // From here m_serverNotes alone decides what is shown. On failure it still holds the old note,
    // so removing the overlay is the rollback.
    m_edits.remove(id);
    if (failure) {
        _swapPreview(edited, before);
        const std::optional<int> status = statusOf(failure);
        // Remembered per note, so the edit action is not offered again for this one.
        if (status == 403)
            m_editDenied.insert(id);
        // The note no longer exists on the server, so it leaves the list as well.
        if (status == 404) {
            std::vector<WorkflowNote> kept = m_serverNotes;
            std::erase_if(kept, [&](const WorkflowNote &note) { return note.id() == id; });
            _setServerNotes(std::move(kept));
        }
        m_error = editErrorMessage(failure, before);
        _notify();
        co_return false;
    }
    // An answer without a readable note, or with another note's id, does not count as the server's
    // copy.
    const bool confirmed = saved && saved->id() == id;
    if (!confirmed) {
        // Accepted, but without the server's copy: the version the next edit or deletion must name
        // is unknown until it is loaded.
        WorkflowNote::Changes changes;
        // The local edit time fills updatedAt for display only; m_unconfirmedEdits blocks further
        // edits and deletion until a load brings the real version.
        changes.updatedAt = std::optional<QString>(edited.editedAt());
        saved = edited.copyWith(changes);
        m_unconfirmedEdits.insert(id);
    }
    // Replaces the note in place. The id stays the same, so m_serverNoteIds needs no update.
    for (WorkflowNote &note : m_serverNotes)
        if (note.id() == id)
            note = *saved;
    _swapPreview(edited, *saved);
    _notify();
    if (!confirmed && _current())
        detach(_loadStep(self, keep, true));
    co_return true;
}

// Exchanges one version of a note for another in the previews. The group preview changes only if
// it shows this note.
void NotesController::_swapPreview(const WorkflowNote &from, const std::optional<WorkflowNote> &to) {
    if (!m_controller)
        return;
    m_controller->replaceLatestNote(m_type, m_id, from, to);
    if (m_type == QLatin1String("group")) {
        const std::optional<WorkflowNote> last = m_controller->lastNoteForGroup(m_id);
        if (last && last->id() == from.id())
            m_controller->setGroupLastNote(m_id, to);
    }
}

// The order counts: the 403 for AI notes must come before the general one. An unknown outcome and
// a 401 keep the exception's own text, because advice to try again would be wrong there.
QString NotesController::editErrorMessage(std::exception_ptr error, const WorkflowNote &note) {
    const std::optional<QString> message = zidurezMessage(error);
    if (!message)
        return tr("Couldn't edit the note.");
    const std::optional<int> status = statusOf(error);
    if (status == 403 && note.originKind() == QLatin1String("agent"))
        return tr("You can't edit this AI note. Only the account the AI connected with can change it.");
    if (status == 403)
        return tr("Only the author of the note can edit it.");
    if (status == 404)
        return tr("This note no longer exists.");
    if (status == 409)
        return tr("The note changed on another device. Check the current text and try again.");
    if (outcomeOpen(error) || status == 401)
        return *message;
    return tr("Couldn't edit the note. Try again.");
}

// Has no case for 404, since _sendDelete takes a note that is already gone as deleted.
QString NotesController::deleteErrorMessage(std::exception_ptr error, const WorkflowNote &note) {
    const std::optional<QString> message = zidurezMessage(error);
    if (!message)
        return tr("Couldn't delete the note.");
    const std::optional<int> status = statusOf(error);
    if (status == 403 && note.originKind() == QLatin1String("agent"))
        return tr("You can't delete this AI note. Only the account the AI connected with can delete it.");
    if (status == 403)
        return tr("Only the author of the note can delete it.");
    if (outcomeOpen(error) || status == 409 || status == 401)
        return *message;
    return tr("Couldn't delete the note. Try again.");
}

// ---- deletions ----------------------------------------------------------------------------------

bool NotesController::deleteLater(const WorkflowNote &note) {
    if (!canDelete(note) || needsReview() || m_deletes.contains(note.id()))
        return false;
    // The previews are saved in the record before _showLatestAfterRemoval changes them; undoing
    // needs the earlier state.
    auto record = std::make_shared<PendingDelete>(PendingDelete{note, {}, {}, nullptr, false, false});
    record->flowEntry = m_controller->workflowEntry(m_type, m_id);
    if (m_type == QLatin1String("group"))
        record->groupLastBefore = m_controller->lastNoteForGroup(m_id);
    // Has to be in m_deletes before the next latest note is looked for, so that notes() already
    // leaves this one out.
    m_deletes.insert(note.id(), record);
    m_error.reset();
    record->wasLatest = _showLatestAfterRemoval(note);
    _countDeletion(note, true);
    _startUndoWindow(record, kUndoWindow);
    _notify();
    return true;
}

// Starts or restarts the countdown. The new timer takes the place of any earlier one in the
// record.
void NotesController::_startUndoWindow(const Delete &record, Duration length) {
    Guard self(this);
    // The record owns the timer, so a strong reference in the callback would form a circle and
    // keep both alive.
    std::weak_ptr<PendingDelete> weak = record;
    record->timer = m_controller->clock().singleShot(length, [self, weak] {
        const Delete held = weak.lock();
        if (self && held)
            detach(self->_commitDelete(held), [](std::exception_ptr) {});
    });
}

// Pauses the countdown while the note stays hidden. Without resumeDelete the deletion then waits
// until it is undone, cleared or sent by dispose().
bool NotesController::holdDelete(const QString &noteId) {
    const Delete record = m_deletes.value(noteId);
    if (!record || record->committing)
        return false;
    record->timer.reset();
    return true;
}

// Continues with the time the caller says is left; the record itself does not keep track of it.
bool NotesController::resumeDelete(const QString &noteId, Duration left) {
    const Delete record = m_deletes.value(noteId);
    if (!record || record->committing || !m_controller)
        return false;
    _startUndoWindow(record, left);
    return true;
}

// Picks the note the previews should show instead. Failed notes are passed over, as they do not
// exist for anyone else.
bool NotesController::_showLatestAfterRemoval(const WorkflowNote &note) {
    std::optional<WorkflowNote> latest;
    for (const WorkflowNote &candidate : notes()) {
        if (candidate.id() == note.id())
            continue;
        const Pending pending = _pendingFor(candidate);
        if (pending && pending->state == NoteSendState::failed)
            continue;
        // Times are compared as text, which for ISO 8601 in one format is also their order in
        // time: "09:59" sorts before "10:00". With equal times the later note in the list wins,
        // and a missing time sorts first.
        if (!latest || latest->createdAt().value_or(QString()) <= candidate.createdAt().value_or(QString()))
            latest = candidate;
    }
    const bool wasLatest = m_controller->replaceLatestNote(m_type, m_id, note, latest);
    if (m_type == QLatin1String("group")) {
        const std::optional<WorkflowNote> last = m_controller->lastNoteForGroup(m_id);
        if (last && last->id() == note.id())
            m_controller->setGroupLastNote(m_id, latest);
    }
    return wasLatest;
}

// Possible only before the request is queued. It reverses the steps of deleteLater using the state
// saved in the record.
bool NotesController::undoDelete(const WorkflowNote &note) {
    const Delete record = m_deletes.value(note.id());
    if (!record || record->committing)
        return false;
    record->timer.reset();
    m_deletes.remove(note.id());
    _restoreLatest(*record);
    _countDeletion(record->note, false);
    _notify();
    return true;
}

bool NotesController::undoable(const QString &noteId) const {
    const Delete record = m_deletes.value(noteId);
    return record && !record->committing;
}

// Keeps the unread summary in step with the hidden note. A withdrawal is balanced by a restore
// when the deletion is undone or fails.
void NotesController::_countDeletion(const WorkflowNote &note, bool removed) {
    NoteSummaryStore *summary = m_controller ? m_controller->noteSummary() : nullptr;
    if (!summary)
        return;
    if (removed)
        summary->noteWithdrawn(note, _userId());
    else
        summary->noteRestored(note, _userId());
}

void NotesController::_restoreLatest(const PendingDelete &record) {
    if (!m_controller)
        return;
    // wasLatest tells the controller whether this note was the one on show, so undoing does not
    // push it in front of another.
    m_controller->restoreLatestNote(record.note, record.flowEntry, record.wasLatest);
    if (m_type != QLatin1String("group"))
        return;
    const std::optional<WorkflowNote> last = m_controller->lastNoteForGroup(m_id);
    if (last && last->id() == record.note.id())
        return;
    // The group preview comes back only if it showed this note before the deletion; otherwise the
    // present one is right.
    if (record.groupLastBefore && record.groupLastBefore->id() == record.note.id())
        m_controller->setGroupLastNote(m_id, record.groupLastBefore);
}

QCoro::Task<bool> NotesController::_commitDelete(Delete record) {
    // The pointers are compared, not just the ids: after an undo and a second deletion the same id
    // has a new record, and a late call for the old one must do nothing.
    if (record->committing || m_deletes.value(record->note.id()) != record)
        co_return false;
    record->timer.reset();
    // From now on undo, hold and resume refuse this record, and _clearNotes leaves it in place.
    record->committing = true;
    // Out of the undo window from here on: the panel takes its Undo away.
    _notify();
    Guard guard(this);
    Keep keep = _keep();
    auto step = m_writeChain.run([guard, keep, record] { return _sendDeleteStep(guard, keep, record); });
    co_return co_await std::move(step);
}

QCoro::Task<bool> NotesController::_sendDeleteStep(Guard guard, Keep /*keep: holds the controller while the step runs*/, Delete record) {
    if (!guard)
        co_return false;
    auto send = guard->_sendDelete(std::move(record));
    co_return co_await std::move(send);
}

// Sends the deletion. On failure the note, its previews and the summary count all return to what
// they were.
QCoro::Task<bool> NotesController::_sendDelete(Delete record) {
    const WorkflowNote note = record->note;
    if (!_sessionAlive()) {
        m_deletes.remove(note.id());
        co_return false;
    }
    Guard self(this);
    Keep keep = _keep();
    std::exception_ptr failure;
    try {
        if (_demo()) {
            m_controller->repository().fixtureRepository()->deleteFixtureNote(note.id());
        } else {
            // Announced before the request, so the note's disappearance can be recognised as
            // expected. A failure takes the announcement back below.
            m_controller->expectNoteDeleted(note.id());
            const QString path = QStringLiteral("/api/notes/") + encodedComponent(note.id()) +
                                 QStringLiteral("?expectedUpdatedAt=") +
                                 encodedComponent(note.updatedAt().value_or(QString()));
            auto action = m_controller->performGuardedAction(_actionKey(), path, Json::object(),
                                                             QStringLiteral("DELETE"));
            co_await std::move(action);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    // A 404 means the note is already gone, which is what was wanted, so it counts as success.
    if (!failure || statusOf(failure) == 404) {
        _forget(note);
        _notify();
        co_return true;
    }
    if (m_controller)
        m_controller->forgetExpectedNoteDeletion(note.id());
    m_deletes.remove(note.id());
    _restoreLatest(*record);
    _countDeletion(note, false);
    // Remembered per note, so deleting is not offered again for it.
    if (statusOf(failure) == 403)
        m_deleteDenied.insert(note.id());
    m_error = deleteErrorMessage(failure, note);
    _notify();
    co_return false;
}

// Removes a deleted note from the local list without waiting for a load, and leaves a tombstone if
// replies still hang on it.
void NotesController::_forget(const WorkflowNote &note) {
    const QString id = note.id();
    m_deletes.remove(id);
    std::erase_if(m_pending, [&](const Pending &pending) { return pending->server && pending->server->id() == id; });
    const std::optional<QString> parent = nonEmpty(note.parentNoteId());
    // Only roots can have replies, because threads are flat. Without the tombstone the replies
    // would lose the note they belong to.
    const bool keepsTombstone = !parent && std::any_of(m_serverNotes.begin(), m_serverNotes.end(), [&](const WorkflowNote &n) {
                                    return n.parentNoteId() == id;
                                });
    std::vector<WorkflowNote> rebuilt;
    rebuilt.reserve(m_serverNotes.size());
    for (const WorkflowNote &current : m_serverNotes) {
        if (current.id() != id) {
            rebuilt.push_back(current);
            continue;
        }
        if (!keepsTombstone)
            continue;
        const QString now = m_controller ? m_controller->clock().nowUtc().toIso8601String()
                                         : DateTime::systemNow().toUtc().toIso8601String();
        // Content and formatting are left out on purpose, so the text is gone while author and
        // creation time keep the thread in place.
        WorkflowNote::Fields fields;
        fields.id = current.id();
        fields.ownerId = current.ownerId();
        fields.authorUserId = current.authorUserId();
        fields.resourceType = current.resourceType();
        fields.resourceId = current.resourceId();
        fields.createdAt = current.createdAt();
        fields.authorName = current.authorName();
        fields.authorEmail = current.authorEmail();
        fields.originKind = current.originKind();
        fields.originChannel = current.originChannel();
        fields.updatedAt = now;
        fields.deletedAt = now;
        rebuilt.emplace_back(std::move(fields));
    }
    // Root A with replies B and C is deleted and stays as a tombstone. Deleting B changes nothing
    // for A because C is left; deleting C then removes A too.
    if (parent && std::none_of(rebuilt.begin(), rebuilt.end(),
                               [&](const WorkflowNote &n) { return n.parentNoteId() == *parent; })) {
        // A tombstone whose last reply just went goes with it.
        std::erase_if(rebuilt, [&](const WorkflowNote &n) { return n.id() == *parent && notesControllerIsDeleted(n); });
    }
    _setServerNotes(std::move(rebuilt));
    if (_demo())
        m_controller->invalidateNoteSummary();
}

// Lists are replaced through here, so the id set and the cached times follow the notes. Assigning
// m_serverNotes directly would leave canEdit() testing old ids.
void NotesController::_setServerNotes(std::vector<WorkflowNote> notes) {
    m_serverNotes = std::move(notes);
    m_times.trimTo(m_serverNotes);
    m_serverNoteIds.clear();
    m_serverNoteIds.reserve(qsizetype(m_serverNotes.size()));
    for (const WorkflowNote &note : m_serverNotes)
        m_serverNoteIds.insert(note.id());
}

// Empties the list and the pending notes. The composer draft is not touched; callers clear it
// themselves.
void NotesController::_clearNotes() {
    _setServerNotes({});
    m_pending.clear();
    for (auto it = m_deletes.begin(); it != m_deletes.end();) {
        // A deletion already handed to the queue keeps its record until its answer arrives. One
        // still in its undo window is dropped with its timer and is not sent.
        if (it.value()->committing) {
            ++it;
            continue;
        }
        it.value()->timer.reset();
        it = m_deletes.erase(it);
    }
}

} // namespace zidurez
