#include "host/data_folder_lock.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zidurez::host {

namespace {

// How long a launch waits at most for another one to finish with the holder's line.
constexpr int kGateWaitMs = 2000;

// "<pid> running" or "<pid> quitting", one line.
bool readHolder(int fd, qint64 *pid, bool *quitting)
{
    char buffer[64] = {};
    const ssize_t read = ::pread(fd, buffer, sizeof buffer - 1, 0);
    if (read <= 0) {
        return false;
    }
    const QList<QByteArray> parts = QByteArray(buffer, int(read)).trimmed().split(' ');
    bool ok = false;
    *pid = parts.value(0).toLongLong(&ok);
    if (!ok) {
        *pid = 0;
    }
    *quitting = parts.value(1) == "quitting";
    return true;
}

// The holder's line is written and read only under a second, short lock of the same file (a lock
// of the open file, which the kernel keeps apart from the one on the folder). A launch takes it
// before it tries the folder's lock and keeps it until it has written its own line or read the
// holder's, so a launch that finds the folder held always reads what its holder wrote, never a
// line left by the program before it. Nobody holds it for longer than a write; should a process
// stop while it does, the others go on without it after a moment.
class LineGate {
public:
    explicit LineGate(int fd) : m_fd(fd)
    {
        struct flock range {};
        range.l_type = F_WRLCK;
        range.l_whence = SEEK_SET;
        const QDeadlineTimer deadline(kGateWaitMs);
        while (::fcntl(m_fd, F_OFD_SETLK, &range) != 0) {
            if ((errno != EAGAIN && errno != EACCES && errno != EINTR) || deadline.hasExpired()) {
                return;
            }
            QThread::usleep(2000);
        }
        m_held = true;
    }
    ~LineGate()
    {
        if (m_held) {
            struct flock range {};
            range.l_type = F_UNLCK;
            range.l_whence = SEEK_SET;
            ::fcntl(m_fd, F_OFD_SETLK, &range);
        }
    }
    LineGate(const LineGate &) = delete;
    LineGate &operator=(const LineGate &) = delete;

private:
    int m_fd;
    bool m_held = false;
};

} // namespace

DataFolderLock::DataFolderLock(QString folder)
{
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }
    if (!folder.isEmpty()) {
        m_folder = QDir(folder).absolutePath();
        m_path = QDir(m_folder).filePath(QString::fromLatin1(FileName));
    }
}

DataFolderLock::~DataFolderLock()
{
    // The file stays: removing it could let a later launch lock a new file while another still
    // holds the old one. Closing lets the lock go.
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

DataFolderLock::Outcome DataFolderLock::fail(Failure failure, int error, QString text)
{
    m_failure = failure;
    m_errno = error;
    m_error = error != 0 ? QStringLiteral("%1: %2").arg(text, QString::fromLocal8Bit(std::strerror(error))) : text;
    return Outcome::Failed;
}

DataFolderLock::Outcome DataFolderLock::tryAcquire()
{
    if (m_fd >= 0) {
        return Outcome::Acquired;
    }
    m_holderPid = 0;
    m_failure = Failure::None;
    m_errno = 0;
    m_error.clear();
    if (m_path.isEmpty()) {
        return fail(Failure::NoFolder, 0, QStringLiteral("the system names no data folder"));
    }
    if (!QDir().mkpath(m_folder)) {
        return fail(Failure::FolderNotMade, 0, QStringLiteral("couldn't make the data folder %1").arg(m_folder));
    }
    const QByteArray path = QFile::encodeName(m_path);
    // Close-on-exec: a helper process the program starts must not keep the folder locked. Not
    // blocking: a FIFO in its place would otherwise hold the launch before it is even looked at.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
    if (fd < 0) {
        return fail(Failure::CannotOpen, errno, QStringLiteral("couldn't open %1").arg(m_path));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(Failure::NotAFile, 0, QStringLiteral("%1 is not a regular file").arg(m_path));
    }
    const LineGate gate(fd);
    int locked = 0;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK) {
            bool quitting = false;
            readHolder(fd, &m_holderPid, &quitting);
            ::close(fd);
            return quitting ? Outcome::HeldQuitting : Outcome::HeldRunning;
        }
        ::close(fd);
        return fail(Failure::CannotLock, error, QStringLiteral("couldn't lock %1").arg(m_path));
    }
    m_fd = fd;
    writeState("running");
    return Outcome::Acquired;
}

void DataFolderLock::markQuitting()
{
    if (m_fd >= 0) {
        const LineGate gate(m_fd);
        writeState("quitting");
    }
}

void DataFolderLock::writeState(const char *state)
{
    const QByteArray line = QByteArray::number(qint64(::getpid())) + ' ' + state + '\n';
    // What it says is a hint for later launches; the lock itself is what counts, so a failed
    // write changes nothing else. Written over the old line, then cut to length: a launch reading
    // meanwhile never finds the file empty.
    if (::pwrite(m_fd, line.constData(), size_t(line.size()), 0) == line.size()) {
        (void)!::ftruncate(m_fd, line.size());
    }
}

} // namespace zidurez::host
