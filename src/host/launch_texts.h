#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

class QWidget;

namespace zidurez::host {

class DataFolderLock;

// What a launch says before the application library is loaded (it has no catalogue of its own):
// in the language the application shows, by the application's own rule.
enum class LaunchLanguage { spanish, english };

// The language chosen in the application's "app_locale.json" in `dataFolder` ("es" or "en"); with
// "auto", or no readable choice, the system's: the first of its preferred languages decides,
// English when it is English (whatever the region), else Spanish.
LaunchLanguage launchLanguage(const QString &dataFolder,
                              const QStringList &systemLanguages = QLocale::system().uiLanguages());

// A later launch handed its arguments to the running program.
QString alreadyRunningText(LaunchLanguage language);
// A program of another session holds the data folder (`pid` 0: unknown).
QString dataFolderInUseText(LaunchLanguage language, qint64 pid);
// The program that holds the data folder did not end in time.
QString stillQuittingText(LaunchLanguage language);
// The data folder's lock could not be taken (`lock` says why): nothing is opened.
QString dataFolderUnlockableText(LaunchLanguage language, const DataFolderLock &lock);

// The window that says why a launch opens nothing, for a person who started it without a
// terminal; shown, closed with its button. The caller owns it.
QWidget *makeRefusalWindow(const QString &text);

} // namespace zidurez::host
