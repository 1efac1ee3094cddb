/*
 * Checks that a 32-byte data key, sealed once under a password key and once under a recovery key,
 * comes back out with either secret. Fixed bytes pin the format, new vaults go through create,
 * unwrap and rewrap, and table-driven tests push boxes, salts, costs and JSON past their limits.
 * Failures are told apart by code: invalid means that the form or size was refused, wrong_key that
 * well-formed input did not authenticate. A CrmWipeLog handed into a call outlives it, so the
 * tests can check afterwards which temporary buffers were cleared.
 */
#include "app/data/crm_crypto.h"

#include "support/task_result.h"

#include <QtTest>
#include <qcoro/qcorotask.h>

using namespace zidurez;

namespace {

// Runs a task to its end on the event loop; Argon2 is slow under the sanitizers, hence the long limit.
template <typename T>
T crmCryptoAwait(QCoro::Task<T> task) {
    return test::waitResult(std::move(task), 600000);
}

// Gives n consecutive byte values from start, so keys are distinct and repeatable. The cast keeps
// the low 8 bits, so a run that passes 255 goes on at 0; sequence(32, 100) holds 100 to 131.
SecretBytes sequence(qsizetype n, int start) {
    SecretBytes out(n);
    for (qsizetype i = 0; i < n; ++i)
        out.data()[i] = static_cast<unsigned char>(start + i);
    return out;
}

QByteArray hex(const SecretBytes &bytes) { return bytes.toByteArrayCopy().toHex(); }

const QString kScope = QStringLiteral("user-1");
// The lowest cost that passes the bounds tested below. The expected Argon2 bytes in fixedVectors
// depend on it, so changing a number here breaks that test.
const CrmKdfParams kCheapCost{19456, 2, 1};

QString expectCode(const std::function<void()> &f) {
    try {
        f();
    } catch (const CrmCryptoException &e) {
        return e.code();
    }
    return QStringLiteral("<none>");
}

} // namespace

class TestCrmCrypto : public QObject {
    Q_OBJECT

private slots:
    void fixedVectors();
    void fixedVaultOpensWithPasswordAndRecovery();
    void createOpenRecoverRewrap();
    void wrongPasswordAndTamperedBoxes();
    void boxBoundsAndBindings_data();
    void boxBoundsAndBindings();
    void saltBounds_data();
    void saltBounds();
    void costBoundsRefusedBeforeWork_data();
    void costBoundsRefusedBeforeWork();
    void jsonFormsRefuseMalformed_data();
    void jsonFormsRefuseMalformed();
    void keyBuffersWipedOnEveryPath();
    void newVaultWipe();
};

// Fixed key, nonce, salt and cost give fixed bytes (computed with an independent implementation),
// so a change of the vault format is caught here.
void TestCrmCrypto::fixedVectors() {
    const SecretBytes key = sequence(32, 0);
    // The associated data is the scope, the label and, after a bar, the key version. A box opens
    // only with the same text, so altering this layout would make existing boxes unreadable.
    QCOMPARE(CrmCrypto::wrapAad(kScope, CrmCrypto::kPasswordWrapLabel, 7),
             QByteArrayLiteral("user-1zidurez-crmwrap-dek-passwd|7"));
    const CrmBox box = CrmCrypto::sealWithNonce(
        key, QByteArrayLiteral("hello"), CrmCrypto::wrapAad(kScope, CrmCrypto::kDekCheckLabel, 1),
        QByteArray(12, '\xA0'));
    QCOMPARE(box.iv, QStringLiteral("oKCgoKCgoKCgoKCg"));
    // The 5 bytes of plaintext plus a 16-byte tag make 21 bytes, which is 28 characters of base64.
    QCOMPARE(box.ct, QStringLiteral("TdQOj9H+bo7A23PmMjWmftTjRoCO"));
    const SecretBytes opened =
        CrmCrypto::unseal(key, box, CrmCrypto::wrapAad(kScope, CrmCrypto::kDekCheckLabel, 1));
    QCOMPARE(opened.toByteArrayCopy(), QByteArrayLiteral("hello"));

    const SecretBytes kek = crmCryptoAwait(CrmCrypto::passwordKek(
        QStringLiteral("correct horse"), sequence(16, 1).toByteArrayCopy(), kCheapCost));
    QCOMPARE(hex(kek), QByteArrayLiteral("59261a0a7884df92e0302f3ad5eb49933ade68b0077d1c82bc34c7bb9aa76036"));

    const SecretBytes recovery =
        CrmCrypto::recoveryKek(sequence(32, 100), sequence(16, 1).toByteArrayCopy());
    QCOMPARE(hex(recovery), QByteArrayLiteral("a5afbd07cf8c87d3c0db1f47b2e886e316daff130566001d218821ce0d0fadd3"));
}

