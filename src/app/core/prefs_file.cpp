/*
 * Keeps preferences as JSON files in an application folder and ties each file to an object that
 * holds the values in memory. A holder's load reads and applies the file once, and its changes go
 * back through savePrefsJson. Saves and deletes of one name go through the chain the folder keeps
 * for that name, while reads do not. Read errors reach the caller of readPrefsJson, but a holder's
 * load swallows them, as the write and delete steps do with file errors.
 */
#include "app/core/prefs_file.h"

#include "app/core/detach.h"
#include "app/core/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>

namespace zidurez {

namespace {

class IoPrefsDirectory : public PrefsDirectory {
public:
    explicit IoPrefsDirectory(QString path) : m_path(std::move(path)) {}
    // QDir::mkdir reports failure for a folder that is already there, so the non-recursive branch
    // asks for it first; mkpath counts an existing folder as success.
    QCoro::Task<> create(bool recursive) override {
        QDir dir;
        const bool made = recursive ? dir.mkpath(m_path) : (QFileInfo(m_path).isDir() || dir.mkdir(m_path));
        if (!made || !QFileInfo(m_path).isDir())
            throw IoError(QStringLiteral("Could not create the folder %1").arg(m_path));
        co_return;
    }

private:
    QString m_path;
};

// No value means no write: an existing file stays as it was and no folder is made. Otherwise the
// parent folder is created first, since the first save may come before it exists.
QCoro::Task<> writePrefsJson(std::shared_ptr<PrefsFolder> folder, QString name, std::optional<Json> value) {
    if (!value)
        co_return;
    try {
        auto opening = folder->appPrefsFile(name);
        std::shared_ptr<PrefsFile> file = co_await std::move(opening);
        std::shared_ptr<PrefsDirectory> parent = file->parent();
        auto creating = parent->create(true);
        co_await std::move(creating);
        auto writing = file->writeAsString(jsonQText(*value));
        co_await std::move(writing);
    } catch (const std::exception &) {
        // Preferences are best effort: the values in memory stay in force.
    }
}

QCoro::Task<> deleteIfPresent(std::shared_ptr<PrefsFolder> folder, QString name) {
    try {
        auto opening = folder->appPrefsFile(name);
        std::shared_ptr<PrefsFile> file = co_await std::move(opening);
        auto checking = file->exists();
        if (co_await std::move(checking)) {
            auto removing = file->remove();
            co_await std::move(removing);
        }
    } catch (const std::exception &) {
    }
}

} // namespace

IoPrefsFile::IoPrefsFile(QString path, AtomicWriteOptions writeOptions)
    : m_path(std::move(path)), m_writeOptions(std::move(writeOptions)) {}

// A folder of that name counts as absent.
QCoro::Task<bool> IoPrefsFile::exists() { co_return QFileInfo(m_path).isFile(); }

QCoro::Task<QString> IoPrefsFile::readAsString() {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        throw IoError(QStringLiteral("Could not read %1: %2").arg(m_path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll() returns whatever it got even when reading failed midway, so only the file's error
    // state tells a short read from a whole one.
    if (file.error() != QFileDevice::NoError)
        throw IoError(QStringLiteral("Could not read %1: %2").arg(m_path, file.errorString()));
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoding happens in this conversion to QString, so hasError() has to be asked after it.
    QString text = decoder(bytes);
    if (decoder.hasError())
        throw FormatError(QStringLiteral("%1 is not UTF-8 text").arg(m_path));
    co_return text;
}

QCoro::Task<> IoPrefsFile::writeAsString(QString text) {
    replaceFileAtomically(m_path, text.toUtf8(), m_writeOptions);
    co_return;
}

QCoro::Task<> IoPrefsFile::remove() {
    QFile file(m_path);
    if (!file.remove())
        throw IoError(QStringLiteral("Could not delete %1: %2").arg(m_path, file.errorString()));
    co_return;
}

std::shared_ptr<PrefsDirectory> IoPrefsFile::parent() const {
    return std::make_shared<IoPrefsDirectory>(QFileInfo(m_path).absolutePath());
}

SerialChain PrefsFolder::writeChain(const QString &name) {
    auto it = m_chains.find(name);
    if (it == m_chains.end())
        it = m_chains.insert(name, SerialChain());
    return it.value();
}

AppPrefsFolder::AppPrefsFolder(QString root, AtomicWriteOptions writeOptions)
    : m_root(std::move(root)), m_writeOptions(std::move(writeOptions)) {}

QCoro::Task<std::shared_ptr<PrefsFile>> AppPrefsFolder::appPrefsFile(QString name) {
    QString root = m_root;
    // An empty root selects the platform's application-data folder. Nothing is created here; with
    // root "/p" and name "a.json" the file is simply "/p/a.json".
    if (root.isEmpty())
        root = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (root.isEmpty())
        throw IoError(QStringLiteral("The system offers no application-data folder"));
    std::shared_ptr<PrefsFile> file = std::make_shared<IoPrefsFile>(root + QLatin1Char('/') + name, m_writeOptions);
    co_return file;
}

// An absent file gives nullopt, whereas a file holding the JSON text null gives an engaged
// optional with a null value. Unreadable or malformed files throw.
QCoro::Task<std::optional<Json>> readPrefsJson(std::shared_ptr<PrefsFolder> folder, QString name) {
    auto opening = folder->appPrefsFile(name);
    std::shared_ptr<PrefsFile> file = co_await std::move(opening);
    auto checking = file->exists();
    if (!co_await std::move(checking))
        co_return std::nullopt;
    auto reading = file->readAsString();
    const QString text = co_await std::move(reading);
    std::optional<Json> value = parseJson(text);
    co_return value;
}

QCoro::Task<> savePrefsJson(std::shared_ptr<PrefsFolder> folder, QString name,
                            std::function<std::optional<Json>()> contents) {
    SerialChain chain = folder->writeChain(name);
    // contents() is called when the step runs, not when the save is requested, so the text written
    // reflects the values at that moment. The captured folder stays alive until then.
    auto step = [folder, name, contents]() { return writePrefsJson(folder, name, contents()); };
    QCoro::Task<> write = chain.run(std::move(step));
    co_await std::move(write);
}

QCoro::Task<> deletePrefsFile(std::shared_ptr<PrefsFolder> folder, QString name) {
    SerialChain chain = folder->writeChain(name);
    auto step = [folder, name]() { return deleteIfPresent(folder, name); };
    QCoro::Task<> removal = chain.run(std::move(step));
    co_await std::move(removal);
}

PrefsHolderFile::PrefsHolderFile(QObject *owner, std::shared_ptr<PrefsFolder> folder, QString name, Kind kind,
                                 std::function<void(const Json &)> apply, std::function<Json()> stored)
    : m_owner(owner), m_folder(std::move(folder)), m_name(std::move(name)), m_kind(kind),
      m_apply(std::move(apply)), m_stored(std::move(stored)) {}

QCoro::Task<> PrefsHolderFile::load() {
    if (!m_load) {
        // The completion must exist before read() starts, because read() copies it first. Later
        // calls find it set and wait on the same one, so the file is read once.
        m_load.emplace();
        detach(read(m_owner, this));
    }
    return m_load->wait();
}

// After the file wait, self is used only once owner is found alive. The completion is held as a
// local copy, so waiters are released even when the owner has gone.
QCoro::Task<> PrefsHolderFile::read(QPointer<QObject> owner, PrefsHolderFile *self) {
    SharedCompletion<void> done = *self->m_load;
    const bool tracks = self->m_kind == Kind::tracksChanges;
    if (!tracks || !self->m_changed) {
        std::optional<Json> value;
        try {
            auto reading = readPrefsJson(self->m_folder, self->m_name);
            value = co_await std::move(reading);
        } catch (const std::exception &) {
            // An unreadable or malformed file leaves the values as they are.
        }
        if (!owner) {
            done.complete();
            co_return;
        }
        // With tracksChanges, a change made before the load skips the read, and one made while the
        // file was being read discards what was read; either way the newer values in memory win.
        if (value && !(tracks && self->m_changed))
            self->m_apply(*value);
    }
    if (!owner) {
        done.complete();
        co_return;
    }
    // Set before the save below, so a change noted while that save is under way starts a save of
    // its own.
    self->m_loaded = true;
    if (tracks && self->m_changed) {
        QCoro::Task<> write = self->save();
        co_await std::move(write);
    }
    done.complete();
}

// Before loading ends a change is only marked; read() then writes it out if the kind is
// tracksChanges.
void PrefsHolderFile::noteChange() {
    m_changed = true;
    if (m_loaded)
        detach(save());
}

QCoro::Task<> PrefsHolderFile::save() {
    QPointer<QObject> owner = m_owner;
    std::function<Json()> stored = m_stored;
    // Captures copies instead of this, since the step may run after the holder is gone. A dead
    // owner yields nullopt, which leaves the file untouched.
    return savePrefsJson(m_folder, m_name, [owner, stored]() -> std::optional<Json> {
        if (!owner)
            return std::nullopt;
        return stored();
    });
}

QCoro::Task<> PrefsHolderFile::remove() { return deletePrefsFile(m_folder, m_name); }

} // namespace zidurez
