// The step panel of the two guided tutorial scenes ("Tutorial3D", "TutorialAR"): one step at a time
// over the tutorial's small quest, hidden while the student performs a step and shown again when the
// quest moves on, then a finish panel with the tutorial mission's coins and diamonds, a repeat and a
// way back to the menu. The AR tutorial reloads itself once, at its first open, into the AR view the
// device supports.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ar/image_target_observer.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_event.h"
#include "engine/serial/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "experiment_framework/quest/quest_data.h"
#include "experiment_framework/view_mode/ar_support_checker.h"
#include "infrastructure/models/mission_models.h"

namespace lab::framework {

struct TutorialStepData {
    std::string TitleText;
    // When empty, one of the four device-dependent texts below is shown.
    std::string Text;
    std::string ConfirmButtonText;
    engine::Ref<engine::GameObject> UIObjectToShow;
    bool MustHidePanel = false;
    bool MustActiveArCamera = false;
    std::vector<std::string> SceneObjectIds;
    std::string MarkerlessDetectionText;
    std::string MarkerbaseDetectionText;
    std::string MarkerlessStepText;
    std::string MarkerbaseStepText;
    engine::SceneEvent<> ThingsToDoAfterPanelHide;

    // The main text for a device with (or without) markerless AR.
    std::string MainText(bool markerlessSupported) const;

    static void Describe(engine::Fields<TutorialStepData>& f);
};

class TutorialCanvasManager : public engine::Component {
  public:
    // Survives scene reloads: set while the AR tutorial reloads itself into its AR view.
    static inline bool _ARSceneIsLoaded = false;

    engine::Ref<engine::Button> _confirmButton;
    engine::Ref<engine::Text> _confirmButtonText;
    engine::Ref<engine::Text> _mainTextField;
    engine::Ref<engine::Text> _titleText;
    engine::Ref<engine::CanvasGroup> _canvasGroup;
    engine::Ref<engine::GameObject> _backgroundPanel;
    engine::Ref<engine::GameObject> _backgroundPanelFinal;
    engine::Ref<engine::CanvasGroup> _finishPanelCanvasGroup;
    engine::Ref<engine::Button> _finishPanelRepeatButton;
    engine::Ref<engine::Button> _finishPanelExitButton;
    engine::Ref<engine::Text> _finishPanelTextCoin;
    engine::Ref<engine::Text> _finishPanelTextDaimond;

    float _showButtonDelay = 0.0f;
    bool _isARVersionCanvas = false;
    engine::Ref<ARSupportChecker> _ARSupportChecker;
    std::vector<TutorialStepData> _tutorialStepDataList;

    int _currentStepIndex = 0;
    bool _isAR = false;
    bool _markerlessIsSupported = false;
    std::vector<engine::Ref<engine::ImageTargetObserver>> observers;
    bool _targetFoundOnce = false;
    bool _isArCameraActive = false;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

    void RegisterTarget(const std::string& id, engine::GameObject& object);
    void UnregisterTarget(const std::string& id, engine::GameObject& object);
    engine::GameObject* ResolveTarget(const std::string& id) const;
    std::vector<engine::GameObject*> ResolveTargets(const std::vector<std::string>* ids) const;

    void ChangeStep();
    void ReloadTutorialScene();
    void LoadMenu();

    void OnCurrentQuestObjectiveChanged(std::shared_ptr<QuestObjectiveSO> objective);
    void OnQuestComplete(QuestModeEnum mode, int completedModesCount, float time,
                         std::shared_ptr<engine::AudioClip> goalAudio);
    void OnIsARMode(bool isAR);
    void OnMarkerlessSupportCheck(bool supported);

    bool NextStepExist() const;
    void UpdateStepData();
    void ShowPanel();
    void HidePanel();
    void HideButton();
    void ShowFinishPanel();
    // The mission item's coins of the mode's kind ("3d", "ar", "cube"); -1 for a mode without a kind,
    // 0 without a current mission or without that item.
    int GetProperCoinAmount(QuestModeEnum mode) const;
    // The mission's total diamonds; -1 for a mode without a kind, 0 without a current mission.
    int GetProperDiamondAmount(QuestModeEnum mode) const;
    std::shared_ptr<RetrieveMissionModel> GetMissionModel() const;

    // The step being shown, or null once past the last.
    const TutorialStepData* CurrentStep() const;

    static void Describe(engine::Fields<TutorialCanvasManager>& f);

  private:
    // Asks for the camera permission; without it opens the popup that leads to the settings page.
    bool CameraPermissionGranted();
    void CheckShouldScaleSceneObjects();
    static void ScaleObjects(float targetScale, const std::vector<engine::GameObject*>& objects,
                             float duration);
    const std::vector<std::string>* StepObjectIds(int index) const;

    engine::Routine ShowButton();
    engine::Routine InvokeCameraDelay();
    engine::Routine DelayLoadNewScene(bool supported);
    engine::Routine ValidatePanelOnStart();

    std::map<std::string, engine::Ref<engine::GameObject>> _sceneTargets;
};

// A scene object a tutorial step reveals, registered by id with the scene's step panel.
class TutorialObject : public engine::Component {
  public:
    std::string _id;

    const std::string& Id() const { return _id; }

    void Start() override;
    void OnDestroy() override;

    static void Describe(engine::Fields<TutorialObject>& f) { f.Field("_id", &TutorialObject::_id); }
};

}  // namespace lab::framework
