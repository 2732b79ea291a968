/*
 * Turns a change of preset into a burst of bubbles and runs each one's short life. OnPresetChanged
 * works out direction and step count and starts Transition, which deals with the bubbles already
 * present and then starts Spawn; Spawn hands a new bubble to Cling, which ends in Fade, or to
 * Rise. The routines are not stopped from outside: they share isTransitioning, activePhase and the
 * bubble list, and test these when they resume. Any of them may find its bubble gone after a wait,
 * so existence is checked before the object is touched.
 */
#include "experiments/mechanics_pressure_heat/bubble_pressure_bubbles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"

namespace lab::mechanics_pressure_heat {

using engine::Vector3;
using ActivePhase = BubblePressureBubbles::ActivePhase;
using BubbleMode = BubblePressureBubbles::BubbleMode;

namespace {
constexpr std::string_view kColor = "_Color";
}

void Describe(engine::EnumValues<BubbleMode>& e) {
    e.Value("Auto", BubbleMode::Auto)
        .Value("ForceIncreasing", BubbleMode::ForceIncreasing)
        .Value("ForceDecreasing", BubbleMode::ForceDecreasing)
        .Value("Disabled", BubbleMode::Disabled);
}

void Describe(engine::EnumValues<ActivePhase>& e) {
    e.Value("None", ActivePhase::None)
        .Value("Increasing", ActivePhase::Increasing)
        .Value("Decreasing", ActivePhase::Decreasing);
}

void BubblePressureBubbles::Describe(engine::Fields<BubblePressureBubbles>& f) {
    // Settings are registered here; running state such as currentPresetIndex, activePhase and
    // isTransitioning is left out.
    f.Field("mode", &BubblePressureBubbles::mode);
    f.Field("radius", &BubblePressureBubbles::radius);
    f.Field("waterLevelY", &BubblePressureBubbles::waterLevelY);
    f.Field("bottomY", &BubblePressureBubbles::bottomY);
    f.Field("bubbleTemplate", &BubblePressureBubbles::bubbleTemplate);
    f.Field("bubblesPerStepIncreasing", &BubblePressureBubbles::bubblesPerStepIncreasing);
    f.Field("bubblesPerStepDecreasing", &BubblePressureBubbles::bubblesPerStepDecreasing);
    f.Field("spawnInterval", &BubblePressureBubbles::spawnInterval);
    f.Field("wallSpawnRatio", &BubblePressureBubbles::wallSpawnRatio);
    f.Field("sizeMin", &BubblePressureBubbles::sizeMin);
    f.Field("sizeMax", &BubblePressureBubbles::sizeMax);
    f.Field("clingLifetime", &BubblePressureBubbles::clingLifetime);
    f.Field("clingJitter", &BubblePressureBubbles::clingJitter);
    f.Field("clingJitterFrequency", &BubblePressureBubbles::clingJitterFrequency);
    f.Field("dissolveFadeDuration", &BubblePressureBubbles::dissolveFadeDuration);
    f.Field("riseSpeed", &BubblePressureBubbles::riseSpeed);
    f.Field("horizontalNoise", &BubblePressureBubbles::horizontalNoise);
    f.Operation("OnPresetChanged", &BubblePressureBubbles::OnPresetChanged);
}

void BubblePressureBubbles::OnPresetChanged(int presetIndex) {
    // Returns before currentPresetIndex is updated, so a preset ignored here still counts later:
    // at 0, an ignored 2 followed by an accepted 3 gives a delta of 3.
    if (mode == BubbleMode::Disabled || !isActiveAndEnabled()) return;
    // Presets run from 0 to 3. An index of 7 counts as 3, and if 3 is already current the delta is
    // 0 and nothing starts.
    const int p = std::clamp(presetIndex, 0, 3);
    const int delta = p - currentPresetIndex;
    currentPresetIndex = p;
    if (delta == 0) return;
    // A forced mode overrides the sign of delta but not its size. In Auto, going from 2 to 0 gives
    // -2 and so Decreasing.
    const bool increasing =
        mode == BubbleMode::ForceIncreasing || (mode != BubbleMode::ForceDecreasing && delta > 0);
    StartRoutine(Transition(increasing ? ActivePhase::Increasing : ActivePhase::Decreasing, delta));
}

engine::Routine BubblePressureBubbles::Transition(ActivePhase next, int delta) {
    isTransitioning = true;
    // A copy: the routines started here remove bubbles from the list as they go.
    const std::vector<engine::Ref<engine::GameObject>> present = _bubbles;
    // When the direction stays the same neither branch runs: the bubbles' own Cling or Rise
    // routines see the flag and end by themselves.
    if (activePhase == ActivePhase::Increasing && next == ActivePhase::Decreasing) {
        // A rise routine removes its bubble at its first step while isTransitioning is set.
        for (const auto& bubble : present) StartRoutine(Rise(bubble));
    } else if (activePhase == ActivePhase::Decreasing && next == ActivePhase::Increasing) {
        // These bubbles may still have a Rise routine that removes them; Fade tests Exists on
        // every pass and stops when that happens.
        for (const auto& bubble : present) StartRoutine(Fade(bubble));
    }
    // The flag has to stay up across a frame, because routines waiting for the next frame can see
    // it only when they resume.
    co_await engine::NextFrame{};
    isTransitioning = false;
    activePhase = next;
    // The absolute value is needed because delta is negative on the way down. With the defaults,
    // two steps give 20 bubbles when increasing and 28 when decreasing.
    const int perStep = next == ActivePhase::Decreasing ? bubblesPerStepDecreasing : bubblesPerStepIncreasing;
    StartRoutine(Spawn(next, perStep * std::abs(delta)));
}

// The first bubble comes at once and the rest follow one interval apart, so 20 bubbles at 0.02 s
// are spread over about 0.4 s.
engine::Routine BubblePressureBubbles::Spawn(ActivePhase phase, int count) {
    for (int made = 0; made < count && !isTransitioning; ++made) {
        engine::GameObject* bubble = SpawnOne();
        // Null means there is no template, so the remaining count is dropped instead of being
        // waited out.
        if (bubble == nullptr) co_return;
        if (phase == ActivePhase::Increasing)
            StartRoutine(Cling(bubble));
        else
            StartRoutine(Rise(bubble));
        co_await engine::WaitForSeconds{spawnInterval};
    }
}

engine::GameObject* BubblePressureBubbles::SpawnOne() {
    if (!bubbleTemplate) {
        // The flag limits the warning to one per component, since every later preset change would
        // come here again.
        if (!_warnedTemplate)
            engine::Log::Warning("BubblePressureBubbles: no bubbleTemplate, no bubble is made");
        _warnedTemplate = true;
        return nullptr;
    }
    engine::GameObject& bubble = bubbleTemplate->Instantiate(&transform());
    // A bubble takes four draws: three in Placement, then one for the size. Swapping these steps
    // gives other positions and sizes for the same generator state.
    bubble.transform().SetLocalPosition(Placement());
    const float size = engine::Mathf::Lerp(sizeMin, sizeMax, static_cast<float>(rand.NextDouble()));
    bubble.transform().SetLocalScale({size, size, size});
    // Drops entries whose object is gone without having passed through Remove, so the list does
    // not collect dead references.
    std::erase_if(_bubbles, [](const auto& b) { return !b; });
    _bubbles.emplace_back(&bubble);
    return &bubble;
}

// All three draws are made before the wall or floor is chosen, so both cases use up the same
// number of values from rand.
Vector3 BubblePressureBubbles::Placement() {
    const double u = rand.NextDouble();
    const float angle = static_cast<float>(2 * std::numbers::pi * rand.NextDouble());
    const auto u3 = static_cast<float>(rand.NextDouble());
    // With a ratio of 0.65, a draw of 0.3 puts the bubble on the wall and 0.8 on the floor.
    if (wallSpawnRatio > u) {
        const float y = bottomY + (waterLevelY - bottomY) * u3;
        return {radius * std::cos(angle), y, radius * std::sin(angle)};
    }
    // The square root spreads bubbles evenly over the floor's area; without it they would crowd
    // the centre. A draw of 0.25 gives half the radius, the circle that holds a quarter of the
    // area.
    const float r = std::sqrt(u3) * radius;
    return {r * std::cos(angle), bottomY, r * std::sin(angle)};
}

// Pulls a point outside the vessel's wall back onto it along the same direction and leaves the
// height alone.
Vector3 BubblePressureBubbles::RadialClamp(Vector3 position) const {
    const float distance = std::sqrt(position.x * position.x + position.z * position.z);
    if (distance <= radius) return position;
    // Reached only when the radius itself is below this tiny limit; it avoids dividing by a
    // distance close to zero.
    if (distance <= 1e-5f) return {0, position.y, 0};
    // For x 0.06 and z 0.08 the distance is 0.1, so a radius of 0.04 gives k 0.4 and the point
    // 0.024, 0.032.
    const float k = radius / distance;
    return {position.x * k, position.y, position.z * k};
}

bool BubblePressureBubbles::Exists(const engine::Ref<engine::GameObject>& bubble) {
    const engine::GameObject* object = bubble.Get();
    return object != nullptr && !object->destroyQueued();
}

// The entry leaves the list before the object is destroyed, so bubbles() stops listing it at once.
void BubblePressureBubbles::Remove(const engine::Ref<engine::GameObject>& bubble) {
    std::erase_if(_bubbles, [id = bubble.targetId()](const auto& b) { return b.targetId() == id; });
    if (engine::GameObject* object = bubble.Get()) engine::Object::Destroy(*object);
}

// The reference is taken by value so that the coroutine keeps its own copy across waits; Rise and
// Fade do the same.
engine::Routine BubblePressureBubbles::Cling(engine::Ref<engine::GameObject> bubble) {
    if (!Exists(bubble)) co_return;
    // The tremble is an offset from this fixed point, not from the last position, so the bubble
    // cannot drift.
    const Vector3 base = bubble->transform().localPosition();
    const float end = engine::Time::time() + clingLifetime;
    while (Exists(bubble) && engine::Time::time() < end && activePhase == ActivePhase::Increasing &&
           !isTransitioning) {
        // The noise depends on time alone, so every clinging bubble trembles in step.
        const float t = engine::Time::time() * clingJitterFrequency;
        const float n1 = engine::Mathf::PerlinNoise(t, 0);
        const float n2 = engine::Mathf::PerlinNoise(0, t);
        // Subtracting 0.5 centres the noise: a value of 0.75 with the default jitter moves the
        // bubble by 0.00015. The clamp keeps wall bubbles from trembling out through the wall.
        bubble->transform().SetLocalPosition(
            RadialClamp({base.x + (n1 - 0.5f) * clingJitter, base.y, base.z + (n2 - 0.5f) * clingJitter}));
        co_await engine::NextFrame{};
    }
    // The loop also ends early on a transition, and the bubble then fades before its lifetime is
    // up. If the phase is no longer Increasing, the bubble is left as it is.
    if (Exists(bubble) && activePhase == ActivePhase::Increasing) StartRoutine(Fade(bubble));
}

engine::Routine BubblePressureBubbles::Rise(engine::Ref<engine::GameObject> bubble) {
    while (true) {
        if (!Exists(bubble) || isTransitioning) {
            Remove(bubble);
            co_return;
        }
        engine::Transform& t = bubble->transform();
        Vector3 p = t.localPosition();
        // Scaled by frame time, so with the defaults a bubble from the floor at -0.05 reaches the
        // surface at 0 in about one second.
        p.y += riseSpeed * engine::Time::deltaTime();
        // A step per frame, not per second.
        const auto s1 = static_cast<float>(2 * rand.NextDouble() - 1);
        const auto s2 = static_cast<float>(2 * rand.NextDouble() - 1);
        p.x += s1 * horizontalNoise;
        p.z += s2 * horizontalNoise;
        p = RadialClamp(p);
        t.SetLocalPosition(p);
        if (p.y >= waterLevelY) {
            Remove(bubble);
            co_return;
        }
        co_await engine::NextFrame{};
    }
}

engine::Routine BubblePressureBubbles::Fade(engine::Ref<engine::GameObject> bubble) {
    if (!Exists(bubble)) co_return;
    auto* renderer = bubble->GetComponentInChildren<engine::Renderer>(true);
    std::shared_ptr<engine::Material> shared = renderer != nullptr ? renderer->sharedMaterial() : nullptr;
    // Without a material that has the colour property there is nothing to fade, so the bubble goes
    // at once. The shared material is asked first, before an instance is requested.
    if (!shared || !shared->HasProperty(kColor)) {
        Remove(bubble);
        co_return;
    }
    // This bubble's own instance: the template's material and the other bubbles keep their colour.
    const std::shared_ptr<engine::Material> material = renderer->material();
    const engine::Color color = material->GetColor(kColor);
    const float start = engine::Time::time();
    while (Exists(bubble) && engine::Time::time() - start < dissolveFadeDuration) {
        // The factor applies to the alpha read before the loop, not to the last frame's. After 0.1
        // s of 0.4 s it is 0.75, so an alpha of 0.8 becomes 0.6. A duration of 0 skips the loop
        // and with it the division.
        const float left = 1 - engine::Mathf::Clamp01((engine::Time::time() - start) / dissolveFadeDuration);
        material->SetColor(kColor, engine::Color(color.r, color.g, color.b, color.a * left));
        co_await engine::NextFrame{};
    }
    Remove(bubble);
}

}  // namespace lab::mechanics_pressure_heat
