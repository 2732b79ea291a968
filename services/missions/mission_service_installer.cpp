/*
 * Looks up the handler, the store and the queue once, at installation, so a queue registered later
 * isn't picked up. A null store makes the constructor throw before anything is registered; a null
 * queue is accepted.
 */
#include "services/missions/mission_service_installer.h"

#include <memory>

#include "infrastructure/data_manager.h"
#include "infrastructure/http/i_http_request_handler.h"
#include "services/missions/cache_request_service.h"
#include "services/missions/mission_service_imp.h"

namespace lab {

void MissionServiceInstaller::InstallerService() {
    auto requestHandler = ServiceLocator::FindService<IHttpRequestHandler>();
    auto dataManager = ServiceLocator::FindService<IDataManager>();
    auto cacheRequestService = ServiceLocator::FindService<CacheRequestService>();
    RegisterService<MissionService>(
        std::make_shared<MissionServiceImp>(requestHandler, dataManager, cacheRequestService));
}

}  // namespace lab
