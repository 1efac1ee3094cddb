/*
 * Drives CrmVaultController against a fake server, an in-memory secret store and a hand-set clock,
 * all held by CrmVaultRig, and checks the phase, the messages, the requests sent and what stays
 * stored. The vault tests make a rig, change its fields to stand for events on the server or on
 * another device, make a controller and run its coroutines to their end with rig.wait. The rig
 * outlives its controllers, so a restart is played by disposing one controller and making a second
 * over the same server and store. Some effects, such as store writes and the close request, finish
 * after the call that caused them; these are polled with rig.until or given time with rig.settle.
 * The recovery code, remembered key and text wiping tests need no rig.
 */
#include "crm_vault_rig.h"

#include "engine/app_lifecycle.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace zidurez;
using namespace zidurez::test;
using namespace std::chrono_literals;

namespace {

const QString kVaultPassword = QStringLiteral("correct horse battery");
const QString kOtherPassword = QStringLiteral("another long secret");

// A fixed 32-byte key for a given seed, so a data function and its test can rebuild the same bytes
// without sharing state. Byte i is (i * 37 + seed * 11) mod 256: seed 3 starts 33, 70, 107. As 37
// is odd, no byte value repeats within a key.
QByteArray crmVaultTestKey(int seed) {
    QByteArray key(32, '\0');
    for (int i = 0; i < 32; ++i)
        key[i] = char((i * 37 + seed * 11) & 0xFF);
    return key;
}

// Creates a vault (open afterwards) and gives its recovery code.
QString crmCreateOpen(CrmVaultRig &rig, CrmVaultController &vault) {
    // A new controller is in the loading phase until a status answer arrives, so the status comes
    // before create.
    rig.wait(vault.refreshStatus());
    const std::optional<QString> code = rig.wait(vault.create(kVaultPassword));
    // The Qt Test check macros leave with a plain return, which a function that returns a value
    // cannot hold. A failure is therefore only logged here, and the caller's own checks fail on
    // the empty code.
    if (!code || vault.phase() != CrmVaultPhase::open)
        qWarning("create failed: %s", qPrintable(vault.error().value_or(QStringLiteral("-"))));
    return code.value_or(QString());
}

// A vault with auto-lock 30 minutes and "keep open on this device" on, then a restart: the server
// closed it and a new controller starts.
std::unique_ptr<CrmVaultController> crmRememberedThenRestart(CrmVaultRig &rig) {
    auto first = rig.make();
    crmCreateOpen(rig, *first);
    // The auto-lock setting is needed for a reopen: with none on the server a remembered key is
    // kept but not used, as the "absent" row of restartReopen shows.
    rig.wait(first->setAutoLock(30));
    if (!rig.wait(first->enableKeepOpen(kVaultPassword)))
        qWarning("keep open failed");
    // The first controller is disposed and destroyed before the server state changes, so it cannot
    // react to the change. The stored record and the server's vault belong to the rig and stay for
    // the next controller.
    first->dispose();
    first.reset();
    rig.vault.open = false;
    return rig.make();
}

} // namespace

// Qt Test runs the private slots in the order declared here, and a slot ending in _data supplies
// the rows for the slot of the same name. The vault tests build a rig of their own, so no vault
// state passes from one to the next.
class TestCrmVault : public QObject {
    Q_OBJECT

private slots:
    void recoveryCodeRoundTrip();
    void recoveryCodeParse_data();
    void recoveryCodeParse();
    void rememberedKeyForms();
    void secretTextWipe_data();
    void secretTextWipe();
    void createLockOpen();
    void recoveryOpenRewraps();
    void createWhoseOpenFails();
    void withoutRepository();
    void guardsShareOneReopen();
    void guardLocksOnChangedEpoch();
    void accountSwitch();
    void lateStatusDropped();
    void restartReopen_data();
    void restartReopen();
    void expiryRules_data();
    void expiryRules();
    void backgroundRule_data();
    void backgroundRule();
    void openElsewhereNeverLocked();
    void keepOpenWriteFailure();
    void sensitiveAccess();
    void noPlaintextSecrets();
    void uiThreadLiveDuringDerivation();
};

// The code is 52 symbols of 5 bits plus 12 dashes, 64 characters in all. The 256 key bits fill 51
// symbols and leave one bit for the last, whose other four bits are zero. Its value is thus 0 or
// 16, written 0 or G, whatever the key is.
void TestCrmVault::recoveryCodeRoundTrip() {
    for (int i = 0; i < 20; ++i) {
        SecretBytes key = SecretBytes::random(32);
        const QString code = CrmRecoveryCode::format(key.view());
        QCOMPARE(code.size(), 64);
        QCOMPARE(code.count(QLatin1Char('-')), 12);
        QVERIFY(code.endsWith(QLatin1Char('0')) || code.endsWith(QLatin1Char('G')));
        const std::optional<SecretBytes> back = CrmRecoveryCode::parse(code);
        QVERIFY(back && back->equals(key));
    }
}

