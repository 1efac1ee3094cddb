/*
 * Shows the native editor flag as a settings switch: a flip goes through choose to the flag, and
 * the flag's changed signal brings the switch back in line through refresh.
 */
#include "app/presentation/settings/native_editor_settings.h"

#include "app/core/detach.h"
#include "app/editor/native/editor_flag.h"
#include "app/ui/mv_toggle.h"

#include <QCoreApplication>

namespace zidurez {

NativeEditorSettingsCard::NativeEditorSettingsCard(NativeEditorFlag *flag, QWidget *parent)
    : SettingsToggleCard(QCoreApplication::translate("NativeEditorSettings", "Native editor (beta)"),
                         QCoreApplication::translate("NativeEditorSettings",
                                                     "Faster editor without a WebView. Turn it off to go back to the previous one."),
                         parent),
      m_flag(flag) {
    setObjectName(QStringLiteral("settings-native-editor"));
    toggle()->setObjectName(QStringLiteral("settings-native-editor-switch"));
    QPointer<NativeEditorSettingsCard> self(this);
    toggle()->setOnChanged([self](bool value) {
        if (self) self->choose(value);
    });
    if (flag) connect(flag, &NativeEditorFlag::changed, this, &NativeEditorSettingsCard::refresh);
    refresh();
}

// Without a flag the switch shows off, and choose ignores flips.
void NativeEditorSettingsCard::refresh() { toggle()->setValue(m_flag && m_flag->enabled()); }

void NativeEditorSettingsCard::choose(bool enabled) {
    if (!m_flag) return;
    std::optional<bool> stored;
    // With a build default of true, switching on passes an empty optional and switching off passes
    // false.
    if (enabled != m_flag->buildDefault()) stored = enabled;
    detach(m_flag->set(stored));
}

} // namespace zidurez
