#pragma once

#include "engine/engine.h"

#include <QLibrary>
#include <QString>

namespace zengine {

// The application library, loaded from a given folder (the host passes the executable's own
// folder), never from a search path.
class AppLibrary {
public:
    explicit AppLibrary(const QString &directory);

    // Loads the library and finds its entry point; false with errorString() on failure.
    bool load();
    EntryPoint entryPoint() const { return m_entry; }
    QString errorString() const { return m_error; }
    QString fileName() const { return m_library.fileName(); }

private:
    QLibrary m_library;
    EntryPoint m_entry = nullptr;
    QString m_error;
};

} // namespace zengine