// The accepted rows are all spellings of the key with seed 3, so the test needs no column for the
// expected bytes.
void TestCrmVault::recoveryCodeParse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    const QByteArray key = crmVaultTestKey(3);
    const QString code = CrmRecoveryCode::format(key);
    QString typos = code;
    typos.replace(QLatin1Char('0'), QLatin1Char('O')).replace(QLatin1Char('1'), QLatin1Char('I'));
    QString lastH = code;
    // H follows G and stands for 17, binary 10001. The final 1 falls in the padding bits, which
    // must be zero, so the text is refused instead of being taken as a second spelling of some
    // key.
    lastH.back() = QLatin1Char('H');
    QString withU = code;
    withU[0] = QLatin1Char('U');
    const QString hex = QString::fromLatin1(key.toHex());
    QTest::newRow("as shown") << code << true;
    QTest::newRow("lower case") << code.toLower() << true;
    QTest::newRow("spaces for dashes") << QString(code).replace(QLatin1Char('-'), QLatin1Char(' ')) << true;
    QTest::newRow("no dashes") << QString(code).remove(QLatin1Char('-')) << true;
    // Dashes carry no meaning: they may stand in other places, double, or be missing.
    QTest::newRow("dashes elsewhere") << QString(code).remove(QLatin1Char('-')).insert(5, QStringLiteral("--")) << true;
    QTest::newRow("O and I typed") << typos << true;
    QTest::newRow("L typed") << QString(code).replace(QLatin1Char('1'), QLatin1Char('l')) << true;
    QTest::newRow("last symbol H") << lastH << false;
    QTest::newRow("a U") << withU << false;
    // The key is also accepted as plain hex, where 32 bytes need exactly 64 digits. One digit
    // fewer or more is refused, not padded or cut.
    QTest::newRow("64 hex") << hex << true;
    QTest::newRow("hex with dashes") << hex.left(32) + QLatin1Char('-') + hex.mid(32) << true;
    QTest::newRow("63 hex") << hex.left(63) << false;
    QTest::newRow("65 hex") << hex + QLatin1Char('a') << false;
    // 256 bits at 6 bits a character round up to 43 characters, and the padded form adds one
    // equals sign to make 44.
    QTest::newRow("base64url 43") << QString::fromLatin1(key.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) << true;
    QTest::newRow("base64 44") << QString::fromLatin1(key.toBase64()) << true;
    // 31 bytes also give 44 base64 characters, with two equals signs in place of one. The text
    // length alone cannot tell this from a full key, so the decoded size has to be checked.
    QTest::newRow("base64 of 31 bytes") << QString::fromLatin1(key.left(31).toBase64()) << false;
    QTest::newRow("empty") << QString() << false;
    // This text is not empty as typed but has nothing left once the separators are taken out.
    QTest::newRow("dashes and spaces only") << QStringLiteral(" - -- - ") << false;
}

void TestCrmVault::recoveryCodeParse() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const std::optional<SecretBytes> parsed = CrmRecoveryCode::parse(text);
    // This check leaves the test on a mismatch, so the dereference below is reached only with a
    // parsed key.
    QCOMPARE(parsed.has_value(), valid);
    if (valid)
        QVERIFY(parsed->view() == QByteArrayView(crmVaultTestKey(3)));
}

// Checks the stored record of the "keep open" choice: its exact text, how it reads damaged input,
// and that its printed forms leave the key out.
void TestCrmVault::rememberedKeyForms() {
    CrmRememberedKey record;
    record.enabled = true;
    record.kek = QStringLiteral("a2V5LWJ5dGVz");
    record.salt = QStringLiteral("c2FsdA==");
    record.lockEpoch = 4;
    record.lastUseAt = DateTime::utc(2026, 3, 2, 8, 30);
    // The comparison is on the whole text, so field order, the millisecond UTC time and the
    // version number are all fixed by it. The auto-lock minutes are not set in this record, and
    // the field is left out instead of being written as null.
    QCOMPARE(record.encode(),
             QStringLiteral(R"({"v":1,"enabled":true,"kek":"a2V5LWJ5dGVz","salt":"c2FsdA==","lockEpoch":4,"lastUseAt":"2026-03-02T08:30:00.000Z"})"));
    const auto back = CrmRememberedKey::decode(record.encode());
    QVERIFY(back && back->hasKey() && back->lastUseAt == record.lastUseAt);
    // A record of another version, text that is not JSON and a missing text all give no record,
    // without an exception.
    QVERIFY(!CrmRememberedKey::decode(QStringLiteral(R"({"v":2,"enabled":true})")));
    QVERIFY(!CrmRememberedKey::decode(QStringLiteral("not json")));
    QVERIFY(!CrmRememberedKey::decode(std::nullopt));
    // With the right version, a field of the wrong type counts as absent and the rest is still
    // read. The text "yes" is not a boolean, so enabled is false; 1.5 is not a whole number, so
    // there is no lock epoch.
    const auto loose = CrmRememberedKey::decode(QStringLiteral(R"({"v":1,"enabled":"yes","kek":5,"lockEpoch":1.5,"lastUseAt":"soon"})"));
    QVERIFY(loose && !loose->enabled && !loose->kek && !loose->lockEpoch && !loose->lastUseAt);
    // The printed form tells whether a key is present but not what it is.
    QCOMPARE(record.toString(), QStringLiteral("CrmRememberedKey(enabled: true, key: [redacted])"));
    QCOMPARE(record.withoutKey().toString(), QStringLiteral("CrmRememberedKey(enabled: true, key: none)"));
    // Taking the key out leaves enabled on: the user's choice outlives the secret. The tests below
    // rely on this when they look for a stored text without kek but with enabled true.
    QVERIFY(!record.withoutKey().kek && record.withoutKey().enabled);
    // An absent argument keeps the old value: the epoch becomes 7 and the minutes 30, while the
    // time of last use stays.
    const CrmRememberedKey moved = record.copyWith(7, 30, std::nullopt);
    QCOMPARE(*moved.lockEpoch, 7);
    QCOMPARE(*moved.autoLockMinutes, 30);
    QCOMPARE(moved.lastUseAt, record.lastUseAt);
    QString debugText;
    // The temporary QDebug is destroyed at the end of this statement, and by then all its output
    // is in debugText.
    QDebug(&debugText) << record;
    QVERIFY(!debugText.contains(*record.kek));
}

