/*
 * Checks how the interface language is settled between Spanish and English, and how its
 * translations reach the whole process. On the automatic choice the first preferred language of
 * the system decides, with Spanish for whatever is not English; an explicit choice takes
 * precedence. A change of the resulting language is announced through changed(). The catalogue is
 * installed in the one application object by apply(), so the tests share that state and rely on
 * their Localization objects leaving scope to remove it.
 */
#include "app/l10n/localization.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QtTest>

using namespace zidurez;

namespace {
// Asks the translators of the process, not one Localization. With no translation installed Qt
// returns the source text, so "Automatic" can mean English or nothing installed. The context must
// match the one in the catalogue.
QString automaticLabel() { return QCoreApplication::translate("zidurez::Localization", "Automatic"); }
} // namespace

class TestLocalization : public QObject {
    Q_OBJECT
private slots:
    void resolvesTheFirstPreferredLanguage_data();
    void resolvesTheFirstPreferredLanguage();
    void choiceNames_data();
    void choiceNames();
    void switchesTheInterfaceLanguage();
    void automaticFollowsTheSystem();
    void enginesShareOneCatalogue();
};

// The column says whether English is expected; false stands for Spanish, which is also the result
// for an empty list.
void TestLocalization::resolvesTheFirstPreferredLanguage_data() {
    QTest::addColumn<QStringList>("preferred");
    QTest::addColumn<bool>("english");
    QTest::newRow("none") << QStringList() << false;
    QTest::newRow("english") << QStringList{"en"} << true;
    QTest::newRow("british english") << QStringList{"en-GB", "es"} << true;
    QTest::newRow("underscore, upper case") << QStringList{"EN_us"} << true;
    QTest::newRow("mexican spanish") << QStringList{"es-MX", "en"} << false;
    // The first entry alone decides. French is not available, but the English after it is not
    // tried, and the result is Spanish.
    QTest::newRow("french first, english second") << QStringList{"fr-FR", "en-US"} << false;
    QTest::newRow("german only") << QStringList{"de"} << false;
    // Subtags after the language, here a script and a region, do not affect the result.
    QTest::newRow("script subtag") << QStringList{"en-Latn-US"} << true;
}

void TestLocalization::resolvesTheFirstPreferredLanguage() {
    QFETCH(QStringList, preferred);
    QFETCH(bool, english);
    QCOMPARE(Localization::resolve(preferred) == Language::english, english);
    // The constructor must reach the same answer as resolve(), and it does so without apply().
    Localization l10n(preferred);
    QCOMPARE(l10n.choice(), LanguageChoice::automatic);
    QCOMPARE(l10n.localeName(), english ? QStringLiteral("en") : QStringLiteral("es"));
    QCOMPARE(l10n.locale().language(), english ? QLocale::English : QLocale::Spanish);
}

// "canonical" marks the names that choiceName() writes. The others are accepted when read but fall
// back to automatic.
void TestLocalization::choiceNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("canonical");
    QTest::newRow("auto") << "auto" << int(LanguageChoice::automatic) << true;
    QTest::newRow("es") << "es" << int(LanguageChoice::spanish) << true;
    QTest::newRow("en") << "en" << int(LanguageChoice::english) << true;
    // Choice names are case-sensitive, unlike the language tags above, where "EN_us" counts as
    // English.
    QTest::newRow("upper case") << "EN" << int(LanguageChoice::automatic) << false;
    QTest::newRow("empty") << "" << int(LanguageChoice::automatic) << false;
    QTest::newRow("other") << "fr" << int(LanguageChoice::automatic) << false;
}

void TestLocalization::choiceNames() {
    QFETCH(QString, name);
    QFETCH(int, choice);
    QFETCH(bool, canonical);
    QCOMPARE(int(Localization::parseChoice(name)), choice);
    // The way back is checked just for canonical names: "EN" is read as automatic, whose name is
    // "auto", so it could not return.
    if (canonical)
        QCOMPARE(Localization::choiceName(LanguageChoice(choice)), name);
}

