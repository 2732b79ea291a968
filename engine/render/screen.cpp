/*
 * Keeps the orientation in one function-local static that getter and setter share.
 */
#include "engine/render/screen.h"

#include "engine/core/process_state.h"

namespace engine {
namespace {

ScreenOrientation& CurrentOrientation() {
    static ScreenOrientation value = ScreenOrientation::Portrait;
    // Runs once, on first access; the comma expression registers the reset and yields true. The
    // lambda needs no capture because value is static.
    static const bool resettable = (AddProcessStateReset("engine.render.screen.orientation",
                                                         [] { value = ScreenOrientation::Portrait; }),
                                    true);
    (void)resettable;
    return value;
}

}  // namespace

ScreenOrientation Screen::orientation() {
    return CurrentOrientation();
}

void Screen::SetOrientation(ScreenOrientation orientation) {
    CurrentOrientation() = orientation;
}

}  // namespace engine
