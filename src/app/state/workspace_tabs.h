#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace zidurez {

// What a workspace tab shows. Written and read by name; `home` is never written.
enum class WorkspaceTabKind { home, task, document, focus };

QString workspaceTabKindName(WorkspaceTabKind kind);
// The kind named `name` ("home", "task", "document", "focus"), none for any other text.
std::optional<WorkspaceTabKind> workspaceTabKindFromName(const QString &name);

// One tab of a window. The uid is its identity inside one WorkspaceTabs (0 for the home tab, never
// reused); the kind never changes; the entity id (task, document or group id, "" for home) follows
// temporary-id confirmation and retargeting.
struct WorkspaceTab {
    int uid = 0;
    WorkspaceTabKind kind = WorkspaceTabKind::home;
    QString entityId;

    bool isHome() const { return kind == WorkspaceTabKind::home; }
    // Task and document tabs are drawn over the view stack; home and focus tabs share the stack.
    bool isEntity() const { return kind == WorkspaceTabKind::task || kind == WorkspaceTabKind::document; }
    friend bool operator==(const WorkspaceTab &, const WorkspaceTab &) = default;
};

// Where one window's tab list is kept, per account key. Neither call throws: a read that fails
// answers none, a write that fails is forgotten (the tabs in memory stay as they are).
class WorkspaceTabsStore {
public:
    virtual ~WorkspaceTabsStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString text) = 0;
};

// The tabs of one window: a fixed home tab first, then task, document and focus tabs in the order
// the user arranged them, one of them active. Nothing is written until the tabs have been switched
// to an account and restored for it; from then on every change rewrites the whole list under that
// account's key, without waiting for the write.
class WorkspaceTabs : public QObject {
    Q_OBJECT
public:
    // Entity test used by restore: whether a saved tab's entity still exists.
    using EntityExists = std::function<bool(WorkspaceTabKind kind, const QString &id)>;
    // Maps an entity id to its current form (a confirmed temporary id to the server id).
    using IdResolver = std::function<QString(const QString &id)>;

    // A null store keeps the tabs in memory only.
    explicit WorkspaceTabs(std::shared_ptr<WorkspaceTabsStore> store, QObject *parent = nullptr);

    QList<WorkspaceTab> tabs() const { return m_tabs; }
    int count() const { return int(m_tabs.size()); }
    const WorkspaceTab &active() const;
    int activeUid() const { return m_activeUid; }
    int activeIndex() const { return indexOf(m_activeUid); }
    const WorkspaceTab &home() const { return m_tabs.front(); }
    std::optional<WorkspaceTab> byUid(int uid) const;
    int indexOf(int uid) const;
    const std::optional<QString> &accountKey() const { return m_accountKey; }
    bool isRestored() const { return m_persisting; }

    // Activates the tab of that kind and entity, creating it at the end when there is none.
    WorkspaceTab open(WorkspaceTabKind kind, const QString &id);
    // Removes a non-home tab; when it was active, the tab now at its place (or the new last tab)
    // becomes active. False, and nothing changes, for the home tab or an unknown uid.
    bool close(int uid);
    void activate(int uid);
    // Moves the tab at `from` (never the home tab) to `to`, clamped to the non-home positions.
    void reorder(int from, int to);

    // Holds `key`'s tabs from now on: every tab but home goes, home becomes active, and nothing is
    // written until restore() has run for it.
    void switchAccount(const QString &key);
    // The saved text of the current account; none without an account.
    QCoro::Task<std::optional<QString>> readSaved();
    // Merges saved text {"active", "tabs"} once per account: its tabs whose entity exists go right
    // after home, ahead of tabs opened meanwhile. From then on changes are written.
    void restore(const std::optional<QString> &text, const EntityExists &exists);
    void remapIds(const IdResolver &resolve);
    void retarget(int uid, const QString &id);
    void activateIndex(int index);
    void activateLast();
    // Moves the active tab by `step` positions, wrapping around the list.
    void cycle(int step);

    // The stored form: {"active": position among the non-home tabs or -1, "tabs": [{"kind", "id"}]}.
    QString storedText() const;

signals:
    void changed();

private:
    void changedAndSave();
    WorkspaceTab make(WorkspaceTabKind kind, const QString &id);

    std::shared_ptr<WorkspaceTabsStore> m_store;
    QList<WorkspaceTab> m_tabs;
    int m_nextUid = 1;
    int m_activeUid = 0;
    std::optional<QString> m_accountKey;
    bool m_persisting = false;
};

} // namespace zidurez
