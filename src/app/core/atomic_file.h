#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>

namespace zidurez {

// Where a replacement can be interrupted; tests use it to simulate a crash at that point.
enum class AtomicWriteStage {
    TemporaryWritten,  // the new contents are written and synced, the old file is still in place
};

// The system calls of a replacement, in the order they run.
enum class AtomicWriteStep {
    CreateTemporary,
    Write,
    Sync,
    Close,
    Rename,
    SyncFolder,
};

struct AtomicWriteOptions {
    // Called at each stage; returning false stops the write there as a crash would: nothing is
    // cleaned up, the target keeps its old contents and IoError is thrown. Throwing from it fails
    // the write like any other error (the temporary file is removed).
    std::function<bool(AtomicWriteStage stage, const QString &temporaryPath)> interruptAt;
    // The temporary file's path for a target path; it must name a file in the target's folder.
    // Without it: "." + the file name + ".tmp-" + 12 random hexadecimal digits.
    std::function<QString(const QString &targetPath)> temporaryName;
    // Fault injection: asked before each system call; a non-zero errno makes that call fail with
    // it, exactly as if the system had refused it.
    std::function<int(AtomicWriteStep step)> injectFailure;
};

// Replaces the file at `path` with `contents` so that, even after a crash or a power loss, the
// path holds either the complete old file or the complete new one: the bytes go to a new temporary
// file in the same folder (mode 0600), which is flushed and fsynced, renamed over the old file, and
// then the folder itself is fsynced. Nothing is ever truncated in place. The folder must exist.
// Throws IoError on failure; the temporary file is then removed and the old file kept.
void replaceFileAtomically(const QString &path, QByteArrayView contents,
                           const AtomicWriteOptions &options = {});

} // namespace zidurez
