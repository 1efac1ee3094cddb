/*
 * Checks that after replaceFileAtomically the target holds either its whole old contents or the
 * whole new ones, wherever the write stops. The tests work in a temporary folder, stop or fail the
 * write through AtomicWriteOptions, then read the target and list the folder for stray files. The
 * two ways to stop differ: an interruption stands for a crash and leaves the temporary file
 * behind, while a failed step has it removed.
 */
#include "app/core/atomic_file.h"
#include "app/core/errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using namespace zidurez;

namespace {
// The marker text keeps a file that cannot be opened apart from an empty one, which is a valid
// result here.
QByteArray readAll(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}
// Hidden files are included so that a temporary file with a leading dot would show up. Folders are
// left out, and sorting by name makes the list comparable.
QStringList entries(const QString &folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}
} // namespace

// QtTest calls a slot ending in _data first, then runs the slot of the same name once for each row
// it added.
class TestAtomicFile : public QObject {
    Q_OBJECT
private slots:
    void writesAndReplaces_data();
    void writesAndReplaces();
    void interruptedBeforeRenameKeepsOldFile();
    void failuresKeepOldFileAndCleanUp();
    void injectedFailuresKeepOldFile_data();
    void injectedFailuresKeepOldFile();
    void temporaryNameCanBeChosen();
};

void TestAtomicFile::writesAndReplaces_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("new file") << QByteArray() << QByteArray("{\"version\":1}");
    // Writing over the old bytes in place would leave 99995 of the 100000 x characters after
    // "short".
    QTest::newRow("replace longer with shorter") << QByteArray(100000, 'x') << QByteArray("short");
    QTest::newRow("replace with empty") << QByteArray("old") << QByteArray();
    // The length is given because the first byte is zero, which would otherwise end the string at
    // once.
    QTest::newRow("binary") << QByteArray("a") << QByteArray("\0\1\2\xff", 4);
}

void TestAtomicFile::writesAndReplaces() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("slot.json"));
    // An empty before means that the target does not exist yet, so the next call has to create it.
    if (!before.isEmpty())
        replaceFileAtomically(path, before);
    replaceFileAtomically(path, after);
    QCOMPARE(readAll(path), after);
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("slot.json")});
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    // Only the owner may read and write. The rename carries the temporary file's mode over to the
    // target, so this holds for new and replaced files alike.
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
    // Returning false stops the write at that stage, and the call then throws IoError. Here this
    // happens once the temporary file is written but the target has not been touched.
    crash.interruptAt = [&](AtomicWriteStage stage, const QString &temporaryPath) {
        leftover = temporaryPath;
        return stage != AtomicWriteStage::TemporaryWritten;
    };
    QVERIFY_THROWS_EXCEPTION(IoError, replaceFileAtomically(path, newContents, crash));
    // Either whole file, never a mix: the old one is untouched and the new one sits complete
    // in the temporary file that a crash would leave behind.
    QCOMPARE(readAll(path), oldContents);
    QVERIFY(!leftover.isEmpty());
    // The temporary file has to share the target's folder, since a rename cannot move a file to
    // another file system.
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
    // The file inside makes the folder non-empty and later shows that the failed write left it
    // alone.
    QFile(dir.filePath(QStringLiteral("busy/keep"))).open(QIODevice::WriteOnly);
    QVERIFY_THROWS_EXCEPTION(IoError, replaceFileAtomically(dir.filePath(QStringLiteral("busy")), "x"));
    // entries lists files only, so busy itself does not count and an empty list means that no
    // temporary file stayed.
    QCOMPARE(entries(dir.path()), QStringList());
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("busy/keep"))).exists());

}

