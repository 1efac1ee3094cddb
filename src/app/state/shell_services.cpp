/*
 * Builds the factory that gives a controller its presence service. The service gets callables
 * rather than fixed values, so the repository and the signed-in user are looked up at each call
 * and may change or be absent in between.
 */
#include "app/state/shell_services.h"

#include "app/data/api_client.h"
#include "app/data/repository.h"
#include "app/state/documents/resource_presence.h"
#include "app/state/controller/zidurez_controller.h"
#include "engine/engine.h"

namespace zidurez {

std::function<std::unique_ptr<PresenceService>(ZidurezController &)>
resourcePresenceFactory(bool taskWindow, zengine::Engine *lifecycle) {
    // The factory may be called long after this function returns; if the engine is gone by then,
    // the pointer reads as null.
    QPointer<zengine::Engine> engine(lifecycle);
    return [taskWindow, engine](ZidurezController &controller) -> std::unique_ptr<PresenceService> {
        QPointer<ZidurezController> owner(&controller);
        ResourcePresenceController::RequestSource requests;
        // In a task window `requests` stays an empty function.
        if (!taskWindow) {
            requests = [owner]() -> PresenceRepository::Request {
                if (!owner)
                    return {};
                std::shared_ptr<ZidurezRepository> repository = owner->sharedRepository();
                if (!repository || !repository->apiClient())
                    return {};
                // The callable shares ownership of the repository, which therefore lives at least
                // as long as the callable does.
                return [repository](QString method, QString path, std::optional<Json> body) {
                    return repository->apiClient()->request(std::move(method), std::move(path),
                                                            std::move(body));
                };
            };
        }
        auto currentUser = [owner]() -> std::optional<QString> {
            if (!owner || !owner->user())
                return std::nullopt;
            return owner->user()->id();
        };
        return std::make_unique<ResourcePresenceController>(std::move(requests),
                                                            std::move(currentUser),
                                                            &controller.clock(), engine.data());
    };
}

} // namespace zidurez
