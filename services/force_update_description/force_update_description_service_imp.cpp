/*
 * Serves the forced-update notice by reading one configuration entry into its model, and installs
 * that service. The installer looks up the configuration service once; later calls read through
 * that same pointer.
 */
#include "services/force_update_description/force_update_description_service_imp.h"

#include <utility>

#include "services/config_entry.h"

namespace lab {

ForceUpdateDescriptionServiceImp::ForceUpdateDescriptionServiceImp(
    std::shared_ptr<ConfigService> configService)
    : _configService(std::move(configService)) {}

engine::Task<ForceUpdateDescriptionConfigModel>
ForceUpdateDescriptionServiceImp::GetForceUpdateDescription() {
    // The key names the whole entry; the text field inside it bears the same name.
    return RequireConfigEntry<ForceUpdateDescriptionConfigModel>(_configService, "forceUpdateText");
}

void ForceUpdateDescriptionServiceInstaller::InstallerService() {
    auto configService = ServiceLocator::FindService<ConfigService>();
    RegisterService<ForceUpdateDescriptionService>(
        std::make_shared<ForceUpdateDescriptionServiceImp>(configService));
}

}  // namespace lab
