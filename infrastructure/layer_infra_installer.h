// Installation of the infrastructure layer, the first thing start-up does: seven services, each
// by its own installer, in a fixed order, because installers resolve their dependencies when
// they run (configuration needs the pipeline; the permission report needs the pipeline and the
// data store).
//
//   1 CacheServiceInstaller               CacheService
//   2 HttpClientRequestServiceInstaller   IHttpRequestHandler   (base URL from "HttpClientRequestContainer")
//   3 DataManagerServiceInstaller         IDataManager
//   4 EventManagerInstaller               IEventManager
//   5 AddressableDownloaderInstaller      IAddressableDownloader
//   6 ConfigServiceInstaller              ConfigService
//   7 PermissionServiceInstaller          PermissionService
//
// The first error stops the installation at that step; the services of earlier steps stay
// registered. Running it again (the first scene loaded again after logout) builds seven new
// services, logs seven " is exist" warnings and keeps the first ones.
#pragma once

#include "infrastructure/service_installer.h"

namespace lab {

class LayerInfraInstaller {
  public:
    void SetupLayer();
};

class DataManagerServiceInstaller : public ServiceInstaller {
  public:
    // Builds every data field and restores the persistent ones from the default data folder.
    void InstallerService() override;
};

class EventManagerInstaller : public ServiceInstaller {
  public:
    void InstallerService() override;
};

}  // namespace lab
