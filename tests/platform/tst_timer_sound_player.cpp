/*
 * Drives AudioTimerSoundPlayer against a fake sound back end and checks when cues are loaded, at
 * which volume they play and what reaches the log. The player gets the fake by pointer, and the
 * effects the fake hands out write their plays back into it, so a test waits for the player's task
 * and then reads the fake's lists. The first test goes to the real audio module instead and needs
 * a process where that library isn't loaded yet.
 */
#include "app/platform/sound_effects.h"
#include "app/platform/timer_sound_player.h"
#include "support/task_result.h"

#include <QtTest>

#include <dlfcn.h>

using namespace zidurez;
using zidurez::test::waitResult;

namespace {

struct Played {
    QString source;
    float volume;
};

// A back end that records what it is asked and fails the sources it is told to.
class FakeEffects final : public SoundEffects {
public:
    bool output = true;
    // Looked up by source on each failed() call, so filling or clearing the set also changes
    // effects already handed out.
    QSet<QString> failing;
    QStringList loaded;
    QList<Played> played;

    bool hasOutput() const override { return output; }
    std::unique_ptr<SoundEffect> load(const QUrl &source) override
    {
        // Recorded for failing sources too: a cue that fails still counts as one load.
        loaded << source.toString();
        return std::make_unique<Effect>(this, source.toString());
    }

private:
    class Effect final : public SoundEffect {
    public:
        // Holds a plain pointer to the fake, which has to outlive its effects. The tests declare
        // the fake before the player, so the player is destroyed first.
        Effect(FakeEffects *owner, QString source) : m_owner(owner), m_source(std::move(source)) {}
        bool failed() const override { return m_owner->failing.contains(m_source); }
        void play(float volume) override { m_owner->played.append({m_source, volume}); }

    private:
        FakeEffects *m_owner;
        QString m_source;
    };
};

const QString kStart = QStringLiteral("qrc:/sounds/zidurez_timer_start.wav");

} // namespace

class TestTimerSoundPlayer : public QObject {
    Q_OBJECT

private slots:
    // The audio libraries come with the module, when the first cue needs them, not with the
    // application.
    void theAudioModuleLoadsOnlyWhenAsked()
    {
        // RTLD_NOLOAD loads nothing and gives a handle only for a library already in the process.
        // This check must come before the first loadedSoundEffects().
        QVERIFY(!dlopen("libQt6Multimedia.so.6", RTLD_LAZY | RTLD_NOLOAD));
        QVERIFY(loadedSoundEffects());
        QCOMPARE(loadedSoundEffects(), loadedSoundEffects());
    }

    void cuesLoadOnceAndPlayAtTheirVolume()
    {
        FakeEffects effects;
        AudioTimerSoundPlayer player(nullptr, &effects);
        waitResult(player.play(TimerSound::sessionStart, 0.5));
        // Volumes are clamped to 0..1: 3.0 arrives as 1.0 and -1.0 as 0.0, while 0.5 passes
        // unchanged.
        waitResult(player.play(TimerSound::sessionStart, 3.0));
        waitResult(player.play(TimerSound::sessionStart, -1.0));
        QCOMPARE(effects.loaded, QStringList{kStart});
        QCOMPARE(effects.played.size(), 3);
        QCOMPARE(effects.played[0].volume, 0.5f);
        QCOMPARE(effects.played[1].volume, 1.0f);
        QCOMPARE(effects.played[2].volume, 0.0f);

        waitResult(player.preload());
        // Preloading skips the cue that play() already loaded; loading it twice would make
        // effects.loaded one longer than the list of sounds.
        QCOMPARE(player.loadedCount(), int(allTimerSounds().size()));
        QCOMPARE(effects.loaded.size(), int(allTimerSounds().size()));
    }

    // A cue that failed is dropped, said in the log, and made again at its next use.
    void aFailedCueIsMadeAgain()
    {
        FakeEffects effects;
        QStringList lines;
        AudioTimerSoundPlayer player(nullptr, &effects);
        player.setLog([&lines](const QString &line) { lines << line; });
        effects.failing << kStart;
        waitResult(player.play(TimerSound::sessionStart, 1.0));
        QVERIFY(effects.played.isEmpty());
        QCOMPARE(player.loadedCount(), 0);
        QCOMPARE(lines, QStringList{QStringLiteral("TimerSounds: no se pudo reproducir zidurez_timer_start: error")});

        effects.failing.clear();
        waitResult(player.play(TimerSound::sessionStart, 1.0));
        // Two loads of the same source: the failed one and its replacement.
        QCOMPARE(effects.loaded.size(), 2);
        QCOMPARE(effects.played.size(), 1);
    }

    // Without an audio output nothing is loaded, and the log says so once.
    void withoutOutputNothingLoads()
    {
        FakeEffects effects;
        effects.output = false;
        QStringList lines;
        AudioTimerSoundPlayer player(nullptr, &effects);
        player.setLog([&lines](const QString &line) { lines << line; });
        waitResult(player.preload());
        waitResult(player.play(TimerSound::tick, 1.0));
        QVERIFY(effects.loaded.isEmpty());
        // Both preload() and play() met the missing output, yet one line is logged.
        QCOMPARE(lines, QStringList{QStringLiteral("TimerSounds: no hay salida de audio")});
    }
};

QTEST_MAIN(TestTimerSoundPlayer)
#include "tst_timer_sound_player.moc"
