// The view-mode buttons of the heads-up display: camera permission first (for every mode, the 3D
// view too), then the markerless AR-support gate, then a confirmation that requests the change.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/render/sprite.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "experiment_framework/view_mode/ar_support_checker.h"

namespace lab::framework {

class ChangeViewModeUI : public engine::Component {
  public:
    engine::Ref<engine::Button> view3dButton;
    engine::Ref<engine::Button> ARButton;
    engine::Ref<engine::Button> markerBaseARButton;
    engine::Ref<engine::Button> markerLessBaseARButton;
    engine::Ref<engine::Button> cubeButton;
    engine::Ref<engine::GameObject> ARPanelObject;
    std::shared_ptr<engine::Sprite> _3DViewButtonSelectedImg;
    std::shared_ptr<engine::Sprite> ARButtonSelectedImg;
    std::shared_ptr<engine::Sprite> cubeButtonSelectedImg;
    engine::Ref<engine::GameObject> panelChangeMode;
    engine::Ref<engine::Button> changeModeButtonYes;
    engine::Ref<engine::GameObject> panelChangeModeForNotSupportAr;
    // False until the support check reports: the markerless button leads to the not-supported panel.
    bool isSupportAR = false;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

    void SetupButtons();
    void ActivateARPanel();
    void ChangePanelMod(int viewMode);
    void UpdateUI(bool supported);

    static void Describe(engine::Fields<ChangeViewModeUI>& f);

  private:
    engine::Ref<IARSupportChecker> _checker;
    engine::DelegateToken _subscription;
    int _requestedMode = 0;
    void RequestChange();
};

}  // namespace lab::framework
