// The content gate with the native editor in use: the codec's decode decides, and whatever the
// text, it answers.

#include "app/editor/native/codec/task_content_gate.h"
#include "fuzz_support.h"

using namespace zidurez;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    BlockIdCounter ids;
    QStringList issues = inspectTaskContent(fuzzing::inputText(data, size), true, ids);
    fuzzing::require(issues.removeDuplicates() == 0, "an issue is named twice", issues.join(u' '));
    return 0;
}
