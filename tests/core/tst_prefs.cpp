// Device preference files: the file interface, the holders' one read and their ordered, atomic
// writes, and the language choice kept in "app_locale.json".

#include "app/core/errors.h"
#include "app/core/prefs_file.h"
#include "app/l10n/app_locale_prefs.h"

#include "../support/held_prefs_folder.h"
#include "../support/task_result.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace zidurez;
using zidurez::test::HeldPrefsFolder;
using zidurez::test::takeResult;

namespace {
const QString kLocale = QStringLiteral("app_locale.json");

// Takes the result of a finished task. A failure inside the task comes out here as an exception,
// which the QVERIFY_THROWS_EXCEPTION lines depend on. The named parameter lets a temporary task be
// handed to takeResult().
template <typename T>
T finished(QCoro::Task<T> task) {
    return takeResult(task);
}
} // namespace

class TestPrefs : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test, so none sees the files of another. Replacing m_dir also deletes the
    // previous temporary folder.
    void init() {
        m_dir.reset(new QTemporaryDir());
        // A folder that does not exist yet: the first save creates it.
        m_folder = std::make_shared<HeldPrefsFolder>(m_dir->path() + QStringLiteral("/support/zidurez"));
    }

    void fileOperationsPassFailuresOn() {
        IoPrefsFile file(m_folder->pathOf(QStringLiteral("sub/a.json")));
        // A missing file is a plain "no" for exists(), while reading or removing it is an error.
        QVERIFY(!finished(file.exists()));
        QVERIFY_THROWS_EXCEPTION(IoError, finished(file.readAsString()));
        QVERIFY_THROWS_EXCEPTION(IoError, finished(file.writeAsString(QStringLiteral("x"))));  // no folder yet
        finished(file.parent()->create(true));
        finished(file.parent()->create(true));  // an existing folder is fine
        finished(file.writeAsString(QStringLiteral("{\"ñ\":1}")));
        QCOMPARE(finished(file.readAsString()), QStringLiteral("{\"ñ\":1}"));
        finished(file.remove());
        QVERIFY_THROWS_EXCEPTION(IoError, finished(file.remove()));

        // 0xFF and 0xFE cannot occur in UTF-8. The file can be read but not decoded, hence
        // FormatError and not IoError.
        m_folder->put(QStringLiteral("sub/bad.json"), QByteArray("\xff\xfe{}", 4));
        IoPrefsFile bad(m_folder->pathOf(QStringLiteral("sub/bad.json")));
        QVERIFY_THROWS_EXCEPTION(FormatError, finished(bad.readAsString()));
    }

    // An empty "stored" means no file at all. "notified" follows from whether the file holds a
    // JSON object, not from whether the language changed: an unknown language stays automatic and
    // still notifies.
    void readsTheStoredChoice_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("notified");
        const int automatic = int(AppLanguage::automatic), en = int(AppLanguage::english);
        QTest::newRow("no file") << QByteArray() << automatic << false << false;
        QTest::newRow("invalid JSON") << QByteArray("{\"language\":") << automatic << false << false;
        QTest::newRow("array") << QByteArray("[\"en\"]") << automatic << false << false;
        QTest::newRow("unknown language") << QByteArray("{\"language\":\"fr\"}") << automatic << false << true;
        QTest::newRow("language not a text") << QByteArray("{\"language\":1}") << automatic << false << true;
        // Just the JSON value true counts as pending; the text "true" does not. The language
        // beside it is still used.
        QTest::newRow("pending as text") << QByteArray("{\"language\":\"en\",\"pendingUpload\":\"true\"}") << en
                                         << false << true;
        QTest::newRow("pending") << QByteArray("{\"language\":\"en\",\"pendingUpload\":true}") << en << true << true;
    }
    void readsTheStoredChoice() {
        QFETCH(QByteArray, stored);
        QFETCH(int, language);
        QFETCH(bool, pending);
        QFETCH(bool, notified);
        if (!stored.isEmpty())
            m_folder->put(kLocale, stored);
        AppLocalePrefs prefs(m_folder);
        QSignalSpy spy(&prefs, &AppLocalePrefs::changed);
        finished(prefs.load());
        QVERIFY(prefs.isLoaded());
        QCOMPARE(int(prefs.language()), language);
        QCOMPARE(prefs.pendingUpload(), pending);
        QCOMPARE(spy.count(), notified ? 1 : 0);
        // Reading never writes; the next change replaces whatever was there.
        QCOMPARE(m_folder->contents(kLocale), stored);
        // Picks a language other than the loaded one, so that this is a real change and causes a
        // write. Spanish becomes English; the rest become Spanish.
        prefs.setLanguage(prefs.language() == AppLanguage::spanish ? AppLanguage::english : AppLanguage::spanish);
        QCOMPARE(m_folder->contents(kLocale),
                 QByteArray("{\"language\":\"") + appLanguageName(prefs.language()).toLatin1()
                     + "\",\"pendingUpload\":true}");
    }

    void loadIsOneSharedRead() {
        AppLocalePrefs prefs(m_folder);
        // Holding the folder keeps the first load unfinished, so the second one arrives while it
        // runs. One lookup at the end shows that both waited for the same read.
        m_folder->hold();
        QCoro::Task<> first = prefs.load();
        QCoro::Task<> second = prefs.load();
        QVERIFY(!first.isReady());
        m_folder->release();
        takeResult(first);
        takeResult(second);
        QCOMPARE(m_folder->lookups(), 1);
    }

    void choiceMadeDuringTheReadWins() {
        m_folder->put(kLocale, R"({"language":"es"})");
        AppLocalePrefs prefs(m_folder);
        QSignalSpy spy(&prefs, &AppLocalePrefs::changed);
        m_folder->hold();
        QCoro::Task<> loading = prefs.load();
        // The choice arrives between the start of the read and its result. The stored "es" must
        // then neither replace it nor cause a second notification, so the count below is 1.
        prefs.setLanguage(AppLanguage::english);
        QCOMPARE(m_folder->contents(kLocale), QByteArray(R"({"language":"es"})"));  // nothing written yet
        m_folder->release();
        takeResult(loading);
        QCOMPARE(prefs.language(), AppLanguage::english);
        QCOMPARE(spy.count(), 1);
        // The load ends only once the choice is on disk.
        QCOMPARE(m_folder->contents(kLocale), QByteArray(R"({"language":"en","pendingUpload":true})"));
    }

    void quickChangesEndWithTheLastValue() {
        AppLocalePrefs prefs(m_folder);
        finished(prefs.load());
        // Held back, the writes pile up behind the first one. What counts is the file after
        // release(): the last chosen value, "es", with its upload pending.
        m_folder->hold();
        prefs.setLanguage(AppLanguage::english);
        prefs.setLanguage(AppLanguage::spanish);
        prefs.mirror(AppLanguage::english);  // a mirrored value is never written
        prefs.mirror(AppLanguage::spanish);
        m_folder->release();
        QCOMPARE(m_folder->contents(kLocale), QByteArray(R"({"language":"es","pendingUpload":true})"));
    }

    void interruptedWriteKeepsTheOldFile() {
        m_folder->put(kLocale, R"({"language":"es"})");
        AppLocalePrefs prefs(m_folder);
        finished(prefs.load());
        // The hook is asked at the stages of the atomic write, and false stops it. The old file
        // must survive whole, since the new content has not taken its place.
        m_folder->setWriteOptions({[](AtomicWriteStage, const QString &) { return false; }});
        prefs.setLanguage(AppLanguage::english);
        QCOMPARE(m_folder->contents(kLocale), QByteArray(R"({"language":"es"})"));
        QCOMPARE(prefs.language(), AppLanguage::english);  // the choice stays in force
        m_folder->setWriteOptions({});
        // Confirming the upload writes again, now without obstacles. The language in force is
        // saved, and the pendingUpload entry is left out when nothing is pending.
        prefs.markUploaded(AppLanguage::english);
        QCOMPARE(m_folder->contents(kLocale), QByteArray(R"({"language":"en"})"));
    }

    void accountAndUploadRules() {
        AppLocalePrefs prefs(m_folder);
        finished(prefs.load());
        QSignalSpy spy(&prefs, &AppLocalePrefs::changed);

        // Never chosen here: the account's choice is adopted without an upload pending.
        prefs.applyFromAccount(AppLanguage::english);
        QCOMPARE(prefs.language(), AppLanguage::english);
        QVERIFY(!prefs.pendingUpload());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(m_folder->contents(kLocale), QByteArray(R"({"language":"en"})"));

        // A device choice waits for its upload; the account cannot override it meanwhile.
        prefs.setLanguage(AppLanguage::spanish);
        // Without this rule, an account value fetched before the upload would undo the choice just
        // made on the device.
        prefs.applyFromAccount(AppLanguage::english);
        QCOMPARE(prefs.language(), AppLanguage::spanish);
        // Confirming an older choice changes nothing.
        prefs.markUploaded(AppLanguage::english);
        QVERIFY(prefs.pendingUpload());
        const int notified = spy.count();
        prefs.markUploaded(AppLanguage::spanish);
        QVERIFY(!prefs.pendingUpload());
        QCOMPARE(spy.count(), notified);  // confirming does not notify
        QCOMPARE(m_folder->contents(kLocale), QByteArray(R"({"language":"es"})"));
        QVERIFY(prefs.locale().has_value());
        QCOMPARE(prefs.locale()->language(), QLocale::Spanish);
        prefs.setLanguage(AppLanguage::automatic);
        // Automatic has no locale of its own, so the result is empty and callers must check it
        // before use.
        QVERIFY(!prefs.locale());
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // Shared with the AppLocalePrefs objects. Declared after m_dir, it is released first, while
    // the temporary folder still exists.
    std::shared_ptr<HeldPrefsFolder> m_folder;
};

QTEST_GUILESS_MAIN(TestPrefs)
#include "tst_prefs.moc"
