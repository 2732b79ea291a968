/*
 * Switches which model of a list is shown when a number arrives on EventManager. A button click
 * runs ChangeModel, which raises the activation event; the activators subscribed between OnEnable
 * and OnDisable receive it in OnModelActivated. The plain activator sets the active states at once
 * and may pop models in, while the gradual one chains three sequences, each started by the
 * completion of the one before. Both kill their own running tweens first, so a new request
 * replaces the previous one instead of competing with it.
 */
#include "experiment_framework/spawning/models_activator.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/tween/transform_tweens.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"

namespace lab::framework {

void ActivateModelButton::Describe(engine::Fields<ActivateModelButton>& f) {
    f.Field("modelNumber", &ActivateModelButton::modelNumber);
    f.Field("activateModelObjectiveID", &ActivateModelButton::activateModelObjectiveID);
    f.Field("observeModelObjectiveID", &ActivateModelButton::observeModelObjectiveID);
    f.Field("observeObjectiveInvokeDelay", &ActivateModelButton::observeObjectiveInvokeDelay);
    f.Field("showDescription", &ActivateModelButton::showDescription);
    f.Field("descriptionAudio", &ActivateModelButton::descriptionAudio);
    f.Field("description", &ActivateModelButton::description);
    f.Field("title", &ActivateModelButton::title);
    f.Operation("ChangeModel", &ActivateModelButton::ChangeModel);
}

void ActivateModelButton::Awake() {
    button = GetComponent<engine::Button>();
    auto* b = button.Get();
    if (b == nullptr) return;
    // Listeners added to this button before Awake are dropped here, so a click runs ChangeModel
    // once.
    b->onClick.RemoveAllListeners();
    // The listener holds a Ref, not a raw this, and resolves it at each click; if the component is
    // gone, the click does nothing.
    b->onClick.AddListener([self = engine::Ref<ActivateModelButton>(this)] {
        if (auto* activator = self.Get()) activator->ChangeModel();
    });
}

// The model request goes out before the objectives and the description, so listeners to those run
// after it. An objective left null is skipped, and the delay applies to the observe objective
// alone.
void ActivateModelButton::ChangeModel() {
    EventManager::InvokeActivateModel(modelNumber);
    if (activateModelObjectiveID)
        QuestEventManager::InvokeDoneObjectiveWithoutOrder(activateModelObjectiveID);
    if (observeModelObjectiveID)
        QuestEventManager::InvokeDoneTheObjectiveWithDelayWithoutOrder(observeModelObjectiveID,
                                                                       observeObjectiveInvokeDelay);
    // The null first argument means that no objective travels with the description.
    if (showDescription)
        EventManager::InvokeShowFlagDescription(nullptr, 0.0f, description, title, descriptionAudio);
}

void ModelsActivator::Describe(engine::Fields<ModelsActivator>& f) {
    f.Field("modelsList", &ModelsActivator::modelsList);
    f.Field("enableWithAnimation", &ModelsActivator::enableWithAnimation);
    f.Field("animationDuration", &ModelsActivator::animationDuration);
    f.Operation("OnModelActivated", &ModelsActivator::OnModelActivated);
}

void ModelsActivator::OnEnable() {
    EventManager::activateModel.Add(this, &ModelsActivator::OnModelActivated);
}

void ModelsActivator::OnDisable() {
    EventManager::activateModel.Remove(this, &ModelsActivator::OnModelActivated);
}

// try_emplace stores the current scale only when the id is not yet in the map and otherwise
// returns the stored one. A model first seen at 3 and asked for again halfway through its pop-in
// still yields 3. Scale changes made elsewhere after that first call are not picked up.
engine::Vector3 ModelsActivator::ScaleOf(engine::GameObject& model) {
    return _scales.try_emplace(model.id(), model.transform().localScale()).first->second;
}

void ModelsActivator::OnModelActivated(int activatedModelNum) {
    // Killed pop-ins leave models at an in-between scale, which is why the end scale comes from
    // ScaleOf and not from the transform.
    for (const auto& tween : _popIns) tween.Kill();
    _popIns.clear();
    for (const auto& ref : modelsList) {
        auto* model = ref.Get();
        if (model == nullptr) continue;
        // Comparing the first position of an equal entry gives a model listed twice one answer for
        // both entries. With the list A, B, A and number 0, the loop index would show A at 0 and
        // hide it again at 2.
        const auto first = std::find(modelsList.begin(), modelsList.end(), ref);
        model->SetActive(first - modelsList.begin() == activatedModelNum);
        if (!enableWithAnimation) continue;
        // Read before the tween to zero below; the other way round, the first request could record
        // zero as the model's own scale.
        const engine::Vector3 endScale = ScaleOf(*model);
        _popIns.push_back(engine::TweenScale(model->transform(), engine::Vector3(0, 0, 0), 0.0f));
        _popIns.push_back(engine::TweenScale(model->transform(), endScale, animationDuration));
    }
}

void GradualModelsActivator::Describe(engine::Fields<GradualModelsActivator>& f) {
    f.Field("modelsList", &GradualModelsActivator::modelsList);
    f.Field("modelActivationDuration", &GradualModelsActivator::modelActivationDuration);
    f.Field("modelDeactivationDuration", &GradualModelsActivator::modelDeactivationDuration);
    f.Operation("OnModelActivated", &GradualModelsActivator::OnModelActivated);
    f.Operation("ActivateProperModel", &GradualModelsActivator::ActivateProperModel);
    f.Operation("KillAllSequences", &GradualModelsActivator::KillAllSequences);
}

void GradualModelsActivator::OnEnable() {
    EventManager::activateModel.Add(this, &GradualModelsActivator::OnModelActivated);
}

void GradualModelsActivator::OnDisable() {
    EventManager::activateModel.Remove(this, &GradualModelsActivator::OnModelActivated);
}

// Killing the sequences also drops their completion callbacks, so a stopped phase does not start
// the next one. The first request gets here before any of the three has been created.
void GradualModelsActivator::KillAllSequences() {
    scaleDownSequence.Kill();
    scaleUpSequence.Kill();
    activateProperModelSequence.Kill();
}

// Each later sequence is built when the one before it completes: a sequence takes no members once
// it has started.
void GradualModelsActivator::OnModelActivated(int activatedModelNum) {
    KillAllSequences();
    scaleDownSequence = engine::Sequence::Create();
    for (const auto& ref : modelsList) {
        auto* model = ref.Get();
        if (model == nullptr) continue;
        // Resets what an interrupted or finished switch left behind, so the whole list is visible
        // when the shrinking starts. Full size is one for every model here, whatever scale it had
        // in the scene.
        engine::TweenScale(model->transform(), engine::Vector3(1, 1, 1), 0.0f);
        model->SetActive(true);
    }
    // Tracks the first model that resolves, not index 0: that one is appended and the rest join
    // it, so all shrink together even if the list starts with a null entry.
    bool first = true;
    for (const auto& ref : modelsList) {
        auto* model = ref.Get();
        if (model == nullptr) continue;
        auto shrink =
            engine::TweenScale(model->transform(), engine::Vector3(0, 0, 0), modelDeactivationDuration);
        first ? scaleDownSequence.Append(shrink) : scaleDownSequence.Join(shrink);
        first = false;
    }
    scaleDownSequence.SetLink(gameObject())
        .OnComplete([self = engine::Ref<GradualModelsActivator>(this), activatedModelNum] {
            if (auto* activator = self.Get()) activator->GrowAll(activatedModelNum);
        });
}

// Second phase: every model grows back together, the unwanted ones too. Each tween waits
// kStepPause first, so a duration of 0.5 s makes the phase last 0.7 s.
void GradualModelsActivator::GrowAll(int activatedModelNum) {
    scaleUpSequence = engine::Sequence::Create();
    bool first = true;
    for (const auto& ref : modelsList) {
        auto* model = ref.Get();
        if (model == nullptr) continue;
        auto grow = engine::TweenScale(model->transform(), engine::Vector3(1, 1, 1), modelActivationDuration)
                        .SetDelay(kStepPause);
        first ? scaleUpSequence.Append(grow) : scaleUpSequence.Join(grow);
        first = false;
    }
    scaleUpSequence.SetLink(gameObject())
        .OnComplete([self = engine::Ref<GradualModelsActivator>(this), activatedModelNum] {
            if (auto* activator = self.Get()) activator->ActivateProperModel(activatedModelNum);
        });
}

// Last phase: the model at the number is left as it is and the others shrink one after another. A
// number outside the list puts all of them away.
void GradualModelsActivator::ActivateProperModel(int activatedModelNum) {
    activateProperModelSequence = engine::Sequence::Create();
    std::vector<engine::Ref<engine::GameObject>> others;
    for (std::size_t i = 0; i < modelsList.size(); ++i) {
        auto* model = modelsList[i].Get();
        if (model == nullptr || static_cast<int>(i) == activatedModelNum) continue;
        others.push_back(modelsList[i]);
        // A pause before each shrink: with two others and 0.5 s each, the leading delay of 0.2 s
        // plus twice 0.7 s makes 1.6 s.
        activateProperModelSequence.AppendInterval(kStepPause);
        activateProperModelSequence.Append(
            engine::TweenScale(model->transform(), engine::Vector3(0, 0, 0), modelActivationDuration));
    }
    // The others stay active until the last one has shrunk, then go off together. The callback
    // owns its copy of the Refs and checks each, since a model may be gone by then.
    activateProperModelSequence.SetDelay(kStepPause).SetLink(gameObject()).OnComplete([others] {
        for (const auto& ref : others)
            if (auto* model = ref.Get()) model->SetActive(false);
    });
}

}  // namespace lab::framework
