#include "host/host.h"
#include "host/quit_signals.h"
#include "host/single_instance.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zidurez"));
    QApplication::setOrganizationName(QStringLiteral("Zidurez"));
    QGuiApplication::setDesktopFileName(QStringLiteral("zidurez"));

    using namespace zidurez::host;
    const QStringList urls = SingleInstance::urlArguments(QCoreApplication::arguments().mid(1));
    SingleInstance instance;
    switch (instance.claim(urls)) {
    case SingleInstance::Role::HandedOff:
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
