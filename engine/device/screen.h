// The screen's orientation. Headless there is no display to turn: the value is kept so code that
// switches between portrait and landscape reads back what it set. Screen size belongs to render.
#pragma once

namespace engine {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

class Screen {
  public:
    static ScreenOrientation orientation();
    static void SetOrientation(ScreenOrientation orientation);
};

}  // namespace engine
