// A human model made of named layers (skin, muscles, veins, guts, brain, bones), one shown at a
// time. The layers' shader clips the model from the top by "_CutoffHeight": -1 hides a layer
// entirely, 2 shows it entirely. A switch fades the old layer out and the new one in at once.
//
// Rules it keeps:
// - The skin comes in at once; every other layer fades in, and every layer (the skin too) fades
//   out, over fadeDuration with fadeEase, ending exactly on 2 or -1. A layer's object goes off
//   when its fade out ends.
// - A switch during a fade restarts both layers' fades from their current cut-offs; selecting the
//   layer already shown, an index out of range or an unknown name does nothing.
// - Fades are written through one property block the manager reuses for every renderer; renderers
//   missing from a layer's list are passed over.
// - The fades die with the manager.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/render/material_property_block.h"
#include "engine/render/renderer.h"
#include "engine/serial/type_registry.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"

namespace lab::chemistry_biology_earth {

class AnatomyLayerManager : public engine::Component {
  public:
    static constexpr float kHidden = -1.0f;
    static constexpr float kShown = 2.0f;

    struct AnatomyLayer {
        std::string layerName;
        std::vector<engine::Ref<engine::Renderer>> renderers;
        engine::Ref<engine::GameObject> layerObject;

        static void Describe(engine::Fields<AnatomyLayer>& f);
    };

    std::vector<AnatomyLayer> layers;
    float fadeDuration = 0.8f;
    engine::Ease fadeEase = engine::Ease::InOutSine;
    int selectedLayerIndex = 0;
    int activeLayerIndex = -1;
    std::map<std::string, int> layerNameToIndex;
    std::map<int, float> layerCutoffValues;
    std::map<int, engine::Tween> activeTweens;
    int CutoffHeight = 0;

    AnatomyLayerManager();

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void SelectLayer(int index);
    void SelectLayer(const std::string& name);
    void ShowMuscles() { SelectLayer(std::string("Muscles")); }
    void ShowVeins() { SelectLayer(std::string("Veins")); }
    void ShowGuts() { SelectLayer(std::string("Guts")); }
    void ShowBrain() { SelectLayer(std::string("Brain")); }
    void ShowBones() { SelectLayer(std::string("Bones")); }
    void ShowSkin() { SelectLayer(std::string("Skin")); }

    // The cut-off the layer has now (-1 before the scene starts).
    float Cutoff(int index) const;

    static void Describe(engine::Fields<AnatomyLayerManager>& f);

  private:
    void ShowLayer(int index);
    void HideLayer(int index);
    void KillFade(int index);
    void FadeTo(int index, float target, bool switchOffAtEnd);
    void SetCutoff(int index, float value);

    engine::MaterialPropertyBlock _block;
};

}  // namespace lab::chemistry_biology_earth
