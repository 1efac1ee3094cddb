// Merging rows that arrive over the realtime link into the shown workspace: tasks, documents, tags,
// the Flow list, canvas columns, shared configuration, notes, and group and sprint rows. A row never
// erases what this device has queued or not yet confirmed: queued operations and unsent document
// edits are laid over it, and rows older than the local copy are dropped.

#include "app/data/durable_queue.h"
#include "app/state/controller/zidurez_controller.h"
#include "app/state/signals/ai_effects.h"

namespace zidurez {

namespace {

// Empty for a value that is no object and for an id that is missing or not a string. The handlers
// below then ask for a refresh, since they cannot tell which record is meant.
std::optional<QString> idOf(const Json &data) {
    if (!data.is_object())
        return std::nullopt;
    const auto it = data.find("id");
    if (it == data.end() || !it->is_string())
        return std::nullopt;
    return jsonString(*it);
}

// A JSON null or a number reads as absent, the same as a missing key.
std::optional<QString> mergeTextOf(const Json &map, const char *key) {
    const auto it = map.find(key);
    if (it == map.end() || !it->is_string())
        return std::nullopt;
    return jsonString(*it);
}

bool isTmp(const QString &id) { return DurableQueue::isTempId(id); }

// Negative when the id is not in the list. replaceAt appends on a negative index, so an upsert can
// pass this result straight on for known and new records alike.
template <typename T> int indexOfId(const SharedList<T> &list, const QString &id) {
    return int(list.indexOf(id));
}

// The list with the record at `index` replaced (a negative index appends it), in place of the old.
template <typename T> void replaceAt(SharedList<T> &list, int index, T item) {
    list.replaceAt(index, std::move(item));
}

// Builds a new list and leaves the given one untouched; an id that is not in it yields the same
// entries in the same order.
template <typename T> SharedList<T> without(const SharedList<T> &list, const QString &id) {
    std::vector<T> next;
    next.reserve(list.size());
    for (const T &item : list) {
        if (item.id() != id)
            next.push_back(item);
    }
    return SharedList<T>(std::move(next));
}

// The keys a full task row is taken to hold: one that omits them has cleared them.
constexpr const char *kTaskClearedKeys[] = {"customStatusId", "groupId",  "sprintId",    "description",
                                            "urgency",        "dueDate",  "dueTime",     "dueTimeZone",
                                            "calendarDurationMinutes",    "recurrence",  "blockingReason"};

// A shallow merge: values of `row` win, nulls included, nested objects are replaced whole, and
// keys missing from `row` keep their value. {a: 1, b: 2} under {b: null} becomes {a: 1, b: null}.
void layOver(Json &base, const Json &row) {
    for (auto it = row.begin(); it != row.end(); ++it)
        base[it.key()] = it.value();
}

// True only when both times are present, readable and strictly in order. A missing or unreadable
// time, or two equal ones, gives false, so a row is dropped on proof of its age and not on doubt.
bool olderThan(const std::optional<QString> &a, const std::optional<QString> &b) {
    if (!a || !b)
        return false;
    const auto first = DateTime::tryParse(*a);
    const auto second = DateTime::tryParse(*b);
    return first && second && first->isBefore(*second);
}

// A group or sprint row over the local copy of its id (or as a new entry). An older row changes
// nothing; a row that does not parse fails.
template <typename T> MergeOutcome mergeRowInto(SharedList<T> &list, const Json &row) {
    const auto id = idOf(row);
    if (!id)
        return MergeOutcome::failed;
    const int index = indexOfId(list, *id);
    const T *local = index >= 0 ? &list.items()[std::size_t(index)] : nullptr;
    // Reported as applied although nothing changed. Callers that need to know whether the list
    // moved compare it before and after.
    if (local && olderThan(mergeTextOf(row, "updatedAt"), local->updatedAt()))
        return MergeOutcome::applied;
    Json merged;
    if (local) {
        merged = local->toJson();
        layOver(merged, row);
    } else {
        merged = row;
        // A new entry gets a definite flag: the literal true counts, anything else or a missing
        // key becomes false. For a known entry the local flag survives a row that does not mention
        // it.
        merged["sharedWithMe"] = row.value("sharedWithMe", Json()) == Json(true);
    }
    std::optional<T> entity;
    try {
        // Parsing comes before the list is touched, so a row that throws here leaves the old entry
        // in place.
        entity = T::fromJson(merged);
    } catch (...) {
        return MergeOutcome::failed;
    }
    // Compared as text after the merge. With no difference the list is not replaced, and the
    // callers neither raise the revision nor replay the columns.
    if (local && jsonText(local->toJson()) == jsonText(entity->toJson()))
        return MergeOutcome::applied;
    replaceAt(list, index, *entity);
    return local ? MergeOutcome::applied : MergeOutcome::added;
}

} // namespace

// ---- small tests ----------------------------------------------------------------------------------

bool ZidurezController::_olderThan(const std::optional<QString> &a, const std::optional<QString> &b) {
    return olderThan(a, b);
}

// With nothing to compare against the note wins, even without a time of its own. Otherwise it
// needs a readable time, and wins over an unreadable one, an earlier one or an equal one: two
// notes created at the same moment each count as newer than the other.
bool ZidurezController::_isNewer(const WorkflowNote &note, const std::optional<WorkflowNote> &other) {
    if (!other)
        return true;
    const auto mine = note.createdAt() ? DateTime::tryParse(*note.createdAt()) : std::nullopt;
    if (!mine)
        return false;
    const auto theirs = other->createdAt() ? DateTime::tryParse(*other->createdAt()) : std::nullopt;
    return !theirs || !mine->isBefore(*theirs);
}

bool ZidurezController::_isRecentLocal(const QString &key) {
    const auto it = m_realtime.recentLocalWrites.find(key);
    if (it == m_realtime.recentLocalWrites.end())
        return false;
    // The stored value is the moment the mark runs out, not when the write happened. At that very
    // moment it no longer counts, and an expired entry is removed by the lookup that finds it.
    if (it.value().isAfter(m_clock->now()))
        return true;
    m_realtime.recentLocalWrites.erase(it);
    return false;
}

std::optional<Json> ZidurezController::_documentEditOverlay(const QString &documentId) const {
    // Edits of another session never show over this one's copy.
    const auto it = m_content.documentEdits.find(documentId);
    if (it == m_content.documentEdits.end() || !*it || (*it)->epoch != m_session.sessionEpoch)
        return std::nullopt;
    // Values being sent go in first and those still waiting go over them, so the latest edit wins:
    // a title "A" in flight and "B" pending gives "B". If neither holds an object the result is
    // empty and laying it over a row changes nothing.
    Json values = (*it)->inFlight.is_object() ? (*it)->inFlight : Json::object();
    if ((*it)->pending.is_object())
        layOver(values, (*it)->pending);
    return values;
}

// Tells whether a row from the server may be the echo of a creation sent from here. The first
// operation matching both the creation key and the temporary id decides.
bool ZidurezController::_ownCreationInFlight(const QString &createKey, const QString &tmpId) const {
    if (!m_sync.queue)
        return false;
    for (const PendingOperation &op : m_sync.queue->operations()) {
        if (op.resourceId() != createKey || _createOpTmpId(op) != tmpId)
            continue;
        // An operation that is still queued has not gone out, so the server's row cannot stem from
        // it. An uncertain one may have arrived, and counts.
        return op.phase() == PendingPhase::sending || op.phase() == PendingPhase::uncertain;
    }
    return false;
}

// ---- tasks ----------------------------------------------------------------------------------------

RemoteOutcome ZidurezController::_remoteTaskUpsert(const Json &data) {
    // The tests run from cheapest verdict to merge: a row is ignored, turned into a removal or
    // left to a refresh before anything is built. Only what passes them is laid over the local
    // copy, and the lists and the revision change at the very end.
    const auto id = idOf(data);
    if (!id)
        return RemoteOutcome::refresh;
    const Json row = data;
    // Ids from deletion events are remembered, so an upsert that arrives late cannot bring the
    // task back. This stands before the trash test, which would otherwise run for them again.
    if (m_realtime.remotelyDeletedTaskIds.contains(*id))
        return RemoteOutcome::ignored;
    if (row.value("status", Json()) == Json("trash"))
        return _dropTaskLocal(*id);
    if (row.value("sharedWithMe", Json()) == Json(true))
        return RemoteOutcome::refresh;
    // While the id is listed as pending the row is not merged here; the refresh is left to sort it
    // out.
    if (m_sync.pendingTaskIds.contains(*id))
        return RemoteOutcome::refresh;
    if (_lifecycleHiddenIds().contains(*id))
        return RemoteOutcome::ignored;

    const int index = indexOfId(m_data.tasks, *id);
    const TaskItem *local = index >= 0 ? &m_data.tasks.items()[std::size_t(index)] : nullptr;
    if (local) {
        if (local->sharedWithMe())
            return RemoteOutcome::refresh;
        // A row with the same updatedAt as the local copy still goes on to the merge; the
        // comparison further down drops it if it brings nothing new.
        if (_olderThan(mergeTextOf(row, "updatedAt"), local->updatedAt()))
            return RemoteOutcome::ignored;
    } else if (const auto title = mergeTextOf(row, "title")) {
        // The server copy of this user's own creation, whose answer has not arrived yet: the answer
        // swaps the ids. A teammate's task of the same title is a task of its own.
        const bool own = m_session.user && mergeTextOf(row, "userId") == m_session.user->id();
        for (const TaskItem &task : m_data.tasks) {
            // Title and owner alone would not do: the temporary task must also have its creation
            // on the way. Otherwise a second task of the same user and title, made elsewhere,
            // would be swallowed.
            if (own && isTmp(task.id()) && task.title() == *title &&
                _ownCreationInFlight(QStringLiteral("create-task"), task.id()))
                return RemoteOutcome::ignored;
        }
    }

    const Json localRaw = local ? _taskRaw(*local) : Json::object();
    Json merged = localRaw;
    // Title, owner and status together mark a full row. The clearable keys are set to null first,
    // so what the row omits is gone: a local description "call back" vanishes under a full row
    // without one, but survives a row holding just an id and a status.
    if (row.contains("title") && row.contains("userId") && row.contains("status")) {
        for (const char *key : kTaskClearedKeys)
            merged[key] = nullptr;
    }
    layOver(merged, row);
    // Both flags are set after the row is laid over, so a value for them in the row cannot win.
    merged["recurrenceKnown"] = true;
    merged["dueDateKnown"] = true;
    // The queue goes on last: a change made here and not yet confirmed stays visible over the
    // server's value.
    if (m_sync.queue)
        merged = m_sync.queue->overlay(PendingKind::task, *id, merged);
    const TaskItem task = TaskItem::fromJson(merged);
    if (local && jsonText(localRaw) == jsonText(_taskRaw(task)))
        return RemoteOutcome::ignored;

    // Recorded before the replacement, because `local` points into the list that is about to
    // change. A task that is new here has no predecessor and is not recorded.
    if (local)
        m_realtime.replacedInPlace.push_back(TaskReplacement{*local, task});
    replaceAt(m_data.tasks, index, task);
    _patchCalendarFromTask(task);
    _patchWorkflowFromTask(task);
    // Raised after a real change only; the early returns above leave it alone, so an ignored row
    // does not invalidate a load in progress.
    ++m_data.localRevision;
    return RemoteOutcome::applied;
}

RemoteOutcome ZidurezController::_remoteTaskDeleted(const Json &data) {
    const auto id = idOf(data);
    if (!id)
        return RemoteOutcome::refresh;
    // Remembered even if the task is not in the list, since its upsert may still be on the way.
    m_realtime.remotelyDeletedTaskIds.insert(*id);
    return _dropTaskLocal(*id);
}

// ---- documents ------------------------------------------------------------------------------------

RemoteOutcome ZidurezController::_remoteDocumentUpsert(const Json &data) {
    // Works like the task upsert, but keeps two versions: the one shown, with local edits on top,
    // and one for the list of server documents.
    const auto id = idOf(data);
    if (!id)
        return RemoteOutcome::refresh;
    const Json row = data;
    if (row.value("sharedWithMe", Json()) == Json(true))
        return RemoteOutcome::refresh;

    const int index = indexOfId(m_data.documents, *id);
    const TaskDocument *local = index >= 0 ? &m_data.documents.items()[std::size_t(index)] : nullptr;
    // Only a row that names its revision can be older than the local copy; one without it (a
    // metadata change) is merged.
    const Json revision = row.value("contentRevision", Json());
    // Equal revisions pass. With revision 7 here, a row naming 6 is dropped, while one naming 7 or
    // none at all is merged.
    if (local && revision.is_number() && qint64(revision.get<double>()) < local->contentRevision())
        return RemoteOutcome::ignored;
    if (!local) {
        if (const auto title = mergeTextOf(row, "title")) {
            const bool own = m_session.user && mergeTextOf(row, "userId") == m_session.user->id();
            for (const TaskDocument &document : m_data.documents) {
                if (own && isTmp(document.id()) && document.title() == *title &&
                    _ownCreationInFlight(QStringLiteral("create-document"), document.id()))
                    return RemoteOutcome::ignored;
            }
        }
    }

    Json confirmed = local ? _documentRaw(*local) : Json::object();
    // Title and owner mark a full document row. Only these two keys are taken as cleared by
    // omission; other keys the row lacks keep their local value.
    if (row.contains("title") && row.contains("userId")) {
        confirmed["customStatusId"] = nullptr;
        confirmed["urgency"] = nullptr;
    }
    layOver(confirmed, row);
    // Order matters: the queued operations go over the row, then the unsent edits over both, so
    // text being typed is not replaced by an arriving row.
    Json shown = m_sync.queue ? m_sync.queue->overlay(PendingKind::document, *id, confirmed) : confirmed;
    if (const auto edits = _documentEditOverlay(*id))
        layOver(shown, *edits);
    const TaskDocument document = TaskDocument::fromJson(shown);
    if (local && jsonText(_documentRaw(*local)) == jsonText(_documentRaw(document)))
        return RemoteOutcome::ignored;
    const TaskDocument server = TaskDocument::fromJson(confirmed);

    replaceAt(m_data.documents, index, document);
    // The second list receives the version from before the queue and the edits were laid on. An
    // existing entry keeps its place; a new one goes to the end.
    std::vector<TaskDocument> servers;
    bool replaced = false;
    for (const TaskDocument &entry : m_data.serverDocuments) {
        if (entry.id() == *id) {
            servers.push_back(server);
            replaced = true;
        } else {
            servers.push_back(entry);
        }
    }
    if (!replaced)
        servers.push_back(server);
    m_data.serverDocuments = std::move(servers);
    ++m_data.localRevision;
    return RemoteOutcome::applied;
}

RemoteOutcome ZidurezController::_remoteDocumentDeleted(const Json &data) {
    const auto id = idOf(data);
    if (!id)
        return RemoteOutcome::refresh;
    // The type is compared along with the id, so a Flow item of another kind with the same id is
    // not removed.
    auto isDocumentItem = [&](const WorkflowItem &item) {
        return item.workflowType() == u"document" && item.id() == *id;
    };
    const auto &flow = m_data.workflowItems.items();
    // The Flow list can hold the document while the document list does not, so both are asked
    // before the event is ignored.
    const bool inFlow = std::any_of(flow.begin(), flow.end(), isDocumentItem);
    if (indexOfId(m_data.documents, *id) < 0 && !inFlow)
        return RemoteOutcome::ignored;
    m_data.documents = without(m_data.documents, *id);
    m_data.serverDocuments = without(m_data.serverDocuments, *id);
    if (inFlow) {
        // `flow` refers to the list being replaced, so the remaining items are gathered completely
        // before the assignment.
        std::vector<WorkflowItem> next;
        for (const WorkflowItem &item : flow) {
            if (!isDocumentItem(item))
                next.push_back(item);
        }
        m_data.workflowItems = std::move(next);
    }
    ++m_data.localRevision;
    return RemoteOutcome::applied;
}

// ---- tags -----------------------------------------------------------------------------------------

RemoteOutcome ZidurezController::_remoteTag(const QString &name, const Json &data) {
    // Handles four event names. Reordering comes first because its data carries a list of ids and
    // no id of its own; the others need one.
    if (!data.is_object())
        return RemoteOutcome::refresh;
    const Json row = data;
    if (name == u"tags:reordered") {
        const Json ids = row.value("tagIds", Json());
        if (!ids.is_array())
            return RemoteOutcome::refresh;
        // A reorder made here a moment ago stands, and the incoming order is ignored until that
        // mark runs out.
        if (_isRecentLocal(QStringLiteral("tags-reorder")))
            return RemoteOutcome::ignored;
        std::vector<FocusTag> order;
        QSet<QString> named;
        // Ids that are not text, unknown here or repeated are skipped, and tags the event does not
        // name follow in their present order. With tags A, B, C and the ids C, X, A, C the result
        // is C, A, B, so no tag is lost or doubled.
        for (const Json &value : ids) {
            if (!value.is_string())
                continue;
            const QString tagId = jsonString(value);
            const int index = indexOfId(m_data.tags, tagId);
            if (index < 0 || named.contains(tagId))
                continue;
            named.insert(tagId);
            order.push_back(m_data.tags.items()[std::size_t(index)]);
        }
        for (const FocusTag &tag : m_data.tags) {
            if (!named.contains(tag.id()))
                order.push_back(tag);
        }
        bool same = order.size() == m_data.tags.size();
        for (std::size_t i = 0; same && i < order.size(); ++i)
            same = order[i].id() == m_data.tags.items()[i].id();
        if (same)
            return RemoteOutcome::ignored;
        m_data.tags = std::move(order);
        return RemoteOutcome::applied;
    }

    const auto id = idOf(row);
    if (!id)
        return RemoteOutcome::refresh;
    const int index = indexOfId(m_data.tags, *id);
    if (name == u"tag:deleted") {
        if (_isRecentLocal(*id))
            return RemoteOutcome::ignored;
        const auto &tasks = m_data.tasks.items();
        const auto &documents = m_data.documents.items();
        // Tasks and documents may still carry the id when the tag itself is missing from the list,
        // and then the removal has to run all the same.
        const bool carried =
            std::any_of(tasks.begin(), tasks.end(), [&](const TaskItem &t) { return t.tagIds().contains(*id); }) ||
            std::any_of(documents.begin(), documents.end(),
                        [&](const TaskDocument &d) { return d.tagIds() && d.tagIds()->contains(*id); });
        if (index < 0 && !carried)
            return RemoteOutcome::ignored;
        _dropTagLocal(*id);
        ++m_data.localRevision;
        return RemoteOutcome::applied;
    }
    if (name == u"tag:created") {
        if (index >= 0)
            return RemoteOutcome::ignored;
        // A row without an owner counts as this user's own, because the fallback is the user's id.
        const bool own = m_session.user && mergeTextOf(row, "userId").value_or(m_session.user->id()) == m_session.user->id();
        for (const FocusTag &tag : m_data.tags) {
            // A temporary tag exists only while its own creation is on its way.
            if (own && isTmp(tag.id()) && Json(tag.name()) == row.value("name", Json()) &&
                Json(tag.color()) == row.value("color", Json()))
                return RemoteOutcome::ignored;
        }
        replaceAt(m_data.tags, -1, FocusTag::fromJson(row));
        return RemoteOutcome::applied;
    }
    if (name == u"tag:updated") {
        if (_isRecentLocal(*id))
            return RemoteOutcome::ignored;
        if (index >= 0) {
            const FocusTag &old = m_data.tags.items()[std::size_t(index)];
            // Merged over the local copy, so a row carrying just a new name keeps the colour. For
            // a tag unknown here the row is used as it is and appended.
            Json next = old.toJson();
            layOver(next, row);
            const FocusTag tag = FocusTag::fromJson(next);
            if (jsonText(old.toJson()) == jsonText(tag.toJson()))
                return RemoteOutcome::ignored;
            replaceAt(m_data.tags, index, tag);
        } else {
            replaceAt(m_data.tags, -1, FocusTag::fromJson(row));
        }
        return RemoteOutcome::applied;
    }
    // An event name not handled above falls back to a refresh.
    return RemoteOutcome::refresh;
}

// ---- Flow list ------------------------------------------------------------------------------------

RemoteOutcome ZidurezController::_remoteWorkflow(const Json &data, const std::optional<Json> &actorOrigin) {
    // The event carries the whole Flow list as references, not as full items. Each reference is
    // matched with an item already shown or one built from local data, and what cannot be built is
    // left to a refresh.
    if (!data.is_object() || !data.value("items", Json()).is_array())
        return RemoteOutcome::refresh;
    struct Incoming {
        WorkflowRef ref;
        QString section;
    };
    std::vector<Incoming> incoming;
    for (const Json &element : data["items"]) {
        // One unusable element rejects the event as a whole, before anything has changed, so a
        // shortened list never replaces the shown one.
        if (!element.is_object())
            return RemoteOutcome::refresh;
        // With the watch section unavailable an element marked "watch" lands in "focus", as does
        // one with a missing or unknown section.
        const bool watch = m_prefs.workflowWatchAvailable && element.value("section", Json()) == Json("watch");
        incoming.push_back({WorkflowRef::fromJson(element), watch ? QStringLiteral("watch") : QStringLiteral("focus")});
    }

    // Items already shown are reused by reference, so they keep what they hold beyond it; just the
    // section is set anew below.
    QHash<WorkflowRef, WorkflowItem> present;
    QList<WorkflowRef> before;
    for (const WorkflowItem &item : m_data.workflowItems) {
        const WorkflowRef ref(item.workflowType(), item.id());
        present.insert(ref, item);
        before << ref;
    }
    std::vector<Incoming> visible;
    QList<WorkflowRef> after;
    for (const Incoming &entry : incoming) {
        if (_workflowTombstoned(entry.ref))
            continue;
        visible.push_back(entry);
        after << entry.ref;
    }
    // Told of the change before the list is replaced. `after` also holds references that turn out
    // to be unresolvable further down, but not the tombstoned ones.
    if (AiEffectsService *effects = aiEffects())
        effects->markWorkflowChange(before, after, AiEffectRegistry::kindOf(actorOrigin));

    bool newlyUnresolved = false;
    std::vector<WorkflowItem> next;
    for (const Incoming &entry : visible) {
        std::optional<WorkflowItem> item;
        if (const auto it = present.find(entry.ref); it != present.end())
            item = *it;
        else if (auto local = _workflowItemFromLocal(entry.ref))
            item = _withLatestNotePreview(*local, true);
        if (!item) {
            // The first sighting asks for a refresh. While the reference is remembered, later
            // events with it leave the item out quietly, so one that stays unknown does not cause
            // a refresh each time.
            if (!m_realtime.unresolvedWorkflowRefs.contains(entry.ref)) {
                m_realtime.unresolvedWorkflowRefs.insert(entry.ref);
                newlyUnresolved = true;
            }
            continue;
        }
        next.push_back(item->withSection(entry.section));
    }
    // Items outside the four types are carried over from the shown list and placed behind the
    // incoming ones; without this the replacement would drop them.
    for (const WorkflowItem &item : m_data.workflowItems) {
        const QString &type = item.workflowType();
        if (type != u"task" && type != u"document" && type != u"group" && type != u"sprint")
            next.push_back(item);
    }

    // Order, type, id and section make up the comparison, as in "task:a1:focus,document:d2:watch".
    // A differing title is not a change here.
    auto signature = [](const auto &items) {
        QStringList parts;
        for (const WorkflowItem &item : items)
            parts << item.workflowType() + QLatin1Char(':') + item.id() + QLatin1Char(':') + item.section();
        return parts.join(QLatin1Char(','));
    };
    const bool changed = next.size() != m_data.workflowItems.size() ||
                         signature(next) != signature(m_data.workflowItems.items());
    if (changed) {
        m_data.workflowItems = std::move(next);
        ++m_data.localRevision;
    }
    // What could be resolved is already in place at this point; the refresh is asked for on top,
    // to fetch the rest.
    if (newlyUnresolved)
        return RemoteOutcome::refresh;
    return changed ? RemoteOutcome::applied : RemoteOutcome::ignored;
}

// ---- configuration and columns --------------------------------------------------------------------

RemoteOutcome ZidurezController::_remoteConfig(const Json &data) {
    if (!data.is_object())
        return RemoteOutcome::refresh;
    // A local write is on its way: it would settle the value, but the foreign change must not be
    // lost either, so the full refresh reads what the server holds once both are there.
    if (m_settings.settingsSaving)
        return RemoteOutcome::refresh;
    bool taken = false;
    // An empty or unchanged theme is not taken.
    if (const auto theme = mergeTextOf(data, "theme"); theme && !theme->isEmpty() && *theme != m_data.theme) {
        m_data.theme = *theme;
        taken = true;
    }
    if (const Json config = data.value("config", Json()); config.is_object()) {
        // Merged key by key at the top level, so settings the event does not name stay. A nested
        // object in the event replaces the local one whole.
        Json next = m_data.sharedConfig.is_object() ? m_data.sharedConfig : Json::object();
        layOver(next, config);
        if (jsonText(next) != jsonText(m_data.sharedConfig)) {
            m_data.sharedConfig = std::move(next);
            taken = true;
        }
    }
    if (!taken)
        return RemoteOutcome::ignored;
    // Raised once even if theme and configuration both changed, and not at all when neither did.
    ++m_settings.settingsRevision;
    return RemoteOutcome::applied;
}

RemoteOutcome ZidurezController::_remoteColumn(const Json &data) {
    if (!data.is_object())
        return RemoteOutcome::refresh;
    const CanvasColumn column = CanvasColumn::fromJson(data);
    // The change goes into the confirmed columns rather than the shown ones; _replayColumns then
    // brings the display in line with them.
    std::vector<CanvasColumn> next = m_columns.confirmedColumns.toVector();
    const auto found =
        std::find_if(next.begin(), next.end(), [&](const CanvasColumn &c) { return c.id() == column.id(); });
    if (found != next.end()) {
        if (found->index() == column.index() && found->title() == column.title() &&
            found->description() == column.description())
            return RemoteOutcome::ignored;
        *found = column;
    } else {
        next.push_back(column);
        // The sort is stable and the new column was appended, so among columns of equal index it
        // comes last: an arriving index 2 goes behind an existing 2 and before a 3.
        std::stable_sort(next.begin(), next.end(),
                         [](const CanvasColumn &a, const CanvasColumn &b) { return a.index() < b.index(); });
    }
    m_columns.confirmedColumns = std::move(next);
    _replayColumns();
    return RemoteOutcome::applied;
}

// ---- notes ----------------------------------------------------------------------------------------

void ZidurezController::applyRemoteNoteCreated(const Json &data) {
    if (!data.is_object())
        return;
    const WorkflowNote note = WorkflowNote::fromJson(data);
    // The notes service hears of the note before the deletion test, so a note that arrives already
    // deleted still reaches it. Marks and preview are skipped for such a note.
    if (NotesSyncService *notes = notesSync())
        notes->noteCreated(note);
    if (note.deletedAt() && !note.deletedAt()->isEmpty())
        return;
    AiEffectsService *effects = aiEffects();
    const bool byAgent = note.originKind() == u"agent";
    const QString resource = note.resourceType() + QLatin1Char(':') + note.resourceId();
    const QString previewKey = QStringLiteral("wfnote:") + resource;
    if (byAgent && effects) {
        effects->mark(QStringLiteral("note:") + note.id(), QStringLiteral("note"));
        effects->mark(previewKey, QStringLiteral("note"));
    }
    const auto latest = m_notes.latestNotes.find(resource);
    // Copied before setWorkflowNotePreview runs, so the comparison below is with the note known
    // before this one.
    const std::optional<WorkflowNote> current =
        latest == m_notes.latestNotes.end() ? std::nullopt : std::optional<WorkflowNote>(*latest);
    if (byAgent && effects && _isNewer(note, current))
        effects->mark(QStringLiteral("focusnote:") + resource, QStringLiteral("note"));
    const bool shown = setWorkflowNotePreview(note);
    // The preview mark was set ahead of the attempt to show the note. If no item took it, the mark
    // is withdrawn and deferred with the note's creation time; the mark on the note itself stays.
    if (!shown && byAgent && effects) {
        // The effect plays once the Flow item shows the note.
        effects->unmark(previewKey);
        effects->defer(previewKey, note.createdAt());
    }
}

void ZidurezController::applyRemoteNoteUpdated(const Json &data) {
    if (!data.is_object())
        return;
    const WorkflowNote note = WorkflowNote::fromJson(data);
    if (NotesSyncService *notes = notesSync())
        notes->noteUpdated(note);
    replaceLatestNote(note.resourceType(), note.resourceId(), note, note);
    if (note.resourceType() == u"group") {
        // The group's last note is replaced only if it is this very note. An edit to an older note
        // must not push a newer one out.
        const auto last = lastNoteForGroup(note.resourceId());
        if (last && last->id() == note.id())
            setGroupLastNote(note.resourceId(), note);
    }
}

// ---- AI signals ----------------------------------------------------------------------------------

void ZidurezController::_notifyAiSignal(const TaskSignal &signal) {
    // Stands in when the signal's task is not in the list.
    QString title = tr("AI alert");
    for (const TaskItem &task : m_data.tasks) {
        if (task.id() == signal.taskId()) {
            title = task.title();
            break;
        }
    }
    // The key is the task id, extended by the subtask id if there is one: "t1" or "t1|s2". Signals
    // on two subtasks of one task therefore get different keys.
    QString key = signal.taskId();
    std::optional<QString> subtaskTitle;
    if (signal.subtaskId()) {
        key += QLatin1Char('|') + *signal.subtaskId();
        subtaskTitle = aiSignalSubtaskTitle(signal);
    }
    _notifyAiSignal(title, signal.notificationBody(subtaskTitle), key);
}

// ---- groups and sprints ---------------------------------------------------------------------------

// Every change here raises `localRevision`, like any other local replacement: a full load that
// started before it is then dropped instead of bringing back a deleted group or an old name.
MergeOutcome ZidurezController::_mergeGroupJson(const Json &row) {
    if (!m_session.user)
        return MergeOutcome::failed;
    // The outcome does not tell whether anything moved, since a stale or identical row also
    // reports applied. The list is therefore kept and compared, and revision and replay follow a
    // real change only.
    const auto before = m_columns.confirmedGroups;
    const MergeOutcome outcome = mergeRowInto(m_columns.confirmedGroups, row);
    if (!before.sameAs(m_columns.confirmedGroups)) {
        ++m_data.localRevision;
        _replayColumns();
    }
    return outcome;
}

MergeOutcome ZidurezController::_mergeSprintJson(const Json &row) {
    if (!m_session.user)
        return MergeOutcome::failed;
    // Sprints have no confirmed copy of their own.
    const auto before = m_data.sprints;
    const MergeOutcome outcome = mergeRowInto(m_data.sprints, row);
    if (!before.sameAs(m_data.sprints))
        ++m_data.localRevision;
    return outcome;
}

void ZidurezController::_removeGroupLocal(const QString &id) {
    // The confirmed copy goes first, so the replay cannot bring the group back from it; the shown
    // list is then cleared of the id as well.
    m_columns.confirmedGroups = without(m_columns.confirmedGroups, id);
    _replayColumns();
    m_data.groups = without(m_data.groups, id);
    m_access.groupCapabilities.remove(id);
    m_access.groupConfigurations.remove(id);
    if (m_groupDocumentTags)
        m_groupDocumentTags->invalidate(id);
    ++m_data.localRevision;
}

void ZidurezController::_removeSprintLocal(const QString &id) {
    m_data.sprints = without(m_data.sprints, id);
    m_access.sprintCapabilities.remove(id);
    ++m_data.localRevision;
}

// ---- revoked shares -------------------------------------------------------------------------------

void ZidurezController::_applyRevokedGrant(const Json &data) {
    // Takes away what a revoked share made visible, except what another active grant still
    // reaches. Coverage is worked out first, then groups and sprints go, then tasks with their
    // calendar entries, and last the Flow items left without a record.
    if (!data.is_object() || !m_session.user)
        return;
    const QString userId = m_session.user->id();
    // A missing or null grantee does not stop the event; one naming somebody else does.
    if (const auto grantee = data.find("granteeUserId"); grantee != data.end() && !grantee->is_null() &&
                                                          *grantee != Json(userId))
        return;
    const auto type = mergeTextOf(data, "resourceType");
    const auto resource = mergeTextOf(data, "resourceId");
    // The user who owns the share loses nothing by revoking it, so nothing is removed on that
    // side.
    if (!type || !resource || mergeTextOf(data, "ownerId") == userId)
        return;
    const std::optional<QString> ownerId = mergeTextOf(data, "ownerId");
    const std::optional<QString> revokedId = mergeTextOf(data, "id");

    QSet<QString> covered; // "type:id" of what the remaining grants still reach
    for (const auto *list : {&m_access.receivedGrants, &m_access.receivedShares}) {
        for (const ShareInvitation &grant : *list) {
            // The revoked grant may still be listed as active here. Leaving it out by id keeps it
            // from covering the very resource it no longer opens.
            if (grant.status() == u"active" && grant.id() != revokedId)
                covered.insert(grant.resourceType() + QLatin1Char(':') + grant.resourceId());
        }
    }
    auto isCovered = [&](const QString &kind, const std::optional<QString> &id) {
        return id && !id->isEmpty() && covered.contains(kind + QLatin1Char(':') + *id);
    };
    // Taken before anything is removed, because _noteLostGroups needs the earlier titles at the
    // end.
    const QHash<QString, QString> titlesBefore = _visibleGroupTitles();
    auto dropGroup = [&](const QString &groupId) {
        m_data.groups = without(m_data.groups, groupId);
        m_columns.confirmedGroups = without(m_columns.confirmedGroups, groupId);
    };

    const QString &R = *resource;
    if (*type == u"group") {
        if (isCovered(QStringLiteral("group"), R))
            return;
        for (const Sprint &sprint : m_data.sprints) {
            // A sprint of the group that is still shared on its own keeps everything as it is: the
            // method returns before group, sprints or tasks are touched.
            if (sprint.groupId() == R && isCovered(QStringLiteral("sprint"), sprint.id()))
                return;
        }
        dropGroup(R);
        std::vector<Sprint> sprints;
        for (const Sprint &sprint : m_data.sprints) {
            if (sprint.groupId() != R)
                sprints.push_back(sprint);
        }
        m_data.sprints = std::move(sprints);
        m_access.groupCapabilities.remove(R);
        m_access.revokedGroupIds.insert(R);
    } else if (*type == u"sprint") {
        if (isCovered(QStringLiteral("sprint"), R))
            return;
        // The group id has to be read before the sprint is removed, as it is known from the sprint
        // alone.
        std::optional<QString> groupId;
        for (const Sprint &sprint : m_data.sprints) {
            if (sprint.id() == R)
                groupId = sprint.groupId();
        }
        m_data.sprints = without(m_data.sprints, R);
        m_access.sprintCapabilities.remove(R);
        m_access.revokedSprintIds.insert(R);
        if (groupId) {
            const int index = indexOfId(m_data.groups, *groupId);
            const auto &sprints = m_data.sprints.items();
            const bool sprintLeft = std::any_of(sprints.begin(), sprints.end(),
                                                [&](const Sprint &s) { return s.groupId() == *groupId; });
            // The parent group goes along only if it was visible through a sprint, has no grant of
            // its own and no sprint left here. With s1 revoked and s2 of the same group remaining,
            // the group stays.
            if (index >= 0 && m_data.groups.items()[std::size_t(index)].sharedVia() == QStringLiteral("sprint") &&
                !isCovered(QStringLiteral("group"), groupId) && !sprintLeft)
                dropGroup(*groupId);
        }
    } else if (*type != u"task") {
        // Other resource types end here with nothing changed. A task share has no group or sprint
        // to drop and goes on to the tasks.
        return;
    }

    // Tasks of the revoking owner that nothing else still reaches.
    QSet<QString> gone;
    for (const TaskItem &task : m_data.tasks) {
        if (task.userId() != ownerId)
            continue;
        // Three ways can keep a task: a grant on itself, its group or its sprint. When the group
        // g1 is revoked, a task in it stays if its sprint is covered separately. An absent group
        // or sprint id never counts as covered.
        if (isCovered(QStringLiteral("task"), task.id()) || isCovered(QStringLiteral("group"), task.groupId()) ||
            isCovered(QStringLiteral("sprint"), task.sprintId()))
            continue;
        const bool reached = (*type == u"group" && task.groupId() == R) ||
                             (*type == u"sprint" && task.sprintId() == R) || (*type == u"task" && task.id() == R);
        if (reached)
            gone.insert(task.id());
    }
    // The ids were collected first, so the same set serves the task list, the calendar and the
    // capabilities, and the lists are not rebuilt when nothing was lost.
    if (!gone.isEmpty()) {
        std::vector<TaskItem> tasks;
        for (const TaskItem &task : m_data.tasks) {
            if (!gone.contains(task.id()))
                tasks.push_back(task);
        }
        m_data.tasks = std::move(tasks);
        std::vector<CalendarItem> calendar;
        for (const CalendarItem &item : m_data.calendarItems) {
            if (!gone.contains(item.id()))
                calendar.push_back(item);
        }
        m_data.calendarItems = std::move(calendar);
        for (const QString &id : gone)
            m_access.taskCapabilities.remove(id);
    }
    _replayColumns();
    // Has to follow the removals above, because it keeps Flow items according to what the lists
    // hold by then.
    _pruneWorkflowToVisible();
    _noteLostGroups(titlesBefore);
    ++m_data.localRevision;
}

void ZidurezController::_pruneWorkflowToVisible() {
    // Type and id form the key, as in "task:a1", so equal ids of different kinds do not keep each
    // other visible.
    QSet<QString> visible;
    for (const TaskItem &task : m_data.tasks)
        visible.insert(QStringLiteral("task:") + task.id());
    for (const TaskDocument &document : m_data.documents)
        visible.insert(QStringLiteral("document:") + document.id());
    for (const TaskGroup &group : m_data.groups)
        visible.insert(QStringLiteral("group:") + group.id());
    for (const Sprint &sprint : m_data.sprints)
        visible.insert(QStringLiteral("sprint:") + sprint.id());
    std::vector<WorkflowItem> kept;
    bool dropped = false;
    for (const WorkflowItem &item : m_data.workflowItems) {
        const QString &type = item.workflowType();
        // Items of other types have no list to be checked against and are kept.
        const bool tracked = type == u"task" || type == u"document" || type == u"group" || type == u"sprint";
        if (tracked && !visible.contains(type + QLatin1Char(':') + item.id())) {
            dropped = true;
            continue;
        }
        kept.push_back(item);
    }
    // With nothing dropped the shown list is left in place instead of being swapped for an equal
    // copy.
    if (dropped)
        m_data.workflowItems = std::move(kept);
}

} // namespace zidurez
