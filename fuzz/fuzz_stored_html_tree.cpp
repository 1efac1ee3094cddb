// The tree of stored HTML, in each way the application parses it (a fragment in a body, in a div,
// a whole document): the parser never stops the program, the tree nests no deeper than the bound,
// and it is never active in a way a browser's reading of the stored text is not: a tree of the
// text as it stands exactly as active, one the bound flattened not with a kind of activity the
// reading lacks (flattening changes how often the parser copies a formatting element). Every
// input is judged: the judge reads the stored text in the parser's worker, where an abort costs
// only that reading. And where the fast parser reads the text in the parser's stead (in a body, in
// a div, as a browser reads a page's body), its tree is the one the parser reads; and read for the
// content gate, handing its nodes over as it goes, it reads the same tree.

#include "active_content.h"
#include "app/editor/native/codec/html_nesting.h"
#include "app/editor/native/codec/html_tree.h"
#include "fuzz_support.h"
#include "html_shape.h"

#include <gumbo.h>

using namespace zidurez;
using namespace zidurez::fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString html = inputText(data, size);
    for (const QString &context : {QStringLiteral("body"), QStringLiteral("div"), QString()}) {
        const StoredHtmlTree tree(html, context);
        const GumboNode *root = tree.output()->root;
        const int depth = testing::gumboDepthBelow(root);
        require(depth <= kNesting, "the tree nests past the bound",
                context + QStringLiteral(": ") + QString::number(depth));
        // An unreadable text's tree is empty: nothing of it is active.
        if (tree.unreadable())
            continue;
        const QStringList extra = testing::beyondStored(html, testing::activeBelow(root), tree.flattened(),
                                                        context.isEmpty() ? testing::kWholeDocument : context);
        require(extra.isEmpty(), "the bounded tree is more active than the stored text's",
                context + QStringLiteral(": ") + extra.join(u'\n'));
    }
    const auto sameAsTheParser = [](const char *how, const HFragment &read, const HFragment &parsed) {
        if (parsed.unreadable)
            return;
        const QString fast = testing::shapeWithNamespaces(read.nodes);
        const QString parser = testing::shapeWithNamespaces(parsed.nodes);
        require(fast == parser, how, fast + QStringLiteral("\n") + parser);
    };
    sameAsTheParser("in a body the fast reading is not the parser's",
                    parseStandardHtml(html, false, QStringLiteral("body"), FastPath::allowed),
                    parseStandardHtml(html, false, QStringLiteral("body"), FastPath::never));
    // The content gate and the reader read stored text as a fragment in a div.
    sameAsTheParser("in a div the fast reading is not the parser's",
                    parseStandardHtml(html, false, QStringLiteral("div"), FastPath::allowed),
                    parseStandardHtml(html, false, QStringLiteral("div"), FastPath::never));
    sameAsTheParser("as a page's body the fast reading is not the parser's", parseHtmlAsBrowser(html, false, {}),
                    parseHtmlAsBrowser(html, false, {}, FastPath::never));
    // The gate's reading hands each top-level node over as it finishes with it: with what it
    // keeps, that is the reading that keeps them all.
    struct Recording final : HNodeSink {
        QString taken;
        void take(const HNodes &nodes) override { taken += testing::shapeWithNamespaces(nodes); }
        void restart() override { taken.clear(); }
    } sink;
    const HFragment rest = parseStoredHtml(html, QStringLiteral("div"), &sink);
    const QString handedOver = sink.taken + testing::shapeWithNamespaces(rest.nodes);
    const QString whole = testing::shapeWithNamespaces(parseStoredHtml(html, QStringLiteral("div")).nodes);
    require(handedOver == whole, "handed over as it goes, the reading is not the whole one",
            handedOver + QStringLiteral("\n") + whole);
    return 0;
}