// The form column picks how the text's buffer is held at the moment of the wipe.
void TestCrmVault::secretTextWipe_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("wiped");
    QTest::newRow("last holder") << "own" << true;
    QTest::newRow("shared") << "shared" << false;
    QTest::newRow("literal") << "literal" << false;
    QTest::newRow("empty") << "empty" << false;
}

void TestCrmVault::secretTextWipe() {
    // A secret's buffer is overwritten by its last holder only: another holder still reads it.
    QFETCH(QString, form);
    QFETCH(bool, wiped);
    const QString secret = QStringLiteral("a2V5LWJ5dGVz");
    // secretTextCopy gives a text with a buffer of its own, which can be overwritten. The literal
    // form keeps the static data of QStringLiteral, which no holder owns, and the empty form has
    // nothing to overwrite.
    QString text = form == QLatin1String("literal") ? secret : form == QLatin1String("empty") ? QString() : secretTextCopy(secret);
    // Copying a QString shares its buffer, so in the shared form this second holder must stay
    // alive through the wipe.
    const QString other = form == QLatin1String("shared") ? text : QString();
    QCOMPARE(wipeTextIfLast(&text), wiped);
    // A wiped text keeps its length: the 12 characters become 12 zero characters, not an empty
    // string.
    if (wiped)
        QCOMPARE(text, QString(secret.size(), QChar(0)));
    else
        QCOMPARE(text, form == QLatin1String("empty") ? QString() : secret);
    // In the other forms this is a null QString and there is no second holder to check.
    if (!other.isNull())
        QCOMPARE(other, secret);
}

// Walks the controller through loading, none, open, closed and open again, with a wrong password
// and an overlapping call on the way.
void TestCrmVault::createLockOpen() {
    CrmVaultRig rig;
    auto vault = rig.make();
    QCOMPARE(vault->phase(), CrmVaultPhase::loading);
    rig.wait(vault->refreshStatus());
    QCOMPARE(vault->phase(), CrmVaultPhase::none);
    const std::optional<QString> code = rig.wait(vault->create(kVaultPassword));
    QVERIFY(code && code->size() == 64);
    QCOMPARE(vault->phase(), CrmVaultPhase::open);
    QVERIFY(vault->holdsKey());
    vault->lock(QStringLiteral("bye"));
    QCOMPARE(vault->phase(), CrmVaultPhase::closed);
    QVERIFY(!vault->holdsKey());
    QCOMPARE(*vault->notice(), QStringLiteral("bye"));

    // The count must stay the same: the wrong password is found out before an open request is
    // sent, so the server never sees that attempt.
    const int opensBefore = rig.count("/api/crm/vault/open");
    QVERIFY(!rig.wait(vault->openWithPassword(QStringLiteral("wrong password!"))));
    QCOMPARE(*vault->error(), QStringLiteral("The password is not correct."));
    QCOMPARE(vault->phase(), CrmVaultPhase::closed);
    QCOMPARE(rig.count("/api/crm/vault/open"), opensBefore);

    // The task starts running when it is called, not when it is awaited, so the controller is busy
    // on the next line. It is awaited further down.
    auto first = vault->openWithPassword(kVaultPassword);
    QVERIFY(vault->busy());
    // A second opening during the first gives false even with the right password, and it must not
    // disturb the first, which still succeeds.
    QVERIFY(!rig.wait(vault->openWithPassword(kVaultPassword)));
    QVERIFY(rig.wait(std::move(first)));
    QCOMPARE(vault->phase(), CrmVaultPhase::open);
    // The message of the earlier wrong password must be gone after a successful opening.
    QVERIFY(!vault->error());
    QCOMPARE(vault->toString(), QStringLiteral("CrmVaultController(phase: open)"));
}

// Opening with the recovery code also sets a new password: afterwards the new one opens the vault
// and the old one does not.
void TestCrmVault::recoveryOpenRewraps() {
    CrmVaultRig rig;
    auto vault = rig.make();
    const QString code = crmCreateOpen(rig, *vault);
    vault->lock(std::nullopt);
    QVERIFY(!rig.wait(vault->openWithRecovery(QStringLiteral("not a code"), kOtherPassword)));
    QCOMPARE(*vault->error(), QStringLiteral("That recovery code is not valid."));
    // This code is well formed but belongs to another key, so it parses and fails later than "not
    // a code" does. Both give the same message.
    const QString other = CrmRecoveryCode::format(crmVaultTestKey(9));
    QVERIFY(!rig.wait(vault->openWithRecovery(other, kOtherPassword)));
    QCOMPARE(*vault->error(), QStringLiteral("That recovery code is not valid."));
    QVERIFY(rig.wait(vault->openWithRecovery(code.toLower(), kOtherPassword)));
    QCOMPARE(vault->phase(), CrmVaultPhase::open);
    // One rewrap in total means that the two refused codes above did not replace the stored
    // password wrapping.
    QCOMPARE(rig.count("/api/crm/vault/rewrap"), 1);
    vault->lock(std::nullopt);
    QVERIFY(!rig.wait(vault->openWithPassword(kVaultPassword)));
    QVERIFY(rig.wait(vault->openWithPassword(kOtherPassword)));
}

