// What both experiment canvases share: the registry of panel modules (one panel per module, the
// first that registered) with the mutual exclusion a showing panel asks for, and the view-mode
// reactions each canvas fills in (an AR view starting; a marker found).
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/delegate.h"
#include "engine/core/ref.h"
#include "experiment_framework/hud/panel_base.h"

namespace lab::framework {

class PanelCanvas : public engine::Component {
  public:
    // Subscribes to the target-found notification of every image-target tracker in the scene,
    // inactive ones included.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void RegisterItem(PanelBase& panelModule);
    void UnRegisterItem(PanelBase& panelModule);
    void ShowItem(PanelBase* panel);
    // The registered panel of `module`, or null.
    PanelBase* Find(const std::shared_ptr<SOPanelModule>& module) const;
    const std::vector<engine::Ref<PanelBase>>& panels() const { return _panels; }

  protected:
    // isARMode(true) or isCubeARMode(true); false values do nothing.
    virtual void OnARViewStarted() = 0;
    virtual void OnTargetFound() = 0;

  private:
    void OnARMode(bool state);

    std::vector<engine::Ref<PanelBase>> _panels;
    std::vector<engine::DelegateToken> _onShowTokens;
};

}  // namespace lab::framework