namespace {
// One complete vault as JSON: the key version, the data key wrapped for the password, the same key
// wrapped for recovery, and the check box. The malformed-JSON test changes one key at a time in
// it, so it must stay valid as a whole.
const char *kFixedParams =
    R"({"keyVersion":1,"wrappedDekPwd":{"kdf":"argon2id","m":19456,"t":2,"p":1,"salt":"AQIDBAUGBwgJCgsMDQ4PEA==","iv":"ERERERERERERERER","ct":"ZYKu171bWZFBHi87qzy10juvQAdm/P5Vs6Z87MQaO30ncqla9LYg49DDrqXYsLUs"},"wrappedDekRecovery":{"kdf":"hkdf-sha256","salt":"MjM0NTY3ODk6Ozw9Pj9AQQ==","iv":"IiIiIiIiIiIiIiIi","ct":"bKmjIgHzxa42pM+iP1m3rzAJJqrlOVRxWS1b2s91r4BjqlEkd662gyah2WsZh9WZ"},"dekCheck":{"iv":"MzMzMzMzMzMzMzMz","ct":"9P3TDtE2gs5+iHBjWcAI89RBfZ23x19pLWQ7NoTSJLG3wLfAWl/Kng=="}})";
const QByteArray kFixedDek = "c8c9cacbcccdcecfd0d1d2d3d4d5d6d7d8d9dadbdcdddedfe0e1e2e3e4e5e6e7";
} // namespace

// A vault written by another implementation of the same format opens with its password and with
// its recovery key; the data-key check opens under the data key.
void TestCrmCrypto::fixedVaultOpensWithPasswordAndRecovery() {
    const Json json = parseJson(QByteArray(kFixedParams));
    const CrmVaultParams params = CrmVaultParams::fromJson(json);
    QCOMPARE(params.keyVersion, qint64(1));

    const SecretBytes byPassword =
        crmCryptoAwait(CrmCrypto::unwrapWithPassword(kScope, params, QStringLiteral("correct horse")));
    QCOMPARE(hex(byPassword), kFixedDek);
    const SecretBytes byRecovery = CrmCrypto::unwrapWithRecovery(kScope, params, sequence(32, 100));
    QCOMPARE(hex(byRecovery), kFixedDek);

    // The key just unwrapped opens the check box, which ties the wraps to it: another data key
    // would fail here with wrong_key. The label and version must match those used for sealing.
    const SecretBytes check = CrmCrypto::unseal(byPassword, CrmBox::fromJson(json["dekCheck"]),
                                                CrmCrypto::wrapAad(kScope, CrmCrypto::kDekCheckLabel, 1));
    QCOMPARE(check.toByteArrayCopy(), QByteArrayLiteral("zidurez-crm-dek-check-v1"));

    // Another account cannot open it.
    QCOMPARE(expectCode([&] { CrmCrypto::unwrapWithRecovery(QStringLiteral("user-2"), params, sequence(32, 100)); }),
             QStringLiteral("wrong_key"));
}

