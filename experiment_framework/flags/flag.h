// Labels on the parts of a model: a tag with lines to its part that the student taps to read and
// hear the part's description, the group that shows its labels one after another, the toggles that
// show and hide them through the scene bus, and the labels of the older canvas's scenes.
//
// A flag's first counted tap opens it for the rest of the scene (its faded mark goes away); which
// tap reports its objective depends on the two switches, and each decision is logged, because scene
// authors set the switches by hand and this log is how they find a flag that never completes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/render/line_renderer.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::framework {

class ExperimentCanvas;

class Flag : public engine::Component {
  public:
    engine::Ref<engine::Button> flagButton;
    std::vector<engine::Ref<engine::LineRenderer>> lineRenderers;
    engine::Ref<engine::Text> textBox;
    std::string elementName;
    std::string descriptionText;
    std::shared_ptr<engine::AudioClip> audioDescription;
    std::shared_ptr<ObjectiveID> flagClickObjectiveID;
    float questDelay = 0.0f;
    engine::Ref<engine::Image> fadedImage;
    float fadeImageRemoveDuration = 0.0f;
    bool disableFadedImage = false;
    bool disableButton = false;
    bool showDescriptionOnClick = true;
    bool questModeActivator = false;
    bool showLineRendererOnActivate = true;
    bool IsOn = false;
    bool isClickedOnce = false;

    void Awake() override;
    void Start() override;

    void Activate(bool isActive);
    void RemoveFadedImage();
    void DisableFadedImage();
    // What a tap on the flag's button does.
    void OnFlagClicked();

    static void Describe(engine::Fields<Flag>& f);
};

// Shows its flags one by one while the scene bus asks for flags, and hides them all at once.
class FlagsParent : public engine::Component {
  public:
    std::vector<engine::Ref<Flag>> flagsList;
    float flagActivationDelay = 0.5f;
    bool flagActivationEnabled = false;

    void OnEnable() override;
    void OnDisable() override;

    // A second request to show replaces the running show, so an echo of the same request from
    // two toggles never leaves a show running that re-opens flags after they were hidden.
    void OnActivateFlags(bool activate);
    // Starts the staggered show as this component's routine (the object runners start it too).
    void StartShow(bool activate);
    engine::Routine ActiveFlagsWithDelay(bool activate);
    void DeactivateFlagsInstantly(bool activate);
    void SetEnableFlags(bool enable) { flagActivationEnabled = enable; }

    static void Describe(engine::Fields<FlagsParent>& f);

  private:
    engine::RoutineHandle _show;
};

// The heads-up flags toggle: its value is the scene bus's flags request.
class FlagToggle : public engine::Component {
  public:
    engine::Ref<engine::Toggle> flagToggle;
    std::shared_ptr<ObjectiveID> objectiveID;

    void Awake() override;

    static void Describe(engine::Fields<FlagToggle>& f);
};

// The flags toggle of the exploded view: usable only while the details are shown, and kept in step
// with every flags request on the scene bus.
class ShowFlag : public engine::Component {
  public:
    engine::Ref<engine::Toggle> flagToggle;
    std::shared_ptr<ObjectiveID> flagObjectiveID;
    bool isFlagsActive = false;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Describe(engine::Fields<ShowFlag>& f);

  private:
    void OnActivateFlags(bool value);
    void OnDetailsMod(bool value);
};

// A label of the older canvas's scenes: follows its anchor and is shown and hidden with that
// canvas's flags toggle.
class FlagPoint : public engine::Component {
  public:
    bool initSetByExperimentCanvas = true;
    engine::Ref<engine::GameObject> point;
    std::string descriptionText;
    engine::Ref<ExperimentCanvas> experimentCanvas;
    engine::Ref<engine::LineRenderer> lineRenderer;

    void Start() override;
    void Update() override;

    void SetActive(bool isActive);
    void ShowDescription();

    static void Describe(engine::Fields<FlagPoint>& f);
};

}  // namespace lab::framework
