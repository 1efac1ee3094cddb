#pragma once

#include "app/ui/mv_motion.h"
#include "app/ui/mv_tokens.h"

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace zidurez {

class MvButton;
class MvEnvironment;

struct MvToastOptions {
    QString actionLabel;
    double bottomOffset = 0;
    std::optional<Duration> duration;
    std::optional<MvGlyph> icon;
    std::function<void()> onAction;
    // The overlay to show in, captured before an asynchronous step; else the context's (its window,
    // or the part of it the kit was installed on).
    QPointer<QWidget> overlay;
    std::optional<ZidurezPalette> palette;
    MvTone tone = MvTone::neutral;
    // Replaced by another toast before its time, it comes back for the rest of that time (at least
    // MvToast::returnAtLeast) once the slot is free again: for an action that must be offered whole.
    bool comesBack = false;
    // Told each time such a toast steps aside for another (false) and comes back (true), with the
    // time it has left.
    std::function<void(bool shown, Duration left)> onShownChanged;
};

// One short, self-dismissing message at the bottom of the window; at most one per engine.
class MvToast : public QWidget {
    Q_OBJECT
public:
    static constexpr Duration shortDuration = std::chrono::seconds(3);
    static constexpr Duration longDuration = std::chrono::seconds(8);
    // The least time a toast that stepped aside is shown again for.
    static constexpr Duration returnAtLeast = std::chrono::seconds(2);

    static void show(QWidget* context, const QString& message, MvToastOptions options = {});
    // The toast now shown in the engine of `context`, or null.
    static MvToast* current(const QWidget* context);

    ~MvToast() override;

    QString message() const { return m_message; }
    bool hasAction() const { return m_button != nullptr; }
    Duration duration() const { return m_duration; }
    // Stepped aside for another toast, waiting to come back.
    bool waiting() const { return m_waiting; }
    QRect boxRect() const;
    // The room around the box that its shadows paint into, inside the widget.
    static QMargins shadowRoom();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MvToast(QWidget* overlay, const QString& message, const MvToastOptions& options);
    void place();
    void pressed();
    // Takes the slot for `duration`: the toast goes when it runs out.
    void holdSlot(MvEnvironment& env, Duration duration);
    // Leaves the screen to come back later; false when it is not one that comes back, or its time is up.
    bool stepAside();
    // The latest toast waiting comes back, once nothing holds the slot.
    static void comeBack(MvEnvironment& env);

    QString m_message;
    ZidurezPalette m_palette;
    MvTone m_tone;
    std::optional<MvGlyph> m_icon;
    double m_bottomOffset;
    Duration m_duration{};
    std::function<void()> m_onAction;
    QPointer<MvEnvironment> m_env;
    bool m_comesBack = false;
    bool m_waiting = false;
    std::function<void(bool, Duration)> m_onShownChanged;
    // When the toast last came on screen, on the environment's monotonic clock.
    Duration m_shownAt{};
    MvButton* m_button = nullptr;
    class QLabel* m_label = nullptr;
    MvValueAnim m_enter;
};

} // namespace zidurez
