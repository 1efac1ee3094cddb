// The reader's sanitiser: whatever the stored text, its safe form holds nothing a browser would
// run, load or embed (every input judged, the judge reading in the parser's worker); and the reader
// splits it into the pieces it shows.

#include "active_content.h"
#include "app/presentation/documents/rich_content.h"
#include "fuzz_support.h"

using namespace zidurez;
using namespace zidurez::fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString input = inputText(data, size);
    const SafeRichContent safe = SafeRichContent::fromHtml(input);
    require(!safe.unreadable || safe.html.isEmpty(), "an unreadable text has a safe form", safe.html);
    require(testing::activeContent(safe.html).isEmpty(), "the safe form is active", safe.html);
    richSegments(safe.html);
    return 0;
}
