/*
 * Switches the landscape screen between its two augmented reality states: everything hidden when
 * the view starts, and brought back when a marker is found. PanelCanvas calls the two hooks and
 * its Find supplies the registered panels, so a module without a registered panel is passed over.
 */
#include "experiment_framework/hud/landscape_experiment_canvas.h"

namespace lab::framework {

void LandscapeExperimentCanvas::Describe(engine::Fields<LandscapeExperimentCanvas>& f) {
    f.Field("pointer", &LandscapeExperimentCanvas::pointer);
    f.Field("panRotatePanel", &LandscapeExperimentCanvas::panRotatePanel);
    f.Field("guidPanelModule", &LandscapeExperimentCanvas::guidPanelModule);
    f.Field("checklistPanelModule", &LandscapeExperimentCanvas::checklistPanelModule);
    f.Field("controllerPanelModule", &LandscapeExperimentCanvas::controllerPanelModule);
    f.Field("isPointerActive", &LandscapeExperimentCanvas::isPointerActive);
}

void LandscapeExperimentCanvas::OnARViewStarted() {
    if (auto* panel = panRotatePanel.Get()) panel->SetActive(false);
    // ForceHide skips the closing tween, so the panels are gone within this call.
    for (const auto* module : {&guidPanelModule, &checklistPanelModule, &controllerPanelModule})
        if (auto* registered = Find(*module)) registered->ForceHide();
}

void LandscapeExperimentCanvas::OnTargetFound() {
    // With the default isPointerActive of false, finding a marker switches the pointer off.
    if (auto* p = pointer.Get()) p->SetActive(isPointerActive);
    if (auto* panel = panRotatePanel.Get()) panel->SetActive(true);
    for (const auto* module : {&guidPanelModule, &checklistPanelModule, &controllerPanelModule})
        if (auto* registered = Find(*module)) registered->Show();
}

}  // namespace lab::framework
