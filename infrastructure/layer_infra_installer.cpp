/*
 * Runs the infrastructure installers one after another, each a temporary that is gone once its
 * step ends. The two installers defined here build their object and hand it to RegisterService
 * under its interface type, so clients depend on the interface rather than the class.
 */
#include "infrastructure/layer_infra_installer.h"

#include <memory>

#include "infrastructure/cache/addressable_downloader_installer.h"
#include "infrastructure/cache/cache_service_installer.h"
#include "infrastructure/config/config_service_installer.h"
#include "infrastructure/config/permission_service_installer.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/event_manager.h"
#include "infrastructure/http/http_client_request_service_installer.h"
#include "infrastructure/register_data_fields.h"

namespace lab {

void LayerInfraInstaller::SetupLayer() {
    CacheServiceInstaller().InstallerService();
    HttpClientRequestServiceInstaller().InstallerService();
    DataManagerServiceInstaller().InstallerService();
    EventManagerInstaller().InstallerService();
    AddressableDownloaderInstaller().InstallerService();
    ConfigServiceInstaller().InstallerService();
    PermissionServiceInstaller().InstallerService();
}

void DataManagerServiceInstaller::InstallerService() {
    RegisterDataFields registerDataFields;
    // The manager is built before RegisterService is entered, so a second run repeats the work of
    // creating the data fields even though the first manager stays registered. The local
    // registerDataFields ends with this call.
    RegisterService<IDataManager>(std::make_shared<DataManager>(registerDataFields.GetData()));
}

void EventManagerInstaller::InstallerService() {
    RegisterService<IEventManager>(std::make_shared<EventManager>());
}

}  // namespace lab