// Create, open with the password, open with the recovery key, rewrap under a new password.
void TestCrmCrypto::createOpenRecoverRewrap() {
    CrmNewVault vault = crmCryptoAwait(CrmCrypto::createVault(kScope, QStringLiteral("first password")));
    QCOMPARE(vault.dek.size(), qsizetype(32));
    QCOMPARE(vault.recoveryKey.size(), qsizetype(32));
    const QStringList keys = {QStringLiteral("wrappedDekPwd"), QStringLiteral("wrappedDekRecovery"),
                              QStringLiteral("dekCheck")};
    // The keys are collected in iteration order, so this checks their order as well as their
    // names. Since the list is exact, it also shows that createVault leaves out keyVersion.
    QStringList actual;
    for (auto it = vault.params.begin(); it != vault.params.end(); ++it)
        actual << QString::fromStdString(it.key());
    QCOMPARE(actual, keys);
    const Json &pwd = vault.params["wrappedDekPwd"];
    // The 40 characters reach just past p and stop before the remaining fields, so field order and
    // default cost are checked as exact text.
    QCOMPARE(QString::fromStdString(pwd.dump()).left(40),
             QStringLiteral(R"({"kdf":"argon2id","m":65536,"t":3,"p":1,)"));
    // 32 bytes of data key plus the 16-byte tag make 48; below, 24 bytes of check text plus the
    // tag make 40.
    QCOMPARE(QByteArray::fromBase64(QByteArray::fromStdString(pwd["ct"].get<std::string>())).size(), qsizetype(48));
    QCOMPARE(QByteArray::fromBase64(QByteArray::fromStdString(vault.params["dekCheck"]["ct"].get<std::string>())).size(), qsizetype(40));

    Json serverCopy = vault.params;
    // The new vault carries no key version, so it is added before parsing. It has to be 1 here
    // because the version is part of what the boxes are bound to.
    serverCopy["keyVersion"] = 1;
    const CrmVaultParams params = CrmVaultParams::fromJson(serverCopy);

    const SecretBytes byPassword =
        crmCryptoAwait(CrmCrypto::unwrapWithPassword(kScope, params, QStringLiteral("first password")));
    QVERIFY(byPassword.equals(vault.dek));
    const SecretBytes byRecovery = CrmCrypto::unwrapWithRecovery(kScope, params, vault.recoveryKey);
    QVERIFY(byRecovery.equals(vault.dek));

    // Rewrap keeping the key: the kept key opens the new wrap, the old password no longer does.
    CrmPasswordWrap rewrap = crmCryptoAwait(CrmCrypto::wrapWithPasswordKeepingKek(
        kScope, byRecovery.clone(), QStringLiteral("second password"), 1));
    // Only the password wrap is replaced, after a trip through JSON; recovery wrap, check box and
    // key version stay as they were. The data key itself does not change, so data sealed under it
    // needs no new encryption.
    CrmVaultParams rewrapped = params;
    rewrapped.wrappedDekPwd = CrmWrappedDekPwd::fromJson(rewrap.wrapped.toJson());
    QVERIFY(CrmCrypto::unwrapWithKek(kScope, rewrapped, rewrap.kek).equals(vault.dek));
    const SecretBytes kek2 = crmCryptoAwait(CrmCrypto::passwordKekFor(rewrapped, QStringLiteral("second password")));
    QVERIFY(kek2.equals(rewrap.kek));
    bool refused = false;
    try {
        crmCryptoAwait(CrmCrypto::unwrapWithPassword(kScope, rewrapped, QStringLiteral("first password")));
    } catch (const CrmCryptoException &e) {
        refused = e.code() == QLatin1String("wrong_key");
    }
    QVERIFY(refused);
}

void TestCrmCrypto::wrongPasswordAndTamperedBoxes() {
    const CrmVaultParams params = CrmVaultParams::fromJson(parseJson(QByteArray(kFixedParams)));
    auto log = std::make_shared<CrmWipeLog>();
    QString code;
    try {
        // A wrong password is not noticed during derivation: it yields a different kek, and the
        // failure comes when the box does not authenticate. By then the password copies and the
        // kek exist and must be cleared on the way out.
        crmCryptoAwait(CrmCrypto::unwrapWithPassword(kScope, params, QStringLiteral("wrong"), log));
    } catch (const CrmCryptoException &e) {
        code = e.code();
    }
    QCOMPARE(code, QStringLiteral("wrong_key"));
    QVERIFY(log->wiped(QStringLiteral("kek")));
    QVERIFY(log->wiped(QStringLiteral("password")));
    QVERIFY(log->wiped(QStringLiteral("worker-password")));
    QVERIFY(log->allZero());

    // One flipped bit anywhere in the ciphertext or tag, or a changed nonce, is refused.
    const SecretBytes key = sequence(32, 0);
    const QByteArray aad = CrmCrypto::wrapAad(kScope, CrmCrypto::kDekCheckLabel, 1);
    const CrmBox box = CrmCrypto::seal(key, QByteArrayLiteral("payload"), aad);
    const QByteArray ct = QByteArray::fromBase64(box.ct.toLatin1());
    // "payload" is 7 bytes and the tag 16, so ct has 23 bytes: index 0 alters the ciphertext and
    // index 22 the tag.
    for (qsizetype i : {qsizetype(0), ct.size() - 1}) {
        QByteArray tampered = ct;
        tampered[i] = char(tampered[i] ^ 0x01);
        CrmBox bad{box.iv, QString::fromLatin1(tampered.toBase64())};
        QCOMPARE(expectCode([&] { CrmCrypto::unseal(key, bad, aad); }), QStringLiteral("wrong_key"));
    }
    // This nonce has the right length of 12, so it passes the size check and fails only when the
    // box is authenticated.
    CrmBox otherNonce{QString::fromLatin1(QByteArray(12, 'x').toBase64()), box.ct};
    QCOMPARE(expectCode([&] { CrmCrypto::unseal(key, otherNonce, aad); }), QStringLiteral("wrong_key"));
}

