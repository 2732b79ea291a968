/*
 * Moves one liquid level over time and derives the pipe fillings from it. Slider values and rises
 * from zero both end in the Transition routine, which writes the level through SetLevel and, on a
 * downward slider move, the fraction's progress through SetDownProgress. Update then copies
 * `downProgress` into the pipes each frame, but only after a rise has run to its end and set
 * `waterfill`. A rise therefore has to finish before slider moves show in the pipes.
 */
#include "experiments/chemistry_biology_earth/water_level_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/tween/tween_value.h"

namespace lab::chemistry_biology_earth {

namespace {

constexpr const char* kCutHeight = "_CutHeight";
constexpr float kPipePointDrop = 0.03f;
constexpr float kPipePointSeconds = 0.5f;

// Entries that survive keep their values, so calling this again on lists of the right length
// changes nothing.
void KeepLength(std::vector<float>& values, std::size_t length) {
    values.resize(length, 0.0f);
}

}  // namespace

// The running state, such as `runningTransition`, the last target and `waterfill`, is not
// registered.
void WaterLevelController::Describe(engine::Fields<WaterLevelController>& f) {
    using W = WaterLevelController;
    f.Field("levelMaterial", &W::levelMaterial);
    f.Field("waterMovingsystem", &W::waterMovingsystem);
    f.Field("fillGas", &W::fillGas);
    f.Field("targets", &W::targets);
    f.Field("downFloats", &W::downFloats);
    f.Field("transitionDuration", &W::transitionDuration);
    f.Field("startDelay", &W::startDelay);
    f.Field("waterValue", &W::waterValue);
    f.Field("progress01", &W::progress01);
    f.Field("downProgress", &W::downProgress);
    f.Field("onWaterValueChanged", &W::onWaterValueChanged);
    f.Field("onDownProgressChanged", &W::onDownProgressChanged);
    f.Operation("OnSliderChanged", &W::OnSliderChanged);
    f.Operation("StartFromZero", &W::StartFromZero);
    f.Operation("StartFromZeroWithDelay", &W::StartFromZeroWithDelay);
    f.Operation("StartFromZeroToIndex", &W::StartFromZeroToIndex);
}

void WaterLevelController::SyncLists() {
    KeepLength(downFloats, targets.size());
    KeepLength(downProgress, targets.size());
}

void WaterLevelController::Awake() {
    SyncLists();
}

void WaterLevelController::OnEnable() {
    SyncLists();
}

void WaterLevelController::Start() {
    // Written straight to the material: SetLevel(0) would also overwrite `waterValue`, which
    // StartFromZero later takes as the level to rise to.
    if (levelMaterial) levelMaterial->SetFloat(kCutHeight, 0.0f);
    SyncLists();
}

void WaterLevelController::SetLevel(float value) {
    waterValue = value;
    if (levelMaterial) levelMaterial->SetFloat(kCutHeight, value);
    onWaterValueChanged.Invoke(waterValue);
}

void WaterLevelController::SetDownProgress(int fraction, float progress) {
    // Nothing on the slider's path calls SyncLists, so `downProgress` can be shorter than a list
    // of targets that has since grown; such a fraction is dropped without a notification.
    if (fraction < 0 || fraction >= static_cast<int>(downProgress.size())) return;
    downProgress[static_cast<std::size_t>(fraction)] = progress;
    onDownProgressChanged.Invoke(fraction, progress);
}

// Rounds to a whole heat level and maps it to a target, halves going to the even number: 1.5 and
// 2.5 both give 2, hence entry 1. A value that rounds to 0 returns before anything is touched, so
// a running transition goes on.
void WaterLevelController::OnSliderChanged(float sliderValue) {
    const int n = engine::Mathf::RoundToInt(sliderValue);
    if (n == 0) return;
    if (targets.empty()) {
        engine::Log::Warning("WaterLevelController: targets must contain at least 1 value.");
        return;
    }
    // With three targets, 7 becomes 6 and is held at 2, and -3 becomes -4 and is held at 0.
    const int k = std::clamp(n - 1, 0, static_cast<int>(targets.size()) - 1);
    const float target = targets[static_cast<std::size_t>(k)];
    lastTargetValue = target;
    lastTargetIndex = k;
    hasLastTarget = true;
    StopRoutine(runningTransition);
    runningTransition = StartRoutine(Transition(waterValue, target, transitionDuration, k, std::nullopt));
    LowerLiquidPipes();
}

void WaterLevelController::LowerLiquidPipes() {
    for (const auto& pipe : waterMovingsystem) {
        PipeMoleculeInstancer* liquid = pipe.Get();
        if (liquid == nullptr || liquid->points.empty()) continue;
        if (!liquid->points.front()) continue;
        // Each lowering adds its own 0.03 to whatever else moves the point, one still running included.
        engine::TweenTo([] { return 0.0f; },
                        [point = liquid->points.front(), applied = 0.0f](float lowered) mutable {
                            if (engine::Transform* p = point.Get()) {
                                engine::Vector3 at = p->localPosition();
                                // The tween hands over the total lowered so far, so only the
                                // growth since the last call is taken off: totals of 0.01 and then
                                // 0.018 move the point by 0.01 and then 0.008.
                                at.y -= lowered - applied;
                                p->SetLocalPosition(at);
                            }
                            applied = lowered;
                        },
                        kPipePointDrop, kPipePointSeconds);
    }
}

void WaterLevelController::StartFromZero() {
    // `waterValue` is read here, before the routine sets the level to 0, so the present level
    // becomes the target. The fraction -1 keeps a rise from touching `downProgress`.
    runningTransition = StartRoutine(Transition(0.0f, waterValue, transitionDuration, -1, Rise{startDelay}));
}

void WaterLevelController::StartFromZeroWithDelay(float delay) {
    startDelay = delay;
    StartFromZero();
}

void WaterLevelController::StartFromZeroToIndex(int index) {
    StartFromZeroToIndexWithDelay(index, startDelay);
}

void WaterLevelController::StartFromZeroToIndexWithDelay(int index, float delay) {
    // A bad index returns before StopRoutine, so whatever was running carries on.
    if (index < 0 || index >= static_cast<int>(targets.size())) {
        engine::Log::Warning("WaterLevelController: StartFromZeroToIndex failed - index out of range.");
        return;
    }
    const float target = targets[static_cast<std::size_t>(index)];
    lastTargetValue = target;
    lastTargetIndex = index;
    hasLastTarget = true;
    StopRoutine(runningTransition);
    runningTransition = StartRoutine(Transition(0.0f, target, transitionDuration, -1, Rise{delay}));
}

// Moves the level linearly from `from` to `to` and reports progress for `fraction` only when the
// move goes down. With a `rise` it first empties the column and waits.
engine::Routine WaterLevelController::Transition(float from, float to, float duration, int fraction,
                                                 std::optional<Rise> rise) {
    if (rise.has_value()) {
        SyncLists();
        progress01 = 0.0f;
        // Set before the wait, so the column already shows empty during the delay.
        SetLevel(0.0f);
        if (rise->delay > 0.0f) co_await engine::WaitForSeconds{rise->delay};
    }
    const bool down = to < from && fraction >= 0;
    if (duration <= 0.0f) {
        if (down) SetDownProgress(fraction, 1.0f);
    } else {
        const float range = to - from;
        // A fraction boiled off earlier starts again from 0, which refills its liquid pipe once
        // the pipes are coupled.
        if (down) SetDownProgress(fraction, 0.0f);
        // Equal ends would make the division by `range` below a division by zero; such a move goes
        // straight to the closing lines.
        if (!engine::Mathf::Approximately(range, 0.0f)) {
            float elapsed = 0.0f;
            while (elapsed < duration) {
                // Time is added before the level is computed, so the first pass already moves: a
                // 0.01 s frame in a 2 s transition gives p = 0.005.
                elapsed += engine::Time::deltaTime();
                const float p = engine::Mathf::Clamp01(elapsed / duration);
                const float value = from + p * range;
                // The sign of `range` cancels out, so this grows from 0 to 1 in both directions:
                // from 0.9 to 0.2, a level of 0.55 gives -0.35 / -0.7 = 0.5.
                progress01 = engine::Mathf::Clamp01((value - from) / range);
                SetLevel(value);
                if (down) SetDownProgress(fraction, p);
                co_await engine::NextFrame{};
            }
            if (down) SetDownProgress(fraction, 1.0f);
        }
    }
    // Reached one frame after the pass that brought p to 1, and only by a transition that was not
    // stopped.
    progress01 = 1.0f;
    SetLevel(to);
    runningTransition = {};
    // A rise is one routine with its transition, so that stopping it keeps the column unfilled.
    if (rise.has_value()) waterfill = true;
}

void WaterLevelController::Update() {
    if (!waterfill) return;
    // The shortest list decides: five liquid pipes, two gas pipes and four fractions give two
    // pairs, and the remaining pipes keep their filling.
    const std::size_t pairs = std::min({waterMovingsystem.size(), fillGas.size(), downProgress.size()});
    for (std::size_t i = 0; i < pairs; ++i) {
        if (PipeMoleculeInstancer* liquid = waterMovingsystem[i].Get())
            liquid->bounceFill = 1.0f - downProgress[i];
        if (PipeMoleculeInstancer* gas = fillGas[i].Get()) gas->bounceFill = downProgress[i];
    }
}

}  // namespace lab::chemistry_biology_earth
