#pragma once

#include "app/editor/native/model/doc_model.h"

#include <QStringList>

#include <optional>

namespace zidurez {

struct DecodeResult {
    EditorDocument document;
    // Empty when the content decoded cleanly. "depth:flattened": elements nested deeper than
    // kMaxHtmlNesting were read as their text (or a CDATA section as the text it holds); such a
    // document is for reading only, since saving it would write the loss back.
    // "parser:unreadable": the system's HTML5 parser could not read the text safely (its worker
    // aborted, hung or answered garbage): the document is its whole text in one opaque block, for
    // reading only.
    QStringList issues;
};

struct CodecDecodeResult : DecodeResult {
    // The written HTML of each top-level block; absent after a codec error.
    std::optional<QStringList> blockHtml;
    // The written HTML of the whole document; absent after a codec error.
    std::optional<QString> html() const;
};

// The one entry through which stored rich text becomes a document for the native editor.
class TiptapHtmlCodec {
public:
    // Never throws: a failed read gives an empty document and a "codec:error:" issue.
    CodecDecodeResult decode(BlockIdCounter &ids, const QString &html) const;

    // Whether `text`, the written form of the blocks `expected`, reads back to the same content.
    static bool stable(BlockIdCounter &ids, const QString &text, const Blocks &expected);
};

} // namespace zidurez
