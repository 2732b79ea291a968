/*
 * Looks up ConfigService at install time and hands it to the new service, so ConfigService has to
 * be registered first.
 */
#include "services/force_update/force_update_service_installer.h"

#include <memory>

#include "services/force_update/force_update_service_imp.h"

namespace lab {

void ForceUpdateServiceInstaller::InstallerService() {
    auto configService = ServiceLocator::FindService<ConfigService>();
    RegisterService<ForceUpdateService>(std::make_shared<ForceUpdateServiceImp>(configService));
}

}  // namespace lab
