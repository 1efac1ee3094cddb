/*
 * Turns engine lifecycle changes into immediate saves: any state but Resumed runs the scheduler's
 * flushNow, until dispose cuts the connection.
 */
#include "app/editor/native/integration/native_save_lifecycle.h"

#include "app/editor/native/integration/native_save_scheduler.h"

#include "engine/engine.h"

namespace zidurez {

NativeSaveLifecycle::NativeSaveLifecycle(std::unique_ptr<NativeSaveScheduler> scheduler, zengine::Engine *engine,
                                         QObject *parent)
    : QObject(parent), m_scheduler(std::move(scheduler)) {
    if (engine)
        m_observer = connect(engine, &zengine::Engine::lifecycleStateChanged, this,
                             &NativeSaveLifecycle::didChangeAppLifecycleState);
}

NativeSaveLifecycle::~NativeSaveLifecycle() { dispose(); }

void NativeSaveLifecycle::didChangeAppLifecycleState(zengine::AppLifecycleState state) {
    if (m_disposed || state == zengine::AppLifecycleState::Resumed) return;
    m_scheduler->flushNow();
}

void NativeSaveLifecycle::dispose() {
    if (m_disposed) return;
    // Set before the final flush, so a state change arriving during it is ignored, and the
    // destructor's call after an explicit dispose does nothing.
    m_disposed = true;
    disconnect(m_observer);
    m_scheduler->dispose();
}

} // namespace zidurez
