// The audio module's place in the frame loop (internal): at frame step 2 (InputSnapshot, right after
// time advanced and before any script runs) audio sources advance by the scaled delta and video
// players by the unscaled one, in the order they were enabled. Each is contained. The hook installs
// itself on first use and again after a process-state reset.
#pragma once

#include "engine/core/active_list.h"

namespace engine {

class AudioSource;
class VideoPlayer;

namespace detail {

class AudioLoop {
  public:
    static AudioLoop& Get();
    void EnsureHooked();

    ActiveList<AudioSource> sources;
    ActiveList<VideoPlayer> videos;

  private:
    void Reset();
    bool _hooked = false;
};

}  // namespace detail
}  // namespace engine
