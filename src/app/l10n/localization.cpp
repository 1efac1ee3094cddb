#include "app/l10n/localization.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVariant>
#include <QTranslator>

#include <algorithm>

namespace zidurez {

namespace {
const QString kCatalogue = QStringLiteral(":/i18n/zidurez_es.qm");

// Qt's translators serve the whole process, and every engine of it (the main window's, each task
// window's) follows one language. So one copy of the Spanish catalogue is installed at a time,
// while the language applied last is Spanish, whichever engine applied it: an engine's own copy
// left installed would keep Spanish on screen after another engine switched to English. The
// holder hangs off the application object and goes with the last engine's localisation.
class SharedCatalogue : public QObject {
public:
    static SharedCatalogue *of(QCoreApplication *app) {
        if (SharedCatalogue *found = existing(app))
            return found;
        auto *made = new SharedCatalogue(app);
        made->setObjectName(QStringLiteral("zidurez-catalogue"));
        return made;
    }
    static SharedCatalogue *existing(QCoreApplication *app) {
        if (app)
            for (QObject *child : app->children())
                if (child->objectName() == u"zidurez-catalogue")
                    return static_cast<SharedCatalogue *>(child);
        return nullptr;
    }

    void join(QTranslator *copy) { m_copies.append(copy); }
    // Spanish: the installed copy stays, or `own` goes in; English: none stays.
    bool show(QTranslator *own, bool spanish) {
        if (!spanish) {
            if (m_installed)
                QCoreApplication::removeTranslator(m_installed);
            m_installed = nullptr;
            return true;
        }
        if (!m_installed && own && QCoreApplication::installTranslator(own))
            m_installed = own;
        return m_installed != nullptr;
    }
    void leave(QTranslator *copy) {
        m_copies.removeAll(copy);
        if (m_installed == copy) {
            QCoreApplication::removeTranslator(copy);
            m_installed = nullptr;
            // The language stays what was applied last: another engine's copy takes over.
            if (!m_copies.isEmpty() && QCoreApplication::installTranslator(m_copies.first()))
                m_installed = m_copies.first();
        }
        if (m_copies.isEmpty())
            delete this;
    }

private:
    explicit SharedCatalogue(QObject *parent) : QObject(parent) {}
    QList<QTranslator *> m_copies;
    QTranslator *m_installed = nullptr;
};
} // namespace

Localization::Localization(QStringList systemLanguages, QObject *parent)
    : QObject(parent), m_systemLanguages(std::move(systemLanguages)) {
    m_language = effectiveLanguage();
}

Localization::~Localization() {
    // m_installed: this engine's copy of the catalogue is one of the process's.
    if (m_installed)
        if (SharedCatalogue *catalogue = SharedCatalogue::existing(QCoreApplication::instance()))
            catalogue->leave(m_translator.get());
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

namespace {
constexpr const char *kAttachedProperty = "zidurezLocalization";
}

void Localization::attach(QObject *holder, Localization *localization) {
    if (holder) holder->setProperty(kAttachedProperty, QVariant::fromValue(QPointer<QObject>(localization)));
}

Localization *Localization::attachedTo(const QObject *holder) {
    if (!holder) return nullptr;
    return qobject_cast<Localization *>(holder->property(kAttachedProperty).value<QPointer<QObject>>().data());
}

QString Localization::localeName() const {
    return m_language == Language::spanish ? QStringLiteral("es") : QStringLiteral("en");
}

QLocale Localization::locale() const {
    return m_language == Language::spanish ? QLocale(QLocale::Spanish) : QLocale(QLocale::English);
}

bool Localization::apply() {
    m_applied = true;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return true;
    const bool spanish = m_language == Language::spanish;
    if (!m_translator) {
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(kCatalogue)) {
            // Without a catalogue of its own an engine can still take the others' Spanish away.
            if (SharedCatalogue *catalogue = SharedCatalogue::existing(app))
                catalogue->show(nullptr, spanish);
            return !spanish;
        }
        m_translator = std::move(translator);
    }
    SharedCatalogue *catalogue = SharedCatalogue::of(app);
    if (!m_installed) {
        catalogue->join(m_translator.get());
        m_installed = true;
    }
    return catalogue->show(m_translator.get(), spanish);
}

Language Localization::resolve(const QStringList &preferredLanguages) {
    if (preferredLanguages.isEmpty())
        return Language::spanish;
    const QString first = preferredLanguages.first().trimmed();
    // Runs at every start: a pattern would be compiled just to find one of two characters.
    const auto separator = std::find_if(first.cbegin(), first.cend(),
                                        [](QChar c) { return c == QLatin1Char('-') || c == QLatin1Char('_'); });
    const qsizetype cut = separator == first.cend() ? -1 : qsizetype(separator - first.cbegin());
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
