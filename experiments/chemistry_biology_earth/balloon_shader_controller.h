// The balloon scenes' two small parts beside the balloon molecules: a shader fill that follows its
// target smoothly (filled and emptied at a speed on request), and the swap of the opaque and the
// transparent balloon model when the particles are shown.
//
// Rules they keep:
// - The fill and its target stay within 0..1; automatic filling stops at either end.
// - Values reach the balloon only through its renderer's per-renderer properties, never its
//   material, so other users of the material are untouched.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/render/material_property_block.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/serial/type_registry.h"

namespace lab::chemistry_biology_earth {

class BalloonShaderController : public engine::Component {
  public:
    float targetFill = 0.0f;
    float currentFill = 0.0f;
    bool useDampedSmoothing = true;
    float smoothTime = 0.25f;
    float lerpSpeed = 4.0f;
    std::string inflateParam = "_Inflate";
    std::string startInflateYParam = "_StartInflateY";
    std::string alphaParam = "_Alpha";
    // Unset: the renderer on this component's object.
    engine::Ref<engine::Renderer> targetRenderer;
    float baseAlpha = 0.7f;

    // Bound to the scene's controls.
    void SetCurrentFill01(float v);
    void SetTargetFill01(float v);
    void StartFilling(float speed);
    void StartUnfilling(float speed);
    void StopAutoFill();
    void SetStartInflateY(float objectSpaceY);

    float GetCurrentFill01() const { return currentFill; }
    float GetTargetFill01() const { return targetFill; }
    bool IsAutoFilling() const { return fillDirection > 0 && autoFillSpeed > 0.0f; }
    bool IsAutoUnfilling() const { return fillDirection < 0 && autoFillSpeed > 0.0f; }

    void Awake() override;
    void Update() override;

    static void Describe(engine::Fields<BalloonShaderController>& f);

    int fillDirection = 0;
    float autoFillSpeed = 0.0f;
    float _vel = 0.0f;

  private:
    void WriteProperties();

    int _inflateId = 0;
    int _startInflateYId = 0;
    int _alphaId = 0;
    engine::MaterialPropertyBlock _block;
};

// Shows the transparent balloon and starts the particle effect while the scene bus says the
// particles are shown; shows the opaque one otherwise.
class BalloonController : public engine::Component {
  public:
    engine::Ref<engine::GameObject> balloonOpac;
    engine::Ref<engine::GameObject> balloonTrasparent;
    engine::Ref<engine::ParticleSystem> particle;

    void OnEnable() override;
    void OnDisable() override;
    void OnParticleToggleClicked(bool state);

    static void Describe(engine::Fields<BalloonController>& f);
};

}  // namespace lab::chemistry_biology_earth
