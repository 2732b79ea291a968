/*
 * Keeps the last orientation set in one process-wide value that the getter reads back; it starts
 * as Portrait, and a process state reset returns it there.
 */
#include "engine/device/screen.h"

#include "engine/core/process_state.h"

namespace engine {
namespace {

ScreenOrientation& Current() {
    static ScreenOrientation* current = [] {
        static ScreenOrientation value = ScreenOrientation::Portrait;
        AddProcessStateReset("engine.device.screen", [] { value = ScreenOrientation::Portrait; });
        return &value;
    }();
    return *current;
}

}  // namespace

ScreenOrientation Screen::orientation() {
    return Current();
}
void Screen::SetOrientation(ScreenOrientation orientation) {
    Current() = orientation;
}

}  // namespace engine
