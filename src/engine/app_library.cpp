/*
 * Loads the application library from one folder and keeps its entry point, which also serves as
 * the mark that loading succeeded.
 */
#include "engine/app_library.h"

#include <QDir>
#include <QFileInfo>

namespace zengine {

AppLibrary::AppLibrary(const QString &directory)
{
    // An absolute name, so the loader looks in that folder only.
    m_library.setFileName(QDir(QFileInfo(directory).absoluteFilePath()).filePath(QStringLiteral("App")));
}

bool AppLibrary::load()
{
    if (m_entry) {
        return true;
    }
    if (!m_library.load()) {
        m_error = QStringLiteral("Couldn't load the application library: %1").arg(m_library.errorString());
        return false;
    }
    // Stays null on failure, so load() may be tried again.
    m_entry = reinterpret_cast<EntryPoint>(m_library.resolve(EntryPointSymbol));
    if (!m_entry) {
        m_error = QStringLiteral("The application library has no entry point: %1").arg(m_library.errorString());
        return false;
    }
    // Drops the message of an earlier failed attempt.
    m_error.clear();
    return true;
}

} // namespace zengine
