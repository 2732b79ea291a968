/*
 * Looks the pipeline and the data store up once, at install time, so both have to be registered
 * before this runs.
 */
#include "services/avatar/avatar_service_installer.h"

#include <memory>

#include "services/avatar/avatar_service_imp.h"

namespace lab {

void AvatarServiceInstaller::InstallerService() {
    auto httpRequestHandler = ServiceLocator::FindService<IHttpRequestHandler>();
    auto dataManager = ServiceLocator::FindService<IDataManager>();
    RegisterService<AvatarService>(std::make_shared<AvatarServiceImp>(httpRequestHandler, dataManager));
}

}  // namespace lab
