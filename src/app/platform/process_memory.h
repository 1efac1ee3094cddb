#pragma once

namespace zidurez {

// The allocator's policy for the application's process. Reading a large stored document takes
// tens of megabytes in small pieces and gives them all back at its end; left to its own
// adjustment, the allocator hands that memory to the system after each reading and faults it in
// again page by page for the next one, or keeps it, depending on what the process freed before.
// Set once at start, it keeps up to the amount its own adjustment settles on after one large
// block, from the start.
void keepFreedMemoryForReuse();

} // namespace zidurez
