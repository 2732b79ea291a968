// Hands a video to the system player through the video popup.
#pragma once

#include <string>

#include "engine/core/task.h"
#include "engine/serial/json_model.h"
#include "infrastructure/service_locator.h"

namespace lab {

// The configuration entry "exynosVideoPlayer". Read before the popup opens; it selects nothing.
struct VideoPlayerConfigModel {
    bool IsExynosVideoPlayer = false;

    static void Describe(engine::Fields<VideoPlayerConfigModel>& f) {
        f.Field("isExynosVideoPlayer", &VideoPlayerConfigModel::IsExynosVideoPlayer);
    }
};

class VideoPlayerService : public Service {
  public:
    // `videoPlayerName` is the URL of the video. Completes once the popup is open; fails when the
    // entry is there but not of its shape, or the popup cannot open.
    virtual engine::Task<> OpenVideoPlayer(std::string videoPlayerName) = 0;
};

}  // namespace lab
