#pragma once

#include "app/core/json.h"
#include "app/data/workspace_store.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zidurez {

class SharedTimerController;

// The device-local record of an account's shared timer, in the slot "shared-timer-local" of the
// account's encrypted store. Store failures reach the caller.
class WorkspaceSharedTimerStore {
public:
    static constexpr const char *kSlot = "shared-timer-local";

    WorkspaceSharedTimerStore(std::shared_ptr<WorkspaceStore> store, WorkspaceScope scope);

    QCoro::Task<std::optional<Json>> read() const;
    QCoro::Task<> write(Json record) const;

private:
    std::shared_ptr<WorkspaceStore> m_store;
    WorkspaceScope m_scope;
};

// The place where the shared timer would be mirrored to a timer widget of the operating system on
// "zid.urazavuvuz.ezoduvi/timerWidget". The desktop has no such widget: the bridge is made
// switched off, installs no handler, follows no timer and sends nothing.
class TimerWidgetBridge {
public:
    static constexpr const char *kChannel = "zid.urazavuvuz.ezoduvi/timerWidget";

    TimerWidgetBridge() = default;

    void attach(SharedTimerController *sharedTimer, std::function<void()> onOpen,
                std::function<std::optional<QString>(const QString &)> taskTitle);
    void push();
    void dispose();

    bool enabled() const { return m_enabled; }
    bool attached() const { return m_attached; }
    bool disposed() const { return m_disposed; }

private:
    const bool m_enabled = false;
    bool m_attached = false;
    bool m_disposed = false;
};

} // namespace zidurez
