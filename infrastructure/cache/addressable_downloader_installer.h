// Step 5 of the infrastructure layer: access to the downloadable-content catalogue.
#pragma once

#include <memory>

#include "infrastructure/cache/addressable_downloader.h"
#include "infrastructure/service_installer.h"

namespace lab {

class AddressableDownloaderInstaller : public ServiceInstaller {
  public:
    void InstallerService() override {
        RegisterService<IAddressableDownloader>(std::make_shared<AddressableDownloaderImp>());
    }
};

}  // namespace lab