void TestCrmCrypto::boxBoundsAndBindings_data() {
    QTest::addColumn<int>("nonceBytes");
    QTest::addColumn<int>("ctBytes");
    QTest::addColumn<QString>("ivText");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nonce 11") << 11 << 32 << QString() << "invalid";
    QTest::newRow("nonce 13") << 13 << 32 << QString() << "invalid";
    QTest::newRow("ct 15") << 12 << 15 << QString() << "invalid";
    // The shortest ciphertext that is well formed: 16 bytes leave 0 for the plaintext. It gets
    // past the size check, so the code is wrong_key and not invalid.
    QTest::newRow("ct 16 is an empty plaintext's tag") << 12 << 16 << QString() << "wrong_key";
    QTest::newRow("iv not base64") << 12 << 32 << QStringLiteral("***") << "invalid";
    // Sixteen characters would decode to 12 bytes in the URL alphabet, so the length is right and
    // only the alphabet can be the reason for refusal.
    QTest::newRow("iv url alphabet") << 12 << 32 << QStringLiteral("____________----") << "invalid";
}

void TestCrmCrypto::boxBoundsAndBindings() {
    QFETCH(int, nonceBytes);
    QFETCH(int, ctBytes);
    QFETCH(QString, ivText);
    QFETCH(QString, expected);
    const CrmBox box{ivText.isEmpty() ? QString::fromLatin1(QByteArray(nonceBytes, '\1').toBase64()) : ivText,
                     QString::fromLatin1(QByteArray(ctBytes, '\2').toBase64())};
    QCOMPARE(expectCode([&] { CrmCrypto::unseal(sequence(32, 0), box, "aad"); }), expected);

    // A box binds scope, purpose and key version: each change refuses it.
    const SecretBytes key = sequence(32, 9);
    const CrmBox good = CrmCrypto::seal(key, QByteArray(),
                                        CrmCrypto::wrapAad(kScope, CrmCrypto::kPasswordWrapLabel, 1));
    QCOMPARE(CrmCrypto::unseal(key, good, CrmCrypto::wrapAad(kScope, CrmCrypto::kPasswordWrapLabel, 1)).size(), qsizetype(0));
    // Each entry differs from the sealing text in one part only. The box is well formed, so the
    // result has to be wrong_key.
    for (const QByteArray &aad : {CrmCrypto::wrapAad(QStringLiteral("user-2"), CrmCrypto::kPasswordWrapLabel, 1),
                                  CrmCrypto::wrapAad(kScope, CrmCrypto::kRecoveryWrapLabel, 1),
                                  CrmCrypto::wrapAad(kScope, CrmCrypto::kPasswordWrapLabel, 2)})
        QCOMPARE(expectCode([&] { CrmCrypto::unseal(key, good, aad); }), QStringLiteral("wrong_key"));
}

// Accepted salts run from 16 to 64 bytes; the rows sit on both ends and one step beyond each.
void TestCrmCrypto::saltBounds_data() {
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("15") << 15 << false;
    QTest::newRow("16") << 16 << true;
    QTest::newRow("64") << 64 << true;
    QTest::newRow("65") << 65 << false;
}

void TestCrmCrypto::saltBounds() {
    QFETCH(int, bytes);
    QFETCH(bool, accepted);
    const QString text = QString::fromLatin1(QByteArray(bytes, '\7').toBase64());
    QCOMPARE(expectCode([&] { CrmCrypto::decodeSalt(text); }),
             accepted ? QStringLiteral("<none>") : QStringLiteral("invalid"));
    // The recovery unwrap refuses a bad salt before deriving anything.
    CrmVaultParams params = CrmVaultParams::fromJson(parseJson(QByteArray(kFixedParams)));
    // Setting the field directly goes round fromJson, so the unwrap has to check the salt itself.
    params.wrappedDekRecovery.salt = text;
    // A salt of good length is still not the one this vault was wrapped with, so it derives
    // another key and ends in wrong_key.
    QCOMPARE(expectCode([&] { CrmCrypto::unwrapWithRecovery(kScope, params, sequence(32, 100)); }),
             accepted ? QStringLiteral("wrong_key") : QStringLiteral("invalid"));
}

