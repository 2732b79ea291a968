/*
 * Connects a back button to a confirmation panel and the panel's two buttons to closing it or
 * leaving. The manager's press reaches Show on whichever panel it refers to, and what leaving
 * means is left to that panel's BackToMenu. A reference that is not set skips its step.
 */
#include "experiment_framework/hud/back_panel.h"

#include "engine/core/scene.h"
#include "experiment_framework/hud/menu_scene.h"
#include "experiment_framework/view_mode/change_view_mode.h"

namespace lab::framework {

void BackPanel::Describe(engine::Fields<BackPanel>& f) {
    f.Field("backPanelObject", &BackPanel::backPanelObject);
    f.Field("btnContinues", &BackPanel::btnContinues);
    f.Field("btnBack", &BackPanel::btnBack);
    f.Operation("Show", &BackPanel::Show);
    f.Operation("Hide", &BackPanel::Hide);
    f.Operation("BackToMenu", &BackPanel::BackToMenu);
}

void BackPanel::Start() {
    if (auto* b = btnContinues.Get()) b->onClick.AddListener(this, &BackPanel::Hide);
    // The member pointer names a pure virtual method, so the press runs the override of the
    // concrete panel.
    if (auto* b = btnBack.Get()) b->onClick.AddListener(this, &BackPanel::BackToMenu);
}

void BackPanel::Show() {
    if (auto* o = backPanelObject.Get()) o->SetActive(true);
}

void BackPanel::Hide() {
    if (auto* o = backPanelObject.Get()) o->SetActive(false);
}

void BackPanelNormal::BackToMenu() {
    // The view mode is static and outlives the scene, so loading the menu alone would not reset
    // it.
    ChangeViewMode::viewMode = 0;
    engine::SceneManager::LoadScene(ExperimentMenu::sceneName);
}

void BackManager::Describe(engine::Fields<BackManager>& f) {
    f.Field("backButton", &BackManager::backButton);
    f.Field("backPanel", &BackManager::backPanel);
    f.Operation("SetUp", &BackManager::SetUp);
}

void BackManager::SetUp() {
    auto* button = backButton.Get();
    if (button == nullptr) return;
    // SetUp may run again; one press must open the panel once.
    button->onClick.RemoveListener(this, &BackManager::ShowPanel);
    button->onClick.AddListener(this, &BackManager::ShowPanel);
}

void BackManager::ShowPanel() {
    if (auto* panel = backPanel.Get()) panel->Show();
}

}  // namespace lab::framework
