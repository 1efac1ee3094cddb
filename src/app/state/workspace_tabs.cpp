/*
 * Keeps an ordered tab list with the home tab first, identifies tabs by uid and saves the whole
 * list as JSON. An account change runs in three steps: switchAccount() cuts the list to home and
 * stops saving, readSaved() fetches the stored text, and restore() merges it and starts saving.
 * Changes made between those steps emit changed() but are not written, so they cannot overwrite
 * the stored list before it is merged.
 */
#include "app/state/workspace_tabs.h"

#include "app/core/detach.h"
#include "app/core/json.h"

#include <QSet>

namespace zidurez {

namespace {

// workspaceTabKindFromName() searches this list, so a kind absent from it could be saved but not
// restored.
constexpr WorkspaceTabKind kKinds[] = {WorkspaceTabKind::home, WorkspaceTabKind::task,
                                       WorkspaceTabKind::document, WorkspaceTabKind::focus};

// Holds the store and key by value for the length of the read. A failure looks the same as nothing
// saved.
QCoro::Task<std::optional<QString>> readFrom(std::shared_ptr<WorkspaceTabsStore> store, QString key) {
    try {
        auto reading = store->read(key);
        std::optional<QString> text = co_await std::move(reading);
        co_return text;
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

QCoro::Task<> writeTo(std::shared_ptr<WorkspaceTabsStore> store, QString key, QString text) {
    try {
        auto writing = store->write(key, text);
        co_await std::move(writing);
    } catch (const std::exception &) {
        // A tab list that cannot be written stays in memory; the next change writes it again.
    }
}

} // namespace

// These names go into the saved text; changing one makes restore() skip the tabs stored under the
// old name.
QString workspaceTabKindName(WorkspaceTabKind kind) {
    switch (kind) {
    case WorkspaceTabKind::home:
        return QStringLiteral("home");
    case WorkspaceTabKind::task:
        return QStringLiteral("task");
    case WorkspaceTabKind::document:
        return QStringLiteral("document");
    case WorkspaceTabKind::focus:
        return QStringLiteral("focus");
    }
    return {};
}

std::optional<WorkspaceTabKind> workspaceTabKindFromName(const QString &name) {
    for (WorkspaceTabKind kind : kKinds) {
        if (workspaceTabKindName(kind) == name)
            return kind;
    }
    return std::nullopt;
}

WorkspaceTabs::WorkspaceTabs(std::shared_ptr<WorkspaceTabsStore> store, QObject *parent)
    : QObject(parent), m_store(std::move(store)), m_tabs{WorkspaceTab{}} {}

const WorkspaceTab &WorkspaceTabs::active() const {
    const int index = indexOf(m_activeUid);
    // An unknown active uid falls back to home. Index 0 exists because close() refuses it and
    // switchAccount() keeps the front tab.
    return m_tabs[index < 0 ? 0 : index];
}

std::optional<WorkspaceTab> WorkspaceTabs::byUid(int uid) const {
    const int index = indexOf(uid);
    if (index < 0)
        return std::nullopt;
    return m_tabs[index];
}

int WorkspaceTabs::indexOf(int uid) const {
    for (int i = 0; i < m_tabs.size(); ++i) {
        if (m_tabs[i].uid == uid)
            return i;
    }
    return -1;
}

WorkspaceTab WorkspaceTabs::make(WorkspaceTabKind kind, const QString &id) {
    return WorkspaceTab{m_nextUid++, kind, id};
}

// One tab per kind and id: an existing match is activated instead of adding another. Even when it
// is already active, the call emits and saves.
WorkspaceTab WorkspaceTabs::open(WorkspaceTabKind kind, const QString &id) {
    std::optional<WorkspaceTab> found;
    for (const WorkspaceTab &tab : m_tabs) {
        if (tab.kind == kind && tab.entityId == id) {
            found = tab;
            break;
        }
    }
    if (!found) {
        found = make(kind, id);
        m_tabs.append(*found);
    }
    m_activeUid = found->uid;
    changedAndSave();
    return *found;
}

bool WorkspaceTabs::close(int uid) {
    const int index = indexOf(uid);
    // Covers both an unknown uid (-1) and the home tab (0).
    if (index <= 0)
        return false;
    m_tabs.removeAt(index);
    // After the removal this index holds the right-hand neighbour. In home, A, B, closing an
    // active A activates B; closing an active B leaves no neighbour there, so the new last tab A
    // is chosen.
    if (m_activeUid == uid)
        m_activeUid = m_tabs[index < m_tabs.size() ? index : m_tabs.size() - 1].uid;
    changedAndSave();
    return true;
}

void WorkspaceTabs::activate(int uid) {
    if (uid == m_activeUid || indexOf(uid) < 0)
        return;
    m_activeUid = uid;
    changedAndSave();
}

void WorkspaceTabs::reorder(int from, int to) {
    const int n = int(m_tabs.size());
    if (from <= 0 || from >= n)
        return;
    // Position 0 stays with home: among 4 tabs a target of 9 becomes 3 and 0 becomes 1. The check
    // above guarantees n >= 2, without which the clamp bounds would cross.
    to = std::clamp(to, 1, n - 1);
    if (to == from)
        return;
    // The target counts positions after the removal, so the tab ends exactly at that index.
    const WorkspaceTab moved = m_tabs.takeAt(from);
    m_tabs.insert(to, moved);
    changedAndSave();
}

// The uid counter is not reset, so a uid kept from the previous account does not match a new tab.
void WorkspaceTabs::switchAccount(const QString &key) {
    m_accountKey = key;
    m_persisting = false;
    m_tabs = {m_tabs.front()};
    m_activeUid = 0;
    emit changed();
}

QCoro::Task<std::optional<QString>> WorkspaceTabs::readSaved() {
    if (!m_accountKey || !m_store) {
        // Gives the caller a task to await in this case too. The lambda captures nothing, so its
        // coroutine does not depend on the temporary closure.
        return []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }();
    }
    return readFrom(m_store, *m_accountKey);
}

void WorkspaceTabs::restore(const std::optional<QString> &text, const EntityExists &exists) {
    // One restore per account switch; once saving is on, later calls change nothing.
    if (m_persisting)
        return;
    QList<WorkspaceTab> restored;
    std::optional<int> activeUid;
    const Json root = text ? tryParseJson(text->toUtf8()) : Json();
    const auto list = root.is_object() ? root.find("tabs") : root.end();
    if (root.is_object() && list != root.end() && list->is_array()) {
        const auto activeAt = root.find("active");
        // A position in the saved list, which leaves out home. If it is missing, not an integer or
        // -1, no saved tab is chosen.
        const std::optional<qint64> activePosition =
            activeAt != root.end() && activeAt->is_number_integer() ? std::optional(activeAt->get<qint64>())
                                                                    : std::nullopt;
        // Tabs opened while the read was pending are entered first, so a saved copy of one is not
        // added again.
        QSet<QPair<int, QString>> seen;
        for (const WorkspaceTab &tab : m_tabs)
            seen.insert({int(tab.kind), tab.entityId});
        qint64 position = 0;
        for (const Json &entry : *list) {
            // Skipped entries count too, keeping positions equal to the saved ones: with active 1
            // and entry 0 no longer existing, entry 1 is still the one activated.
            const qint64 i = position++;
            if (!entry.is_object())
                continue;
            const auto kindAt = entry.find("kind");
            const auto idAt = entry.find("id");
            if (kindAt == entry.end() || idAt == entry.end() || !kindAt->is_string() || !idAt->is_string())
                continue;
            const std::optional<WorkspaceTabKind> kind = workspaceTabKindFromName(jsonString(*kindAt));
            if (!kind || *kind == WorkspaceTabKind::home)
                continue;
            const QString id = jsonString(*idAt);
            if (exists && !exists(*kind, id))
                continue;
            if (seen.contains({int(*kind), id}))
                continue;
            seen.insert({int(*kind), id});
            restored.append(make(*kind, id));
            if (activePosition && *activePosition == i)
                activeUid = restored.back().uid;
        }
    }
    // Saved tabs go right after home, ahead of those opened meanwhile: home, N with saved A, B
    // becomes home, A, B, N.
    for (int i = 0; i < restored.size(); ++i)
        m_tabs.insert(1 + i, restored[i]);
    // The saved choice applies only while home is active, so a tab the user has already gone to
    // keeps the focus.
    if (m_activeUid == 0 && activeUid)
        m_activeUid = *activeUid;
    // Set even when the text was absent or unreadable, and before the save below, which would
    // otherwise write nothing.
    m_persisting = true;
    changedAndSave();
}

// Replaces ids in place, so uids, order and the active tab stay. The resolver must return an id
// unchanged when it has no new one, and one save covers the whole pass.
void WorkspaceTabs::remapIds(const IdResolver &resolve) {
    bool any = false;
    for (WorkspaceTab &tab : m_tabs) {
        if (tab.isHome())
            continue;
        const QString mapped = resolve(tab.entityId);
        if (mapped != tab.entityId) {
            tab.entityId = mapped;
            any = true;
        }
    }
    if (any)
        changedAndSave();
}

void WorkspaceTabs::retarget(int uid, const QString &id) {
    const int index = indexOf(uid);
    // Refuses an unknown uid and home, and skips the save when the id is already the same.
    if (index <= 0 || m_tabs[index].entityId == id)
        return;
    m_tabs[index].entityId = id;
    changedAndSave();
}

void WorkspaceTabs::activateIndex(int index) {
    if (index < 0 || index >= m_tabs.size())
        return;
    activate(m_tabs[index].uid);
}

void WorkspaceTabs::activateLast() { activate(m_tabs.back().uid); }

void WorkspaceTabs::cycle(int step) {
    const int n = int(m_tabs.size());
    const int from = std::max(0, activeIndex());
    // The remainder of a negative number is negative in C++, so n is added and the remainder taken
    // again. From index 0 of 3 with step -1: -1 + 3 = 2, the last tab.
    activateIndex(((from + step) % n + n) % n);
}

QString WorkspaceTabs::storedText() const {
    Json list = Json::array();
    // Home is not stored, so positions shift down by one: list index 3 is saved as 2, and -1 means
    // home is active.
    int active = -1;
    for (int i = 1; i < m_tabs.size(); ++i) {
        const WorkspaceTab &tab = m_tabs[i];
        if (tab.uid == m_activeUid)
            active = i - 1;
        list.push_back(Json{{"kind", workspaceTabKindName(tab.kind)}, {"id", tab.entityId}});
    }
    Json stored = Json::object();
    stored["active"] = active;
    stored["tabs"] = std::move(list);
    return jsonQText(stored);
}

void WorkspaceTabs::changedAndSave() {
    // Listeners run first, so the text below includes changes they make. It is built before the
    // write is detached, so later edits do not alter it; the order of overlapping writes is left
    // to the store.
    emit changed();
    if (m_persisting && m_accountKey && m_store)
        detach(writeTo(m_store, *m_accountKey, storedText()));
}

} // namespace zidurez
