#include "app/l10n/localization.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTranslator>

namespace zidurez {

namespace {
const QString kCatalogue = QStringLiteral(":/i18n/zidurez_es.qm");
}

Localization::Localization(QStringList systemLanguages, QObject *parent)
    : QObject(parent), m_systemLanguages(std::move(systemLanguages)) {
    m_language = effectiveLanguage();
}

Localization::~Localization() {
    if (m_installed && QCoreApplication::instance())
        QCoreApplication::removeTranslator(m_translator.get());
}

void Localization::setChoice(LanguageChoice choice) {
    if (choice == m_choice)
        return;
    m_choice = choice;
    m_language = effectiveLanguage();
    if (m_applied)
        apply();
    notifyListeners();
}

void Localization::setSystemLanguages(QStringList systemLanguages) {
    m_systemLanguages = std::move(systemLanguages);
    const Language language = effectiveLanguage();
    if (language == m_language)
        return;
    m_language = language;
    if (m_applied)
        apply();
    notifyListeners();
}

Language Localization::effectiveLanguage() const {
    switch (m_choice) {
    case LanguageChoice::spanish:
        return Language::spanish;
    case LanguageChoice::english:
        return Language::english;
    case LanguageChoice::automatic:
        break;
    }
    return resolve(m_systemLanguages);
}

QString Localization::localeName() const {
    return m_language == Language::spanish ? QStringLiteral("es") : QStringLiteral("en");
}

QLocale Localization::locale() const {
    return m_language == Language::spanish ? QLocale(QLocale::Spanish) : QLocale(QLocale::English);
}

bool Localization::apply() {
    m_applied = true;
    if (!QCoreApplication::instance())
        return true;
    if (m_language == Language::english) {
        if (m_installed)
            QCoreApplication::removeTranslator(m_translator.get());
        m_installed = false;
        return true;
    }
    if (m_installed)
        return true;
    if (!m_translator) {
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(kCatalogue))
            return false;
        m_translator = std::move(translator);
    }
    m_installed = QCoreApplication::installTranslator(m_translator.get());
    return m_installed;
}

Language Localization::resolve(const QStringList &preferredLanguages) {
    if (preferredLanguages.isEmpty())
        return Language::spanish;
    const QString first = preferredLanguages.first().trimmed();
    const qsizetype cut = first.indexOf(QRegularExpression(QStringLiteral("[-_]")));
    const QString code = (cut < 0 ? first : first.left(cut)).toLower();
    return code == QLatin1String("en") ? Language::english : Language::spanish;
}

QString Localization::choiceName(LanguageChoice choice) {
    switch (choice) {
    case LanguageChoice::spanish:
        return QStringLiteral("es");
    case LanguageChoice::english:
        return QStringLiteral("en");
    case LanguageChoice::automatic:
        break;
    }
    return QStringLiteral("auto");
}

LanguageChoice Localization::parseChoice(const QString &name) {
    if (name == QLatin1String("es"))
        return LanguageChoice::spanish;
    if (name == QLatin1String("en"))
        return LanguageChoice::english;
    return LanguageChoice::automatic;
}

QString Localization::choiceLabel(LanguageChoice choice) {
    switch (choice) {
    case LanguageChoice::spanish:
        return QStringLiteral("Español");
    case LanguageChoice::english:
        return QStringLiteral("English");
    case LanguageChoice::automatic:
        break;
    }
    return tr("Automatic");
}

} // namespace zidurez
