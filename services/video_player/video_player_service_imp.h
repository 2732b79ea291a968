// The video hand-off over the remote configuration and the popup layer.
#pragma once

#include <memory>
#include <string>

#include "infrastructure/config/config_service.h"
#include "infrastructure/service_installer.h"
#include "services/video_player/video_player_service.h"

namespace lab {

class VideoPlayerServiceImp : public VideoPlayerService {
  public:
    explicit VideoPlayerServiceImp(std::shared_ptr<ConfigService> configService);

    // Opens Popup_VideoPlayerExynos with its slide, whatever "exynosVideoPlayer" says.
    engine::Task<> OpenVideoPlayer(std::string videoPlayerName) override;

    // Whether the device has an Exynos chip, from the processor text and the build properties
    // "HARDWARE", "BOARD" and "SOC_MODEL"; logs what it read. Offered for a player choice that is
    // not made yet.
    static bool IsExynos();

  private:
    std::shared_ptr<ConfigService> _configService;
};

class VideoPlayerServiceInstaller : public ServiceInstaller {
  public:
    void InstallerService() override;
};

}  // namespace lab
