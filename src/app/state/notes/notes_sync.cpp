/*
 * Keeps the note totals, the unread replies and the read marks of one controller in step with the
 * server or, in demo mode, with fixtures. load fills the summary and the reply list, while the
 * realtime handlers change both between loads. A read mark is applied locally first, then queued,
 * written to the workspace store and posted by a flush, which takes it off the queue once the
 * server answers. m_epoch ties the coroutines together: reset raises it, and load, loadReplies,
 * restorePendingReads and flushImpl compare it after each await before they touch shared state.
 * restorePending refills the queue from the store, and the next load or mark sends it.
 */
#include "app/state/notes/notes_sync.h"

#include "app/core/detach.h"
#include "app/core/errors.h"
#include "app/data/api_client.h"
#include "app/data/fixture_repository.h"
#include "app/data/repository.h"
#include "app/data/zidurez_exception.h"
#include "app/models/json_read.h"
#include "app/state/controller/controller_errors.h"
#include "app/state/controller/zidurez_controller.h"

#include <QMetaObject>

namespace zidurez {

namespace {

// persistPending writes and restorePendingReads reads under this one name, so changing it leaves
// marks already stored unread.
const QString kReadsSlot = QStringLiteral("note-reads");

// Builds the key shared by the counts, timers, open threads and pending marks. flushImpl splits it
// again at the first colon, so an id may contain colons but a type must not.
QString notesSyncKeyOf(const QString &type, const QString &id) { return type + QLatin1Char(':') + id; }

// Accepts null so that the result of jsonread::find can be passed straight in. A missing, non-text
// or unparseable value gives nullopt instead of an error.
std::optional<DateTime> utcTime(const Json *value) {
    if (!value || !value->is_string())
        return std::nullopt;
    const std::optional<DateTime> parsed = DateTime::tryParse(jsonread::toText(*value));
    return parsed ? std::optional<DateTime>(parsed->toUtc()) : std::nullopt;
}

// An unparseable creation time counts the same as a missing one.
std::optional<DateTime> notesSyncCreatedTime(const WorkflowNote &note) {
    return note.createdAt() ? DateTime::tryParse(*note.createdAt()) : std::nullopt;
}

// An empty deletion time still means the note is live.
bool notesSyncIsDeleted(const WorkflowNote &note) { return note.deletedAt() && !note.deletedAt()->isEmpty(); }

// A member that must be a text or absent; anything else rejects the event.
std::optional<QString> textOrAbsent(const Json &map, std::string_view key) {
    const Json *value = jsonread::find(map, key);
    // An explicit null counts as absent and does not reject the event.
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_string())
        throw FormatError(QStringLiteral("Evento de nota inválido"));
    return jsonread::toText(*value);
}

} // namespace

NotesSync::NotesSync(ZidurezController &controller) : m_controller(&controller) {}

NotesSync::~NotesSync() = default;

std::unique_ptr<NotesSyncService> makeNotesSync(ZidurezController &controller) {
    return std::make_unique<NotesSync>(controller);
}

// Demo mode needs both conditions: no API client and a fixture repository behind the controller.
bool NotesSync::demo() const {
    return m_controller && !m_controller->repository().apiClient() && m_controller->repository().fixtureRepository();
}

std::optional<QString> NotesSync::userId() const {
    if (!m_controller || !m_controller->user())
        return std::nullopt;
    return m_controller->user()->id();
}

// The stored marks belong to one origin and one user. Without a store, an origin or a signed-in
// user there is no scope, and the marks then live in memory only.
std::optional<WorkspaceScope> NotesSync::scope() const {
    if (!m_controller || !m_controller->workspaceStore() || !m_controller->workspaceOrigin() || !m_controller->user())
        return std::nullopt;
    return WorkspaceScope{*m_controller->workspaceOrigin(), m_controller->user()->id()};
}

// A boolean in the shared configuration wins; with a missing value or one of another type, the
// setting held by the summary applies.
bool NotesSync::countOwnAgentNotes() const {
    if (m_controller) {
        if (const Json *value = jsonread::find(m_controller->sharedConfig(), "countOwnAgentNotes");
            value && value->is_boolean())
            return value->get<bool>();
    }
    return m_summary.countOwnAgentNotes();
}

// ---- summary ------------------------------------------------------------------------------------

