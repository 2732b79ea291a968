/*
 * Keeps the registry of panels for both canvases and passes augmented reality events to the hooks
 * they override. Panels enter and leave through RegisterItem and UnRegisterItem, and while
 * registered their OnShow leads to ShowItem, which hides the panels they exclude. The vectors
 * _panels and _onShowTokens run in parallel: index i in one belongs to index i in the other.
 */
#include "experiment_framework/hud/panel_canvas.h"

#include "engine/ar/image_target_observer.h"
#include "engine/core/object.h"
#include "experiment_framework/hubs/event_manager.h"

namespace lab::framework {

void PanelCanvas::Awake() {
    // The search includes inactive observers but runs once, so an observer created later is not
    // heard.
    for (auto* observer : engine::FindObjectsOfType<engine::ImageTargetObserver>(true))
        observer->OnTargetFound.AddListener(this, &PanelCanvas::OnTargetFound);
}

void PanelCanvas::OnEnable() {
    EventManager::isARMode.Add(this, &PanelCanvas::OnARMode);
    EventManager::isCubeARMode.Add(this, &PanelCanvas::OnARMode);
}

void PanelCanvas::OnDisable() {
    EventManager::isARMode.Remove(this, &PanelCanvas::OnARMode);
    EventManager::isCubeARMode.Remove(this, &PanelCanvas::OnARMode);
}

// False is ignored; leaving the hidden state is up to OnTargetFound.
void PanelCanvas::OnARMode(bool state) {
    if (state) OnARViewStarted();
}

PanelBase* PanelCanvas::Find(const std::shared_ptr<SOPanelModule>& module) const {
    if (!module) return nullptr;
    for (const auto& ref : _panels)
        if (auto* panel = ref.Get(); panel != nullptr && panel->panelModule == module) return panel;
    return nullptr;
}

// The first live panel of a module wins. Two panels without a module also compare equal, so the
// second is ignored, and Find does not return the first.
void PanelCanvas::RegisterItem(PanelBase& panelModule) {
    for (const auto& ref : _panels)
        if (auto* panel = ref.Get(); panel != nullptr && panel->panelModule == panelModule.panelModule)
            return;
    _panels.emplace_back(&panelModule);
    _onShowTokens.push_back(panelModule.OnShow.AddListener(this, &PanelCanvas::ShowItem));
}

void PanelCanvas::UnRegisterItem(PanelBase& panelModule) {
    for (std::size_t i = 0; i < _panels.size(); ++i) {
        auto* panel = _panels[i].Get();
        if (panel == nullptr || panel->panelModule != panelModule.panelModule) continue;
        // A duplicate that was ignored on registration ends here, so disabling it doesn't remove
        // the panel that holds the module.
        if (panel != &panelModule) return;
        // The token is used before the erasures, which shift the later entries; both vectors lose
        // index i together.
        panel->OnShow.RemoveListener(_onShowTokens[i]);
        _panels.erase(_panels.begin() + static_cast<std::ptrdiff_t>(i));
        _onShowTokens.erase(_onShowTokens.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

void PanelCanvas::ShowItem(PanelBase* panel) {
    if (panel == nullptr) return;
    for (const auto& module : panel->panelDeactivated)
        if (auto* other = Find(module)) other->Hide();
}

}  // namespace lab::framework
