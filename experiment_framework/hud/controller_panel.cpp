/*
 * Drives the flags and details toggles, the swap between two models and the older canvas. Flags
 * and hub are linked both ways: pressing the flags toggle raises the flag event, and the same
 * event raised elsewhere, as by a model swap, sets the toggle. Awake wires the details toggle for
 * one controller mode; in switch-model mode that toggle is handed to SwitchModeToggle, whose event
 * SwitchModel answers. The hub handlers are attached in OnEnable and removed in OnDisable. The
 * canvas keeps one instance and, through OpenMenu, one open menu.
 */
#include "experiment_framework/hud/controller_panel.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/device/application.h"
#include "engine/ui/toggle_group.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiment_framework/view_mode/change_view_mode.h"

namespace lab::framework {

void ControllerPanel::Describe(engine::Fields<ControllerPanel>& f) {
    f.Field("flagToggle", &ControllerPanel::flagToggle);
    f.Field("showDetailsToggle", &ControllerPanel::showDetailsToggle);
    f.Field("controllerMode", &ControllerPanel::controllerMode);
    f.Field("detailsObject", &ControllerPanel::detailsObject);
    f.Field("flagObjectiveID", &ControllerPanel::flagObjectiveID);
    f.Field("detailsToggleObjectiveID", &ControllerPanel::detailsToggleObjectiveID);
    f.Field("detailsToggleObjects", &ControllerPanel::detailsToggleObjects);
    f.Operation("ShowDetails", &ControllerPanel::ShowDetails);
}

bool ControllerPanel::GetFlagToggleValue() const {
    return flagToggle && flagToggle->isOn();
}

void ControllerPanel::Awake() {
    // The switcher starts disabled whatever the mode; Configure, called next, enables it again for
    // SwitchModelMode alone.
    if (auto* details = showDetailsToggle.Get())
        if (auto* switcher = details->GetComponent<SwitchModeToggle>()) switcher->SetEnabled(false);
    Configure();
}

// Adds listeners without removing earlier ones, so it belongs in Awake and should run once per
// panel.
void ControllerPanel::Configure() {
    if (auto* flags = flagToggle.Get())
        flags->onValueChanged.AddListener([self = engine::Ref<ControllerPanel>(this)](bool value) {
            EventManager::InvokeActivateFlags(value);
            // The panel is looked up after the event has been raised, because a listener may have
            // destroyed it; the event itself goes out either way.
            auto* panel = self.Get();
            if (panel == nullptr) return;
            // Switching the flags on reports the objective, at any point in the quest; switching
            // them off reports nothing.
            if (value && panel->flagObjectiveID)
                QuestEventManager::InvokeDoneObjectiveWithoutOrder(panel->flagObjectiveID);
            panel->isFlagsActive = value;
        });
    auto* details = showDetailsToggle.Get();
    if (details == nullptr) return;
    switch (controllerMode) {
        case ControllerModeEnum::DetailsMode:
            details->onValueChanged.AddListener([self = engine::Ref<ControllerPanel>(this)](bool value) {
                auto* panel = self.Get();
                if (panel == nullptr) return;
                if (auto* toggle = panel->showDetailsToggle.Get()) toggle->gameObject().SetActive(true);
                // ShowDetails flips the objects and ignores the toggle's value, so toggle and
                // details stay in step only if they start in step: both on, one press, both off.
                panel->ShowDetails();
                if (value && panel->detailsToggleObjectiveID)
                    QuestEventManager::InvokeDoneTheQuestObjective(panel->detailsToggleObjectiveID);
            });
            break;
        case ControllerModeEnum::NoDetailsMode:
            details->gameObject().SetActive(false);
            break;
        case ControllerModeEnum::SliderMode:
            // A toggle outside a group has none to hide, and the mode then changes nothing.
            if (auto* group = details->group()) group->gameObject().SetActive(false);
            break;
        case ControllerModeEnum::SwitchModelMode:
            // Configure is the caller that sets the switcher up; in the other modes its label and
            // listener stay unset.
            if (auto* switcher = details->GetComponent<SwitchModeToggle>()) {
                switcher->SetEnabled(true);
                switcher->InitializeToggle();
            }
            break;
    }
}

void ControllerPanel::OnEnable() {
    EventManager::activateFlags.Add(this, &ControllerPanel::OnActivateFlags);
}
void ControllerPanel::OnDisable() {
    EventManager::activateFlags.Remove(this, &ControllerPanel::OnActivateFlags);
}

void ControllerPanel::OnActivateFlags(bool value) {
    // A toggle notifies only on a change, so the echo of our own raise stops here.
    if (auto* flags = flagToggle.Get()) flags->SetIsOn(value);
}

// Ties the flags to the details once per frame: with the details off, the flags are switched off
// and cannot be pressed. Switching off goes through the toggle's listener, so the hub hears of it
// and isFlagsActive follows.
void ControllerPanel::Update() {
    auto* details = showDetailsToggle.Get();
    auto* flags = flagToggle.Get();
    // NoDetailsMode deactivates the details toggle, and its value then has no say over the flags.
    if (details == nullptr || flags == nullptr || !details->gameObject().activeSelf()) return;
    if (details->isOn()) {
        flags->SetInteractable(true);
        return;
    }
    flags->SetIsOn(false);
    flags->SetInteractable(false);
}

void ControllerPanel::ShowDetails() {
    // A single details object takes precedence, and the list below is used when there is none.
    // List entries flip one by one, so a shown and a hidden entry trade places.
    if (auto* single = detailsObject.Get()) {
        single->SetActive(!single->activeSelf());
        return;
    }
    for (auto& object : detailsToggleObjects)
        if (auto* o = object.Get()) o->SetActive(!o->activeSelf());
}

void SwitchModel::Describe(engine::Fields<SwitchModel>& f) {
    f.Field("firstModel", &SwitchModel::firstModel);
    f.Field("secondModel", &SwitchModel::secondModel);
    f.Operation("OnSwitch3dModel", &SwitchModel::OnSwitch3dModel);
}

void SwitchModel::OnEnable() {
    EventManager::Switch3dModel.Add(this, &SwitchModel::OnSwitch3dModel);
}
void SwitchModel::OnDisable() {
    EventManager::Switch3dModel.Remove(this, &SwitchModel::OnSwitch3dModel);
}

void SwitchModel::OnSwitch3dModel() {
    auto* first = firstModel.Get();
    auto* second = secondModel.Get();
    if (first == nullptr || second == nullptr) return;
    // Flipping an equal pair would turn two shown models into none, or none into two, so such a
    // pair is left alone.
    if (first->activeSelf() == second->activeSelf()) return;
    first->SetActive(!first->activeSelf());
    second->SetActive(!second->activeSelf());
}

void SwitchModeToggle::Describe(engine::Fields<SwitchModeToggle>& f) {
    f.Field("firstModeName", &SwitchModeToggle::firstModeName);
    f.Field("secondModeName", &SwitchModeToggle::secondModeName);
    f.Field("toggleTextMesh", &SwitchModeToggle::toggleTextMesh);
    f.Operation("InitializeToggle", &SwitchModeToggle::InitializeToggle);
}

// Writes the first name whatever the toggle's value is. Nothing here removes an earlier listener,
// so call it once per toggle.
void SwitchModeToggle::InitializeToggle() {
    toggle = gameObject().GetComponent<engine::Toggle>();
    if (auto* label = toggleTextMesh.Get()) label->SetText(firstModeName);
    if (auto* t = toggle.Get()) t->onValueChanged.AddListener(this, &SwitchModeToggle::OnToggleValueChanged);
}

void SwitchModeToggle::OnToggleValueChanged(bool) {
    if (auto* label = toggleTextMesh.Get()) {
        // The else matters: after the first name is replaced by the second, a separate test would
        // match the new text and swap it straight back. A label equal to neither name stays as it
        // is.
        if (label->text() == firstModeName)
            label->SetText(secondModeName);
        else if (label->text() == secondModeName)
            label->SetText(firstModeName);
    }
    // Raised whatever the label says, and before the flags go off.
    EventManager::InvokeSwitch3dModel();
    // The flags of one model do not belong on the other.
    EventManager::InvokeActivateFlags(false);
}

void ExperimentCanvas::Describe(engine::Fields<ExperimentCanvas>& f) {
    f.Field("descriptionPanel", &ExperimentCanvas::descriptionPanel);
    f.Field("panImg", &ExperimentCanvas::panImg);
    f.Field("panSprite", &ExperimentCanvas::panSprite);
    f.Field("rotateSprite", &ExperimentCanvas::rotateSprite);
    f.Field("cooldownImg", &ExperimentCanvas::cooldownImg);
    f.Field("pointer", &ExperimentCanvas::pointer);
    f.Field("flagButton", &ExperimentCanvas::flagButton);
    f.Field("versionNoTxt", &ExperimentCanvas::versionNoTxt);
    f.Operation("OpenMenu", &ExperimentCanvas::OpenMenu);
    f.Operation("ShowDescription", &ExperimentCanvas::ShowDescription);
    f.Operation("LoadScene", &ExperimentCanvas::LoadScene);
    f.Operation("ShowDetails", &ExperimentCanvas::ShowDetails);
    f.Operation("SetFlagButtonInteractable", &ExperimentCanvas::SetFlagButtonInteractable);
    f.Operation("ChangePanMode", &ExperimentCanvas::ChangePanMode);
    f.Operation("FlagButtonClicked", &ExperimentCanvas::FlagButtonClicked);
}

void ExperimentCanvas::Awake() {
    // A later canvas destroys its whole object, not just this component, and leaves the registered
    // instance untouched.
    if (instance) {
        engine::Object::Destroy(gameObject());
        return;
    }
    instance = this;
}

void ExperimentCanvas::OnDestroy() {
    // A rejected duplicate is destroyed too, and without this test it would clear the instance
    // that belongs to the canvas still in use.
    if (instance.Get() == this) instance = nullptr;
}

void ExperimentCanvas::Start() {
    if (auto* text = versionNoTxt.Get()) text->SetText(engine::Application::version());
    if (auto* panel = descriptionPanel.Get())
        descriptionTxt = panel->GetComponentInChildren<engine::Text>(true);
}

void ExperimentCanvas::OpenMenu(engine::GameObject* menu) {
    if (menu == nullptr) return;
    // Asking again for the last menu toggles it; asking for another closes the last one first.
    // Requests for A, A, B open A, close A, then open B. A menu not requested before is shown even
    // if it was already active.
    if (lastMenuOpened.Get() == menu) {
        menu->SetActive(!menu->activeSelf());
        return;
    }
    if (auto* last = lastMenuOpened.Get()) last->SetActive(false);
    menu->SetActive(true);
    lastMenuOpened = menu;
}

void ExperimentCanvas::ShowDescription(const std::string& text) {
    if (auto* t = descriptionTxt.Get()) t->SetText(text);
    // Sharing OpenMenu means that the description and the other menus replace one another.
    OpenMenu(descriptionPanel.Get());
}

void ExperimentCanvas::LoadScene(const std::string& sceneName) {
    // As with the back panel, the static mode would otherwise carry over into the loaded scene.
    ChangeViewMode::viewMode = 0;
    engine::SceneManager::LoadScene(sceneName);
}

void ExperimentCanvas::ShowDetails(engine::GameObject* target) {
    if (target != nullptr) target->SetActive(!target->activeSelf());
}

void ExperimentCanvas::SetFlagButtonInteractable() {
    if (auto* flags = flagButton.Get()) flags->SetInteractable(!flags->interactable());
}

void ExperimentCanvas::ChangePanMode() {
    isPanning = !isPanning;
    if (auto* image = panImg.Get()) image->SetSprite(isPanning ? panSprite : rotateSprite);
}

}  // namespace lab::framework