QCoro::Task<QHash<QString, WorkflowNote>> NotesSync::load() {
    // Both guards are taken before the first await. The epoch detects a reset during a request,
    // the QPointer the destruction of this object.
    const qint64 epoch = m_epoch;
    QPointer<NotesSync> self(this);
    QHash<QString, WorkflowNote> result;
    if (!m_controller)
        co_return result;
    if (demo()) {
        FixtureZidurezRepository *fixture = m_controller->repository().fixtureRepository();
        const QString user = userId().value_or(QString());
        applySummary(fixture->fixtureNoteSummary(user, countOwnAgentNotes()), result);
        std::vector<NoteReplyNotice> replies;
        for (const WorkflowNote &note : fixture->fixtureUnreadReplies(user, countOwnAgentNotes()))
            replies.push_back(NoteReplyNotice{note, m_controller->noteResourceTitle(note)});
        setUnreadReplies(std::move(replies));
        co_return result;
    }
    std::shared_ptr<ZidurezApiClient> client = m_controller->guardedApiClient();
    if (!client)
        co_return result;
    // Each load also retries the marks left over from an earlier failure or a restart. It is
    // detached, so the summary request does not wait for it.
    startFlush();
    std::optional<Json> summary;
    try {
        auto request = client->request(QStringLiteral("GET"), QStringLiteral("/api/notes/summary"));
        summary = co_await std::move(request);
    } catch (const ZidurezException &e) {
        // A server without the summary endpoint: the totals are counted from its notes below.
        if (e.status() != 404 && e.status() != 405)
            throw;
    }
    // self must be tested first, because m_epoch may only be read while the object still exists.
    if (!self || epoch != m_epoch)
        co_return {};
    // An answer without a resources object is handled like the missing endpoint and falls through
    // to the count below.
    if (summary && summary->is_object()) {
        if (const Json *resources = jsonread::find(*summary, "resources"); resources && resources->is_object()) {
            applySummary(*summary, result);
            // The totals are returned without waiting for the replies. The epoch of this load is
            // passed on, so a reset in between also discards the reply list.
            detach(loadReplies(epoch));
            co_return result;
        }
    }
    auto fallback = client->request(QStringLiteral("GET"), QStringLiteral("/api/notes"));
    const Json notes = co_await std::move(fallback);
    if (!self || epoch != m_epoch)
        co_return {};
    if (!notes.is_array())
        throw FormatError(QStringLiteral("Notas inválidas"));
    std::vector<std::pair<QString, NoteCounts>> counts;
    // Maps a key to its position in counts. A position stays valid when the vector grows, where a
    // pointer or reference to an element would not.
    QHash<QString, std::size_t> index;
    for (const Json &entry : notes) {
        const WorkflowNote note = WorkflowNote::fromJson(entry);
        if (notesSyncIsDeleted(note))
            continue;
        const QString key = notesSyncKeyOf(note.resourceType(), note.resourceId());
        auto it = index.constFind(key);
        if (it == index.cend()) {
            it = index.insert(key, counts.size());
            counts.emplace_back(key, NoteCounts{});
        }
        NoteCounts &c = counts[it.value()].second;
        ++c.total;
        const std::optional<DateTime> created = notesSyncCreatedTime(note);
        // Finds the newest note whatever the order of the list; on equal times the later entry
        // wins. For notes at 10:00, 09:00 and 10:00, the third ends up as latest. A note without a
        // usable time is taken only while no dated one has been seen.
        if (!c.lastNoteAt || (created && !created->isBefore(*c.lastNoteAt))) {
            if (created)
                c.lastNoteAt = created->toUtc();
            c.latest = note;
            result.insert(key, note);
        }
    }
    // The plain note list carries neither a start time nor the agent-note setting, so both are
    // passed as absent.
    m_summary.replaceAll(counts, std::nullopt, std::nullopt, true);
    co_return result;
}

