#pragma once

#include "app/core/clock.h"
#include "app/core/prefs_file.h"
#include "app/core/shared_completion.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace zidurez {

// The file of first-run onboarding, "device_onboarding.json". Writes run one at a time and a read
// waits for the writes before it. When only the older "guided_tour.json" exists, onboarding counts
// as seen (the older file is neither read nor changed).
class FileDeviceOnboardingStore {
public:
    static constexpr const char *fileName = "device_onboarding.json";
    static constexpr const char *legacyFileName = "guided_tour.json";

    explicit FileDeviceOnboardingStore(std::shared_ptr<PrefsFolder> folder);

    // The stored object; none when there is no file, or when it cannot be read or holds no object.
    QCoro::Task<std::optional<Json>> read();
    // Never throws; failures leave the file as it was.
    QCoro::Task<> write(Json object);

private:
    std::shared_ptr<PrefsFolder> m_folder;
};

// Whether this device has seen the onboarding: {"seen", "firstTaskTitle" (carried over), "updatedAt"}.
// One per engine.
class DeviceOnboarding : public QObject {
    Q_OBJECT
public:
    DeviceOnboarding(std::shared_ptr<PrefsFolder> folder, Clock &clock, QObject *parent = nullptr);

    // Reads the store once; every caller waits for the same read.
    QCoro::Task<> load();
    bool isLoaded() const { return m_loaded; }
    bool seen() const { return m_seen; }
    std::optional<QString> firstTaskTitle() const { return m_firstTaskTitle; }

    // Marks onboarding seen (after the read) and writes it; nothing when it already was.
    QCoro::Task<> markSeen();

    // The stored form of the current values, written at `now`.
    Json toJson(const DateTime &now) const;

signals:
    void changed();

private:
    static QCoro::Task<> read(QPointer<DeviceOnboarding> self, SharedCompletion<void> done);
    static QCoro::Task<> markSeenAfterLoad(QPointer<DeviceOnboarding> self);
    void apply(const std::optional<Json> &stored);

    FileDeviceOnboardingStore m_store;
    Clock &m_clock;
    bool m_loaded = false;
    bool m_seen = false;
    std::optional<QString> m_firstTaskTitle;
    std::optional<SharedCompletion<void>> m_load;
};

} // namespace zidurez
