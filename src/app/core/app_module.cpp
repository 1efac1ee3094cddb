/*
 * Tries candidate folders in order and returns the first address found for the entry point.
 */
#include "app/core/app_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

#include <dlfcn.h>

namespace zidurez {

void *appModuleEntry(const QString &fileName, const char *entry) {
    QStringList folders;
    Dl_info info;
    // Looks up this function's own address to learn which binary holds it; if that fails, only the
    // program's folder is tried.
    if (dladdr(reinterpret_cast<void *>(&appModuleEntry), &info) && info.dli_fname)
        folders << QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    folders << QCoreApplication::applicationDirPath();
    for (const QString &folder : std::as_const(folders)) {
        QLibrary module(QDir(folder).filePath(fileName));
        if (!module.load()) continue;
        // Destroying a QLibrary does not unload it, so the address stays valid.
        if (void *found = reinterpret_cast<void *>(module.resolve(entry))) return found;
    }
    return nullptr;
}

} // namespace zidurez
