// The panel modules of the heads-up display and the canvases they register with.
//
// A panel registers with its canvas while enabled; the canvas keeps one panel per module (the first),
// and a panel that shows hides the registered panels of the modules it lists in panelDeactivated.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/scene_event.h"
#include "engine/serial/data_asset.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "experiment_framework/quest/quest_data.h"

namespace lab::framework {

// The identity of a panel module; panels are matched by this asset, never by name.
class SOPanelModule : public engine::DataAsset {
  public:
    static void Describe(engine::Fields<SOPanelModule>&) {}
};

class NewExperimentCanvas;
class LandscapeExperimentCanvas;
class GuideSoundButton;

class PanelBase : public engine::Component {
  public:
    engine::Ref<NewExperimentCanvas> newExperimentCanvas;
    engine::Ref<LandscapeExperimentCanvas> landscapeCanvas;
    engine::Ref<engine::GameObject> panel;
    engine::SceneEvent<PanelBase*> OnShow;
    std::shared_ptr<SOPanelModule> panelModule;
    std::vector<std::shared_ptr<SOPanelModule>> panelDeactivated;
    bool hideOnGoalPanelStart = true;

    void OnEnable() override;
    void OnDisable() override;
    void Start() override { SetUp(); }

    void Register();
    void Unregister();

    virtual void Show();
    virtual void SetUp();
    virtual void Hide();
    virtual void ForceHide();
    virtual void Toggle();

    static void Describe(engine::Fields<PanelBase>& f);

  protected:
    // Raise OnShow, then open the panel from a flat height after half a second.
    void AnimatedShow();

  private:
    void OnGoalPanelStart();
};

class ChackListPanel : public PanelBase {
  public:
    void Show() override { AnimatedShow(); }
    void Hide() override;
    static void Describe(engine::Fields<ChackListPanel>& f) { f.Base<PanelBase>(); }
};

class ControllerPanelNew : public PanelBase {
  public:
    void Show() override { AnimatedShow(); }
    static void Describe(engine::Fields<ControllerPanelNew>& f) { f.Base<PanelBase>(); }
};

class GuidePanel : public PanelBase {
  public:
    bool updateGuidePanelForEachObjective = true;
    engine::Ref<GuideSoundButton> guideSoundButton;

    void OnEnable() override;
    void OnDisable() override;
    void Show() override { AnimatedShow(); }
    void SetUp() override;
    void Hide() override;

    static void Describe(engine::Fields<GuidePanel>& f);

  private:
    void OnCurrentObjectiveChanged(std::shared_ptr<QuestObjectiveSO> objective);
    void OnQuestIsComplete(QuestModeEnum, int, float, std::shared_ptr<engine::AudioClip>);
};

// The description of a flag or a scene button, with its narration; its objective counts once the
// student is done with it (closed, replaced, or hidden by the goal panel), at most once per showing.
class DescriptionManager : public PanelBase {
  public:
    engine::Ref<engine::Text> descriptionTxt;
    engine::Ref<engine::Text> descriptionTitle;
    engine::Ref<engine::Button> closeDescriptionbutton;
    std::shared_ptr<engine::AudioClip> audioClip;
    std::shared_ptr<ObjectiveID> objectiveID;
    float delayQuest = 0;
    bool sendQuestCompeleted = false;

    void OnEnable() override;
    void OnDisable() override;
    void SetUp() override;
    void Hide() override;
    void Toggle() override;

    static void Describe(engine::Fields<DescriptionManager>& f);

  private:
    void OnShowFlagDescription(std::shared_ptr<ObjectiveID> newObjectiveID, float newDelayQuest,
                               std::string description, std::string title,
                               std::shared_ptr<engine::AudioClip> newAudioClip);
    void ReportShown(const char* line);
};

// Lets a scene button open a description.
class DescriptionInvoker : public engine::Component {
  public:
    std::shared_ptr<ObjectiveID> objectiveID;
    float delay = 0;
    std::string description;
    std::string title;
    std::shared_ptr<engine::AudioClip> audioClip;

    void OpenDescription();

    static void Describe(engine::Fields<DescriptionInvoker>& f);
};

}  // namespace lab::framework
