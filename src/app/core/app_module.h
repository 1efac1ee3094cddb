#pragma once

#include <QString>

namespace zidurez {

// An entry point of a module that ships beside the application library (the web editor's engine,
// the audio back end): modules whose libraries are large or slow to set up are loaded only when a
// feature first needs them, not at every start. The module is looked for in the application
// library's own folder, then in the program's; it stays loaded for the rest of the process. Null
// when no copy loads or none has the entry point.
void *appModuleEntry(const QString &fileName, const char *entry);

} // namespace zidurez
