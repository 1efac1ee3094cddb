#include "app/core/atomic_file.h"
#include "app/core/errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace zidurez;

namespace {
QByteArray readAll(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}
QStringList entries(const QString &folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}
} // namespace

class TestAtomicFile : public QObject {
    Q_OBJECT
private slots:
    void writesAndReplaces_data();
    void writesAndReplaces();
    void interruptedBeforeRenameKeepsOldFile();
    void failuresKeepOldFileAndCleanUp();
};

void TestAtomicFile::writesAndReplaces_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("new file") << QByteArray() << QByteArray("{\"version\":1}");
    QTest::newRow("replace longer with shorter") << QByteArray(100000, 'x') << QByteArray("short");
    QTest::newRow("replace with empty") << QByteArray("old") << QByteArray();
    QTest::newRow("binary") << QByteArray("a") << QByteArray("\0\1\2\xff", 4);
}

void TestAtomicFile::writesAndReplaces() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("slot.json"));
    if (!before.isEmpty())
        replaceFileAtomically(path, before);
    replaceFileAtomically(path, after);
    QCOMPARE(readAll(path), after);
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("slot.json")});
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0600);
}

void TestAtomicFile::interruptedBeforeRenameKeepsOldFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("journal.json"));
    const QByteArray oldContents(4096, 'o');
    const QByteArray newContents(8192, 'n');
    replaceFileAtomically(path, oldContents);

    QString leftover;
    AtomicWriteOptions crash;
    crash.interruptAt = [&](AtomicWriteStage stage, const QString &temporaryPath) {
        leftover = temporaryPath;
        return stage != AtomicWriteStage::TemporaryWritten;
    };
    QVERIFY_THROWS_EXCEPTION(IoError, replaceFileAtomically(path, newContents, crash));
    // Either whole file, never a mix: the old one is untouched and the new one sits complete
    // in the temporary file that a crash would leave behind.
    QCOMPARE(readAll(path), oldContents);
    QVERIFY(!leftover.isEmpty());
    QCOMPARE(QFileInfo(leftover).absolutePath(), QFileInfo(path).absolutePath());
    QCOMPARE(readAll(leftover), newContents);

    // The next write is not disturbed by the leftover.
    replaceFileAtomically(path, newContents);
    QCOMPARE(readAll(path), newContents);
}

void TestAtomicFile::failuresKeepOldFileAndCleanUp() {
    QTemporaryDir dir;
    QVERIFY_THROWS_EXCEPTION(IoError,
                             replaceFileAtomically(dir.filePath(QStringLiteral("missing/x.json")), "x"));

    // A folder in the way of the target: the rename fails, the temporary file is removed.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("busy")));
    QFile(dir.filePath(QStringLiteral("busy/keep"))).open(QIODevice::WriteOnly);
    QVERIFY_THROWS_EXCEPTION(IoError, replaceFileAtomically(dir.filePath(QStringLiteral("busy")), "x"));
    QCOMPARE(entries(dir.path()), QStringList());
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("busy/keep"))).exists());

    // A read-only folder: nothing can be created, the old file stays.
    const QString ro = dir.filePath(QStringLiteral("ro"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("ro")));
    replaceFileAtomically(ro + QStringLiteral("/a.json"), "old");
    QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (::access(QFile::encodeName(ro).constData(), W_OK) == 0) {
        QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QSKIP("running with privileges that ignore folder permissions");
    }
    QVERIFY_THROWS_EXCEPTION(IoError, replaceFileAtomically(ro + QStringLiteral("/a.json"), "new"));
    QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(readAll(ro + QStringLiteral("/a.json")), QByteArray("old"));
}

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomic_file.moc"
