#include "app/state/unsaved_work.h"

namespace zidurez {

std::shared_ptr<UnsavedWork::Entry> UnsavedWork::registerOwner(const void *owner, std::function<QString()> describe)
{
    auto entry = std::make_shared<Entry>();
    entry->describe = std::move(describe);
    m_entries.insert(owner, entry);
    return entry;
}

std::shared_ptr<UnsavedWork::Entry> UnsavedWork::unregister(const void *owner)
{
    return m_entries.take(owner);
}

QStringList UnsavedWork::descriptions() const
{
    QStringList names;
    for (const std::shared_ptr<Entry> &entry : m_entries) {
        const QString name = entry->describe ? entry->describe() : QString();
        if (!names.contains(name)) names << name;
    }
    return names;
}

} // namespace zidurez
