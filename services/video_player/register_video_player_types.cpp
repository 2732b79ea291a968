/*
 * Enters the popup's component class in the type registry under the name that identifies it there.
 */
#include "services/video_player/register_video_player_types.h"

#include "engine/serial/type_registry.h"
#include "services/video_player/popup_video_player_exynos.h"

namespace lab {

void RegisterVideoPlayerTypes(engine::TypeRegistry& registry) {
    registry.RegisterComponent<Popup_VideoPlayerExynos>("Popup_VideoPlayerExynos");
}

}  // namespace lab
