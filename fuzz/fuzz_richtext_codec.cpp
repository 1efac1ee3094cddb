// Decoding stored rich text must never throw or crash on arbitrary bytes; what the codec writes of
// it, as decoded or as saved after an edit elsewhere, runs, loads and embeds nothing the stored
// text did not, read as a browser reads a page's body (every input judged: the judge reads in the
// parser's worker); and a clean decode's written form is settled: read again it decodes cleanly,
// and it writes back to itself or at least to the same content.

#include "active_content.h"
#include "app/editor/native/codec/html_writer.h"
#include "app/editor/native/codec/tiptap_html_codec.h"
#include "fuzz_support.h"

using namespace zidurez;
using namespace zidurez::fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString input = inputText(data, size);
    BlockIdCounter ids;
    const TiptapHtmlCodec codec;
    const CodecDecodeResult first = codec.decode(ids, input);
    if (first.html()) {
        // Past the nesting bound the parser's copies of formatting elements come out as the
        // flattened text has them: there only a kind of activity the text lacks counts.
        const bool flattened = first.issues.contains(QStringLiteral("depth:flattened"));
        for (const QString &written : {*first.html(), encodeDocument(first.document)}) {
            if (written == input)
                continue;
            const QStringList active = testing::activeContent(written);
            require(active != QStringList{QStringLiteral("unreadable")}, "the parser cannot read the written form", written);
            const QStringList extra = testing::beyondStored(input, active, flattened);
            require(extra.isEmpty(), "the written form is more active than the stored text",
                    written + QStringLiteral("\n") + extra.join(u'\n'));
        }
    }
    if (!first.issues.isEmpty())
        return 0;
    const CodecDecodeResult again = codec.decode(ids, *first.html());
    require(again.issues.isEmpty(), "the written form does not decode cleanly", *first.html());
    if (*again.html() != *first.html()) {
        const CodecDecodeResult third = codec.decode(ids, *again.html());
        require(third.issues.isEmpty() && third.document.sameContent(again.document), "the written form drifts",
                *again.html());
    }
    return 0;
}