void TestLocalization::switchesTheInterfaceLanguage() {
    QCOMPARE(automaticLabel(), QStringLiteral("Automatic"));
    {
        // French resolves to Spanish, which makes the effect of apply() visible against the
        // English source text.
        Localization l10n(QStringList{"fr"});
        QSignalSpy changed(&l10n, &Localization::changed);
        QVERIFY(l10n.apply());
        QVERIFY(l10n.isSpanish());
        QCOMPARE(automaticLabel(), QStringLiteral("Automático"));
        QCOMPARE(Localization::choiceLabel(LanguageChoice::automatic), QStringLiteral("Automático"));
        QCOMPARE(Localization::choiceLabel(LanguageChoice::spanish), QStringLiteral("Español"));

        l10n.setChoice(LanguageChoice::english);
        // The spy was there before apply(), yet the count is 1: applying does not notify, changing
        // the language does.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(l10n.language(), Language::english);
        QCOMPARE(automaticLabel(), QStringLiteral("Automatic"));
        QCOMPARE(Localization::choiceLabel(LanguageChoice::english), QStringLiteral("English"));

        l10n.setChoice(LanguageChoice::english);
        // Choosing the same language again is no change, so listeners are not called twice.
        QCOMPARE(changed.count(), 1);

        l10n.setChoice(LanguageChoice::spanish);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(automaticLabel(), QStringLiteral("Automático"));
    }
    // Dropping the engine's localisation takes its catalogue out again.
    QCOMPARE(automaticLabel(), QStringLiteral("Automatic"));

    // Before apply() nothing is installed, but the language is already known to the data layer.
    Localization pending(QStringList{"es"});
    QVERIFY(pending.isSpanish());
    QVERIFY(!pending.isApplied());
    QCOMPARE(automaticLabel(), QStringLiteral("Automatic"));
}

void TestLocalization::automaticFollowsTheSystem() {
    Localization l10n(QStringList{"es-ES"});
    l10n.apply();
    QSignalSpy changed(&l10n, &Localization::changed);
    l10n.setSystemLanguages({"en-US"});
    QCOMPARE(changed.count(), 1);
    QCOMPARE(l10n.language(), Language::english);
    QCOMPARE(automaticLabel(), QStringLiteral("Automatic"));
    l10n.setSystemLanguages({"en-GB"});
    // From "en-US" to "en-GB" the system list changes but the resulting language does not, so no
    // signal follows.
    QCOMPARE(changed.count(), 1);

    // An explicit choice wins over the system.
    l10n.setChoice(LanguageChoice::spanish);
    l10n.setSystemLanguages({"en"});
    QVERIFY(l10n.isSpanish());
    QCOMPARE(automaticLabel(), QStringLiteral("Automático"));
    // Back on automatic, the system's list counts again. It is the one set since, not the "es-ES"
    // of the constructor, and gives English.
    l10n.setChoice(LanguageChoice::automatic);
    QCOMPARE(l10n.language(), Language::english);
    QCOMPARE(automaticLabel(), QStringLiteral("Automatic"));
}

// A task window's engine follows the main window's language; the process shows the language applied
// last, whichever engine applied it, and a window that goes takes nothing of the other's with it.
void TestLocalization::enginesShareOneCatalogue() {
    // Both objects stand in one process, as two engines would, and write to the same translators.
    Localization main(QStringList{"es"});
    main.apply();
    {
        Localization taskWindow(QStringList{"es"});
        taskWindow.apply();
        QCOMPARE(automaticLabel(), QStringLiteral("Automático"));
        // The main window switches first: English at once, before the task window has followed.
        main.setChoice(LanguageChoice::english);
        QCOMPARE(automaticLabel(), QStringLiteral("Automatic"));
        taskWindow.setChoice(LanguageChoice::english);
        // The main window is now the last to apply. The task window's own last language was
        // English, so when it goes at the end of the block, its removal must not uncover or
        // disturb the Spanish.
        main.setChoice(LanguageChoice::spanish);
        QCOMPARE(automaticLabel(), QStringLiteral("Automático"));
    }
    // The task window closed: the main window's Spanish stays.
    QCOMPARE(automaticLabel(), QStringLiteral("Automático"));
    // The survivor can still replace its own catalogue after the other one has gone.
    main.setChoice(LanguageChoice::english);
    QCOMPARE(automaticLabel(), QStringLiteral("Automatic"));
}

QTEST_GUILESS_MAIN(TestLocalization)
#include "tst_localization.moc"
