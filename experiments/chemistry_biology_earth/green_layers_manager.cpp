/*
 * Fills two horizontal layers with wandering particles and, on a timed schedule, lets randomly
 * picked ones fall from the upper to the lower layer. The manager sets the heights, spawns the
 * particles and runs the schedule as routines; each particle moves itself in its own Update and
 * reports its landing through a callback, which moves it from one list to the other. A change of
 * scale discards particles and schedules and builds them anew from the values saved in Awake.
 */
#include "experiments/chemistry_biology_earth/green_layers_manager.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "experiments/chemistry_biology_earth/layer_particles.h"

namespace lab::chemistry_biology_earth {

using engine::Mathf;
using engine::Vector3;
using Layer = GreenParticle::Layer;

void Describe(engine::EnumValues<GreenParticle::Layer>& e) {
    e.Value("Top", Layer::Top).Value("Bottom", Layer::Bottom);
}

// The manager.

void GreenLayersManager::Awake() {
    CopyInitialLayout();
    // Scaling multiplies these saved values, so factors do not pile up: factor 2 followed by
    // factor 3 gives three times the amplitude, not six.
    initialWanderAmplitude = wanderAmplitude;
    initialVerticalJitter = verticalJitter;
}

void GreenLayersManager::Start() {
    // The heights must be known before spawning, which places the particles by TopY and BottomY.
    ComputeLayerHeights();
    SpawnAll();
    if (startTransferOnPlay) StartDelayedTransfer();
}

void GreenLayersManager::ComputeLayerHeights() {
    // The manual heights go in first, so each early return below leaves them in force. With active
    // renderers spanning 0.5 to 1.5 and offsets of 0.6, the layers become 2.1 and -0.1.
    TopY = topLayerY;
    BottomY = bottomLayerY;
    if (!autoFromBlueObjects || !blueRoot) return;
    std::optional<LayerSpan> span;
    for (const engine::Renderer* renderer :
         blueRoot->gameObject().GetComponentsInChildren<engine::Renderer>())
        if (ActiveRenderer(*renderer)) IncludeRendererBox(transform(), *renderer, span);
    if (!span) return;
    TopY = span->high + topOffset;
    BottomY = span->low - bottomOffset;
}

void GreenLayersManager::SpawnAll() {
    for (int i = 0; i < topCount; ++i) SpawnParticle(static_cast<int>(Layer::Top));
    for (int i = 0; i < bottomCount; ++i) SpawnParticle(static_cast<int>(Layer::Bottom));
}

void GreenLayersManager::SpawnParticle(int layer) {
    // Without a template both lists stay empty, and a drop schedule then ends at its first check.
    if (!particleTemplate) return;
    const Layer at = static_cast<Layer>(layer);
    engine::GameObject& copy = particleTemplate->Instantiate(&transform());
    // The position has to be set before Init, which takes the particle's anchor from it.
    copy.transform().SetLocalPosition(SpawnPointAt(at == Layer::Bottom ? BottomY : TopY));
    GreenParticle* particle = copy.GetComponent<GreenParticle>();
    if (particle == nullptr) particle = &copy.AddComponent<GreenParticle>();
    // Init stands first in the condition, so it runs for every particle; the flag only limits the
    // warning to the first one without a collider.
    if (!particle->Init(*this, at, wanderAmplitude, wanderFrequency, verticalJitter) && !_warnedNoCollider) {
        engine::Log::Warning(
            "GreenLayersManager: the particle template has no collider; its particles are no triggers");
        _warnedNoCollider = true;
    }
    particle->SetLayer(at);
    (at == Layer::Top ? topParticles : bottomParticles).push_back(particle);
}

void GreenLayersManager::StartDelayedTransfer() {
    // A new request replaces a pending wait, so two delayed starts never run side by side.
    StopRoutine(delayedTransfer);
    delayedTransfer = StartRoutine(DelayedStart());
}

engine::Routine GreenLayersManager::DelayedStart() {
    co_await engine::WaitForSeconds{transferDelay};
    // The wait is over, so its handle is dropped before the transfer begins.
    delayedTransfer = {};
    StartTransfer(totalToTransfer);
}

void GreenLayersManager::StartTransfer(int total) {
    // This ends only the old schedule. Particles already falling carry on, since their own Update
    // moves them.
    StopRoutine(runningTransfer);
    runningTransfer = StartRoutine(DropSchedule(total));
}

// Makes one pick per interval, the first at once. With a total of 3 and an interval of 1 s the
// picks come at 0, 1 and 2 s, and the routine ends after a last wait at 3 s. It ends early when
// the upper list is empty; a reference to a destroyed particle still uses up its turn.
engine::Routine GreenLayersManager::DropSchedule(int total) {
    for (int moved = 0;; ++moved) {
        if (moved >= total || topParticles.empty()) break;
        const int pick = engine::Random::Range(0, static_cast<int>(topParticles.size()));
        if (GreenParticle* particle = topParticles[static_cast<std::size_t>(pick)].Get()) {
            // Only the height changes, so the particle falls straight down from where it was
            // picked.
            Vector3 target = particle->transform().localPosition();
            target.y = BottomY;
            particle->TransferToBottom(target, transferMoveSpeed,
                                       [self = engine::Ref<GreenLayersManager>(this),
                                        falling = engine::Ref<GreenParticle>(particle)] {
                                           GreenLayersManager* owner = self.Get();
                                           GreenParticle* landed = falling.Get();
                                           if (owner == nullptr || landed == nullptr) return;
                                           auto& top = owner->topParticles;
                                           // The particle is searched for by identity because the
                                           // list may have changed during the fall, which makes
                                           // the picked index useless. If it is no longer listed,
                                           // nothing is added below, so it cannot enter the lower
                                           // list twice.
                                           const auto it = std::find_if(
                                               top.begin(), top.end(),
                                               [&](const auto& ref) { return ref.Get() == landed; });
                                           if (it == top.end()) return;
                                           top.erase(it);
                                           owner->bottomParticles.push_back(landed);
                                       });
        }
        co_await engine::WaitForSeconds{transferInterval};
    }
    runningTransfer = {};
}

void GreenLayersManager::Update() {
    if (const std::optional<float> f = ScaleChange()) ApplyScaleAndRebuild(*f);
}

// The order matters: the sizes and heights are updated before the new particles are spawned from
// them, and the routines are stopped before the lists they draw on are emptied. The new schedule
// begins with the full delay and total, but only when startTransferOnPlay is set; a transfer
// started by hand is not resumed.
void GreenLayersManager::ApplyScaleAndRebuild(float f) {
    ScaleLayout(f);
    wanderAmplitude = initialWanderAmplitude * f;
    verticalJitter = initialVerticalJitter * f;
    ComputeLayerHeights();
    StopRoutine(runningTransfer);
    StopRoutine(delayedTransfer);
    runningTransfer = {};
    delayedTransfer = {};
    for (auto* list : {&topParticles, &bottomParticles}) {
        for (const auto& ref : *list)
            if (GreenParticle* particle = ref.Get()) engine::Object::Destroy(particle->gameObject());
        list->clear();
    }
    SpawnAll();
    if (startTransferOnPlay) StartDelayedTransfer();
}

void GreenLayersManager::Describe(engine::Fields<GreenLayersManager>& f) {
    using M = GreenLayersManager;
    f.Base<LayerParticleManager>();
    f.Field("particleTemplate", &M::particleTemplate);
    f.Field("topCount", &M::topCount);
    f.Field("bottomCount", &M::bottomCount);
    f.Field("wanderAmplitude", &M::wanderAmplitude);
    f.Field("wanderFrequency", &M::wanderFrequency);
    f.Field("verticalJitter", &M::verticalJitter);
    f.Field("startTransferOnPlay", &M::startTransferOnPlay);
    f.Field("transferDelay", &M::transferDelay);
    f.Field("transferInterval", &M::transferInterval);
    f.Field("totalToTransfer", &M::totalToTransfer);
    f.Field("transferMoveSpeed", &M::transferMoveSpeed);
    f.Operation("StartTransfer", &M::StartTransfer);
}

// The particle.

bool GreenParticle::Init(GreenLayersManager& manager, Layer layer, float amplitude, float frequency,
                         float jitter) {
    mgr = &manager;
    CurrentLayer = layer;
    wanderAmp = amplitude;
    wanderFreq = frequency;
    vJitter = jitter;
    // Separate random offsets into the noise keep the axes, and the particles among themselves,
    // from moving in step.
    seedX = 100.0f * engine::Random::value();
    seedZ = 100.0f * engine::Random::value();
    seedJ = 100.0f * engine::Random::value();
    anchorLocalPos = transform().localPosition();
    engine::Collider* collider = GetComponent<engine::Collider>();
    // By now the particle is fully set up and can wander; false only tells the manager that there
    // is no collider to make a trigger.
    if (collider == nullptr) return false;
    collider->SetIsTrigger(true);
    return true;
}

float GreenParticle::LayerHeight(Layer layer) const {
    const GreenLayersManager* manager = mgr.Get();
    // Without its manager the particle keeps the height of its own anchor.
    if (manager == nullptr) return anchorLocalPos.y;
    return layer == Layer::Bottom ? manager->BottomY : manager->TopY;
}

void GreenParticle::SetLayer(Layer layer) {
    CurrentLayer = layer;
    Vector3 p = transform().localPosition();
    p.y = LayerHeight(layer);
    transform().SetLocalPosition(p);
    // The anchor moves along, so wandering continues around the place where the particle now
    // stands.
    anchorLocalPos = p;
}

// Only the target's height is used; x and z are locked to the present position. The speed is at
// least 0.01, so a zero or negative setting still brings the particle down. A call during a fall
// replaces the target and the callback.
void GreenParticle::TransferToBottom(Vector3 localTarget, float moveSpeed, std::function<void()> onArrive) {
    transferring = true;
    transferTargetLocal = localTarget;
    transferSpeed = std::max(0.01f, moveSpeed);
    const Vector3 p = transform().localPosition();
    transferXZLocal = engine::Vector2(p.x, p.z);
    onArriveCallback = std::move(onArrive);
}

void GreenParticle::Update() {
    const GreenLayersManager* manager = mgr.Get();
    if (manager == nullptr) return;
    if (!transferring) {
        // Read again every frame, so a wandering particle follows a change of the layer heights.
        anchorLocalPos.y = LayerHeight(CurrentLayer);
        const float t = engine::Time::time();
        // The amplitude is cut to a twentieth, so 1.0 gives 0.05 times the noise; a negative
        // setting counts as zero.
        const float a = 0.05f * std::max(0.0f, wanderAmp);
        Vector3 p(anchorLocalPos.x + a * CentredNoise(seedX, t * wanderFreq), 0.0f,
                  anchorLocalPos.z + a * CentredNoise(seedZ, t * wanderFreq));
        p = ClampXZ(manager->MotionBoundsLocal(), p);
        // The height is set after the clamp, which was given a y of 0, and its noise runs 1.7
        // times as fast as the sideways one.
        p.y = anchorLocalPos.y + CentredNoise(seedJ, t * wanderFreq * 1.7f) * std::max(0.0f, vJitter);
        transform().SetLocalPosition(p);
        return;
    }
    Vector3 p = transform().localPosition();
    // MoveTowards stops at the target, so a long frame cannot carry the particle past it.
    p.y = Mathf::MoveTowards(p.y, transferTargetLocal.y, transferSpeed * engine::Time::deltaTime());
    p.x = transferXZLocal.x;
    p.z = transferXZLocal.y;
    transform().SetLocalPosition(p);
    if (std::fabs(p.y - transferTargetLocal.y) >= 0.02f) return;
    // Cleared before the callback runs, so a new fall begun there is not cancelled. SetLayer then
    // closes the remaining gap of under 0.02 by placing the particle on the layer's current
    // height.
    transferring = false;
    SetLayer(Layer::Bottom);
    // Held aside while it runs (it may hand this particle a new fall), then kept.
    if (!onArriveCallback) return;
    std::function<void()> arrive = std::move(onArriveCallback);
    // A moved-from std::function is left in an unspecified state; clearing it makes the check
    // after the call reliable, so the old callback returns only if no new one was set.
    onArriveCallback = nullptr;
    arrive();
    if (!onArriveCallback) onArriveCallback = std::move(arrive);
}

void GreenParticle::Describe(engine::Fields<GreenParticle>& f) {
    using P = GreenParticle;
    f.Field("wanderAmp", &P::wanderAmp);
    f.Field("wanderFreq", &P::wanderFreq);
    f.Field("vJitter", &P::vJitter);
    f.Field("CurrentLayer", &P::CurrentLayer);
    f.Field("transferSpeed", &P::transferSpeed);
    f.Field("anchorLocalPos", &P::anchorLocalPos);
}

}  // namespace lab::chemistry_biology_earth
