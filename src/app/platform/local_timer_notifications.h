#pragma once

// The phase-end notifications of the shared timer: one scheduled desktop notification per phase
// still ahead of a running pomodoro run, ids 7300 + phase.

#include "app/core/date_time.h"
#include "app/platform/timer_sound_player.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zidurez {

class LocalNotifications;

struct TimerNotification {
    qint64 phaseIndex = 0;
    QString title;
    QString body;
    // The device-clock instant of the phase end.
    DateTime at;
    std::optional<TimerSound> sound;
};

class LocalTimerNotifications {
public:
    static constexpr int kFirstId = 7300;
    static constexpr int kLastIndex = 23;
    static constexpr int kMaxScheduled = 24;

    // The readable file of a cue for the desktop's service (none: the notification plays no file).
    using SoundFiles = std::function<QCoro::Task<std::optional<QString>>(TimerSound)>;

    // `service` must outlive the plans under way. Without `soundFiles` the cues are copied from the
    // resources into the cache folder.
    explicit LocalTimerNotifications(std::shared_ptr<LocalNotifications> service, SoundFiles soundFiles = {});

    // Replaces the scheduled plan: cancels ids 7300 + first phase … 7323 and schedules the list.
    // With `withdrawMissed` the ids of the phases before the first one lose what still waits for its
    // time (phases that ended while the device slept), while the ones already shown stay.
    // Calls may overlap; they apply one after another and only the latest plan is applied, so an
    // older plan never lands after a newer one (a withdrawal asked for by a skipped plan is still
    // made). Never fails.
    QCoro::Task<> replaceAll(QList<TimerNotification> plan, bool withdrawMissed = false);
    // The desktop asks no permission of its own: this only prepares the service. Never fails.
    QCoro::Task<> requestPermission();

    bool initialized() const;

private:
    struct Core;
    static QCoro::Task<> applyPlan(std::shared_ptr<Core> core, qint64 generation);
    std::shared_ptr<Core> m_core;
};

} // namespace zidurez
