// Latest notes, group last notes, note access and the copies the Flow keeps of tasks and documents.

#include "app/data/api_client.h"
#include "app/data/durable_queue.h"
#include "app/data/fixture_repository.h"
#include "app/data/repository.h"
#include "app/core/errors.h"
#include "app/data/zidurez_exception.h"
#include "app/models/json_read.h"
#include "app/state/controller/controller_lookup.h"
#include "app/state/controller/zidurez_controller.h"

#include <QUrl>
#include <algorithm>

namespace zidurez {

namespace {

// Invalidations mark the notes stale at once, but the reload waits this long so that a burst of
// changes does not ask for the summary each time.
constexpr auto kNoteSummaryDebounce = std::chrono::milliseconds(400);
// After a load that gave nothing, latestNotesReady() answers true for this long. A failure at
// 12:00:00 keeps ensureLatestNotes() from asking again until 12:00:30, unless an invalidation
// clears the pause first.
constexpr auto kNotesFailurePause = std::chrono::seconds(30);

// Builds the key shared by the latest notes and the reviewed resources: type "task" and id "42"
// give "task:42". The type has to be part of it because a task and a document may carry the same
// id.
QString resourceKey(const QString &type, const QString &id) { return type + QLatin1Char(':') + id; }

// Missing text and text that is not a date both come back as nullopt, so callers handle one "no
// usable time" case.
std::optional<DateTime> parsedTime(const std::optional<QString> &text) {
    if (!text)
        return std::nullopt;
    return DateTime::tryParse(*text);
}

// The title and owner of the task, document, group or sprint a note belongs to, when loaded.
struct NoteResource {
    QString title;
    std::optional<QString> owner;
};

// Scans the list that matches the type and copies out title and owner. An unknown type and an id
// that is not loaded both give nullopt, so a caller cannot tell them apart from the result.
template <typename WorkspaceLists>
std::optional<NoteResource> noteResource(const WorkspaceLists &data, const QString &type, const QString &id) {
    if (type == QLatin1String("task")) {
        for (const TaskItem &task : data.tasks)
            if (task.id() == id)
                return NoteResource{task.title(), task.userId()};
    } else if (type == QLatin1String("document")) {
        for (const TaskDocument &document : data.documents)
            if (document.id() == id)
                return NoteResource{document.title(), document.userId()};
    } else if (type == QLatin1String("group")) {
        for (const TaskGroup &group : data.groups)
            if (group.id() == id)
                return NoteResource{group.title(), group.userId()};
    } else if (type == QLatin1String("sprint")) {
        for (const Sprint &sprint : data.sprints)
            if (sprint.id() == id)
                return NoteResource{sprint.name(), sprint.userId()};
    }
    return std::nullopt;
}

// Exact match against the four roles that may comment. Any other string, such as the "none" that
// localNotesRole() returns for an unknown type, counts as below commenter.
bool isRoleAtLeastCommenter(const QString &role) {
    return role == QLatin1String("owner") || role == QLatin1String("admin") || role == QLatin1String("editor") ||
           role == QLatin1String("commenter");
}

} // namespace

// ---- latest notes ----------------------------------------------------------------------------------

bool ZidurezController::latestNotesReady() const {
    // True means "do not start a load", not "the notes are here": it also holds while a load is
    // running and during the pause after a failed one.
    if (m_notes.latestNotesLoaded || m_notes.latestNotesLoading)
        return true;
    return m_notes.latestNotesFreshUntil &&
           m_clock->now().microsecondsSinceEpoch() < m_notes.latestNotesFreshUntil->microsecondsSinceEpoch();
}

void ZidurezController::ensureLatestNotes() {
    if (!m_session.user || latestNotesReady())
        return;
    _start(_loadLatestNotes());
}

// Makes the next ensureLatestNotes() eligible to load, also cutting short a failure pause. Raising
// the generation is what tells a load already in flight that its answer is out of date; the notes
// already held stay in place and remain readable meanwhile.
void ZidurezController::_staleLatestNotes() {
    m_notes.latestNotesLoaded = false;
    m_notes.latestNotesFreshUntil.reset();
    ++m_contentArea.noteSummaryGeneration;
}

QCoro::Task<> ZidurezController::_loadLatestNotes() {
    // The same test as in ensureLatestNotes(), repeated so that a direct call cannot start a
    // second load beside a running one.
    if (!m_session.user || latestNotesReady())
        co_return;
    // Set before the first suspension, so any call made while this one waits sees the load in
    // progress. The epoch and generation are taken here too, as the state the answer will be
    // compared with.
    m_notes.latestNotesLoading = true;
    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    const qint64 generation = m_contentArea.noteSummaryGeneration;
    // Stays empty when there is no sync service as well as when the load throws, so both cases end
    // in the same failure pause further down.
    std::optional<QHash<QString, WorkflowNote>> loaded;
    NotesSyncService *sync = notesSync();
    if (sync) {
        try {
            auto load = sync->load();
            loaded = co_await std::move(load);
        } catch (...) {
            loaded.reset();
        }
    }
    // During the await the controller may have been destroyed or the session replaced. No member
    // may be touched before this check, and a load from an old session must not clear the loading
    // flag that a newer one may have set.
    if (!_alive(self, epoch))
        co_return;
    m_notes.latestNotesLoading = false;
    if (generation != m_contentArea.noteSummaryGeneration) {
        // Invalidated while loading: what came back may predate the change, so it does not count as
        // loaded. The debounce that fired meanwhile left the reload to this point.
        if (std::exchange(m_contentArea.reloadNotesAfterLoad, false))
            ensureLatestNotes();
        co_return;
    }
    // No data arrived: the notes already held are kept, latestNotesLoaded stays false, and only
    // the pause is set. Nothing changed for the views, so there is no notification.
    if (!loaded) {
        m_notes.latestNotesFreshUntil = m_clock->now() + std::chrono::duration_cast<Duration>(kNotesFailurePause);
        co_return;
    }
    // The server's answer is the base and the local notes are laid over it, because a note stored
    // here while the request was under way may not be in the answer.
    QHash<QString, WorkflowNote> merged = std::move(*loaded);
    for (auto it = m_notes.latestNotes.cbegin(); it != m_notes.latestNotes.cend(); ++it) {
        const auto known = merged.find(it.key());
        // A resource the server did not mention keeps its local note, so a load never drops an
        // entry from the map.
        if (known == merged.end()) {
            merged.insert(it.key(), it.value());
            continue;
        }
        const std::optional<DateTime> local = parsedTime(it.value().createdAt());
        const std::optional<DateTime> server = parsedTime(known.value().createdAt());
        // The server's note wins when the local one has no readable time or is strictly older.
        // Local 10:05 against server 10:00 keeps the local note; local 09:55 gives way; equal
        // times keep the local one, and so does a server note without a readable time.
        if (!local || (server && local->microsecondsSinceEpoch() < server->microsecondsSinceEpoch()))
            continue;
        known.value() = it.value();
    }
    m_notes.latestNotes = std::move(merged);
    m_notes.latestNotesLoaded = true;
    m_notes.latestNotesFreshUntil.reset();
    _notify();
}

// Marks the summary stale now and reloads after the debounce. Example with a load in flight that
// ends at 600 ms: the timer fires at 400 ms, finds it running and sets reloadNotesAfterLoad; at
// 600 ms the load sees the changed generation, discards its answer and starts the new one.
void ZidurezController::invalidateNoteSummary() {
    _staleLatestNotes();
    QPointer<ZidurezController> self(this);
    m_notes.noteSummaryTimer = m_clock->singleShot(kNoteSummaryDebounce, [this, self] {
        // The timer can outlive the controller or the sign-in, so self is tested first; only then
        // may members be read through the captured this.
        if (!self || m_session.disposed || !m_session.user)
            return;
        if (m_notes.latestNotesLoading) {
            m_contentArea.reloadNotesAfterLoad = true;
            return;
        }
        ensureLatestNotes();
    });
}

// The arguments are taken by value because the coroutine may suspend, and references to a caller's
// temporaries could dangle by then. Without an API client the result is a null Json and nothing is
// sent; an exception from the request reaches whoever awaits this task.
QCoro::Task<Json> ZidurezController::postNoteRead(QString resourceType, QString resourceId, DateTime time) {
    ZidurezApiClient *client = _apiClient();
    if (!client)
        co_return Json();
    Json body = {{"resourceType", resourceType},
                 {"resourceId", resourceId},
                 {"lastReadAt", time.toUtc().toIso8601String()}};
    auto request = client->request(QStringLiteral("POST"), QStringLiteral("/api/notes/read"), std::move(body));
    Json answer = co_await std::move(request);
    co_return answer;
}

std::optional<QString> ZidurezController::noteResourceTitle(const WorkflowNote &note) const {
    return notesResourceTitle(note.resourceType(), note.resourceId());
}

std::optional<QString> ZidurezController::notesResourceTitle(const QString &type, const QString &id) const {
    const std::optional<NoteResource> resource = noteResource(m_data, type, id);
    return resource ? std::optional<QString>(resource->title) : std::nullopt;
}

bool ZidurezController::notesResourceGone(const QString &type, const QString &id) const {
    // Absence proves nothing until a refresh has been confirmed, or while an access change is
    // pending, so the answer is "not gone" in both cases.
    if (!m_sync.refreshConfirmed || m_realtime.accessChangePending)
        return false;
    // A resource that is still loaded counts as gone only when the capabilities are known, note
    // changes are supported and reading is denied. Without the first two conditions,
    // canReadNotes() returning false could merely mean that access is not known yet.
    if (noteResource(m_data, type, id))
        return m_access.capabilitiesLoaded && m_access.notesMutationSupported && !canReadNotes(type, id);
    // A document may be missing only because the documents did not load.
    return type != QLatin1String("document") || !m_data.documentsError;
}

// A nullopt note is stored as an entry of its own, meaning "this group has no note". That differs
// from having no entry, which makes loadGroupLastNote() ask for it.
void ZidurezController::setGroupLastNote(const QString &groupId, std::optional<WorkflowNote> note) {
    m_notes.groupLastNotes.insert(groupId, std::move(note));
    _notifyGroupLastNote(groupId);
}

void ZidurezController::_notifyGroupLastNote(const QString &groupId) {
    if (!m_session.disposed)
        emit groupLastNoteChanged(groupId);
}

// Gives nullopt both for a group not loaded yet and for one loaded without notes;
// groupLastNoteLoaded() tells the two apart.
std::optional<WorkflowNote> ZidurezController::lastNoteForGroup(const QString &groupId) const {
    return m_notes.groupLastNotes.value(groupId, std::nullopt);
}

// Decides whether a note may replace the stored one. With nothing stored it always may, even
// undated. Otherwise an undated note loses, a dated one beats an undated one, and equal times
// favour the incoming note, so an edit that keeps its creation time still gets in.
bool ZidurezController::_noteNewer(const WorkflowNote &note, const std::optional<WorkflowNote> &stored) {
    if (!stored)
        return true;
    const std::optional<DateTime> mine = parsedTime(note.createdAt());
    if (!mine)
        return false;
    const std::optional<DateTime> theirs = parsedTime(stored->createdAt());
    return !theirs || mine->microsecondsSinceEpoch() >= theirs->microsecondsSinceEpoch();
}

// Stores the note under its resource unless a newer one is there, and returns whether it was
// stored. With force the times are not compared. It does not notify, so the caller has to.
bool ZidurezController::_noteLatest(const WorkflowNote &note, bool force) {
    const QString key = resourceKey(note.resourceType(), note.resourceId());
    const auto it = m_notes.latestNotes.constFind(key);
    const std::optional<WorkflowNote> stored =
        it == m_notes.latestNotes.cend() ? std::nullopt : std::optional<WorkflowNote>(it.value());
    if (!force && !_noteNewer(note, stored))
        return false;
    m_notes.latestNotes.insert(key, note);
    return true;
}

// Notes from an agent carry no author in the preview. For the others an empty name is treated like
// a missing one and the email takes its place, which may itself be absent.
std::optional<QString> ZidurezController::_notePreviewAuthor(const WorkflowNote &note) {
    if (note.originKind() == QLatin1String("agent"))
        return std::nullopt;
    if (note.authorName() && !note.authorName()->isEmpty())
        return note.authorName();
    return note.authorEmail();
}

// Without a note all five preview fields are cleared together, so no author or origin of an
// earlier note is left beside an empty text.
WorkflowItem ZidurezController::_withNotePreviewOf(const WorkflowItem &item, const std::optional<WorkflowNote> &note) {
    if (!note)
        return item.withNotePreview(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    return item.withNotePreview(note->content(), _notePreviewAuthor(*note), note->createdAt(), note->originKind(),
                                note->originChannel());
}

// Updates two places: the latest-notes map and the preview on the Flow item. The result speaks
// only of the second: it is false when the resource is not in the Flow, even if the note was
// stored in the map.
bool ZidurezController::setWorkflowNotePreview(const WorkflowNote &note, bool force) {
    const bool stored = _noteLatest(note, force);
    const std::optional<WorkflowItem> item = workflowEntry(note.resourceType(), note.resourceId());
    if (!item) {
        if (stored)
            _notify();
        return false;
    }
    if (!force) {
        // The preview on the item can be newer than the note in the map, so it gets its own
        // comparison. An item whose shown time is missing or unreadable accepts the note; equal
        // times also let it through.
        if (const std::optional<DateTime> shown = parsedTime(item->noteCreatedAt())) {
            const std::optional<DateTime> mine = parsedTime(note.createdAt());
            if (!mine || mine->microsecondsSinceEpoch() < shown->microsecondsSinceEpoch())
                return false;
        }
    }
    _replaceWorkflowEntry(_withNotePreviewOf(*item, note));
    return true;
}

bool ZidurezController::replaceLatestNote(const QString &type, const QString &id, const WorkflowNote &oldNote,
                                          const std::optional<WorkflowNote> &newNote) {
    const QString key = resourceKey(type, id);
    const auto it = m_notes.latestNotes.constFind(key);
    // Matches by id or by creation time, so a stored copy of the same note that has another id is
    // still recognised.
    const bool matched = it != m_notes.latestNotes.cend() &&
                         (it.value().id() == oldNote.id() || it.value().createdAt() == oldNote.createdAt());
    if (matched) {
        if (newNote)
            m_notes.latestNotes.insert(key, *newNote);
        else
            m_notes.latestNotes.remove(key);
    }
    const std::optional<WorkflowItem> item = workflowEntry(type, id);
    // The Flow preview carries no note id, so the creation time is what identifies the old note
    // there. The preview is replaced, or cleared when newNote is empty, even if the map held a
    // different note. Either way views are notified once: _replaceWorkflowEntry() does it itself.
    if (item && item->noteCreatedAt() == oldNote.createdAt()) {
        _replaceWorkflowEntry(_withNotePreviewOf(*item, newNote));
        return matched;
    }
    _notify();
    return matched;
}

// Completes an item's preview from the latest-notes map without changing the stored list. With
// fill, an item without note text takes the whole latest note; an item that already has text keeps
// it and can only gain the origin fields.
WorkflowItem ZidurezController::_withLatestNotePreview(const WorkflowItem &item, bool fill) const {
    const QString &type = item.workflowType();
    if (type != QLatin1String("task") && type != QLatin1String("document") && type != QLatin1String("group") &&
        type != QLatin1String("sprint"))
        return item;
    WorkflowItem out = item;
    const auto it = m_notes.latestNotes.constFind(resourceKey(type, item.id()));
    if (it != m_notes.latestNotes.cend()) {
        const WorkflowNote &note = it.value();
        const bool hasText = item.noteText() && !item.noteText()->isEmpty();
        if (fill && !hasText) {
            out = _withNotePreviewOf(item, note);
        } else if (hasText && !item.noteOriginKind()) {
            const std::optional<DateTime> shown = parsedTime(item.noteCreatedAt());
            const std::optional<DateTime> latest = parsedTime(note.createdAt());
            // The origin is copied only when both times are readable and name the same instant, as
            // the sign that the text shown and the note in the map are the same note. Otherwise a
            // person's text could be labelled with an agent's origin.
            if (shown && latest && shown->microsecondsSinceEpoch() == latest->microsecondsSinceEpoch())
                out = item.withNotePreview(item.noteText(), item.noteAuthor(), item.noteCreatedAt(), note.originKind(),
                                           note.originChannel());
        }
    }
    // Runs for text the item already had as well as for text just filled in. For task "42" the
    // effect key is "wfnote:task:42", and the note's creation time goes with it, or an empty
    // string when there is none.
    if (out.noteText() && !out.noteText()->isEmpty() && m_services.aiEffects)
        m_services.aiEffects->markNoteEffectIfDeferred(QStringLiteral("wfnote:") + type + QLatin1Char(':') + item.id(),
                                                       out.noteCreatedAt().value_or(QString()));
    return out;
}

std::optional<WorkflowItem> ZidurezController::workflowEntry(const QString &type, const QString &id) const {
    for (const WorkflowItem &item : m_data.workflowItems) {
        if (item.workflowType() == type && item.id() == id)
            return item;
    }
    return std::nullopt;
}

// Builds a new list with the one item swapped and the order kept, then replaces the old list as a
// whole. An item that is no longer in the Flow is not added, but views are notified all the same.
void ZidurezController::_replaceWorkflowEntry(const WorkflowItem &item) {
    std::vector<WorkflowItem> items;
    items.reserve(m_data.workflowItems.size());
    for (const WorkflowItem &current : m_data.workflowItems) {
        const bool same = current.workflowType() == item.workflowType() && current.id() == item.id();
        items.push_back(same ? item : current);
    }
    m_data.workflowItems = SharedList<WorkflowItem>(std::move(items));
    _notify();
}

// ---- Flow copies -------------------------------------------------------------------------------------

void ZidurezController::_syncWorkflowCopies(const ZidurezChange &change) {
    // Compares list identities, not contents, so the usual call with nothing new costs two checks.
    if (m_data.tasks.is(m_flow.copiedTasks) && m_data.documents.is(m_flow.copiedDocuments))
        return;
    // Only tasks changed, each in its place: only their items can differ from the copies.
    const bool onlyChangedTasks = !change.whole() && change.replacedFrom() == m_flow.copiedTasks &&
                                  m_data.documents.is(m_flow.copiedDocuments);
    // Recorded before the test for an empty Flow, so that further calls with the same lists return
    // at the first check. The comparison with the old copiedTasks above must come first.
    m_flow.copiedTasks = m_data.tasks.identity();
    m_flow.copiedDocuments = m_data.documents.identity();
    if (m_data.workflowItems.empty())
        return;
    // The lists' own indexes of ids: a task list that changed one task at a time keeps its index,
    // so following one changed task costs the Flow's length, not the workspace's.
    const auto groupTitle = [this](const QString &id) -> std::optional<QString> {
        const TaskGroup *group = m_data.groups.findById(id);
        return group ? std::optional<QString>(group->title()) : std::nullopt;
    };
    const auto sprintName = [this](const QString &id) -> std::optional<QString> {
        const Sprint *sprint = m_data.sprints.findById(id);
        return sprint ? std::optional<QString>(sprint->name()) : std::nullopt;
    };

    bool changed = false;
    std::vector<WorkflowItem> items;
    items.reserve(m_data.workflowItems.size());
    for (const WorkflowItem &item : m_data.workflowItems) {
        // With 200 Flow items and one changed task, 199 are copied over unexamined here and only
        // one is looked up.
        if (onlyChangedTasks && (item.workflowType() != QLatin1String("task") || !change.touchesTask(item.id()))) {
            items.push_back(item);
            continue;
        }
        const TaskItem *task = item.workflowType() == QLatin1String("task") ? m_data.tasks.findById(item.id()) : nullptr;
        const TaskDocument *document =
            item.workflowType() == QLatin1String("document") ? m_data.documents.findById(item.id()) : nullptr;
        // Groups, sprints, and tasks or documents that are not loaded keep their item as it is: a
        // missing source does not remove anything from the Flow.
        if (!task && !document) {
            items.push_back(item);
            continue;
        }
        WorkflowItem next = item;
        const QString title = task ? task->title() : document->title();
        // Only tasks supply a live status. For a document the item's own status is passed back, so
        // nothing but its title can change here.
        const std::optional<QString> status = task ? std::optional<QString>(task->status()) : item.status();
        if (title != next.title() || status != next.status())
            next = next.withLive(status, title);
        if (task) {
            // A task without a group leaves this empty, which clears the title on the item. If the
            // group is set but not loaded, the title already shown is kept rather than blanked;
            // the sprint below follows the same rule.
            std::optional<QString> group;
            if (task->groupId())
                group = groupTitle(*task->groupId()) ? groupTitle(*task->groupId()) : item.groupTitle();
            std::optional<QString> sprint;
            if (task->sprintId())
                sprint = sprintName(*task->sprintId()) ? sprintName(*task->sprintId()) : item.sprintTitle();
            // Missing and empty titles count as equal, so an item with no group title is not
            // rebuilt merely because the other side holds "". The group ids are compared as they
            // are.
            if (task->groupId() != next.groupId() || group.value_or(QString()) != next.groupTitle().value_or(QString()) ||
                sprint.value_or(QString()) != next.sprintTitle().value_or(QString()))
                next = next.withPlacement(task->groupId(), group, sprint);
        }
        changed = changed || !next.isSameAs(item);
        items.push_back(std::move(next));
    }
    // The list is replaced only if some item really differs, so an update that does not affect the
    // Flow leaves the current list in place. There is no notification here; that is left to the
    // caller.
    if (changed)
        m_data.workflowItems = SharedList<WorkflowItem>(std::move(items));
}

// Makes a Flow item out of what is loaded, for a reference that has none. The fields are gathered
// as Json and read through WorkflowItem::fromJson(), so the item passes the same parsing as any
// other. Returns nullopt if the resource is not loaded or the parsing throws.
std::optional<WorkflowItem> ZidurezController::_workflowItemFromLocal(const WorkflowRef &ref) const {
    Json map = {{"workflowType", ref.type()}, {"id", ref.itemId()}, {"section", "focus"}};
    const auto groupTitleOf = [this](const QString &id) -> std::optional<QString> {
        for (const TaskGroup &group : m_data.groups)
            if (group.id() == id)
                return group.title();
        return std::nullopt;
    };
    bool found = false;
    if (ref.type() == QLatin1String("task")) {
        for (const TaskItem &task : m_data.tasks) {
            if (task.id() != ref.itemId())
                continue;
            found = true;
            map["title"] = task.title();
            map["status"] = task.status();
            if (task.groupId()) {
                map["groupId"] = *task.groupId();
                // The group id is kept even when its group is not loaded; only the title is then
                // left out.
                if (const auto title = groupTitleOf(*task.groupId()))
                    map["groupTitle"] = *title;
            }
            if (task.sprintId()) {
                for (const Sprint &sprint : m_data.sprints)
                    if (sprint.id() == *task.sprintId())
                        map["sprintTitle"] = sprint.name();
            }
            break;
        }
    } else if (ref.type() == QLatin1String("document")) {
        for (const TaskDocument &document : m_data.documents) {
            if (document.id() != ref.itemId())
                continue;
            found = true;
            map["title"] = document.title();
            if (document.status())
                map["status"] = *document.status();
            break;
        }
    } else if (ref.type() == QLatin1String("group")) {
        if (const auto title = groupTitleOf(ref.itemId())) {
            found = true;
            map["title"] = *title;
        }
    } else if (ref.type() == QLatin1String("sprint")) {
        for (const Sprint &sprint : m_data.sprints) {
            if (sprint.id() != ref.itemId())
                continue;
            found = true;
            map["title"] = sprint.name();
            map["groupId"] = sprint.groupId();
            if (const auto title = groupTitleOf(sprint.groupId()))
                map["groupTitle"] = *title;
            break;
        }
    }
    if (!found)
        return std::nullopt;
    try {
        return WorkflowItem::fromJson(map);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// Writes a task's title, status and group id into its Flow item while leaving the shown group and
// sprint titles alone. Unlike _replaceWorkflowEntry(), it does not notify, and it leaves the list
// untouched when the task is not in the Flow.
void ZidurezController::_patchWorkflowFromTask(const TaskItem &task) {
    bool changed = false;
    std::vector<WorkflowItem> items;
    items.reserve(m_data.workflowItems.size());
    for (const WorkflowItem &item : m_data.workflowItems) {
        if (item.workflowType() != QLatin1String("task") || item.id() != task.id()) {
            items.push_back(item);
            continue;
        }
        WorkflowItem next = item.withLive(task.status(), task.title());
        next = next.withPlacement(task.groupId(), item.groupTitle(), item.sprintTitle());
        items.push_back(std::move(next));
        changed = true;
    }
    if (changed)
        m_data.workflowItems = SharedList<WorkflowItem>(std::move(items));
}

// Visible here means that the referenced resource is among the loaded lists. A type other than
// these four is never visible.
bool ZidurezController::_workflowItemVisible(const WorkflowRef &ref) const {
    const QString &id = ref.itemId();
    if (ref.type() == QLatin1String("task"))
        return std::any_of(m_data.tasks.begin(), m_data.tasks.end(), [&](const TaskItem &t) { return t.id() == id; });
    if (ref.type() == QLatin1String("document"))
        return std::any_of(m_data.documents.begin(), m_data.documents.end(),
                           [&](const TaskDocument &d) { return d.id() == id; });
    if (ref.type() == QLatin1String("group"))
        return std::any_of(m_data.groups.begin(), m_data.groups.end(), [&](const TaskGroup &g) { return g.id() == id; });
    if (ref.type() == QLatin1String("sprint"))
        return std::any_of(m_data.sprints.begin(), m_data.sprints.end(), [&](const Sprint &s) { return s.id() == id; });
    return false;
}

// Returns nullopt only for a signal without a subtask id. Otherwise there is always a title: the
// loaded subtask's, trimmed, then the one the signal carries, then a generic translated word. A
// loaded title of only spaces counts as empty and falls through to the next source.
std::optional<QString> ZidurezController::aiSignalSubtaskTitle(const TaskSignal &signal) const {
    if (!signal.subtaskId())
        return std::nullopt;
    for (const TaskItem &task : m_data.tasks) {
        if (task.id() != signal.taskId() || !task.subtasks())
            continue;
        for (const Subtask &subtask : *task.subtasks()) {
            if (subtask.id() == *signal.subtaskId()) {
                const QString title = subtask.title().trimmed();
                if (!title.isEmpty())
                    return title;
            }
        }
    }
    if (signal.subtaskTitle())
        return signal.subtaskTitle();
    return tr("Subtask");
}

// Has no fallback, unlike aiSignalSubtaskTitle(): the title is returned untrimmed, and a task or
// subtask that is not loaded gives nullopt.
std::optional<QString> ZidurezController::aiSignalSubtaskTitleById(const QString &taskId,
                                                                   const QString &subtaskId) const {
    for (const TaskItem &task : m_data.tasks) {
        if (task.id() != taskId)
            continue;
        if (!task.subtasks())
            return std::nullopt;
        for (const Subtask &subtask : *task.subtasks())
            if (subtask.id() == subtaskId)
                return subtask.title();
        return std::nullopt;
    }
    return std::nullopt;
}

// ---- note access -------------------------------------------------------------------------------------

std::optional<Json> ZidurezController::_notesCapability(const QString &type, const QString &id) const {
    // Points at one of the member maps so that none is copied. It stays null for an unknown type,
    // which is answered like an id without capabilities.
    const QHash<QString, Json> *map = nullptr;
    if (type == QLatin1String("task"))
        map = &m_access.taskCapabilities;
    else if (type == QLatin1String("document"))
        map = &m_access.documentCapabilities;
    else if (type == QLatin1String("group"))
        map = &m_access.groupCapabilities;
    else if (type == QLatin1String("sprint"))
        map = &m_access.sprintCapabilities;
    if (!map)
        return std::nullopt;
    const auto it = map->constFind(id);
    if (it == map->cend())
        return std::nullopt;
    return it.value();
}

// Denies by default: until the capabilities are loaded, and while an access change is pending,
// nobody is taken to have read access, whatever the maps still hold.
bool ZidurezController::canReadNotes(const QString &type, const QString &id) const {
    if (m_realtime.accessChangePending || !m_access.capabilitiesLoaded)
        return false;
    return capabilityTrue(_notesCapability(type, id), "canReadNotes");
}

// Commenting requires reading, so every reason for canReadNotes() to refuse applies here too, even
// if the stored capability grants canComment.
bool ZidurezController::canCommentNotes(const QString &type, const QString &id) const {
    if (!m_access.notesMutationSupported || !canReadNotes(type, id))
        return false;
    return capabilityTrue(_notesCapability(type, id), "canComment");
}

std::optional<QString> ZidurezController::notesResourceOwner(const QString &type, const QString &id) const {
    const std::optional<NoteResource> resource = noteResource(m_data, type, id);
    return resource ? resource->owner : std::nullopt;
}

// The caller passes the note event generation its review was based on. If 7 was passed and an
// event has since raised it to 8, the mark is dropped, because the reviewed notes may no longer be
// the current ones.
void ZidurezController::markNotesReviewed(const QString &type, const QString &id, qint64 generation) {
    if (generation != m_realtime.noteEventGeneration || !m_sync.refreshConfirmed || !canReadNotes(type, id))
        return;
    m_notes.reviewedNoteResources.insert(resourceKey(type, id));
}

bool ZidurezController::notesReviewReady(const QString &type, const QString &id) const {
    return m_sync.refreshConfirmed && m_notes.reviewedNoteResources.contains(resourceKey(type, id));
}

std::optional<WorkflowNote> ZidurezController::latestNote(const QString &type, const QString &id) const {
    const auto it = m_notes.latestNotes.constFind(resourceKey(type, id));
    if (it == m_notes.latestNotes.cend())
        return std::nullopt;
    return it.value();
}

// Takes back an optimistic note only while it is still the latest. If another note has replaced it
// meanwhile, that one stays and nothing is notified. Without a previous note the entry is removed,
// so the resource is again one with no known note.
void ZidurezController::revertLatestNote(const QString &type, const QString &id, const QString &optimisticNoteId,
                                         const std::optional<WorkflowNote> &previous) {
    const QString key = resourceKey(type, id);
    const auto it = m_notes.latestNotes.constFind(key);
    if (it == m_notes.latestNotes.cend() || it.value().id() != optimisticNoteId)
        return;
    if (previous)
        m_notes.latestNotes.insert(key, *previous);
    else
        m_notes.latestNotes.remove(key);
    _notify();
}

void ZidurezController::restoreLatestNote(const WorkflowNote &note, const std::optional<WorkflowItem> &previousItem,
                                          bool wasLatest) {
    // Goes through the time comparison without force, so a newer note that arrived in the meantime
    // is not overwritten by the restored one.
    if (wasLatest)
        _noteLatest(note);
    if (previousItem) {
        const std::optional<WorkflowItem> current = workflowEntry(previousItem->workflowType(), previousItem->id());
        // The old preview is put back only if it showed this very note. It is applied to the
        // current item, not by restoring previousItem whole, so changes to title, status or
        // placement made since are kept.
        if (current && previousItem->noteCreatedAt() == note.createdAt()) {
            _replaceWorkflowEntry(current->withNotePreview(previousItem->noteText(), previousItem->noteAuthor(),
                                                           previousItem->noteCreatedAt(), previousItem->noteOriginKind(),
                                                           previousItem->noteOriginChannel()));
            return;
        }
    }
    _notify();
}

void ZidurezController::restoreWorkflowNotePreview(const WorkflowItem &previousItem,
                                                   const std::optional<QString> &createdAt) {
    const std::optional<WorkflowItem> current = workflowEntry(previousItem.workflowType(), previousItem.id());
    // Acts only while the item still shows the preview with this creation time; a preview that has
    // changed since is left alone, and no notification is sent.
    if (!current || current->noteCreatedAt() != createdAt)
        return;
    _replaceWorkflowEntry(current->withNotePreview(previousItem.noteText(), previousItem.noteAuthor(),
                                                   previousItem.noteCreatedAt(), previousItem.noteOriginKind(),
                                                   previousItem.noteOriginChannel()));
}

void ZidurezController::expectNoteDeleted(const QString &noteId) { m_notes.expectedNoteDeletions.insert(noteId); }

void ZidurezController::forgetExpectedNoteDeletion(const QString &noteId) {
    m_notes.expectedNoteDeletions.remove(noteId);
}

// ---- group last notes --------------------------------------------------------------------------------

QCoro::Task<std::optional<WorkflowNote>> ZidurezController::loadGroupLastNote(QString groupId) {
    // Only groups that are loaded are asked for; for any other id, or without a signed-in user,
    // the answer is empty and nothing is cached.
    if (!m_session.user || !std::any_of(m_data.groups.begin(), m_data.groups.end(),
                                        [&](const TaskGroup &group) { return group.id() == groupId; }))
        co_return std::nullopt;
    // The cached notes belong to one note event generation. A new event may concern any group, so
    // the whole cache is dropped rather than one entry, and a single signal with an empty id
    // announces it instead of one per group.
    if (m_notes.groupLastNotesGeneration != m_realtime.noteEventGeneration) {
        m_notes.groupLastNotesGeneration = m_realtime.noteEventGeneration;
        if (!m_notes.groupLastNotes.isEmpty()) {
            m_notes.groupLastNotes.clear();
            _notifyGroupLastNote(QString());
        }
    }
    // Also answers from an entry that holds no note, so groups without notes are not requested
    // again and again.
    if (const auto it = m_notes.groupLastNotes.constFind(groupId); it != m_notes.groupLastNotes.cend())
        co_return it.value();
    // A second caller does not wait for the running load. Its empty answer means "not known yet",
    // and the result reaches it through groupLastNoteChanged.
    if (m_notes.groupLastNoteLoads.contains(groupId))
        co_return std::nullopt;
    // The server knows a group made here only under the id it gives when it confirms it; the card
    // shown then under that id asks for its note.
    if (_apiClient() && DurableQueue::isTempId(groupId))
        co_return std::nullopt;

    // Every way out from here in the same session has to remove this mark; one left behind would
    // make later calls for the group return empty at the check above.
    m_notes.groupLastNoteLoads.insert(groupId);
    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    std::vector<WorkflowNote> notes;
    try {
        if (ZidurezApiClient *client = _apiClient()) {
            auto read = client->request(QStringLiteral("GET"),
                                        QStringLiteral("/api/notes?resourceType=group&resourceId=") +
                                            QString::fromUtf8(QUrl::toPercentEncoding(groupId)));
            const Json reply = co_await std::move(read);
            if (!_alive(self, epoch)) {
                // Another session's load of the same group may be running by now: its entry stays.
                if (self && epoch == m_session.sessionEpoch)
                    m_notes.groupLastNoteLoads.remove(groupId);
                co_return std::nullopt;
            }
            // Thrown into the catch below, so a malformed answer is handled like a failed request.
            if (!reply.is_array())
                throw FormatError(QStringLiteral("Notas inválidas"));
            for (const Json &entry : reply)
                notes.push_back(WorkflowNote::fromJson(entry));
        } else if (FixtureZidurezRepository *demo = m_repository->fixtureRepository()) {
            notes = demo->fixtureNotes(QStringLiteral("group"), groupId);
        }
    } catch (...) {
        // An exception skips the check after the await, so the controller and the epoch are tested
        // here before any member is used. Nothing is cached on failure, which lets the next call
        // try again.
        if (self && epoch == m_session.sessionEpoch)
            m_notes.groupLastNoteLoads.remove(groupId);
        co_return std::nullopt;
    }
    std::optional<WorkflowNote> last;
    // Sorts by the timestamp text, with undated notes first as empty strings. The sort is stable,
    // so notes with equal times keep the order they came in and the later of them becomes the last
    // note.
    std::stable_sort(notes.begin(), notes.end(), [](const WorkflowNote &a, const WorkflowNote &b) {
        return a.createdAt().value_or(QString()) < b.createdAt().value_or(QString());
    });
    for (const WorkflowNote &note : notes) {
        // A deleted note stays in the list as a tombstone; it is never the one a card shows.
        if (note.resourceType() == QLatin1String("group") && note.resourceId() == groupId && !note.deletedAt())
            last = note;
    }
    // Stored even when no note qualified, so that the group counts as loaded.
    m_notes.groupLastNotes.insert(groupId, last);
    m_notes.groupLastNoteLoads.remove(groupId);
    // The card of the group alone shows it: a sign-in answers one per card.
    _notifyGroupLastNote(groupId);
    co_return last;
}

bool ZidurezController::groupLastNoteLoaded(const QString &groupId) const {
    return m_notes.groupLastNotes.contains(groupId);
}

QString ZidurezController::localNotesRole(const QString &type, const QString &id) const {
    if (type == QLatin1String("task")) {
        for (const TaskItem &task : m_data.tasks) {
            if (task.id() == id)
                return _localTaskRole(task);
        }
        // For a task that is not loaded the role is worked out from a blank one, leaving the
        // answer to the same rules instead of inventing a separate default.
        return _localTaskRole(TaskItem::fromJson(Json{{"id", ""}, {"userId", ""}, {"title", ""}}));
    }
    if (type == QLatin1String("group"))
        return _localGroupRole(id);
    if (type == QLatin1String("sprint"))
        return _localSprintRole(id);
    if (type == QLatin1String("document"))
        return _localDocumentRole(id);
    return QStringLiteral("none");
}

// Bridges the time before the server's capabilities are loaded by judging from the local role.
// Once they are loaded this is always false and canCommentNotes() decides; it is also false
// without an API client or while an access change is pending.
bool ZidurezController::canCommentNotesLocally(const QString &type, const QString &id) const {
    if (!_apiClient() || m_access.capabilitiesLoaded || m_realtime.accessChangePending)
        return false;
    return isRoleAtLeastCommenter(localNotesRole(type, id));
}

} // namespace zidurez
