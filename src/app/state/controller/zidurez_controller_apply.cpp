// Applying a loaded workspace: the load replaces the shown lists with every unconfirmed local change
// laid over it again, and a failed optional part keeps what is shown.

#include "app/data/durable_queue.h"
#include "app/state/controller/zidurez_controller.h"

namespace zidurez {

namespace {

// Lays unconfirmed local work over a received workspace and publishes the result as the lists on
// screen. _apply overlays queued task and document writes, appends temporary objects whose
// creation is still pending, and drops tasks hidden by a queued lifecycle operation. Its helpers
// share the queue in m_sync, the temporary ids in m_creates and the lists still shown in m_data,
// so each must read the old list before _apply replaces it. Errors are handled per part, so one
// failed part does not stop the others. _applyOverVisible runs the same path but takes tasks,
// groups, sprints and statuses from the last applied workspace.
const QString kTmpPrefix = QStringLiteral("tmp_");

template <typename T>
QSet<QString> idsOf(const std::vector<T> &items) {
    QSet<QString> ids;
    ids.reserve(qsizetype(items.size()));
    for (const T &item : items)
        ids.insert(item.id());
    return ids;
}

// The result points into the operation's own base, so the operation must outlive it. Null means
// there is no usable meta object.
const Json *metaOf(const PendingOperation &op) {
    const Json &base = op.base();
    if (!base.is_object())
        return nullptr;
    const auto meta = base.find("meta");
    if (meta == base.end() || !meta->is_object())
        return nullptr;
    return &*meta;
}

// A missing or non-string kind counts as "task", so such an operation never matches the group,
// sprint or document kinds that _pendingStructure is asked for.
QString metaKind(const Json &meta) {
    const auto kind = meta.find("kind");
    if (kind != meta.end() && kind->is_string())
        return toQString(kind->get<std::string>());
    return QStringLiteral("task");
}

// A cheap gate: when it is false, _apply uses the received workspace directly and copies no
// fields. Phases are not checked, so a denied write also gives true; overlaidRows then skips it.
bool queueHoldsRecordWrites(const DurableQueue &queue) {
    for (const PendingOperation &op : queue.operations()) {
        if (op.isTask() || op.isDocument())
            return true;
    }
    return false;
}

// The rows of a load with the queued writes of `kind` laid over them. Only the rows those writes name
// are written out, overlaid and read back; every other row is shown as it was loaded.
template <typename T>
std::vector<T> overlaidRows(const DurableQueue &queue, PendingKind kind, const std::vector<T> &rows) {
    QSet<QString> touched;
    for (const PendingOperation &op : queue.operations()) {
        // A denied write does not count, so its row goes back to the loaded values. Several writes
        // to one row collapse into one id here and one overlay call below.
        if (op.kind() == kind && op.phase() != PendingPhase::denied)
            touched.insert(op.resourceId());
    }
    std::vector<T> out = rows;
    if (touched.isEmpty())
        return out;
    // A queued write whose row is not in the load adds nothing here; creations join later through
    // _pendingCreatedTasks and _pendingStructure.
    for (T &row : out) {
        if (touched.contains(row.id()))
            row = T::fromJson(queue.overlay(kind, row.id(), row.toJson()));
    }
    return out;
}

} // namespace

// ---- temporary objects of this device -----------------------------------------------------------

std::optional<QString> ZidurezController::_createOpTmpId(const PendingOperation &operation) {
    // None is returned unless the operation is a creation with a string meta.tmpId. For example, a
    // creation whose meta holds "tmpId": "tmp_7" gives "tmp_7".
    if (!DurableQueue::isCreateOperation(operation))
        return std::nullopt;
    const Json *meta = metaOf(operation);
    if (!meta)
        return std::nullopt;
    const auto tmpId = meta->find("tmpId");
    if (tmpId == meta->end() || !tmpId->is_string())
        return std::nullopt;
    return toQString(tmpId->get<std::string>());
}

Json ZidurezController::_tmpCapability(const QString &id) {
    return Json{{"id", toStdString(id)}, {"canRead", true}, {"canEdit", true}, {"canDelete", true}, {"canCreateTask", true}};
}

std::vector<PendingOperation> ZidurezController::_structureCreateOps() const {
    std::vector<PendingOperation> out;
    if (!m_sync.queue)
        return out;
    for (PendingOperation &op : m_sync.queue->operations()) {
        // Task creations carry the resource id "create-task"; leaving them out keeps the creations
        // whose kind is read from meta, such as groups, sprints and documents.
        if (DurableQueue::isCreateOperation(op) && op.resourceId() != QLatin1String("create-task"))
            out.push_back(std::move(op));
    }
    return out;
}

bool ZidurezController::_isPendingStructure(const QString &id) const {
    for (const PendingOperation &op : _structureCreateOps()) {
        // A creation without a temporary id yields an empty optional, which equals no string, not
        // even an empty one.
        if (_createOpTmpId(op) == id)
            return true;
    }
    return false;
}

QSet<QString> ZidurezController::_lifecycleHiddenIds() const {
    QSet<QString> ids;
    if (!m_sync.queue)
        return ids;
    for (const PendingOperation &op : m_sync.queue->operations()) {
        // A denied operation stops hiding its task, so the task shows again with the next load
        // that contains it. A restore hides nothing either.
        if (!DurableQueue::isLifecycleOperation(op) || op.phase() == PendingPhase::denied)
            continue;
        if (DurableQueue::fieldValue(op.patch(), "action") == Json("restore"))
            continue;
        const Json taskId = DurableQueue::fieldValue(DurableQueue::fieldValue(op.base(), "receipt"), "taskId");
        if (taskId.is_string())
            ids.insert(toQString(taskId.get<std::string>()));
    }
    return ids;
}

// Not const, because an expired entry is erased when it is looked up. The stored value is the
// expiry time, and an entry that expires exactly now already counts as expired, so a loaded item
// can show again from that moment.
bool ZidurezController::_workflowTombstoned(const WorkflowRef &ref) {
    const auto it = m_realtime.workflowTombstones.find(ref);
    if (it == m_realtime.workflowTombstones.end())
        return false;
    if (it.value().microsecondsSinceEpoch() > m_clock->now().microsecondsSinceEpoch())
        return true;
    m_realtime.workflowTombstones.erase(it);
    return false;
}

QHash<QString, QString> ZidurezController::_visibleGroupTitles() const {
    QHash<QString, QString> titles;
    const std::vector<PendingOperation> creates = _structureCreateOps();
    QSet<QString> pending;
    for (const PendingOperation &op : creates) {
        if (auto tmpId = _createOpTmpId(op))
            pending.insert(*tmpId);
    }
    for (const TaskGroup &group : m_data.groups) {
        // Both tests are needed: a queued creation may use an id without the temporary prefix, and
        // a temporary group may have no queued creation left.
        if (!group.id().startsWith(kTmpPrefix) && !pending.contains(group.id()))
            titles.insert(group.id(), group.title());
    }
    return titles;
}

// Compares an earlier id-to-title map with the groups now shown. If before holds g1 "Home" and g2
// "Work" and only g1 is left, g2 is stored with "Work"; once g2 is visible again, a later call
// removes it.
void ZidurezController::_noteLostGroups(const QHash<QString, QString> &before) {
    const QSet<QString> visible = idsOf(m_data.groups.items());
    for (const QString &id : visible)
        m_access.lostGroupTitles.remove(id);
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (!visible.contains(it.key()))
            m_access.lostGroupTitles.insert(it.key(), it.value());
    }
}

