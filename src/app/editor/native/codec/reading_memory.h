#pragma once

#include <cstddef>

namespace zidurez {

// Reading a large stored document takes tens of megabytes in small pieces and gives them all back
// at its end. Left to its own adjustment, the allocator hands that memory to the system after each
// reading and faults it in again page by page for the next one, or keeps it, depending on what the
// process happened to free before. The first reading of a text this large sets the process's
// allocator to keep it, up to the amount its own adjustment settles on after one large block.
inline constexpr size_t kLargeReadingBytes = size_t(256) << 10;
void keepReadingMemoryForReuse();

} // namespace zidurez
