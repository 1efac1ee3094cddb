#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QLocalServer;
class QLockFile;

namespace zidurez::host {

class DataFolderLock;

// One running program per user. A later launch hands its URL arguments and an "activate" to the
// running one over a local socket in the user's runtime folder, and then ends. A program on its
// way out takes no more launches: a launch then waits for it to end and runs in its place.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // DataFolderInUse: a program of another runtime folder (another session, another machine on a
    // shared home) has the data folder. StillQuitting: the one that holds it did not end in time.
    // DataFolderUnlockable: the data folder's lock cannot be taken for another reason than a live
    // holder (its file is a folder, unreadable, another user's, not a file ...); nothing would keep
    // a second program off the folder, so it is treated as held. Interrupted: `giveUp` said so
    // while the launch waited.
    enum class Role { Primary, HandedOff, DataFolderInUse, StillQuitting, DataFolderUnlockable, Interrupted, Failed };

    // `socketPath` empty: "zidurez-instance" in the user's runtime folder. When there is no safe
    // folder for it, claim() fails with errorString() saying why.
    explicit SingleInstance(QString socketPath = {}, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Hands `urls` to a running program (HandedOff) or becomes the one that runs (Primary), which
    // then also holds `dataLock` when one is given. Failed when a running program took the
    // connection but did not confirm the message. `giveUp`, asked while the launch waits for
    // another one, ends the wait (a quit signal, say).
    Role claim(const QStringList &urls, DataFolderLock *dataLock = nullptr, const std::function<bool()> &giveUp = {});
    // The program is quitting: later launches are told so and wait for it instead.
    void leave();
    QString socketPath() const { return m_path; }
    QString errorString() const { return m_error; }

    // The URL arguments of a launch: every argument that is an absolute URL with a scheme.
    static QStringList urlArguments(const QStringList &arguments);

    // The message format: {"activate": true, "urls": [...]}; decoding gives none for anything else.
    static QByteArray encodeMessage(const QStringList &urls);
    static std::optional<QStringList> decodeMessage(const QByteArray &message);

    // A message is at most this long; a longer one is refused.
    static constexpr qint64 MaxMessage = 256 * 1024;
    // How long a launch waits for a program that is quitting.
    static constexpr int QuitWaitMs = 30000;

signals:
    // A later launch asked to be brought forward, with its URLs.
    void activated(const QStringList &urls);

private:
    enum class Reply { NoProgram, Taken, Leaving, Silent };
    Reply handOff(const QStringList &urls);
    bool listen();
    void onConnection();

    QString m_path;
    QString m_error;
    QLocalServer *m_server = nullptr;
    bool m_leaving = false;
};

} // namespace zidurez::host
