/*
 * Looks up the HTTP handler and the data manager when it runs and registers a WorldService built
 * on what it finds.
 */
#include "services/world/world_service_installer.h"

#include <memory>

#include "services/world/world_service.h"

namespace lab {

void WorldServiceInstaller::InstallerService() {
    auto httpRequestHandler = ServiceLocator::FindService<IHttpRequestHandler>();
    auto dataManager = ServiceLocator::FindService<IDataManager>();
    RegisterService<IWorldService>(std::make_shared<WorldService>(httpRequestHandler, dataManager));
}

}  // namespace lab
