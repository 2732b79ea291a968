/*
 * Compares the remote minimum build number with the one in the built-in asset. The constructor
 * loads the asset and refuses to go on without it, so the check can read it directly.
 */
#include "services/force_update/force_update_service_imp.h"

#include <stdexcept>
#include <utility>

#include "engine/serial/asset_database.h"
#include "engine/serial/type_registry.h"
#include "infrastructure/http/network_connection_utility.h"
#include "services/config_entry.h"
#include "services/force_update/register_force_update_types.h"

namespace lab {

std::shared_ptr<ForceUpdateConfig> ForceUpdateConfig::Load() {
    // Comes before the load, which has to know the asset's type to build it.
    RegisterForceUpdateTypes(engine::TypeRegistry::Get());
    return engine::Resources::Load<ForceUpdateConfig>(kAssetName);
}

ForceUpdateServiceImp::ForceUpdateServiceImp(std::shared_ptr<ConfigService> configService)
    : _configService(std::move(configService)), _forceUpdateConfig(ForceUpdateConfig::Load()) {
    if (!_forceUpdateConfig) throw std::runtime_error("the app has no built-in \"ForceUpdateConfig\"");
}

engine::Task<bool> ForceUpdateServiceImp::CanForceUpdate() {
    // Answered before the configuration is touched, so being offline does not fail the check.
    if (!NetworkConnectionUtility::IsConnectedToInternet()) co_return false;
    // Copied before the await: the asset is shared and outlives this service anyway.
    const int minimum = _forceUpdateConfig->Minimum;
    const ForceUpdateModel remote =
        co_await RequireConfigEntry<ForceUpdateModel>(_configService, "minimumBundleVersion");
    // Strictly greater: with 12 built in, 12 gives false and 13 gives true.
    co_return remote.MinimVersion > minimum;
}

}  // namespace lab
