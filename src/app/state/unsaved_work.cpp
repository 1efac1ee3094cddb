/*
 * Keeps one entry per owner address and asks its callbacks for a name and reason at each query, so
 * answers follow the present state. The address serves only as a key; whatever the callbacks
 * capture must stay valid until the owner unregisters.
 */
#include "app/state/unsaved_work.h"

namespace zidurez {

std::shared_ptr<UnsavedWork::Entry> UnsavedWork::registerOwner(const void *owner, std::function<QString()> describe,
                                                              std::function<Reason()> reason)
{
    auto entry = std::make_shared<Entry>();
    entry->describe = std::move(describe);
    entry->reason = std::move(reason);
    // A replaced entry survives for whoever still holds it, but is no longer asked.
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
        // Two owners with the same name give one line; an entry without a callback contributes an
        // empty name.
        if (!names.contains(name)) names << name;
    }
    return names;
}

QList<UnsavedWork::Held> UnsavedWork::held() const
{
    QList<Held> out;
    for (const std::shared_ptr<Entry> &entry : m_entries) {
        Held one{entry->describe ? entry->describe() : QString(), entry->reason ? entry->reason() : Reason::deviceRefused};
        // The same name under two reasons stays as two results.
        if (!out.contains(one)) out << one;
    }
    return out;
}

} // namespace zidurez
