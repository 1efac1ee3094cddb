/*
 * Holds three sound settings in memory and mirrors them to a JSON file through m_file. Setters
 * drop values that change nothing, then request a save and emit changed(). Values from the file
 * arrive through apply(), which emits the signal but requests no save, so loading alone is not
 * recorded as a change.
 */
#include "app/state/timers/timer_sound_prefs.h"

#include <algorithm>
#include <cmath>

namespace zidurez {

// m_folder is declared before m_file, so it takes its copy before the pointer is moved away. The
// second callback reads the members when called, so a save carries the values of that moment.
TimerSoundPrefs::TimerSoundPrefs(std::shared_ptr<PrefsFolder> folder, QObject *parent)
    : QObject(parent), m_folder(folder),
      m_file(this, std::move(folder), QString::fromLatin1(fileName), PrefsHolderFile::Kind::tracksChanges,
             [this](const Json &value) { apply(value); },
             [this] { return Json{{"enabled", m_enabled}, {"volume", m_volume}, {"tick", m_tick}}; }) {}

QCoro::Task<> TimerSoundPrefs::load() { return m_file.load(); }

void TimerSoundPrefs::apply(const Json &value) {
    if (!value.is_object()) return;
    bool any = false;
    // Only values of the right type count: a "volume" of "0.5" (text) keeps the current volume.
    if (auto it = value.find("enabled"); it != value.end() && it->is_boolean() && it->get<bool>() != m_enabled) {
        m_enabled = it->get<bool>();
        any = true;
    }
    if (auto it = value.find("tick"); it != value.end() && it->is_boolean() && it->get<bool>() != m_tick) {
        m_tick = it->get<bool>();
        any = true;
    }
    if (auto it = value.find("volume"); it != value.end() && it->is_number()) {
        const double v = it->get<double>();
        // Clamping comes before the comparison: a stored volume of 3 becomes 1.0 and counts as no
        // change if the volume is already 1.0.
        if (std::isfinite(v) && std::clamp(v, 0.0, 1.0) != m_volume) {
            m_volume = std::clamp(v, 0.0, 1.0);
            any = true;
        }
    }
    // One signal covers all three values, after they are all in place.
    if (any) emit changed();
}

void TimerSoundPrefs::noteChange() {
    m_file.noteChange();
    emit changed();
}

void TimerSoundPrefs::setEnabled(bool value) {
    if (value == m_enabled) return;
    m_enabled = value;
    noteChange();
}

void TimerSoundPrefs::setVolume(double value) {
    // This must precede the clamp, which would let NaN through. A finite 1.4 becomes 1.0.
    if (!std::isfinite(value)) return;
    const double v = std::clamp(value, 0.0, 1.0);
    if (v == m_volume) return;
    m_volume = v;
    noteChange();
}

void TimerSoundPrefs::setTick(bool value) {
    if (value == m_tick) return;
    m_tick = value;
    noteChange();
}

QCoro::Task<> TimerSoundPrefs::settled() {
    auto chain = m_folder->writeChain(QString::fromLatin1(fileName)).settled();
    co_await std::move(chain);
}

} // namespace zidurez
