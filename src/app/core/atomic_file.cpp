/*
 * Writes the new contents to a temporary file beside the target, syncs and closes it, renames it
 * over the target and then syncs the folder. System call failures are thrown as IoError with the
 * path and the system's reason. Until the rename succeeds the target keeps its old contents; a
 * failure after it is still thrown, though the new contents are already in place. Options can
 * inject an errno at each step or stop the run just before the rename.
 */
#include "app/core/atomic_file.h"

#include "app/core/errors.h"
#include "app/core/secure_random.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zidurez {

namespace {

QString reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

[[noreturn]] void fail(const QString &what, const QString &path, int error) {
    throw IoError(QStringLiteral("%1 %2: %3").arg(what, path, reason(error)));
}

// Owns one descriptor; a negative value means none. Copying is deleted so that two owners never
// close the same number.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
    // Closes now and reports the error of close itself (it can carry a deferred write failure).
    int close() {
        const int rc = ::close(m_fd);
        // Cleared even when close fails, so the destructor does not close a number that may since
        // have been reused.
        m_fd = -1;
        return rc == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

// Runs the system calls of one replacement, asking the injection seam before each of them.
class Replacement {
public:
    explicit Replacement(const AtomicWriteOptions &options) : m_options(options) {}

    // The errno the seam injects for `step`, or 0 to make the real call.
    int injected(AtomicWriteStep step) const {
        return m_options.injectFailure ? m_options.injectFailure(step) : 0;
    }

    // write may take fewer bytes than asked: if 4 of 10 are taken, the loop goes on with the
    // remaining 6. Empty contents make no write call, and the seam is not asked either.
    void writeAll(int fd, QByteArrayView contents, const QString &path) const {
        const char *p = contents.data();
        qsizetype left = contents.size();
        while (left > 0) {
            if (const int error = injected(AtomicWriteStep::Write))
                fail(QStringLiteral("Couldn't write"), path, error);
            const ssize_t n = ::write(fd, p, size_t(left));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                fail(QStringLiteral("Couldn't write"), path, errno);
            }
            p += n;
            left -= n;
        }
    }

    // Returns the errno instead of throwing, so the caller can accept some errors for the folder.
    // An injected error is returned at once, even EINTR.
    int fsyncRetrying(int fd, AtomicWriteStep step) const {
        if (const int error = injected(step))
            return error;
        while (::fsync(fd) != 0) {
            if (errno != EINTR)
                return errno;
        }
        return 0;
    }

private:
    // Held by reference, so the options must outlive this object.
    const AtomicWriteOptions &m_options;
};

QString defaultTemporaryName(const QFileInfo &target) {
    return target.absolutePath() + QLatin1Char('/') + QLatin1Char('.') + target.fileName() + QStringLiteral(".tmp-")
           + secureRandomHex(6);
}

} // namespace

void replaceFileAtomically(const QString &path, QByteArrayView contents, const AtomicWriteOptions &options) {
    const Replacement calls(options);
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    const QString temporary =
        options.temporaryName ? options.temporaryName(target.absoluteFilePath()) : defaultTemporaryName(target);
    // Rename is atomic only within one file system, and the sync at the end covers this folder
    // alone.
    if (QFileInfo(temporary).absolutePath() != folder || QFileInfo(temporary).fileName() == target.fileName())
        throw ArgumentError(QStringLiteral("The temporary file must be another file in the same folder"));
    const QByteArray tmpName = QFile::encodeName(temporary);
    const QByteArray targetName = QFile::encodeName(target.absoluteFilePath());

    const int createError = calls.injected(AtomicWriteStep::CreateTemporary);
    // O_EXCL refuses a name that already exists. A failure here throws before the try block, so
    // the cleanup never removes a file this call did not create.
    Fd fd(createError ? -1 : ::open(tmpName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd.get() < 0)
        fail(QStringLiteral("Couldn't create"), temporary, createError ? createError : errno);
    bool interrupted = false;
    try {
        calls.writeAll(fd.get(), contents, temporary);
        // Synced before the rename, or a crash could leave the target's name on incomplete data.
        if (const int error = calls.fsyncRetrying(fd.get(), AtomicWriteStep::Sync))
            fail(QStringLiteral("Couldn't sync"), temporary, error);
        // The real close runs even when a failure is injected, so the descriptor is not leaked.
        const int injectedClose = calls.injected(AtomicWriteStep::Close);
        if (const int error = fd.close(); error || injectedClose)
            fail(QStringLiteral("Couldn't close"), temporary, error ? error : injectedClose);
        // A false answer stands for a crash at this point: the temporary file is left behind,
        // where other failures remove it.
        if (options.interruptAt && !options.interruptAt(AtomicWriteStage::TemporaryWritten, temporary)) {
            interrupted = true;
            throw IoError(QStringLiteral("Replacing %1 was interrupted").arg(path));
        }
        if (const int error = calls.injected(AtomicWriteStep::Rename))
            fail(QStringLiteral("Couldn't replace"), path, error);
        if (::rename(tmpName.constData(), targetName.constData()) != 0)
            fail(QStringLiteral("Couldn't replace"), path, errno);
    } catch (...) {
        if (!interrupted)
            ::unlink(tmpName.constData());
        throw;
    }

    // The rename is durable only once the folder entry is on disk.
    Fd dir(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0)
        fail(QStringLiteral("Couldn't open"), folder, errno);
    // Some file systems cannot sync a folder (EINVAL); the rename has happened all the same.
    if (const int error = calls.fsyncRetrying(dir.get(), AtomicWriteStep::SyncFolder); error != 0 && error != EINVAL)
        fail(QStringLiteral("Couldn't sync"), folder, error);
}

} // namespace zidurez
