/*
 * Turns each stage call into tweens that run side by side on a skinned mesh: some shape weights
 * and the local height, with the same duration. The stage methods differ in the targets they hand
 * to RunStage, which lists just the shapes to change and leaves the others as they are. From the
 * second stage on, a list also takes the shape raised by the stage before back to zero. The handle
 * of the delayed hide is the one piece of private state kept between calls, and stages, reset and
 * destruction all cancel it.
 */
#include "experiments/chemistry_biology_earth/powder_blend_shape_controller.h"

#include "engine/core/object.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween_value.h"

namespace lab::chemistry_biology_earth {

namespace {

// Far shorter than the weight tweens of a reset, so the heap is back at its height almost at once
// and regains its shape there.
constexpr float kResetHeightSeconds = 0.01f;

}  // namespace

void PowderBlendShapeController::Describe(engine::Fields<PowderBlendShapeController>& f) {
    using P = PowderBlendShapeController;
    f.Field("powderRenderer", &P::powderRenderer);
    f.Field("transitionDuration", &P::transitionDuration);
    f.Field("stageTransitionParticle", &P::stageTransitionParticle);
    f.Field("defaultY", &P::defaultY);
    f.Field("stage1Y", &P::stage1Y);
    f.Field("stage2Y", &P::stage2Y);
    f.Field("stage3Y", &P::stage3Y);
    f.Field("stage4Y", &P::stage4Y);
    f.Operation("SetStageOne", &P::SetStageOne);
    f.Operation("SetStageTwo", &P::SetStageTwo);
    f.Operation("SetStageThree", &P::SetStageThree);
    f.Operation("SetStageFour", &P::SetStageFour);
    f.Operation("ResetPowder", &P::ResetPowder);
}

void PowderBlendShapeController::CancelHide() {
    if (_pendingHide.IsActive()) _pendingHide.Kill();
    _pendingHide = {};
}

// The delayed call holds the heap and not this component, so without the cancel it could still
// hide the heap after the controller is gone.
void PowderBlendShapeController::OnDestroy() {
    CancelHide();
}

void PowderBlendShapeController::TweenWeight(int index, float weight, float duration) {
    // Both functions capture the reference to the renderer by value and look it up on each call,
    // never touching this component. A running tween can therefore outlast the controller or the
    // heap.
    engine::TweenTo(
        [heap = powderRenderer, index] {
            const engine::SkinnedMeshRenderer* r = heap.Get();
            return r != nullptr ? r->GetBlendShapeWeight(index) : 0.0f;
        },
        [heap = powderRenderer, index](float value) {
            if (engine::SkinnedMeshRenderer* r = heap.Get()) r->SetBlendShapeWeight(index, value);
        },
        weight, duration);
}

void PowderBlendShapeController::RunStage(std::initializer_list<std::pair<int, float>> weights,
                                          float height) {
    CancelHide();
    // Comes before the check for the heap, so a stage without a renderer still plays its effect.
    if (engine::ParticleSystem* particle = stageTransitionParticle.Get()) particle->Play();
    engine::SkinnedMeshRenderer* heap = powderRenderer.Get();
    if (heap == nullptr) return;
    for (const auto& [index, weight] : weights) TweenWeight(index, weight, transitionDuration);
    engine::TweenLocalMoveY(heap->transform(), height, transitionDuration);
}

void PowderBlendShapeController::SetStageOne() {
    RunStage({{0, 100.0f}}, stage1Y);
}

void PowderBlendShapeController::SetStageTwo() {
    RunStage({{0, 0.0f}, {2, 100.0f}}, stage2Y);
}

void PowderBlendShapeController::SetStageThree() {
    RunStage({{2, 0.0f}, {1, 100.0f}}, stage3Y);
}

void PowderBlendShapeController::SetStageFour() {
    RunStage({{1, 0.0f}, {3, 100.0f}}, stage4Y);
    // Has to follow RunStage, which cancels whatever hide is pending; scheduled earlier, this one
    // would be killed at once.
    _pendingHide = engine::Tweens::DelayedCall(transitionDuration, [heap = powderRenderer] {
                       if (engine::SkinnedMeshRenderer* r = heap.Get()) r->gameObject().SetActive(false);
                   }).SetIgnoreTimeScale();
}

void PowderBlendShapeController::ResetPowder() {
    CancelHide();
    engine::SkinnedMeshRenderer* heap = powderRenderer.Get();
    if (heap == nullptr) return;
    // Undoes the hide of stage four; after another stage it changes nothing.
    heap->gameObject().SetActive(true);
    // A reset can follow any stage, so it clears every shape the mesh has. Without a mesh the
    // count is 0 and just the height is restored.
    const int shapes = heap->sharedMesh() ? heap->sharedMesh()->blendShapeCount() : 0;
    for (int i = 0; i < shapes; ++i) TweenWeight(i, 0.0f, transitionDuration);
    engine::TweenLocalMoveY(heap->transform(), defaultY, kResetHeightSeconds);
}

}  // namespace lab::chemistry_biology_earth
