/*
 * Turns a list of phase ends into scheduled notifications with fixed ids, replacing the earlier
 * list. Each replaceAll records its plan as the latest, takes a new generation number and queues
 * applyPlan on a serial chain. applyPlan gives up when its number is no longer current, so
 * overlapping calls end with the newest plan. It collects the sound files first, because that can
 * suspend, and then cancels and schedules in one uninterrupted stretch.
 */
#include "app/platform/local_timer_notifications.h"

#include "app/core/serial_chain.h"
#include "app/platform/local_notifications.h"

#include <utility>

namespace zidurez {

namespace {

QCoro::Task<std::optional<QString>> cachedTimerSoundFile(TimerSound cue) { co_return timerSoundCacheFile(cue); }

} // namespace

// State shared with the plans under way: each coroutine holds its own reference, so a suspended
// plan can finish after the owner is gone.
struct LocalTimerNotifications::Core {
    std::shared_ptr<LocalNotifications> service;
    SoundFiles soundFiles;
    bool initialized = false;
    SerialChain chain;
    qint64 generation = 0;
    QList<TimerNotification> latest;
    bool withdrawMissed = false;

    void init() { initialized = true; }
};

LocalTimerNotifications::LocalTimerNotifications(std::shared_ptr<LocalNotifications> service, SoundFiles soundFiles)
    : m_core(std::make_shared<Core>()) {
    m_core->service = std::move(service);
    m_core->soundFiles = soundFiles ? std::move(soundFiles) : SoundFiles(cachedTimerSoundFile);
}

bool LocalTimerNotifications::initialized() const { return m_core->initialized; }

QCoro::Task<> LocalTimerNotifications::requestPermission() {
    m_core->init();
    co_return;
}

QCoro::Task<> LocalTimerNotifications::replaceAll(QList<TimerNotification> plan, bool withdrawMissed) {
    std::shared_ptr<Core> core = m_core;
    const qint64 generation = ++core->generation;
    core->latest = std::move(plan);
    // The wish is kept until a plan carries it out, so a later call with false does not cancel it.
    core->withdrawMissed = core->withdrawMissed || withdrawMissed;
    auto step = [core, generation] { return applyPlan(core, generation); };
    auto run = core->chain.run(step);
    try {
        co_await std::move(run);
    } catch (...) {
        // A failure of the desktop's service ends the plan silently.
    }
}

QCoro::Task<> LocalTimerNotifications::applyPlan(std::shared_ptr<Core> core, qint64 generation) {
    // A newer plan came while this one waited its turn: that one is applied in its own turn.
    if (generation != core->generation || !core->service) co_return;
    core->init();
    const QList<TimerNotification> plan = core->latest;
    QList<TimerNotificationDetails> details;
    for (qsizetype i = 0; i < plan.size() && i < kMaxScheduled; ++i) {
        TimerNotificationDetails d;
        if (const std::optional<TimerSound> sound = plan[i].sound) {
            d = timerNotificationDetails(timerSoundFile(*sound));
            auto file = core->soundFiles(*sound);
            d.soundPath = co_await std::move(file);
            // The wait for the file is where a newer plan can come in; stopping here leaves the
            // existing schedule untouched for that plan to replace.
            if (generation != core->generation) co_return;
        }
        details << d;
    }
    // From here on nothing waits, so no other plan can come between the cancelling and the
    // scheduling.
    const qint64 first = plan.isEmpty() ? 0 : plan.first().phaseIndex;
    // The flag is cleared only by the plan that gets this far. With a first phase of 5, ids 7300
    // to 7304 lose only their pending timers.
    if (std::exchange(core->withdrawMissed, false)) {
        for (qint64 i = 0; i < first && i <= kLastIndex; ++i) core->service->unschedule(kFirstId + int(i));
    }
    // With a first phase of 5 this withdraws 7305 to 7323, shown ones included. An empty plan
    // starts at 0 and so clears the whole range.
    for (qint64 i = first; i <= kLastIndex; ++i) core->service->cancel(kFirstId + int(i));
    // details has at most kMaxScheduled entries, so it bounds the loop and entries of a longer
    // plan beyond that are not scheduled.
    for (qsizetype i = 0; i < details.size(); ++i) {
        const TimerNotification &n = plan[i];
        core->service->schedule(kFirstId + int(n.phaseIndex), n.at.toUtc(), n.title, n.body, details[i]);
    }
}

} // namespace zidurez
