#include "host/host.h"
#include "host/quit_signals.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zidurez"));
    QApplication::setOrganizationName(QStringLiteral("Zidurez"));

    zidurez::host::QuitSignals quitSignals;
    zidurez::host::Host host(QCoreApplication::applicationDirPath());
    if (!host.start()) {
        std::fprintf(stderr, "Zidurez: %s\n", qPrintable(host.errorString()));
        return 1;
    }
    return app.exec();
}