// Replaces the whole summary with the server or fixture data and adds the newest note of each
// resource to latest. Pending marks are laid over the data first; otherwise a reload before their
// confirmation would show read notes as unread again.
void NotesSync::applySummary(const Json &data, QHash<QString, WorkflowNote> &latest) {
    std::vector<std::pair<QString, NoteCounts>> counts;
    if (const Json *resources = jsonread::find(data, "resources"); resources && resources->is_object()) {
        for (auto it = resources->begin(); it != resources->end(); ++it) {
            if (!it.value().is_object())
                continue;
            const QString key = toQString(it.key());
            NoteCounts c = NoteCounts::fromJson(it.value());
            for (const auto &[pendingKey, mark] : m_pendingReads) {
                if (pendingKey != key || (c.lastReadAt && !mark.isAfter(*c.lastReadAt)))
                    continue;
                // A mark this device made and the server has not confirmed yet.
                c.lastReadAt = mark;
                // The count is cleared only if the mark covers the newest note. With a last note
                // at 10:00 and 3 unread, a mark of 10:00 gives 0, while one of 09:30 moves
                // lastReadAt but leaves 3, as the data does not tell how many notes lie before it.
                if (!c.lastNoteAt || !mark.isBefore(*c.lastNoteAt))
                    c.unread = 0;
            }
            if (c.latest)
                latest.insert(key, *c.latest);
            counts.emplace_back(key, std::move(c));
        }
    }
    const std::optional<DateTime> since = utcTime(jsonread::find(data, "since"));
    const Json *own = jsonread::find(data, "countOwnAgentNotes");
    const std::optional<bool> countOwn =
        own && own->is_boolean() ? std::optional<bool>(own->get<bool>()) : std::nullopt;
    m_summary.replaceAll(counts, since, countOwn, false);
}

// Fetches the unread replies in the background and replaces the list only once the whole answer
// has been read. A title that is not a text throws in textOrAbsent and thereby keeps the previous
// list, whereas an item without a note object is just skipped.
QCoro::Task<> NotesSync::loadReplies(qint64 epoch) {
    QPointer<NotesSync> self(this);
    if (!m_controller)
        co_return;
    std::shared_ptr<ZidurezApiClient> client = m_controller->guardedApiClient();
    if (!client)
        co_return;
    try {
        auto request = client->request(QStringLiteral("GET"), QStringLiteral("/api/notes/replies?unread=1"));
        const Json data = co_await std::move(request);
        if (!self || epoch != m_epoch || !data.is_object())
            co_return;
        const Json *items = jsonread::find(data, "items");
        if (!items || !items->is_array())
            co_return;
        std::vector<NoteReplyNotice> replies;
        for (const Json &item : *items) {
            if (!item.is_object())
                continue;
            const Json *note = jsonread::find(item, "note");
            if (!note || !note->is_object())
                continue;
            std::optional<QString> title;
            if (const Json *resource = jsonread::find(item, "resource"); resource && resource->is_object())
                title = textOrAbsent(*resource, "title");
            replies.push_back(NoteReplyNotice{WorkflowNote::fromJson(*note), title});
        }
        setUnreadReplies(std::move(replies));
    } catch (...) {
        // The replies list is a courtesy: a failure keeps the one shown.
    }
}

// Replacements of the reply list go through here so that listeners are told. The signal is also
// sent when the new list equals the old one.
void NotesSync::setUnreadReplies(std::vector<NoteReplyNotice> replies) {
    m_unreadReplies = std::move(replies);
    emit unreadRepliesChanged();
}

// The signal is queued, so receivers run from the event loop after the current handler has
// finished. By then the object may be destroyed or disposed, hence the check inside the lambda and
// the copy of the reply.
void NotesSync::emitNotice(const NoteReplyNotice &reply) {
    QPointer<NotesSync> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, reply] {
            if (self && !self->m_disposed)
                emit self->notice(reply);
        },
        Qt::QueuedConnection);
}

// ---- read marks ---------------------------------------------------------------------------------

void NotesSync::markRead(const QString &type, const QString &id, const DateTime &time, Duration delay) {
    if (m_disposed || !m_controller)
        return;
    // A mark that is not newer is ignored only when nothing is unread. With lastReadAt 10:00, a
    // mark of 09:59 stops here at 0 unread but continues at 2.
    const NoteCounts counts = m_summary.of(type, id);
    if (counts.lastReadAt && !time.isAfter(*counts.lastReadAt) && counts.unread == 0)
        return;
    const QString key = notesSyncKeyOf(type, id);
    m_readTimers.remove(key);
    // A delayed mark changes nothing until its timer fires. The callback then calls markRead with
    // the default delay of zero, so the checks above run again against the state of that moment.
    // One handle is held per resource.
    if (delay > Duration::zero()) {
        QPointer<NotesSync> self(this);
        std::shared_ptr<TimerHandle> timer = m_controller->clock().singleShot(delay, [self, type, id, time, key] {
            if (!self)
                return;
            self->m_readTimers.remove(key);
            self->markRead(type, id, time);
        });
        m_readTimers.insert(key, std::move(timer));
        return;
    }
    applyRead(type, id, time);
    // Fixtures take the mark directly, so demo mode neither queues, stores nor posts it.
    if (demo()) {
        m_controller->repository().fixtureRepository()->fixtureMarkNotesRead(type, id, time);
        return;
    }
    // The mark has to be in the queue before the next two calls, since both work from
    // m_pendingReads.
    keepPending(key, time.toUtc());
    detach(persistPending());
    startFlush();
}

