/*
 * Moves whole lists of objects between two layers as the scene bus reports a soluble's container
 * being dragged or let go. The bus handler passes the event to ActivateProperModels, which decides
 * for each list whether it is interactive, and the three list methods apply that through one
 * helper. Nothing is remembered between events: the outcome lives only in the objects' layers.
 */
#include "experiments/electricity_optics/conducntivity_model_list_activator.h"

#include "engine/core/layer_mask.h"

namespace lab::electricity_optics {

namespace {

using framework::EventManager;
using framework::SolubleName;

// Unlocking puts an object on "Default" whatever layer it had before, so an object that belongs on
// another layer would lose it. Empty references are skipped.
void PutOnLayer(const std::vector<engine::Ref<engine::GameObject>>& objects, bool interactive) {
    const int layer = engine::LayerMask::NameToLayer(interactive ? "Default" : "Locked");
    for (const engine::Ref<engine::GameObject>& object : objects)
        if (engine::GameObject* o = object.Get()) o->SetLayer(layer);
}

}  // namespace

void ConducntivityModelListActivator::Describe(engine::Fields<ConducntivityModelListActivator>& f) {
    using C = ConducntivityModelListActivator;
    f.Field("saltRelevantObjects", &C::saltRelevantObjects);
    f.Field("sugarRelevantObjects", &C::sugarRelevantObjects);
    f.Field("HCLRelevantObjects", &C::HCLRelevantObjects);
    f.Operation("ActivateSugarRelevantObjects", &C::ActivateSugarRelevantObjects);
    f.Operation("ActivateSaltRelevantObjects", &C::ActivateSaltRelevantObjects);
    f.Operation("ActivateHCLRelevantObjects", &C::ActivateHCLRelevantObjects);
}

void ConducntivityModelListActivator::OnEnable() {
    EventManager::IsDraggingSolubleContainer.Add(this,
                                                 &ConducntivityModelListActivator::OnSolubleContainerDragged);
}

// The removal names the same object and method as the Add in OnEnable; without that match the
// handler would stay subscribed.
void ConducntivityModelListActivator::OnDisable() {
    EventManager::IsDraggingSolubleContainer.Remove(
        this, &ConducntivityModelListActivator::OnSolubleContainerDragged);
}

void ConducntivityModelListActivator::OnSolubleContainerDragged(bool isDragging, SolubleName solubleName) {
    ActivateProperModels(solubleName, isDragging);
}

void ConducntivityModelListActivator::ActivateProperModels(SolubleName solubleName, bool isDragging) {
    // The end of a drag frees all three lists, whichever soluble was let go.
    if (!isDragging) {
        ActivateSugarRelevantObjects(true);
        ActivateSaltRelevantObjects(true);
        ActivateHCLRelevantObjects(true);
        return;
    }
    // There is no default branch, so a value outside the three cases leaves the layers as the last
    // event set them.
    switch (solubleName) {
        case SolubleName::Suger:
        case SolubleName::Salt:
        case SolubleName::HCL:
            // For Salt the calls get false, true, false. An object in both the sugar and salt
            // lists is locked first and then freed, while for Suger it is freed first and then
            // locked.
            ActivateSugarRelevantObjects(solubleName == SolubleName::Suger);
            ActivateSaltRelevantObjects(solubleName == SolubleName::Salt);
            ActivateHCLRelevantObjects(solubleName == SolubleName::HCL);
            return;
    }
}

void ConducntivityModelListActivator::ActivateSugarRelevantObjects(bool state) {
    PutOnLayer(sugarRelevantObjects, state);
}

void ConducntivityModelListActivator::ActivateSaltRelevantObjects(bool state) {
    PutOnLayer(saltRelevantObjects, state);
}

void ConducntivityModelListActivator::ActivateHCLRelevantObjects(bool state) {
    PutOnLayer(HCLRelevantObjects, state);
}

}  // namespace lab::electricity_optics
