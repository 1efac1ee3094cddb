#pragma once

// The language card of the General settings: automatic, Spanish or English.

#include "app/presentation/settings/settings_sections.h"

#include <QList>

namespace zidurez {

class AppLocalePrefs;
class Localization;
class MvChip;

class LanguageSettingsCard : public SettingsBox {
    Q_OBJECT
public:
    LanguageSettingsCard(AppLocalePrefs *prefs, Localization *localization, QWidget *parent = nullptr);
    void refresh();

private:
    QPointer<AppLocalePrefs> m_prefs;
    QPointer<Localization> m_localization;
    QList<MvChip *> m_chips;
    SettingsText *m_note;
};

} // namespace zidurez