// Applies a mark to the summary and the reply list without queuing it, which lets markRead and the
// realtime event share it.
void NotesSync::applyRead(const QString &type, const QString &id, const DateTime &time) {
    const bool unknown = m_summary.read(type, id, time);
    std::vector<NoteReplyNotice> kept;
    kept.reserve(m_unreadReplies.size());
    for (const NoteReplyNotice &reply : m_unreadReplies) {
        if (reply.note.resourceType() == type && reply.note.resourceId() == id) {
            const std::optional<DateTime> created = notesSyncCreatedTime(reply.note);
            // A reply exactly at the mark counts as read: a mark of 10:00 removes one from 10:00
            // and keeps one from 10:01. A reply without a usable time is removed too.
            if (!created || !created->isAfter(time))
                continue;
        }
        kept.push_back(reply);
    }
    setUnreadReplies(std::move(kept));
    // A true result from the summary store means its totals cannot be relied on for this resource,
    // so the controller is told to invalidate them.
    if (unknown && m_controller)
        m_controller->invalidateNoteSummary();
}

// Holds at most one mark per key and moves it only forward in time. An updated mark keeps its
// place in the queue.
void NotesSync::keepPending(const QString &key, const DateTime &time) {
    for (auto &[pendingKey, mark] : m_pendingReads) {
        if (pendingKey != key)
            continue;
        if (time.isAfter(mark))
            mark = time;
        return;
    }
    m_pendingReads.emplace_back(key, time);
}

void NotesSync::startFlush() { detach(flushPendingReads()); }

// The awaitable form of the flush; an error that is not a ZidurezException reaches the caller
// through it.
QCoro::Task<> NotesSync::flushPendingReads() {
    auto flush = flushImpl();
    co_await std::move(flush);
}

