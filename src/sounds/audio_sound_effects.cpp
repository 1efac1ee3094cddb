// The audio back end of the timer's cues, in a module of its own: Qt's sound effects and their
// audio libraries are loaded only when the first cue is needed.

#include "app/platform/sound_effects.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>

namespace zidurez {
namespace {

class QtSoundEffect final : public SoundEffect {
public:
    explicit QtSoundEffect(const QUrl &source) : m_effect(new QSoundEffect) { m_effect->setSource(source); }
    // Left to the event loop: the effect may still have its own loading under way.
    ~QtSoundEffect() override { m_effect->deleteLater(); }

    bool failed() const override { return m_effect->status() == QSoundEffect::Error; }
    void play(float volume) override
    {
        m_effect->stop();
        m_effect->setVolume(volume);
        m_effect->play();
    }

private:
    QSoundEffect *m_effect;
};

class QtSoundEffects final : public SoundEffects {
public:
    bool hasOutput() const override { return !QMediaDevices::defaultAudioOutput().isNull(); }
    std::unique_ptr<SoundEffect> load(const QUrl &source) override { return std::make_unique<QtSoundEffect>(source); }
};

} // namespace
} // namespace zidurez

extern "C" Q_DECL_EXPORT zidurez::SoundEffects *zidurez_sound_effects() {
    static zidurez::QtSoundEffects effects;
    return &effects;
}
