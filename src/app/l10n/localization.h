#pragma once

#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QTranslator;

namespace zidurez {

// The user's choice of interface language; stored and sent by name ("auto", "es", "en").
enum class LanguageChoice { automatic, spanish, english };

// The language the interface is shown in.
enum class Language { spanish, english };

// The language of one engine: the user's choice and the language in effect. The effective
// language is the choice, or on `automatic` the first of the system's preferred languages when
// that one is Spanish or English, else Spanish (only the first preferred language counts).
//
// Texts are written in English with tr() / QCoreApplication::translate(); apply() installs the
// Spanish catalogue for Spanish and removes it for English. Qt's translators are process-wide, so
// engines in one process show one language: the one applied last. Code that builds a message
// without a widget (the data layer, the controller) asks language() at the moment it makes it.
class Localization : public QObject {
    Q_OBJECT
public:
    // `systemLanguages` are the system's preferred languages in order (BCP 47 names such as
    // "en-GB"); by default the operating system's. Nothing is installed until apply().
    explicit Localization(QStringList systemLanguages = QLocale::system().uiLanguages(),
                          QObject *parent = nullptr);
    ~Localization() override;

    LanguageChoice choice() const { return m_choice; }
    // Sets the choice and applies the resulting language; notifies when the choice changed.
    void setChoice(LanguageChoice choice);
    // The system's preferred languages changed (for example on a locale change event).
    void setSystemLanguages(QStringList systemLanguages);

    Language language() const { return m_language; }
    bool isSpanish() const { return m_language == Language::spanish; }
    // "es" or "en".
    QString localeName() const;
    QLocale locale() const;

    // Makes tr() give the effective language: installs or removes the Spanish catalogue.
    // Returns false when the Spanish catalogue could not be loaded (texts then stay in English).
    bool apply();
    bool isApplied() const { return m_applied; }

    // The language of a list of preferred languages: the first entry decides; Spanish unless it
    // is English. Region and script are ignored ("en-GB" is English).
    static Language resolve(const QStringList &preferredLanguages);

    // The localisation widgets under `holder` (an engine's design environment) speak, for code that
    // reaches the holder from a widget but not the engine's context; null when none was attached.
    static void attach(QObject *holder, Localization *localization);
    static Localization *attachedTo(const QObject *holder);

    static QString choiceName(LanguageChoice choice);
    // The choice with that name; anything else reads as `automatic`.
    static LanguageChoice parseChoice(const QString &name);
    // How a choice is offered to the user. The two languages are named in their own language.
    static QString choiceLabel(LanguageChoice choice);

signals:
    void changed();

private:
    void notifyListeners() { emit changed(); }
    Language effectiveLanguage() const;

    LanguageChoice m_choice = LanguageChoice::automatic;
    QStringList m_systemLanguages;
    Language m_language = Language::spanish;
    std::unique_ptr<QTranslator> m_translator;
    bool m_installed = false;
    bool m_applied = false;
};

} // namespace zidurez
