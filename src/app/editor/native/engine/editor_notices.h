#pragma once

#include <QString>

namespace zidurez {

// The message shown for a notice code of the editor controller; unknown codes get the generic one.
QString editorNoticeText(const QString &code);

} // namespace zidurez
