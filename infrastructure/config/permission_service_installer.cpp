/*
 * Builds the permission service over the data store and HTTP handler found in the service locator;
 * both must be registered before this runs.
 */
#include "infrastructure/config/permission_service_installer.h"

#include <memory>

#include "infrastructure/config/permission_service_android.h"

namespace lab {

void PermissionServiceInstaller::InstallerService() {
    auto dataManager = ServiceLocator::FindService<IDataManager>();
    auto httpRequestHandler = ServiceLocator::FindService<IHttpRequestHandler>();
    RegisterService<PermissionService>(
        std::make_shared<PermissionServiceAndroid>(dataManager, httpRequestHandler));
}

}  // namespace lab
