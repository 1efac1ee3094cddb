// The tree of stored HTML, in each way the application parses it (a fragment in a body, in a div,
// a whole document): the parser never stops the program, the tree nests no deeper than the bound,
// and what the bound drops never makes the tree active in a way the parser's own tree of the
// stored text is not (each kind of activity counted once: flattening changes how often the parser
// copies a formatting element).

#include "active_content.h"
#include "app/editor/native/codec/html_nesting.h"
#include "fuzz_support.h"

#include <gumbo.h>

using namespace zidurez;
using namespace zidurez::fuzzing;

namespace {

// The parser's own reading of the stored text, with nothing bounded.
QStringList storedActive(const QByteArray &utf8, const QString &context) {
    GumboOptions options = kGumboDefaultOptions;
    if (!context.isEmpty()) {
        options.fragment_context = gumbo_tag_enum(context.toLatin1().constData());
        options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    }
    GumboOutput *output = gumbo_parse_with_options(&options, utf8.constData(), size_t(utf8.size()));
    const QStringList out = testing::activeBelow(output->root);
    gumbo_destroy_output(&options, output);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString html = inputText(data, size);
    // (The system's parser cannot read some CDATA sections at all: those it is not asked to.)
    const bool judged = !html.contains(QLatin1String("<![CDATA["));
    for (const QString &context : {QStringLiteral("body"), QStringLiteral("div"), QString()}) {
        const StoredHtmlTree tree(html, context);
        const GumboNode *root = tree.output()->root;
        const int depth = testing::gumboDepthBelow(root);
        require(depth <= kNesting, "the tree nests past the bound",
                context + QStringLiteral(": ") + QString::number(depth));
        if (!judged || !tree.flattened())
            continue;
        const QStringList extra = testing::newlyActive(storedActive(html.toUtf8(), context), testing::activeBelow(root));
        require(extra.isEmpty(), "the bounded tree is more active than the stored text's",
                context + QStringLiteral(": ") + extra.join(u'\n'));
    }
    return 0;
}
