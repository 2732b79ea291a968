/*
 * Builds the colour lookup, whose constructor loads the asset, so the asset root has to be set
 * before installation.
 */
#include "services/resource_data/resource_data_service_installer.h"

#include <memory>

#include "services/resource_data/resource_data.h"

namespace lab {

void ResourceDataServiceInstaller::InstallerService() {
    RegisterService<IResourceData>(std::make_shared<ResourceData>());
}

}  // namespace lab
