/*
 * Turns presses into dents by keeping one level per part and writing it to the material and the
 * blend shape together, so the two stay in step. Start checks the model, then applies the levels
 * the scene set; until it has succeeded, presses are ignored.
 */
#include "experiments/mechanics_pressure_heat/metal_press.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"

namespace lab::mechanics_pressure_heat {

namespace {

constexpr int kParts = 3;

}  // namespace

void MetalPress::Describe(engine::Fields<MetalPress>& f) {
    f.Field("pressStep", &MetalPress::pressStep);
    f.Field("maxPress", &MetalPress::maxPress);
    f.Field("myRenderer", &MetalPress::myRenderer);
    f.Field("materialInstance", &MetalPress::materialInstance);
    f.Field("pressLevel", &MetalPress::pressLevel);
    f.Operation("PressAPart", &MetalPress::PressAPart);
}

void MetalPress::Start() {
    engine::SkinnedMeshRenderer* renderer = myRenderer.Get();
    if (renderer == nullptr) {
        engine::Log::Error("MetalPress: the model renderer is missing");
        SetEnabled(false);
        return;
    }
    const auto& mesh = renderer->sharedMesh();
    if (mesh == nullptr || mesh->blendShapeCount() <= 2) {
        engine::Log::Error("PressMetal Work with 3 BlendShapes, this model have not enough BlendShapes");
        SetEnabled(false);
        return;
    }
    if (!materialInstance) materialInstance = renderer->material();
    // A shorter list is filled with zeros and a longer one cut to three, which keeps the indexing
    // by part number in range.
    pressLevel.resize(kParts, 0.0f);
    _ready = true;
    for (int part = 1; part <= kParts; ++part) Apply(part);
}

void MetalPress::Apply(int part) {
    float& level = pressLevel[part - 1];
    level = std::clamp(level, 0.0f, maxPress);
    if (materialInstance) materialInstance->SetFloat("_M" + std::to_string(part), level / 100.0f);
    if (engine::SkinnedMeshRenderer* renderer = myRenderer.Get())
        renderer->SetBlendShapeWeight(part - 1, level);
}

void MetalPress::PressAPart(int partNumber) {
    // Until the model has shown it can be pressed there is nothing to dent.
    if (!_ready || partNumber < 1 || partNumber > kParts) return;
    float& level = pressLevel[partNumber - 1];
    // A level of exactly 100 still passes; with the default maxPress the step is added and Apply
    // clamps it back to 100.
    if (level > 100.0f) return;
    level += pressStep;
    Apply(partNumber);
}

}  // namespace lab::mechanics_pressure_heat
