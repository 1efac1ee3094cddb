#include "app/editor/native/codec/reading_memory.h"

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zidurez {

void keepReadingMemoryForReuse() {
    static std::once_flag once;
    std::call_once(once, [] {
#if defined(__GLIBC__)
        // Blocks under 32 MB come from the heap, and up to 64 MB freed at its top stays there: the
        // largest values the allocator's own adjustment reaches.
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
    });
}

} // namespace zidurez