// The vault is created but the opening that follows fails. The recovery code must be handed over
// all the same, because the vault already exists on the server, and the phase is closed, not none.
void TestCrmVault::createWhoseOpenFails() {
    CrmVaultRig rig;
    // The scripted answer is for the open request alone; the status and create requests get the
    // fake vault's usual answers.
    rig.server.enqueueFor("POST", "/api/crm/vault/open", CrmFakeVaultServer::fail(400, "Server down"));
    auto vault = rig.make();
    rig.wait(vault->refreshStatus());
    const std::optional<QString> code = rig.wait(vault->create(kVaultPassword));
    QVERIFY(code && code->size() == 64);
    QCOMPARE(vault->phase(), CrmVaultPhase::closed);
    QCOMPARE(*vault->error(), QStringLiteral("Server down"));
    QVERIFY(!vault->holdsKey());
    // The key held for the opening that failed has to be overwritten too, not just dropped.
    QVERIFY(rig.wipeLog->allZero());
}

// With no repository, status, open and create end quietly with the phase unavailable or an empty
// result. guard has to return the callback's value, so it throws instead.
void TestCrmVault::withoutRepository() {
    CrmVaultRig rig;
    // Must be set before make, since the controller takes its repository access from the rig.
    rig.withRepository = false;
    auto vault = rig.make();
    rig.wait(vault->refreshStatus());
    QCOMPARE(vault->phase(), CrmVaultPhase::unavailable);
    QVERIFY(!rig.wait(vault->openWithPassword(kVaultPassword)));
    QVERIFY(!rig.wait(vault->create(kVaultPassword)));
    std::function<QCoro::Task<QList<CrmContact>>(std::shared_ptr<CrmRepository>)> contacts =
        [](std::shared_ptr<CrmRepository> r) { return r->contacts(); };
    try {
        rig.wait(vault->guard(contacts));
        QFAIL("guard ran without a repository");
    } catch (const ZidurezException &e) {
        QCOMPARE(e.message(), QStringLiteral("People needs a server session: sign in to use it."));
    }
    // None of the four calls above may reach the network.
    QCOMPARE(rig.server.requestCount(), 0);
}

// Two calls that both find the vault closed must share a single reopening with the remembered key,
// then both be repeated.
void TestCrmVault::guardsShareOneReopen() {
    CrmVaultRig rig;
    auto vault = crmRememberedThenRestart(rig);
    // With a closed status, refreshStatus would itself reopen the vault from the remembered key,
    // and the guards below would have nothing to do.
    rig.vault.open = true; // the status says open: the vault opened elsewhere in this session
    rig.wait(vault->refreshStatus());
    QCOMPARE(vault->phase(), CrmVaultPhase::open);
    QVERIFY(vault->keepOpen());
    // The controller is not told of this. Its phase stays open until a guarded request is refused.
    rig.vault.open = false; // the server closed it meanwhile
    rig.server.clearRequests();
    std::function<QCoro::Task<QList<CrmContact>>(std::shared_ptr<CrmRepository>)> contacts =
        [](std::shared_ptr<CrmRepository> r) { return r->contacts(); };
    // Both tasks are started before either is awaited, so that they overlap. Awaiting the first
    // here would let it finish the reopening alone.
    auto one = vault->guard(contacts);
    auto two = vault->guard(contacts);
    rig.wait(std::move(one));
    rig.wait(std::move(two));
    QCOMPARE(rig.count("/api/crm/vault/open"), 1);
    // Four requests: two that are refused as closed, and the same two again after the one
    // reopening.
    QCOMPARE(rig.count("/api/crm/contacts"), 4);
    QCOMPARE(vault->phase(), CrmVaultPhase::open);
    QVERIFY(vault->holdsKey());
}

// A lock on another device changes the server's lock epoch. The remembered key was stored with the
// earlier epoch, so guard may not use it to reopen: it closes the vault, drops the key and throws
// CrmVaultClosed.
void TestCrmVault::guardLocksOnChangedEpoch() {
    CrmVaultRig rig;
    auto vault = crmRememberedThenRestart(rig);
    rig.vault.open = true;
    rig.wait(vault->refreshStatus());
    rig.vault.open = false;
    rig.vault.lockEpoch = 2; // locked on another device
    std::function<QCoro::Task<QList<CrmContact>>(std::shared_ptr<CrmRepository>)> contacts =
        [](std::shared_ptr<CrmRepository> r) { return r->contacts(); };
    QVERIFY_THROWS_EXCEPTION(CrmVaultClosed, rig.wait(vault->guard(contacts)));
    QCOMPARE(vault->phase(), CrmVaultPhase::closed);
    QCOMPARE(*vault->notice(), QStringLiteral("The vault was closed. Open it again to continue."));
    // The stored record is rewritten after the exception has already reached the caller, so the
    // text is polled. The key goes, while the choice to keep the vault open stays.
    QVERIFY(rig.until([&] { return !rig.storedText().contains(QLatin1String("kek")); }));
    QVERIFY(rig.storedText().contains(QLatin1String("\"enabled\":true")));
}

// Changing the account must clear the old account's vault state within the call itself, then load
// the status for the new one.
void TestCrmVault::accountSwitch() {
    CrmVaultRig rig;
    auto vault = crmRememberedThenRestart(rig);
    rig.wait(vault->refreshStatus());
    QCOMPARE(vault->phase(), CrmVaultPhase::open);
    const quint64 opening = vault->openingEpoch();
    rig.server.clearRequests();
    rig.session.switchTo(QStringLiteral("u2"));
    // These checks follow switchTo without running the event loop, so they prove that the key and
    // settings are dropped synchronously.
    QVERIFY(!vault->holdsKey());
    QVERIFY(!vault->keepOpen());
    QVERIFY(!vault->autoLockMinutes());
    // The opening epoch moves on with the account, so a value noted before the switch no longer
    // matches.
    QVERIFY(vault->openingEpoch() > opening);
    QCOMPARE(vault->phase(), CrmVaultPhase::loading);
    QVERIFY(rig.until([&] { return vault->phase() != CrmVaultPhase::loading; }));
    QCOMPARE(rig.count("/api/crm/vault/status"), 1);
    // The key stored for the account that was left is removed as well, a little later than the
    // state in memory.
    QVERIFY(rig.until([&] { return !rig.storedText().contains(QLatin1String("kek")); }));
    // Signing out has no status to wait for: the phase is unavailable at once, not loading.
    rig.session.switchTo(std::nullopt);
    QCOMPARE(vault->phase(), CrmVaultPhase::unavailable);
}

