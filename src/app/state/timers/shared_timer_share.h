#pragma once

// One shared team timer per controller, whatever the number of window views that show the
// workspace: the first frame creates it, later frames take a reference, the last frame disposes it.

#include "engine/app_lifecycle.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zengine {
class Engine;
}

namespace zidurez {

struct ApiEvent;
class ZidurezController;

// What the share needs of the shared-timer state machine (the timer subsystem implements it).
class SharedTimerService {
public:
    virtual ~SharedTimerService() = default;
    virtual void setLifecycle(zengine::AppLifecycleState state) = 0;
    virtual void applyRemote(const ApiEvent &event) = 0;
    // The first load; the share keeps it as its ready future.
    virtual QCoro::Task<> start() = 0;
    virtual void dispose() = 0;
};

class SharedTimerShares;

// One controller's share: its timer, the lifecycle forwarding, the realtime listener and the count.
class SharedTimerShare {
public:
    ZidurezController *controller() const;
    // Null when the timer subsystem is not wired (the factory made nothing).
    SharedTimerService *timer() const { return m_timer.get(); }
    int references() const { return m_references; }
    // Completes once the timer's first load has ended (at once without a timer).
    QCoro::Task<> ready() const;

    // Drops one reference; the last one tears the share down. Every frame calls it exactly once.
    void release();

private:
    friend class SharedTimerShares;
    SharedTimerShare() = default;

    SharedTimerShares *m_owner = nullptr;
    QPointer<ZidurezController> m_controller;
    std::unique_ptr<SharedTimerService> m_timer;
    QMetaObject::Connection m_lifecycle;
    int m_listenerId = -1;
    int m_references = 0;
    std::shared_ptr<struct SharedTimerReady> m_ready;
};

// The engine's map from controller to share (held by the engine's application context).
class SharedTimerShares {
public:
    using Factory = std::function<std::unique_ptr<SharedTimerService>()>;

    // `lifecycle`: the engine whose lifecycle the timers follow; may be null (tests).
    explicit SharedTimerShares(zengine::Engine *lifecycle = nullptr);
    ~SharedTimerShares();
    SharedTimerShares(const SharedTimerShares &) = delete;
    SharedTimerShares &operator=(const SharedTimerShares &) = delete;

    // The controller's share, made with `factory` when it has none; adds one reference.
    SharedTimerShare *acquire(ZidurezController &controller, const Factory &factory);
    SharedTimerShare *find(const ZidurezController &controller) const;
    int size() const { return int(m_all.size()); }

    // The lifecycle state the engine is in now (tests may set one when there is no engine).
    std::optional<zengine::AppLifecycleState> currentLifecycle() const;
    void setLifecycleForTesting(zengine::AppLifecycleState state) { m_testLifecycle = state; }

private:
    friend class SharedTimerShare;
    void tearDown(SharedTimerShare *share);

    QPointer<zengine::Engine> m_lifecycle;
    std::optional<zengine::AppLifecycleState> m_testLifecycle;
    QHash<const ZidurezController *, SharedTimerShare *> m_all;
};

} // namespace zidurez
