#include "host/single_instance.h"

#include "host/data_folder_lock.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QDeadlineTimer>
#include <QTimer>
#include <QUrl>
#include <QtEndian>

#include <memory>
#include <optional>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace zidurez::host {

namespace {

constexpr int kTimeoutMs = 5000;

// The socket's folder when the system names no runtime folder: "zidurez-<uid>" in `base`, made
// with mode 0700 when missing. None (and `error` says why) unless it is a folder, not a link,
// owned by this user with mode 0700.
std::optional<QString> privateFolderIn(const QString &base, QString *error)
{
    const QString folder = QDir(base).filePath(QStringLiteral("zidurez-%1").arg(::getuid()));
    const QByteArray path = QFile::encodeName(folder);
    // Anyone can write to the temporary folder: a folder of this name made or swapped in by
    // another user would let them take the launches' messages, sign-in returns included. Only a
    // real folder of this user's that nobody else may enter is used.
    if (::mkdir(path.constData(), 0700) == 0) {
        ::chmod(path.constData(), 0700);
    } else if (errno != EEXIST) {
        if (error) {
            *error = QStringLiteral("couldn't make the folder %1 for the launch socket").arg(folder);
        }
        return std::nullopt;
    }
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()
        || (info.st_mode & 07777) != 0700) {
        if (error) {
            *error = QStringLiteral("the folder %1 is not a private folder of this user (mode 0700); the launch socket "
                                    "is not put there")
                         .arg(folder);
        }
        return std::nullopt;
    }
    return folder;
}

QString defaultSocketPath(QString *error)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        const std::optional<QString> fallback = privateFolderIn(QDir::tempPath(), error);
        if (!fallback) {
            return {};
        }
        folder = *fallback;
    }
    return QDir(folder).filePath(QStringLiteral("zidurez-instance"));
}

QByteArray frame(const QByteArray &payload)
{
    QByteArray bytes(4, '\0');
    qToBigEndian<quint32>(quint32(payload.size()), bytes.data());
    return bytes + payload;
}

} // namespace

SingleInstance::SingleInstance(QString socketPath, QObject *parent)
    : QObject(parent), m_path(std::move(socketPath))
{
    if (m_path.isEmpty()) {
        m_path = defaultSocketPath(&m_error);
    }
}

SingleInstance::~SingleInstance() = default;

QStringList SingleInstance::urlArguments(const QStringList &arguments)
{
    QStringList urls;
    for (const QString &argument : arguments) {
        if (argument.startsWith(u'-')) {
            continue;
        }
        const QUrl url(argument, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty() && url.scheme().size() > 1) {
            urls.append(argument);
        }
    }
    return urls;
}

QByteArray SingleInstance::encodeMessage(const QStringList &urls)
{
    QJsonObject message;
    message.insert(QStringLiteral("activate"), true);
    message.insert(QStringLiteral("urls"), QJsonArray::fromStringList(urls));
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

std::optional<QStringList> SingleInstance::decodeMessage(const QByteArray &message)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(message, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    if (object.value(QStringLiteral("activate")) != QJsonValue(true)) {
        return std::nullopt;
    }
    QStringList urls;
    for (const QJsonValue &url : object.value(QStringLiteral("urls")).toArray()) {
        if (!url.isString()) {
            return std::nullopt;
        }
        urls.append(url.toString());
    }
    return urls;
}

SingleInstance::Reply SingleInstance::handOff(const QStringList &urls)
{
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(kTimeoutMs)) {
        return Reply::NoProgram;
    }
    socket.write(frame(encodeMessage(urls)));
    socket.flush();
    while (socket.bytesAvailable() < 1 && socket.waitForReadyRead(kTimeoutMs)) {
    }
    const QByteArray answer = socket.read(1);
    if (answer == "k") {
        return Reply::Taken;
    }
    return answer == "q" ? Reply::Leaving : Reply::Silent;
}

