#pragma once

#include "engine/app_lifecycle.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace zengine {
class Engine;
}

namespace zidurez {

class NativeSaveScheduler;

// Flushes a native editor's scheduler whenever the application stops being the resumed one
// (inactive, hidden, paused, detached), so no typing waits in it while the application is in the
// background or about to stop. It owns the scheduler and disposes it with itself.
class NativeSaveLifecycle : public QObject {
    Q_OBJECT
public:
    // `engine` may be null (no lifecycle to observe).
    NativeSaveLifecycle(std::unique_ptr<NativeSaveScheduler> scheduler, zengine::Engine *engine,
                        QObject *parent = nullptr);
    ~NativeSaveLifecycle() override;

    NativeSaveScheduler &scheduler() const { return *m_scheduler; }
    void didChangeAppLifecycleState(zengine::AppLifecycleState state);
    // Stops observing, then disposes the scheduler (which flushes once more).
    void dispose();

private:
    std::unique_ptr<NativeSaveScheduler> m_scheduler;
    QMetaObject::Connection m_observer;
    bool m_disposed = false;
};

} // namespace zidurez
