#include "host/data_folder_lock.h"
#include "host/host.h"
#include "host/quit_signals.h"
#include "host/single_instance.h"

#include <QApplication>
#include <QLocale>
#include <QStringList>

#include <csignal>
#include <cstdio>

// GCC says it builds with AddressSanitizer by a macro, clang by a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define ZID_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZID_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(ZID_ADDRESS_SANITIZER)
// The web engine's own library frees some objects through a base of another size; that is not
// this program's code, and a sanitizer build would stop at it when a web editor closes.
extern "C" const char *__asan_default_options() { return "new_delete_type_mismatch=0"; }
#endif

namespace {

// Said on the terminal of a second launch, which loads no application library and so has no
// catalogue. It speaks as the application would on this system: English when the system's first
// preferred language is English, else Spanish, the application's own language for any other.
const char *alreadyRunningLine()
{
    const QStringList preferred = QLocale::system().uiLanguages();
    const bool english = !preferred.isEmpty() && QLocale(preferred.first()).language() == QLocale::English;
    return english ? "Zidurez is already running: its window was brought to the front."
                   : "Zidurez ya está abierto: se ha traído su ventana al frente.";
}

// A launch on a data folder another session's program holds: nothing is opened.
QByteArray dataFolderInUseLine(qint64 pid)
{
    const QByteArray process = pid > 0 ? QByteArray::number(pid) : QByteArrayLiteral("?");
    return QLocale().language() == QLocale::Spanish
               ? "Zidurez ya está abierto con esta carpeta de datos en otra sesión (proceso " + process
                     + "): este arranque no abre nada."
               : "Zidurez is already running with this data folder in another session (process " + process
                     + "): this launch opens nothing.";
}

const char *stillQuittingLine()
{
    return QLocale().language() == QLocale::Spanish
               ? "Zidurez aún se está cerrando con esta carpeta de datos; vuelve a abrirlo en un momento."
               : "Zidurez is still closing with this data folder; start it again in a moment.";
}

} // namespace

int main(int argc, char *argv[])
{
    // Past a file-size limit a write must fail with an error, which the store reports as a full
    // disk, instead of the kernel ending the program in the middle of it.
    std::signal(SIGXFSZ, SIG_IGN);
    // The web editor's engine shares its GL context with the windows; it must be said before the
    // application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zidurez"));
    QApplication::setOrganizationName(QStringLiteral("Zidurez"));
    QGuiApplication::setDesktopFileName(QStringLiteral("zidurez"));

    using namespace zidurez::host;
    const QStringList urls = SingleInstance::urlArguments(QCoreApplication::arguments().mid(1));
    SingleInstance instance;
    // Held until the very end, after the host has written everything.
    DataFolderLock dataFolder;
    switch (instance.claim(urls, &dataFolder)) {
    case SingleInstance::Role::HandedOff:
        std::printf("%s\n", alreadyRunningLine());
        std::fflush(stdout);
        return 0;
    case SingleInstance::Role::DataFolderInUse:
        std::printf("%s\n", dataFolderInUseLine(dataFolder.holderPid()).constData());
        std::fflush(stdout);
        return 1;
    case SingleInstance::Role::StillQuitting:
        std::printf("%s\n", stillQuittingLine());
        std::fflush(stdout);
        return 1;
    case SingleInstance::Role::Failed:
        std::fprintf(stderr, "Zidurez: %s\n", qPrintable(instance.errorString()));
        return 1;
    case SingleInstance::Role::Primary:
        break;
    }

    HostOptions options;
    // The window system's own title bar instead of the drawn window buttons.
    options.chrome.nativeDecorations = qEnvironmentVariableIntValue("ZIDUREZ_NATIVE_DECORATIONS") == 1;
    // --single-window: no view windows; a task opened in a window gets a task window of its own.
    options.singleWindow = QCoreApplication::arguments().mid(1).contains(QStringLiteral("--single-window"));
    QuitSignals quitSignals;
    Host host(QCoreApplication::applicationDirPath(), options);
    if (!host.start()) {
        std::fprintf(stderr, "Zidurez: %s\n", qPrintable(host.errorString()));
        return 1;
    }
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, &host, &Host::requestQuit);
    // A launch from now on waits for this program to end, then opens its own window.
    QObject::connect(&host, &Host::exiting, &host, [&instance, &dataFolder]() {
        dataFolder.markQuitting();
        instance.leave();
    });
    QObject::connect(&instance, &SingleInstance::activated, &host, [&host](const QStringList &received) {
        host.reopen();
        host.handleUrls(received);
    });
    if (!urls.isEmpty()) {
        host.handleUrls(urls);
    }
    return app.exec();
}
