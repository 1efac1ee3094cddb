// The content gate, with the native editor in use (the codec's decode decides) or, built with
// ZID_FUZZ_WEB_GATE, with the web editor in use (the allow-list over the text read as a fragment in
// a div): whatever the text, it answers, each issue once.

#include "app/editor/native/codec/task_content_gate.h"
#include "fuzz_support.h"

using namespace zidurez;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
#ifdef ZID_FUZZ_WEB_GATE
    constexpr bool native = false;
#else
    constexpr bool native = true;
#endif
    BlockIdCounter ids;
    QStringList issues = inspectTaskContent(fuzzing::inputText(data, size), native, ids);
    fuzzing::require(issues.removeDuplicates() == 0, "an issue is named twice", issues.join(u' '));
    return 0;
}
