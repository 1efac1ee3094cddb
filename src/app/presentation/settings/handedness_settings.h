#pragma once

// The left-handed mode card of the General settings: a switch over the engine's handedness.

#include "app/presentation/settings/settings_sections.h"

#include <functional>
#include <memory>

namespace zidurez {

class HandednessPrefs;
class TimerHandle;

class HandednessSettingsCard : public SettingsToggleCard {
    Q_OBJECT
public:
    explicit HandednessSettingsCard(HandednessPrefs *prefs, QWidget *parent = nullptr);
    ~HandednessSettingsCard() override;
    // Called when the card is held down for a while.
    void setOnLongPress(std::function<void()> onLongPress) { m_onLongPress = std::move(onLongPress); }
    void refresh();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointer<HandednessPrefs> m_prefs;
    std::function<void()> m_onLongPress;
    std::unique_ptr<TimerHandle> m_hold;
};

} // namespace zidurez
