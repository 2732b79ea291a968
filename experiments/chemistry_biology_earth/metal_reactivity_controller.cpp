/*
 * Runs the metal experiment from the powder pour to the colour change of each dropped metal. A
 * detected plate makes the controller lock dragging, start the plate's pour over all beakers and
 * begin a fixed wait, after which the metals can be used. A detected metal is moved into its
 * beaker by two tweens in a row, and the end of the second reports the objective and starts the
 * reaction. The pour runs as nested routines, one beaker at a time, while the controller's wait
 * runs beside it and does not ask whether it has finished.
 */
#include "experiments/chemistry_biology_earth/metal_reactivity_controller.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/math/random.h"
#include "engine/tween/property_tweens.h"
#include "engine/tween/transform_tweens.h"
#include "experiment_framework/hubs/event_manager.h"
#include "experiment_framework/hubs/quest_event_manager.h"

namespace lab::chemistry_biology_earth {

namespace {

// Counted from the plate's detection, not from the end of the pour. Changing the number of beakers
// or the move, delay or pour durations does not change it, so they have to be kept in step by
// hand.
constexpr float kMetalsAvailableAfter = 16.5f;
constexpr float kSinkSeconds = 1.0f;
constexpr float kSettleSeconds = 0.5f;

}  // namespace

void PowderPlateAutoPour::Describe(engine::Fields<PowderPlateAutoPour>& f) {
    using P = PowderPlateAutoPour;
    f.Field("movementSpace", &P::movementSpace);
    f.Field("beakers", &P::beakers);
    f.Field("waterRenderers", &P::waterRenderers);
    f.Field("targetColors", &P::targetColors);
    f.Field("beakerParticles", &P::beakerParticles);
    f.Field("heightAbovePour", &P::heightAbovePour);
    f.Field("moveDuration", &P::moveDuration);
    f.Field("pourDuration", &P::pourDuration);
    f.Field("pourEffectDelay", &P::pourEffectDelay);
    f.Field("plateAnimator", &P::plateAnimator);
    f.Field("pourTriggerName", &P::pourTriggerName);
    f.Operation("PlateDetected", &P::PlateDetected);
}

// Starts the pour once, at the beaker that was touched. A null collider, one whose own object is
// not in the list, or a call after the start is ignored.
void PowderPlateAutoPour::PlateDetected(engine::Collider* other) {
    if (sequenceStarted || other == nullptr) return;
    const auto found = std::find_if(beakers.begin(), beakers.end(), [other](const auto& beaker) {
        return beaker.Get() == &other->gameObject();
    });
    if (found == beakers.end()) return;
    // Checked before sequenceStarted is set, so a refused call leaves the plate able to start
    // later. MoveAbove relies on this check when it first reads the space.
    if (!movementSpace) {
        engine::Log::Error("PowderPlateAutoPour: Movement Space is not assigned.");
        return;
    }
    sequenceStarted = true;
    const int first = static_cast<int>(found - beakers.begin());
    // The other beakers wait here by index: with four beakers and a first of 2, the list becomes
    // 0, 1, 3.
    remainingIndices.clear();
    for (int i = 0; i < static_cast<int>(beakers.size()); ++i)
        if (i != first) remainingIndices.push_back(i);
    StartRoutine(PourRun(first));
}

engine::Routine PowderPlateAutoPour::PourRun(int first) {
    co_await Visit(first);
    while (!remainingIndices.empty()) {
        // Draws without repeats. The upper bound is exclusive, so the pick is always a valid
        // position: from 0, 1, 3 a pick of 1 visits beaker 1 and leaves 0, 3.
        const int pick = engine::Random::Range(0, static_cast<int>(remainingIndices.size()));
        const int beaker = remainingIndices[static_cast<std::size_t>(pick)];
        remainingIndices.erase(remainingIndices.begin() + pick);
        co_await Visit(beaker);
    }
    // The plate disappears only after the last Visit has returned, when its pour is complete.
    gameObject().SetActive(false);
}

engine::Routine PowderPlateAutoPour::Visit(int beaker) {
    // An empty beaker entry skips the move but not the pour, which then takes place wherever the
    // plate is.
    if (engine::GameObject* target = beakers[static_cast<std::size_t>(beaker)].Get()) {
        // Held as a Ref because the move lasts many frames, and the beaker may be gone before it
        // ends.
        engine::Ref<engine::Transform> over = &target->transform();
        co_await MoveAbove(over);
    }
    co_await Pour(beaker);
}

engine::Routine PowderPlateAutoPour::MoveAbove(engine::Ref<engine::Transform> target) {
    // The start is kept in the movement space's own coordinates and turned back into world
    // coordinates each frame, so the path travels with the space when it moves. The height above
    // the beaker is likewise measured along that space's up axis and in its units.
    const engine::Vector3 start = movementSpace->InverseTransformPoint(transform().position());
    float elapsed = 0.0f;
    while (true) {
        const engine::Transform* space = movementSpace.Get();
        const engine::Transform* over = target.Get();
        // If either object disappears, the move ends where it is and Visit goes on to pour.
        if (space == nullptr || over == nullptr) co_return;
        elapsed += engine::Time::deltaTime();
        // The beaker is read every frame: in AR the root (and with it the row) may move meanwhile.
        const engine::Vector3 end =
            space->InverseTransformPoint(over->position()) + engine::Vector3::up() * heightAbovePour;
        // Tested before the division below, so a duration of 0 arrives on the first pass without
        // dividing by it. It also places the plate exactly on its target instead of a fraction
        // short or past it.
        if (elapsed >= moveDuration) {
            transform().SetPosition(space->TransformPoint(end));
            co_return;
        }
        // With a duration of 2 s, 0.5 s elapsed gives t = 0.25, a quarter of the way in a straight
        // line.
        const float t = engine::Mathf::Clamp01(elapsed / moveDuration);
        transform().SetPosition(space->TransformPoint(start + (end - start) * t));
        co_await engine::NextFrame{};
    }
}

void PowderPlateAutoPour::WarnOfMissingParts(int beaker) {
    // One warning per plate, naming the first incomplete beaker; later ones are skipped silently.
    if (_warnedOfMissingParts) return;
    _warnedOfMissingParts = true;
    engine::Log::Warning(
        "PowderPlateAutoPour: beaker " + std::to_string(beaker) +
        " has no water, colour or pour effect in the lists; that part of its pour is skipped.");
}

engine::Routine PowderPlateAutoPour::Pour(int beaker) {
    const auto i = static_cast<std::size_t>(beaker);
    if (engine::Animator* tilt = plateAnimator.Get()) tilt->SetTrigger(pourTriggerName);
    if (pourEffectDelay > 0) co_await engine::WaitForSeconds{pourEffectDelay};
    // Looked up after the delay, not before it, since objects can vanish while the routine waits.
    // The three lists are matched by index and may be shorter than the beaker list.
    engine::ParticleSystem* effect = i < beakerParticles.size() ? beakerParticles[i].Get() : nullptr;
    engine::Renderer* water = i < waterRenderers.size() ? waterRenderers[i].Get() : nullptr;
    if (effect == nullptr || water == nullptr || i >= targetColors.size()) WarnOfMissingParts(beaker);
    if (effect != nullptr) effect->Play();
    // The tint needs both a renderer and a colour. Without them the routine still waits as long as
    // the tint would have lasted, so an incomplete beaker keeps the same rhythm and its effect
    // plays for the full time.
    if (water != nullptr && i < targetColors.size()) {
        const engine::Tweener tint =
            engine::TweenColor(*water->material(), "_BaseColor", targetColors[i], pourDuration)
                .SetEase(engine::Ease::Linear);
        const auto tinted = tint.WaitForCompletion();
        co_await tinted;
    } else {
        co_await engine::WaitForSeconds{pourDuration};
    }
    // Fetched again because the effect may have been destroyed during the pour. Only emission
    // stops, so particles already in the air finish their fall.
    if (engine::ParticleSystem* still = i < beakerParticles.size() ? beakerParticles[i].Get() : nullptr)
        still->Stop(true, engine::ParticleSystemStopBehavior::StopEmitting);
}

namespace NinthGrade {

void MetalData::Describe(engine::Fields<MetalData>& f) {
    f.Field("Collider", &MetalData::Collider);
    f.Field("PraticleObject", &MetalData::PraticleObject);
    f.Field("RelatedBesherCooldown", &MetalData::RelatedBesherCooldown);
    f.Field("ArCameraCooldown", &MetalData::ArCameraCooldown);
    f.Field("OnBesherInitialTransform", &MetalData::OnBesherInitialTransform);
    f.Field("OnBesherFinalTransform", &MetalData::OnBesherFinalTransform);
    f.Field("MetalMeshRenderer", &MetalData::MetalMeshRenderer);
    f.Field("WaterMeshRenderer", &MetalData::WaterMeshRenderer);
    f.Field("PlaceHolderParticle", &MetalData::PlaceHolderParticle);
    f.Field("ReactDuration", &MetalData::ReactDuration);
}

void MetalReactivityController::Describe(engine::Fields<MetalReactivityController>& f) {
    using M = MetalReactivityController;
    f.Field("_powderPlateAutoPour", &M::_powderPlateAutoPour);
    f.Field("_powderTextObject", &M::_powderTextObject);
    f.Field("_plateDraggable", &M::_plateDraggable);
    f.Field("_oxideMetalsColor", &M::_oxideMetalsColor);
    f.Field("_waterReactedColor", &M::_waterReactedColor);
    f.Field("_pourPowderID", &M::_pourPowderID);
    f.Field("_dropMetalsID", &M::_dropMetalsID);
    f.Field("_besherPlateCooldowns", &M::_besherPlateCooldowns);
    f.Field("_metalDataList", &M::_metalDataList);
    f.Operation("OnPlateDetected", &M::OnPlateDetected);
    f.Operation("OnMetalDetected", &M::OnMetalDetected);
    f.Operation("OnMetalPickup", &M::OnMetalPickup);
}

// Keeps the metals' camera zones off until MetalsAvailableAfterPour turns them on.
void MetalReactivityController::Start() {
    for (const MetalData& metal : _metalDataList)
        if (framework::Cooldown* zone = metal.ArCameraCooldown.Get()) zone->SetEnabled(false);
}

void MetalReactivityController::OnPlateDetected(engine::Collider* other) {
    framework::EventManager::InvokeDropDragWithCamera();
    framework::EventManager::InvokeCameraCanDrag(false);
    // The plate and its beaker zones are switched off for good here, so it cannot be picked up or
    // dropped again while it pours by itself.
    if (framework::Draggable* plate = _plateDraggable.Get()) plate->SetEnabled(false);
    if (PowderPlateAutoPour* pour = _powderPlateAutoPour.Get()) pour->PlateDetected(other);
    for (const auto& zone : _besherPlateCooldowns)
        if (framework::Cooldown* z = zone.Get()) z->SetEnabled(false);
    if (engine::GameObject* label = _powderTextObject.Get()) label->SetActive(false);
    StartRoutine(MetalsAvailableAfterPour());
}

// Undoes the camera lock from OnPlateDetected and the disabled zones from Start, reports the pour
// objective, and then makes each metal detectable and shows its hint.
engine::Routine MetalReactivityController::MetalsAvailableAfterPour() {
    co_await engine::WaitForSeconds{kMetalsAvailableAfter};
    framework::EventManager::InvokeCameraCanDrag(true);
    framework::QuestEventManager::InvokeDoneTheQuestObjective(_pourPowderID);
    for (const MetalData& metal : _metalDataList)
        if (framework::Cooldown* zone = metal.ArCameraCooldown.Get()) zone->SetEnabled(true);
    for (const MetalData& metal : _metalDataList) {
        if (engine::Collider* collider = metal.Collider.Get()) collider->SetEnabled(true);
        if (engine::GameObject* hint = metal.PlaceHolderParticle.Get()) hint->SetActive(true);
    }
}

// The camera lock lasts from pickup until MetalSettled lifts it.
void MetalReactivityController::OnMetalPickup() {
    framework::EventManager::InvokeCameraCanDrag(false);
}

// Puts a dropped metal into its beaker. The collider identifies the entry in the list; a null or
// unknown one changes nothing.
void MetalReactivityController::OnMetalDetected(engine::Collider* metalCollider) {
    if (metalCollider == nullptr) return;
    const auto found =
        std::find_if(_metalDataList.begin(), _metalDataList.end(),
                     [metalCollider](const MetalData& m) { return m.Collider.Get() == metalCollider; });
    if (found == _metalDataList.end()) return;
    const MetalData& metal = *found;
    // Switched off first, so the same metal is not detected a second time while it sinks.
    metalCollider->SetEnabled(false);
    if (framework::Cooldown* zone = metal.ArCameraCooldown.Get()) zone->SetEnabled(false);
    framework::EventManager::InvokeDropDragWithCamera();
    framework::EventManager::InvokeCooldownTriggerExit();
    if (engine::GameObject* hint = metal.PlaceHolderParticle.Get()) hint->SetActive(false);
    engine::Transform& body = metalCollider->transform();
    // Must come before the positions are read and the tweens start, since both work in the
    // parent's space. The world pose is kept, so the metal does not jump when its parent changes.
    if (framework::Cooldown* beaker = metal.RelatedBesherCooldown.Get())
        body.SetParent(&beaker->transform(), true);
    const engine::Transform* first = metal.OnBesherInitialTransform.Get();
    const engine::Transform* last = metal.OnBesherFinalTransform.Get();
    // The markers' local positions are used directly as the metal's own, which fits markers placed
    // under the same beaker. With no first marker the metal stays at its present position, and
    // with no last one it stays where it sank; both tweens run regardless, so MetalSettled still
    // follows after 1 + 0.5 s.
    const engine::Vector3 sunk = first != nullptr ? first->localPosition() : body.localPosition();
    const engine::Vector3 settled = last != nullptr ? last->localPosition() : sunk;
    const std::size_t index = static_cast<std::size_t>(found - _metalDataList.begin());
    // The callbacks carry the index, not a reference to the entry, and check it again, because the
    // list may have changed by the time they run. The link ties each tween to this controller's
    // object, whose members the callbacks use.
    engine::TweenLocalMove(body, sunk, kSinkSeconds).SetLink(gameObject()).OnComplete([this, index, settled] {
        if (index >= _metalDataList.size()) return;
        engine::Transform* moving =
            _metalDataList[index].Collider ? &_metalDataList[index].Collider->transform() : nullptr;
        if (moving == nullptr) return;
        engine::TweenLocalMove(*moving, settled, kSettleSeconds)
            .SetLink(gameObject())
            .OnComplete([this, index] { MetalSettled(index); });
    });
}

// Ends one metal's drop: camera dragging returns and the objective is reported at once, under the
// same ID for each metal. The colour changes are only started here and run on for the metal's
// ReactDuration, so the next metal can be picked up while this one still reacts.
void MetalReactivityController::MetalSettled(std::size_t index) {
    if (index >= _metalDataList.size()) return;
    const MetalData& metal = _metalDataList[index];
    framework::EventManager::InvokeCameraCanDrag(true);
    framework::QuestEventManager::InvokeDoneTheQuestObjective(_dropMetalsID);
    if (engine::MeshRenderer* water = metal.WaterMeshRenderer.Get())
        engine::TweenColor(*water->material(), _waterReactedColor, metal.ReactDuration);
    if (engine::MeshRenderer* body = metal.MetalMeshRenderer.Get())
        engine::TweenColor(*body->material(), _oxideMetalsColor, metal.ReactDuration);
    if (engine::GameObject* effect = metal.PraticleObject.Get()) effect->SetActive(true);
}

}  // namespace NinthGrade
}  // namespace lab::chemistry_biology_earth
