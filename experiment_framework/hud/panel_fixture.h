// Test support: the three module identities of a canvas, and a panel module registered with a
// canvas, its visible panel hidden, as a scene has it before anything shows.
#pragma once

#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"
#include "experiment_framework/hud/landscape_experiment_canvas.h"
#include "experiment_framework/hud/new_experiment_canvas.h"
#include "experiment_framework/hud/panel_base.h"

namespace lab::framework {

struct PanelModules {
    std::shared_ptr<SOPanelModule> guide = std::make_shared<SOPanelModule>();
    std::shared_ptr<SOPanelModule> checklist = std::make_shared<SOPanelModule>();
    std::shared_ptr<SOPanelModule> controller = std::make_shared<SOPanelModule>();
};

template <class P, class Canvas>
P& MakePanel(Canvas& canvas, const std::shared_ptr<SOPanelModule>& module,
             std::vector<std::shared_ptr<SOPanelModule>> deactivated = {}) {
    auto& o = engine::GameObject::Create("Module");
    o.SetActive(false);
    auto& p = o.AddComponent<P>();
    if constexpr (std::is_same_v<Canvas, NewExperimentCanvas>) {
        p.newExperimentCanvas = &canvas;
    } else {
        p.landscapeCanvas = &canvas;
    }
    p.panelModule = module;
    p.panelDeactivated = std::move(deactivated);
    auto& shown = engine::GameObject::Create("Panel");
    shown.SetActive(false);
    p.panel = &shown;
    o.SetActive(true);
    return p;
}

}  // namespace lab::framework
