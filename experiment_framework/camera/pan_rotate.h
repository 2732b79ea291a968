// The gesture-mode chooser of the 3D view: a menu with one button per mode (rotate, pan, locked), the
// holder of the chosen mode, and the request between them. The holder hands the mode to the camera
// and to the AR placement components over the scene bus (isPanMode).
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/render/sprite.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "experiment_framework/hubs/data_analytics_event_manager.h"
#include "experiment_framework/hubs/hub_event.h"

namespace lab::framework {

class PanRotateEvents {
  public:
    PanRotateEvents() = delete;

    // A PanStatus number.
    static inline HubEvent<int> OnPanRotateCahneRequestd;
};

class PanRotateManager : public engine::Component {
  public:
    PanStatus panStatus = PanStatus::Rotate;

    void OnEnable() override;
    void OnDisable() override;
    void ChangePanMode(int mode);

    static void Describe(engine::Fields<PanRotateManager>& f);
};

class PanRotateUI : public engine::Component {
  public:
    engine::Ref<engine::Button> panButton;
    engine::Ref<engine::GameObject> panMenu;
    engine::Ref<engine::Image> panImg;
    std::shared_ptr<engine::Sprite> panSprite;
    std::shared_ptr<engine::Sprite> rotateSprite;
    std::shared_ptr<engine::Sprite> lockSprite;

    void Start() override { SetUp(); }

    // Rotate in the 3D view, locked in every AR view; the pan button opens and closes the menu.
    void SetUp();
    void UpdatePanMode(int status);
    void TogglePanMenu();
    void OnClickPanMode(int mode) { UpdatePanMode(mode); }

    static void Describe(engine::Fields<PanRotateUI>& f);
};

}  // namespace lab::framework