std::vector<TaskItem> ZidurezController::_pendingCreatedTasks(const std::vector<TaskItem> &loaded) const {
    // Starts with the loaded ids and grows with each task added, so a task that is in the load, on
    // screen and in the queue appears once. The shown copy is taken before the queued one.
    QSet<QString> seen = idsOf(loaded);
    std::vector<TaskItem> out;
    for (const TaskItem &task : m_data.tasks) {
        if (task.id().startsWith(kTmpPrefix) && !m_creates.tmpIds.contains(task.id()) && !seen.contains(task.id())) {
            out.push_back(task);
            seen.insert(task.id());
        }
    }
    if (!m_sync.queue)
        return out;
    for (const PendingOperation &op : m_sync.queue->operations()) {
        const std::optional<QString> tmpId = _createOpTmpId(op);
        if (!tmpId || seen.contains(*tmpId) || m_creates.tmpIds.contains(*tmpId))
            continue;
        // Cannot be null here: _createOpTmpId returned an id, and it does so only after finding
        // this same meta object.
        const Json *meta = metaOf(op);
        const auto task = meta->find("task");
        if (task == meta->end() || !task->is_object())
            continue;
        try {
            // The overlay adds queued edits made to the temporary task after its creation, which
            // the stored creation body alone may lack.
            out.push_back(TaskItem::fromJson(m_sync.queue->overlay(PendingKind::task, *tmpId, *task)));
            seen.insert(*tmpId);
        } catch (const std::exception &) {
            // A queued creation that no longer reads as a task is left out.
        }
    }
    return out;
}