void TestAtomicFile::injectedFailuresKeepOldFile_data() {
    QTest::addColumn<int>("stepNumber");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("replaced");
    // The columns are the step to fail, the errno value it reports, and whether the target holds
    // the new contents afterwards.
    QTest::newRow("create refused") << int(AtomicWriteStep::CreateTemporary) << EACCES << false;
    QTest::newRow("disk full while writing") << int(AtomicWriteStep::Write) << ENOSPC << false;
    QTest::newRow("sync fails") << int(AtomicWriteStep::Sync) << EIO << false;
    QTest::newRow("close reports a deferred error") << int(AtomicWriteStep::Close) << EIO << false;
    QTest::newRow("rename refused") << int(AtomicWriteStep::Rename) << EXDEV << false;
    // After the rename the new file is in place; the folder sync failing is still reported.
    QTest::newRow("folder sync fails") << int(AtomicWriteStep::SyncFolder) << EIO << true;
    // Some file systems cannot sync a folder and answer EINVAL. This is accepted as success,
    // unlike the EIO in the row above.
    QTest::newRow("folder cannot be synced here") << int(AtomicWriteStep::SyncFolder) << EINVAL << true;
}

// Failures come through the helper's own seam, so they happen whatever privileges the test has.
void TestAtomicFile::injectedFailuresKeepOldFile() {
    QFETCH(int, stepNumber);
    const auto step = AtomicWriteStep(stepNumber);
    QFETCH(int, error);
    QFETCH(bool, replaced);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.json"));
    replaceFileAtomically(path, "old");

    AtomicWriteOptions options;
    QList<AtomicWriteStep> asked;
    // The hook is asked before the outcome of a step is decided: 0 lets it go on, and an errno
    // value makes it fail with that error. The list records which steps were reached.
    options.injectFailure = [&](AtomicWriteStep at) {
        asked << at;
        return at == step ? error : 0;
    };
    // Only the EINVAL row has to return normally; the other rows have to throw.
    if (error == EINVAL) {
        replaceFileAtomically(path, "new", options);
    } else {
        try {
            replaceFileAtomically(path, "new", options);
            QFAIL("no error");
        } catch (const IoError &e) {
            // The system's text for the errno value has to reach the message, so that the user
            // learns the cause, such as a full disk.
            QVERIFY2(e.message().contains(QString::fromLocal8Bit(std::strerror(error))), qPrintable(e.message()));
        }
    }
    // Without this check, a row that expects "old" could pass although its step was never reached.
    QVERIFY(asked.contains(step));
    QCOMPARE(readAll(path), replaced ? QByteArray("new") : QByteArray("old"));
    // No row may leave a temporary file, neither after a failure nor after a completed rename.
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("a.json")});
}

void TestAtomicFile::temporaryNameCanBeChosen() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("slot.json"));
    AtomicWriteOptions options;
    QString seenTarget;
    // The hook receives the absolute path of the target and returns the full path of the temporary
    // file.
    options.temporaryName = [&](const QString &target) {
        seenTarget = target;
        return target + QStringLiteral(".0123456789abcdef01234567.tmp");
    };
    QString temporary;
    // Returning false at once stops the write at the first stage reported, which keeps the
    // temporary file on disk for the checks below.
    options.interruptAt = [&](AtomicWriteStage, const QString &at) {
        temporary = at;
        return false;
    };
    QVERIFY_THROWS_EXCEPTION(IoError, replaceFileAtomically(path, "x", options));
    QCOMPARE(seenTarget, QFileInfo(path).absoluteFilePath());
    QCOMPARE(temporary, QFileInfo(path).absoluteFilePath() + QStringLiteral(".0123456789abcdef01234567.tmp"));
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("slot.json.0123456789abcdef01234567.tmp")});

    // A name that is not another file of the same folder is refused before anything is written.
    for (const QString &bad : {dir.filePath(QStringLiteral("sub/x.tmp")), path}) {
        AtomicWriteOptions elsewhere;
        // The first name lies in another folder. The second is the target itself, and writing
        // there would destroy the old contents before the new ones are complete.
        elsewhere.temporaryName = [bad](const QString &) { return bad; };
        QVERIFY_THROWS_EXCEPTION(ArgumentError, replaceFileAtomically(path, "y", elsewhere));
    }
    // Neither the interrupted write nor the refused ones may have created the target.
    QVERIFY(!QFileInfo::exists(path));
}

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomic_file.moc"
