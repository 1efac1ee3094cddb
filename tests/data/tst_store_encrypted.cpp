/*
 * Runs an EncryptedWorkspaceStore against a real temporary folder and an in-memory secret store,
 * and checks both what the store returns and what it leaves on disk. Most tests go through the
 * store: they write a slot, change the file, the key or a failure flag, then read again and
 * compare the text or the error. The others call its static digest, seal, open and name-check
 * functions directly. Store calls give results that are waited for, and a failure comes out of
 * that wait as an exception. The folder, the secrets and the store are shared members, and they
 * start afresh before each test function and each data row.
 */
#include "app/core/errors.h"
#include "support/task_result.h"
#include "app/core/json.h"
#include "app/core/secret_bytes.h"
#include "app/data/encrypted_workspace_store.h"
#include "app/platform/secure_secret_store.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <QTemporaryDir>
#include <QtTest>
#include <qcoro/qcorotask.h>

using namespace zidurez;

namespace {

// Fails the replacement of a slot file after its temporary file is written, or stops there as a
// crash would (the temporary file stays behind).
class EncryptedCrashingStore : public EncryptedWorkspaceStore {
public:
    using EncryptedWorkspaceStore::EncryptedWorkspaceStore;
    // Ends the write with an exception thrown from the hook, and the tests expect the temporary
    // file to be removed. It stays set until a test clears it, so it must be reset before a later
    // write can succeed.
    bool failRename = false;
    // Makes the hook return false, which the tests see as an IoError with the temporary file still
    // in the folder.
    bool crashBeforeRename = false;

protected:
    // The throw is tested first, so with both flags set the write fails as a plain error and not
    // as a crash.
    bool replaceMayProceed(const QString &) override {
        if (failRename) throw IoError(QStringLiteral("simulated failure before rename"));
        return !crashBeforeRename;
    }
};

// Hidden files are listed too, so a temporary file whose name starts with a dot would still be
// counted. A folder that does not exist gives an empty list.
QStringList temporaryFiles(const QString &folder) {
    return QDir(folder).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden);
}

// Checks nothing, so tests can also build scopes that the store has to refuse, such as one with an
// empty account.
WorkspaceScope scopeOf(const QString &url, const QString &account) { return {QUrl(url), account}; }

// Turns the outcome of a call into text that QCOMPARE can show. Only ZidurezError and its
// subclasses are caught; another exception type leaves this function and fails the test.
template <typename F>
QString encryptedErrorOf(F &&run) {
    try {
        run();
    } catch (const ZidurezError &e) {
        return e.message();
    }
    // A marker rather than an empty string, so a call that wrongly succeeds can't be mistaken for
    // an error with no message.
    return QStringLiteral("<no error>");
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table of rows for
// the slot of the same name without that ending.
class TestEncryptedStore : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Shared with the store, so a test can look at, replace or remove keys behind its back and
    // hand the same keys to a second store.
    std::shared_ptr<MemorySecureSecretStore> m_secrets;
    // Held as the subclass, so the failure flags can be reached; with both flags false it lets
    // each replacement go ahead.
    std::shared_ptr<EncryptedCrashingStore> m_store;
    const WorkspaceScope m_scope = scopeOf(QStringLiteral("https://zidurez.example"), QStringLiteral("user-1"));

    QString folder() const { return m_dir.path() + QStringLiteral("/zidurez"); }
    QString slotPath(const WorkspaceScope &scope, const QString &slot) const {
        // The name is the scope digest, a dash, the slot and ".json". For "journal" that is 64 + 1
        // + 7 + 5 = 77 characters. Tests that alter or plant files depend on this matching the
        // name the store uses.
        return folder() + QLatin1Char('/') + EncryptedWorkspaceStore::scopeDigest(scope) + QLatin1Char('-') + slot
               + QStringLiteral(".json");
    }
    // Waits until the write has ended, so the file can be examined straight afterwards; a failed
    // write throws here.
    void write(const WorkspaceScope &scope, const QString &slot, const Json &object) {
        test::waitResult(m_store->writeAtomic(scope, slot, object));
    }
    // An empty optional means the slot was never written, which is different from a slot that
    // can't be opened: that one throws.
    std::optional<Json> read(const WorkspaceScope &scope, const QString &slot) {
        return test::waitResult(m_store->read(scope, slot));
    }
    // Parses the stored wrapper without decrypting it. A file that does not open gives a JSON
    // null, not a failure.
    Json fileJson(const QString &path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return nullptr;
        return parseJson(f.readAll());
    }
    // Truncating matters because the new text may be shorter than the old one, whose tail would
    // otherwise remain. The file closes when f goes out of scope, before the store reads it.
    void writeFileJson(const QString &path, const Json &value) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(jsonBytes(value));
    }

