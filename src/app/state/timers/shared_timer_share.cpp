/*
 * Gives every view of one controller the same reference-counted timer. acquire() builds the share
 * on first use, connects its timer to lifecycle and realtime events and starts the first load
 * without waiting for it; ready() lets callers await the end of that load. release() counts down,
 * and at zero tearDown() undoes the connections and deletes the share, so a pointer from acquire()
 * is dead after the last release. Destroying the registry tears down the remaining shares whatever
 * their counts.
 */
#include "app/state/timers/shared_timer_share.h"

#include "app/core/detach.h"
#include "app/core/shared_completion.h"
#include "app/data/realtime_stream.h"
#include "app/state/controller/zidurez_controller.h"
#include "engine/engine.h"

namespace zidurez {

// Held by shared_ptr apart from the share, because the load coroutine and waiters may still need
// it after the share is deleted.
struct SharedTimerReady {
    SharedCompletion<void> done;
};

namespace {

QCoro::Task<> runStart(std::shared_ptr<SharedTimerReady> ready, QCoro::Task<> start)
{
    try {
        co_await std::move(start);
    } catch (...) {
        // The timer reports its own load failures; the ready future only says that the load ended.
    }
    // A share torn down during its load has already completed this, so completing it here is
    // conditional.
    if (!ready->done.isCompleted()) ready->done.complete();
}

} // namespace

ZidurezController *SharedTimerShare::controller() const { return m_controller.data(); }

QCoro::Task<> SharedTimerShare::ready() const
{
    // Local copies keep the wait valid if the share is deleted while this coroutine is suspended.
    std::shared_ptr<SharedTimerReady> ready = m_ready;
    if (!ready) co_return;
    SharedCompletion<void> done = ready->done;
    co_await done;
}

void SharedTimerShare::release()
{
    if (m_references <= 0) return;
    if (--m_references > 0) return;
    // Deletes this object, so no member may be touched afterwards.
    m_owner->tearDown(this);
}

SharedTimerShares::SharedTimerShares(zengine::Engine *lifecycle) : m_lifecycle(lifecycle) {}

SharedTimerShares::~SharedTimerShares()
{
    // tearDown() erases from m_all, so the loop walks a copy.
    const auto shares = m_all.values();
    for (SharedTimerShare *share : shares) tearDown(share);
}

std::optional<zengine::AppLifecycleState> SharedTimerShares::currentLifecycle() const
{
    if (m_testLifecycle) return m_testLifecycle;
    if (m_lifecycle) return m_lifecycle->lifecycleState();
    return std::nullopt;
}

SharedTimerShare *SharedTimerShares::find(const ZidurezController &controller) const
{
    return m_all.value(&controller, nullptr);
}

SharedTimerShare *SharedTimerShares::acquire(ZidurezController &controller, const Factory &factory)
{
    SharedTimerShare *share = find(controller);
    if (!share) {
        share = new SharedTimerShare();
        share->m_owner = this;
        share->m_controller = &controller;
        share->m_timer = factory ? factory() : nullptr;
        share->m_ready = std::make_shared<SharedTimerReady>();
        if (SharedTimerService *timer = share->m_timer.get()) {
            // The signal reports only later changes, so the present state is handed over before
            // the load starts.
            if (const auto state = currentLifecycle()) timer->setLifecycle(*state);
            if (m_lifecycle) {
                share->m_lifecycle = QObject::connect(
                    m_lifecycle.data(), &zengine::Engine::lifecycleStateChanged, m_lifecycle.data(),
                    [timer](zengine::AppLifecycleState state) { timer->setLifecycle(state); });
            }
            share->m_listenerId = controller.addRealtimeListener([timer](const ApiEvent &event) { timer->applyRemote(event); });
            auto start = timer->start();
            auto run = runStart(share->m_ready, std::move(start));
            detach(std::move(run));
        } else {
            share->m_ready->done.complete();
        }
        m_all.insert(&controller, share);
    }
    ++share->m_references;
    return share;
}

void SharedTimerShares::tearDown(SharedTimerShare *share)
{
    // Searched by value, since the controller pointer may have become null by now.
    for (auto it = m_all.begin(); it != m_all.end(); ++it) {
        if (it.value() == share) {
            m_all.erase(it);
            break;
        }
    }
    // Both event sources are cut before the timer goes, because their handlers hold a raw pointer
    // to it. An id of -1 means no listener was added.
    if (share->m_controller && share->m_listenerId >= 0) share->m_controller->removeRealtimeListener(share->m_listenerId);
    QObject::disconnect(share->m_lifecycle);
    if (share->m_timer) share->m_timer->dispose();
    // Without this, callers of ready() would keep waiting for a load cut short by the teardown.
    if (share->m_ready && !share->m_ready->done.isCompleted()) share->m_ready->done.complete();
    delete share;
}

} // namespace zidurez
