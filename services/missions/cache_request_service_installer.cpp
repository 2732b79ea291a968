#include "services/missions/cache_request_service_installer.h"

#include <memory>

#include "engine/core/ref.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/http/check_internet_connection_service.h"
#include "infrastructure/http/i_http_request_handler.h"
#include "services/missions/cache_request_imp.h"

namespace lab {

void CacheRequestServiceInstaller::InstallerService() {
    auto checkInternetConnectionService = ServiceLocator::FindService<CheckInternetConnectionService>();
    // A queue that never hears of the network coming back would keep every offline completion
    // for ever; start-up must build the connectivity watch first.
    if (!checkInternetConnectionService) {
        throw engine::MissingReferenceError(
            "CacheRequestService needs the connectivity watch (CheckInternetConnectionService), which "
            "registers itself when the persistent root is built");
    }
    auto dataManager = ServiceLocator::FindService<IDataManager>();
    auto httpRequestHandler = ServiceLocator::FindService<IHttpRequestHandler>();
    auto queue =
        std::make_shared<CacheRequestImp>(checkInternetConnectionService, dataManager, httpRequestHandler);
    RegisterService<CacheRequestService>(queue);
    if (ServiceLocator::FindService<CacheRequestService>() == queue) queue->ListenForConnectivity();
}

}  // namespace lab
