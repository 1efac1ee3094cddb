#pragma once

#include "app/core/fake_clock.h"
#include "app/data/http_repository.h"

#include <memory>
#include <utility>

namespace zidurez::test {

// A repository that keeps its fake clock until its last holder lets it go. Work still running when
// a test ends (a load, a queue step) may hold the repository past the test's own objects, and a
// request in flight reads the repository's clock until it ends; a clock owned by the test would be
// gone by then. Takes the repository's arguments without the clock.
template <typename... Args>
std::shared_ptr<HttpZidurezRepository> repositoryKeepingClock(std::shared_ptr<FakeClock> clock, Args &&...args) {
    FakeClock *used = clock.get();
    return std::shared_ptr<HttpZidurezRepository>(new HttpZidurezRepository(std::forward<Args>(args)..., used),
                                                  [kept = std::move(clock)](HttpZidurezRepository *repository) {
                                                      delete repository;
                                                  });
}

} // namespace zidurez::test