// An answer asked for under one account that arrives after a switch to another must not be
// applied.
void TestCrmVault::lateStatusDropped() {
    CrmVaultRig rig;
    rig.vault.exists = true;
    rig.vault.open = true;
    rig.vault.autoLockMinutes = 60;
    // The body is taken from the vault fields at this point: open, with 60 minutes. If it were
    // applied late, both final checks would fail.
    FakeResponse slow = CrmFakeVaultServer::ok(rig.vault.status());
    slow.headDelayMs = 300;
    // Scripted answers are used in the order queued: the slow one goes to the first account's
    // request, the quick "no vault" one to the second's.
    rig.server.enqueueFor("GET", "/api/crm/vault/status", slow);
    rig.server.enqueueFor("GET", "/api/crm/vault/status",
                          CrmFakeVaultServer::ok(Json{{"exists", false}, {"open", false}}));
    auto vault = rig.make();
    auto late = vault->refreshStatus();
    // Without this wait the switch could come before the first request reached the server, and the
    // slow answer would go to the wrong account.
    QVERIFY(rig.server.waitForRequests(1));
    rig.session.switchTo(QStringLiteral("u2"));
    rig.wait(std::move(late));
    QVERIFY(rig.until([&] { return rig.count("/api/crm/vault/status") == 2 && vault->phase() == CrmVaultPhase::none; }));
    // Waits longer than the 300 ms delay, so the slow answer has had time to arrive before the
    // last checks.
    rig.settle(400);
    QCOMPARE(vault->phase(), CrmVaultPhase::none);
    QVERIFY(!vault->autoLockMinutes());
}

// The rows vary the server's setting, the time since last use and one change made during the
// restart. reopens and secretKept are separate columns because a key that is not used is not
// always deleted.
void TestCrmVault::restartReopen_data() {
    QTest::addColumn<int>("autoLock");      // -1: absent on the server
    QTest::addColumn<int>("minutesLater");
    QTest::addColumn<QString>("change");    // "salt", "epoch", "v2" or ""
    QTest::addColumn<bool>("reopens");
    QTest::addColumn<bool>("secretKept");
    QTest::newRow("30, used 29 min ago") << 30 << 29 << "" << true << true;
    // The limit itself counts as expired: 29 minutes after the last use reopens, 30 does not, and
    // the key is deleted.
    QTest::newRow("30, used 30 min ago") << 30 << 30 << "" << false << false;
    // 0 means no time limit, so even 3 * 24 * 60 = 4320 minutes later the vault reopens.
    QTest::newRow("0, days later") << 0 << 3 * 24 * 60 << "" << true << true;
    // With no setting on the server there is no reopening, but the key is left in the store.
    QTest::newRow("absent") << -1 << 1 << "" << false << true;
    QTest::newRow("new salt") << 30 << 1 << "salt" << false << false;
    QTest::newRow("new lock epoch") << 30 << 1 << "epoch" << false << false;
    // A record of a version that cannot be read is ignored and left as it is, so its key text
    // remains.
    QTest::newRow("record v2") << 30 << 1 << "v2" << false << true;
}

void TestCrmVault::restartReopen() {
    QFETCH(int, autoLock);
    QFETCH(int, minutesLater);
    QFETCH(QString, change);
    QFETCH(bool, reopens);
    QFETCH(bool, secretKept);
    CrmVaultRig rig;
    {
        auto first = rig.make();
        crmCreateOpen(rig, *first);
        // The "absent" row, -1, also sets 30 here so that the key gets remembered. The setting is
        // taken off the server after the first controller has gone.
        rig.wait(first->setAutoLock(autoLock == 0 ? 0 : 30));
        QVERIFY(rig.wait(first->enableKeepOpen(kVaultPassword)));
        first->dispose();
    }
    rig.vault.open = false;
    rig.vault.autoLockMinutes = autoLock < 0 ? std::nullopt : std::optional<qint64>(autoLock);
    if (change == QLatin1String("salt")) {
        // The stored key was derived with the earlier salt. Changing the salt in the server's
        // parameters stands for a password changed elsewhere, after which the stored key no longer
        // fits.
        Json wrapped = rig.vault.params["wrappedDekPwd"];
        wrapped["salt"] = "AAAAAAAAAAAAAAAAAAAAAA==";
        rig.vault.params["wrappedDekPwd"] = wrapped;
    } else if (change == QLatin1String("epoch")) {
        rig.vault.lockEpoch = 9;
    } else if (change == QLatin1String("v2")) {
        // Writes the same record back with just its version number changed, so nothing else can
        // explain the different result.
        rig.secrets->setValue(SecureCrmDeviceKeyStore::keyFor(QStringLiteral("u1")),
                              rig.storedText().replace(QLatin1String("\"v\":1"), QLatin1String("\"v\":2")));
    }
    // The time moves before the second controller exists, as it would while the app is not
    // running.
    rig.clock.setNow(rig.clock.now() + std::chrono::minutes(minutesLater));
    auto vault = rig.make();
    rig.server.clearRequests();
    rig.wait(vault->refreshStatus());
    QCOMPARE(vault->phase(), reopens ? CrmVaultPhase::open : CrmVaultPhase::closed);
    QCOMPARE(rig.count("/api/crm/vault/open"), reopens ? 1 : 0);
    // The choice survives an expired, outdated or unused key. It reads as off only for the v2
    // record, which does not decode at all.
    QCOMPARE(vault->keepOpen(), change != QLatin1String("v2"));
    rig.settle(100);
    QCOMPARE(rig.storedText().contains(QLatin1String("\"kek\"")), secretKept);
}

