/*
 * Reads the tutorial videos from the configuration entry "video" and registers that reader as the
 * TutorialVideoService.
 */
#include "services/tutorial_video/tutorial_video_service_imp.h"

#include <utility>

#include "services/config_entry.h"

namespace lab {

TutorialVideoServiceImp::TutorialVideoServiceImp(std::shared_ptr<ConfigService> configService)
    : _configService(std::move(configService)) {}

engine::Task<TutorialVideoModel> TutorialVideoServiceImp::GetTutorialVideo() {
    return RequireConfigEntry<TutorialVideoModel>(_configService, "video");
}

void TutorialVideoServiceInstaller::InstallerService() {
    // Looked up once, here: the service keeps this ConfigService even if another is registered
    // later.
    auto configService = ServiceLocator::FindService<ConfigService>();
    RegisterService<TutorialVideoService>(std::make_shared<TutorialVideoServiceImp>(configService));
}

}  // namespace lab