QCoro::Task<> NotesSync::flushImpl() {
    // m_flushing admits one flush at a time, so the same mark is not posted by two loops at once.
    if (m_flushing || m_pendingReads.empty() || !m_controller || m_controller->offline())
        co_return;
    QPointer<NotesSync> self(this);
    QPointer<ZidurezController> controller = m_controller;
    m_flushing = true;
    const qint64 epoch = m_epoch;
    // The loop runs over a copy because markRead, reset and drop can change m_pendingReads while a
    // post is awaited. Marks added meanwhile are left for a later flush.
    const std::vector<std::pair<QString, DateTime>> marks = m_pendingReads;
    std::exception_ptr foreign;
    // Removes the entry of a key, either whatever its time or only if it still has the given time.
    const auto drop = [this](const QString &key, const std::optional<DateTime> &only) {
        std::erase_if(m_pendingReads, [&](const std::pair<QString, DateTime> &entry) {
            return entry.first == key && (!only || entry.second == *only);
        });
    };
    for (const auto &[key, time] : marks) {
        if (epoch != m_epoch)
            break;
        // Splits at the first colon: "a:b:c" gives type "a" and id "b:c". A key without a colon,
        // or with an empty type, cannot be posted and is dropped.
        const qsizetype colon = key.indexOf(QLatin1Char(':'));
        if (colon <= 0) {
            drop(key, std::nullopt);
            continue;
        }
        const QString type = key.left(colon);
        const QString id = key.mid(colon + 1);
        std::exception_ptr failure;
        Json answer;
        if (!controller)
            break;
        try {
            auto post = controller->postNoteRead(type, id, time);
            answer = co_await std::move(post);
        } catch (...) {
            // The exception is kept and examined after the catch block, so that the checks on self
            // and the epoch come first for success and failure alike.
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (epoch != m_epoch)
            break;
        if (failure) {
            // An error that is not a ZidurezException ends the loop but is rethrown only at the
            // end, after m_flushing has been cleared; thrown from here, it would block later
            // flushes.
            const std::optional<ZidurezException> refused = zidurezErrorOf(failure);
            if (!refused) {
                foreign = failure;
                break;
            }
            const std::optional<int> status = refused->status();
            if (status == 400 || status == 403 || status == 404) {
                // The resource is gone or the mark is refused for good.
                drop(key, std::nullopt);
                continue;
            }
            // Other failures may pass, so this mark and those after it stay queued for the next
            // flush.
            break;
        }
        // Only the time just confirmed is removed. If the user marked 10:05 while 10:00 was being
        // posted, the entry now holds 10:05 and stays queued.
        drop(key, time);
        if (answer.is_object()) {
            // The server may hold a later time than the one sent, for instance from another
            // device, so its answer is applied to the summary as well.
            if (const std::optional<DateTime> stored = utcTime(jsonread::find(answer, "lastReadAt")))
                m_summary.read(type, id, *stored);
        }
    }
    m_flushing = false;
    // After a reset the queue has been emptied, and writing it now would overwrite the stored
    // marks.
    if (epoch == m_epoch)
        detach(persistPending());
    if (foreign)
        std::rethrow_exception(foreign);
}

// Writes the full queue, not a change to it, so confirmed marks disappear from the store and an
// empty queue is stored as an empty object. No member is used after the await, which is why no
// guard on this object is needed.
QCoro::Task<> NotesSync::persistPending() {
    const std::optional<WorkspaceScope> target = scope();
    if (!target)
        co_return;
    std::shared_ptr<WorkspaceStore> store = m_controller->workspaceStore();
    Json reads = Json::object();
    for (const auto &[key, mark] : m_pendingReads)
        reads[toStdString(key)] = toStdString(mark.toUtc().toIso8601String());
    try {
        auto write = store->writeAtomic(*target, kReadsSlot, Json{{"reads", std::move(reads)}});
        co_await std::move(write);
    } catch (...) {
        // The marks stay in memory; the next change writes the record again.
    }
}

void NotesSync::restorePending() { detach(restorePendingReads()); }

// Merges the stored marks into the queue instead of replacing it, since the user may have marked
// something while the read was running. For the same key the later time wins. A failed read or an
// unexpected shape restores nothing, and a single unreadable time skips just that entry.
QCoro::Task<> NotesSync::restorePendingReads() {
    const std::optional<WorkspaceScope> target = scope();
    if (!target)
        co_return;
    QPointer<NotesSync> self(this);
    const qint64 epoch = m_epoch;
    std::shared_ptr<WorkspaceStore> store = m_controller->workspaceStore();
    std::optional<Json> stored;
    try {
        auto read = store->read(*target, kReadsSlot);
        stored = co_await std::move(read);
    } catch (...) {
        co_return;
    }
    if (!self || epoch != m_epoch || !stored || !stored->is_object())
        co_return;
    const Json *reads = jsonread::find(*stored, "reads");
    if (!reads || !reads->is_object())
        co_return;
    for (auto it = reads->begin(); it != reads->end(); ++it) {
        const std::optional<DateTime> time = utcTime(&it.value());
        if (!time)
            continue;
        const QString key = toQString(it.key());
        const auto known = std::find_if(m_pendingReads.begin(), m_pendingReads.end(),
                                        [&](const auto &entry) { return entry.first == key; });
        if (known == m_pendingReads.end())
            m_pendingReads.emplace_back(key, *time);
        else if (time->isAfter(known->second))
            known->second = *time;
    }
}

// ---- realtime -----------------------------------------------------------------------------------

void NotesSync::noteRead(const Json &data) {
    if (!data.is_object())
        return;
    const Json *type = jsonread::find(data, "resourceType");
    const Json *id = jsonread::find(data, "resourceId");
    if (!type || !type->is_string() || !id || !id->is_string())
        return;
    // The time comes from the server, so it is applied locally and not queued for sending.
    if (const std::optional<DateTime> time = utcTime(jsonread::find(data, "lastReadAt")))
        applyRead(jsonread::toText(*type), jsonread::toText(*id), *time);
}

void NotesSync::noteCreated(const WorkflowNote &note) {
    const std::optional<QString> user = userId();
    const bool open = isOpen(note.resourceType(), note.resourceId());
    // The summary takes in the note before the checks below, so it is counted even when it is no
    // reply to the user or nobody is signed in.
    m_summary.noteCreated(note, user, open);
    if (notesSyncIsDeleted(note) || !user)
        return;
    const bool replyToMine = note.parentNoteId() && !note.parentNoteId()->isEmpty() &&
                             note.parentAuthorUserId() == *user;
    // A user's own reply to their own note is not announced, unless an agent wrote it under their
    // account; the freshness check below still applies to that one.
    const bool ownHandwritten = note.authorUserId() == *user && note.originKind() != QLatin1String("agent");
    if (!replyToMine || ownHandwritten)
        return;
    const NoteCounts counts = m_summary.of(note.resourceType(), note.resourceId());
    const bool fresh = noteCountsAsNew(note, countOwnAgentNotes(), counts.lastReadAt, user, m_summary.since());
    // With the thread open, a reply is announced even if it does not count as new, but it is not
    // added to the unread list.
    if (!fresh && !open)
        return;
    const NoteReplyNotice reply{note, m_controller ? m_controller->noteResourceTitle(note) : std::nullopt};
    if (!open) {
        std::vector<NoteReplyNotice> replies;
        replies.reserve(m_unreadReplies.size() + 1);
        replies.push_back(reply);
        // The new reply goes to the front, and an entry with the same id is left out, so a
        // repeated event does not list it twice.
        for (const NoteReplyNotice &other : m_unreadReplies)
            if (other.note.id() != note.id())
                replies.push_back(other);
        setUnreadReplies(std::move(replies));
    }
    emitNotice(reply);
}

bool NotesSync::noteDeleted(const Json &data) {
    const Json *idValue = data.is_object() ? jsonread::find(data, "id") : nullptr;
    if (!idValue || !idValue->is_string())
        return true;
    const QString id = jsonread::toText(*idValue);
    std::vector<NoteReplyNotice> kept;
    for (const NoteReplyNotice &reply : m_unreadReplies)
        if (reply.note.id() != id)
            kept.push_back(reply);
    // The reply leaves the list before the other fields are read, so an event that is incomplete
    // or rejected by textOrAbsent still removes it.
    setUnreadReplies(std::move(kept));
    const Json *type = jsonread::find(data, "resourceType");
    const Json *resource = jsonread::find(data, "resourceId");
    if (!type || !type->is_string() || !resource || !resource->is_string())
        return true;
    NoteDeletion deletion;
    deletion.noteId = id;
    deletion.resourceType = jsonread::toText(*type);
    deletion.resourceId = jsonread::toText(*resource);
    deletion.authorUserId = textOrAbsent(data, "authorUserId");
    deletion.createdAt = textOrAbsent(data, "createdAt");
    deletion.originKind = textOrAbsent(data, "originKind");
    deletion.parentNoteId = textOrAbsent(data, "parentNoteId");
    const Json *tombstone = jsonread::find(data, "tombstone");
    // Unlike the text fields, a tombstone value that is not a boolean counts as false and does not
    // reject the event.
    deletion.tombstone = tombstone && tombstone->is_boolean() && tombstone->get<bool>();
    return m_summary.noteDeleted(deletion, userId());
}

// ---- open threads and lifecycle -----------------------------------------------------------------

void NotesSync::opened(const QString &type, const QString &id) { ++m_openCounts[notesSyncKeyOf(type, id)]; }

void NotesSync::closed(const QString &type, const QString &id) {
    const QString key = notesSyncKeyOf(type, id);
    const auto it = m_openCounts.find(key);
    // A close can arrive without a counted opening, for example after reset has cleared the
    // counts.
    if (it == m_openCounts.end())
        return;
    // The entry must be erased at zero, as isOpen tests only whether the key is present.
    if (--it.value() <= 0)
        m_openCounts.erase(it);
}

bool NotesSync::isOpen(const QString &type, const QString &id) const { return m_openCounts.contains(notesSyncKeyOf(type, id)); }

void NotesSync::reset() {
    // Makes coroutines that are still waiting discard their results. m_flushing is left alone,
    // because a flush in progress clears it itself when it notices the new epoch.
    ++m_epoch;
    m_readTimers.clear();
    // Only the marks in memory are cleared; the stored record stays, so restorePending can bring
    // them back.
    m_pendingReads.clear();
    m_openCounts.clear();
    setUnreadReplies({});
    m_summary.clear();
}

// From here on markRead does nothing and notices still in the event queue are dropped. The reset
// before it still sends unreadRepliesChanged, with an empty list.
void NotesSync::dispose() {
    reset();
    m_disposed = true;
}

} // namespace zidurez
