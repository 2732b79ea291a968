/*
 * Takes hammer strikes on a rock and carries each through to its sound, dust, shake and breaking.
 * RockZoneHitRelay turns a trigger entry into a call on the controller, by collider for a zone and
 * by point for the shell. Both entry points play the hammer, break the shell if it still stands,
 * and hand at most one zone index to StrikeZone, which counts the hit and may call BreakZone.
 * Awake has to fill zoneLookup and Start has to record _rests before a strike can find a zone by
 * its collider and shake it.
 */
#include "experiments/chemistry_biology_earth/rock_excavation_controller.h"

#include <algorithm>
#include <optional>

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "engine/render/renderer.h"

namespace lab::chemistry_biology_earth {

namespace {

// The length of (1, 1, 1): a unit-scaled zone shakes by exactly shakeStrength.
constexpr float kUnitScaleLength = 1.732f;

engine::Renderer* FirstRenderer(const engine::Ref<engine::GameObject>& visual) {
    engine::GameObject* object = visual.Get();
    return object != nullptr ? object->GetComponentInChildren<engine::Renderer>() : nullptr;
}

float LargestValue(const engine::MinMaxCurve& curve) {
    using Mode = engine::ParticleSystemCurveMode;
    switch (curve.mode) {
        case Mode::Constant:
            return curve.constant;
        case Mode::TwoConstants:
            return std::max(curve.constantMin, curve.constantMax);
        default: {
            float largest = 0.0f;
            // The three curves are read whichever curve mode is set. The search starts at 0, so
            // empty curves give 0 and negative keys don't count.
            for (const auto* keys : {&curve.curve.keys(), &curve.curveMin.keys(), &curve.curveMax.keys()})
                for (const auto& key : *keys) largest = std::max(largest, key.value);
            return largest * curve.curveMultiplier;
        }
    }
}

}  // namespace

void RockZone::Describe(engine::Fields<RockZone>& f) {
    f.Field("zoneName", &RockZone::zoneName);
    f.Field("visual", &RockZone::visual);
    f.Field("zoneCollider", &RockZone::zoneCollider);
    f.Field("hitsRequired", &RockZone::hitsRequired);
    f.Field("currentHits", &RockZone::currentHits);
    f.Field("isBroken", &RockZone::isBroken);
}

void RockExcavationController::Describe(engine::Fields<RockExcavationController>& f) {
    using R = RockExcavationController;
    f.Field("rockShell", &R::rockShell);
    f.Field("zones", &R::zones);
    f.Field("defaultHitsRequired", &R::defaultHitsRequired);
    f.Field("dustPrefab", &R::dustPrefab);
    f.Field("hitSound", &R::hitSound);
    f.Field("breakSound", &R::breakSound);
    f.Field("shakeStrength", &R::shakeStrength);
    f.Field("shakeDuration", &R::shakeDuration);
    f.Field("hammerAnimator", &R::hammerAnimator);
    f.Field("hammerHitTrigger", &R::hammerHitTrigger);
    f.Field("hammerHitAnimationCooldown", &R::hammerHitAnimationCooldown);
    f.Field("hitSearchRadius", &R::hitSearchRadius);
    f.Field("onShellBroken", &R::onShellBroken);
    f.Field("onZoneBroken", &R::onZoneBroken);
    f.Field("onAllZonesCleared", &R::onAllZonesCleared);
}

void RockExcavationController::Awake() {
    _audioSource = GetComponent<engine::AudioSource>();
    // try_emplace keeps the first entry, so if two zones share a collider, a strike on it goes to
    // the earlier one. A zone without a collider gets no entry, and the point search passes it
    // over too.
    zoneLookup.clear();
    for (std::size_t i = 0; i < zones.size(); ++i)
        if (engine::Collider* collider = zones[i].zoneCollider.Get())
            zoneLookup.try_emplace(collider->id(), i);
}

void RockExcavationController::Start() {
    if (engine::GameObject* shell = rockShell.Get()) shell->SetActive(true);
    // Indexed like zones. A zone without a visual keeps a default entry, so the two lists stay
    // aligned.
    _rests.assign(zones.size(), {});
    for (std::size_t i = 0; i < zones.size(); ++i) {
        if (engine::GameObject* visual = zones[i].visual.Get())
            _rests[i].position = visual->transform().localPosition();
        // Hides the renderer alone. The zone's object and collider stay as they are, so the point
        // search can measure to a zone that isn't drawn yet.
        if (engine::Renderer* renderer = FirstRenderer(zones[i].visual)) renderer->SetEnabled(false);
    }
}

void RockExcavationController::ReceiveHit(engine::Collider* hitCollider, engine::Vector3 worldHitPoint) {
    PlayHammerAnimation();
    // There is no return here: the strike that breaks the shell also counts on the zone it
    // reached.
    if (!shellBroken) BreakShell();
    if (hitCollider == nullptr) return;
    // A collider that belongs to no zone ends here, after the hammer has played and the shell has
    // broken.
    const auto found = zoneLookup.find(hitCollider->id());
    if (found != zoneLookup.end()) StrikeZone(found->second, worldHitPoint);
}

void RockExcavationController::ReceiveHitAtPoint(engine::Vector3 worldHitPoint) {
    PlayHammerAnimation();
    if (!shellBroken) BreakShell();
    // Stays empty when no unbroken zone is in reach, and then no zone is struck.
    std::optional<std::size_t> nearest;
    float nearestDistance = 0.0f;
    for (std::size_t i = 0; i < zones.size(); ++i) {
        const engine::Collider* collider = zones[i].zoneCollider.Get();
        if (zones[i].isBroken || collider == nullptr) continue;
        const float distance =
            engine::Vector3::Distance(collider->ClosestPoint(worldHitPoint), worldHitPoint);
        if (distance > hitSearchRadius) continue;
        // Strictly nearer only: on a tie the zone earlier in the list keeps the strike.
        if (!nearest || distance < nearestDistance) {
            nearest = i;
            nearestDistance = distance;
        }
    }
    if (nearest) StrikeZone(*nearest, worldHitPoint);
}

void RockExcavationController::PlayHammerAnimation() {
    engine::Animator* animator = hammerAnimator.Get();
    if (animator == nullptr || hammerHitTrigger.empty()) return;
    const float now = engine::Time::time();
    // lastHammerAnimTime starts at minus infinity, so the first strike passes. A skipped strike
    // doesn't move the time: with 0.2 s, strikes at 0, 0.1 and 0.21 s give set, skipped, set.
    if (now - lastHammerAnimTime < hammerHitAnimationCooldown) return;
    animator->SetTrigger(hammerHitTrigger);
    lastHammerAnimTime = now;
}

void RockExcavationController::BreakShell() {
    // Set before the event, so a listener that strikes the rock again doesn't break the shell
    // twice.
    shellBroken = true;
    if (engine::GameObject* shell = rockShell.Get()) shell->SetActive(false);
    for (const RockZone& zone : zones)
        if (engine::Renderer* renderer = FirstRenderer(zone.visual)) renderer->SetEnabled(true);
    onShellBroken.Invoke();
}

void RockExcavationController::StrikeZone(std::size_t index, engine::Vector3 point) {
    RockZone& zone = zones[index];
    if (zone.isBroken) return;
    ++zone.currentHits;
    SpawnDust(point);
    if (engine::AudioSource* source = _audioSource.Get(); source != nullptr && hitSound)
        source->PlayOneShot(hitSound);
    Shake(index);
    // The count is raised first, so with hitsRequired 3 the third strike breaks the zone; 0 or
    // less breaks it on the first.
    if (zone.currentHits >= zone.hitsRequired) BreakZone(zone);
}

void RockExcavationController::BreakZone(RockZone& zone) {
    // Set before the events, so a strike from a listener finds the zone broken and can't raise
    // brokenZoneCount for it again.
    zone.isBroken = true;
    if (engine::AudioSource* source = _audioSource.Get(); source != nullptr && breakSound)
        source->PlayOneShot(breakSound);
    if (engine::GameObject* visual = zone.visual.Get()) visual->SetActive(false);
    if (engine::Collider* collider = zone.zoneCollider.Get()) collider->SetEnabled(false);
    ++brokenZoneCount;
    onZoneBroken.Invoke();
    if (brokenZoneCount >= static_cast<int>(zones.size())) onAllZonesCleared.Invoke();
}

void RockExcavationController::SpawnDust(engine::Vector3 point) {
    const engine::ParticleSystem* dust = dustPrefab.Get();
    if (dust == nullptr) return;
    engine::GameObject& copy = engine::Instantiate(dust->gameObject());
    copy.transform().SetPositionAndRotation(point, engine::Quaternion::identity());
    // A particle born at the very end of the duration still lives its full life: 1 s of duration
    // with lives of 0.5 to 2 s gives 3 s.
    const float lifetime = dust->main().duration + LargestValue(dust->main().startLifetime);
    Invoke([copy = engine::Ref<engine::GameObject>(copy)] { engine::Object::Destroy(copy.Get()); }, lifetime);
}

void RockExcavationController::Shake(std::size_t index) {
    engine::GameObject* visual = zones[index].visual.Get();
    // _rests is empty until Start has run; a strike before that still counts but doesn't shake.
    if (visual == nullptr || index >= _rests.size()) return;
    ZoneRest& rest = _rests[index];
    // Two routines on one visual would both write its position. The new one gets the recorded
    // rest, not the current position, which a running shake may have displaced.
    StopRoutine(rest.shake);
    rest.shake =
        StartRoutine(ShakeRoutine(engine::Ref<engine::Transform>(visual->transform()), rest.position));
}

engine::Routine RockExcavationController::ShakeRoutine(engine::Ref<engine::Transform> target,
                                                       engine::Vector3 rest) {
    // Ties the shake to the visual's size: a scale of 0.5 on each axis has length 0.866, which
    // gives 0.5.
    const float scale = target.Get()->lossyScale().magnitude() / kUnitScaleLength;
    float elapsed = 0.0f;
    // A shakeDuration of 0 skips the loop, and with it the division below.
    while (elapsed < shakeDuration) {
        elapsed += engine::Time::deltaTime();
        engine::Transform* t = target.Get();
        // The visual may have been destroyed while the routine waited for the next frame.
        if (t == nullptr) co_return;
        const engine::Vector2 offset = engine::Random::insideUnitCircle();
        // Falls in a straight line: at 0.06 s of 0.12 s the offset is at most half its full size.
        const float fade = 1.0f - elapsed / shakeDuration;
        t->SetLocalPosition(rest +
                            engine::Vector3(offset.x, offset.y, 0.0f) * (shakeStrength * scale * fade));
        co_await engine::NextFrame{};
    }
    if (engine::Transform* t = target.Get()) t->SetLocalPosition(rest);
}

void RockZoneHitRelay::Describe(engine::Fields<RockZoneHitRelay>& f) {
    f.Field("controller", &RockZoneHitRelay::controller);
    f.Field("isShell", &RockZoneHitRelay::isShell);
}

void RockZoneHitRelay::OnTriggerEnter(engine::Collider& other) {
    RockExcavationController* rock = controller.Get();
    if (rock == nullptr) return;
    const engine::Vector3 point = other.ClosestPoint(transform().position());
    // The shell's relay knows no zone, so it hands on the point alone and lets the controller
    // search.
    if (isShell) {
        rock->ReceiveHitAtPoint(point);
        return;
    }
    rock->ReceiveHit(GetComponent<engine::Collider>(), point);
}

}  // namespace lab::chemistry_biology_earth
