#pragma once

// Which editor hosts of this engine hold work not yet stored on the device: each registers itself
// while it does and unregisters when it no longer does or goes. One registry per engine (held by
// the application context); quitting asks it what would be lost.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace zidurez {

class UnsavedWork {
public:
    // Why the work is held only in memory.
    enum class Reason {
        // Its save on this device failed; a retry may still store it.
        deviceRefused,
        // The right to edit its item went: it can no longer be saved here.
        accessLost,
        // Its item left the workspace: it can no longer be saved here.
        itemGone,
    };
    // One registration: what it holds, named for the user, and why it is held in memory only.
    struct Entry {
        std::function<QString()> describe;
        // None: deviceRefused.
        std::function<Reason()> reason;
    };
    // What one entry says now.
    struct Held {
        QString name;
        Reason reason = Reason::deviceRefused;
        bool operator==(const Held &) const = default;
    };

    // A new entry under `owner`, replacing an earlier entry of the same owner.
    std::shared_ptr<Entry> registerOwner(const void *owner, std::function<QString()> describe = {},
                                         std::function<Reason()> reason = {});
    // The owner's entry, removed; null when it had none.
    std::shared_ptr<Entry> unregister(const void *owner);

    int size() const { return int(m_entries.size()); }
    bool contains(const void *owner) const { return m_entries.contains(owner); }
    // The names the entries give themselves, each once, in no particular order.
    QStringList descriptions() const;
    // Every entry's name with its reason, each pair once, in no particular order.
    QList<Held> held() const;

private:
    QHash<const void *, std::shared_ptr<Entry>> m_entries;
};

} // namespace zidurez
