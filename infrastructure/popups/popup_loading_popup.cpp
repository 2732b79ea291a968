/*
 * Runs the loading overlay as two routines that Setup starts: one turns the panel, the other
 * closes the overlay after the delay. FinishLoading ends it early through the closing slide, while
 * the timer goes straight to OnClose. The kept handles let a repeated Setup stop both routines and
 * let OnClose stop the timer.
 */
#include "infrastructure/popups/popup_loading_popup.h"

#include "engine/serial/type_registry.h"
#include "engine/ui/rect_transform.h"

namespace lab {

void Popup_LoadingPopup::Setup(std::function<void()> onOpen, float delay) {
    _onOpen = std::move(onOpen);
    autoDelayTime = delay;
    // A second Setup starts over: an earlier timer would close the overlay before its new delay,
    // and an earlier spinner would turn it twice per tick.
    if (_spinRoutine) StopRoutine(_spinRoutine);
    if (_exitRoutine) StopRoutine(_exitRoutine);
    _spinRoutine = StartRoutine(Spin());
    _exitRoutine = StartRoutine(CloseAfterDelay());
}

engine::Routine Popup_LoadingPopup::Spin() {
    while (true) {
        // Read once per tick, before the wait, so a flag set during the wait still allows one more
        // turn.
        if (canStop) co_return;
        co_await engine::WaitForSeconds{tickDuration};
        if (engine::RectTransform* panel = loadingPanel.Get())
            panel->transform().Rotate(0.0f, 0.0f, rotateAmount);
    }
}

engine::Routine Popup_LoadingPopup::CloseAfterDelay() {
    co_await engine::WaitForSeconds{autoDelayTime};
    // Cleared first, or OnClose would stop the very routine that is calling it.
    _exitRoutine = {};
    OnClose();
}

void Popup_LoadingPopup::OnOpen() {
    _onOpen();
}

void Popup_LoadingPopup::OnClose() {
    if (_exitRoutine) {
        StopRoutine(_exitRoutine);
        _exitRoutine = {};
    }
    BasePopup::OnClose();
}

void Popup_LoadingPopup::FinishLoading() {
    canStop = true;
    ClosePopup();
}

void Popup_LoadingPopup::Describe(engine::Fields<Popup_LoadingPopup>& f) {
    f.Base<BasePopup>();
    f.Field("loadingPanel", &Popup_LoadingPopup::loadingPanel);
    f.Field("tickDuration", &Popup_LoadingPopup::tickDuration);
    f.Field("rotateAmount", &Popup_LoadingPopup::rotateAmount);
    f.Field("canStop", &Popup_LoadingPopup::canStop);
    f.Field("autoDelayTime", &Popup_LoadingPopup::autoDelayTime);
    f.Operation("FinishLoading", &Popup_LoadingPopup::FinishLoading);
}

}  // namespace lab
