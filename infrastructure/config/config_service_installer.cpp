/*
 * Builds the config service over the HTTP handler found in the service locator, which must be
 * registered before this runs.
 */
#include "infrastructure/config/config_service_installer.h"

#include <memory>

#include "infrastructure/config/config_service_imp.h"

namespace lab {

void ConfigServiceInstaller::InstallerService() {
    auto httpRequestHandler = ServiceLocator::FindService<IHttpRequestHandler>();
    RegisterService<ConfigService>(std::make_shared<ConfigServiceImp>(httpRequestHandler));
}

}  // namespace lab
