#pragma once

#include "app/ui/mv_motion.h"
#include "app/ui/mv_tokens.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace zidurez {

class MvButton;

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
};

// One short, self-dismissing message at the bottom of the window; at most one per engine.
class MvToast : public QWidget {
    Q_OBJECT
public:
    static constexpr Duration shortDuration = std::chrono::seconds(3);
    static constexpr Duration longDuration = std::chrono::seconds(8);

    static void show(QWidget* context, const QString& message, MvToastOptions options = {});
    // The toast now shown in the engine of `context`, or null.
    static MvToast* current(const QWidget* context);

    QString message() const { return m_message; }
    bool hasAction() const { return m_button != nullptr; }
    Duration duration() const { return m_duration; }
    QRect boxRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MvToast(QWidget* overlay, const QString& message, const MvToastOptions& options);
    void place();
    void pressed();

    QString m_message;
    ZidurezPalette m_palette;
    MvTone m_tone;
    std::optional<MvGlyph> m_icon;
    double m_bottomOffset;
    Duration m_duration{};
    std::function<void()> m_onAction;
    MvButton* m_button = nullptr;
    class QLabel* m_label = nullptr;
    MvValueAnim m_enter;
};

} // namespace zidurez
