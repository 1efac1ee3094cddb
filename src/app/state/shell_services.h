#pragma once

#include "app/state/controller/controller_services.h"

#include <functional>
#include <memory>

namespace zengine {
class Engine;
}

namespace zidurez {

class ZidurezController;

// The factory start-up wires as `ControllerServices::makePresence`: heartbeats go through the
// controller repository's server client, unless `taskWindow` (a task window never talks to the
// server itself). `lifecycle`: the engine whose lifecycle presence follows.
std::function<std::unique_ptr<PresenceService>(ZidurezController &)>
resourcePresenceFactory(bool taskWindow, zengine::Engine *lifecycle = nullptr);

} // namespace zidurez
