#include "experiment_framework/hud/new_experiment_canvas.h"

#include <algorithm>

#include "engine/ar/image_target_observer.h"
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
    for (auto* observer : engine::FindObjectsOfType<engine::ImageTargetObserver>(true))
        observer->OnTargetFound.AddListener([self = engine::Ref<NewExperimentCanvas>(this)] {
            if (auto* canvas = self.Get()) canvas->OnTargetFound();
        });
}

void NewExperimentCanvas::DownBarButton(const engine::Ref<engine::Button>& button,
                                        std::shared_ptr<SOPanelModule> NewExperimentCanvas::*module,
                                        ActivePanelButtonMod mod) {
    auto* b = button.Get();
    if (b == nullptr) return;
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener([self = engine::Ref<NewExperimentCanvas>(this), module, mod] {
        auto* canvas = self.Get();
        if (canvas == nullptr) return;
        if (auto* panel = canvas->Find(canvas->*module)) panel->Toggle();
        DataAnalyticsEventManager::InvokeModePanelChanged(mod);
    });
}

void NewExperimentCanvas::OnEnable() {
    EventManager::isARMode.Add(this, &NewExperimentCanvas::OnARMode);
    EventManager::isCubeARMode.Add(this, &NewExperimentCanvas::OnARMode);
}

void NewExperimentCanvas::OnDisable() {
    EventManager::isARMode.Remove(this, &NewExperimentCanvas::OnARMode);
    EventManager::isCubeARMode.Remove(this, &NewExperimentCanvas::OnARMode);
}

PanelBase* NewExperimentCanvas::Find(const std::shared_ptr<SOPanelModule>& module) const {
    if (!module) return nullptr;
    for (const auto& ref : _panelModuleList)
        if (auto* panel = ref.Get(); panel != nullptr && panel->panelModule == module) return panel;
    return nullptr;
}

void NewExperimentCanvas::RegisterItem(PanelBase& panelModule) {
    for (const auto& ref : _panelModuleList)
        if (auto* panel = ref.Get(); panel != nullptr && panel->panelModule == panelModule.panelModule)
            return;
    _panelModuleList.emplace_back(&panelModule);
    _onShowTokens.push_back(panelModule.OnShow.AddListener(this, &NewExperimentCanvas::ShowItem));
}

void NewExperimentCanvas::UnRegisterItem(PanelBase& panelModule) {
    for (std::size_t i = 0; i < _panelModuleList.size(); ++i) {
        auto* panel = _panelModuleList[i].Get();
        if (panel == nullptr || panel->panelModule != panelModule.panelModule) continue;
        if (panel != &panelModule) return;
        panel->OnShow.RemoveListener(_onShowTokens[i]);
        _panelModuleList.erase(_panelModuleList.begin() + static_cast<std::ptrdiff_t>(i));
        _onShowTokens.erase(_onShowTokens.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

void NewExperimentCanvas::ShowItem(PanelBase* panel) {
    if (panel == nullptr) return;
    for (const auto& module : panel->panelDeactivated)
        if (auto* other = Find(module)) other->Hide();
}

void NewExperimentCanvas::OnARMode(bool state) {
    if (!state) return;
    if (auto* bar = downBar.Get()) bar->SetActive(false);
    if (auto* guide = Find(guidPanelModule)) guide->ForceHide();
    canShowGuidePanel = false;
}

void NewExperimentCanvas::OnTargetFound() {
    if (auto* bar = downBar.Get()) bar->SetActive(true);
    if (auto* guide = Find(guidPanelModule)) guide->Show();
    if (auto* p = pointer.Get()) p->gameObject().SetActive(isPointerActive);
    canShowGuidePanel = true;
}

}  // namespace lab::framework
