#include "app/models/workspace.h"

namespace zidurez {

Workspace::Workspace(Fields f) : m_f(std::move(f)) {
    m_f.hiddenDeckIds.removeDuplicates();
    if (!m_f.settingsConfig.is_object()) m_f.settingsConfig = nullptr;
}

} // namespace zidurez
