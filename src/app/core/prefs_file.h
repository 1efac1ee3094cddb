#pragma once

#include "app/core/atomic_file.h"
#include "app/core/json.h"
#include "app/core/serial_chain.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace zidurez {

// A folder that holds preference files.
class PrefsDirectory {
public:
    virtual ~PrefsDirectory() = default;
    // Creates the folder (and, with `recursive`, every missing folder above it); an existing folder
    // is not an error. Throws IoError.
    virtual QCoro::Task<> create(bool recursive) = 0;
};

// One device preference file. Every operation passes file-system failures on as IoError (and text
// that is not UTF-8 as FormatError); the holders decide what a failure means to them.
class PrefsFile {
public:
    virtual ~PrefsFile() = default;
    virtual QString path() const = 0;
    virtual QCoro::Task<bool> exists() = 0;
    // The whole file decoded as UTF-8.
    virtual QCoro::Task<QString> readAsString() = 0;
    // Replaces the whole content with the UTF-8 encoding of `text`. The replacement is atomic: a
    // crash leaves either the old or the new file, never a truncated one. The folder must exist.
    virtual QCoro::Task<> writeAsString(QString text) = 0;
    // Removes the file; fails when it does not exist.
    virtual QCoro::Task<> remove() = 0;
    virtual std::shared_ptr<PrefsDirectory> parent() const = 0;
};

// A preference file on the local file system.
class IoPrefsFile : public PrefsFile {
public:
    // `writeOptions` lets tests interrupt a write as a crash would.
    explicit IoPrefsFile(QString path, AtomicWriteOptions writeOptions = {});
    QString path() const override { return m_path; }
    QCoro::Task<bool> exists() override;
    QCoro::Task<QString> readAsString() override;
    QCoro::Task<> writeAsString(QString text) override;
    QCoro::Task<> remove() override;
    std::shared_ptr<PrefsDirectory> parent() const override;

private:
    QString m_path;
    AtomicWriteOptions m_writeOptions;
};

// The application-support folder of one engine, where every device preference file lives. It hands
// out the files and keeps one write chain per file name, so that writes of one file reach the disk
// one at a time in the order they were made, whoever makes them.
class PrefsFolder {
public:
    virtual ~PrefsFolder() = default;
    // The file `name` in the folder ("ui_scale.json", "workspace_tabs/….json"). Touches nothing on
    // disk; throws IoError when the platform has no application-support folder.
    virtual QCoro::Task<std::shared_ptr<PrefsFile>> appPrefsFile(QString name) = 0;
    SerialChain writeChain(const QString &name);

private:
    QHash<QString, SerialChain> m_chains;
};

// The folder on the local file system: `root`, or the platform's application-data location when
// `root` is empty.
class AppPrefsFolder : public PrefsFolder {
public:
    explicit AppPrefsFolder(QString root = {}, AtomicWriteOptions writeOptions = {});
    QCoro::Task<std::shared_ptr<PrefsFile>> appPrefsFile(QString name) override;
    void setWriteOptions(AtomicWriteOptions options) { m_writeOptions = std::move(options); }

private:
    QString m_root;
    AtomicWriteOptions m_writeOptions;
};

// Reads a preference file as JSON: none when the file does not exist. Throws on every failure
// (folder, reading, decoding), so a holder can tell "no file" from "unusable file".
QCoro::Task<std::optional<Json>> readPrefsJson(std::shared_ptr<PrefsFolder> folder, QString name);

// Appends a write of `name` to the file's write chain. When its turn comes, `contents` is asked for
// the value to store (none: skip the write), the folder is created and the value written whole as
// compact JSON. Failures are swallowed: preferences stay in force in memory and the next change
// writes again. Completes when this write has ended.
QCoro::Task<> savePrefsJson(std::shared_ptr<PrefsFolder> folder, QString name,
                            std::function<std::optional<Json>()> contents);

// Deletes the file when it exists, after the writes already queued for it; failures are swallowed.
QCoro::Task<> deletePrefsFile(std::shared_ptr<PrefsFolder> folder, QString name);

// The file side of a preference holder: its one shared read and its writes. The holder (`owner`)
// gives two functions: `apply` takes the decoded file (any JSON value; the holder checks its shape
// and notifies its listeners itself); `stored` gives the file's contents from the current values.
//
// A holder that tracks changes does not let its file override a value the user set before the
// read ended, and writes that value as soon as the read is done. A plain holder applies the file
// whatever happened before. Either way nothing is written before the first read has ended, and
// every write goes through the file's write chain, taking the values current when its turn comes.
class PrefsHolderFile {
public:
    enum class Kind { tracksChanges, plain };

    PrefsHolderFile(QObject *owner, std::shared_ptr<PrefsFolder> folder, QString name, Kind kind,
                    std::function<void(const Json &)> apply, std::function<Json()> stored);

    // The first call reads the file; every caller waits for that same read. Never throws.
    QCoro::Task<> load();
    bool isLoaded() const { return m_loaded; }
    bool hasChanged() const { return m_changed; }

    // A value of the holder changed: remembered, and written when the file has been read.
    void noteChange();
    // Writes the current values (after the writes queued before); never throws.
    QCoro::Task<> save();
    // Deletes the file after the queued writes; never throws.
    QCoro::Task<> remove();

private:
    static QCoro::Task<> read(QPointer<QObject> owner, PrefsHolderFile *self);

    QPointer<QObject> m_owner;
    std::shared_ptr<PrefsFolder> m_folder;
    QString m_name;
    Kind m_kind;
    std::function<void(const Json &)> m_apply;
    std::function<Json()> m_stored;
    bool m_loaded = false;
    bool m_changed = false;
    std::optional<SharedCompletion<void>> m_load;
};

} // namespace zidurez
