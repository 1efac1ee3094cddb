/*
 * Keeps the shared timer's record in one fixed slot of a workspace store, and tracks the attached
 * and disposed flags of a widget bridge that is constantly switched off.
 */
#include "app/state/timers/timer_platform_bridges.h"

namespace zidurez {

WorkspaceSharedTimerStore::WorkspaceSharedTimerStore(std::shared_ptr<WorkspaceStore> store,
                                                     WorkspaceScope scope)
    : m_store(std::move(store)), m_scope(std::move(scope)) {}

QCoro::Task<std::optional<Json>> WorkspaceSharedTimerStore::read() const {
    // The coroutine holds its own reference, so the store outlives the read even if this object is
    // destroyed meanwhile.
    std::shared_ptr<WorkspaceStore> store = m_store;
    auto stored = store->read(m_scope, QString::fromLatin1(kSlot));
    co_return co_await std::move(stored);
}

QCoro::Task<> WorkspaceSharedTimerStore::write(Json record) const {
    std::shared_ptr<WorkspaceStore> store = m_store;
    auto written = store->writeAtomic(m_scope, QString::fromLatin1(kSlot), std::move(record));
    co_await std::move(written);
}

void TimerWidgetBridge::attach(SharedTimerController *, std::function<void()>,
                               std::function<std::optional<QString>(const QString &)>) {
    // Attaching happens at most once and not after dispose(), which is final because nothing
    // clears its flag.
    if (!m_enabled || m_attached || m_disposed)
        return;
    m_attached = true;
}

void TimerWidgetBridge::push() {
    // Nothing is attached while the bridge is switched off, so there is nothing to mirror.
}

void TimerWidgetBridge::dispose() {
    m_disposed = true;
}

} // namespace zidurez
