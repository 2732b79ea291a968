/*
 * Takes the store and the HTTP handler from the locator and builds the client with them, so both
 * belong there before this runs.
 */
#include "services/city/city_service_installer.h"

#include <memory>

#include "services/city/city_service.h"

namespace lab {

void CityServiceInstaller::InstallerService() {
    auto dataManager = ServiceLocator::FindService<IDataManager>();
    auto httpRequestHandler = ServiceLocator::FindService<IHttpRequestHandler>();
    RegisterService<ICityService>(std::make_shared<CityService>(dataManager, httpRequestHandler));
}

}  // namespace lab
