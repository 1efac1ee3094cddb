#pragma once

// What the timer's cues play through. The audio stack (its libraries and their set-up) is large
// and most sessions never play a cue, so it sits in a module of its own, "libzidurez_sounds.so",
// loaded the first time a cue is needed instead of with the application.

#include <QUrl>

#include <memory>

namespace zidurez {

// One loaded cue.
class SoundEffect {
public:
    virtual ~SoundEffect() = default;
    // The source could not be loaded or decoded; it will not play.
    virtual bool failed() const = 0;
    // Plays from the beginning at `volume` (0..1); a cue still playing starts over.
    virtual void play(float volume) = 0;
};

class SoundEffects {
public:
    virtual ~SoundEffects() = default;
    // Whether the system has an audio output at all.
    virtual bool hasOutput() const = 0;
    // A cue over `source`, loading in the background; it plays once loaded.
    virtual std::unique_ptr<SoundEffect> load(const QUrl &source) = 0;
};

// The module's entry point ("zidurez_sound_effects"): the one back end of the process.
using SoundEffectsEntry = SoundEffects *(*)();

// The back end, the module loaded on first use; null when the module cannot be loaded.
SoundEffects *loadedSoundEffects();

} // namespace zidurez
