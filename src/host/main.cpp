#include "host/data_folder_lock.h"
#include "host/host.h"
#include "host/launch_texts.h"
#include "host/quit_signals.h"
#include "host/single_instance.h"

#include <QApplication>
#include <QStringList>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <memory>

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

// A launch line on the terminal, one line.
void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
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
    // From the very start: a SIGTERM or Ctrl+C while the launch decides or waits, or while the
    // window comes up, goes through the program's own quit instead of ending it on the spot.
    QuitSignals quitSignals;
    const QStringList urls = SingleInstance::urlArguments(QCoreApplication::arguments().mid(1));
    SingleInstance instance;
    // Held until the very end, after the host has written everything.
    DataFolderLock dataFolder;
    const SingleInstance::Role role = instance.claim(urls, &dataFolder, &QuitSignals::received);
    // Read once the folder is decided: the application's chosen language, by its own rule. These
    // lines come before the application library, which holds the translations, is loaded.
    const LaunchLanguage language = launchLanguage(dataFolder.folder());
    switch (role) {
    case SingleInstance::Role::HandedOff:
        say(alreadyRunningText(language));
        return 0;
    case SingleInstance::Role::DataFolderInUse:
        say(dataFolderInUseText(language, dataFolder.holderPid()));
        return 1;
    case SingleInstance::Role::StillQuitting:
        say(stillQuittingText(language));
        return 1;
    case SingleInstance::Role::DataFolderUnlockable: {
        // Started from a desktop there is no terminal to read: the refusal has a window of its own.
        const QString text = dataFolderUnlockableText(language, dataFolder);
        say(text);
        std::fprintf(stderr, "Zidurez: %s\n", qPrintable(instance.errorString()));
        const std::unique_ptr<QWidget> refusal(makeRefusalWindow(text));
        QObject::connect(&quitSignals, &QuitSignals::quitRequested, refusal.get(), &QWidget::close);
        refusal->show();
        app.exec();
        return 1;
    }
    case SingleInstance::Role::Interrupted:
        return 0;
    case SingleInstance::Role::Failed:
        std::fprintf(stderr, "Zidurez: %s\n", qPrintable(instance.errorString()));
        return 1;
    case SingleInstance::Role::Primary:
        break;
    }
    // Asked to quit while it was still deciding: nothing was opened yet, and nothing is.
    if (QuitSignals::received()) {
        return 0;
    }

    HostOptions options;
    // The window system's own title bar instead of the drawn window buttons.
    options.chrome.nativeDecorations = qEnvironmentVariableIntValue("ZIDUREZ_NATIVE_DECORATIONS") == 1;
    // --single-window: no view windows; a task opened in a window gets a task window of its own.
    options.singleWindow = QCoreApplication::arguments().mid(1).contains(QStringLiteral("--single-window"));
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
