// The landscape experiment screen: the panel-module registry without a down bar, and a pan/rotate
// panel. In augmented reality the panels and the pan/rotate panel wait for the first marker.
#pragma once

#include <memory>

#include "engine/serial/type_registry.h"
#include "experiment_framework/hud/panel_canvas.h"

namespace lab::framework {

class LandscapeExperimentCanvas : public PanelCanvas {
  public:
    engine::Ref<engine::GameObject> pointer;
    engine::Ref<engine::GameObject> panRotatePanel;
    std::shared_ptr<SOPanelModule> guidPanelModule;
    std::shared_ptr<SOPanelModule> checklistPanelModule;
    std::shared_ptr<SOPanelModule> controllerPanelModule;
    bool isPointerActive = false;

    static void Describe(engine::Fields<LandscapeExperimentCanvas>& f);

  protected:
    void OnARViewStarted() override;
    void OnTargetFound() override;
};

}  // namespace lab::framework
