#pragma once

#include "app/editor/native/model/doc_model.h"

#include <optional>

namespace zidurez {

// Opaque content carries HTML the reader could not map onto the model, verbatim, so that
// writing the document back reproduces it. Nothing parses or escapes it afterwards.
InlinePtr opaqueInline(const QString &html, const Marks &marks = {});
BlockPtr opaqueBlock(BlockIdCounter &ids, const QString &html);
// The HTML of an opaque block ("" when it has none), or nothing for any other block.
std::optional<QString> opaqueBlockHtml(const BlockNode &block);

} // namespace zidurez
