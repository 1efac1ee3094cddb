#pragma once

#include "app/core/prefs_file.h"
#include "app/l10n/localization.h"

#include <QLocale>
#include <QObject>

#include <memory>
#include <optional>

namespace zidurez {

// The user's choice of interface language, as the device preference and the account store it.
using AppLanguage = LanguageChoice;

// "auto", "es" or "en".
QString appLanguageName(AppLanguage language);
// The choice named by a JSON value; anything but one of the three names reads as automatic.
AppLanguage parseAppLanguage(const Json &value);

// The device's language choice, in "app_locale.json": {"language": name} plus "pendingUpload": true
// while the account has not yet accepted a choice made on this device. One per engine.
class AppLocalePrefs : public QObject {
    Q_OBJECT
public:
    static constexpr const char *fileName = "app_locale.json";

    explicit AppLocalePrefs(std::shared_ptr<PrefsFolder> folder, QObject *parent = nullptr);

    // Reads the file once; every caller waits for the same read. A choice made before the read
    // ended wins over the file and is written as soon as the read is done.
    QCoro::Task<> load();
    bool isLoaded() const { return m_file.isLoaded(); }

    AppLanguage language() const { return m_language; }
    bool pendingUpload() const { return m_pendingUpload; }
    // None for the automatic choice (the system decides), else the chosen language.
    std::optional<QLocale> locale() const;

    // A choice made on this device: kept, marked for upload to the account and written.
    void setLanguage(AppLanguage language);
    // The account's choice; ignored while a choice of this device waits to be uploaded.
    void applyFromAccount(AppLanguage language);
    // The account accepted `language`; ignored unless it is still the pending choice.
    void markUploaded(AppLanguage language);
    // A task window follows the main window's language: nothing is written or uploaded.
    void mirror(AppLanguage language);

    // The stored form of the current values.
    Json toJson() const;

signals:
    void changed();

private:
    void notifyListeners() { emit changed(); }
    void apply(const Json &value);

    AppLanguage m_language = AppLanguage::automatic;
    bool m_pendingUpload = false;
    PrefsHolderFile m_file;
};

// Keeps an engine's localisation on the device's choice from now on.
void followLanguageChoice(AppLocalePrefs &prefs, Localization &localization);

} // namespace zidurez
