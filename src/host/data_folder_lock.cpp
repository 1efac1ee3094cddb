#include "host/data_folder_lock.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace zidurez::host {

namespace {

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

} // namespace

DataFolderLock::DataFolderLock(QString folder)
{
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }
    if (!folder.isEmpty()) {
        m_path = QDir(folder).filePath(QString::fromLatin1(FileName));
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

DataFolderLock::Outcome DataFolderLock::tryAcquire()
{
    if (m_fd >= 0) {
        return Outcome::Acquired;
    }
    m_holderPid = 0;
    if (m_path.isEmpty()) {
        m_error = QStringLiteral("the system names no data folder");
        return Outcome::Failed;
    }
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath())) {
        m_error = QStringLiteral("couldn't make the data folder %1").arg(QFileInfo(m_path).absolutePath());
        return Outcome::Failed;
    }
    const QByteArray path = QFile::encodeName(m_path);
    // Close-on-exec: a helper process the program starts must not keep the folder locked.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_error = QStringLiteral("couldn't open %1: %2").arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
        return Outcome::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        bool quitting = false;
        readHolder(fd, &m_holderPid, &quitting);
        ::close(fd);
        if (error == EWOULDBLOCK) {
            return quitting ? Outcome::HeldQuitting : Outcome::HeldRunning;
        }
        m_error = QStringLiteral("couldn't lock %1: %2").arg(m_path, QString::fromLocal8Bit(std::strerror(error)));
        return Outcome::Failed;
    }
    m_fd = fd;
    writeState("running");
    return Outcome::Acquired;
}

void DataFolderLock::markQuitting()
{
    if (m_fd >= 0) {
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