template <typename T>
std::vector<T> ZidurezController::_pendingStructure(const QString &kind, const QSet<QString> &loadedIds,
                                                    const std::function<T(const Json &)> &reader,
                                                    const std::vector<T> &shown) const {
    // Unlike the tasks, the queue comes first here and the shown items only fill in what it did
    // not supply.
    QSet<QString> seen = loadedIds;
    std::vector<T> out;
    for (const PendingOperation &op : _structureCreateOps()) {
        const Json *meta = metaOf(op);
        if (!meta || metaKind(*meta) != kind)
            continue;
        const auto entity = meta->find("entity");
        if (entity == meta->end() || !entity->is_object())
            continue;
        const Json id = DurableQueue::fieldValue(*entity, "id");
        if (!id.is_string())
            continue;
        const QString entityId = toQString(id.get<std::string>());
        if (seen.contains(entityId) || m_creates.tmpIds.contains(entityId))
            continue;
        try {
            // The id is marked as seen only after the reader succeeds, so an unreadable creation
            // does not block a shown copy with a recorded failure from being kept below.
            out.push_back(reader(*entity));
            seen.insert(entityId);
        } catch (const std::exception &) {
            // A queued creation that cannot be read is left out.
        }
    }
    // A creation the server refused left the queue but stays on screen with its retry and discard
    // choices (and its draft) until the user picks one; a reload must not make it vanish.
    for (const T &item : shown) {
        // The recorded failure is the deciding test: a temporary item with neither a failure nor a
        // queued creation is dropped by the reload.
        if (item.id().startsWith(kTmpPrefix) && m_creates.createFailures.contains(item.id()) &&
            !m_creates.tmpIds.contains(item.id()) && !seen.contains(item.id())) {
            out.push_back(item);
            seen.insert(item.id());
        }
    }
    return out;
}

// ---- apply --------------------------------------------------------------------------------------

