#pragma once

#include "app/core/prefs_file.h"

#include <QObject>
#include <memory>

namespace zidurez {

// The shared timer's sounds on this device: "timer_sounds.json" in the application-support folder,
// {"enabled": bool, "volume": number, "tick": bool}. One per engine. A value set before the file was
// read wins over the file and is written as soon as the read ends; writes go one after another.
class TimerSoundPrefs : public QObject {
    Q_OBJECT
public:
    static constexpr const char *fileName = "timer_sounds.json";

    explicit TimerSoundPrefs(std::shared_ptr<PrefsFolder> folder, QObject *parent = nullptr);

    // The first call reads the file; every later call waits for that same read. Never fails.
    QCoro::Task<> load();
    bool loaded() const { return m_file.isLoaded(); }
    bool changedByUser() const { return m_file.hasChanged(); }

    bool enabled() const { return m_enabled; }
    double volume() const { return m_volume; }
    bool tick() const { return m_tick; }
    void setEnabled(bool value);
    // Not finite: ignored; else clamped to 0..1.
    void setVolume(double value);
    void setTick(bool value);

    // Completes when every save asked for so far has ended.
    QCoro::Task<> settled();

signals:
    void changed();

private:
    void apply(const Json &value);
    void noteChange();

    bool m_enabled = true;
    double m_volume = 0.7;
    bool m_tick = false;
    std::shared_ptr<PrefsFolder> m_folder;
    PrefsHolderFile m_file;
};

} // namespace zidurez