// Times in seconds on both sides of the limits. Without a setting there are two: 30 minutes idle
// and 8 hours in all, even while in use. A setting from the server replaces both.
void TestCrmVault::expiryRules_data() {
    QTest::addColumn<int>("autoLock"); // -1 absent
    QTest::addColumn<int>("idleSeconds");
    QTest::addColumn<int>("usedEverySeconds"); // 0: no use
    QTest::addColumn<bool>("locks");
    QTest::newRow("absent, idle 29:59") << -1 << 29 * 60 + 59 << 0 << false;
    QTest::newRow("absent, idle 30:00") << -1 << 30 * 60 << 0 << true;
    // Use every 600 seconds keeps the idle time at 10 minutes or less, so only the 8-hour limit
    // can close the vault here.
    QTest::newRow("absent, 8 h in use") << -1 << 8 * 3600 << 600 << true;
    QTest::newRow("absent, 7:59 h in use") << -1 << 8 * 3600 - 60 << 600 << false;
    QTest::newRow("0, a day idle") << 0 << 24 * 3600 << 0 << false;
    QTest::newRow("15, idle 15:00") << 15 << 15 * 60 << 0 << true;
    // With 60 minutes set, 9 hours of steady use do not close the vault: the 8-hour limit does not
    // apply.
    QTest::newRow("60, 9 h in use") << 60 << 9 * 3600 << 600 << false;
}

void TestCrmVault::expiryRules() {
    QFETCH(int, autoLock);
    QFETCH(int, idleSeconds);
    QFETCH(int, usedEverySeconds);
    QFETCH(bool, locks);
    CrmVaultRig rig;
    auto vault = rig.make();
    crmCreateOpen(rig, *vault);
    if (autoLock >= 0)
        QVERIFY(rig.wait(vault->setAutoLock(autoLock)));
    // setAutoLock went through guard: activity counts from now.
    std::function<QCoro::Task<QList<CrmContact>>(std::shared_ptr<CrmRepository>)> contacts =
        [](std::shared_ptr<CrmRepository> r) { return r->contacts(); };
    rig.wait(vault->guard(contacts));
    if (autoLock == 0) {
        QVERIFY(vault->openUntilClosed());
        QVERIFY(!vault->closesAt());
    } else if (autoLock > 0) {
        // The closing time is counted from the guard call just made, as the clock has not moved
        // since.
        QCOMPARE(*vault->closesAt(), rig.clock.now() + std::chrono::minutes(autoLock));
    }
    int elapsed = 0;
    while (elapsed < idleSeconds) {
        // The last step is cut to fit. For 7:59 hours, 28740 seconds, that is 47 steps of 600 and
        // one of 540.
        const int step = usedEverySeconds > 0 ? std::min(usedEverySeconds, idleSeconds - elapsed) : idleSeconds - elapsed;
        rig.clock.advance(std::chrono::seconds(step));
        elapsed += step;
        // No use is made after the last step, since it would start the idle time anew just before
        // the check. A vault that has already closed is not used either, as guard would throw.
        if (usedEverySeconds > 0 && elapsed < idleSeconds && vault->phase() == CrmVaultPhase::open)
            rig.wait(vault->guard(contacts));
    }
    vault->checkExpiry();
    QCOMPARE(vault->phase(), locks ? CrmVaultPhase::closed : CrmVaultPhase::open);
    // The notice is the same for the 8-hour limit, though the vault was in use until then.
    if (locks)
        QCOMPARE(*vault->notice(), QStringLiteral("The vault closed after a period of inactivity."));
}

// Without a setting the vault closes after 5 minutes in the background. With 60 minutes set, 10
// minutes away leave it open.
void TestCrmVault::backgroundRule_data() {
    QTest::addColumn<int>("autoLock");
    QTest::addColumn<int>("awaySeconds");
    QTest::addColumn<bool>("closes");
    QTest::newRow("absent, 4:59") << -1 << 4 * 60 + 59 << false;
    QTest::newRow("absent, 5:00") << -1 << 5 * 60 << true;
    QTest::newRow("60, 10 min") << 60 << 10 * 60 << false;
}

void TestCrmVault::backgroundRule() {
    QFETCH(int, autoLock);
    QFETCH(int, awaySeconds);
    QFETCH(bool, closes);
    CrmVaultRig rig;
    auto vault = rig.make();
    crmCreateOpen(rig, *vault);
    if (autoLock >= 0)
        QVERIFY(rig.wait(vault->setAutoLock(autoLock)));
    // The time away counts from here. Paused comes after the clock has moved and must not restart
    // the count, or the time away would be zero and the 5:00 row would stay open.
    vault->didChangeAppLifecycleState(zengine::AppLifecycleState::Hidden);
    rig.clock.setNow(rig.clock.now() + std::chrono::seconds(awaySeconds));
    vault->didChangeAppLifecycleState(zengine::AppLifecycleState::Paused);
    vault->didChangeAppLifecycleState(zengine::AppLifecycleState::Resumed);
    QCOMPARE(vault->phase(), closes ? CrmVaultPhase::closed : CrmVaultPhase::open);
    if (closes) {
        QCOMPARE(*vault->notice(), QStringLiteral("The vault closed because the app was in the background."));
        // The vault is closed locally at once; the request that tells the server follows on its
        // own, so it is polled.
        QVERIFY(rig.until([&] { return rig.count("/api/crm/vault/close") == 1; }));
    }
}

