#include "app/presentation/settings/language_settings.h"

#include "app/l10n/app_locale_prefs.h"
#include "app/l10n/localization.h"
#include "app/ui/mv_chip.h"
#include "app/ui/mv_wrap_layout.h"

#include <QCoreApplication>

namespace zidurez {

namespace {

constexpr AppLanguage kChoices[] = {AppLanguage::automatic, AppLanguage::spanish, AppLanguage::english};

} // namespace

LanguageSettingsCard::LanguageSettingsCard(AppLocalePrefs *prefs, Localization *localization, QWidget *parent)
    : SettingsBox(parent, 14, 8), m_prefs(prefs), m_localization(localization) {
    setObjectName(QStringLiteral("settings-language"));
    add(settingsBoxTitle(QCoreApplication::translate("LanguageSettings", "Language"),
                         QCoreApplication::translate("LanguageSettings", "Choose the app language. It is saved to your account and applies on all your devices."), this));
    auto *chips = new QWidget(this);
    auto *wrap = new MvWrapLayout(chips, 8, 8);
    QPointer<AppLocalePrefs> target(prefs);
    for (AppLanguage choice : kChoices) {
        const QString label = choice == AppLanguage::automatic ? QCoreApplication::translate("LanguageSettings", "Automatic")
                              : choice == AppLanguage::spanish  ? QStringLiteral("Español")
                                                                : QStringLiteral("English");
        auto *chip = new MvChip(label, chips);
        chip->setObjectName(QStringLiteral("settings-language-") + appLanguageName(choice));
        chip->setTone(MvTone::violet);
        chip->setOnTap([target, choice] {
            if (target) target->setLanguage(choice);
        });
        wrap->addWidget(chip);
        m_chips << chip;
    }
    add(chips);
    MvTextStyle noteStyle = MvText::small(QColor());
    noteStyle.size = 12;
    m_note = new SettingsText(QString(), noteStyle, SettingsInk::faint, 0, this);
    m_note->setObjectName(QStringLiteral("settings-language-note"));
    add(m_note);
    if (prefs) connect(prefs, &AppLocalePrefs::changed, this, &LanguageSettingsCard::refresh);
    if (localization) connect(localization, &Localization::changed, this, &LanguageSettingsCard::refresh);
    refresh();
}

void LanguageSettingsCard::refresh() {
    const AppLanguage current = m_prefs ? m_prefs->language() : AppLanguage::automatic;
    for (int i = 0; i < m_chips.size(); ++i) m_chips[i]->setSelected(kChoices[i] == current);
    const bool automatic = current == AppLanguage::automatic;
    m_note->setVisible(automatic);
    if (!automatic) return;
    // On the automatic choice the language in effect is the one the system's first language gives.
    const bool english = m_localization && m_localization->language() == Language::english;
    const QString name = english ? QStringLiteral("English") : QStringLiteral("Español");
    m_note->setTextIfChanged(QCoreApplication::translate("LanguageSettings", "Automatic uses the device language (%1). If it is neither Spanish nor English, the app is shown in Spanish.").arg(name));
}

} // namespace zidurez
