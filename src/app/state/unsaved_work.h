#pragma once

// Which editor hosts are alive in this engine: each registers itself when it starts and
// unregisters when it goes. One registry per engine (held by the application context).

#include <QHash>

#include <memory>

namespace zidurez {

class UnsavedWork {
public:
    // One registration; it carries no data.
    struct Entry {};

    // A new entry under `owner`, replacing an earlier entry of the same owner.
    std::shared_ptr<Entry> registerOwner(const void *owner);
    // The owner's entry, removed; null when it had none.
    std::shared_ptr<Entry> unregister(const void *owner);

    int size() const { return int(m_entries.size()); }
    bool contains(const void *owner) const { return m_entries.contains(owner); }

private:
    QHash<const void *, std::shared_ptr<Entry>> m_entries;
};

} // namespace zidurez
