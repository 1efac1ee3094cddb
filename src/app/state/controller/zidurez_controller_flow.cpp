// The Flow writes (native token-checked actions, whole-Flow web writes applied locally at once, and
// the demo repository's Flow) and the Flow's layout preferences of this device.

#include "app/core/errors.h"
#include "app/data/api_client.h"
#include "app/data/durable_queue.h"
#include "app/data/fixture_repository.h"
#include "app/data/repository.h"
#include "app/models/json_read.h"
#include "app/state/controller/controller_errors.h"
#include "app/state/flow/workflow_order.h"
#include "app/state/controller/zidurez_controller.h"

#include <QCoreApplication>
#include <algorithm>

namespace zidurez {

namespace {

// How long a tombstone lasts when an item is removed locally: one day, far longer than the write
// should take. _workflowWebStep replaces it with the shorter time on success and deletes it on
// failure.
constexpr auto kRemovalHold = std::chrono::seconds(86400);
constexpr auto kRemovedAfterWrite = std::chrono::seconds(30);
// Set from just before the PUT, because news of our own write may arrive before its answer does.
constexpr auto kEchoWindow = std::chrono::seconds(3);

QString flowFailed() { return QCoreApplication::translate("ZidurezController", "Couldn't update the Flow."); }

// Lets the lambda in _workflowWebAction return a task from both sides of its conditional when the
// controller is gone.
QCoro::Task<bool> answer(bool value) { co_return value; }

// Gathers each ref that a change mentions, so that _workflowAction can check them all for
// visibility. A change that names nothing, such as "clear", gives an empty list, and that check
// then passes.
QList<WorkflowRef> namedRefs(const WorkflowChange &change) {
    QList<WorkflowRef> refs = change.items;
    if (change.item) refs.push_back(*change.item);
    if (change.target) refs.push_back(*change.target);
    return refs;
}

Json refList(const QList<WorkflowRef> &refs) {
    Json out = Json::array();
    for (const WorkflowRef &ref : refs) out.push_back(ref.toJson());
    return out;
}

// The refs and sections of a Flow the server sent: a map holding a list of maps. Anything else is
// refused, so that a malformed answer is never taken for an empty Flow and written back.
std::pair<QList<WorkflowRef>, QHash<WorkflowRef, QString>> readServerFlow(const Json &reply) {
    // A reply that is not an object gives a null pointer here and fails in the same way as one
    // without a list.
    const Json *items = reply.is_object() ? jsonread::find(reply, "items") : nullptr;
    if (!items || !items->is_array()) throw FormatError(QStringLiteral("Flujo inválido"));
    QList<WorkflowRef> refs;
    QHash<WorkflowRef, QString> sections;
    for (const Json &entry : *items) {
        if (!entry.is_object()) throw FormatError(QStringLiteral("Flujo inválido"));
        const WorkflowRef ref = WorkflowRef::fromJson(entry);
        refs.push_back(ref);
        // Just the exact text "watch" selects that section; a missing or different value becomes
        // focus. As a result each ref in the list has an entry in the map.
        sections.insert(ref, entry.value("section", Json()) == Json("watch") ? QStringLiteral("watch")
                                                                            : QStringLiteral("focus"));
    }
    return {refs, sections};
}

// Builds the body for a write of the whole Flow, in the given order. taskIds repeats just the refs
// of type "task": for task A, another type B and task C it holds A and C, while items holds all
// three. A ref with no known section is written as focus.
Json webBody(const QList<WorkflowRef> &order, const QHash<WorkflowRef, QString> &sections) {
    Json taskIds = Json::array();
    Json items = Json::array();
    for (const WorkflowRef &ref : order) {
        if (ref.type() == u"task") taskIds.push_back(ref.itemId());
        Json entry = ref.toJson();
        entry["section"] = sections.value(ref) == u"watch" ? "watch" : "focus";
        items.push_back(std::move(entry));
    }
    return Json{{"taskIds", std::move(taskIds)}, {"items", std::move(items)}};
}

// A QSet has no fixed order, so the names are sorted to make equal sets store equal lists.
Json sortedNames(const QSet<QString> &names) {
    QStringList sorted(names.begin(), names.end());
    sorted.sort();
    Json out = Json::array();
    for (const QString &name : sorted) out.push_back(name);
    return out;
}

} // namespace

// ---- who may write, and which road --------------------------------------------------------------

bool ZidurezController::_workflowUsesWebApi() const { return _apiClient() && !m_access.workflowMutationSupported; }

// Needs a road that can carry sections: the web API or the demo repository. The flag turns false
// once _disableWorkflowWatch has seen the server drop the section.
bool ZidurezController::workflowWatchSupported() const {
    return m_prefs.workflowWatchAvailable && (_workflowUsesWebApi() || m_repository->fixtureRepository());
}

// ---- native and demo writes ----------------------------------------------------------------------

QCoro::Task<bool> ZidurezController::_workflowAction(QString action, WorkflowChange change) {
    // Picks one of three roads: a web write of the whole Flow, a change to the demo repository, or
    // a guarded native action. The result is true when the chosen road finished and the session is
    // still the same.
    const bool mayWrite = canMutateWorkflow();
    const QList<WorkflowRef> named = namedRefs(change);
    const bool visible =
        std::all_of(named.begin(), named.end(), [this](const WorkflowRef &ref) { return _workflowItemVisible(ref); });
    // Web writes leave before the check on running actions below, so workflowActionRunning does
    // not hold them back. Rights and visibility still apply; if either fails, the call falls
    // through to the refusal.
    if (mayWrite && _workflowUsesWebApi() && visible) {
        auto web = _workflowWebAction(std::move(action), std::move(change));
        co_return co_await std::move(web);
    }
    FixtureZidurezRepository *fixture = _apiClient() ? nullptr : m_repository->fixtureRepository();
    if (action == u"section" && !fixture) {
        // The native protocol has no section action.
        m_flow.workflowActionError = flowFailed();
        _notify();
        co_return false;
    }
    if (!mayWrite || m_flow.workflowActionRunning || m_sync.guardedActionRunning || m_sync.refreshing ||
        !uncertainActions().empty() || !visible) {
        // A waiting focus time log is the more useful reason, so it is asked for first, but just
        // when rights and visibility are not the cause. An empty answer falls back to the general
        // message.
        m_flow.workflowActionError = mayWrite && visible ? focusTimeWaitingText() : std::nullopt;
        if (!m_flow.workflowActionError)
            m_flow.workflowActionError = tr("You don't have access, or an action is pending review.");
        _notify();
        co_return false;
    }

    QPointer<ZidurezController> self(this);
    const qint64 epoch = m_session.sessionEpoch;
    // Set before the first wait, so that a second call made meanwhile is refused. The exits for an
    // unchanged session clear it again, on success and on failure alike.
    m_flow.workflowActionRunning = true;
    m_flow.workflowActionError.reset();
    _notify();
    try {
        QList<WorkflowRef> current;
        QString token;
        if (fixture) {
            const std::vector<WorkflowRef> order = fixture->fixtureWorkflow();
            current = QList<WorkflowRef>(order.begin(), order.end());
        } else {
            // The token is read immediately before the write and goes back in its body, so it
            // belongs to the same state of the Flow from which the next order is worked out.
            auto read = _readWorkflowNative();
            const Json reply = co_await std::move(read);
            if (!_alive(self, epoch)) co_return false;
            token = jsonread::textIfText(reply, "token").value_or(QString());
            if (const Json *items = jsonread::find(reply, "items"); items && items->is_array()) {
                for (const Json &entry : *items) current.push_back(WorkflowRef::fromJson(entry));
            }
        }
        // Worked out here for both roads: the demo repository stores the list, while the native
        // write passes it along as the last argument of performGuardedAction. Removing B from A,
        // B, C sends items with B alone, next to the list that should result.
        const QList<WorkflowRef> next = applyWorkflowAction(current, action, change);
        if (fixture) {
            const QHash<WorkflowRef, QString> sections =
                applyWorkflowSections(next, fixture->fixtureWorkflowSections(), action, change);
            fixture->setFixtureWorkflow(std::vector<WorkflowRef>(next.begin(), next.end()));
            fixture->setFixtureWorkflowSections(sections);
        } else {
            Json body = {{"token", token}, {"action", action}};
            // The body depends on the action: "add" needs change.item and "move" needs
            // change.target, since both are dereferenced here. A "clear" sends just the token and
            // the action.
            if (action == u"add") {
                body["item"] = change.item->toJson();
                body["position"] = change.position;
            } else if (action == u"remove" || action == u"move") {
                body["items"] = refList(change.items);
            }
            if (action == u"move") {
                body["target"] = change.target->toJson();
                body["after"] = change.after;
            }
            auto write = performGuardedAction(QStringLiteral("workflow"), QStringLiteral("/api/workflow/native"), body,
                                              QStringLiteral("POST"), Json{{"items", refList(next)}});
            co_await std::move(write);
            if (!_alive(self, epoch)) co_return false;
        }
        // Loads the result for both roads, because neither of them changed m_data.workflowItems.
        // The action counts as running until this load ends.
        auto reload = refresh();
        co_await std::move(reload);
    } catch (...) {
        if (!_alive(self, epoch)) co_return false;
        m_flow.workflowActionError = errorText(std::current_exception(), flowFailed());
        m_flow.workflowActionRunning = false;
        _notify();
        co_return false;
    }
    if (!_alive(self, epoch)) co_return false;
    m_flow.workflowActionRunning = false;
    _notify();
    co_return true;
}

// ---- web writes ------------------------------------------------------------------------------------

QCoro::Task<bool> ZidurezController::_workflowWebAction(QString action, WorkflowChange change) {
    // Changes the shown list first and then hands over the server write, whose result becomes the
    // result of this call. Nothing is awaited before the hand-over, so the view changes without
    // waiting for the network.
    const qint64 epoch = m_session.sessionEpoch;
    // The list as it stood before this change. _workflowWebStep puts it back if the write fails.
    const SharedList<WorkflowItem> rollback = m_data.workflowItems;
    QHash<WorkflowRef, WorkflowItem> byRef;
    QList<WorkflowRef> order;
    QHash<WorkflowRef, QString> sections;
    for (const WorkflowItem &item : rollback) {
        const WorkflowRef ref(item.workflowType(), item.id());
        byRef.insert(ref, item);
        order.push_back(ref);
        sections.insert(ref, item.section());
    }
    try {
        const QList<WorkflowRef> next = applyWorkflowAction(order, action, change);
        const QHash<WorkflowRef, QString> nextSections = applyWorkflowSections(next, sections, action, change);
        std::vector<WorkflowItem> items;
        items.reserve(next.size());
        for (const WorkflowRef &ref : next) {
            std::optional<WorkflowItem> item;
            // A ref that is not in the list yet, as after an "add", is built from local data. If
            // that yields nothing, the item is missing from the view for now, but the server write
            // still carries it, because the step works from the change and not from this list.
            if (const auto it = byRef.constFind(ref); it != byRef.cend()) item = *it;
            else item = _workflowItemFromLocal(ref);
            if (item) items.push_back(item->withSection(nextSections.value(ref, QStringLiteral("focus"))));
        }
        m_data.workflowItems = SharedList<WorkflowItem>(std::move(items));
    } catch (const FormatError &) {
        // The assignment above is the last statement of the try block, so a change that cannot be
        // applied leaves the list as it was and sends nothing.
        m_flow.workflowActionError = flowFailed();
        _notify();
        co_return false;
    }
    if (action == u"remove") {
        const DateTime until = m_clock->now() + kRemovalHold;
        // Set before the write starts, so that the removal is already on record while the request
        // is under way.
        for (const WorkflowRef &ref : change.items) m_realtime.workflowTombstones.insert(ref, until);
    } else if (action == u"add" && change.item) {
        // An item that is added again must not be held back by the tombstone of its earlier
        // removal.
        m_realtime.workflowTombstones.remove(*change.item);
    }
    m_flow.workflowActionError.reset();
    _notify();

    QPointer<ZidurezController> self(this);
    // The step may be called after this controller is gone, so the lambda goes through the
    // QPointer and not through this. The other values are captured by copy, because the step must
    // not depend on the locals of this call.
    auto step = m_flow.workflowWebChain.run([self, action, change, rollback, epoch]() {
        return self ? self->_workflowWebStep(action, change, rollback, epoch) : answer(false);
    });
    co_return co_await std::move(step);
}

// Applies the change to the Flow the server holds now, not to the one on screen, and writes the
// whole list back. If the screen shows A, B and the server already has A, B, C, removing B writes
// A, C, so the C added elsewhere survives. The rollback list is just for the view.
QCoro::Task<bool> ZidurezController::_workflowWebStep(QString action, WorkflowChange change,
                                                      SharedList<WorkflowItem> rollback, qint64 epoch) {
    QPointer<ZidurezController> self(this);
    if (!_alive(self, epoch)) co_return false;
    std::exception_ptr error;
    try {
        ZidurezApiClient *client = _apiClient();
        if (!client) throw ZidurezException(flowFailed());
        auto read = client->request(QStringLiteral("GET"), QStringLiteral("/api/workflow"));
        const Json reply = co_await std::move(read);
        if (!_alive(self, epoch)) co_return false;
        // Throws on a malformed answer, which leads to the rollback before anything has been
        // written.
        const auto [order, sections] = readServerFlow(reply);
        const QList<WorkflowRef> next = applyWorkflowAction(order, action, change);
        const QHash<WorkflowRef, QString> nextSections = applyWorkflowSections(next, sections, action, change);
        m_realtime.workflowEchoUntil = m_clock->now() + kEchoWindow;
        // Asked for again, because the client may have gone or been replaced during the read.
        ZidurezApiClient *writer = _apiClient();
        if (!writer) throw ZidurezException(flowFailed());
        auto write = writer->request(QStringLiteral("PUT"), QStringLiteral("/api/workflow"), webBody(next, nextSections));
        const Json written = co_await std::move(write);
        if (!_alive(self, epoch)) co_return false;
        QSet<WorkflowRef> watch;
        for (const WorkflowRef &ref : next) {
            if (nextSections.value(ref) == u"watch") watch.insert(ref);
        }
        // An answer that lost the section means the server does not keep it, so the feature is
        // switched off. With nothing in watch there is nothing to compare.
        if (!watch.isEmpty() && !_workflowEchoKeepsWatch(written, watch)) _disableWorkflowWatch();
        // The added item may have been built from local data or may be missing from the view, so a
        // refresh is asked for.
        if (action == u"add") _scheduleEventRefresh(epoch);
        if (action == u"remove") {
            // From here the tombstone has to outlast late news of the old state and no more, so
            // the day set earlier shrinks to 30 seconds from now.
            const DateTime until = m_clock->now() + kRemovedAfterWrite;
            for (const WorkflowRef &ref : change.items) m_realtime.workflowTombstones.insert(ref, until);
        }
        co_return true;
    } catch (...) {
        error = std::current_exception();
    }
    if (!_alive(self, epoch)) co_return false;
    if (action == u"remove") {
        // The removal is about to be undone in the view; its tombstones would otherwise stand for
        // the rest of the day.
        for (const WorkflowRef &ref : change.items) m_realtime.workflowTombstones.remove(ref);
    }
    m_data.workflowItems = rollback;
    m_flow.workflowActionError = errorText(error, flowFailed());
    _notify();
    // The rollback also dropped the local writes made after this one started, which may still
    // succeed on the server: the next refresh shows what it holds.
    _scheduleEventRefresh(epoch);
    co_return false;
}

// Returns false when a readable answer lacks a ref that was sent as watch: with A and B sent and
// just A returned as watch, the answer is no. An answer without a list, or with an entry that
// cannot be read, proves nothing and counts as kept, because a false result switches the section
// off.
bool ZidurezController::_workflowEchoKeepsWatch(const Json &reply, const QSet<WorkflowRef> &watch) {
    const Json *items = reply.is_object() ? jsonread::find(reply, "items") : nullptr;
    if (!items || !items->is_array()) return true;
    QSet<WorkflowRef> kept;
    for (const Json &entry : *items) {
        if (!entry.is_object()) return true;
        if (entry.value("section", Json()) != Json("watch")) continue;
        try {
            kept.insert(WorkflowRef::fromJson(entry));
        } catch (const FormatError &) {
            return true;
        }
    }
    return std::all_of(watch.begin(), watch.end(), [&](const WorkflowRef &ref) { return kept.contains(ref); });
}

void ZidurezController::_disableWorkflowWatch() {
    // Acts once; later calls find the flag already false and leave the items alone.
    if (!m_prefs.workflowWatchAvailable) return;
    m_prefs.workflowWatchAvailable = false;
    std::vector<WorkflowItem> items;
    items.reserve(m_data.workflowItems.size());
    // The section is no longer offered, so items left in it are moved to focus.
    for (const WorkflowItem &item : m_data.workflowItems) items.push_back(item.withSection(WorkflowSection::focus()));
    m_data.workflowItems = SharedList<WorkflowItem>(std::move(items));
    ++m_data.localRevision;
    _notify();
}

// ---- the Flow view's writes ------------------------------------------------------------------------

QCoro::Task<bool> ZidurezController::moveWorkflow(QList<WorkflowRef> refs, WorkflowRef target, bool after) {
    WorkflowChange change;
    change.items = std::move(refs);
    change.after = after;
    if (workflowWatchSupported()) {
        // Items dropped beside a target take over its section. The lookup must stay ahead of the
        // line that moves target into the change.
        if (const auto entry = workflowEntry(target.type(), target.itemId())) change.section = entry->section();
    }
    change.target = std::move(target);
    auto write = _workflowAction(QStringLiteral("move"), std::move(change));
    co_return co_await std::move(write);
}

// Appends the chosen items to a section. They are collected in the order of the Flow, not in that
// of refs: choosing C and then A from A, B, C moves A, C. Refs that are not in the Flow are
// skipped, and the result is false if none is left.
QCoro::Task<bool> ZidurezController::moveWorkflowToSection(QList<WorkflowRef> refs, QString section) {
    if (!workflowWatchSupported() || refs.isEmpty()) co_return false;
    const QSet<WorkflowRef> wanted(refs.begin(), refs.end());
    QList<WorkflowRef> remaining, moved;
    for (const WorkflowItem &item : m_data.workflowItems) {
        const WorkflowRef ref(item.workflowType(), item.id());
        if (wanted.contains(ref)) moved.push_back(ref);
        else if (item.section() == section) remaining.push_back(ref);
    }
    if (moved.isEmpty()) co_return false;
    WorkflowChange change;
    change.items = moved;
    change.section = section;
    QString action = QStringLiteral("section");
    // A section with other items has a last one to move behind. An empty section has no such
    // target, so the "section" action is used. With C in watch, A moves after C; with watch empty,
    // A just changes section.
    if (!remaining.isEmpty()) {
        action = QStringLiteral("move");
        change.target = remaining.last();
        change.after = true;
    }
    auto write = _workflowAction(std::move(action), std::move(change));
    co_return co_await std::move(write);
}

QCoro::Task<bool> ZidurezController::clearWorkflow() {
    auto write = _workflowAction(QStringLiteral("clear"));
    co_return co_await std::move(write);
}

QCoro::Task<> ZidurezController::applyServerWorkflowItems(Json items) {
    // Starts as refresh, so that an entry that throws FormatError ends in a full load. An outcome
    // other than applied or refresh needs nothing more here.
    RemoteOutcome outcome = RemoteOutcome::refresh;
    try {
        outcome = _remoteWorkflow(Json{{"items", std::move(items)}});
    } catch (const FormatError &) {
        // An entry that names no valid Flow item: the full load reads what the server holds.
    }
    if (outcome == RemoteOutcome::applied) {
        _notify();
    } else if (outcome == RemoteOutcome::refresh) {
        auto reload = refresh();
        co_await std::move(reload);
    }
}

// ---- layout preferences ----------------------------------------------------------------------------

QCoro::Task<bool> ZidurezController::updateWorkflowHiddenSections(QSet<QString> sections) {
    QSet<QString> kept;
    for (const QString &name : sections) {
        if (name == u"focus" || name == u"watch") kept.insert(name);
    }
    // Other names were dropped above, so a size of 2 means that both tables would be hidden.
    if (kept.size() == 2) co_return _refuseSetting(tr("At least one table must stay visible."));
    const qint64 epoch = m_session.sessionEpoch;
    // The epoch is taken outside the lambda, so the write belongs to the session in which the
    // choice was made, whenever it runs.
    auto write = [this, kept, epoch]() {
        return _persistDevicePreference(QStringLiteral("workflowHiddenSections"), sortedNames(kept), epoch);
    };
    auto apply = [this, kept]() { m_prefs.workflowHiddenSections = kept; };
    auto save = _saveSetting(write, apply);
    co_return co_await std::move(save);
}

QCoro::Task<bool> ZidurezController::updateWorkflowHiddenColumns(QSet<QString> columns) {
    // Unknown names are dropped before saving. Unlike the sections, all five columns may be hidden
    // at once.
    static const QStringList known = {QStringLiteral("group"), QStringLiteral("progress"), QStringLiteral("due"),
                                      QStringLiteral("status"), QStringLiteral("tags")};
    QSet<QString> kept;
    for (const QString &name : columns) {
        if (known.contains(name)) kept.insert(name);
    }
    const qint64 epoch = m_session.sessionEpoch;
    auto write = [this, kept, epoch]() {
        return _persistDevicePreference(QStringLiteral("workflowHiddenColumns"), sortedNames(kept), epoch);
    };
    auto apply = [this, kept]() { m_prefs.workflowHiddenColumns = kept; };
    auto save = _saveSetting(write, apply);
    co_return co_await std::move(save);
}

// An unknown section or an unchanged state returns early, without a notification or a write.
// Otherwise the view changes first and the store follows in the background.
void ZidurezController::setWorkflowSectionCollapsed(const QString &section, bool collapsed) {
    if ((section != u"focus" && section != u"watch") ||
        m_prefs.workflowCollapsedSections.contains(section) == collapsed)
        return;
    QSet<QString> next = m_prefs.workflowCollapsedSections;
    if (collapsed) next.insert(section);
    else next.remove(section);
    m_prefs.workflowCollapsedSections = next;
    _notify();
    _start(_persistPreferenceQuietly(QStringLiteral("workflowCollapsedSections"), sortedNames(next),
                                     m_session.sessionEpoch));
}

// Callers start this without waiting for it, so there is nobody to receive an exception and it has
// to end here. The parameters are taken by value because the coroutine can outlive the call that
// started it.
QCoro::Task<> ZidurezController::_persistPreferenceQuietly(QString key, Json value, qint64 epoch) {
    try {
        auto write = _persistDevicePreference(std::move(key), std::move(value), epoch);
        co_await std::move(write);
    } catch (...) {
        // The choice stays as shown for this session; the next one reads what was stored last.
    }
}

} // namespace zidurez
