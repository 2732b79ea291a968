/*
 * Opens the video popup for a URL and, apart from that, recognises Exynos chips. OpenVideoPlayer
 * awaits the configuration entry, finds the popup manager and passes the URL to the new popup's
 * Setup. IsExynos takes no part in that path.
 */
#include "services/video_player/video_player_service_imp.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

#include "engine/core/log.h"
#include "engine/device/system_info.h"
#include "infrastructure/popups/i_popup_manager.h"
#include "services/config_entry.h"
#include "services/video_player/popup_video_player_exynos.h"

namespace lab {
namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for non-ASCII bytes.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool Mentions(const std::string& text) {
    return Lower(text).find("exynos") != std::string::npos;
}

}  // namespace

VideoPlayerServiceImp::VideoPlayerServiceImp(std::shared_ptr<ConfigService> configService)
    : _configService(std::move(configService)) {}

engine::Task<> VideoPlayerServiceImp::OpenVideoPlayer(std::string videoPlayerName) {
    std::optional<VideoPlayerConfigModel> choice =
        co_await ReadConfigEntry<VideoPlayerConfigModel>(_configService, "exynosVideoPlayer");
    (void)choice;
    // Looked up after the await, so a failed read of the entry ends the coroutine before a popup
    // exists.
    auto popupManager = ServiceLocator::FindService<IPopupManager>();
    if (!popupManager) throw std::logic_error("no IPopupManager to open the video popup with");
    popupManager->OpenPopup<Popup_VideoPlayerExynos>(true)->Setup(std::move(videoPlayerName));
}

bool VideoPlayerServiceImp::IsExynos() {
    try {
        const std::string& processor = engine::SystemInfo::processorType();
        engine::Log::Info("processor type: " + processor);
        // The processor text alone can settle it: "Samsung EXYNOS 9611" returns here and no build
        // property is read.
        if (Mentions(processor)) return true;
        const std::string hardware = engine::SystemInfo::GetBuildProperty("HARDWARE");
        const std::string board = engine::SystemInfo::GetBuildProperty("BOARD");
        engine::Log::Info("HARDWARE: " + hardware + " BOARD: " + board);
        // Mentions ignores case, but the prefix test does not: "s5e8825" matches and "S5E8825"
        // does not.
        if (Mentions(hardware) || Mentions(board) || hardware.starts_with("s5e") || board.starts_with("s5e"))
            return true;
        return Mentions(engine::SystemInfo::GetBuildProperty("SOC_MODEL"));
    } catch (const std::exception&) {
        // A standard exception from the reads counts as "not Exynos", so the caller gets an answer
        // instead of a failure.
        return false;
    }
}

void VideoPlayerServiceInstaller::InstallerService() {
    auto configService = ServiceLocator::FindService<ConfigService>();
    RegisterService<VideoPlayerService>(std::make_shared<VideoPlayerServiceImp>(configService));
}

}  // namespace lab
