// Decoding stored rich text must never throw or crash on arbitrary bytes, and a clean decode's
// written form must be settled: read again it decodes cleanly, and it writes back to itself or at
// least to the same content.

#include "app/editor/native/codec/tiptap_html_codec.h"

#include <cstdint>
#include <cstdlib>

using namespace zidurez;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    BlockIdCounter ids;
    const TiptapHtmlCodec codec;
    const CodecDecodeResult first = codec.decode(ids, input);
    if (!first.issues.isEmpty())
        return 0;
    const CodecDecodeResult again = codec.decode(ids, *first.html());
    if (!again.issues.isEmpty())
        std::abort();
    if (*again.html() != *first.html()) {
        const CodecDecodeResult third = codec.decode(ids, *again.html());
        if (!third.issues.isEmpty() || !third.document.sameContent(again.document))
            std::abort();
    }
    return 0;
}