SingleInstance::Role SingleInstance::claim(const QStringList &urls, DataFolderLock *dataLock,
                                           const std::function<bool()> &giveUp)
{
    if (m_path.isEmpty()) {
        return Role::Failed;
    }
    const auto givenUp = [&giveUp]() { return giveUp && giveUp(); };
    // One launch at a time decides who runs. One that waits for a program on its way out keeps
    // the others back meanwhile, so that they find the program it became.
    QLockFile lock(m_path + QStringLiteral(".lock"));
    lock.setStaleLockTime(QuitWaitMs + kTimeoutMs * 2);
    const QDeadlineTimer lockWait(QuitWaitMs + kTimeoutMs * 2);
    while (!lock.tryLock(100) && !lockWait.hasExpired()) {
        if (givenUp()) {
            return Role::Interrupted;
        }
    }
    const QDeadlineTimer quitWait(QuitWaitMs);
    const auto waitABit = []() { QThread::msleep(100); };
    for (;;) {
        if (givenUp()) {
            return Role::Interrupted;
        }
        const Reply reply = handOff(urls);
        if (reply == Reply::Taken) {
            return Role::HandedOff;
        }
        if (reply == Reply::Leaving) {
            // Handing the URLs to a program that is ending would lose them, and the launch with them.
            if (quitWait.hasExpired()) {
                return Role::StillQuitting;
            }
            waitABit();
            continue;
        }
        const DataFolderLock::Outcome data = dataLock ? dataLock->tryAcquire() : DataFolderLock::Outcome::Acquired;
        if (data == DataFolderLock::Outcome::HeldQuitting) {
            if (quitWait.hasExpired()) {
                return Role::StillQuitting;
            }
            waitABit();
            continue;
        }
        if (data == DataFolderLock::Outcome::Failed) {
            // Nothing would keep a second program off the folder: it is as good as held.
            m_error = dataLock->errorString();
            return Role::DataFolderUnlockable;
        }
        if (reply == Reply::Silent && data != DataFolderLock::Outcome::Acquired) {
            m_error = QStringLiteral("the running program did not take the message");
            return Role::Failed;
        }
        if (data == DataFolderLock::Outcome::HeldRunning) {
            // The holder's line is written before anyone can read it: "running" is the holder's
            // own word, there is nothing to wait for. A holder of this session that came up since
            // the hand-off above takes it now; one of another session keeps the folder.
            const Reply again = handOff(urls);
            if (again == Reply::Taken) {
                return Role::HandedOff;
            }
            if (again == Reply::Leaving && !quitWait.hasExpired()) {
                waitABit();
                continue;
            }
            return Role::DataFolderInUse;
        }
        return listen() ? Role::Primary : Role::Failed;
    }
}

void SingleInstance::leave()
{
    m_leaving = true;
    if (m_server) {
        // The socket goes with it: a later launch finds no program here and waits on the data folder.
        m_server->close();
    }
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_path)) {
        // Nobody answered on it, so the socket is left over from a program that ended abruptly.
        QLocalServer::removeServer(m_path);
        if (!m_server->listen(m_path)) {
            m_error = m_server->errorString();
            return false;
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
    return true;
}

void SingleInstance::onConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        auto buffer = std::make_shared<QByteArray>();
        QTimer::singleShot(kTimeoutMs, socket, &QLocalSocket::disconnectFromServer);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer]() {
            buffer->append(socket->readAll());
            if (buffer->size() < 4) {
                return;
            }
            const quint32 length = qFromBigEndian<quint32>(buffer->constData());
            if (length > MaxMessage) {
                qWarning("Zidurez host: a launch sent a message that is too long; it is ignored.");
                socket->abort();
                return;
            }
            if (buffer->size() < qsizetype(4 + length)) {
                return;
            }
            const std::optional<QStringList> urls = decodeMessage(buffer->mid(4, length));
            buffer->clear();
            if (m_leaving) {
                socket->write("q");
                socket->flush();
                socket->disconnectFromServer();
                return;
            }
            if (!urls) {
                qWarning("Zidurez host: a launch sent a message that could not be read; it is ignored.");
                socket->abort();
                return;
            }
            socket->write("k");
            socket->flush();
            socket->disconnectFromServer();
            emit activated(*urls);
        });
    }
}

} // namespace zidurez::host
