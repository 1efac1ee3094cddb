#pragma once

#include <QString>

namespace zidurez::host {

// The data folder (the store, its journal, the preferences) has one writer: each of them is
// rewritten whole from the memory of the process that writes it, so a second process on the same
// folder silently undoes the first one's writes. The running program holds an advisory lock on a
// file beside the store for its whole life; the kernel lets it go when the process ends, however
// it ends, so the file a dead program left behind is simply taken over. The file also tells a
// later launch whether its holder is still running or on its way out.
class DataFolderLock {
public:
    // Failed: the lock cannot be taken for another reason than a live holder (see failure()); the
    // folder must then be treated as held, since nothing would keep a second process off it.
    enum class Outcome { Acquired, HeldRunning, HeldQuitting, Failed };
    // Why the last tryAcquire failed.
    enum class Failure { None, NoFolder, FolderNotMade, CannotOpen, NotAFile, CannotLock };

    // `folder` empty: the application's data folder (its name must be set by then).
    explicit DataFolderLock(QString folder = {});
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock &) = delete;
    DataFolderLock &operator=(const DataFolderLock &) = delete;

    // Takes the lock unless another process holds it; repeated until it is held, it tries again.
    Outcome tryAcquire();
    bool held() const { return m_fd >= 0; }
    // The holder met by the last tryAcquire (0 when it could not be read).
    qint64 holderPid() const { return m_holderPid; }
    // From now on a launch waits for this process to end instead of giving up.
    void markQuitting();
    QString path() const { return m_path; }
    QString folder() const { return m_folder; }
    Failure failure() const { return m_failure; }
    // The system's error number behind failure(), 0 when there is none.
    int systemError() const { return m_errno; }
    // For the log: what failed, in English, with the system's own words.
    QString errorString() const { return m_error; }

    static constexpr const char *FileName = "zidurez.lock";

private:
    Outcome fail(Failure failure, int error, QString text);
    void writeState(const char *state);

    QString m_folder;
    QString m_path;
    QString m_error;
    Failure m_failure = Failure::None;
    int m_errno = 0;
    int m_fd = -1;
    qint64 m_holderPid = 0;
};

} // namespace zidurez::host
