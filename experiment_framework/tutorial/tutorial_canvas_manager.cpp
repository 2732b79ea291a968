/*
 * Runs a guided tutorial as a list of steps shown on one panel, moved forward by the confirm
 * button and brought back by quest events. The AR support check starts it: after short waits the
 * first step is filled in and shown. ChangeStep then advances _currentStepIndex, which the text,
 * the scene objects and the end test all depend on, so the order around that increment matters.
 * Scene objects register themselves by id, and steps refer to them only through those ids. When
 * the quest completes on the last step, the finish panel appears with the mission's rewards.
 */
#include "experiment_framework/tutorial/tutorial_canvas_manager.h"

#include <exception>
#include <string_view>

#include "engine/content/content_catalog.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/device/permissions.h"
#include "engine/tween/property_tweens.h"
#include "engine/tween/transform_tweens.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiment_framework/hubs/view_mode_events.h"
#include "experiment_framework/hud/menu_scene.h"
#include "experiment_framework/quest/quest_manager.h"
#include "experiment_framework/view_mode/camera_permission.h"
#include "experiment_framework/view_mode/change_view_mode.h"
#include "infrastructure/data_fields.h"
#include "infrastructure/data_manager.h"
#include "infrastructure/popups/i_popup_manager.h"

namespace lab::framework {
namespace {

// Length of each half of a text swap: 0.5 s to shrink and 0.5 s to grow, so a full swap takes one
// second.
constexpr float kTextSwapSeconds = 0.5f;

// Shrinks the label, swaps its text and grows it back.
void SwapText(const engine::Ref<engine::Text>& label, std::string text) {
    auto* t = label.Get();
    if (t == nullptr) return;
    // The text changes at scale 0, where the switch cannot be seen. The callback owns a copy of
    // the text and resolves the label again, since the step data or the label may be gone by then.
    engine::TweenScale(t->transform(), 0.0f, kTextSwapSeconds).OnComplete([label, text = std::move(text)] {
        if (auto* l = label.Get()) {
            l->SetText(text);
            engine::TweenScale(l->transform(), 1.0f, kTextSwapSeconds);
        }
    });
}

}  // namespace

// Text wins whenever it is set. Otherwise one filled detection text is enough to select the
// detection pair, and the step pair is used only when both detection texts are empty. With only
// MarkerbaseDetectionText filled, a markerless device therefore gets an empty string, not its
// MarkerlessStepText.
std::string TutorialStepData::MainText(bool markerlessSupported) const {
    if (!Text.empty()) return Text;
    if (MarkerlessDetectionText.empty() && MarkerbaseDetectionText.empty())
        return markerlessSupported ? MarkerlessStepText : MarkerbaseStepText;
    return markerlessSupported ? MarkerlessDetectionText : MarkerbaseDetectionText;
}

void TutorialStepData::Describe(engine::Fields<TutorialStepData>& f) {
    f.Field("TitleText", &TutorialStepData::TitleText);
    f.Field("Text", &TutorialStepData::Text);
    f.Field("ConfirmButtonText", &TutorialStepData::ConfirmButtonText);
    f.Field("UIObjectToShow", &TutorialStepData::UIObjectToShow);
    f.Field("MustHidePanel", &TutorialStepData::MustHidePanel);
    f.Field("MustActiveArCamera", &TutorialStepData::MustActiveArCamera);
    f.Field("SceneObjectIds", &TutorialStepData::SceneObjectIds);
    f.Field("MarkerlessDetectionText", &TutorialStepData::MarkerlessDetectionText);
    f.Field("MarkerbaseDetectionText", &TutorialStepData::MarkerbaseDetectionText);
    f.Field("MarkerlessStepText", &TutorialStepData::MarkerlessStepText);
    f.Field("MarkerbaseStepText", &TutorialStepData::MarkerbaseStepText);
    f.Field("ThingsToDoAfterPanelHide", &TutorialStepData::ThingsToDoAfterPanelHide);
}

void TutorialCanvasManager::Describe(engine::Fields<TutorialCanvasManager>& f) {
    f.Field("_confirmButton", &TutorialCanvasManager::_confirmButton);
    f.Field("_confirmButtonText", &TutorialCanvasManager::_confirmButtonText);
    f.Field("_mainTextField", &TutorialCanvasManager::_mainTextField);
    f.Field("_titleText", &TutorialCanvasManager::_titleText);
    f.Field("_canvasGroup", &TutorialCanvasManager::_canvasGroup);
    f.Field("_backgroundPanel", &TutorialCanvasManager::_backgroundPanel);
    f.Field("_backgroundPanelFinal", &TutorialCanvasManager::_backgroundPanelFinal);
    f.Field("_finishPanelCanvasGroup", &TutorialCanvasManager::_finishPanelCanvasGroup);
    f.Field("_finishPanelRepeatButton", &TutorialCanvasManager::_finishPanelRepeatButton);
    f.Field("_finishPanelExitButton", &TutorialCanvasManager::_finishPanelExitButton);
    f.Field("_finishPanelTextCoin", &TutorialCanvasManager::_finishPanelTextCoin);
    f.Field("_finishPanelTextDaimond", &TutorialCanvasManager::_finishPanelTextDaimond);
    f.Field("_showButtonDelay", &TutorialCanvasManager::_showButtonDelay);
    f.Field("_isARVersionCanvas", &TutorialCanvasManager::_isARVersionCanvas);
    f.Field("_ARSupportChecker", &TutorialCanvasManager::_ARSupportChecker);
    f.Field("_tutorialStepDataList", &TutorialCanvasManager::_tutorialStepDataList);
    f.Operation("ChangeStep", &TutorialCanvasManager::ChangeStep);
    f.Operation("ReloadTutorialScene", &TutorialCanvasManager::ReloadTutorialScene);
    f.Operation("LoadMenu", &TutorialCanvasManager::LoadMenu);
}

void TutorialCanvasManager::Awake() {
    if (auto* b = _confirmButton.Get()) b->onClick.AddListener(this, &TutorialCanvasManager::ChangeStep);
    if (auto* b = _finishPanelRepeatButton.Get())
        b->onClick.AddListener(this, &TutorialCanvasManager::ReloadTutorialScene);
    if (auto* b = _finishPanelExitButton.Get())
        b->onClick.AddListener(this, &TutorialCanvasManager::LoadMenu);
}

// The quest and mode events are static and outlive this component, so each Add here needs its
// matching Remove in OnDisable. A new subscription has to be added in both places.
void TutorialCanvasManager::OnEnable() {
    QuestEventManager::CurrentObjectiveChanged.Add(this,
                                                   &TutorialCanvasManager::OnCurrentQuestObjectiveChanged);
    QuestEventManager::QuestIsComplete.Add(this, &TutorialCanvasManager::OnQuestComplete);
    EventManager::isARMode.Add(this, &TutorialCanvasManager::OnIsARMode);
    if (auto* checker = _ARSupportChecker.Get())
        checker->OnARSupportChecked.Add(this, &TutorialCanvasManager::OnMarkerlessSupportCheck);
}

void TutorialCanvasManager::OnDisable() {
    QuestEventManager::CurrentObjectiveChanged.Remove(this,
                                                      &TutorialCanvasManager::OnCurrentQuestObjectiveChanged);
    QuestEventManager::QuestIsComplete.Remove(this, &TutorialCanvasManager::OnQuestComplete);
    EventManager::isARMode.Remove(this, &TutorialCanvasManager::OnIsARMode);
    if (auto* checker = _ARSupportChecker.Get())
        checker->OnARSupportChecked.Remove(this, &TutorialCanvasManager::OnMarkerlessSupportCheck);
}

void TutorialCanvasManager::Start() {
    // The 3D tutorial never asks for the camera, because the first operand already decides. In the
    // AR tutorial a refusal returns here and no image target is hooked up.
    if (_isARVersionCanvas && !CameraPermissionGranted()) return;
    for (auto* observer : engine::FindObjectsOfType<engine::ImageTargetObserver>(true)) {
        observers.emplace_back(observer);
        observer->OnTargetFound.AddListener([self = engine::Ref<TutorialCanvasManager>(this)] {
            auto* manager = self.Get();
            // The flag is shared by all observers, so the first target found shows the panel and
            // later finds, of the same or another target, do nothing.
            if (manager == nullptr || manager->_targetFoundOnce) return;
            manager->ShowPanel();
            manager->_targetFoundOnce = true;
        });
    }
}

// Returns true when the scene has no CameraPermission, so Start goes on without asking. On a
// refusal the result is false whether or not the popup could be opened.
bool TutorialCanvasManager::CameraPermissionGranted() {
    auto* permission = engine::FindObjectOfType<CameraPermission>();
    if (permission == nullptr) {
        engine::Log::Warning("The AR tutorial has no CameraPermission: the camera permission is not asked");
        return true;
    }
    if (permission->RequestCameraPermission()) return true;
    auto popups = ServiceLocator::FindService<IPopupManager>();
    if (!popups) {
        engine::Log::Error("The camera permission popup cannot open: there is no popup manager");
        return false;
    }
    if (auto* popup = popups->OpenPopup<Popup_NoCameraPermision>(true))
        popup->Setup([permission = engine::Ref<CameraPermission>(permission)] {
            if (auto* p = permission.Get()) p->OpenAppSettings();
        });
    return false;
}

void TutorialCanvasManager::OnIsARMode(bool isAR) {
    // Stored for ChangeStep, which switches the AR camera back on at the first confirmed step if
    // this is set.
    _isAR = isAR;
    StartRoutine(InvokeCameraDelay());
}

engine::Routine TutorialCanvasManager::InvokeCameraDelay() {
    co_await engine::WaitForSeconds{1.0f};
    // The AR camera waits behind the first step panel.
    EventManager::InvokeSetARCameraActive(false);
}

void TutorialCanvasManager::OnMarkerlessSupportCheck(bool supported) {
    try {
        StartRoutine(DelayLoadNewScene(supported));
    } catch (const std::exception& error) {
        engine::Log::Error(std::string("The tutorial could not start after the AR support check: ") +
                           error.what());
    }
}

// The static flag tells the two loads of the AR tutorial apart. On the first, it is false: it
// becomes true and a view change is requested. On the second, it is true: it is reset to false and
// no further change is requested, which stops an endless reload and readies the next opening.
engine::Routine TutorialCanvasManager::DelayLoadNewScene(bool supported) {
    co_await engine::WaitForSeconds{1.0f};
    _markerlessIsSupported = supported;
    if (_isARVersionCanvas && !_ARSceneIsLoaded) {
        _ARSceneIsLoaded = true;
        // Mode 2 is requested when markerless AR is supported and mode 1, the marker view, when it
        // is not.
        ViewModeEvents::OnViewModeChangeRequested.Invoke(supported ? 2 : 1);
    } else {
        _ARSceneIsLoaded = false;
    }
    StartRoutine(ValidatePanelOnStart());
}

// Together with the one-second wait in DelayLoadNewScene, the first step appears about 1.5 seconds
// after the support check.
engine::Routine TutorialCanvasManager::ValidatePanelOnStart() {
    co_await engine::WaitForSeconds{0.5f};
    UpdateStepData();
    ShowPanel();
}

// The pointer leads into _tutorialStepDataList and is valid only while that list is unchanged, so
// don't keep it across a wait or an invoked event.
const TutorialStepData* TutorialCanvasManager::CurrentStep() const {
    if (_currentStepIndex < 0 || _currentStepIndex >= static_cast<int>(_tutorialStepDataList.size()))
        return nullptr;
    return &_tutorialStepDataList[_currentStepIndex];
}

// Takes any index and answers null outside the list. ResolveTargets turns null into an empty
// result, so callers can ask for the neighbour of the first or last step without a check.
const std::vector<std::string>* TutorialCanvasManager::StepObjectIds(int index) const {
    if (index < 0 || index >= static_cast<int>(_tutorialStepDataList.size())) return nullptr;
    return &_tutorialStepDataList[index].SceneObjectIds;
}

bool TutorialCanvasManager::NextStepExist() const {
    // With three steps this is true at index 0 and 1 and false at 2. The cast comes before the
    // subtraction because an empty list would otherwise wrap around to a huge unsigned number;
    // with it, 0 < -1 is false.
    return _currentStepIndex < static_cast<int>(_tutorialStepDataList.size()) - 1;
}

void TutorialCanvasManager::UpdateStepData() {
    const TutorialStepData* step = CurrentStep();
    if (step == nullptr) return;
    SwapText(_titleText, step->TitleText);
    if (auto* label = _confirmButtonText.Get()) label->SetText(step->ConfirmButtonText);
    SwapText(_mainTextField, step->MainText(_markerlessIsSupported));
    if (auto* shown = step->UIObjectToShow.Get()) {
        // Read before the object is shrunk, since this is the scale it grows back to.
        const engine::Vector3 scale = shown->transform().localScale();
        // The zero-length tween brings the object to scale 0 before it is activated, so it grows
        // into view instead of flashing up at full size.
        engine::TweenScale(shown->transform(), 0.0f, 0.0f)
            .OnComplete([object = engine::Ref<engine::GameObject>(shown), scale] {
                if (auto* o = object.Get()) {
                    o->SetActive(true);
                    engine::TweenScale(o->transform(), scale, kTextSwapSeconds);
                }
            });
    }
    StartRoutine(ShowButton());
}

engine::Routine TutorialCanvasManager::ShowButton() {
    co_await engine::WaitForSeconds{_showButtonDelay};
    auto* button = _confirmButton.Get();
    if (button == nullptr) co_return;
    // The button accepts clicks only once it has fully grown, 0.4 s after the configured delay.
    engine::TweenScale(button->transform(), 1.0f, 0.4f).OnComplete([button = _confirmButton] {
        if (auto* b = button.Get()) b->SetInteractable(true);
    });
}

// Hides at once and blocks input, so a second quick click cannot advance another step while the
// next one is being prepared.
void TutorialCanvasManager::HideButton() {
    auto* button = _confirmButton.Get();
    if (button == nullptr) return;
    engine::TweenScale(button->transform(), 0.0f, 0.0f);
    button->SetInteractable(false);
}

void TutorialCanvasManager::ScaleObjects(float targetScale, const std::vector<engine::GameObject*>& objects,
                                         float duration) {
    // The pointers are used without a null check; ResolveTargets already leaves out ids that lead
    // to no object.
    for (auto* object : objects) engine::TweenScale(object->transform(), targetScale, duration);
}

void TutorialCanvasManager::ShowPanel() {
    if (auto* panel = _backgroundPanelFinal.Get()) panel->SetActive(true);
    if (CurrentStep() == nullptr) return;
    ScaleObjects(1.0f, ResolveTargets(StepObjectIds(_currentStepIndex)), 0.4f);
    if (_currentStepIndex >= 2)
        ScaleObjects(0.0f, ResolveTargets(StepObjectIds(_currentStepIndex - 1)), 0.2f);
    HideButton();
    if (auto* group = _canvasGroup.Get()) {
        engine::TweenFade(*group, 1.0f, 1.0f);
        group->SetInteractable(true);
        group->SetBlocksRaycasts(true);
    }
    StartRoutine(ShowButton());
    // The camera stays locked while the panel is up. HidePanel releases it, so the two calls have
    // to stay paired.
    EventManager::InvokeSetCameraMovementInteract(false);
}

void TutorialCanvasManager::HidePanel() {
    if (auto* group = _canvasGroup.Get()) {
        // Input goes off before the fade starts, so the panel cannot catch clicks meant for the
        // scene during the half second it is still visible.
        group->SetInteractable(false);
        group->SetBlocksRaycasts(false);
        engine::TweenFade(*group, 0.0f, 0.5f);
    }
    EventManager::InvokeSetCameraMovementInteract(true);
}

// Has to run before the index moves on: at index 3 it shrinks the objects of step 3 and grows
// those of step 4. Steps that hide the panel are left out, because ShowPanel reveals the next
// objects when the panel comes back.
void TutorialCanvasManager::CheckShouldScaleSceneObjects() {
    const TutorialStepData* step = CurrentStep();
    if (step == nullptr || step->MustHidePanel) return;
    ScaleObjects(0.0f, ResolveTargets(StepObjectIds(_currentStepIndex)), 0.4f);
    ScaleObjects(1.0f, ResolveTargets(StepObjectIds(_currentStepIndex + 1)), 0.4f);
}

void TutorialCanvasManager::ChangeStep() {
    // On the last step a confirm only hides the panel. The finish panel comes from
    // OnQuestComplete, not from here.
    if (!NextStepExist()) {
        HidePanel();
        return;
    }
    HideButton();
    const TutorialStepData* step = CurrentStep();
    if (step != nullptr && step->MustHidePanel) {
        HidePanel();
        step->ThingsToDoAfterPanelHide.Invoke();
    }
    // The step may have been replaced by what it invoked; read it again.
    step = CurrentStep();
    if (step != nullptr)
        if (auto* shown = step->UIObjectToShow.Get())
            engine::TweenScale(shown->transform(), 0.0f, kTextSwapSeconds);
    CheckShouldScaleSceneObjects();
    // Happens once per scene: the camera that InvokeCameraDelay switched off is turned on at the
    // first confirm, and the flag keeps later steps from repeating it.
    if (_isAR && !_isArCameraActive) {
        EventManager::InvokeSetARCameraActive(true);
        _isArCameraActive = true;
    }
    // Everything above works on the step being left, everything below on the new one. After a step
    // that hid the panel, the new texts are filled in while it is hidden, ready for the quest
    // event that shows it again.
    ++_currentStepIndex;
    UpdateStepData();
}

void TutorialCanvasManager::OnCurrentQuestObjectiveChanged(std::shared_ptr<QuestObjectiveSO>) {
    // The objective made current at scene start belongs to step 0, which the support check shows.
    if (_currentStepIndex > 0) ShowPanel();
}

void TutorialCanvasManager::OnQuestComplete(QuestModeEnum, int, float, std::shared_ptr<engine::AudioClip>) {
    ShowPanel();
    // ChangeStep has already moved the index, so with five steps the finish panel needs index 4
    // here. Completing earlier only shows the panel again.
    if (NextStepExist()) return;
    if (auto* panel = _backgroundPanel.Get()) panel->SetActive(false);
    // ShowPanel has just started the routine that grows this button back, so scaling it down would
    // not last. Deactivating its object keeps it out of sight.
    if (auto* button = _confirmButton.Get()) button->gameObject().SetActive(false);
    ShowFinishPanel();
}

// Null covers both a missing data manager and no current mission. The two reward methods show 0 in
// either case.
std::shared_ptr<RetrieveMissionModel> TutorialCanvasManager::GetMissionModel() const {
    auto data = ServiceLocator::FindService<IDataManager>();
    if (!data) return nullptr;
    return data->GetValue<CurrentMission>().Value;
}

int TutorialCanvasManager::GetProperCoinAmount(QuestModeEnum mode) const {
    const std::string_view item = MissionItemOf(mode);
    if (item.empty()) return -1;
    const auto mission = GetMissionModel();
    if (!mission) return 0;
    // The first item of the matching type decides; coins of further items of that type are not
    // added up.
    for (const auto& entry : mission->Items)
        if (entry.Type == item) return entry.Coin;
    return 0;
}

// The diamonds belong to the whole mission, so the mode only decides between -1 and the total and
// does not change the amount.
int TutorialCanvasManager::GetProperDiamondAmount(QuestModeEnum mode) const {
    if (MissionItemOf(mode).empty()) return -1;
    const auto mission = GetMissionModel();
    return mission ? mission->TotalDiamond : 0;
}

void TutorialCanvasManager::ShowFinishPanel() {
    // The tutorial pays what its 3D mission item pays, in either tutorial.
    if (auto* t = _finishPanelTextCoin.Get())
        t->SetText(std::to_string(GetProperCoinAmount(QuestModeEnum::Mode3D)));
    if (auto* t = _finishPanelTextDaimond.Get())
        t->SetText(std::to_string(GetProperDiamondAmount(QuestModeEnum::Mode3D)));
    auto* group = _finishPanelCanvasGroup.Get();
    if (group == nullptr) return;
    group->gameObject().SetActive(true);
    // The repeat and exit buttons take input only after the half-second fade, so a click aimed at
    // the step panel cannot land on them early.
    engine::TweenFade(*group, 1.0f, 0.5f).OnComplete([panel = _finishPanelCanvasGroup] {
        if (auto* g = panel.Get()) {
            g->SetInteractable(true);
            g->SetBlocksRaycasts(true);
        }
    });
}

// By now the AR flag has been reset by the second load, so repeating the AR tutorial goes through
// the choice of view again.
void TutorialCanvasManager::ReloadTutorialScene() {
    engine::ContentCatalog::LoadScene(_isARVersionCanvas ? "TutorialAR" : "Tutorial3D");
}

void TutorialCanvasManager::LoadMenu() {
    // The view mode is static and survives the scene change. Without the reset, the next scene
    // would start with the tutorial's AR mode still set.
    ChangeViewMode::viewMode = 0;
    engine::SceneManager::LoadScene(ExperimentMenu::sceneName);
}

void TutorialCanvasManager::RegisterTarget(const std::string& id, engine::GameObject& object) {
    if (id.empty()) return;
    // A duplicate id replaces the earlier entry, so the object registered last is the one the
    // steps reveal.
    _sceneTargets[id] = &object;
}

void TutorialCanvasManager::UnregisterTarget(const std::string& id, engine::GameObject& object) {
    if (id.empty()) return;
    const auto it = _sceneTargets.find(id);
    // The entry is erased only if it still points at this object. If another object has taken over
    // the id, the late removal of the old one must not unregister it.
    if (it != _sceneTargets.end() && it->second.Get() == &object) _sceneTargets.erase(it);
}

// Null stands for an empty id, an unknown id or a registered object that no longer exists.
engine::GameObject* TutorialCanvasManager::ResolveTarget(const std::string& id) const {
    if (id.empty()) return nullptr;
    const auto it = _sceneTargets.find(id);
    return it == _sceneTargets.end() ? nullptr : it->second.Get();
}

// Keeps the order of the ids and skips those that do not resolve. The result holds raw pointers,
// so use it at once and don't store it across a wait.
std::vector<engine::GameObject*> TutorialCanvasManager::ResolveTargets(
    const std::vector<std::string>* ids) const {
    std::vector<engine::GameObject*> objects;
    if (ids == nullptr) return objects;
    for (const auto& id : *ids)
        if (auto* object = ResolveTarget(id)) objects.push_back(object);
    return objects;
}

// Registration happens in Start, so a step cannot reveal an object whose Start has not run yet;
// its id is simply skipped.
void TutorialObject::Start() {
    if (auto* manager = engine::FindObjectOfType<TutorialCanvasManager>())
        manager->RegisterTarget(_id, gameObject());
}

void TutorialObject::OnDestroy() {
    // The manager may be destroyed before this object when the scene unloads, in which case there
    // is nothing left to unregister from.
    if (auto* manager = engine::FindObjectOfType<TutorialCanvasManager>())
        manager->UnregisterTarget(_id, gameObject());
}

}  // namespace lab::framework
