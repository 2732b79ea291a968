// The blocking loading overlay: a spinner that turns until the loading finishes, and a timer that
// takes the overlay away after autoDelayTime even when nobody finishes it.
#pragma once

#include <functional>

#include "engine/core/callback.h"
#include "engine/core/routine.h"
#include "infrastructure/popups/base_popup.h"

namespace engine {
class RectTransform;
}

namespace lab {

class Popup_LoadingPopup : public BasePopup {
  public:
    // The spinner's rectangle, turned about its forward axis.
    engine::Ref<engine::RectTransform> loadingPanel;
    // Seconds between spinner steps, and degrees per step.
    float tickDuration = 0.1f;
    float rotateAmount = -30.0f;
    bool canStop = false;
    float autoDelayTime = 10.0f;

    // Starts the spinner and the auto-close timer. `onOpen` runs once the opening slide ends (so
    // never when the overlay was opened without animation).
    void Setup(std::function<void()> onOpen, float autoDelayTime);
    // Stops the spinner and closes with the slide; the timer ends with the overlay.
    void FinishLoading();

    void OnOpen() override;
    // Stops the auto-close timer, then destroys the overlay.
    void OnClose() override;

    static void Describe(engine::Fields<Popup_LoadingPopup>& f);

  private:
    engine::Routine Spin();
    // Closes without the slide: the overlay goes at once.
    engine::Routine CloseAfterDelay();

    engine::Callback<> _onOpen;
    engine::RoutineHandle _spinRoutine;
    engine::RoutineHandle _exitRoutine;
};

}  // namespace lab
