/*
 * Backs the choice of a task's tags: it fetches the user's tag catalog, creates new tags, and
 * carries a created tag into the task's selection. The DraftedSelection base drives the load
 * through the overrides here, where fetched tags wait in m_fetched until _adoptFetched makes them
 * the candidates and unlocks editing. A created tag leaves a receipt in the durable queue, or a
 * pending tag in the fixture repository, until the selection has it. The order is fixed: store the
 * draft, change the selection, then consume the receipt, so an interruption leaves something for
 * _afterLoad to recover.
 */
#include "app/state/task_tools/task_tags.h"

#include "app/core/errors.h"
#include "app/data/api_client.h"
#include "app/data/durable_queue.h"
#include "app/data/fixture_repository.h"
#include "app/data/zidurez_exception.h"
#include "app/models/json_read.h"
#include "app/state/controller/zidurez_controller.h"

namespace zidurez {

namespace {

// The id of a created-tag receipt's tag when the receipt belongs to `owner`; none otherwise.
std::optional<QString> receiptTagId(const Json &receipt, const QString &owner) {
    const Json *server = jsonread::objectIfObject(receipt, "serverReceipt");
    if (!server)
        return std::nullopt;
    const auto id = server->find("id");
    const auto userId = server->find("userId");
    // The opId is not returned but is checked here, because _afterLoad hands the same receipt to
    // receiptOpId, whose at() throws on a missing key.
    const auto opId = receipt.find("opId");
    if (id == server->end() || !id->is_string() || userId == server->end() || !userId->is_string()
        || jsonString(*userId) != owner || opId == receipt.end() || !opId->is_string())
        return std::nullopt;
    return jsonString(*id);
}

QString receiptOpId(const Json &receipt) { return jsonString(receipt.at("opId")); }

} // namespace

TaskTagsController::TaskTagsController(ZidurezController *controller, QString taskId, QObject *parent)
    : DraftedSelection(controller, std::move(taskId), QStringLiteral("task-tags"), QStringLiteral("tagIds")) {
    // The base constructor is not given the parent, so ownership is set here.
    setParent(parent);
}

bool TaskTagsController::_right(const TaskItem &task) const {
    return controller() && controller()->canEditTaskTags(task);
}

// Stays false until a catalog has been adopted; _beginLoad, _failed and _clearCandidates each drop
// m_confirmed and so lock editing again.
bool TaskTagsController::_editable() const { return m_confirmed && DraftedSelection::_editable(); }

bool TaskTagsController::hasConfirmedTagPending() const {
    if (!_current())
        return false;
    ZidurezController *c = controller();
    if (c->queue() && !c->queue()->createdTagReceipts(taskId()).empty())
        return true;
    return _demo() && c->repository().fixtureRepository()->pendingFixtureTag(taskId()).has_value();
}

// All or nothing: two own tags and one foreign tag throw instead of returning two. An empty array
// is valid and gives an empty catalog.
std::vector<FocusTag> TaskTagsController::readCatalog(const Json &data, const QString &userId) {
    if (!data.is_array())
        throw FormatError(QStringLiteral("Catálogo inválido"));
    std::vector<FocusTag> tags;
    for (const Json &element : data) {
        if (!element.is_object())
            throw FormatError(QStringLiteral("Catálogo inválido"));
        tags.push_back(FocusTag::fromJson(Json(element)));
    }
    // One foreign tag refuses the whole catalog: the picker offers only the user's own tags.
    for (const FocusTag &tag : tags) {
        if (tag.userId() != userId)
            throw FormatError(QStringLiteral("Catálogo ajeno"));
    }
    return tags;
}

// Fills only m_fetched; the candidates on show stay as they are until _adoptFetched. Without an
// API client the fixture repository must exist, and the controller's own tags serve as the
// catalog.
QCoro::Task<> TaskTagsController::_fetch() {
    const Guard g = guard();
    ZidurezController *c = controller();
    std::shared_ptr<ZidurezApiClient> client = c->guardedApiClient();
    if (!client) {
        if (!c->repository().fixtureRepository())
            throw ZidurezException(tr("Service unavailable."));
        m_fetched = std::vector<FocusTag>(c->tags().begin(), c->tags().end());
        co_return;
    }
    // Read before the request is awaited, so the reply is checked against the user who was current
    // when it was sent.
    const QString userId = c->user() ? c->user()->id() : QString();
    auto request = client->request(QStringLiteral("GET"), QStringLiteral("/api/tags"));
    const Json data = co_await std::move(request);
    // The picker that owns this holder may have closed during the request.
    if (!g.alive())
        co_return;
    // A throw from readCatalog happens before the assignment, so a refused reply leaves the
    // previous m_fetched untouched.
    m_fetched = readCatalog(data, userId);
}

QStringList TaskTagsController::_fetchedIds() const {
    QStringList ids;
    for (const FocusTag &tag : m_fetched)
        ids << tag.id();
    return ids;
}

// Publishes the catalog to the controller as well as to the candidates. m_fetched is copied, not
// moved, so _fetchedIds still answers afterwards.
void TaskTagsController::_adoptFetched(const TaskItem &task) {
    m_confirmed = true;
    controller()->confirmTaskTagCatalog(task, m_fetched);
    m_candidates = m_fetched;
}

void TaskTagsController::_clearCandidates() {
    m_candidates.clear();
    m_confirmed = false;
}

void TaskTagsController::_beginLoad() { m_confirmed = false; }

// A null error stands for a failure with no message of its own; the phase then picks the text. The
// controller's catalog for the task is invalidated either way.
void TaskTagsController::_failed(Phase phase, const ZidurezException *error) {
    controller()->invalidateTaskTagCatalog(taskId());
    m_confirmed = false;
    if (error)
        _setError(error->message());
    else if (phase == Phase::load)
        _setError(tr("Couldn't load the catalog or the draft."));
    else
        _setError(tr("Couldn't check the tag catalog."));
}

QString TaskTagsController::_text(Text text) const {
    switch (text) {
    case Text::baseChanged:
        return tr("The tags changed. Review them before saving.");
    case Text::unavailable:
        return tr("Some tags are no longer available. Remove them from the selection to save.");
    // Leaves the switch for the return below it, which also gives every path a value.
    case Text::writeFailed:
        break;
    }
    return tr("Couldn't save the tags.");
}

// Stores the selection plus the id without touching the selection in memory. With a and b
// selected, c stores a, b, c, while b stores a, b again.
QCoro::Task<bool> TaskTagsController::_keepInDraft(QString id) {
    QStringList copy = selection();
    if (!copy.contains(id))
        copy << id;
    auto store = _storeDraft(copy, base());
    const bool stored = co_await std::move(store);
    co_return stored;
}

// True only when the tag is both in the stored draft and in the selection; callers consume the
// receipt on true alone.
QCoro::Task<bool> TaskTagsController::_takeCreated(QString id) {
    const Guard g = guard();
    auto keep = _keepInDraft(id);
    const bool stored = co_await std::move(keep);
    if (!g.alive())
        co_return false;
    if (!stored) {
        _setError(tr("Couldn't keep the new tag. Reopen the form."));
        // Unloading makes createTag refuse until the form has been loaded again.
        _setLoaded(false);
        co_return false;
    }
    // The right to edit can be lost while the draft is being stored; false here keeps the receipt
    // for a later load.
    if (!canEdit())
        co_return false;
    // Read again because the selection may have changed during the await.
    QStringList copy = selection();
    if (!copy.contains(id))
        copy << id;
    _setSelection(copy);
    co_return true;
}

QCoro::Task<bool> TaskTagsController::_afterLoad() {
    const Guard g = guard();
    ZidurezController *c = controller();
    if (_demo()) {
        if (const std::optional<FocusTag> pending = c->repository().fixtureRepository()->pendingFixtureTag(taskId())) {
            auto take = _takeCreated(pending->id());
            const bool taken = co_await std::move(take);
            if (!g.alive() || !taken)
                co_return false;
            if (FixtureZidurezRepository *demo = controller()->repository().fixtureRepository())
                demo->consumeFixtureTag(taskId());
        }
    }
    const std::shared_ptr<DurableQueue> queue = c->queue();
    // With no queue or no known owner there is nothing to recover, which counts as success.
    if (!queue || !taskOwner())
        co_return true;
    const QString owner = *taskOwner();
    for (const Json &receipt : queue->createdTagReceipts(taskId())) {
        const std::optional<QString> id = receiptTagId(receipt, owner);
        // A malformed receipt or one of another owner is passed over and stays in the queue.
        if (!id)
            continue;
        auto take = _takeCreated(*id);
        const bool taken = co_await std::move(take);
        if (!g.alive() || !taken)
            co_return false;
        // Consumed only after _takeCreated succeeded. If this step is interrupted, the next load
        // takes the same tag again, and the contains checks keep it from appearing twice.
        auto consume = queue->consumeCreatedTagReceipt(receiptOpId(receipt));
        co_await std::move(consume);
        if (!g.alive())
            co_return false;
    }
    co_return true;
}

QCoro::Task<std::optional<FocusTag>> TaskTagsController::createTag(QString name, QString color) {
    // Trimmed before the emptiness check, so a name of blanks alone is refused.
    name = name.trimmed();
    const std::optional<TaskItem> task = _task();
    if (!canEdit() || !task || !loaded() || loading() || saving() || name.isEmpty() || color.isEmpty())
        co_return std::nullopt;
    ZidurezController *c = controller();
    // Tags are created one at a time: a receipt still waiting for this task blocks the next
    // creation until a load has consumed it.
    if (c->queue() && !c->queue()->createdTagReceipts(taskId()).empty()) {
        _setError(tr("Recover the tag you just created before creating another."));
        _notify();
        co_return std::nullopt;
    }
    // Raised before the first await, so a second call made meanwhile is turned away by the
    // saving() check above.
    _setSaving(true);
    _setError(std::nullopt);
    _notify();
    auto create = _createTag(std::move(name), std::move(color));
    std::optional<FocusTag> tag = co_await std::move(create);
    co_return tag;
}

// Relies on createTag having checked that the task exists, since _task() is dereferenced at once,
// and on the saving flag being up; it lowers the flag itself.
QCoro::Task<std::optional<FocusTag>> TaskTagsController::_createTag(QString name, QString color) {
    const Guard g = guard();
    ZidurezController *c = controller();
    const QString owner = _task()->userId();
    // Ends a failed attempt without touching the error, so a message set just before it survives.
    // It uses this object, so after an await g.alive() must be checked before calling it.
    const auto end = [&]() -> std::optional<FocusTag> {
        _setSaving(false);
        _notifyIfCurrent();
        return std::nullopt;
    };
    try {
        std::optional<FocusTag> tag;
        if (_demo()) {
            tag = c->repository().fixtureRepository()->createFixtureTag(name, color, taskId());
        } else {
            Json body = Json::object();
            body["name"] = name;
            body["color"] = color;
            // Owner and task travel in the receipt, apart from the request body, which holds only
            // the name and color.
            Json receipt = Json::object();
            receipt["ownerId"] = owner;
            receipt["taskId"] = taskId();
            auto action = c->performGuardedAction(QStringLiteral("create-tag"), QStringLiteral("/api/tags"),
                                                  std::move(body), QStringLiteral("POST"), std::move(receipt));
            const Json reply = co_await std::move(action);
            if (!g.alive())
                co_return std::nullopt;
            const std::optional<TaskItem> now = _task();
            // The receipt stays in the queue for the next load to recover.
            if (!canEdit() || !now || now->userId() != owner)
                co_return end();
            if (!reply.is_object())
                throw FormatError(QStringLiteral("tag"));
            tag = FocusTag::fromJson(reply);
        }
        c = controller();
        const std::optional<TaskItem> now = _task();
        // Checked for both branches: the tag must belong to the task's present owner before it
        // reaches the candidates or the controller.
        if (!canEdit() || !now || tag->userId() != now->userId())
            co_return end();
        m_candidates.push_back(*tag);
        // Built from the controller's tags, not from m_candidates, so the confirmed catalog is the
        // workspace's list plus the new tag.
        std::vector<FocusTag> workspace(c->tags().begin(), c->tags().end());
        workspace.push_back(*tag);
        c->confirmTaskTagCatalog(*now, std::move(workspace));
        auto keep = _keepInDraft(tag->id());
        const bool stored = co_await std::move(keep);
        if (!g.alive())
            co_return std::nullopt;
        if (!stored) {
            if (_current())
                _setError(tr("Tag created, but the selection couldn't be kept on this device."));
            // The receipt is not consumed on this path, so _afterLoad can still bring the tag into
            // the draft.
            co_return end();
        }
        if (!canEdit())
            co_return end();
        QStringList copy = selection();
        if (!copy.contains(tag->id()))
            copy << tag->id();
        _setSelection(copy);
        c = controller();
        if (_demo()) {
            c->repository().fixtureRepository()->consumeFixtureTag(taskId());
        } else if (const std::shared_ptr<DurableQueue> queue = c->queue()) {
            // Only receipts whose server id equals the new tag's are consumed; others stay queued.
            for (const Json &receipt : queue->createdTagReceipts(taskId())) {
                const Json *server = jsonread::objectIfObject(receipt, "serverReceipt");
                const auto id = server ? server->find("id") : Json::const_iterator();
                if (!server || id == server->end() || !id->is_string() || jsonString(*id) != tag->id()
                    || !receipt.contains("opId") || !receipt.at("opId").is_string())
                    continue;
                auto consume = queue->consumeCreatedTagReceipt(receiptOpId(receipt));
                co_await std::move(consume);
                if (!g.alive())
                    co_return std::nullopt;
            }
        }
        _setSaving(false);
        _notifyIfCurrent();
        co_return tag;
    } catch (const ZidurezException &e) {
        if (!g.alive())
            co_return std::nullopt;
        // An unknown outcome means the tag may exist on the server, so the text asks for a check
        // of the catalog instead of reporting a plain failure.
        if (_current())
            _setError(e.outcomeUnknown() ? tr("Creation pending review. Check the catalog before continuing.")
                                         : e.message());
    } catch (...) {
        if (!g.alive())
            co_return std::nullopt;
        if (_current())
            _setError(tr("Couldn't create the tag."));
    }
    // Both handlers arrive here with the holder still alive, so the saving flag comes down after
    // any caught error.
    co_return end();
}

} // namespace zidurez
