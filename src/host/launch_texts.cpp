/*
 * Chooses between Spanish and English and words the messages of a launch that opens no window of
 * its own. The language is settled first, from the saved choice or else the system's list, and is
 * then passed to each text function. When the data folder can't be locked, the state of the lock
 * object is turned into a reason, which is set into a longer sentence. That text can also be put
 * into a message box for someone without a terminal.
 */
#include "host/launch_texts.h"

#include "host/data_folder_lock.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>

#include <cerrno>
#include <cstring>

namespace zidurez::host {

namespace {

// A choice file is a few bytes; anything far larger is not one.
constexpr qint64 kMaxChoiceFile = 64 * 1024;

QString systemWords(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace

// Each failure on the way (no folder, no file, broken JSON, another value) falls through to the
// system's languages, so a launch gets a language in any case.
LaunchLanguage launchLanguage(const QString &dataFolder, const QStringList &systemLanguages)
{
    // An empty folder name would make QDir look in the current directory, and a stray file there
    // would decide the language.
    if (!dataFolder.isEmpty()) {
        QFile file(QDir(dataFolder).filePath(QStringLiteral("app_locale.json")));
        // The size is checked before reading, and the read has the same limit, so a file that
        // grows in between still can't fill the memory.
        if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxChoiceFile) {
            const QJsonDocument document = QJsonDocument::fromJson(file.read(kMaxChoiceFile));
            // Needs no error check: a document that doesn't parse has an empty object, and a
            // missing or non-string entry becomes an empty string, which matches neither language.
            const QString choice = document.object().value(QStringLiteral("language")).toString();
            if (choice == QLatin1String("es")) {
                return LaunchLanguage::spanish;
            }
            if (choice == QLatin1String("en")) {
                return LaunchLanguage::english;
            }
        }
    }
    // Only the first entry counts: "en-GB", "es-ES" gives English, while "fr-FR", "en-US" gives
    // Spanish although English is in the list. An empty list gives Spanish too.
    const bool english = !systemLanguages.isEmpty() && QLocale(systemLanguages.first()).language() == QLocale::English;
    return english ? LaunchLanguage::english : LaunchLanguage::spanish;
}

QString alreadyRunningText(LaunchLanguage language)
{
    return language == LaunchLanguage::english
               ? QStringLiteral("Zidurez is already running: its window was brought to the front.")
               : QStringLiteral("Zidurez ya está abierto: se ha traído su ventana al frente.");
}

QString dataFolderInUseText(LaunchLanguage language, qint64 pid)
{
    // A pid of 0 or less is shown as a question mark, so the sentence stays whole when the holder
    // is unknown.
    const QString process = pid > 0 ? QString::number(pid) : QStringLiteral("?");
    return language == LaunchLanguage::english
               ? QStringLiteral("Zidurez is already running with this data folder in another session (process %1): "
                                "this launch opens nothing.")
                     .arg(process)
               : QStringLiteral("Zidurez ya está abierto con esta carpeta de datos en otra sesión (proceso %1): "
                                "este arranque no abre nada.")
                     .arg(process);
}

QString stillQuittingText(LaunchLanguage language)
{
    return language == LaunchLanguage::english
               ? QStringLiteral("Zidurez is still closing with this data folder; start it again in a moment.")
               : QStringLiteral("Zidurez aún se está cerrando con esta carpeta de datos; vuelve a abrirlo en un momento.");
}

// Works in two steps: the switch words the reason from the lock's failure and system error, then
// the closing sentence takes it in. A new kind of failure needs a case of its own here, or the
// reason stays empty.
QString dataFolderUnlockableText(LaunchLanguage language, const DataFolderLock &lock)
{
    const bool english = language == LaunchLanguage::english;
    const QString file = QDir::toNativeSeparators(lock.path());
    const int error = lock.systemError();
    QString reason;
    switch (lock.failure()) {
    case DataFolderLock::Failure::NoFolder:
        reason = english ? QStringLiteral("the system names no data folder")
                         : QStringLiteral("el sistema no indica ninguna carpeta de datos");
        break;
    case DataFolderLock::Failure::FolderNotMade:
        reason = (english ? QStringLiteral("the data folder %1 can't be made")
                          : QStringLiteral("no se puede crear la carpeta de datos %1"))
                     .arg(QDir::toNativeSeparators(lock.folder()));
        break;
    case DataFolderLock::Failure::CannotOpen:
        if (error == EISDIR) {
            reason = (english ? QStringLiteral("%1 is a folder") : QStringLiteral("%1 es una carpeta")).arg(file);
        } else if (error == EACCES || error == EPERM) {
            reason = (english ? QStringLiteral("this user may not open %1")
                              : QStringLiteral("este usuario no tiene permiso para abrir %1"))
                         .arg(file);
        } else {
            // Both values go into one arg() call, which fills the markers in a single pass. With
            // two chained calls, a path containing "%2" would take the place meant for the
            // system's words.
            reason = (english ? QStringLiteral("%1 can't be opened (%2)") : QStringLiteral("no se puede abrir %1 (%2)"))
                         .arg(file, systemWords(error));
        }
        break;
    case DataFolderLock::Failure::NotAFile:
        reason = (english ? QStringLiteral("%1 is not a regular file") : QStringLiteral("%1 no es un archivo normal"))
                     .arg(file);
        break;
    case DataFolderLock::Failure::CannotLock:
    // None shares the general wording, so the reason has text for this value as well.
    case DataFolderLock::Failure::None:
        reason = (english ? QStringLiteral("%1 can't be locked (%2)") : QStringLiteral("no se puede bloquear %1 (%2)"))
                     .arg(file, systemWords(error));
        break;
    }
    return english ? QStringLiteral("Zidurez can't lock its data folder, so this launch opens nothing: another "
                                    "Zidurez could then write to the same folder and undo what this one keeps. The "
                                    "reason: %1. Once that is put right, start Zidurez again.")
                         .arg(reason)
                   : QStringLiteral("Zidurez no puede bloquear su carpeta de datos, así que este arranque no abre nada: "
                                    "otro Zidurez podría escribir entonces en la misma carpeta y deshacer lo que este "
                                    "guarda. El motivo: %1. Cuando esté resuelto, vuelve a abrir Zidurez.")
                         .arg(reason);
}

// The box has no parent and is not shown yet: the caller shows it, runs the event loop and deletes
// it.
QWidget *makeRefusalWindow(const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Zidurez"), text, QMessageBox::Ok);
    box->setObjectName(QStringLiteral("zidurez-launch-refusal"));
    // The path comes from the system: shown as it is, never read as markup.
    box->setTextFormat(Qt::PlainText);
    return box;
}

} // namespace zidurez::host
