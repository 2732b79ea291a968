/*
 * Handles the flags on a model: what a click on one does, how a group appears and disappears, and
 * which toggles control it. A toggle sends its value through EventManager, and FlagsParent answers
 * by showing its flags one after another or hiding them together. A click on a Flag sends its
 * description, its objective or both to the event hubs, with isClickedOnce separating the first
 * click from repeats. FlagPoint takes another path, following the flag toggle of ExperimentCanvas
 * and showing its text there. Listeners hold a Ref to their component and resolve it when called,
 * since the button or toggle can outlive it.
 */
#include "experiment_framework/flags/flag.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/math/number_format.h"
#include "engine/tween/property_tweens.h"
#include "engine/tween/transform_tweens.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiment_framework/hud/controller_panel.h"

namespace lab::framework {

namespace {

// How an objective shows in the flag log: its asset name.
std::string ObjectiveText(const std::shared_ptr<ObjectiveID>& id) {
    return id ? id->name() : std::string("null");
}

}  // namespace

void Flag::Describe(engine::Fields<Flag>& f) {
    f.Field("flagButton", &Flag::flagButton);
    f.Field("lineRenderers", &Flag::lineRenderers);
    f.Field("textBox", &Flag::textBox);
    f.Field("elementName", &Flag::elementName);
    f.Field("descriptionText", &Flag::descriptionText);
    f.Field("audioDescription", &Flag::audioDescription);
    f.Field("flagClickObjectiveID", &Flag::flagClickObjectiveID);
    f.Field("questDelay", &Flag::questDelay);
    f.Field("fadedImage", &Flag::fadedImage);
    f.Field("fadeImageRemoveDuration", &Flag::fadeImageRemoveDuration);
    f.Field("disableFadedImage", &Flag::disableFadedImage);
    f.Field("disableButton", &Flag::disableButton);
    f.Field("showDescriptionOnClick", &Flag::showDescriptionOnClick);
    f.Field("questModeActivator", &Flag::questModeActivator);
    f.Field("showLineRendererOnActivate", &Flag::showLineRendererOnActivate);
    f.Field("IsOn", &Flag::IsOn);
    f.Field("isClickedOnce", &Flag::isClickedOnce);
    f.Operation("Activate", &Flag::Activate);
    f.Operation("RemoveFadedImage", &Flag::RemoveFadedImage);
    f.Operation("DisableFadedImage", &Flag::DisableFadedImage);
}

void Flag::Awake() {
    auto* button = flagButton.Get();
    engine::Log::Info(engine::Format(
        "[Flag:{0}] Awake. objectiveID={1}, showDescriptionOnClick={2}, questModeActivator={3}, "
        "disableButton={4}, button interactable={5}, button enabled={6}",
        name(), ObjectiveText(flagClickObjectiveID), showDescriptionOnClick, questModeActivator,
        disableButton, button != nullptr && button->interactable(), button != nullptr && button->enabled()));
    if (button != nullptr)
        button->onClick.AddListener([self = engine::Ref<Flag>(this)] {
            if (auto* flag = self.Get()) flag->OnFlagClicked();
        });
    if (auto* label = textBox.Get()) label->SetText(elementName);
    // Brings the button, and the lines if so configured, in step with the scene's IsOn; Activate
    // itself does not change IsOn.
    Activate(IsOn);
    if (disableFadedImage) DisableFadedImage();
    if (disableButton && button != nullptr) {
        engine::Log::Warning("[Flag:" + name() +
                             "] Button is DISABLED via disableButton flag. It will not receive clicks.");
        // Done in Awake so that Start already finds the button disabled and hides the faded image
        // as well.
        button->SetEnabled(false);
    }
}

void Flag::Start() {
    auto* button = flagButton.Get();
    // Runs after Awake has applied disableButton. A flag that cannot be clicked would never fade
    // its image through a click, so the image is taken away here.
    if (button == nullptr || (button->interactable() && button->enabled())) return;
    engine::Log::Warning(engine::Format("[Flag:" + name() + "] Button not interactable/enabled at Start " +
                                            "(interactable={0}, enabled={1}). Hiding fadedImage.",
                                        button->interactable(), button->enabled()));
    DisableFadedImage();
}

void Flag::Activate(bool isActive) {
    engine::Log::Info(engine::Format("[Flag:{0}] Activate({1})", name(), isActive));
    // Switches the button's object rather than the flag's own. The lines follow only when
    // showLineRendererOnActivate is set; otherwise they keep their state.
    if (auto* button = flagButton.Get()) button->gameObject().SetActive(isActive);
    if (!showLineRendererOnActivate) return;
    for (const auto& line : lineRenderers)
        if (auto* l = line.Get()) l->gameObject().SetActive(isActive);
}

void Flag::OnFlagClicked() {
    const std::string objective = ObjectiveText(flagClickObjectiveID);
    engine::Log::Info(
        engine::Format("[Flag:{0}] Button clicked. isClickedOnce(before)={1}, "
                       "objectiveID={0}",
                       name(), isClickedOnce, objective));
    // This block and the quest block below share isClickedOnce, and this one runs first. With both
    // options on, the first click sends the objective along with the description and the quest
    // block takes its warning branch.
    if (showDescriptionOnClick) {
        if (!isClickedOnce) {
            isClickedOnce = true;
            engine::Log::Info(
                engine::Format("[Flag:" + name() +
                                   "] -> ShowDescription branch (first click). isClickedOnce set to "
                                   "TRUE. Invoking EventManager.InvokeShowFlagDescription " +
                                   "with objectiveID={0}",
                               objective));
            EventManager::InvokeShowFlagDescription(flagClickObjectiveID, questDelay, descriptionText,
                                                    elementName, audioDescription);
            RemoveFadedImage();
        } else {
            engine::Log::Info("[Flag:" + name() +
                              "] -> ShowDescription branch (repeat click). Invoking "
                              "EventManager.InvokeShowFlagDescription with objectiveID=null");
            // A repeat click shows the same text and audio again, but with no objective and no
            // delay, so the objective is handed over just once.
            EventManager::InvokeShowFlagDescription(nullptr, 0.0f, descriptionText, elementName,
                                                    audioDescription);
        }
    }
    if (questModeActivator) {
        if (!isClickedOnce) {
            isClickedOnce = true;
            engine::Log::Info(
                engine::Format("[Flag:" + name() +
                                   "] -> QuestMode branch FIRED. Invoking "
                                   "QuestEventManager.InvokeDoneTheObjectiveWithDelayWithoutOrder " +
                                   "objectiveID={0}, delay={1}",
                               objective, questDelay));
            // Without an objective nothing is reported, yet the click still counts as the first
            // and the image still fades.
            if (flagClickObjectiveID)
                QuestEventManager::InvokeDoneTheObjectiveWithDelayWithoutOrder(flagClickObjectiveID,
                                                                               questDelay);
            RemoveFadedImage();
        } else {
            engine::Log::Warning(engine::Format(
                "[Flag:" + name() +
                    "] -> QuestMode branch SKIPPED because isClickedOnce was already TRUE (likely set by "
                    "showDescriptionOnClick block above). " +
                    "Objective {0} was NOT completed on this click!",
                objective));
        }
    }
    engine::Log::Info(engine::Format("[Flag:{0}] isClickedOnce(after)={1}", name(), isClickedOnce));
}

void Flag::RemoveFadedImage() {
    auto* image = fadedImage.Get();
    if (image == nullptr) return;
    // The object is switched off only after the fade has ended, since doing it at once would cut
    // the fade short. The flag may be gone by then, hence the Ref.
    engine::TweenFade(*image, 0.0f, fadeImageRemoveDuration).OnComplete([self = engine::Ref<Flag>(this)] {
        if (auto* flag = self.Get()) flag->DisableFadedImage();
    });
}

void Flag::DisableFadedImage() {
    if (auto* image = fadedImage.Get()) image->gameObject().SetActive(false);
}

void FlagsParent::Describe(engine::Fields<FlagsParent>& f) {
    f.Field("flagsList", &FlagsParent::flagsList);
    f.Field("flagActivationDelay", &FlagsParent::flagActivationDelay);
    f.Field("flagActivationEnabled", &FlagsParent::flagActivationEnabled);
    f.Operation("OnActivateFlags", &FlagsParent::OnActivateFlags);
    f.Operation("DeactivateFlagsInstantly", &FlagsParent::DeactivateFlagsInstantly);
    f.Operation("SetEnableFlags", &FlagsParent::SetEnableFlags);
}

void FlagsParent::OnEnable() {
    EventManager::activateFlags.Add(this, &FlagsParent::OnActivateFlags);
    // Applies the configured state directly, because requests sent while this object was disabled
    // did not reach it.
    OnActivateFlags(flagActivationEnabled);
}

void FlagsParent::OnDisable() {
    // Unsubscribes before hiding, so no further request can start a show on a disabled group.
    EventManager::activateFlags.Remove(this, &FlagsParent::OnActivateFlags);
    OnActivateFlags(false);
}

void FlagsParent::OnActivateFlags(bool activate) {
    if (activate) {
        // A request during a running show starts it over from the first flag.
        StartShow(true);
        return;
    }
    // Before the first show there is nothing to hide: the flags stay as the scene made them.
    if (!_show) return;
    // The routine has to stop first, or its remaining steps would switch flags on again after they
    // were hidden.
    StopRoutine(_show);
    DeactivateFlagsInstantly(false);
}

void FlagsParent::StartShow(bool activate) {
    StopRoutine(_show);
    // A routine cannot run on an inactive object; the show comes with the next request instead.
    if (!gameObject().activeInHierarchy()) return;
    // Kept so that a later request can stop this show; at most one should be running, as two would
    // work on the same flags.
    _show = StartRoutine(ActiveFlagsWithDelay(activate));
}

engine::Routine FlagsParent::ActiveFlagsWithDelay(bool activate) {
    for (std::size_t i = 0; i < flagsList.size(); ++i) {
        // Shrunk before the wait, so a flag left visible by an earlier show disappears and then
        // grows again.
        if (auto* flag = flagsList[i].Get()) flag->transform().SetLocalScale(engine::Vector3(0, 0, 0));
        // The waits add up: with a delay of 0.5 the third flag appears 1.5 seconds after the
        // start. A missing flag still takes up its share of the time.
        co_await engine::WaitForSeconds{flagActivationDelay};
        // Resolved again because the flag may have been destroyed during the wait.
        auto* flag = flagsList[i].Get();
        if (flag == nullptr) continue;
        flag->Activate(activate);
        engine::TweenScale(flag->transform(), engine::Vector3(1, 1, 1), 0.25f);
    }
}

void FlagsParent::DeactivateFlagsInstantly(bool activate) {
    // Acts on the whole list in one go and leaves the scale alone, so flags switched on this way
    // appear at whatever scale they last had.
    for (const auto& ref : flagsList)
        if (auto* flag = ref.Get()) flag->Activate(activate);
}

void FlagToggle::Describe(engine::Fields<FlagToggle>& f) {
    f.Field("flagToggle", &FlagToggle::flagToggle);
    f.Field("objectiveID", &FlagToggle::objectiveID);
}

void FlagToggle::Awake() {
    flagToggle = GetComponent<engine::Toggle>();
    auto* toggle = flagToggle.Get();
    if (toggle == nullptr) return;
    // Also drops listeners that other code added earlier; anything that should react to this
    // toggle as well has to subscribe after this Awake.
    toggle->onValueChanged.RemoveAllListeners();
    toggle->onValueChanged.AddListener([self = engine::Ref<FlagToggle>(this)](bool value) {
        // Sent before the component is resolved, so the flags still switch if it is gone; only the
        // objective depends on it.
        EventManager::InvokeActivateFlags(value);
        auto* flags = self.Get();
        if (flags != nullptr && value && flags->objectiveID)
            QuestEventManager::InvokeDoneObjectiveWithoutOrder(flags->objectiveID);
    });
}

void ShowFlag::Describe(engine::Fields<ShowFlag>& f) {
    f.Field("flagToggle", &ShowFlag::flagToggle);
    f.Field("flagObjectiveID", &ShowFlag::flagObjectiveID);
    f.Field("isFlagsActive", &ShowFlag::isFlagsActive);
}

void ShowFlag::Start() {
    auto* toggle = flagToggle.Get();
    if (toggle == nullptr) return;
    // Locked until OnDetailsMod reports that the details mode is on, so the flags cannot be
    // switched from here before that.
    toggle->SetInteractable(false);
    toggle->onValueChanged.AddListener([self = engine::Ref<ShowFlag>(this)](bool value) {
        // The event also comes back to OnActivateFlags of this component, which sets the toggle to
        // the value it already has. The round trip ends there as long as an equal value raises no
        // change.
        EventManager::InvokeActivateFlags(value);
        auto* flags = self.Get();
        if (flags == nullptr) return;
        if (value && flags->flagObjectiveID)
            QuestEventManager::InvokeDoneTheQuestObjective(flags->flagObjectiveID);
        flags->isFlagsActive = value;
    });
}

void ShowFlag::OnEnable() {
    EventManager::activateFlags.Add(this, &ShowFlag::OnActivateFlags);
    EventManager::DetailsMod.Add(this, &ShowFlag::OnDetailsMod);
}

void ShowFlag::OnDisable() {
    EventManager::activateFlags.Remove(this, &ShowFlag::OnActivateFlags);
    EventManager::DetailsMod.Remove(this, &ShowFlag::OnDetailsMod);
}

void ShowFlag::OnActivateFlags(bool value) {
    // Keeps the toggle in step when the flags are switched from elsewhere, such as by FlagToggle.
    if (auto* toggle = flagToggle.Get()) toggle->SetIsOn(value);
}

void ShowFlag::OnDetailsMod(bool value) {
    auto* toggle = flagToggle.Get();
    if (toggle == nullptr) return;
    toggle->SetInteractable(value);
    // Leaving the details mode also turns the toggle off, and its listener then asks for the flags
    // to be hidden.
    if (!value) toggle->SetIsOn(false);
}

void FlagPoint::Describe(engine::Fields<FlagPoint>& f) {
    f.Field("initSetByExperimentCanvas", &FlagPoint::initSetByExperimentCanvas);
    f.Field("point", &FlagPoint::point);
    f.Field("descriptionText", &FlagPoint::descriptionText);
    f.Field("experimentCanvas", &FlagPoint::experimentCanvas);
    f.Field("lineRenderer", &FlagPoint::lineRenderer);
    f.Operation("SetActive", &FlagPoint::SetActive);
    f.Operation("ShowDescription", &FlagPoint::ShowDescription);
}

void FlagPoint::Start() {
    experimentCanvas = ExperimentCanvas::instance;
    lineRenderer = GetComponentInChildren<engine::LineRenderer>(true);
    if (auto* anchor = point.Get())
        if (auto* button = anchor->GetComponentInChildren<engine::Button>(true))
            button->onClick.AddListener([self = engine::Ref<FlagPoint>(this)] {
                if (auto* flag = self.Get()) flag->ShowDescription();
            });
    auto* canvas = experimentCanvas.Get();
    auto* flags = canvas != nullptr ? canvas->flagButton.Get() : nullptr;
    // The description click is already connected by now; without a canvas or its toggle, the point
    // simply has nothing to follow.
    if (flags == nullptr) return;
    flags->onValueChanged.AddListener([self = engine::Ref<FlagPoint>(this)](bool on) {
        if (auto* flag = self.Get()) flag->SetActive(on);
    });
    // The listener reports changes only, so the current state has to be fetched once. Without this
    // option the point keeps its scene state until the toggle next changes.
    if (initSetByExperimentCanvas) SetActive(flags->isOn());
}

void FlagPoint::Update() {
    // Copies the world position every frame, so the anchor can sit elsewhere in the hierarchy and
    // still stay on this point.
    if (auto* anchor = point.Get()) anchor->transform().SetPosition(transform().position());
}

void FlagPoint::SetActive(bool isActive) {
    if (auto* anchor = point.Get()) anchor->SetActive(isActive);
    // SetActive is also offered as an operation and may be called before Start has looked up the
    // line.
    if (!lineRenderer) lineRenderer = GetComponentInChildren<engine::LineRenderer>(true);
    if (auto* line = lineRenderer.Get()) line->gameObject().SetActive(isActive);
}

void FlagPoint::ShowDescription() {
    // Uses the canvas found in Start; without one a click has no effect.
    if (auto* canvas = experimentCanvas.Get()) canvas->ShowDescription(descriptionText);
}

}  // namespace lab::framework
