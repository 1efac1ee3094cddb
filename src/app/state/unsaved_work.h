#pragma once

// Which editor hosts of this engine hold work not yet stored on the device: each registers itself
// while it does and unregisters when it no longer does or goes. One registry per engine (held by
// the application context); quitting asks it what would be lost.

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace zidurez {

class UnsavedWork {
public:
    // One registration: what it holds, named for the user.
    struct Entry {
        std::function<QString()> describe;
    };

    // A new entry under `owner`, replacing an earlier entry of the same owner.
    std::shared_ptr<Entry> registerOwner(const void *owner, std::function<QString()> describe = {});
    // The owner's entry, removed; null when it had none.
    std::shared_ptr<Entry> unregister(const void *owner);

    int size() const { return int(m_entries.size()); }
    bool contains(const void *owner) const { return m_entries.contains(owner); }
    // The names the entries give themselves, each once, in no particular order.
    QStringList descriptions() const;

private:
    QHash<const void *, std::shared_ptr<Entry>> m_entries;
};

} // namespace zidurez