std::optional<Json> ZidurezController::_apply(const Workspace &received, bool updateSettings) {
    if (!received.documentsError())
        m_data.serverDocuments = SharedList<TaskDocument>(received.documents());
    if (m_groupDocumentTags)
        m_groupDocumentTags->updateProjection(received);
    // Stored as received, without the overlay, so _applyOverVisible can run it through _apply
    // again without treating queued edits as server data.
    m_data.lastWorkspace = received;

    // Nothing is encoded here (the result is always none): the snapshot of this load encodes it when
    // it is written, and a load that a newer one supersedes first is never encoded at all.
    std::optional<Workspace> overlaid;
    if (m_sync.queue && queueHoldsRecordWrites(*m_sync.queue)) {
        Workspace::Fields fields = received.fields();
        fields.tasks = overlaidRows(*m_sync.queue, PendingKind::task, received.tasks());
        fields.documents = overlaidRows(*m_sync.queue, PendingKind::document, received.documents());
        overlaid = Workspace(std::move(fields));
    }
    // May refer into overlaid, which is why that variable is declared outside the block and must
    // live until the end of the method.
    const Workspace &workspace = overlaid ? *overlaid : received;

    // Tasks.
    std::vector<TaskItem> tasks = workspace.tasks();
    // Reads m_data.tasks, so it has to run before that list is replaced below.
    for (TaskItem &task : _pendingCreatedTasks(workspace.tasks()))
        tasks.push_back(std::move(task));
    // Runs after the merge, so the hidden ids apply to loaded and locally created tasks alike.
    if (const QSet<QString> hidden = _lifecycleHiddenIds(); !hidden.isEmpty()) {
        std::erase_if(tasks, [&hidden](const TaskItem &task) { return hidden.contains(task.id()); });
    }
    m_data.tasks = SharedList<TaskItem>(std::move(tasks));

    // Groups and sprints, with the creations still queued.
    std::vector<TaskGroup> groups = workspace.groups();
    for (TaskGroup &group : _pendingStructure<TaskGroup>(QStringLiteral("group"), idsOf(workspace.groups()),
                                                         &TaskGroup::fromJson, m_data.groups.items()))
        groups.push_back(std::move(group));
    std::vector<Sprint> sprints = workspace.sprints();
    for (Sprint &sprint : _pendingStructure<Sprint>(QStringLiteral("sprint"), idsOf(workspace.sprints()),
                                                    &Sprint::fromJson, m_data.sprints.items()))
        sprints.push_back(std::move(sprint));
    // Copied rather than moved, because groups is used again as the confirmed base for the
    // columns.
    m_data.groups = SharedList<TaskGroup>(groups);
    m_data.sprints = SharedList<Sprint>(std::move(sprints));

    m_data.customStatuses = SharedList<CustomStatus>(workspace.statuses());

    if (!workspace.tagsError())
        m_data.tags = SharedList<FocusTag>(workspace.tags());
    m_data.tagsError = workspace.tagsError();

    if (!workspace.workflowError()) {
        std::vector<WorkflowItem> items;
        items.reserve(workspace.workflowItems().size());
        for (const WorkflowItem &item : workspace.workflowItems()) {
            if (_workflowTombstoned(WorkflowRef(item.workflowType(), item.id())))
                continue;
            WorkflowItem shown = _withLatestNotePreview(item);
            if (!m_prefs.workflowWatchAvailable)
                shown = shown.withSection(WorkflowSection::focus());
            items.push_back(std::move(shown));
        }
        m_data.workflowItems = SharedList<WorkflowItem>(std::move(items));
    }
    m_data.workflowError = workspace.workflowError();

    // Columns. A failed columns part keeps the confirmed base as it was: the visible columns carry
    // the pending operations, and taking them as confirmed would apply those operations twice and
    // keep them after they are refused.
    if (!workspace.columnsError() || !m_data.columnsLoaded) {
        m_data.canvasColumns = SharedList<CanvasColumn>(workspace.columns());
        m_columns.confirmedColumns = m_data.canvasColumns;
    }
    if (!workspace.columnsError())
        m_data.columnsLoaded = true;
    // Both confirmed bases are set before the replay, so pending column operations are laid over
    // the new state and not over the previous one.
    m_columns.confirmedGroups = SharedList<TaskGroup>(std::move(groups));
    _replayColumns();
    _overlaySprintOrders();
    m_data.columnsError = workspace.columnsError();

    if (!workspace.documentsError()) {
        std::vector<TaskDocument> documents;
        documents.reserve(workspace.documents().size());
        // Edits held by the controller go on top of the queue overlay; serverDocuments keeps the
        // rows without either.
        for (const TaskDocument &document : workspace.documents())
            documents.push_back(_withDocumentEdits(document));
        for (TaskDocument &document :
             _pendingStructure<TaskDocument>(QStringLiteral("document"), idsOf(workspace.documents()),
                                             &TaskDocument::fromJson, m_data.documents.items()))
            documents.push_back(std::move(document));
        m_data.documents = SharedList<TaskDocument>(std::move(documents));
    }
    m_data.documentsError = workspace.documentsError();

    if (!workspace.calendarError() || !m_data.calendarLoaded) {
        m_data.calendarItems = SharedList<CalendarItem>(workspace.calendarItems());
        m_data.calendarTruncated = workspace.calendarTruncated();
    }
    if (!workspace.calendarError())
        m_data.calendarLoaded = true;
    m_data.calendarError = workspace.calendarError();

    // The four values change together, so the hidden ids and the has-more flag belong to the same
    // load as the decks and cards.
    if (!workspace.flashcardsError()) {
        m_data.flashcardDecks = SharedList<FlashcardDeck>(workspace.decks());
        m_data.flashcardItems = SharedList<FlashcardItem>(workspace.cards());
        m_data.hiddenDeckIds = QSet<QString>(workspace.hiddenDeckIds().begin(), workspace.hiddenDeckIds().end());
        m_data.flashcardsHasMore = workspace.flashcardsHasMore();
    }
    m_data.flashcardsError = workspace.flashcardsError();

    // While a settings save is running, theme, config and settingsError all stay as they are, so a
    // load cannot put older values over the ones being saved.
    if (!updateSettings || m_settings.settingsSaving)
        return std::nullopt;
    if (workspace.settingsTheme())
        m_data.theme = *workspace.settingsTheme();
    if (workspace.settingsConfig().is_object()) {
        Json config = m_data.sharedConfig.is_object() ? m_data.sharedConfig : Json::object();
        // Merges top-level keys only: {a:1, b:2} with a loaded {b:3} becomes {a:1, b:3}. A nested
        // object is replaced whole, and a key missing from the load stays.
        for (auto entry = workspace.settingsConfig().begin(); entry != workspace.settingsConfig().end(); ++entry)
            config[entry.key()] = entry.value();
        m_data.sharedConfig = std::move(config);
    }
    m_data.settingsError = workspace.settingsError();
    return std::nullopt;
}

void ZidurezController::_applyOverVisible(const Workspace &workspace, bool updateSettings) {
    if (!m_data.lastWorkspace)
        return;
    Workspace::Fields fields = workspace.fields();
    // These come from the last received workspace, not from m_data, whose lists already carry the
    // local changes that _apply is about to add again.
    fields.tasks = m_data.lastWorkspace->tasks();
    fields.groups = m_data.lastWorkspace->groups();
    fields.sprints = m_data.lastWorkspace->sprints();
    fields.statuses = m_data.lastWorkspace->statuses();
    _apply(Workspace(std::move(fields)), updateSettings);
}

} // namespace zidurez
