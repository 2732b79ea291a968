// The effects of the saturated-solution bench: the heap on the spoon that shrinks in four shape steps
// (PowderBlendShapeAnimator), and the falling powder, the stirrer, the whirlpool per pour, the
// sediment layers and the heap that comes back when another powder is chosen (E_ParticleHandler).
//
// Rules it keeps:
// - An effect parameter is tweened by name; an effect without it is left as it is and the warning
//   "VFX property '…' not found on …" names the parameter and the effect's object.
// - The heap's return is a routine of the handler: leaving the scene while the heap waits to grow
//   back touches nothing.
// - Pours past the fifth since the heap came back start the fall from the fifth position.
// - Stopping the stirrer at once also drops the delayed stops still waiting.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/visual_effect.h"
#include "engine/serial/type_registry.h"
#include "engine/tween/ease.h"

namespace lab::chemistry_biology_earth {

class PowderBlendShapeAnimator : public engine::Component {
  public:
    engine::Ref<engine::SkinnedMeshRenderer> powderMeshRenderer;
    float duration = 1.0f;
    float initialPos = 0.0f;
    float firstPos = 0.0f;
    float secondPos = 0.0f;
    float thirdPos = 0.0f;
    float fourthPos = 0.0f;

    void FirstSmallenPowder();
    void SecondSmallenPowder();
    void ThirdSmallenPowder();
    void FourthSmallenPowder();
    void DefaultPowder();
    void AnimateBlendShape(int index, float endValue);

    static void Describe(engine::Fields<PowderBlendShapeAnimator>& f);

  private:
    void LowerTo(float height);
};

class E_ParticleHandler : public engine::Component {
  public:
    float tahNeshinEffectDuration = 1.0f;
    int fadeDelay = 2;
    engine::Ref<engine::VisualEffect> fallVfx;
    // Copied once per pour under whirpoolVfxTf.
    engine::Ref<engine::VisualEffect> whirpoolVfx;
    engine::Ref<engine::Transform> whirpoolVfxTf;
    std::vector<engine::Ref<engine::VisualEffect>> whirpoolVfxList;
    engine::Ref<engine::SkinnedMeshRenderer> powderMeshRenderer;
    engine::Ref<engine::ParticleSystem> appearParticle;
    engine::Ref<engine::Transform> powderTfAppear;
    float appearDelay = 0.0f;
    engine::Vector3 powderPrevScale = engine::Vector3::one();
    engine::Vector3 firstPos, firstScale, secondPos, secondScale, thirdPos, thirdScale, fourthPos,
        fourthScale, fifthPos, fifthScale;
    std::vector<engine::Ref<engine::MeshRenderer>> tahNeshinMeshes;
    int tahneshinIndex = 0;
    int _fallIndex = 0;
    engine::Ref<PowderBlendShapeAnimator> powderBlendShapeAnimator;
    engine::Ref<engine::Transform> hamzanTf;

    void E_AppearMethod();
    void SetPowderMaterial(std::shared_ptr<engine::Material> material);
    void PlayFall() { PlayParticleFall(); }
    void PlayParticleFall();
    void PlayRotation();
    void StopRotation();
    void StopRotation(float delay);
    void PlayFade() { PlayFade(static_cast<float>(fadeDelay)); }
    void PlayFade(float delay);
    void PlayTahNeshin();
    void TweenEffectParameter(engine::VisualEffect& effect, const std::string& property, float endValue,
                              float duration, float delay, engine::Ease ease);

    void Awake() override;

    static void Describe(engine::Fields<E_ParticleHandler>& f);

  private:
    engine::Routine Appear();
    void StopStirrer();

    std::vector<engine::RoutineHandle> _pendingStops;
};

}  // namespace lab::chemistry_biology_earth