// Each refused row breaks one bound and keeps the other two values in range. The columns are
// 64-bit so that a number above 32 bits reaches the check unchanged.
void TestCrmCrypto::costBoundsRefusedBeforeWork_data() {
    QTest::addColumn<qint64>("m");
    QTest::addColumn<qint64>("t");
    QTest::addColumn<qint64>("p");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("m 19455") << qint64(19455) << qint64(2) << qint64(1) << false;
    QTest::newRow("t 1") << qint64(65536) << qint64(1) << qint64(1) << false;
    QTest::newRow("p 5") << qint64(65536) << qint64(3) << qint64(5) << false;
    QTest::newRow("t 11") << qint64(65536) << qint64(11) << qint64(1) << false;
    // Far beyond any machine: must be refused without trying to allocate it.
    QTest::newRow("m 1 TiB") << (qint64(1) << 30) << qint64(3) << qint64(1) << false;
    // 2^32 + 19456 cut to 32 bits is 19456, the lowest accepted value, so the bound has to be
    // tested before the number is narrowed.
    QTest::newRow("m 2^32+19456 wraps to a small value") << (qint64(1) << 32) + 19456 << qint64(2) << qint64(1) << false;
    QTest::newRow("lowest accepted") << qint64(19456) << qint64(2) << qint64(1) << true;
}

void TestCrmCrypto::costBoundsRefusedBeforeWork() {
    QFETCH(qint64, m);
    QFETCH(qint64, t);
    QFETCH(qint64, p);
    QFETCH(bool, accepted);
    auto log = std::make_shared<CrmWipeLog>();
    QString code = QStringLiteral("<none>");
    try {
        SecretBytes kek = crmCryptoAwait(CrmCrypto::passwordKek(QStringLiteral("pw"), QByteArray(16, '\1'),
                                                       CrmKdfParams{m, t, p}, log));
        QCOMPARE(kek.size(), qsizetype(32));
    } catch (const CrmCryptoException &e) {
        code = e.code();
    }
    QCOMPARE(code, accepted ? QStringLiteral("<none>") : QStringLiteral("invalid"));
    // An empty log means that the refusal came before the password was copied, and so before
    // Argon2 could ask for memory.
    if (!accepted)
        QVERIFY2(log->entries().isEmpty(), "no password copy was even made");
}

// Each row spoils one place in an otherwise valid vault, so the parser has to check that field by
// itself. Types are strict: text is not turned into a number.
void TestCrmCrypto::jsonFormsRefuseMalformed_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("value"); // JSON text placed at path; "<remove>" removes the key
    QTest::newRow("kdf argon2") << "wrappedDekPwd.kdf" << R"("argon2")";
    QTest::newRow("m as text") << "wrappedDekPwd.m" << R"("65536")";
    // The value is whole, but JSON text with a decimal point parses as a floating-point number,
    // and a cost has to be an integer.
    QTest::newRow("m fraction") << "wrappedDekPwd.m" << "65536.0";
    QTest::newRow("salt number") << "wrappedDekPwd.salt" << "5";
    QTest::newRow("recovery kdf") << "wrappedDekRecovery.kdf" << R"("hkdf")";
    QTest::newRow("recovery iv missing") << "wrappedDekRecovery.iv" << "<remove>";
    QTest::newRow("no dekCheck") << "dekCheck" << "<remove>";
    QTest::newRow("dekCheck ct number") << "dekCheck.ct" << "1";
    QTest::newRow("keyVersion text") << "keyVersion" << R"("1")";
    QTest::newRow("wrappedDekPwd list") << "wrappedDekPwd" << "[]";
}

