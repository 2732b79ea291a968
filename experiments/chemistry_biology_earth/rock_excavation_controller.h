// Rock excavation: the student strikes a rock with a hammer. The first strike anywhere breaks the
// outer shell and uncovers the inner zones; each zone takes its number of strikes, shaking and
// raising dust at each, and is removed when broken. The scene hears of the shell, of each zone and
// of the last zone through three scene events; the controller reports no objective itself.
//
// Rules it keeps:
// - A strike given by its point alone goes to the unbroken zone whose collider is nearest, counting
//   only distances up to hitSearchRadius (inclusive); on a tie the zone earlier in the list wins.
// - A strike on a broken zone is ignored: no count, no sound, no event.
// - The hammer's trigger is set at most once per hammerHitAnimationCooldown seconds of scene time
//   (0: every strike); every strike still counts.
// - Each zone keeps the rest position it had at start; a new shake stops the running one, so
//   strikes in quick succession always end with the zone at rest.
// - Dust copies are destroyed once the effect's duration and its longest particle life are over.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/scene_event.h"
#include "engine/math/vector.h"
#include "engine/physics/collider.h"
#include "engine/render/animator.h"
#include "engine/render/particle_system.h"
#include "engine/serial/type_registry.h"

namespace lab::chemistry_biology_earth {

struct RockZone {
    std::string zoneName = "Zone";
    engine::Ref<engine::GameObject> visual;
    engine::Ref<engine::Collider> zoneCollider;
    int hitsRequired = 3;
    int currentHits = 0;
    bool isBroken = false;

    static void Describe(engine::Fields<RockZone>& f);
};

class RockExcavationController : public engine::Component {
  public:
    engine::Ref<engine::GameObject> rockShell;
    std::vector<RockZone> zones;
    // What the authoring tool gives the zones it makes; the running scene keeps each zone's own.
    int defaultHitsRequired = 3;
    engine::Ref<engine::ParticleSystem> dustPrefab;
    std::shared_ptr<engine::AudioClip> hitSound;
    std::shared_ptr<engine::AudioClip> breakSound;
    float shakeStrength = 0.03f;
    float shakeDuration = 0.12f;
    engine::Ref<engine::Animator> hammerAnimator;
    std::string hammerHitTrigger = "Hit";
    float hammerHitAnimationCooldown = 0.2f;
    float hitSearchRadius = 0.2f;
    engine::SceneEvent<> onShellBroken;
    engine::SceneEvent<> onZoneBroken;
    engine::SceneEvent<> onAllZonesCleared;
    bool shellBroken = false;
    int brokenZoneCount = 0;
    // Collider id to its zone's index in `zones`.
    std::unordered_map<std::uint64_t, std::size_t> zoneLookup;
    float lastHammerAnimTime = -std::numeric_limits<float>::infinity();

    void ReceiveHit(engine::Collider* hitCollider, engine::Vector3 worldHitPoint);
    void ReceiveHitAtPoint(engine::Vector3 worldHitPoint);

    void Awake() override;
    void Start() override;

    static void Describe(engine::Fields<RockExcavationController>& f);

  private:
    struct ZoneRest {
        engine::Vector3 position;
        engine::RoutineHandle shake;
    };

    void PlayHammerAnimation();
    void BreakShell();
    void StrikeZone(std::size_t index, engine::Vector3 point);
    void BreakZone(RockZone& zone);
    void SpawnDust(engine::Vector3 point);
    void Shake(std::size_t index);
    engine::Routine ShakeRoutine(engine::Ref<engine::Transform> target, engine::Vector3 rest);

    engine::Ref<engine::AudioSource> _audioSource;
    std::vector<ZoneRest> _rests;
};

// On the shell's collider and on each zone's: passes the hammer's entry on as a strike at the
// hammer's point nearest to this object.
class RockZoneHitRelay : public engine::Component {
  public:
    engine::Ref<RockExcavationController> controller;
    bool isShell = false;

    void OnTriggerEnter(engine::Collider& other) override;

    static void Describe(engine::Fields<RockZoneHitRelay>& f);
};

}  // namespace lab::chemistry_biology_earth
