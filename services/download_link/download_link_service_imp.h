// The download link over the remote configuration and the system URL opener.
#pragma once

#include <memory>

#include "infrastructure/config/config_service.h"
#include "infrastructure/service_installer.h"
#include "services/download_link/download_link_service.h"

namespace lab {

class DownloadLinkServiceImp : public DownloadLinkService {
  public:
    explicit DownloadLinkServiceImp(std::shared_ptr<ConfigService> configService);

    void OpenDownloadLink() override;

  private:
    std::shared_ptr<ConfigService> _configService;
};

class DownloadLinkServiceInstaller : public ServiceInstaller {
  public:
    void InstallerService() override;
};

}  // namespace lab