void TestCrmCrypto::jsonFormsRefuseMalformed() {
    QFETCH(QString, path);
    QFETCH(QString, value);
    Json json = parseJson(QByteArray(kFixedParams));
    const QStringList parts = path.split(QLatin1Char('.'));
    Json *target = &json;
    // Walks down to the object that holds the last part of the path. For wrappedDekPwd.kdf it
    // steps once into wrappedDekPwd; for keyVersion it does not run and target stays the root.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i)
        target = &(*target)[parts.at(i).toStdString()];
    if (value == QLatin1String("<remove>"))
        target->erase(parts.last().toStdString());
    else
        (*target)[parts.last().toStdString()] = parseJson(value);
    QCOMPARE(expectCode([&] { CrmVaultParams::fromJson(json); }), QStringLiteral("invalid"));
}

// Every internal key buffer is wiped, on success and on failure.
void TestCrmCrypto::keyBuffersWipedOnEveryPath() {
    const CrmVaultParams params = CrmVaultParams::fromJson(parseJson(QByteArray(kFixedParams)));
    {
        auto log = std::make_shared<CrmWipeLog>();
        const SecretBytes dek =
            crmCryptoAwait(CrmCrypto::unwrapWithPassword(kScope, params, QStringLiteral("correct horse"), log));
        QCOMPARE(hex(dek), kFixedDek);
        for (const char *what : {"password", "worker-password", "kek", "cipher-key"})
            QVERIFY2(log->wiped(QString::fromLatin1(what)), what);
        QVERIFY(log->allZero());
    }
    {
        auto log = std::make_shared<CrmWipeLog>();
        // A recovery key of the right size but wrong content gets as far as the cipher, so both
        // kek and cipher-key exist when the failure comes.
        QCOMPARE(expectCode([&] { CrmCrypto::unwrapWithRecovery(kScope, params, sequence(32, 1), log); }),
                 QStringLiteral("wrong_key"));
        QVERIFY(log->wiped(QStringLiteral("kek")));
        QVERIFY(log->wiped(QStringLiteral("cipher-key")));
        QVERIFY(log->allZero());
    }
    {
        auto log = std::make_shared<CrmWipeLog>();
        // The data key passed in is cleared as well, so dek joins the labels checked below.
        CrmWrappedDekPwd wrapped = crmCryptoAwait(CrmCrypto::wrapWithPassword(kScope, sequence(32, 5),
                                                                     QStringLiteral("pw"), 3, log));
        QCOMPARE(wrapped.kdf.m, qint64(65536));
        for (const char *what : {"password", "worker-password", "kek", "cipher-key", "dek"})
            QVERIFY2(log->wiped(QString::fromLatin1(what)), what);
        QVERIFY(log->allZero());
    }
    {
        // Keys of the wrong size are refused before any copy of them is made.
        auto log = std::make_shared<CrmWipeLog>();
        QCOMPARE(expectCode([&] { CrmCrypto::seal(sequence(31, 0), "x", "aad", log); }),
                 QStringLiteral("invalid"));
        QCOMPARE(expectCode([&] { CrmCrypto::unwrapWithKek(kScope, params, sequence(16, 0), log); }),
                 QStringLiteral("invalid"));
    }
    {
        auto log = std::make_shared<CrmWipeLog>();
        CrmNewVault vault = crmCryptoAwait(CrmCrypto::createVault(kScope, QStringLiteral("pw"), log));
        QVERIFY(log->wiped(QStringLiteral("kek")));
        QVERIFY(log->allZero());
        // Clearing must stop at the internal buffers; the data key handed back to the caller still
        // has to hold its bytes.
        QVERIFY(!vault.dek.equals(SecretBytes(32)));
    }
}

void TestCrmCrypto::newVaultWipe() {
    CrmNewVault vault = crmCryptoAwait(CrmCrypto::createVault(kScope, QStringLiteral("pw")));
    vault.wipe();
    QCOMPARE(vault.dek.toByteArrayCopy(), QByteArray(32, '\0'));
    QCOMPARE(vault.recoveryKey.toByteArrayCopy(), QByteArray(32, '\0'));
    // Both overloads accept null and do nothing. The casts choose the overload, which a bare
    // nullptr could not.
    wipeBytes(static_cast<SecretBytes *>(nullptr));
    wipeBytes(static_cast<QByteArray *>(nullptr));
    QCOMPARE(CrmCryptoException(QStringLiteral("invalid")).toString(),
             QStringLiteral("CrmCryptoException(invalid)"));
}

QTEST_GUILESS_MAIN(TestCrmCrypto)
#include "tst_crm_crypto.moc"
