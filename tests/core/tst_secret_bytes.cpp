/*
 * Checks the move-only SecretBytes buffer together with the random byte, hex and temporary id
 * helpers. Raw pointers from data() are compared before and after a call, which shows whether
 * bytes were wiped, moved or cloned in the same block or a new one. Each test builds its own
 * buffers, so the tests share no state and their order does not matter.
 */
#include "app/core/errors.h"
#include "app/core/secret_bytes.h"
#include "app/core/secure_random.h"

#include <QRegularExpression>
#include <QtTest>

#include <set>
#include <type_traits>

using namespace zidurez;

// Compile-time rule: a duplicate has to be asked for by name, through clone() or copyOf(), so
// passing a secret by value cannot leave a second copy behind.
static_assert(!std::is_copy_constructible_v<SecretBytes>);
static_assert(!std::is_copy_assignable_v<SecretBytes>);
static_assert(std::is_nothrow_move_constructible_v<SecretBytes>);

class TestSecretBytes : public QObject {
    Q_OBJECT
private slots:
    void randomBytesAndHex();
    void temporaryIds();
    void wipeZeroesInPlace();
    void movesLeaveTheSourceEmpty();
    void cloneIsIndependent();
    void takeFromWipesTheSource();
    void comparesBySize();
};

void TestSecretBytes::randomBytesAndHex() {
    QCOMPARE(secureRandomBytes(0).size(), 0);
    QCOMPARE(secureRandomBytes(32).size(), 32);
    QVERIFY(secureRandomBytes(32) != secureRandomBytes(32));
    QVERIFY_THROWS_EXCEPTION(ArgumentError, secureRandomBytes(-1));
    // A large request is filled to its end, not only as far as one read of the generator goes.
    const QByteArray large = secureRandomBytes(48 << 20);
    QCOMPARE(large.size(), 48 << 20);
    // Random data holds about 4096 / 256 = 16 zero bytes here, so 64 leaves wide room for chance,
    // while a zeroed, unfilled tail would count 4096.
    QVERIFY(large.right(4096).count('\0') < 64);
    const QString hex = secureRandomHex(16);
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(hex).hasMatch());
}

void TestSecretBytes::temporaryIds() {
    const QRegularExpression form(QStringLiteral("^tmp_[0-9a-f]{16}$"));
    std::set<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString id = newTemporaryId();
        QVERIFY2(form.match(id).hasMatch(), qPrintable(id));
        seen.insert(id);
    }
    // Sixteen hex digits are 64 bits, so a chance repeat among 200 ids is negligible and a smaller
    // set means a broken generator.
    QCOMPARE(seen.size(), size_t(200));
}

void TestSecretBytes::wipeZeroesInPlace() {
    SecretBytes secret = SecretBytes::random(64);
    QCOMPARE(secret.size(), 64);
    const unsigned char *before = secret.data();
    secret.wipe();
    // The address must stay the same: zeroing a freshly allocated block would leave the old bytes
    // in the freed one.
    QCOMPARE(secret.data(), before);
    QCOMPARE(secret.size(), 64);
    QCOMPARE(secret.toByteArrayCopy(), QByteArray(64, '\0'));
    secret.clear();
    QVERIFY(secret.isEmpty());
    QVERIFY(secret.data() == nullptr);
    secret.wipe();  // harmless on an empty buffer
}

void TestSecretBytes::movesLeaveTheSourceEmpty() {
    SecretBytes a = SecretBytes::copyOf("key material");
    const unsigned char *bytes = a.data();
    SecretBytes b(std::move(a));
    QVERIFY(a.isEmpty());
    QVERIFY(a.data() == nullptr);
    QCOMPARE(b.data(), bytes);  // moved, not copied
    // Starts with four bytes of its own, so the assignment below has to replace existing content.
    SecretBytes c(4);
    c = std::move(b);
    QVERIFY(b.isEmpty());
    QCOMPARE(c.view(), QByteArrayView("key material"));
    // Moving a value onto itself keeps its bytes (through a reference: the compiler warns of the
    // plain self-move it is written to survive).
    SecretBytes &same = c;
    c = std::move(same);
    QCOMPARE(c.size(), 12);
}

void TestSecretBytes::cloneIsIndependent() {
    SecretBytes a = SecretBytes::copyOf("abc");
    SecretBytes b = a.clone();
    QVERIFY(a.data() != b.data());
    b.wipe();
    QCOMPARE(a.view(), QByteArrayView("abc"));
    // The length is explicit because a view made from the literal alone would stop at the first
    // zero byte.
    QCOMPARE(SecretBytes(3).view(), QByteArrayView("\0\0\0", 3));
}

void TestSecretBytes::takeFromWipesTheSource() {
    QByteArray source("s3cret");
    // QByteArray copies share one block until one of them is written, so the wipe must not reach
    // through `source` into this one.
    QByteArray shared = source;  // another holder keeps its own copy untouched
    SecretBytes secret = SecretBytes::takeFrom(source);
    QVERIFY(source.isEmpty());
    QCOMPARE(secret.view(), QByteArrayView("s3cret"));
    QCOMPARE(shared, QByteArray("s3cret"));
}

void TestSecretBytes::comparesBySize() {
    QVERIFY(SecretBytes::copyOf("abc").equals(SecretBytes::copyOf("abc")));
    QVERIFY(!SecretBytes::copyOf("abc").equals(SecretBytes::copyOf("abd")));
    QVERIFY(!SecretBytes::copyOf("abc").equals(SecretBytes::copyOf("abcd")));
    QVERIFY(SecretBytes().equals(SecretBytes()));
    QVERIFY_THROWS_EXCEPTION(ArgumentError, SecretBytes(-1));
}

QTEST_GUILESS_MAIN(TestSecretBytes)
#include "tst_secret_bytes.moc"
