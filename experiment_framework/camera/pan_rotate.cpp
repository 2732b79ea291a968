/*
 * A chosen gesture mode travels from the menu to the camera by way of a request event. The
 * interface updates its own picture and raises the request; the manager stores the mode and passes
 * it to the camera and then to analytics. Neither holds a pointer to the other, so a request has
 * an effect only while an enabled manager is subscribed.
 */
#include "experiment_framework/camera/pan_rotate.h"

#include "engine/core/object.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/view_mode/change_view_mode.h"

namespace lab::framework {

void PanRotateManager::Describe(engine::Fields<PanRotateManager>& f) {
    f.Field("panStatus", &PanRotateManager::panStatus);
    f.Operation("ChangePanMode", &PanRotateManager::ChangePanMode);
}

void PanRotateManager::OnEnable() {
    PanRotateEvents::OnPanRotateCahneRequestd.Add(this, &PanRotateManager::ChangePanMode);
}

void PanRotateManager::OnDisable() {
    PanRotateEvents::OnPanRotateCahneRequestd.Remove(this, &PanRotateManager::ChangePanMode);
}

void PanRotateManager::ChangePanMode(int mode) {
    panStatus = static_cast<PanStatus>(mode);
    EventManager::InvokePanMode(mode);
    DataAnalyticsEventManager::InvokeTogglePanAndRotateChanged(panStatus);
}

void PanRotateUI::Describe(engine::Fields<PanRotateUI>& f) {
    f.Field("panButton", &PanRotateUI::panButton);
    f.Field("panMenu", &PanRotateUI::panMenu);
    f.Field("panImg", &PanRotateUI::panImg);
    f.Field("panSprite", &PanRotateUI::panSprite);
    f.Field("rotateSprite", &PanRotateUI::rotateSprite);
    f.Field("lockSprite", &PanRotateUI::lockSprite);
    f.Operation("OnClickPanMode", &PanRotateUI::OnClickPanMode);
    f.Operation("UpdatePanMode", &PanRotateUI::UpdatePanMode);
    f.Operation("TogglePanMenu", &PanRotateUI::TogglePanMenu);
}

// Sends the starting mode as a real request, so the camera and the picture agree from the
// beginning.
void PanRotateUI::SetUp() {
    UpdatePanMode(static_cast<int>(ChangeViewMode::viewMode == 0 ? PanStatus::Rotate : PanStatus::None));
    if (auto* button = panButton.Get()) {
        // Keeps a repeated SetUp from adding the toggle twice, in which case one click would open
        // and close the menu at once.
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener(this, &PanRotateUI::TogglePanMenu);
    }
}

void PanRotateUI::UpdatePanMode(int status) {
    if (auto* menu = panMenu.Get()) menu->SetActive(false);
    if (auto* image = panImg.Get()) {
        switch (static_cast<PanStatus>(status)) {
            case PanStatus::Pan:
                image->SetSprite(panSprite);
                break;
            case PanStatus::Rotate:
                image->SetSprite(rotateSprite);
                break;
            // None and unknown numbers show the lock sprite.
            default:
                image->SetSprite(lockSprite);
                break;
        }
    }
    // Raised even when the menu or the image is not assigned.
    PanRotateEvents::OnPanRotateCahneRequestd.Invoke(status);
}

void PanRotateUI::TogglePanMenu() {
    if (auto* menu = panMenu.Get()) menu->SetActive(!menu->activeSelf());
}

}  // namespace lab::framework
