/*
 * Both dependencies are looked up once, while installing, so the pipeline and the data store have
 * to be registered earlier for the client to receive them.
 */
#include "services/achievement/achievement_service_installer.h"

#include <memory>

#include "services/achievement/achievement_service_imp.h"

namespace lab {

void AchievementServiceInstaller::InstallerService() {
    auto httpRequestHandler = ServiceLocator::FindService<IHttpRequestHandler>();
    auto dataManager = ServiceLocator::FindService<IDataManager>();
    RegisterService<AchievementService>(
        std::make_shared<AchievementServiceImp>(httpRequestHandler, dataManager));
}

}  // namespace lab
