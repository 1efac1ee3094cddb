/*
 * Shows left-handed mode as a toggle card kept in step with HandednessPrefs, and runs a callback
 * when the card is held down. The switch writes to the preferences, and their changed signal
 * brings the value back through refresh().
 */
#include "app/presentation/settings/handedness_settings.h"

#include "app/ui/handedness.h"
#include "app/ui/mv_environment.h"
#include "app/ui/mv_toggle.h"

#include <QCoreApplication>
#include <QMouseEvent>

namespace zidurez {

namespace {
constexpr Duration kHold = std::chrono::milliseconds(500);
}

HandednessSettingsCard::HandednessSettingsCard(HandednessPrefs *prefs, QWidget *parent)
    : SettingsToggleCard(QCoreApplication::translate("HandednessSettings", "Left-handed mode"),
                         QCoreApplication::translate("HandednessSettings", "Moves the floating buttons to the left side"), parent),
      m_prefs(prefs) {
    setObjectName(QStringLiteral("settings-left-handed"));
    toggle()->setObjectName(QStringLiteral("settings-left-handed-switch"));
    // Guarded, because the preferences may be null or destroyed before the switch is used; the
    // change is then dropped.
    QPointer<HandednessPrefs> target(prefs);
    toggle()->setOnChanged([target](bool value) {
        if (target) target->setLeftHanded(value);
    });
    if (prefs) connect(prefs, &HandednessPrefs::changed, this, &HandednessSettingsCard::refresh);
    refresh();
}

HandednessSettingsCard::~HandednessSettingsCard() = default;

// Without preferences the switch shows off.
void HandednessSettingsCard::refresh() { toggle()->setValue(m_prefs && m_prefs->leftHanded()); }

void HandednessSettingsCard::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        // Without an environment there is no clock, so holding does nothing.
        if (MvEnvironment *env = MvEnvironment::of(this)) {
            QPointer<HandednessSettingsCard> self(this);
            m_hold = env->clock().singleShot(kHold, [self] {
                // The card may be gone after the 500 ms, hence the check of self before its
                // callback is read.
                if (self && self->m_onLongPress) self->m_onLongPress();
            });
        }
    }
    SettingsToggleCard::mousePressEvent(event);
}

void HandednessSettingsCard::mouseReleaseEvent(QMouseEvent *event) {
    // Releasing any button resets the hold, before the base class handles the release.
    m_hold.reset();
    SettingsToggleCard::mouseReleaseEvent(event);
}

} // namespace zidurez
