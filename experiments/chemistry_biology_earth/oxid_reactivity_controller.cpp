/*
 * Each of the two operations packs its oxide's fields into one bundle and starts the same timed
 * routine on it, so both oxides share a single sequence. Nothing records that a routine is
 * running: the two can overlap, each on its own parts, with the sound button and the objective in
 * common.
 */
#include "experiments/chemistry_biology_earth/oxid_reactivity_controller.h"

#include <utility>

#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"
#include "experiment_framework/view_mode/change_view_mode.h"

namespace lab::chemistry_biology_earth {

namespace {

// The waits run one after another: powder starts at 2 s, stirring at 3.5 s and the result shows at
// 5.5 s.
constexpr float kSpoonSeconds = 2.0f;
constexpr float kPowderSeconds = 1.5f;
constexpr float kStirSeconds = 2.0f;

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.Get()) o->SetActive(shown);
}

// The object is switched on before Play because the particle objects are kept hidden between uses.
void ShowAndPlay(const engine::Ref<engine::ParticleSystem>& particle) {
    engine::ParticleSystem* system = particle.Get();
    if (system == nullptr) return;
    system->gameObject().SetActive(true);
    system->Play();
}

void Hide(const engine::Ref<engine::ParticleSystem>& particle) {
    if (engine::ParticleSystem* system = particle.Get()) system->gameObject().SetActive(false);
}

}  // namespace

void OxidReactivityController::Describe(engine::Fields<OxidReactivityController>& f) {
    using O = OxidReactivityController;
    f.Field("Na2OBowl", &O::Na2OBowl);
    f.Field("Na2OAnimator", &O::Na2OAnimator);
    f.Field("Na2OPowderParticle", &O::Na2OPowderParticle);
    f.Field("Na2OMolecularPariclesObject", &O::Na2OMolecularPariclesObject);
    f.Field("Na2oSpoonSpin", &O::Na2oSpoonSpin);
    f.Field("na2oBesherHighlight", &O::na2oBesherHighlight);
    f.Field("na2oFlag", &O::na2oFlag);
    f.Field("na2oPhDetector", &O::na2oPhDetector);
    f.Field("na2oCameraCooldown", &O::na2oCameraCooldown);
    f.Field("MgOBowl", &O::MgOBowl);
    f.Field("MgOAnimator", &O::MgOAnimator);
    f.Field("MgOPowderParticle", &O::MgOPowderParticle);
    f.Field("MgOMolecularPariclesObject", &O::MgOMolecularPariclesObject);
    f.Field("MgOSpoonSpin", &O::MgOSpoonSpin);
    f.Field("MgOBesherHighlight", &O::MgOBesherHighlight);
    f.Field("mgoFlag", &O::mgoFlag);
    f.Field("mgoPhDetector", &O::mgoPhDetector);
    f.Field("mgoCameraCooldown", &O::mgoCameraCooldown);
    f.Field("dissolveMetalicOxidsID", &O::dissolveMetalicOxidsID);
    f.Field("audioPlayerButton", &O::audioPlayerButton);
    f.Operation("DoNa2ODissolve", &O::DoNa2ODissolve);
    f.Operation("DoMgODissolve", &O::DoMgODissolve);
}

void OxidReactivityController::DoNa2ODissolve() {
    // The values fill the bundle by position, in the order its members are declared. Several
    // members have the same type, so two swapped entries would still compile and drive the wrong
    // part.
    Oxide sodium{Na2OBowl,          Na2OAnimator,        Na2OPowderParticle, Na2OMolecularPariclesObject,
                 Na2oSpoonSpin,     na2oBesherHighlight, na2oFlag,           na2oPhDetector,
                 na2oCameraCooldown};
    StartRoutine(Dissolve(std::move(sodium)));
}

void OxidReactivityController::DoMgODissolve() {
    Oxide magnesium{MgOBowl,          MgOAnimator,        MgOPowderParticle, MgOMolecularPariclesObject,
                    MgOSpoonSpin,     MgOBesherHighlight, mgoFlag,           mgoPhDetector,
                    mgoCameraCooldown};
    StartRoutine(Dissolve(std::move(magnesium)));
}

// The bundle is taken by value so that it lives in the routine across the waits; a reference to
// the caller's local would dangle after the first one. The steps before the first wait run as soon
// as the routine starts.
engine::Routine OxidReactivityController::Dissolve(Oxide oxide) {
    Show(oxide.bowl, false);
    if (engine::Animator* spoon = oxide.spoon.Get()) {
        spoon->gameObject().SetActive(true);
        spoon->SetTrigger("PowderDrop");
    }
    Show(oxide.highlight, false);
    if (framework::AudioPlayerButton* sound = audioPlayerButton.Get()) sound->OnclickButton();
    co_await engine::WaitForSeconds{kSpoonSeconds};
    ShowAndPlay(oxide.powder);
    co_await engine::WaitForSeconds{kPowderSeconds};
    // The reference is looked up again after the waits, since the spoon may have been destroyed in
    // the meantime.
    if (engine::Animator* spoon = oxide.spoon.Get()) spoon->gameObject().SetActive(false);
    Hide(oxide.powder);
    ShowAndPlay(oxide.stirring);
    co_await engine::WaitForSeconds{kStirSeconds};
    Hide(oxide.stirring);
    Show(oxide.molecules, true);
    Show(oxide.flag, true);
    Show(oxide.phDetector, true);
    // The view mode is read here, at the end, so the view in use after 5.5 s decides and not the
    // one at the start.
    if (framework::ChangeViewMode::viewMode != 0) {
        if (framework::Cooldown* zone = oxide.cameraCooldown.Get()) zone->TriggerExit();
        framework::EventManager::InvokeCameraCanDrag(true);
    }
    // Reported last and in every view, once the results are already showing.
    framework::QuestEventManager::InvokeDoneObjectiveWithoutOrder(dissolveMetalicOxidsID);
}

}  // namespace lab::chemistry_biology_earth