private Q_SLOTS:
    // Runs before each test function and each row of a data table. Only the subfolder is removed,
    // not the temporary directory, and making it again is left to the store. New secrets go with
    // the empty folder, because files without their key would be refused.
    void init() {
        QVERIFY(m_dir.isValid());
        QDir(folder()).removeRecursively();
        m_secrets = std::make_shared<MemorySecureSecretStore>();
        m_store = std::make_shared<EncryptedCrashingStore>(folder(), m_secrets);
    }

    void digestFollowsTheOrigin() {
        // The digest is taken over origin, a NUL character and account. The separator keeps the
        // boundary fixed: without it, moving characters from the end of one part to the start of
        // the other would give the same text.
        const QString expected = EncryptedWorkspaceStore::digestText(QStringLiteral("https://zidurez.example") + QChar(u'\0')
                                                                     + QStringLiteral("user-1"));
        QCOMPARE(EncryptedWorkspaceStore::scopeDigest(m_scope), expected);
        QCOMPARE(expected.size(), 64);
        // The default port and a path do not change the origin; another port does.
        QCOMPARE(EncryptedWorkspaceStore::scopeDigest(scopeOf(QStringLiteral("https://zidurez.example:443/app"), QStringLiteral("user-1"))),
                 expected);
        QVERIFY(EncryptedWorkspaceStore::scopeDigest(scopeOf(QStringLiteral("https://zidurez.example:8443"), QStringLiteral("user-1")))
                != expected);
    }

    void roundTripsEverySlot_data() {
        QTest::addColumn<QString>("slot");
        // Each name becomes a row of its own, so a failure tells which slot broke.
        for (const char *slot : {"journal", "snapshot", "group-doc-tags", "editor-quarantine", "entity-form-drafts",
                                 "preferences", "note-drafts", "note-reads", "shared-timer-local"}) {
            QTest::newRow(slot) << QString::fromLatin1(slot);
        }
    }
    void roundTripsEverySlot() {
        QFETCH(QString, slot);
        // Mixes the values most easily changed on the way: a non-ASCII letter, an integer beside a
        // floating-point number, and a list of mixed types with a null.
        const Json object = {{"secret", "tarea confidencial ñ"}, {"n", 5}, {"f", 5.0}, {"list", {1, "x", nullptr}}};
        write(m_scope, slot, object);
        const auto back = read(m_scope, slot);
        QVERIFY(back);
        // Compared as text, so a change in key order or in the way a number is written would show
        // as well.
        QCOMPARE(jsonQText(*back), jsonQText(object));

        const QByteArray raw = [&] {
            QFile f(slotPath(m_scope, slot));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // The word searched for is plain ASCII, so it would stand unchanged in the file if the
        // object were stored unencrypted.
        QVERIFY(!raw.contains("confidencial"));
        const Json file = parseJson(raw);
        QStringList keys;
        for (auto it = file.begin(); it != file.end(); ++it) keys << QString::fromStdString(it.key());
        // The keys are compared in file order. This needs a Json type that keeps the order it
        // parsed; sorted keys would put "ciphertext" first.
        QCOMPARE(keys, (QStringList{"version", "nonce", "mac", "ciphertext"}));
        QCOMPARE(file["version"].get<int>(), 1);
        // The sizes are those of the decoded bytes. In the file, 12 bytes take 16 base64
        // characters, and the 16 of the mac take 24, including two padding signs.
        QCOMPARE(QByteArray::fromBase64(QByteArray::fromStdString(file["nonce"].get<std::string>())).size(), 12);
        QCOMPARE(QByteArray::fromBase64(QByteArray::fromStdString(file["mac"].get<std::string>())).size(), 16);

        // The key sits in the secret store under a name made from the scope digest, so there is
        // one per scope and not one per slot.
        const auto key = m_secrets->value(EncryptedWorkspaceStore::keyEntryName(EncryptedWorkspaceStore::scopeDigest(m_scope)));
        QVERIFY(key);
        // The entry is base64 text: 32 key bytes are 44 characters in the store.
        QCOMPARE(QByteArray::fromBase64(key->toLatin1()).size(), 32);
        // No temporary file stays behind.
        QCOMPARE(QDir(folder()).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden).size(), 0);
    }

    // A text made where the store writes: on its worker, not on the caller's thread, and stored as
    // any other write.
    void aTextMadeAtTheWriteIsMadeOnTheWorker() {
        const Json object = {{"secret", "tarea confidencial ñ"}, {"list", {1, "x"}}};
        QThread *madeOn = nullptr;
        // The object is captured by copy for use on the other thread. The pointer is captured by
        // reference, which works because the wait ends before it is read and before it goes out of
        // scope.
        test::waitResult(m_store->writeAtomicFrom(m_scope, QStringLiteral("snapshot"), [&madeOn, object] {
            madeOn = QThread::currentThread();
            return jsonBytes(object);
        }));
        // Has to come before the thread comparison: if the function never ran, the null pointer
        // would also differ from the current thread and the next check would pass.
        QVERIFY(madeOn);
        QVERIFY(madeOn != QThread::currentThread());
        const auto back = read(m_scope, QStringLiteral("snapshot"));
        QVERIFY(back);
        QCOMPARE(jsonQText(*back), jsonQText(object));
        QFile file(slotPath(m_scope, QStringLiteral("snapshot")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("confidencial"));
    }
    void readingAnUnwrittenSlotCreatesNoKey() {
        QVERIFY(!read(m_scope, QStringLiteral("journal")));
        QVERIFY(m_secrets->names().isEmpty());
        // An empty name list alone would not rule out a key that was written and then removed, so
        // the write operations are counted too.
        QCOMPARE(m_secrets->count(MemorySecureSecretStore::Operation::write), 0);
    }

    void tamperedFilesAreRefused_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("ciphertext") << QStringLiteral("ciphertext");
        QTest::newRow("nonce") << QStringLiteral("nonce");
        QTest::newRow("mac") << QStringLiteral("mac");
        QTest::newRow("copied to another slot") << QStringLiteral("slot");
        QTest::newRow("copied to another account") << QStringLiteral("account");
        QTest::newRow("copied to another server") << QStringLiteral("server");
    }
    void tamperedFilesAreRefused() {
        QFETCH(QString, change);
        // Only the "account" row uses the second account; the others get the other server, which
        // the rows that change bytes or the slot write to but never read from.
        const WorkspaceScope other = change == QLatin1String("account")
                                         ? scopeOf(QStringLiteral("https://zidurez.example"), QStringLiteral("user-2"))
                                         : scopeOf(QStringLiteral("https://other.example"), QStringLiteral("user-1"));
        write(m_scope, QStringLiteral("journal"), Json{{"a", 1}});
        // The other scope gets files and a key of its own, so only the associated data differs.
        write(other, QStringLiteral("journal"), Json{{"b", 2}});
        write(m_scope, QStringLiteral("preferences"), Json{{"c", 3}});
        // With the same key in both scopes, only the associated data can tell the files apart.
        const QString otherKeyName = EncryptedWorkspaceStore::keyEntryName(EncryptedWorkspaceStore::scopeDigest(other));
        // Done after both scopes are written. Without the shared key, a copied file could be
        // refused merely because the key differs, and the test would say nothing about the binding
        // to scope and slot.
        m_secrets->setValue(otherKeyName, *m_secrets->value(
            EncryptedWorkspaceStore::keyEntryName(EncryptedWorkspaceStore::scopeDigest(m_scope))));

        const QString source = slotPath(m_scope, QStringLiteral("journal"));
        Json file = fileJson(source);
        // These defaults fit the rows that change bytes: the altered file goes back where it came
        // from and is read normally. The copy rows change the target and the place read from
        // together.
        WorkspaceScope readScope = m_scope;
        QString readSlot = QStringLiteral("journal");
        QString target = source;
        if (change == QLatin1String("ciphertext") || change == QLatin1String("nonce") || change == QLatin1String("mac")) {
            QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(file[change.toStdString()].get<std::string>()));
            // Flips one bit after decoding, so the length and the base64 form stay valid. The file
            // therefore gets past the format checks, and only the authentication can refuse it.
            bytes[0] = char(bytes[0] ^ 0x01);
            file[change.toStdString()] = bytes.toBase64().toStdString();
        } else if (change == QLatin1String("slot")) {
            // The journal file, unchanged, replaces the preferences file of the same scope and is
            // read under that name.
            readSlot = QStringLiteral("preferences");
            target = slotPath(m_scope, readSlot);
        } else {
            readScope = other;
            target = slotPath(other, readSlot);
        }
        writeFileJson(target, file);
        // The exact error type matters: a format error or a missing key would mean that the file
        // was refused for another reason.
        QVERIFY_THROWS_EXCEPTION(CipherAuthenticationError, read(readScope, readSlot));
    }

    void anotherVersionIsRefused() {
        write(m_scope, QStringLiteral("journal"), Json{{"a", 1}});
        Json file = fileJson(slotPath(m_scope, QStringLiteral("journal")));
        // Nonce, mac and ciphertext stay valid, so the version number alone causes the refusal,
        // and it has a message of its own, apart from the authentication error.
        file["version"] = 2;
        writeFileJson(slotPath(m_scope, QStringLiteral("journal")), file);
        QCOMPARE(encryptedErrorOf([&] { read(m_scope, QStringLiteral("journal")); }), QStringLiteral("Versión local desconocida"));
    }

    void aLostKeyIsNeverReplaced() {
        write(m_scope, QStringLiteral("journal"), Json{{"a", 1}});
        const QString keyName = EncryptedWorkspaceStore::keyEntryName(EncryptedWorkspaceStore::scopeDigest(m_scope));
        QCOMPARE(m_secrets->names(), QStringList{keyName});
        // The files stay in the folder while their key goes. The same store object is used
        // afterwards, so the test also needs the key to be looked up again and not kept from the
        // first write.
        test::waitResult(m_secrets->remove(keyName));
        const QString missing = QStringLiteral("No se encuentra la clave del almacenamiento local");
        // This slot has never been written, yet the write is refused because the scope already has
        // a file. A new key here would hide the loss and leave the journal unreadable under it.
        QCOMPARE(encryptedErrorOf([&] { write(m_scope, QStringLiteral("preferences"), Json{{"b", 2}}); }), missing);
        QCOMPARE(encryptedErrorOf([&] { read(m_scope, QStringLiteral("journal")); }), missing);
        // Neither refused call may have created a key on its way.
        QVERIFY(m_secrets->names().isEmpty());
        // Another scope in the same folder still gets its first key.
        write(scopeOf(QStringLiteral("https://zidurez.example"), QStringLiteral("user-2")), QStringLiteral("journal"), Json::object());
        QCOMPARE(m_secrets->names().size(), 1);
    }

    void aKeyOfTheWrongSizeIsRefused() {
        write(m_scope, QStringLiteral("journal"), Json{{"a", 1}});
        const QString keyName = EncryptedWorkspaceStore::keyEntryName(EncryptedWorkspaceStore::scopeDigest(m_scope));
        // Valid base64 of 16 bytes, half the 32 a key has, so the size is what gets refused and
        // not the encoding.
        m_secrets->setValue(keyName, QString::fromLatin1(QByteArray(16, 'k').toBase64()));
        QCOMPARE(encryptedErrorOf([&] { read(m_scope, QStringLiteral("journal")); }), QStringLiteral("Clave local inválida"));
    }

    void aFailedRenameKeepsTheOldSlot_data() {
        QTest::addColumn<QString>("slot");
        QTest::newRow("journal") << QStringLiteral("journal");
        // The row label sets this slot apart as one handled on a background worker, so the same
        // failure is tried for both kinds.
        QTest::newRow("snapshot (background worker)") << QStringLiteral("snapshot");
    }
    void aFailedRenameKeepsTheOldSlot() {
        QFETCH(QString, slot);
        write(m_scope, slot, Json{{"v", 1}});
        m_store->failRename = true;
        // The new content has reached the temporary file when the hook throws, so this is the
        // latest point at which the old slot can still be kept.
        QVERIFY_THROWS_EXCEPTION(IoError, write(m_scope, slot, Json{{"v", 2}}));
        m_store->failRename = false;
        QCOMPARE(jsonQText(*read(m_scope, slot)), QStringLiteral("{\"v\":1}"));
        QCOMPARE(temporaryFiles(folder()).size(), 0);
        // A further write shows that the failure left nothing behind that blocks the slot or the
        // store.
        write(m_scope, slot, Json{{"v", 3}});
        QCOMPARE(jsonQText(*read(m_scope, slot)), QStringLiteral("{\"v\":3}"));
    }

    void aStoreOpeningTheScopeRemovesItsStaleTemporaryFiles() {
        const WorkspaceScope other = scopeOf(QStringLiteral("https://zidurez.example"), QStringLiteral("user-2"));
        write(m_scope, QStringLiteral("journal"), Json{{"v", 1}});
        write(other, QStringLiteral("journal"), Json{{"w", 1}});
        m_store->crashBeforeRename = true;
        // To the caller a simulated crash is an IoError as well; what differs is the temporary
        // file that stays behind.
        QVERIFY_THROWS_EXCEPTION(IoError, write(m_scope, QStringLiteral("journal"), Json{{"v", 2}}));
        QVERIFY_THROWS_EXCEPTION(IoError, write(other, QStringLiteral("journal"), Json{{"w", 2}}));
        const QStringList left = temporaryFiles(folder());
        QCOMPARE(left.size(), 2);
        // Not the store's own names: left alone.
        const QString digest = EncryptedWorkspaceStore::scopeDigest(m_scope);
        // Near misses of the store's own pattern: the right start with a wrong middle part, no
        // digest at all, and a proper name with something after ".tmp". Removing any of them would
        // delete files the store did not make.
        const QStringList foreign{digest + QStringLiteral("-journal.json.notours.tmp"), QStringLiteral("notes.tmp"),
                                  digest + QStringLiteral("-journal.json.0123456789abcdef01234567.tmp.keep")};
        // Opening for writing creates an empty file, and the temporary QFile closes it at the end
        // of the statement.
        for (const QString &name : foreign) QFile(folder() + QLatin1Char('/') + name).open(QIODevice::WriteOnly);

        // The next start: a new store; reading the scope removes its own leftovers only.
        auto restarted = std::make_shared<EncryptedCrashingStore>(folder(), m_secrets);
        // The old value comes back because neither interrupted write replaced its slot file.
        QCOMPARE(jsonQText(*test::waitResult(restarted->read(m_scope, QStringLiteral("journal")))),
                 QStringLiteral("{\"v\":1}"));
        // All three names contain ".tmp", so the filter keeps them all. With the one leftover of
        // the other scope, four files are expected.
        QStringList expected = foreign.filter(QStringLiteral(".tmp"));
        expected << left.filter(EncryptedWorkspaceStore::scopeDigest(other));
        expected.sort();
        // The wildcard after ".tmp" is needed to list the name ending in ".keep" too. Both lists
        // are sorted, as the order is not what is being checked.
        QStringList now = QDir(folder()).entryList({QStringLiteral("*.tmp*")}, QDir::Files | QDir::Hidden);
        now.sort();
        QCOMPARE(now, expected);
        // Writing the other scope first also clears its leftovers.
        test::waitResult(restarted->writeAtomic(other, QStringLiteral("journal"), Json{{"w", 3}}));
        QVERIFY(temporaryFiles(folder()).filter(EncryptedWorkspaceStore::scopeDigest(other)).isEmpty());
    }

    void sealedBytesRoundTripAcrossPieceSizes_data() {
        QTest::addColumn<int>("size");
        // Sizes around the three-byte groups of base64 and around larger steps: 49152 bytes are
        // exactly 65536 characters, with one byte less and one more beside it, and 98306 is twice
        // 49152 plus 2. Zero covers an empty ciphertext.
        for (int size : {0, 1, 2, 3, 4, 23, 24, 27, 28, 29, 47, 52, 53, 100, 49151, 49152, 49153, 98306, 200000})
            QTest::newRow(qPrintable(QString::number(size))) << size;
    }
    void sealedBytesRoundTripAcrossPieceSizes() {
        QFETCH(int, size);
        QByteArray plain(size, Qt::Uninitialized);
        // As 131 is odd, the pattern passes through all 256 byte values before it repeats: 7, 138,
        // 13 and so on. A piece that is lost, repeated or swapped therefore shows in the
        // comparison.
        for (int i = 0; i < size; ++i) plain[i] = char((i * 131 + 7) & 0xff);
        const QByteArray key(32, 'k');
        // The last argument is the context the bytes are bound to, so the same text has to be
        // given when they are opened.
        const QByteArray sealed = EncryptedWorkspaceStore::sealBytes(plain, key, QStringLiteral("d:journal"));
        // The file is the compact JSON text the general writer would give for the same fields.
        const Json file = parseJson(sealed);
        // Equal bytes mean no extra spaces and the same key order and escaping, so the sealed text
        // can't drift from the general JSON form.
        QCOMPARE(jsonBytes(file), sealed);
        const QByteArray cipherText = QByteArray::fromStdString(file["ciphertext"].get<std::string>());
        const QByteArray cipher = QByteArray::fromBase64(cipherText);
        // The ciphertext is as long as the plain text, without padding; the mac is kept in a field
        // of its own.
        QCOMPARE(cipher.size(), size);
        // Written as any strict encoder writes the same bytes.
        QCOMPARE(cipher.toBase64(), cipherText);
        const SecretBytes back = EncryptedWorkspaceStore::openBytes(sealed, key, QStringLiteral("d:journal"));
        QCOMPARE(back.view(), QByteArrayView(plain));
    }

    // A ciphertext with one character outside the alphabet is refused as such wherever it stands:
    // in a run of whole groups, at a run's edge or in the last group.
    void sealedBytesRefuseAStrayCharacter() {
        QByteArray plain(300, Qt::Uninitialized);
        for (int i = 0; i < plain.size(); ++i) plain[i] = char((i * 37 + 11) & 0xff);
        const QByteArray key(32, 'k');
        const QByteArray sealed = EncryptedWorkspaceStore::sealBytes(plain, key, QStringLiteral("d:journal"));
        const QByteArray marker = "\"ciphertext\":\"";
        const qsizetype start = sealed.indexOf(marker) + marker.size();
        // 300 bytes are a multiple of three and encode to 400 characters without padding, so an
        // equals sign is as much out of place as the others at each position tried.
        const qsizetype length = sealed.indexOf('"', start) - start;
        // 31 and 32 lie on the two sides of a 32-character boundary, 63 ends a stretch of 64, and
        // the last position is 395.
        for (const qsizetype at : {qsizetype(0), qsizetype(5), qsizetype(31), qsizetype(32), qsizetype(63), qsizetype(200), length - 5}) {
            // The dash belongs to the URL form of base64 but not to the standard one. The last
            // three are not printable ASCII and may be refused by the JSON parser before the
            // base64 is looked at.
            for (const char stray : {'*', '-', '=', '\x80', '\xff', '\0'}) {
                QByteArray broken = sealed;
                broken[start + at] = stray;
                const QString where = QStringLiteral("%1 at %2").arg(int(uchar(stray))).arg(at);
                try {
                    (void)EncryptedWorkspaceStore::openBytes(broken, key, QStringLiteral("d:journal"));
                    QFAIL(qPrintable(QStringLiteral("opened with ") + where));
                } catch (const FormatError &error) {
                    // Both messages are accepted because either layer may see the character first.
                    // Being a FormatError, it also shows that the file was not passed on to fail
                    // at authentication.
                    QVERIFY2(error.message().contains(QStringLiteral("ciphertext")) || error.message().contains(QStringLiteral("JSON")),
                             qPrintable(where + QStringLiteral(": ") + error.message()));
                }
            }
        }
    }

    // Other JSON forms of the same file open as before; anything not exactly one slot file is refused.
    void slotFileFormsAreReadStrictly_data() {
        // %V, %N, %M and %C stand for the version, nonce, mac and ciphertext members of a freshly
        // written file, each with its trailing comma. Whatever else a form contains goes into the
        // object as it is.
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("error"); // empty: opens
        const QString invalid = QStringLiteral("Archivo local inválido: ");
        const QString auth = QStringLiteral("Autenticación de datos locales fallida");
        QTest::newRow("as written") << QStringLiteral("%V%N%M%C") << QString();
        QTest::newRow("spaced and reordered") << QStringLiteral(" %C \n\t%M  %V\r\n%N ") << QString();
        QTest::newRow("unknown key kept aside") << QStringLiteral("%V%N%M%C\"extra\":{\"a\":[1,2]},") << QString();
        // "escape" is not an expected message but a mark for the test body, which rewrites the
        // text with JSON escapes, clears the mark and then expects the file to open.
        QTest::newRow("escaped slash") << QStringLiteral("%V%N%M%C") << QStringLiteral("escape");
        QTest::newRow("version twice") << QStringLiteral("%V%V%N%M%C") << invalid + QStringLiteral("clave repetida");
        QTest::newRow("ciphertext twice") << QStringLiteral("%V%N%M%C%C") << invalid + QStringLiteral("clave repetida");
        // The unknown key between the two nonces makes the file differ from the written form
        // before the repeat appears, so the repeat has to be noticed there as well.
        QTest::newRow("nonce twice, general form") << QStringLiteral("%V%N%M%C\"x\":null,%N")
                                                   << invalid + QStringLiteral("clave repetida");
        // Equal to 1 as a number, but not the integer that is written, and refused for that.
        QTest::newRow("version 1.0") << QStringLiteral("\"version\":1.0,%N%M%C") << QStringLiteral("Versión local desconocida");
        // Starts with the accepted digit, so a reader that stopped after the 1 would let it
        // through.
        QTest::newRow("version 10") << QStringLiteral("\"version\":10,%N%M%C") << QStringLiteral("Versión local desconocida");
        QTest::newRow("version text") << QStringLiteral("\"version\":\"1\",%N%M%C") << QStringLiteral("Versión local desconocida");
        QTest::newRow("no mac") << QStringLiteral("%V%N%C") << invalid + QStringLiteral("mac");
        QTest::newRow("mac not text") << QStringLiteral("%V%N\"mac\":7,%C") << invalid + QStringLiteral("mac");
        QTest::newRow("nonce unpadded") << QStringLiteral("%V\"nonce\":\"AAAAAAAAAAAAAAA\",%M%C") << invalid + QStringLiteral("nonce");
        // Well-formed base64 of the wrong length gives the authentication message, not the one for
        // an invalid file.
        QTest::newRow("nonce of 9 bytes") << QStringLiteral("%V\"nonce\":\"AAAAAAAAAAAA\",%M%C") << auth;
        // The B before the padding has the value 1, and its low four bits belong to no byte. A
        // lenient decoder would drop them, so two different texts would stand for the same mac.
        QTest::newRow("mac with stray bits") << QStringLiteral("%V%N\"mac\":\"AAAAAAAAAAAAAAAAAAAAAB==\",%C") << invalid + QStringLiteral("mac");
        // Padding may only end the text, so a group after it is refused even though each group is
        // valid by itself.
        QTest::newRow("padding inside") << QStringLiteral("%V%N%M\"ciphertext\":\"AA==AAAA\",") << invalid + QStringLiteral("ciphertext");
        QTest::newRow("not base64") << QStringLiteral("%V%N%M\"ciphertext\":\"AA*A\",") << invalid + QStringLiteral("ciphertext");
        QTest::newRow("text after the object") << QStringLiteral("%V%N%M%C}x") << QStringLiteral("The text is not valid JSON.");
    }
    void slotFileFormsAreReadStrictly() {
        QFETCH(QString, form);
        QFETCH(QString, error);
        const bool trailing = form.endsWith(QStringLiteral("}x"));
        // Taken off here and put back after the closing brace is added; left in place, it would
        // keep the last comma from being found and would end up inside the object.
        if (trailing) form.chop(2);
        write(m_scope, QStringLiteral("journal"), Json{{"a", 1}});
        const QString path = slotPath(m_scope, QStringLiteral("journal"));
        const Json file = fileJson(path);
        auto member = [&](const char *key) {
            return QStringLiteral("\"%1\":%2,").arg(QLatin1String(key), jsonQText(file[key]));
        };
        QString members = form;
        // Base64 has no percent sign, so a value already put in can't be mistaken for a later
        // placeholder.
        members.replace(QStringLiteral("%V"), member("version")).replace(QStringLiteral("%N"), member("nonce"));
        members.replace(QStringLiteral("%M"), member("mac")).replace(QStringLiteral("%C"), member("ciphertext"));
        // Trimmed first because a form may end in a space, which would hide the comma that has to
        // go before the closing brace.
        members = members.trimmed();
        if (members.endsWith(QLatin1Char(','))) members.chop(1);
        QString text = QLatin1Char('{') + members + QLatin1Char('}');
        if (error == QLatin1String("escape")) {
            const QString key = QStringLiteral("\"ciphertext\":\"");
            const qsizetype at = text.indexOf(key) + key.size();
            text.replace(at, 1, QStringLiteral("\\u%1").arg(int(text[at].unicode()), 4, 16, QLatin1Char('0')));
            text.replace(QLatin1Char('/'), QStringLiteral("\\/"));
            error.clear();
        }
        if (trailing) text += QLatin1Char('x');
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
        // Closed explicitly, since f is still in scope during the read and buffered text might not
        // have reached the file.
        f.close();
        if (error.isEmpty()) {
            QCOMPARE(jsonQText(*read(m_scope, QStringLiteral("journal"))), QStringLiteral("{\"a\":1}"));
        } else {
            QCOMPARE(encryptedErrorOf([&] { read(m_scope, QStringLiteral("journal")); }), error);
        }
    }

    void slotNamesAndScopesAreChecked_data() {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("journal") << QStringLiteral("journal") << true;
        QTest::newRow("a") << QStringLiteral("a") << true;
        // One letter and 31 more make 32 characters, the longest name accepted; the row with 33 is
        // one too many.
        QTest::newRow("32 characters") << (QStringLiteral("a") + QString(31, u'b')) << true;
        QTest::newRow("digits, dash, underscore") << QStringLiteral("n0te_reads-2") << true;
        QTest::newRow("Journal") << QStringLiteral("Journal") << false;
        QTest::newRow("1a") << QStringLiteral("1a") << false;
        QTest::newRow("dot") << QStringLiteral("a.b") << false;
        QTest::newRow("33 characters") << (QStringLiteral("a") + QString(32, u'b')) << false;
        QTest::newRow("path") << QStringLiteral("../journal") << false;
        // A pattern ending in a plain dollar sign can match just before a final line break, so
        // this name needs a row of its own.
        QTest::newRow("trailing line break") << QStringLiteral("journal\n") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void slotNamesAndScopesAreChecked() {
        QFETCH(QString, slot);
        QFETCH(bool, accepted);
        QCOMPARE(EncryptedWorkspaceStore::isValidSlotName(slot), accepted);
        // The write must agree with the name check, so a bad name can't reach the file system by
        // the normal route.
        const QString error = encryptedErrorOf([&] { write(m_scope, slot, Json::object()); });
        QCOMPARE(error, accepted ? QStringLiteral("<no error>") : QStringLiteral("Ámbito de almacenamiento inválido"));
    }

    void invalidScopesAreRefused() {
        const QString invalid = QStringLiteral("Ámbito de almacenamiento inválido");
        // Three different calls, each with another fault in the scope: no account, a file address,
        // and no address at all.
        QCOMPARE(encryptedErrorOf([&] { write(scopeOf(QStringLiteral("https://zidurez.example"), QString()), QStringLiteral("journal"), Json::object()); }),
                 invalid);
        QCOMPARE(encryptedErrorOf([&] { read(scopeOf(QStringLiteral("file:///tmp/x"), QStringLiteral("u")), QStringLiteral("journal")); }), invalid);
        QCOMPARE(encryptedErrorOf([&] { test::waitResult(m_store->purge(scopeOf(QString(), QStringLiteral("u")))); }), invalid);
        // The refusal comes before a key is made, so an invalid scope leaves no entry behind.
        QVERIFY(m_secrets->names().isEmpty());
    }

    void purgeRemovesOnlyItsScope() {
        const WorkspaceScope other = scopeOf(QStringLiteral("https://zidurez.example"), QStringLiteral("user-2"));
        write(m_scope, QStringLiteral("journal"), Json{{"a", 1}});
        write(m_scope, QStringLiteral("snapshot"), Json{{"b", 2}});
        write(other, QStringLiteral("journal"), Json{{"c", 3}});
        // A temporary file left behind by a crash belongs to the scope too.
        QFile leftover(slotPath(m_scope, QStringLiteral("journal")) + QStringLiteral(".0123456789abcdef01234567.tmp"));
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.close();

        test::waitResult(m_store->purge(m_scope));
        const QString digest = EncryptedWorkspaceStore::scopeDigest(m_scope);
        QCOMPARE(QDir(folder()).entryList({digest + QStringLiteral("*")}, QDir::Files | QDir::Hidden).size(), 0);
        // Key and files have to go together: a file left without its key would make later writes
        // in this scope fail with the missing-key error.
        QVERIFY(!m_secrets->value(EncryptedWorkspaceStore::keyEntryName(digest)));
        QVERIFY(!read(m_scope, QStringLiteral("journal")));
        QCOMPARE(jsonQText(*read(other, QStringLiteral("journal"))), QStringLiteral("{\"c\":3}"));
        // A purged scope starts again with a new key.
        write(m_scope, QStringLiteral("journal"), Json{{"d", 4}});
        QCOMPARE(jsonQText(*read(m_scope, QStringLiteral("journal"))), QStringLiteral("{\"d\":4}"));
    }

    // A write given a read-back check is checked on what the sealed bytes open to; a check that
    // fails leaves the slot as it was and nothing behind.
    void aCheckedWriteReadsTheSealedBytesBackFirst() {
        write(m_scope, QStringLiteral("journal"), Json{{"v", 1}});
        // Shared ownership keeps the buffer alive for as long as the store holds the callback.
        auto seen = std::make_shared<QByteArray>();
        auto accepted = m_store->writeAtomicChecked(m_scope, QStringLiteral("journal"), QByteArray(R"({"v":2})"),
                                                    [seen](QByteArrayView text) { *seen = text.toByteArray(); });
        test::waitResult(accepted);
        QCOMPARE(*seen, QByteArray(R"({"v":2})"));
        QCOMPARE(jsonQText(*read(m_scope, QStringLiteral("journal"))), QStringLiteral("{\"v\":2}"));
        // A check refuses by throwing, and its own exception reaches the caller through the
        // result.
        auto refused = m_store->writeAtomicChecked(m_scope, QStringLiteral("journal"), QByteArray(R"({"v":3})"),
                                                   [](QByteArrayView) { throw FormatError(QStringLiteral("would not read")); });
        QVERIFY_THROWS_EXCEPTION(FormatError, test::waitResult(refused));
        QCOMPARE(jsonQText(*read(m_scope, QStringLiteral("journal"))), QStringLiteral("{\"v\":2}"));
        QVERIFY(temporaryFiles(folder()).isEmpty());
    }

    // A slot set aside keeps its file, under a name of its own that no read, write, purge or
    // clean-up of the store touches; the slot then reads as never written and can be written anew.
    void aSlotSetAsideStaysInTheFolder() {
        // With nothing to set aside, the result holds no name and is not an error.
        QVERIFY(!test::waitResult(m_store->setAside(m_scope, QStringLiteral("journal"))));
        write(m_scope, QStringLiteral("journal"), Json{{"v", 1}});
        QFile file(slotPath(m_scope, QStringLiteral("journal")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray sealed = file.readAll();
        // Closed before the slot is set aside, because an open handle can stop a file from being
        // renamed on Windows.
        file.close();
        const std::optional<QString> name = test::waitResult(m_store->setAside(m_scope, QStringLiteral("journal")));
        QVERIFY(name);
        const QString digest = EncryptedWorkspaceStore::scopeDigest(m_scope);
        // The digest does not come first here, unlike in the names of slot files.
        QVERIFY2(name->startsWith(QStringLiteral("set-aside-") + digest + QStringLiteral("-journal-")) &&
                     name->endsWith(QStringLiteral(".json")),
                 qPrintable(*name));
        QVERIFY(!read(m_scope, QStringLiteral("journal")));
        write(m_scope, QStringLiteral("journal"), Json{{"v", 2}});
        // A second store opening the scope, and a purge, leave it.
        auto reopened = std::make_shared<EncryptedWorkspaceStore>(folder(), m_secrets);
        QCOMPARE(jsonQText(*test::waitResult(reopened->read(m_scope, QStringLiteral("journal")))), QStringLiteral("{\"v\":2}"));
        test::waitResult(m_store->purge(m_scope));
        QFile kept(folder() + QLatin1Char('/') + *name);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // Compared as sealed bytes, because the purge has also removed the key they were sealed
        // with.
        QCOMPARE(kept.readAll(), sealed);
    }

    void operationsRunOneAfterAnother() {
        // Started together: each waits for the one before, and a failure stops nothing else.
        m_secrets->setHeld(true);
        // All four calls are made before any result is waited for, and the hold on the secret
        // store is released only after the last of them.
        auto first = m_store->writeAtomic(m_scope, QStringLiteral("journal"), Json{{"v", 1}});
        // The capital letter makes the slot name invalid, so this operation fails between two good
        // ones.
        auto bad = m_store->writeAtomic(m_scope, QStringLiteral("Bad"), Json::object());
        auto second = m_store->writeAtomic(m_scope, QStringLiteral("journal"), Json{{"v", 2}});
        auto readBack = m_store->read(m_scope, QStringLiteral("journal"));
        m_secrets->setHeld(false);
        test::waitResult(first);
        QVERIFY_THROWS_EXCEPTION(ArgumentError, test::waitResult(bad));
        test::waitResult(second);
        // The read was started last, so it has to see the second write; run out of turn, it could
        // find 1 or nothing.
        QCOMPARE(jsonQText(*test::waitResult(readBack)), QStringLiteral("{\"v\":2}"));
    }
};

// Sets up a QCoreApplication without a GUI and runs the class. The moc output is included below
// because a Q_OBJECT class defined in a .cpp file needs it in the same file.
QTEST_GUILESS_MAIN(TestEncryptedStore)
#include "tst_store_encrypted.moc"
