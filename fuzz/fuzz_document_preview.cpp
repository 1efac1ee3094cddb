// The documents strip's preview of a stored document, read as a whole document: never a crash,
// never a run past its time.

#include "app/presentation/groups/group_documents_strip.h"
#include "fuzz_support.h"

using namespace zidurez;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    documentPreview(fuzzing::inputText(data, size));
    return 0;
}
