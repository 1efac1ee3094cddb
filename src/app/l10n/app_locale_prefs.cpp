/*
 * Keeps the language choice, its upload mark and the stored file in step. The file holder calls
 * back into apply for what it read and into toJson for what it writes. Setters return early when
 * nothing would change; otherwise they update the fields, then signal and note the change for the
 * file as each case needs.
 */
#include "app/l10n/app_locale_prefs.h"

namespace zidurez {

QString appLanguageName(AppLanguage language) { return Localization::choiceName(language); }

AppLanguage parseAppLanguage(const Json &value) {
    if (!value.is_string())
        return AppLanguage::automatic;
    return Localization::parseChoice(jsonString(value));
}

AppLocalePrefs::AppLocalePrefs(std::shared_ptr<PrefsFolder> folder, QObject *parent)
    : QObject(parent),
      m_file(this, std::move(folder), QString::fromLatin1(fileName), PrefsHolderFile::Kind::tracksChanges,
             [this](const Json &value) { apply(value); }, [this] { return toJson(); }) {}

QCoro::Task<> AppLocalePrefs::load() { return m_file.load(); }

void AppLocalePrefs::apply(const Json &value) {
    if (!value.is_object())
        return;
    // A missing "language" is passed on as null, which reads as automatic.
    m_language = parseAppLanguage(value.contains("language") ? value.at("language") : Json());
    const auto pending = value.find("pendingUpload");
    m_pendingUpload = pending != value.end() && pending->is_boolean() && pending->get<bool>();
    notifyListeners();
}

Json AppLocalePrefs::toJson() const {
    Json out = Json::object();
    out["language"] = appLanguageName(m_language);
    if (m_pendingUpload)
        out["pendingUpload"] = true;
    return out;
}

std::optional<QLocale> AppLocalePrefs::locale() const {
    if (m_language == AppLanguage::automatic)
        return std::nullopt;
    return QLocale(appLanguageName(m_language));
}

void AppLocalePrefs::setLanguage(AppLanguage language) {
    if (language == m_language)
        return;
    // Both fields are set before the signal, so a listener sees the new language together with its
    // upload mark.
    m_language = language;
    m_pendingUpload = true;
    notifyListeners();
    m_file.noteChange();
}

void AppLocalePrefs::applyFromAccount(AppLanguage language) {
    if (m_pendingUpload || language == m_language)
        return;
    m_language = language;
    notifyListeners();
    m_file.noteChange();
}

// If "es" is being uploaded and the user switches to "en", the late acceptance of "es" leaves "en"
// pending.
void AppLocalePrefs::markUploaded(AppLanguage language) {
    if (!m_pendingUpload || language != m_language)
        return;
    m_pendingUpload = false;
    m_file.noteChange();
}

void AppLocalePrefs::mirror(AppLanguage language) {
    if (language == m_language)
        return;
    m_language = language;
    notifyListeners();
}

void followLanguageChoice(AppLocalePrefs &prefs, Localization &localization) {
    // Applied once by hand, as the signal reports only later changes.
    localization.setChoice(prefs.language());
    // With the localisation as context object, the connection ends when it is destroyed, so the
    // raw pointer is not used afterwards.
    QObject::connect(&prefs, &AppLocalePrefs::changed, &localization,
                     [p = QPointer<AppLocalePrefs>(&prefs), l = &localization] {
                         if (p)
                             l->setChoice(p->language());
                     });
}

} // namespace zidurez
