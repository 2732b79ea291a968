// The screen the app draws to: its size in pixels (origin bottom-left, as pointer positions).
//
// Headless there is no display, so the size is a setting: 1080 x 1920 (portrait phone) unless a test or
// the driver sets another. ResetProcessState restores the default.
#pragma once

namespace engine {

class Screen {
  public:
    static constexpr int kDefaultWidth = 1080;
    static constexpr int kDefaultHeight = 1920;

    static int width();
    static int height();
    // Both must be greater than 0; anything else is refused with an error line.
    static void SetResolution(int width, int height);
};

}  // namespace engine
