/*
 * Looks up the HTTP handler and the data manager when it runs and registers a WorldProgressService
 * that holds both.
 */
#include "services/world_progress/world_progress_installer.h"

#include <memory>

#include "services/world_progress/world_progress_service.h"

namespace lab {

void WorldProgressInstaller::InstallerService() {
    auto httpRequestHandler = ServiceLocator::FindService<IHttpRequestHandler>();
    auto dataManager = ServiceLocator::FindService<IDataManager>();
    RegisterService<IWorldProgressService>(
        std::make_shared<WorldProgressService>(httpRequestHandler, dataManager));
}

}  // namespace lab
