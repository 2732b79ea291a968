// The tutorial-video list over the remote configuration.
#pragma once

#include <memory>

#include "infrastructure/config/config_service.h"
#include "infrastructure/service_installer.h"
#include "services/tutorial_video/tutorial_video_service.h"

namespace lab {

// Keeps no list of its own: each GetTutorialVideo call asks the configuration service again.
class TutorialVideoServiceImp : public TutorialVideoService {
  public:
    explicit TutorialVideoServiceImp(std::shared_ptr<ConfigService> configService);

    engine::Task<TutorialVideoModel> GetTutorialVideo() override;

  private:
    // Shared ownership, so the configuration service lives at least as long as this object.
    std::shared_ptr<ConfigService> _configService;
};

class TutorialVideoServiceInstaller : public ServiceInstaller {
  public:
    void InstallerService() override;
};

}  // namespace lab
