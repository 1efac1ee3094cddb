/*
 * Checks an in-memory secret store and a browser sign-in client that talks to its host over a
 * method channel. Operations return asynchronous results, which waitResult turns into a plain
 * value or a thrown exception. For sign-in, the test plays the host: it registers a handler on the
 * same messenger and channel name as the client, then compares the returned address or the message
 * of the exception. The messages are compared in English, so the language is set before the first
 * test.
 */
#include "app/core/fake_clock.h"
#include "app/l10n/localization.h"
#include "app/platform/secure_secret_store.h"
#include "app/platform/web_authenticator.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "support/task_result.h"

#include <QtTest>

using namespace zidurez;
using zengine::MethodCall;
using zengine::MethodChannel;
using zengine::MethodResult;
using zengine::Value;

using zidurez::test::waitResult;

class TestPlatformServices : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this slot once before the other tests.
    void initTestCase() { m_l10n.setChoice(LanguageChoice::english); }
    void memoryStoreReadsWritesAndFails();
    void memoryStoreHoldsOperationsInOrder();
    void webAuthenticatorAnswers_data();
    void webAuthenticatorAnswers();
    void nativeAppleAvailability();

private:
    Localization m_l10n{QStringList{QStringLiteral("en")}};
};

void TestPlatformServices::memoryStoreReadsWritesAndFails() {
    MemorySecureSecretStore store;
    QVERIFY(!waitResult(store.read(QStringLiteral("k"))));
    waitResult(store.write(QStringLiteral("k"), QStringLiteral("v")));
    QCOMPARE(waitResult(store.read(QStringLiteral("k"))).value_or(QString()), QStringLiteral("v"));
    waitResult(store.remove(QStringLiteral("k")));
    waitResult(store.remove(QStringLiteral("k"))); // deleting a missing entry succeeds
    // From here on writes fail, while reads and removals are left alone.
    store.setFailing(MemorySecureSecretStore::Operation::write, true);
    QVERIFY_THROWS_EXCEPTION(SecureStoreError, waitResult(store.write(QStringLiteral("k"), QStringLiteral("secret"))));
    // A failed write must leave no value behind. value() looks into the store directly, without an
    // asynchronous read.
    QVERIFY(!store.value(QStringLiteral("k")));
    // Failed attempts count too: one write that succeeded and one that was refused.
    QCOMPARE(store.count(MemorySecureSecretStore::Operation::write), 2);
    // The exception is caught by hand because its text is examined: the value being stored must
    // not leak into an error message.
    try {
        waitResult(store.write(QStringLiteral("k"), QStringLiteral("secret")));
        QFAIL("the write did not fail");
    } catch (const SecureStoreError &e) {
        QVERIFY(!e.message().contains(u"secret"));
    }
}