// The vault is open on the server but this controller holds no key for it. Ten hours exceed both
// the idle and the 8-hour limit, yet the expiry check leaves the phase alone.
void TestCrmVault::openElsewhereNeverLocked() {
    CrmVaultRig rig;
    rig.vault.exists = true;
    rig.vault.open = true;
    auto vault = rig.make();
    rig.wait(vault->refreshStatus());
    QCOMPARE(vault->phase(), CrmVaultPhase::open);
    QVERIFY(!vault->holdsKey());
    rig.clock.advance(10h);
    vault->checkExpiry();
    QCOMPARE(vault->phase(), CrmVaultPhase::open);
}

// "Keep open" counts as on only after the record has been written: a failing store leaves it off
// with a general error, and a later try succeeds.
void TestCrmVault::keepOpenWriteFailure() {
    CrmVaultRig rig;
    auto vault = rig.make();
    crmCreateOpen(rig, *vault);
    QVERIFY(rig.wait(vault->setAutoLock(60)));
    rig.secrets->setFailing(MemorySecureSecretStore::Operation::write, true);
    QVERIFY(!rig.wait(vault->enableKeepOpen(kVaultPassword)));
    QVERIFY(!vault->keepOpen());
    QCOMPARE(*vault->error(), QStringLiteral("Something went wrong. Please try again."));
    rig.secrets->setFailing(MemorySecureSecretStore::Operation::write, false);
    QVERIFY(!rig.wait(vault->enableKeepOpen(QStringLiteral("wrong password!"))));
    QCOMPARE(*vault->error(), QStringLiteral("The password is not correct."));
    QVERIFY(rig.wait(vault->enableKeepOpen(kVaultPassword)));
    QVERIFY(vault->keepOpen());
    rig.wait(vault->disableKeepOpen());
    QVERIFY(!vault->keepOpen());
    // Turning the choice off removes the whole record, unlike a lock, which takes out the key and
    // leaves enabled true.
    QVERIFY(rig.storedText().isEmpty());
    // Forgetting the key on this device does not close the vault that is open now.
    QCOMPARE(vault->phase(), CrmVaultPhase::open);
}

void TestCrmVault::sensitiveAccess() {
    CrmVaultRig rig;
    rig.vault.sensitiveSupported = false;
    auto vault = rig.make();
    crmCreateOpen(rig, *vault);
    // Whether the server supports sensitive access becomes known some time after the opening, so
    // an empty value means not known yet, not unsupported.
    QVERIFY(rig.until([&] { return vault->sensitiveSupported().has_value(); }));
    QCOMPARE(*vault->sensitiveSupported(), false);
    QVERIFY(!rig.wait(vault->enableSensitiveAccess(kVaultPassword)));
    QCOMPARE(*vault->error(), QStringLiteral("Something went wrong. Please try again."));

    rig.vault.sensitiveSupported = true;
    // The expiry is built from the rig's clock, because the controller compares it with that clock
    // and not with the real time.
    rig.vault.sensitiveExpiresAt = (rig.clock.now() + 10min).toUtc().toIso8601String();
    auto second = rig.make();
    crmCreateOpen(rig, *second);
    QVERIFY(rig.until([&] { return second->sensitiveSupported() == std::optional<bool>(true); }));
    QVERIFY(!rig.wait(second->enableSensitiveAccess(QStringLiteral("wrong password!"))));
    QVERIFY(!second->sensitiveAccessOn());
    QVERIFY(rig.wait(second->enableSensitiveAccess(kVaultPassword)));
    QVERIFY(second->sensitiveAccessOn());
    QCOMPARE(second->sensitiveMaxMinutes(), 20);
    QCOMPARE(second->sensitiveAudit()->size(), 1);
    // Expired: off at once, cleared at the next check.
    rig.clock.setNow(rig.clock.now() + 11min);
    // The two getters differ here: sensitiveAccessOn compares the 10-minute expiry with the clock,
    // now 11 minutes on, while sensitiveOn still reports the grant until checkExpiry clears it.
    QVERIFY(!second->sensitiveAccessOn());
    QVERIFY(second->sensitiveOn());
    second->checkExpiry();
    QVERIFY(!second->sensitiveOn());
    // A lock takes it off too.
    rig.vault.sensitiveExpiresAt = (rig.clock.now() + 10min).toUtc().toIso8601String();
    rig.wait(second->loadSensitiveAccess());
    QVERIFY(second->sensitiveAccessOn());
    second->lock(std::nullopt);
    QVERIFY(!second->sensitiveOn());
    QVERIFY(rig.wipeLog->allZero());
}

