// The controller panel's content (a flags toggle and a details toggle), its switch-model pair, and
// the older single-instance experiment canvas of earlier scenes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/sprite.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::framework {

enum class ControllerModeEnum : std::int32_t {
    DetailsMode = 0,
    NoDetailsMode = 1,
    SliderMode = 2,
    SwitchModelMode = 3
};

class ControllerPanel : public engine::Component {
  public:
    engine::Ref<engine::Toggle> flagToggle;
    engine::Ref<engine::Toggle> showDetailsToggle;
    bool isFlagsActive = false;
    ControllerModeEnum controllerMode = ControllerModeEnum::DetailsMode;
    engine::Ref<engine::GameObject> detailsObject;
    std::shared_ptr<ObjectiveID> flagObjectiveID;
    std::shared_ptr<ObjectiveID> detailsToggleObjectiveID;
    std::vector<engine::Ref<engine::GameObject>> detailsToggleObjects;

    bool IsFlagsActive() const { return isFlagsActive; }
    bool GetFlagToggleValue() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void ShowDetails();

    static void Describe(engine::Fields<ControllerPanel>& f);

  private:
    void Configure();
    void OnActivateFlags(bool value);
};

// Swaps the scene's two models on each switch request, when exactly one of them shows.
class SwitchModel : public engine::Component {
  public:
    engine::Ref<engine::GameObject> firstModel;
    engine::Ref<engine::GameObject> secondModel;

    void OnEnable() override;
    void OnDisable() override;
    void OnSwitch3dModel();

    static void Describe(engine::Fields<SwitchModel>& f);
};

// The details toggle in its switch-model role: its label names the model to switch to.
class SwitchModeToggle : public engine::Component {
  public:
    std::string firstModeName;
    std::string secondModeName;
    engine::Ref<engine::Text> toggleTextMesh;
    engine::Ref<engine::Toggle> toggle;

    void InitializeToggle();
    void OnToggleValueChanged(bool value);

    static void Describe(engine::Fields<SwitchModeToggle>& f);
};

// The older canvas: one per process at a time. It clears its instance when destroyed, so the
// canvas of a reloaded scene takes over.
class ExperimentCanvas : public engine::Component {
  public:
    static inline engine::Ref<ExperimentCanvas> instance;

    engine::Ref<engine::GameObject> descriptionPanel;
    engine::Ref<engine::GameObject> lastMenuOpened;
    engine::Ref<engine::Image> panImg;
    std::shared_ptr<engine::Sprite> panSprite;
    std::shared_ptr<engine::Sprite> rotateSprite;
    bool isPanning = false;
    engine::Ref<engine::Image> cooldownImg;
    engine::Ref<engine::Image> pointer;
    engine::Ref<engine::Toggle> flagButton;
    engine::Ref<engine::Text> versionNoTxt;
    engine::Ref<engine::Text> descriptionTxt;

    bool IsPanning() const { return isPanning; }
    bool IsFlagsActive() const { return flagButton && flagButton->isOn(); }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void OpenMenu(engine::GameObject* menu);
    void ShowDescription(const std::string& text);
    void LoadScene(const std::string& sceneName);
    void ShowDetails(engine::GameObject* target);
    void SetFlagButtonInteractable();
    void ChangePanMode();
    void FlagButtonClicked() {}

    static void Describe(engine::Fields<ExperimentCanvas>& f);
};

}  // namespace lab::framework
