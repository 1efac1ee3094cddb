#pragma once

#include "app/core/clock.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace zidurez {

// The debounce between a native editor's keystrokes and its caller: change notices are collected,
// and after a pause (or at the latest `maxWait` after the first unsaved change) the current HTML is
// read, compared with what was last handed over and handed over only when it differs. `onPending`
// hears true when unsaved changes begin and false after each flush of them.
class NativeSaveScheduler {
public:
    using Read = std::function<QString()>;
    using Save = std::function<void(const QString &html)>;
    using OnPending = std::function<void(bool pending)>;

    static constexpr Duration kIdle = std::chrono::milliseconds(400);
    static constexpr Duration kMaxWait = std::chrono::milliseconds(1500);

    // `lastSaved` is the baseline: the canonical HTML of the content as loaded.
    NativeSaveScheduler(Clock &clock, Read read, Save save, OnPending onPending, QString lastSaved,
                        Duration idle = kIdle, Duration maxWait = kMaxWait);
    ~NativeSaveScheduler();

    void notifyChange();
    // Hands over now; true when changes were pending (whether or not their text differed).
    QCoro::Task<bool> flush();
    // The synchronous body of flush().
    bool flushNow();
    // Flushes once more, then ignores everything.
    void dispose();

    bool pending() const { return m_pending; }
    bool disposed() const { return m_disposed; }
    const QString &lastSaved() const { return m_lastSaved; }

private:
    void cancelTimers();

    Clock &m_clock;
    Read m_read;
    Save m_save;
    OnPending m_onPending;
    Duration m_idle;
    Duration m_maxWait;
    QString m_lastSaved;
    bool m_pending = false;
    bool m_disposed = false;
    std::unique_ptr<TimerHandle> m_idleTimer;
    std::unique_ptr<TimerHandle> m_maxTimer;
};

} // namespace zidurez
