/*
 * Blocks keep their unmapped HTML in an `html` attribute, so opaqueBlock and opaqueBlockHtml must
 * use the same key; inline pieces carry theirs directly, together with their marks.
 */
#include "app/editor/native/codec/opaque.h"

namespace zidurez {

InlinePtr opaqueInline(const QString &html, const Marks &marks) {
    return std::make_shared<OpaqueInline>(html, marks);
}

BlockPtr opaqueBlock(BlockIdCounter &ids, const QString &html) {
    return BlockNode::make(ids, BlockType::opaque, {{QStringLiteral("html"), html}});
}

std::optional<QString> opaqueBlockHtml(const BlockNode &block) {
    if (block.type() != BlockType::opaque)
        return std::nullopt;
    return block.attrs().textValue(QStringLiteral("html")).value_or(QString());
}

} // namespace zidurez
