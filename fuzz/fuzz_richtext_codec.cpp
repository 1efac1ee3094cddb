// Decoding stored rich text must never throw or crash on arbitrary bytes, and a clean decode must
// read back to the same content from its own written form.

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
    if (!again.issues.isEmpty() || !again.document.sameContent(first.document))
        std::abort();
    return 0;
}
