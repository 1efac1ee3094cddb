#pragma once

#include "app/editor/native/model/doc_model.h"

namespace zidurez {

// Whether plain text reads as markdown: a heading, list, quote, fence or table separator line, or
// bold, inline code or a link anywhere.
bool looksLikeMarkdown(const QString &text);

// Blocks from plain text: markdown when it looks like it, otherwise one paragraph per line.
// Never empty.
Blocks markdownToBlocks(BlockIdCounter &ids, const QString &text);

// Text inlines with bold, italic, strike, code and link marks read from inline markdown.
Inlines parseInlineMarkdown(const QString &text, const Marks &marks = {});

} // namespace zidurez
