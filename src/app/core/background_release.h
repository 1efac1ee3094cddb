#pragma once

#include <functional>

namespace zidurez {

// Runs `release` (the freeing of a big value nobody else holds) on a worker thread, or here when
// no worker is to be had (the process is ending). What it frees must be reachable from no other
// thread but through atomic reference counts: the last copy of an immutable list, a parsed
// document.
void releaseInBackground(std::function<void()> release);

} // namespace zidurez
