#pragma once

#include "app/editor/native/model/doc_model.h"

namespace zidurez {

// Writes the stored rich-text dialect. The exact form matters: the decoder compares it with the
// stored text of each block to tell which blocks are unchanged.
QString encodeDocument(const EditorDocument &document);
QString encodeBlock(const BlockNode &block);

QString escapeText(const QString &text);
QString escapeAttr(const QString &text);

// The link allow-list shared by the writer and the reader.
bool isAllowedLinkUri(const QString &uri);

// Spans beyond these are not kept as table structure: the reader keeps such a table opaque and
// the writer never emits more columns than this for one cell.
inline constexpr qint64 kMaxColspan = 1000;
inline constexpr qint64 kMaxRowspan = 65534;

} // namespace zidurez