// Takes a vault through create, remember, close, recovery and auto-lock, collecting its secrets in
// several encodings. None may then appear in the log, and no file may have been written in the
// application data folder.
void TestCrmVault::noPlaintextSecrets() {
    QTemporaryDir appData;
    QVERIFY(appData.isValid());
    // Points the standard data location at an empty folder before a rig exists, so that a file
    // written there by the code under test is found at the end.
    qputenv("XDG_DATA_HOME", appData.path().toUtf8());
    // A message handler is a plain function pointer, so the lambda cannot capture and has to reach
    // the list as a static. Being static, the list is cleared first.
    static QStringList captured;
    captured.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
        captured.append(m);
    });
    QStringList secrets{kVaultPassword, kOtherPassword};
    {
        // The rig lives in this inner block so that messages written during its destruction are
        // still captured.
        CrmVaultRig rig;
        auto vault = rig.make();
        const QString code = crmCreateOpen(rig, *vault);
        secrets << code << QString(code).remove(QLatin1Char('-'));
        const std::optional<SecretBytes> recovery = CrmRecoveryCode::parse(code);
        const QByteArray recoveryRaw = recovery->toByteArrayCopy();
        // A leak could show the key in another form than the code, so its base64, hex and
        // base64url texts are looked for too.
        secrets << QString::fromLatin1(recoveryRaw.toBase64()) << QString::fromLatin1(recoveryRaw.toHex())
                << QString::fromLatin1(recoveryRaw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        rig.wait(vault->setAutoLock(30));
        QVERIFY(rig.wait(vault->enableKeepOpen(kVaultPassword)));
        // The data key as the open request carried it.
        for (const RecordedRequest &r : rig.server.requests()) {
            if (r.path() != "/api/crm/vault/open")
                continue;
            const QByteArray dek = QByteArray::fromBase64(QByteArray::fromStdString(tryParseJson(r.body)["dek"].get<std::string>()));
            secrets << QString::fromLatin1(dek.toBase64()) << QString::fromLatin1(dek.toHex())
                    << QString::fromLatin1(dek.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
                    << QString::fromLatin1(dek);
        }
        const auto record = CrmRememberedKey::decode(rig.storedText());
        QVERIFY(record && record->kek);
        const QByteArray kek = QByteArray::fromBase64(record->kek->toLatin1());
        secrets << QString::fromLatin1(kek.toHex())
                << QString::fromLatin1(kek.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        // Prints both objects on purpose: their debug output must leave the secrets out, and it
        // gives the captured log something to search.
        qDebug() << *vault << *record;
        QCOMPARE(rig.secrets->names(), QStringList{QStringLiteral("crm-vault-device-key:u1")});
        rig.wait(vault->close());
        QVERIFY(rig.until([&] { return !rig.storedText().contains(QLatin1String("kek")); }));
        // What the user typed stays theirs: the controller wipes copies of its own.
        const QString typed = secretTextCopy(kOtherPassword);
        QVERIFY(rig.wait(vault->openWithRecovery(code, typed)));
        // typed has a buffer of its own, so wiping it in place would show here. A literal would
        // pass in any case, as its buffer is not overwritten.
        QCOMPARE(typed, kOtherPassword);
        // 31 minutes pass the 30-minute setting. advance runs the due timers, so the vault closes
        // with no call to checkExpiry.
        rig.clock.advance(31min);
        QCOMPARE(vault->phase(), CrmVaultPhase::closed);
        rig.settle(100);
        QVERIFY(!rig.storedText().contains(QLatin1String("kek")));
        // Disposing comes before the log is read, so what the controller wipes at its end is
        // counted as well.
        vault->dispose();
        QVERIFY(rig.wipeLog->allZero());
        // allZero alone would also hold if some secret had never been wiped, so the log must name
        // these five kinds.
        for (const QString &what : {QStringLiteral("dek"), QStringLiteral("kek"), QStringLiteral("recovery-key"),
                                    QStringLiteral("password-text"), QStringLiteral("recovery-code-text")})
            QVERIFY2(rig.wipeLog->wiped(what), qPrintable(what));
    }
    qInstallMessageHandler(previous);
    // With no captured line the loops below would pass without checking anything.
    QVERIFY(!captured.isEmpty());
    for (const QString &line : std::as_const(captured))
        for (const QString &secret : std::as_const(secrets))
            QVERIFY2(secret.size() < 8 || !line.contains(secret), qPrintable(line));
    QDirIterator files(appData.path(), QDir::Files, QDirIterator::Subdirectories);
    QVERIFY2(!files.hasNext(), "a file was written in the application data");
}

// Measures the thread's longest pause twice with the same timer, first alone and then while a
// password is derived.
void TestCrmVault::uiThreadLiveDuringDerivation() {
    // The longest pause of a 5 ms timer while the password is derived stays near the pause of the
    // timer alone.
    auto longestGap = [](const std::function<bool()> &busy, int minimumMs) {
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0, longest = 0;
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        tick.start();
        // Runs while the work is busy or the minimum time has not passed. The first measurement is
        // never busy and lasts 300 ms; the second has no minimum and lasts as long as the opening.
        while (busy() || clock.elapsed() < minimumMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        return longest;
    };
    CrmVaultRig rig;
    auto vault = rig.make();
    crmCreateOpen(rig, *vault);
    vault->lock(std::nullopt);
    const qint64 idle = longestGap([] { return false; }, 300);
    // Started after the idle measurement, so the derivation cannot add to the value it is compared
    // with.
    auto open = vault->openWithPassword(kVaultPassword);
    QElapsedTimer derivation;
    derivation.start();
    const qint64 during = longestGap([&] { return !open.isReady(); }, 0);
    // The second half of the bound uses this time. With an idle pause of 6 ms the first limit is
    // 150 ms. A pause of 160 ms still passes if the opening took more than 480 ms, but one of 400
    // ms in an opening of 400 ms fails both halves.
    const qint64 took = derivation.elapsed();
    QVERIFY(rig.wait(std::move(open)));
    // A derivation on this thread would stall the timer for all of its time; on a busy machine the
    // scheduler alone can delay a tick by tens of milliseconds, so the bound leaves room for that.
    QVERIFY2(during <= std::max<qint64>(3 * idle, 150) || during * 3 < took,
             qPrintable(QStringLiteral("%1 vs %2 ms (derivation %3 ms)").arg(during).arg(idle).arg(took)));
}

// Starts the tests with a QCoreApplication, which is enough for event loop and timers and needs no
// display. The moc file is included below because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(TestCrmVault)
#include "tst_crm_vault.moc"
