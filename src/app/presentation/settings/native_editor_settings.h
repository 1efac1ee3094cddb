#pragma once

// The native editor card of the General settings, and the engine's editor choice it switches.

#include "app/presentation/settings/settings_sections.h"

namespace zidurez {

class NativeEditorFlag;

class NativeEditorSettingsCard : public SettingsToggleCard {
    Q_OBJECT
public:
    explicit NativeEditorSettingsCard(NativeEditorFlag *flag, QWidget *parent = nullptr);
    void refresh();
    // The switch's action: the build's default is stored as no choice at all.
    void choose(bool enabled);

private:
    QPointer<NativeEditorFlag> m_flag;
};

} // namespace zidurez
