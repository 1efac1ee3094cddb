#include "host/host.h"
#include "host/quit_signals.h"
#include "host/single_instance.h"

#include <QApplication>
#include <QLocale>
#include <QStringList>

#include <csignal>
#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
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
    switch (instance.claim(urls)) {
    case SingleInstance::Role::HandedOff:
        std::printf("%s\n", alreadyRunningLine());
        std::fflush(stdout);
        return 0;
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
    QObject::connect(&instance, &SingleInstance::activated, &host, [&host](const QStringList &received) {
        host.reopen();
        host.handleUrls(received);
    });
    if (!urls.isEmpty()) {
        host.handleUrls(urls);
    }
    return app.exec();
}
