// The portrait experiment screen: a down bar of three module buttons, the registry of panel
// modules with their mutual exclusion, and the view-mode reactions (in augmented reality the down
// bar and the guide wait for the first marker).
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "experiment_framework/hubs/data_analytics_event_manager.h"
#include "experiment_framework/hud/panel_canvas.h"

namespace lab::framework {

class ControllerPanel;

class NewExperimentCanvas : public PanelCanvas {
  public:
    engine::Ref<engine::GameObject> downBar;
    engine::Ref<engine::Button> controllerPanelButton;
    engine::Ref<engine::Button> checklistPanelButton;
    engine::Ref<engine::Button> guidePanelButton;
    std::shared_ptr<SOPanelModule> guidPanelModule;
    std::shared_ptr<SOPanelModule> checklistPanelModule;
    std::shared_ptr<SOPanelModule> controllerPanelModule;
    engine::Ref<engine::Text> versionNoTxt;
    engine::Ref<engine::Image> cooldownImg;
    engine::Ref<engine::Image> pointer;
    bool isPointerActive = true;
    engine::Ref<ControllerPanel> controllerPanelObject;
    bool canShowGuidePanel = true;

    engine::Image* CooldownImg() const { return cooldownImg.Get(); }
    ControllerPanel* GetControllerPanel() const { return controllerPanelObject.Get(); }

    void Awake() override;

    static void Describe(engine::Fields<NewExperimentCanvas>& f);

  protected:
    void OnARViewStarted() override;
    void OnTargetFound() override;

  private:
    void DownBarButton(const engine::Ref<engine::Button>& button,
                       std::shared_ptr<SOPanelModule> NewExperimentCanvas::*module, ActivePanelButtonMod mod);
};

}  // namespace lab::framework
