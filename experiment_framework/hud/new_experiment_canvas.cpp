/*
 * Connects the portrait screen's down bar to the panel registry it inherits from PanelCanvas and
 * holds back the bar and the guide in augmented reality. A click looks up the module's panel and
 * toggles it; the panel's own OnShow then lets the canvas close the others. The flag
 * canShowGuidePanel is shared with GuidePanel, which reads it at each change of objective.
 */
#include "experiment_framework/hud/new_experiment_canvas.h"

#include "engine/core/object.h"
#include "engine/device/application.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hud/controller_panel.h"

namespace lab::framework {

void NewExperimentCanvas::Describe(engine::Fields<NewExperimentCanvas>& f) {
    f.Field("downBar", &NewExperimentCanvas::downBar);
    f.Field("controllerPanelButton", &NewExperimentCanvas::controllerPanelButton);
    f.Field("checklistPanelButton", &NewExperimentCanvas::checklistPanelButton);
    f.Field("guidePanelButton", &NewExperimentCanvas::guidePanelButton);
    f.Field("guidPanelModule", &NewExperimentCanvas::guidPanelModule);
    f.Field("checklistPanelModule", &NewExperimentCanvas::checklistPanelModule);
    f.Field("controllerPanelModule", &NewExperimentCanvas::controllerPanelModule);
    f.Field("versionNoTxt", &NewExperimentCanvas::versionNoTxt);
    f.Field("cooldownImg", &NewExperimentCanvas::cooldownImg);
    f.Field("pointer", &NewExperimentCanvas::pointer);
    f.Field("isPointerActive", &NewExperimentCanvas::isPointerActive);
    f.Field("controllerPanelObject", &NewExperimentCanvas::controllerPanelObject);
}

void NewExperimentCanvas::Awake() {
    DownBarButton(controllerPanelButton, &NewExperimentCanvas::controllerPanelModule,
                  ActivePanelButtonMod::Controller);
    DownBarButton(checklistPanelButton, &NewExperimentCanvas::checklistPanelModule,
                  ActivePanelButtonMod::CheckList);
    DownBarButton(guidePanelButton, &NewExperimentCanvas::guidPanelModule, ActivePanelButtonMod::Guid);
    if (auto* text = versionNoTxt.Get()) text->SetText(engine::Application::version());
    // The base Awake subscribes to the image targets. Without this call OnTargetFound would not
    // run on a found marker, and a down bar hidden by the augmented reality view would stay
    // hidden.
    PanelCanvas::Awake();
}

void NewExperimentCanvas::DownBarButton(const engine::Ref<engine::Button>& button,
                                        std::shared_ptr<SOPanelModule> NewExperimentCanvas::*module,
                                        ActivePanelButtonMod mod) {
    auto* b = button.Get();
    if (b == nullptr) return;
    // Clearing first keeps one click to one toggle; a second listener would open and close the
    // panel in the same click.
    b->onClick.RemoveAllListeners();
    // The listener holds a Ref instead of a bare this, so a click after the canvas is gone ends at
    // the null check. The module is a member pointer read at click time, so a module assigned
    // after Awake is still honoured.
    b->onClick.AddListener([self = engine::Ref<NewExperimentCanvas>(this), module, mod] {
        auto* canvas = self.Get();
        if (canvas == nullptr) return;
        if (auto* panel = canvas->Find(canvas->*module)) panel->Toggle();
        // Sent for closing as well as opening, and also when no panel is registered for the
        // module.
        DataAnalyticsEventManager::InvokeModePanelChanged(mod);
    });
}

void NewExperimentCanvas::OnARViewStarted() {
    if (auto* bar = downBar.Get()) bar->SetActive(false);
    if (auto* guide = Find(guidPanelModule)) guide->ForceHide();
    // While this is false, GuidePanel answers a new objective by hiding instead of showing, so the
    // guide can't reappear before a marker is found.
    canShowGuidePanel = false;
}

void NewExperimentCanvas::OnTargetFound() {
    if (auto* bar = downBar.Get()) bar->SetActive(true);
    if (auto* guide = Find(guidPanelModule)) guide->Show();
    if (auto* p = pointer.Get()) p->gameObject().SetActive(isPointerActive);
    canShowGuidePanel = true;
}

}  // namespace lab::framework
