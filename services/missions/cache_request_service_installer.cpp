#include "services/missions/cache_request_service_installer.h"

#include <memory>

#include "infrastructure/data_manager.h"
#include "infrastructure/http/check_internet_connection_service.h"
#include "infrastructure/http/i_http_request_handler.h"
#include "services/missions/cache_request_imp.h"

namespace lab {

void CacheRequestServiceInstaller::InstallerService() {
    auto checkInternetConnectionService = ServiceLocator::FindService<CheckInternetConnectionService>();
    auto dataManager = ServiceLocator::FindService<IDataManager>();
    auto httpRequestHandler = ServiceLocator::FindService<IHttpRequestHandler>();
    auto queue =
        std::make_shared<CacheRequestImp>(checkInternetConnectionService, dataManager, httpRequestHandler);
    RegisterService<CacheRequestService>(queue);
    if (ServiceLocator::FindService<CacheRequestService>() == queue) queue->ListenForConnectivity();
}

}  // namespace lab
