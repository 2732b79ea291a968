// A powder heap on a skinned mesh with four shape targets that shrinks through four stages: each
// stage tweens its shape weights from their present values and the heap's local height over
// transitionDuration; the fourth also hides the heap transitionDuration after the call. The
// solubility benches call a stage per pour; the scene may call any of them in any order.
//
// Rules it keeps:
// - The hide of stage four is a delayed call of the tween system that ignores the time scale; a reset
//   or any later stage call cancels it while it is pending.
// - Tweens of a heap that is gone stop silently.
#pragma once

#include <initializer_list>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/particle_system.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/serial/type_registry.h"
#include "engine/tween/tween.h"

namespace lab::chemistry_biology_earth {

class PowderBlendShapeController : public engine::Component {
  public:
    engine::Ref<engine::SkinnedMeshRenderer> powderRenderer;
    float transitionDuration = 1.0f;
    engine::Ref<engine::ParticleSystem> stageTransitionParticle;
    float defaultY = 0.5f;
    float stage1Y = 0.4f;
    float stage2Y = 0.3f;
    float stage3Y = 0.2f;
    float stage4Y = 0.1f;

    void SetStageOne();
    void SetStageTwo();
    void SetStageThree();
    void SetStageFour();
    void ResetPowder();

    void OnDestroy() override;

    static void Describe(engine::Fields<PowderBlendShapeController>& f);

  private:
    // (shape index, weight) pairs and the height of one stage.
    void RunStage(std::initializer_list<std::pair<int, float>> weights, float height);
    void TweenWeight(int index, float weight, float duration);
    void CancelHide();

    engine::Tween _pendingHide;
};

}  // namespace lab::chemistry_biology_earth