void TestPlatformServices::memoryStoreHoldsOperationsInOrder() {
    MemorySecureSecretStore store;
    // While held, operations queue up as pending and change nothing, which makes their order
    // observable.
    store.setHeld(true);
    auto first = store.write(QStringLiteral("k"), QStringLiteral("1"));
    auto second = store.write(QStringLiteral("k"), QStringLiteral("2"));
    QDeadlineTimer deadline(2000);
    // The writes may reach the store only once the event loop runs, so events are pumped in slices
    // of up to 10 ms. The deadline stops the loop after two seconds, and the comparison below then
    // reports the missing operation.
    while (store.pending() < 2 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCOMPARE(store.pending(), 2);
    QVERIFY(!store.value(QStringLiteral("k")));
    store.setHeld(false);
    // Waiting for the second write first shows that the order of waiting has no influence: "1" is
    // still applied before "2", so "2" remains.
    waitResult(second);
    waitResult(first);
    QCOMPARE(store.value(QStringLiteral("k")).value_or(QString()), QStringLiteral("2"));
}

void TestPlatformServices::webAuthenticatorAnswers_data() {
    QTest::addColumn<int>("kind"); // 0 success text, 1 null, 2 error busy, 3 other error, 4 no handler, 5 bad url
    QTest::addColumn<QString>("expected");
    QTest::newRow("address") << 0 << "zid.urazavuvuz.ezoduvi://auth/google?state=s";
    // "none" is this test's own mark for an empty result, so closing the window is an ordinary
    // outcome and not an error.
    QTest::newRow("closed") << 1 << "none";
    QTest::newRow("busy") << 2 << "A sign-in is already in progress. Finish or close it before trying again.";
    // The host's own code and text, "failed" and "boom", must not reach the user; a general
    // message replaces them.
    QTest::newRow("other error") << 3 << "Couldn’t open the sign-in window. Try again.";
    QTest::newRow("no bridge") << 4 << "Browser sign-in isn’t available on this device.";
    QTest::newRow("not an address") << 5 << "The sign-in response isn’t valid.";
}

void TestPlatformServices::webAuthenticatorAnswers() {
    QFETCH(int, kind);
    QFETCH(QString, expected);
    zengine::BinaryMessenger messenger;
    MethodChannel channel(&messenger, QString::fromLatin1(PlatformWebAuthenticator::kChannel));
    QString sentUrl, sentScheme;
    // Without a handler the call finds nobody to answer, which has to be reported as sign-in not
    // being available.
    if (kind != 4) {
        channel.setMethodCallHandler([&](const MethodCall &call) -> MethodResult {
            if (call.method != u"authenticate")
                return MethodResult::notImplemented();
            // A missing argument leaves the text empty, so the comparison at the end fails instead
            // of the handler.
            if (const Value *url = call.argumentMap().find(QStringLiteral("url")))
                sentUrl = url->toString();
            if (const Value *scheme = call.argumentMap().find(QStringLiteral("callbackScheme")))
                sentScheme = scheme->toString();
            switch (kind) {
            case 0: return MethodResult::success(Value(QStringLiteral("zid.urazavuvuz.ezoduvi://auth/google?state=s")));
            case 1: return MethodResult::success();
            case 2: return MethodResult::error(QStringLiteral("busy"));
            case 3: return MethodResult::error(QStringLiteral("failed"), QStringLiteral("boom"));
            // Only kind 5 gets here, since kind 4 installs no handler. The host reports success,
            // yet the client has to reject the text as an address.
            default: return MethodResult::success(Value(QStringLiteral("::not a url")));
            }
        });
    }
    PlatformWebAuthenticator authenticator(&messenger);
    QString got;
    try {
        const auto url = waitResult(authenticator.authenticate(QUrl(QStringLiteral("https://z.example/api/auth/oauth/google?a=1")),
                                                        QStringLiteral("zid.urazavuvuz.ezoduvi")));
        got = url ? url->toString() : QStringLiteral("none");
    } catch (const WebAuthException &e) {
        got = e.message();
    }
    QCOMPARE(got, expected);
    // With no handler nothing was recorded. In the other cases the address must arrive unchanged,
    // query included, together with the callback scheme.
    if (kind != 4) {
        QCOMPARE(sentUrl, QStringLiteral("https://z.example/api/auth/oauth/google?a=1"));
        QCOMPARE(sentScheme, QStringLiteral("zid.urazavuvuz.ezoduvi"));
    }
    // Cancelling never fails, whatever the host does.
    waitResult(authenticator.cancel());
}

void TestPlatformServices::nativeAppleAvailability() {
    zengine::BinaryMessenger messenger;
    // A host that does not answer counts as not available; the question itself must not throw.
    QVERIFY(!waitResult(PlatformWebAuthenticator::nativeAppleAvailable(&messenger)));
    MethodChannel channel(&messenger, QString::fromLatin1(PlatformWebAuthenticator::kChannel));
    channel.setMethodCallHandler([](const MethodCall &) { return MethodResult::success(Value(true)); });
    QVERIFY(waitResult(PlatformWebAuthenticator::nativeAppleAvailable(&messenger)));
    // Setting a handler again replaces the previous one. An error answer also reads as false, so
    // callers need no error handling for this check.
    channel.setMethodCallHandler([](const MethodCall &) { return MethodResult::error(QStringLiteral("x")); });
    QVERIFY(!waitResult(PlatformWebAuthenticator::nativeAppleAvailable(&messenger)));
}

QTEST_GUILESS_MAIN(TestPlatformServices)
#include "tst_platform_services.moc"
