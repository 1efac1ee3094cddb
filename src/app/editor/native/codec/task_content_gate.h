#pragma once

#include "app/editor/native/model/doc_model.h"

#include <QStringList>

namespace zidurez {

// Whether the editor this device uses can keep everything in stored task or document content:
// the issue codes found (each once, in the order found); empty means it can be edited.
// `nativeEditorEnabled` is the device's editor choice; the native editor answers with the
// decoder's issues, the web editor with an allow-list inspection.
QStringList inspectTaskContent(const QString &html, bool nativeEditorEnabled, BlockIdCounter &ids);

} // namespace zidurez
