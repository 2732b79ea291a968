// The screen the app draws to: its size in pixels (origin bottom-left, as pointer positions) and its
// orientation.
//
// Headless there is no display, so both are settings: 1080 x 1920 (portrait phone) unless a test or
// the driver sets another, and the orientation reads back what was set. ResetProcessState restores
// the defaults.
#pragma once

namespace engine {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

class Screen {
  public:
    static constexpr int kDefaultWidth = 1080;
    static constexpr int kDefaultHeight = 1920;

    static int width();
    static int height();
    // Both must be greater than 0; anything else is refused with an error line.
    static void SetResolution(int width, int height);

    static ScreenOrientation orientation();
    static void SetOrientation(ScreenOrientation orientation);
};

}  // namespace engine
