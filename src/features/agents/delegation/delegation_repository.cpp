/*
 * Holds delegation data in maps indexed by the Map value, with one timer that is cancelled before
 * it is replaced or dropped. clear() works through reset(), which raises the generation even when
 * nothing was held.
 */
#include "features/agents/delegation/delegation_repository.h"

namespace zidurez {

DelegationRepository::DelegationRepository(QObject *parent) : QObject(parent) {}

DelegationRepository::~DelegationRepository() {
    if (m_timer)
        m_timer->cancel();
}

void DelegationRepository::put(Map map, const QString &key, Json value) {
    m_maps[int(map)].insert(key, std::move(value));
}

const QHash<QString, Json> &DelegationRepository::entries(Map map) const {
    return m_maps[int(map)];
}

bool DelegationRepository::holdsData() const {
    // Index 3, Map::pending, does not count: with entries only there, clear() empties them without
    // notifying.
    return !m_maps[0].isEmpty() || !m_maps[1].isEmpty() || !m_maps[2].isEmpty();
}

void DelegationRepository::setTimer(std::unique_ptr<TimerHandle> timer) {
    if (m_timer)
        m_timer->cancel();
    m_timer = std::move(timer);
}

void DelegationRepository::reset() {
    ++m_generation;
    if (m_timer) {
        m_timer->cancel();
        m_timer.reset();
    }
    m_count = 0;
    m_loading = false;
    m_refreshing = false;
    for (auto &map : m_maps)
        map.clear();
}

void DelegationRepository::clear() {
    // Read before reset() empties the maps; afterwards it would be false and listeners would not
    // be told.
    const bool held = holdsData();
    reset();
    m_selection.reset();
    if (held && !m_disposed)
        notifyListeners();
}

void DelegationRepository::dispose() {
    m_disposed = true;
    if (m_timer) {
        m_timer->cancel();
        m_timer.reset();
    }
    disconnect(this, &DelegationRepository::changed, nullptr, nullptr);
}

} // namespace zidurez
