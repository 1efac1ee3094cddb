#include "app/state/unsaved_work.h"

namespace zidurez {

std::shared_ptr<UnsavedWork::Entry> UnsavedWork::registerOwner(const void *owner)
{
    auto entry = std::make_shared<Entry>();
    m_entries.insert(owner, entry);
    return entry;
}

std::shared_ptr<UnsavedWork::Entry> UnsavedWork::unregister(const void *owner)
{
    return m_entries.take(owner);
}

} // namespace zidurez
